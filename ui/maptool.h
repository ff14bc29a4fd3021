// What the map view's left button and keys do: one tool at a time, chosen
// by the window, which forwards the view's presses, moves, clicks and
// releases to it. A tool changes cells only by pushing writes to the map
// document; the window opens and closes the stroke around each gesture, so
// that whatever a tool pushes with Joining::Stroke is one undo step.
#pragma once

#include "model/editor_state.h"
#include "model/map_edits.h"

#include <QSize>
#include <QString>
#include <Qt>

class QImage;

class MapTool {
public:
    virtual ~MapTool() = default;

    // The undo step of a gesture with the tool.
    virtual QString stepName() const = 0;

    // The left button went down at the map cell, and came up again.
    virtual void press(MapCell) {}
    virtual void release() {}
    // The pointer reached the map cell, with the left button held or not.
    // True when a cell changed.
    virtual bool move(MapCell cell, bool leftHeld) = 0;
    // A click of the left button at the map cell. True when a cell changed.
    virtual bool click(MapCell cell) = 0;

    // The cells, across and down, that the cursor frame covers from the
    // cursor's cell.
    virtual QSize frame() const = 0;
    // Draws over the view's picture, after its cells, what the tool shows
    // at the cursor. Nothing by default: the view shows the cells alone.
    virtual void drawPreview(QImage& /*view*/, const EditorState& /*state*/) const {}
    // What the view tells assistive technology of its keys with the tool on.
    virtual QString description() const = 0;
    // The pointer's shape over the view with the tool on: what the tool is,
    // seen where it acts.
    virtual Qt::CursorShape pointer() const { return Qt::ArrowCursor; }

    // The stamp the tool holds, or null.
    virtual const Stamp* stamp() const { return nullptr; }
};
