// The map being edited.
#include "mapdocument.h"

#include "model/cell_changes.h"

#include <QUndoCommand>

#include <unordered_map>

// One undo step: the cells it changes, each with its value before and after.
// Steps of the same stroke merge into the first as they come.
class CellsStep : public QUndoCommand {
public:
    CellsStep(MapDocument& document, const QString& name, std::vector<CellChange> changes, int stroke)
        : QUndoCommand(name), m_document(document), m_changes(std::move(changes)), m_stroke(stroke)
    {
    }

    void redo() override
    {
        RestoreAfter(m_document.m_state.MapCells, m_changes);
        emit m_document.cellsChanged();
    }

    void undo() override
    {
        RestoreBefore(m_document.m_state.MapCells, m_changes);
        emit m_document.cellsChanged();
    }

    int id() const override { return m_stroke > 0 ? 1 : -1; }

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
    std::unordered_map<int, std::size_t> m_index;  // where each cell's change is, once merging starts
};

MapDocument::MapDocument(EditorState& state, QObject* parent) : QObject(parent), m_state(state)
{
    m_undo.setUndoLimit(UNDO_STEPS);
}

bool MapDocument::apply(const QString& name, const std::vector<CellWrite>& writes)
{
    return push(0, name, writes);
}

bool MapDocument::applyToStroke(int stroke, const QString& name, const std::vector<CellWrite>& writes)
{
    return push(stroke, name, writes);
}

bool MapDocument::push(int stroke, const QString& name, const std::vector<CellWrite>& writes)
{
    std::vector<CellChange> changes = ChangesOf(m_state.MapCells, writes);
    if (changes.empty())
        return false;
    m_undo.push(new CellsStep(*this, name, std::move(changes), stroke));
    return true;
}

void MapDocument::undo()
{
    if (!m_strokeOpen)
        m_undo.undo();
}

void MapDocument::redo()
{
    if (!m_strokeOpen)
        m_undo.redo();
}

void StrokeRecorder::begin(const QString& name)
{
    if (m_holders++ > 0)
        return;
    m_name = name;
    ++m_stroke;
    m_document.setStrokeOpen(true);
}

bool StrokeRecorder::extend(const std::vector<CellWrite>& writes)
{
    return active() ? m_document.applyToStroke(m_stroke, m_name, writes) : m_document.apply(m_name, writes);
}

void StrokeRecorder::end()
{
    if (m_holders == 0 || --m_holders > 0)
        return;
    m_document.setStrokeOpen(false);
}
