// The map being edited.
#include "mapdocument.h"

#include "model/cell_changes.h"

#include <QUndoCommand>

#include <unordered_map>

// One undo step: the cells it changes, each with its value before and after.
// Steps of the same stroke merge into the first as they come.
class CellsStep : public QUndoCommand {
public:
    CellsStep(MapDocument& document, const QString& name, std::vector<CellChange> changes, int stroke,
              MapDocument::Companion companion = {})
        : QUndoCommand(name), m_document(document), m_changes(std::move(changes)), m_stroke(stroke),
          m_companion(std::move(companion))
    {
    }

    // QUndoStack::push() calls this at once, so a new step makes its change here and nowhere else.
    void redo() override
    {
        RestoreAfter(m_document.m_state.MapCells, m_changes);
        if (m_companion)
            m_companion(true);
        emit m_document.cellsChanged();
    }

    void undo() override
    {
        RestoreBefore(m_document.m_state.MapCells, m_changes);
        if (m_companion)
            m_companion(false);
        emit m_document.cellsChanged();
    }

    // The stack offers a merge only between steps with equal ids other than -1. Steps outside a
    // stroke therefore stay apart, and strokes share 1 and are told apart by number in
    // mergeWith().
    int id() const override { return m_stroke > 0 ? 1 : -1; }

    // The newer step has already run its redo(), so only the record is joined here, with no
    // signal. On true the stack deletes the newer step.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const CellsStep*>(other);
        if (next->m_stroke != m_stroke)
            return false;
        // A cell changed again keeps its first value before and takes the
        // new one after.
        if (m_index.empty())
            for (std::size_t k = 0; k < m_changes.size(); ++k)
                m_index.emplace(Key(m_changes[k]), k);
        // A cell taken from 5 to 7 and then from 7 to 9 ends as one change from 5 to 9, so one
        // undo brings back 5.
        for (const CellChange& change : next->m_changes) {
            const auto [at, added] = m_index.emplace(Key(change), m_changes.size());
            if (added)
                m_changes.push_back(change);
            else
                m_changes[at->second].after = change.after;
        }
        return true;
    }

private:
    static int Key(const CellChange& change) { return change.row * MAP_SIDE + change.column; }

    MapDocument& m_document;
    std::vector<CellChange> m_changes;
    int m_stroke;
    MapDocument::Companion m_companion;
    std::unordered_map<int, std::size_t> m_index;  // where each cell's change is, once merging starts
};

MapDocument::MapDocument(EditorState& state, QObject* parent) : QObject(parent), m_state(state)
{
    // Qt accepts a limit only while the stack is empty, so it is set before any push.
    m_undo.setUndoLimit(UNDO_STEPS);
}

bool MapDocument::push(const QString& name, const std::vector<CellWrite>& writes, Joining joining)
{
    std::vector<CellChange> changes = ChangesOf(m_state.MapCells, writes);
    if (changes.empty())
        return false;
    const bool inStroke = joining == Joining::Stroke && strokeOpen();
    // Number 0 marks a step outside any stroke, which id() turns into -1.
    m_undo.push(new CellsStep(*this, inStroke ? m_strokeName : name, std::move(changes), inStroke ? m_stroke : 0));
    return true;
}

bool MapDocument::replaceMap(const QString& name, const MapGrid& cells)
{
    return push(name, WholeGrid(cells));
}

void MapDocument::startWith(const MapGrid& cells)
{
    // Cleared first: older steps hold values of the previous map and would write them into this
    // one.
    m_undo.clear();
    m_state.MapCells = cells;
    emit cellsChanged();
}

void MapDocument::pushWith(const QString& name, const std::vector<CellWrite>& writes, Companion companion)
{
    m_undo.push(new CellsStep(*this, name, ChangesOf(m_state.MapCells, writes), 0, std::move(companion)));
}

void MapDocument::beginStroke(const QString& name)
{
    // A gesture that begins inside another only adds a holder; the first one's name and number
    // stay.
    if (m_strokeHolders++ > 0)
        return;
    m_strokeName = name;
    // A fresh number keeps this stroke from merging into the one before it, even under the same
    // name.
    ++m_stroke;
}

void MapDocument::endStroke()
{
    if (m_strokeHolders > 0)
        --m_strokeHolders;
}

void MapDocument::undo()
{
    // Undone in mid-gesture, the stroke's step would leave the top of the stack, and the gesture's
    // next writes could no longer merge into it.
    if (!strokeOpen())
        m_undo.undo();
}

void MapDocument::redo()
{
    if (!strokeOpen())
        m_undo.redo();
}
