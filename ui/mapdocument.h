// The map being edited, over the editor's one record: the only way the
// window changes cells. Each change is an undo step whose redo() makes it,
// the first time too; a stroke of the pointer or the keys is one step that
// grows while it lasts. Whatever changes the cells (a step, its undo or its
// redo) says so once, with cellsChanged(), and the view redraws from that.
#pragma once

#include "model/editor_state.h"
#include "model/map_edits.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <vector>

class MapDocument : public QObject {
    Q_OBJECT

public:
    static constexpr int UNDO_STEPS = 500;

    explicit MapDocument(EditorState& state, QObject* parent = nullptr);

    EditorState& state() { return m_state; }
    const EditorState& state() const { return m_state; }
    QUndoStack& undoStack() { return m_undo; }

    // Makes the writes as one undo step named name. True when a cell changed;
    // writes that change nothing record no step.
    bool apply(const QString& name, const std::vector<CellWrite>& writes);
    // The same as part of the stroke numbered stroke: the steps of one stroke
    // are one.
    bool applyToStroke(int stroke, const QString& name, const std::vector<CellWrite>& writes);

    // Undo and redo, refused while a stroke lasts.
    void undo();
    void redo();
    void setStrokeOpen(bool open) { m_strokeOpen = open; }

signals:
    void cellsChanged();

private:
    friend class CellsStep;
    bool push(int stroke, const QString& name, const std::vector<CellWrite>& writes);

    EditorState& m_state;
    QUndoStack m_undo;
    bool m_strokeOpen = false;
};

// One gesture of the pointer, the keys or a tool, from its press to its
// release: begin() names the step, extend() makes each part of it at once,
// end() closes it. However many parts, the gesture is one undo step, and no
// undo or redo comes in the middle of it. Gestures that overlap (a drag of
// the keys with the button pressed inside it) are one: the stroke closes
// with the last end().
class StrokeRecorder {
public:
    explicit StrokeRecorder(MapDocument& document) : m_document(document) {}

    void begin(const QString& name);
    // True when a cell changed. Outside a stroke, the writes are a step of
    // their own.
    bool extend(const std::vector<CellWrite>& writes);
    void end();
    bool active() const { return m_holders > 0; }

private:
    MapDocument& m_document;
    QString m_name;
    int m_stroke = 0;
    int m_holders = 0;  // the gestures holding the stroke open
};
