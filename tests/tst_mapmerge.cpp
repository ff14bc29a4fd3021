// The three-way merge of maps, in-process: what each cell becomes from its
// base and its two sides, with and without a common ancestor, and which
// findings of the game's rules count as brought by the merge.
#include "model/map_merge.h"

#include <QTest>

#include <optional>

namespace {

// One cell of a map: the others hold tile 0 on every side.
constexpr int kX = 7, kY = 9;

MapGrid WithCell(std::int16_t tile)
{
    MapGrid grid{};
    grid[kY][kX] = tile;
    return grid;
}

// The map with a slime (tile 27, an enemy) at each cell of a row.
MapGrid WithSlimes(std::initializer_list<int> columns, int row, MapGrid grid = {})
{
    for (const int x : columns)
        grid[row][x] = 27;
    return grid;
}

} // namespace

Q_DECLARE_METATYPE(MapGrid)

class TestMapMerge : public QObject {
    Q_OBJECT

private slots:
    // base -1 stands for no common ancestor (git's add/add).
    void eachCell_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("ours");
        QTest::addColumn<int>("theirs");
        QTest::addColumn<int>("merged");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("changed by neither") << 4 << 4 << 4 << 4 << false;
        QTest::newRow("changed by ours") << 4 << 5 << 4 << 5 << false;
        QTest::newRow("changed by theirs") << 4 << 4 << 6 << 6 << false;
        QTest::newRow("changed alike by both") << 4 << 8 << 8 << 8 << false;
        QTest::newRow("changed two ways: ours, and a conflict") << 4 << 5 << 6 << 5 << true;
        QTest::newRow("ours back to the base, theirs not") << 4 << 4 << 0 << 0 << false;
        QTest::newRow("no ancestor, alike") << -1 << 8 << 8 << 8 << false;
        QTest::newRow("no ancestor, different: a conflict") << -1 << 5 << 6 << 5 << true;
    }

    void eachCell()
    {
        QFETCH(int, base);
        QFETCH(int, ours);
        QFETCH(int, theirs);
        QFETCH(int, merged);
        QFETCH(bool, conflict);
        const std::optional<MapGrid> ancestor = base < 0 ? std::nullopt : std::optional(WithCell(std::int16_t(base)));
        const MergeResult result
            = MergeMaps(ancestor ? &*ancestor : nullptr, WithCell(std::int16_t(ours)), WithCell(std::int16_t(theirs)));
        QCOMPARE(result.merged, WithCell(std::int16_t(merged)));
        QCOMPARE(result.conflicts.size(), std::size_t(conflict ? 1 : 0));
        if (conflict) {
            const MergeConflict& c = result.conflicts[0];
            QCOMPARE(QPoint(c.x, c.y), QPoint(kX, kY));
            QCOMPARE(int(c.ours), ours);
            QCOMPARE(int(c.theirs), theirs);
            QCOMPARE(c.base.has_value(), base >= 0);
            if (c.base)
                QCOMPARE(int(*c.base), base);
        }
        QCOMPARE(result.clean(), !conflict);
    }

    // A finding is the merge's when neither side has it; the enemy limit
    // counts: past the larger side's excess only.
    void findingsTheMergeBrings_data()
    {
        QTest::addColumn<MapGrid>("base");
        QTest::addColumn<MapGrid>("ours");
        QTest::addColumn<MapGrid>("theirs");
        QTest::addColumn<QList<QPoint>>("fresh");  // the cells of the enemy-limit findings that are new
        const MapGrid three = WithSlimes({2, 4, 6}, 2);
        QTest::newRow("two each added to three: seven, two past")
            << three << WithSlimes({2, 4}, 6, three) << WithSlimes({2, 4}, 10, three)
            << QList<QPoint>{{2, 10}, {4, 10}};
        QTest::newRow("one side six already, the other adds one: only the seventh")
            << three << WithSlimes({2, 4, 6}, 6, three) << WithSlimes({8}, 10, three) << QList<QPoint>{{8, 10}};
        QTest::newRow("one side's own excess, the other unchanged: none")
            << three << WithSlimes({2, 4, 6}, 6, three) << three << QList<QPoint>{};
        QTest::newRow("five in all: none") << three << WithSlimes({2}, 6, three) << WithSlimes({2}, 10, three)
                                           << QList<QPoint>{};
    }

    void findingsTheMergeBrings()
    {
        QFETCH(MapGrid, base);
        QFETCH(MapGrid, ours);
        QFETCH(MapGrid, theirs);
        QFETCH(QList<QPoint>, fresh);
        const MergeResult result = MergeMaps(&base, ours, theirs);
        QVERIFY(result.conflicts.empty());
        QList<QPoint> found;
        for (const RuleFinding& f : result.newFindings) {
            QCOMPARE(QLatin1String(f.rule), QLatin1String(RULE_ENEMY_LIMIT));
            found << QPoint(f.x, f.y);
        }
        QCOMPARE(found, fresh);
        QCOMPARE(result.clean(), fresh.isEmpty());
    }

    // A rule one side broke stays that side's: taken over by the merge, it
    // is no new finding; broken in a cell neither side broke it in, it is.
    void findingsOfOneSideAreNotNew()
    {
        MapGrid base{};
        MapGrid ours = base, theirs = base;
        ours[1][1] = 4;       // rock at (1,1): floor-at-1-1, ours alone
        theirs[3][5] = 19;    // a frame of the player that is not its top-left
        const MergeResult result = MergeMaps(&base, ours, theirs);
        QCOMPARE(result.merged[1][1], 4);
        QCOMPARE(result.merged[3][5], 19);
        QCOMPARE(CheckPlacementRules(result.merged, DefaultFloorTiles()).size(), std::size_t(2));
        QVERIFY(result.newFindings.empty());
    }
};

QTEST_GUILESS_MAIN(TestMapMerge)
#include "tst_mapmerge.moc"
