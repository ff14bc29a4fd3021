// The start values, the square pen with its write orders at the grid's edges,
// and the fill of the visible block.
#include "model/editing.h"

#include <QList>
#include <QPoint>
#include <QTest>

#include <algorithm>

namespace {

// The mark must differ from kTile and from the 0 that a clear writes; a write of the mark's own
// value would go unseen by WrittenCells.
constexpr std::int16_t kUntouched = -7;
constexpr std::int16_t kTile = 12;

// A record with every cell marked, so that a write anywhere shows.
EditorState MarkedState()
{
    EditorState state;
    for (auto& row : state.MapCells)
        row.fill(kUntouched);
    return state;
}

// The cells that differ from the mark, as (column, row) points.
QList<QPoint> WrittenCells(const EditorState& state)
{
    // Rows form the outer loop, so the list comes out sorted by row and then by column. paintPen
    // relies on that order when it compares lists.
    QList<QPoint> cells;
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            if (state.MapCells[r][c] != kUntouched)
                cells.append(QPoint(c, r));
    return cells;
}

} // namespace

// Qt Test runs each private slot as a test and calls paintPen once for every row of paintPen_data.
// Each test builds its own EditorState, so none depends on another having run.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void startValues()
    {
        EditorState state;
        InitEditorState(state);
        QCOMPARE(state.ScrollMax, 5);
        QCOMPARE(state.SelectedTile, 0);
        QCOMPARE(state.PenSize, 1);
        QCOMPARE(state.ScrollX, 0);
        QCOMPARE(state.ScrollY, 0);
        QCOMPARE(state.PaletteCol, 0);
        QCOMPARE(state.PaletteRow, 0);
        QCOMPARE(state.CursorCol, 0);
        QCOMPARE(state.CursorRow, 0);
        QCOMPARE(state.FileNumber, 0);
        QVERIFY(state.MapPath.empty());
        // Covers the whole grid, although InitEditorState clears only the visible block; the zeros
        // outside it come from EditorState's own initial values.
        for (const auto& row : state.MapCells)
            for (std::int16_t cell : row)
                QCOMPARE(cell, 0);
    }

    void startClearsOnlyTheVisibleBlock()
    {
        EditorState state = MarkedState();
        // The two scroll values differ so that swapping the axes would fail. The block is 15 by 15
        // cells, here columns 3 to 17 and rows 5 to 19. With 225 distinct cells all inside those
        // bounds, none can be missing.
        state.ScrollX = 3;
        state.ScrollY = 5;
        InitEditorState(state);
        const QList<QPoint> cleared = WrittenCells(state);
        QCOMPARE(cleared.size(), 225);
        for (const QPoint& cell : cleared) {
            QVERIFY(cell.y() >= 5 && cell.y() <= 19);
            QVERIFY(cell.x() >= 3 && cell.x() <= 17);
            QCOMPARE(state.MapCells[cell.y()][cell.x()], 0);
        }
    }

    // Each row: pen size, anchor (map row and column under the cursor) and
    // the offsets (dc, dr) from the anchor that get painted.
    void paintPen_data()
    {
        QTest::addColumn<int>("pen");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<QPoint>>("painted");

        const QList<QPoint> square2{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        QList<QPoint> square3, square4, threeColumnsOf4;
        for (int dr = 0; dr < 4; ++dr)
            for (int dc = 0; dc < 4; ++dc) {
                square4.append(QPoint(dc, dr));
                if (dc < 3)
                    threeColumnsOf4.append(QPoint(dc, dr));
                if (dc < 3 && dr < 3)
                    square3.append(QPoint(dc, dr));
            }

        QTest::newRow("pen 1 inside") << 1 << 7 << 9 << QList<QPoint>{{0, 0}};
        QTest::newRow("pen 2 inside") << 2 << 7 << 9 << square2;
        QTest::newRow("pen 3 inside") << 3 << 7 << 9 << square3;
        QTest::newRow("pen 4 inside") << 4 << 19 << 19 << square4;
        QTest::newRow("pen 0 paints nothing") << 0 << 7 << 9 << QList<QPoint>{};
        QTest::newRow("pen 5 paints nothing") << 5 << 7 << 9 << QList<QPoint>{};
        QTest::newRow("pen -1 paints nothing") << -1 << 7 << 9 << QList<QPoint>{};
        // An anchor off the grid cancels the whole square, even where it would overlap the map:
        // pen 4 at column -1 would reach columns 0 to 2, yet nothing is expected.
        QTest::newRow("anchor left of the grid") << 4 << 7 << -1 << QList<QPoint>{};
        QTest::newRow("anchor above the grid") << 2 << -1 << 7 << QList<QPoint>{};
        // Index 100 is the last row and column. Cells still on the grid may stay unpainted: here
        // (0, 1) would land on row 51, column 100, but only the anchor is written. The expected
        // sets fit a pen that stops at its first cell off the grid, so they depend on the write
        // order.
        QTest::newRow("pen 2, last column") << 2 << 50 << 100 << QList<QPoint>{{0, 0}};
        QTest::newRow("pen 2, last row") << 2 << 100 << 50 << QList<QPoint>{{0, 0}};
        QTest::newRow("pen 3, column 99") << 3 << 50 << 99 << QList<QPoint>{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
        QTest::newRow("pen 3, last column") << 3 << 50 << 100 << QList<QPoint>{{0, 0}};
        // One cell more than at column 99: (2, 0) is on the grid here, at row 99, column 52, while
        // (2, 1) stays unpainted although row 100 exists.
        QTest::newRow("pen 3, row 99") << 3 << 99 << 50
                                       << QList<QPoint>{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 0}};
        // Pen 4 fits column by column writing: at column 98 three full columns are done before
        // column 101 ends it, while at row 98 the first column already runs off after three cells.
        QTest::newRow("pen 4, column 98") << 4 << 50 << 98 << threeColumnsOf4;
        QTest::newRow("pen 4, row 98") << 4 << 98 << 50 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
        QTest::newRow("pen 4, row 99") << 4 << 99 << 50 << QList<QPoint>{{0, 0}, {0, 1}};
        for (int pen = 1; pen <= 4; ++pen)
            QTest::addRow("pen %d, corner (100, 100)", pen) << pen << 100 << 100 << QList<QPoint>{{0, 0}};
    }

    void paintPen()
    {
        QFETCH(int, pen);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QList<QPoint>, painted);

        EditorState state = MarkedState();
        state.PenSize = static_cast<std::int16_t>(pen);
        state.SelectedTile = kTile;
        // The anchor is cursor + scroll; split it so that both parts count.
        state.ScrollX = column >= 5 ? 5 : 0;
        // Row 7 becomes scroll 2 plus cursor 5, and column 9 scroll 5 plus cursor 4. A negative
        // anchor keeps scroll 0, so the cursor alone carries the -1.
        state.ScrollY = row >= 2 ? 2 : 0;
        state.CursorCol = static_cast<std::int16_t>(column - state.ScrollX);
        state.CursorRow = static_cast<std::int16_t>(row - state.ScrollY);
        PaintPen(state);

        QList<QPoint> expected;
        for (const QPoint& offset : painted)
            expected.append(QPoint(column, row) + offset);
        QList<QPoint> written = WrittenCells(state);
        // The table lists some offsets in another order, such as (1, 1) before (1, 0), so the
        // expected cells are sorted the way WrittenCells already delivers them.
        auto byRowThenColumn = [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); };
        std::sort(expected.begin(), expected.end(), byRowThenColumn);
        QCOMPARE(written, expected);
        for (const QPoint& cell : written)
            QCOMPARE(state.MapCells[cell.y()][cell.x()], kTile);
    }

    void dragLeftOfTheViewPaintsTheColumnBeforeIt()
    {
        EditorState state = MarkedState();
        state.PenSize = 1;
        state.SelectedTile = kTile;
        // Scroll 1 plus cursor -1 gives map column 0, which is valid; only the sum decides, not
        // the cursor's sign.
        state.ScrollX = 1;
        state.CursorCol = -1;
        state.CursorRow = 4;
        PaintPen(state);
        QCOMPARE(WrittenCells(state), QList<QPoint>{QPoint(0, 4)});
    }

    void fillScreen()
    {
        EditorState state = MarkedState();
        state.ScrollX = 5;
        state.ScrollY = 5;
        state.SelectedTile = kTile;
        // A size other than 1, so that the reset checked below is visible.
        state.PenSize = 3;
        FillScreen(state);

        const QList<QPoint> filled = WrittenCells(state);
        QCOMPARE(filled.size(), 225);
        for (const QPoint& cell : filled) {
            QVERIFY(cell.x() >= 5 && cell.x() <= 19 && cell.y() >= 5 && cell.y() <= 19);
            QCOMPARE(state.MapCells[cell.y()][cell.x()], kTile);
        }
        QCOMPARE(state.SelectedTile, 0);
        QCOMPARE(state.PenSize, 1);
        QCOMPARE(state.ScrollMax, 5);

        // Until a tile and a pen are chosen again, the pen paints one cell of tile 0.
        state.CursorCol = 0;
        state.CursorRow = 0;
        // The anchor is scroll 5 plus cursor 0, cell (5, 5). Its right and lower neighbours must
        // keep the fill, which a pen left at size 3 would overwrite.
        PaintPen(state);
        QCOMPARE(state.MapCells[5][5], 0);
        QCOMPARE(state.MapCells[5][6], kTile);
        QCOMPARE(state.MapCells[6][5], kTile);
    }
};

QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
