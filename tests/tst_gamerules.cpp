// The game's tile meanings and placement rules: the codes of their own and
// the tiles they stand for, the tiles that share a code, and each rule on a
// small map, with the order and the coordinates of its findings.
#include "model/game_rules.h"

#include <QTest>

// Checks the tile code conversions and the placement rules through their results alone, with no
// window or file. The rule tests build a sparse map from a few cells, run CheckPlacementRules on
// it and flatten the findings into text, so one string comparison covers rule, tile, coordinates
// and order. Slots ending in _data supply rows to the slot of the same name, which Qt Test runs
// once per row. Declaring the metatype here lets a whole MapGrid travel as a column of those rows.
Q_DECLARE_METATYPE(MapGrid)

namespace {

struct Cell {
    int x, y;
    std::int16_t tile;
};

// Cells not listed stay 0, and a cell listed twice keeps its last tile. Coordinates must lie
// inside the map.
MapGrid Grid(std::initializer_list<Cell> cells)
{
    MapGrid grid{};
    // Cells are given as x, y but the grid is indexed row first, so {14, 0, 27} lands in
    // grid[0][14].
    for (const Cell& c : cells)
        grid[c.y][c.x] = c.tile;
    return grid;
}

// Joins one "x:y rule tile" line per finding with no final newline; no findings give an empty
// string, which the clean rows expect.
QString Describe(const std::vector<RuleFinding>& findings)
{
    QStringList lines;
    for (const RuleFinding& f : findings)
        lines << QStringLiteral("%1:%2 %3 %4").arg(f.x).arg(f.y).arg(QLatin1String(f.rule)).arg(f.tile);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestGameRules : public QObject {
    Q_OBJECT

private slots:
    // Every tile of the sheet and past it: its own code, and the tile a code
    // reads back as.
    void codes()
    {
        for (int tile = -40; tile < 200; ++tile) {
            const std::optional<int> code = OwnCode(std::int16_t(tile));
            // These 18 tiles read back from their codes, so no two of them can share one.
            const bool own = (tile >= 0 && tile <= 15) || tile == 27 || tile == 29;
            QCOMPARE(code.has_value(), own);
            if (own)
                QCOMPARE(TileOfCode(*code), std::optional<std::int16_t>(std::int16_t(tile)));
        }
        QCOMPARE(OwnCode(PLAYER_TILE), 16);
        QCOMPARE(OwnCode(ENEMY_TILE), 17);
        QCOMPARE(OwnCode(HAMMER_TILE), 18);
        // Codes run from 1 to 18; both neighbours of that range and a negative code must give no
        // tile.
        QVERIFY(!TileOfCode(0) && !TileOfCode(19) && !TileOfCode(-1));
    }

    // A twin pair is a special tile and the tile whose number equals its code: 27 has code 17, so
    // 27 and 17 are twins, in both directions.
    void codeTwins_data()
    {
        QTest::addColumn<qint16>("tile");
        QTest::addColumn<int>("twin");  // -1: none
        QTest::newRow("player and 16") << qint16(15) << 16;
        QTest::newRow("16 and the player") << qint16(16) << 15;
        QTest::newRow("enemy and 17") << qint16(27) << 17;
        QTest::newRow("17 and the enemy") << qint16(17) << 27;
        QTest::newRow("hammer and 18") << qint16(29) << 18;
        QTest::newRow("18 and the hammer") << qint16(18) << 29;
        QTest::newRow("grass") << qint16(0) << -1;
        QTest::newRow("tile 14") << qint16(14) << -1;
        QTest::newRow("tile 19") << qint16(19) << -1;
        QTest::newRow("tile 28") << qint16(28) << -1;
        QTest::newRow("-1") << qint16(-1) << -1;
    }

    void codeTwins()
    {
        QFETCH(qint16, tile);
        QFETCH(int, twin);
        const std::optional<std::int16_t> found = CodeTwin(tile);
        QCOMPARE(found ? int(*found) : -1, twin);
    }

    void rules_data()
    {
        QTest::addColumn<MapGrid>("grid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("clean") << Grid({{1, 1, 2}, {3, 3, 15}, {4, 4, 27}, {5, 5, 29}, {14, 14, 14}}) << "";
        QTest::newRow("floor at 1,1") << Grid({{1, 1, 5}}) << "1:1 floor-at-1-1 5";
        // Five enemies pass. Counted row by row, the sixth is at 1,13 and the seventh at 0,14;
        // list order or column order would report other cells.
        QTest::newRow("enemy limit, in export order")
            << Grid({{14, 0, 27}, {0, 1, 27}, {3, 2, 27}, {2, 2, 27}, {0, 14, 27}, {13, 5, 27}, {1, 13, 27}})
            << "1:13 enemy-limit 27\n0:14 enemy-limit 27";
        QTest::newRow("top-left frames") << Grid({{2, 0, 16}, {3, 0, 26}, {4, 0, 28}, {5, 0, 37}})
                                         << "2:0 top-left-frame 16\n3:0 top-left-frame 26\n4:0 top-left-frame 28\n"
                                            "5:0 top-left-frame 37";
        QTest::newRow("no code") << Grid({{0, 0, 32}, {6, 6, -1}, {7, 7, 39}, {8, 8, 1000}})
                                 << "0:0 no-code 32\n6:6 no-code -1\n7:7 no-code 39\n8:8 no-code 1000";
        QTest::newRow("two rules on one cell") << Grid({{1, 1, 16}}) << "1:1 floor-at-1-1 16\n1:1 top-left-frame 16";
        // The block covers x and y from 0 to 14, so tiles 32 and 16, findings inside it, pass at x
        // 15 or y 15.
        QTest::newRow("only the exported block") << Grid({{15, 0, 32}, {0, 15, 16}, {20, 20, 27}}) << "";
    }

    void rules()
    {
        QFETCH(MapGrid, grid);
        QFETCH(QString, expected);
        QCOMPARE(Describe(CheckPlacementRules(grid, DefaultFloorTiles())), expected);
    }

    void floorListAndMessages()
    {
        const MapGrid grid = Grid({{1, 1, 8}});
        const std::int16_t floors[] = {0, 1, 2, 8};
        // The caller's list decides what counts as floor: tile 8 passes here and fails below with
        // the default list.
        QVERIFY(CheckPlacementRules(grid, floors).empty());
        const std::vector<RuleFinding> found = CheckPlacementRules(grid, DefaultFloorTiles());
        // Must precede found[0]: a failed comparison leaves the test before an empty vector is
        // indexed.
        QCOMPARE(found.size(), 1u);
        QCOMPARE(QString::fromStdString(found[0].message),
                 "tile 8 lies under treasures and people; only floor (0, 1, 2) belongs here");
        const std::vector<RuleFinding> frame = CheckPlacementRules(Grid({{4, 4, 31}}), DefaultFloorTiles());
        QCOMPARE(QString::fromStdString(frame.at(0).message),
                 "tile 31 is a frame of the slime; place its top-left frame, tile 27");
    }
};

QTEST_GUILESS_MAIN(TestGameRules)
#include "tst_gamerules.moc"
