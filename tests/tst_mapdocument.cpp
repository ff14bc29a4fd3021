// The one way the window changes cells, without a window: the writes of the
// tools (a stamp, a cut, a flood fill within the view), undo steps that make
// their change the first time too, strokes of many parts that are one step,
// and one notice of every change.
#include "ui/mapdocument.h"

#include "model/editing.h"
#include "model/map_edits.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A map drawn from rows of letters: '.' is tile 0, 'a' tile 1, 'b' tile 2 …,
// in the top-left corner.
MapGrid Drawn(std::initializer_list<const char*> rows)
{
    MapGrid cells{};
    int r = 0;
    for (const char* row : rows) {
        for (int c = 0; row[c]; ++c)
            cells[r][c] = std::int16_t(row[c] == '.' ? 0 : row[c] - 'a' + 1);
        ++r;
    }
    return cells;
}

} // namespace

Q_DECLARE_METATYPE(MapGrid)

class TestMapDocument : public QObject {
    Q_OBJECT

private slots:
    // A flood fill takes the clicked cell and the cells joined to it side by
    // side that hold its tile, inside the view only: not through a corner,
    // not through a column out of sight.
    void floodStaysInTheViewAndOnItsTile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<MapGrid>("filled");
        // The view starts at column 1; column 0 is out of sight.
        QTest::newRow("joined only through the hidden column") << 0 << 1 << Drawn({"aiba.", "a.aa.", "aaa.a"});
        QTest::newRow("a region, not its diagonal") << 1 << 2 << Drawn({"aabi.", "a.ii.", "aii.a"});
    }

    void floodStaysInTheViewAndOnItsTile()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(const MapGrid, filled);
        EditorState state;
        state.MapCells = Drawn({"aaba.", "a.aa.", "aaa.a"});
        state.ScrollX = 1;
        Apply(state.MapCells, FloodWrites(state, row, column, 9));
        QCOMPARE(state.MapCells, filled);
    }

    void floodOfTheSameTileOrOutsideWritesNothing()
    {
        EditorState state;
        state.MapCells = Drawn({"aa", "aa"});
        QVERIFY(FloodWrites(state, 0, 0, 1).empty());
        QVERIFY(FloodWrites(state, 20, 0, 5).empty());  // below the view
        QCOMPARE(FloodWrites(state, 0, 0, 5).size(), std::size_t(4));
    }

    // A stamp put where part of it falls off the map writes the part inside.
    void stampAtTheMapsEdge()
    {
        MapGrid cells = Drawn({"abc", "def"});
        const Stamp stamp = TakeStamp(cells, RectBetween(1, 2, 0, 0));
        QCOMPARE(stamp.width, 3);
        QCOMPARE(stamp.height, 2);
        QCOMPARE(stamp.at(1, 2), 6);
        const std::vector<CellWrite> writes = StampWrites(stamp, 100, 99);
        QCOMPARE(writes.size(), std::size_t(2));  // (100,99) and (100,100)
        Apply(cells, writes);
        QCOMPARE(cells[100][99], 1);
        QCOMPARE(cells[100][100], 2);
        QVERIFY(TakeStamp(cells, CellRect{101, 0, 1, 1}).empty());
    }

    // A step makes its change when pushed, says so once, and undo and redo
    // put the cells back and forth, each saying so once.
    void stepsMakeTheirChangeAndSaySo()
    {
        EditorState state;
        MapDocument document(state);
        QSignalSpy changed(&document, &MapDocument::cellsChanged);
        QVERIFY(document.push("塗りつぶし", {{2, 3, 7}, {2, 4, 7}}));
        QCOMPARE(state.MapCells[2][3], 7);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!document.push("nothing", {{2, 3, 7}}));  // no change, no step, no notice
        QCOMPARE(document.undoStack().count(), 1);
        QCOMPARE(changed.count(), 1);
        document.undo();
        QCOMPARE(state.MapCells[2][3], 0);
        document.redo();
        QCOMPARE(state.MapCells[2][4], 7);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(document.undoStack().undoText(), "塗りつぶし");
    }

    // A stroke is one step, however many parts and however a cell is
    // painted over within it; no undo in its middle; the next stroke is
    // another step.
    void aStrokeIsOneStep()
    {
        EditorState state;
        MapDocument document(state);
        const auto inStroke = MapDocument::Joining::Stroke;
        document.beginStroke("ペンで描く");
        QVERIFY(document.push("ペンで描く", {{0, 0, 4}}, inStroke));
        QVERIFY(document.push("ペンで描く", {{0, 1, 4}, {0, 0, 5}}, inStroke));
        document.undo();  // refused while the stroke lasts
        QCOMPARE(state.MapCells[0][0], 5);
        document.endStroke();
        QCOMPARE(document.undoStack().count(), 1);
        document.beginStroke("スタンプ");
        QVERIFY(document.push("スタンプ", {{1, 1, 6}}, inStroke));
        document.endStroke();
        QCOMPARE(document.undoStack().count(), 2);
        QCOMPARE(document.undoStack().undoText(), "スタンプ");
        document.undo();
        document.undo();
        QCOMPARE(state.MapCells, MapGrid{});
        document.redo();
        QCOMPARE(state.MapCells[0][0], 5);
        QCOMPARE(state.MapCells[0][1], 4);
        QCOMPARE(state.MapCells[1][1], 0);
    }

    // Gestures that overlap are one stroke, closed by the last end.
    void overlappingGesturesAreOneStroke()
    {
        EditorState state;
        MapDocument document(state);
        const auto inStroke = MapDocument::Joining::Stroke;
        document.beginStroke("ペンで描く");  // the keys
        document.push("ペンで描く", {{0, 0, 1}}, inStroke);
        document.beginStroke("スタンプ");  // the button, inside: the first gesture's step
        document.push("スタンプ", {{0, 1, 1}}, inStroke);
        document.endStroke();
        QVERIFY(document.strokeOpen());
        document.push("ペンで描く", {{0, 2, 1}}, inStroke);
        document.endStroke();
        QVERIFY(!document.strokeOpen());
        document.endStroke();  // a release without its press changes nothing
        QVERIFY(!document.strokeOpen());
        QCOMPARE(document.undoStack().count(), 1);
        document.undo();  // the whole stroke, under the first gesture's name
        QCOMPARE(state.MapCells, MapGrid{});
        QCOMPARE(document.undoStack().redoText(), "ペンで描く");
    }

    // A cut is one step and placing the stamp the next: a room moved, each
    // undone alone.
    void cutThenPlace()
    {
        EditorState state;
        state.MapCells = Drawn({"ab", "cd"});
        MapDocument document(state);
        const CellRect room = RectBetween(0, 0, 1, 1);
        const Stamp stamp = TakeStamp(state.MapCells, room);
        document.push("切り取り", ClearWrites(room));
        document.push("スタンプ", StampWrites(stamp, 5, 6));
        QCOMPARE(state.MapCells[0][0], 0);
        QCOMPARE(state.MapCells[6][7], 4);
        document.undo();
        QCOMPARE(state.MapCells[6][7], 0);
        QCOMPARE(state.MapCells[0][0], 0);
        document.undo();
        QCOMPARE(state.MapCells, Drawn({"ab", "cd"}));
    }

    // The fill of a scrolled view is one step over the 225 cells it shows,
    // nothing beside them, and its undo gives every cell back.
    void fillOfTheViewIsOneStepUndoneWhole()
    {
        EditorState state;
        for (int row = 0; row < MAP_SIDE; ++row)
            for (int column = 0; column < MAP_SIDE; ++column)
                state.MapCells[row][column] = std::int16_t(row * MAP_SIDE + column);
        const MapGrid marked = state.MapCells;
        state.ScrollX = 2;
        state.ScrollY = 5;
        state.SelectedTile = -7;
        MapDocument document(state);
        QVERIFY(document.push("画面を塗る", FillWrites(state)));
        int filled = 0;
        for (int row = 0; row < MAP_SIDE; ++row)
            for (int column = 0; column < MAP_SIDE; ++column) {
                const bool inView = row >= 5 && row < 20 && column >= 2 && column < 17;
                QCOMPARE(state.MapCells[row][column], inView ? std::int16_t(-7) : marked[row][column]);
                filled += inView;
            }
        QCOMPARE(filled, VIEW_CELLS * VIEW_CELLS);
        document.undo();
        QCOMPARE(state.MapCells, marked);
    }
};

QTEST_GUILESS_MAIN(TestMapDocument)
#include "tst_mapdocument.moc"
