// The game's rules on the map being edited, without a window: the findings
// follow every kind of change of cells while they are looked at, and none
// is kept while they are not; a mend is one undo step named after its
// finding, undone whole, and so is the mend of them all.
#include "ui/rulefindings.h"

#include "model/map_edits.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "X,Y rule tile" of each finding, row by row.
QStringList Listed(const RuleFindings& rules)
{
    QStringList lines;
    for (const RuleFinding& f : rules.findings())
        lines << QStringLiteral("%1,%2 %3 %4").arg(f.x).arg(f.y).arg(QLatin1String(f.rule)).arg(f.tile);
    return lines;
}

// Five slimes on row 5, the enemy limit reached.
void FiveSlimes(EditorState& state)
{
    for (int x = 0; x < 5; ++x)
        state.MapCells[5][x] = ENEMY_TILE;
}

} // namespace

class TestRuleFindings : public QObject {
    Q_OBJECT

private slots:
    // Each row is an edit made through the document over five slimes, and
    // the findings after it.
    void findingsFollowEachKindOfEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("after");
        // Counted in the export's order: the one above the row of five comes
        // first, and the last of the row is the sixth.
        QTest::newRow("the pen: a sixth slime") << "pen" << QStringList{"4,5 enemy-limit 27"};
        QTest::newRow("the fill of the view: no slime left, rock at (1,1)")
            << "fill" << QStringList{"1,1 floor-at-1-1 4"};
        QTest::newRow("a stamp of two slimes: a sixth and a seventh")
            << "stamp" << QStringList{"0,9 enemy-limit 27", "1,9 enemy-limit 27"};
        QTest::newRow("a cut of the slimes") << "cut" << QStringList{};
        QTest::newRow("a flood fill of the slimes with a frame of the player")
            << "flood" << QStringList{"0,5 top-left-frame 19", "1,5 top-left-frame 19", "2,5 top-left-frame 19",
                                      "3,5 top-left-frame 19", "4,5 top-left-frame 19"};
        QTest::newRow("a load of another map") << "load" << QStringList{"14,14 no-code 40"};
        QTest::newRow("the pen, undone") << "undo" << QStringList{};
        QTest::newRow("the pen, undone and redone") << "redo" << QStringList{"4,5 enemy-limit 27"};
    }

    void findingsFollowEachKindOfEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, after);
        EditorState state;
        FiveSlimes(state);
        MapDocument document(state);
        RuleFindings rules(document);
        QVERIFY(rules.findings().empty());  // not looked at: nothing checked
        rules.setActive(true);
        QVERIFY(rules.findings().empty());
        if (edit == "pen" || edit == "undo" || edit == "redo") {
            state.SelectedTile = ENEMY_TILE;
            state.PenSize = 1;
            state.CursorCol = 7;
            state.CursorRow = 3;
            document.push("ペンで描く", PenWrites(state));
            if (edit != "pen")
                document.undo();
            if (edit == "redo")
                document.redo();
        } else if (edit == "fill") {
            state.SelectedTile = 4;
            document.push("画面を塗る", FillWrites(state));
        } else if (edit == "stamp") {
            document.push("スタンプ", StampWrites(TakeStamp(state.MapCells, RectBetween(5, 0, 5, 1)), 9, 0));
        } else if (edit == "cut") {
            document.push("切り取り", ClearWrites(RectBetween(5, 0, 5, 4)));
        } else if (edit == "flood") {
            document.push("塗りつぶし", FloodWrites(state, 5, 0, 19));
        } else if (edit == "load") {
            MapGrid other{};
            other[14][14] = 40;
            document.push("ロード", WholeGrid(other));
        }
        QCOMPARE(Listed(rules), after);
        rules.setActive(false);
        QVERIFY(rules.findings().empty());
    }

    // A finding's mend: the tile each rule's mend puts there, one undo step
    // named after the finding that undo takes back whole; the tile without
    // a code of its own has none.
    void mendIsOneStepUndoneWhole_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("floorAtOneOne");
        QTest::addColumn<int>("mended");  // -1: no mend
        QTest::newRow("a frame of the player: its top-left") << 8 << 8 << 19 << 0 << int(PLAYER_TILE);
        QTest::newRow("a frame of the slime: its top-left") << 8 << 8 << 33 << 0 << int(ENEMY_TILE);
        QTest::newRow("a sixth slime: the floor at (1,1)") << 8 << 8 << int(ENEMY_TILE) << 2 << 2;
        QTest::newRow("a sixth slime, no floor at (1,1): tile 0") << 8 << 8 << int(ENEMY_TILE) << 7 << 0;
        QTest::newRow("a wall at (1,1): tile 0") << 1 << 1 << 4 << 4 << 0;
        QTest::newRow("a tile with no code: no mend") << 8 << 8 << 40 << 0 << -1;
    }

    void mendIsOneStepUndoneWhole()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, tile);
        QFETCH(int, floorAtOneOne);
        QFETCH(int, mended);
        EditorState state;
        if (tile == ENEMY_TILE)
            FiveSlimes(state);
        state.MapCells[1][1] = std::int16_t(floorAtOneOne);
        state.MapCells[y][x] = std::int16_t(tile);
        const MapGrid before = state.MapCells;
        MapDocument document(state);
        RuleFindings rules(document);
        rules.setActive(true);
        // The finding of the cell: the last, the rules of (1,1) coming first.
        const std::size_t k = rules.findings().size() - 1;
        QCOMPARE(QPoint(rules.findings()[k].x, rules.findings()[k].y), QPoint(x, y));
        const std::string message = rules.findings()[k].message;
        QCOMPARE(rules.mendable(k), mended >= 0);
        QCOMPARE(int(rules.mend(k).value_or(-1)), mended);
        if (mended < 0) {
            QCOMPARE(document.undoStack().count(), 0);
            return;
        }
        QCOMPARE(int(state.MapCells[y][x]), mended);
        QCOMPARE(document.undoStack().count(), 1);
        QCOMPARE(document.undoStack().undoText(), QStringLiteral("直す: %1").arg(QString::fromStdString(message)));
        QVERIFY(rules.findings().size() <= k);  // the finding gone
        document.undo();
        QCOMPARE(state.MapCells, before);
        QCOMPARE(rules.findings().size(), k + 1);  // back
    }

    // Every finding with a mend, mended as one step: a cell of two findings
    // by the first; the one without stays; the step undone whole.
    void mendAllIsOneStep()
    {
        EditorState state;
        FiveSlimes(state);
        state.MapCells[1][1] = 19;   // not floor, and a frame of the player
        state.MapCells[6][3] = ENEMY_TILE;  // a sixth slime
        state.MapCells[9][9] = 40;   // no code
        const MapGrid before = state.MapCells;
        MapDocument document(state);
        RuleFindings rules(document);
        rules.setActive(true);
        QCOMPARE(Listed(rules), (QStringList{"1,1 floor-at-1-1 19", "1,1 top-left-frame 19", "3,6 enemy-limit 27",
                                             "9,9 no-code 40"}));
        QSignalSpy changed(&rules, &RuleFindings::changed);
        QVERIFY(rules.mendAll());
        QCOMPARE(state.MapCells[1][1], 0);
        QCOMPARE(state.MapCells[6][3], 0);  // the floor at (1,1) when the mend was worked out: the old tile 19 is none
        QCOMPARE(Listed(rules), (QStringList{"9,9 no-code 40"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(document.undoStack().count(), 1);
        QCOMPARE(document.undoStack().undoText(), "すべて直す");
        document.undo();
        QCOMPARE(state.MapCells, before);
        QCOMPARE(rules.findings().size(), std::size_t(4));
    }

    // The notes of a cell, for the view's screen-reader text; an edit that
    // changes no finding says nothing.
    void notesAndNotices()
    {
        EditorState state;
        FiveSlimes(state);
        state.MapCells[5][5] = ENEMY_TILE;
        MapDocument document(state);
        RuleFindings rules(document);
        QSignalSpy changed(&rules, &RuleFindings::changed);
        rules.setActive(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rules.noteAt({5, 5}), "6 体目の敵です。敵は 5 体までです");
        QVERIFY(rules.noteAt({5, 4}).isEmpty());
        document.push("ペンで描く", {{10, 10, 3}});
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRuleFindings)
#include "tst_rulefindings.moc"
