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

#include <functional>
#include <vector>

class MapDocument : public QObject {
    Q_OBJECT

public:
    static constexpr int UNDO_STEPS = 500;

    // Whether writes pushed while a stroke is open join it.
    enum class Joining { Alone, Stroke };

    explicit MapDocument(EditorState& state, QObject* parent = nullptr);

    EditorState& state() { return m_state; }
    const EditorState& state() const { return m_state; }
    QUndoStack& undoStack() { return m_undo; }

    // Makes the writes as one undo step named name; with Joining::Stroke,
    // while a stroke is open, as part of its step, which keeps the stroke's
    // name. True when a cell changed; writes that change nothing record no
    // step.
    bool push(const QString& name, const std::vector<CellWrite>& writes, Joining joining = Joining::Alone);

    // The whole map becomes cells, as one undo step named name; true when a
    // cell changed. A load, a reload of the file, a merge with it.
    bool replaceMap(const QString& name, const MapGrid& cells);
    // The map the editor starts with (a merge's result): the cells, with no
    // step to undo back from.
    void startWith(const MapGrid& cells);

    // What a step changes besides cells (a merge conflict given a side):
    // told true as the step is made or redone, false as it is undone, each
    // time before cellsChanged().
    using Companion = std::function<void(bool made)>;
    // Makes the writes and the companion's change as one undo step, which
    // is recorded even when no cell changes. Never joins a stroke.
    void pushWith(const QString& name, const std::vector<CellWrite>& writes, Companion companion);

    // One gesture of the pointer, the keys or a tool, from its press to its
    // release: however many writes join it, it is one undo step, and no
    // undo or redo comes in the middle of it. Gestures that overlap (a drag
    // of the keys with the button pressed inside it) are one: the stroke
    // closes with the last end. An end without its begin changes nothing.
    void beginStroke(const QString& name);
    void endStroke();
    bool strokeOpen() const { return m_strokeHolders > 0; }

    // Undo and redo, refused while a stroke is open.
    void undo();
    void redo();

signals:
    void cellsChanged();

private:
    friend class CellsStep;

    EditorState& m_state;
    QUndoStack m_undo;
    QString m_strokeName;
    int m_stroke = 0;         // the number of the latest stroke, which its steps carry
    int m_strokeHolders = 0;  // the gestures holding the stroke open
};
