// The game's placement rules on the map being edited, kept up to date while
// someone looks: exactly what "zelkara-cli check --lang ja" reports for the
// map in memory (the same function, the default floor), rechecked at each
// change of cells the document says, over the 225 cells of the exported
// block; and their plain mends, made through the document as undo steps.
// Inactive, it checks nothing and costs nothing.
#pragma once

#include "mapdocument.h"

#include "model/game_rules.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class RuleFindings : public QObject {
    Q_OBJECT

public:
    explicit RuleFindings(MapDocument& document, QObject* parent = nullptr);

    // Active, the findings follow the map; becoming active checks it now.
    void setActive(bool active);
    bool active() const { return m_active; }

    // Row by row, as the command lists them; none while inactive.
    const std::vector<RuleFinding>& findings() const { return m_findings; }
    // The messages of the findings at the map cell, one after the other.
    QString noteAt(MapCell cell) const;

    // Whether the finding has a plain mend (MendOf).
    bool mendable(std::size_t index) const;
    // Mends the finding as one undo step named after it: the tile put, or
    // none where it has no mend.
    std::optional<std::int16_t> mend(std::size_t index);
    // Mends every finding that has a mend as one step, a cell of several
    // findings by the first: how many cells were mended.
    int mendAll();

signals:
    // The findings changed (not merely rechecked alike); count is how many.
    void changed(int count);

private:
    void recheck();

    MapDocument& m_document;
    bool m_active = false;
    std::vector<RuleFinding> m_findings;
};
