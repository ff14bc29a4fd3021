// The map view, the preview and the palette selection, checked on the pixels
// a person would see; the block copy at the edges of its images; the pointer
// to cell conversion; the picture loader on good and broken files.
#include "fixtures.h"

#include "gui/copyblock.h"
#include "gui/loadpicture.h"
#include "gui/tilesheet.h"
#include "ui/mapview.h"
#include "ui/picturebox.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Puts together the widgets that a redraw reads and paints, and an editor state to draw from. A
// test changes the state, calls RedrawMapView or SelectPaletteTile, then compares cells of the
// view or preview with blocks cut from the palette. The controls hold plain pointers to the
// fixture's own members, so they are good only while the fixture lives at the same place. The
// palette gets its sheet in the constructor because both the drawing and the expected blocks come
// from it.
struct Fixture {
    PictureBox palette{{PALETTE_WIDTH, PALETTE_HEIGHT}};
    PictureBox view{{480, 480}};
    PictureBox preview{{TILE_PX, TILE_PX}};
    QLabel column;
    QLabel row;
    MapViewControls controls;
    EditorState state;

    Fixture()
    {
        palette.setPicture(BuiltInTileSheet());
        controls.picA = &palette;
        controls.picB = &view;
        controls.picC = &preview;
        controls.lblP[0] = &column;
        controls.lblP[1] = &row;
        InitEditorState(state);
    }

    // Row first, then column, as in MapCells[i][j]; the pixel position swaps them, so cell (3,4)
    // is cut at x = 128, y = 96.
    QImage viewCell(int i, int j) const { return view.image().copy(j * TILE_PX, i * TILE_PX, TILE_PX, TILE_PX); }
    // Takes pixels of the sheet, not a tile number or a cell.
    QImage sheetBlock(int x, int y) const { return palette.image().copy(x, y, TILE_PX, TILE_PX); }
    QImage background() const
    {
        // QImage's comparison also looks at the format, so the block must have the RGB32 of the
        // box's image or it would differ even with equal colours.
        QImage block(TILE_PX, TILE_PX, QImage::Format_RGB32);
        block.fill(palette.backColor());
        return block;
    }
};

} // namespace

// Qt Test runs the private slots, and calls a slot once for each row that its partner with the
// suffix _data adds. The class keeps no fields: each test builds what it needs afresh, so no row
// depends on an earlier one.
class TestMapView : public QObject {
    Q_OBJECT

private slots:
    void builtInSheet()
    {
        const QImage sheet = BuiltInTileSheet();
        // Three columns of 13 tiles at 32 pixels each, which makes 39 tiles, 0 to 38.
        QCOMPARE(sheet.size(), QSize(96, 416));
        QCOMPARE(sheet.format(), QImage::Format_Indexed8);
        // Tiles 35 and 38 are plain black; tile 9 mirrors tile 11.
        const QImage black = sheet.copy(64, 352, 32, 64).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < black.height(); ++y)
            for (int x = 0; x < black.width(); ++x)
                QCOMPARE(black.pixel(x, y), qRgb(0, 0, 0));
        // Tiles 9 and 11 are the first and third of sheet row 3, hence y = 96. The flip is left to
        // right only.
        QCOMPARE(sheet.copy(0, 96, 32, 32).mirrored(true, false), sheet.copy(64, 96, 32, 32));
    }

    // Each row: a tile and the block of the sheet it is drawn from.
    void redrawCopiesSheetBlocks_data()
    {
        // A tile's block is at x = tile % 3 * 32 and y = tile / 3 * 32. Tile 14 gives 14 % 3 = 2
        // and 14 / 3 = 4, so (64, 128).
        QTest::addColumn<int>("tile");
        QTest::addColumn<QPoint>("block");
        QTest::newRow("tile 0") << 0 << QPoint(0, 0);
        QTest::newRow("tile 2") << 2 << QPoint(64, 0);
        QTest::newRow("tile 3") << 3 << QPoint(0, 32);
        QTest::newRow("tile 14") << 14 << QPoint(64, 128);
        QTest::newRow("tile 38, the last") << 38 << QPoint(64, 384);
    }

    void redrawCopiesSheetBlocks()
    {
        QFETCH(int, tile);
        QFETCH(QPoint, block);
        Fixture f;
        // Row and column differ, so a redraw that swapped them would paint another cell and fail
        // the first comparison.
        f.state.MapCells[3][4] = static_cast<std::int16_t>(tile);
        RedrawMapView(f.state, f.controls);
        QCOMPARE(f.viewCell(3, 4), f.sheetBlock(block.x(), block.y()));
        QCOMPARE(f.viewCell(0, 0), f.sheetBlock(0, 0));
    }

    // Tiles outside the sheet draw in the palette's background colour, and
    // the redraw goes on to the last cell and the labels whatever they are.
    void tilesOutsideTheSheet_data()
    {
        QTest::addColumn<int>("tile");
        // By the sheet's layout 39 would start at y = 416, just below its last row, and -1 at x =
        // -32. Tile 3071 would start at y = 32736 and 3072 at 32768, one past the largest 16-bit
        // value; -3074 gives -32768 and -3075 gives -32800.
        for (int tile : {39, -1, -2, -3, -4, 3071, 3072, -3074, -3075, 32767, -32768})
            QTest::addRow("tile %d", tile) << tile;
    }

    void tilesOutsideTheSheet()
    {
        QFETCH(int, tile);
        Fixture f;
        f.state.MapCells[0][3] = static_cast<std::int16_t>(tile);
        // The last cell of the view, painted after the odd tile if the redraw runs to its end.
        // Tile 5 is column 2 of sheet row 1, block (64, 32).
        f.state.MapCells[14][14] = 5;
        f.state.CursorCol = 7;
        f.state.CursorRow = 9;
        RedrawMapView(f.state, f.controls);
        QCOMPARE(f.viewCell(0, 3), f.background());
        QCOMPARE(f.viewCell(0, 4), f.sheetBlock(0, 0));
        QCOMPARE(f.viewCell(14, 14), f.sheetBlock(64, 32));
        QCOMPARE(f.column.text(), "7");
        QCOMPARE(f.row.text(), "9");
    }

    void viewFollowsTheScrollOffsets()
    {
        Fixture f;
        // With both offsets at 5, view cell (14,14) shows map cell (19,19) and view cell (0,0)
        // shows (5,5). Tile 7 is block (32, 64) and tile 12 block (0, 128).
        f.state.MapCells[19][19] = 7;
        f.state.MapCells[5][5] = 12;
        f.state.ScrollX = 5;
        f.state.ScrollY = 5;
        RedrawMapView(f.state, f.controls);
        QCOMPARE(f.viewCell(14, 14), f.sheetBlock(32, 64));
        QCOMPARE(f.viewCell(0, 0), f.sheetBlock(0, 128));
    }

    // The labels show the map cell under the cursor: cursor plus scroll offset.
    void labels_data()
    {
        QTest::addColumn<int>("cursorCol");
        QTest::addColumn<int>("cursorRow");
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<int>("scrollY");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::newRow("start") << 0 << 0 << 0 << 0 << "0" << "0";
        QTest::newRow("scrolled right") << 14 << 2 << 5 << 0 << "19" << "2";
        QTest::newRow("scrolled back") << 14 << 2 << 0 << 0 << "14" << "2";
        QTest::newRow("left of and above the view") << -1 << -2 << 0 << 0 << "-1" << "-2";
        // The sum is what counts: -1 + 1 gives 0 and 15 + 5 gives 20, though the cursor itself is
        // outside the view's cells 0 to 14.
        QTest::newRow("left of the view, scrolled") << -1 << 15 << 1 << 5 << "0" << "20";
    }

    void labels()
    {
        QFETCH(int, cursorCol);
        QFETCH(int, cursorRow);
        QFETCH(int, scrollX);
        QFETCH(int, scrollY);
        Fixture f;
        f.state.CursorCol = static_cast<std::int16_t>(cursorCol);
        f.state.CursorRow = static_cast<std::int16_t>(cursorRow);
        f.state.ScrollX = static_cast<std::int16_t>(scrollX);
        f.state.ScrollY = static_cast<std::int16_t>(scrollY);
        RedrawMapView(f.state, f.controls);
        // QTEST compares with the value of the current row in the named column, so no QFETCH is
        // needed for it.
        QTEST(f.column.text(), "column");
        QTEST(f.row.text(), "row");
    }

    void selectPaletteTile()
    {
        Fixture f;
        RedrawMapView(f.state, f.controls);
        // A copy with pixels of its own, to show afterwards that selecting a tile repaints the
        // preview and leaves the view alone.
        const QImage viewBefore = f.view.image().copy();
        f.state.PaletteCol = 2;
        f.state.PaletteRow = 4;
        SelectPaletteTile(f.state, f.controls);
        // Palette row 4 and column 2 give 4 * 3 + 2 = 14.
        QCOMPARE(f.state.SelectedTile, 14);
        QCOMPARE(f.preview.image(), f.sheetBlock(64, 128));
        QCOMPARE(f.view.image(), viewBefore);
        for (const auto& row : f.state.MapCells)
            for (std::int16_t cell : row)
                QCOMPARE(cell, 0);
    }

    // The block copy on small images: which pixels come from the source, which
    // get the background colour, and which are dropped.
    void copyBlockEdges_data()
    {
        QTest::addColumn<QRect>("destBlock");    // where the block lands in the 8 x 8 destination
        QTest::addColumn<QPoint>("sourceAt");    // its top-left in the 4 x 4 source
        QTest::newRow("inside") << QRect(1, 2, 3, 3) << QPoint(1, 1);
        // Destination columns 0 and 1 fall on source columns -2 and -1 and get the background;
        // columns 2 and 3 get source columns 0 and 1.
        QTest::newRow("source left of the image") << QRect(0, 0, 4, 4) << QPoint(-2, 0);
        QTest::newRow("source right of the image") << QRect(0, 0, 4, 4) << QPoint(2, 1);
        // Only the block's last row, destination row 5, reaches source row 0; the three above it
        // are background.
        QTest::newRow("source above the image") << QRect(2, 2, 4, 4) << QPoint(0, -3);
        QTest::newRow("source wholly outside") << QRect(0, 0, 4, 4) << QPoint(100, -100);
        QTest::newRow("destination cut right and below") << QRect(6, 6, 4, 4) << QPoint(0, 0);
        // Cutting the block must not shift its source: destination pixel (0,0) takes source pixel
        // (2,3), and only columns 0 and 1 of row 0 are written.
        QTest::newRow("destination cut left and above") << QRect(-2, -3, 4, 4) << QPoint(0, 0);
        QTest::newRow("destination wholly outside") << QRect(-10, 20, 4, 4) << QPoint(0, 0);
    }

    void copyBlockEdges()
    {
        QFETCH(QRect, destBlock);
        QFETCH(QPoint, sourceAt);
        QImage source(4, 4, QImage::Format_RGB32);
        // Red tells the column and green the row, so a copy that is off by a pixel shows as a
        // wrong colour.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                source.setPixel(x, y, qRgb(10 * x, 10 * y, 200));
        // The blue parts, 3 and 250 against the source's 200, keep background, untouched and
        // copied pixels apart.
        const QRgb outside = qRgb(1, 2, 3), untouched = qRgb(250, 250, 250);
        QImage dest(8, 8, QImage::Format_RGB32);
        dest.fill(untouched);

        CopyBlock(dest, destBlock.x(), destBlock.y(), destBlock.width(), destBlock.height(), source, sourceAt.x(),
                  sourceAt.y(), outside);

        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                QRgb expected = untouched;
                if (destBlock.contains(x, y)) {
                    // The offset inside the block, added to the source corner. It uses the uncut
                    // block's corner, which may be negative.
                    const QPoint s = sourceAt + QPoint(x, y) - destBlock.topLeft();
                    expected = source.rect().contains(s) ? source.pixel(s) : outside;
                }
                QVERIFY2(dest.pixel(x, y) == expected, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    }

    void pixelToCell_data()
    {
        QTest::addColumn<double>("pixel");
        QTest::addColumn<int>("cell");
        // The expected cells follow from rounding to a whole pixel, halves to the even one, and
        // then dividing by 32 towards zero. So 31.5 becomes 32 and cell 1, while 30.5 becomes 30
        // and cell 0.
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("31.4 rounds down") << 31.4 << 0;
        QTest::newRow("31.5 rounds to even 32") << 31.5 << 1;
        QTest::newRow("30.5 rounds to even 30") << 30.5 << 0;
        QTest::newRow("32") << 32.0 << 1;
        QTest::newRow("479, the last pixel") << 479.0 << 14;
        QTest::newRow("480, right of the view") << 480.0 << 15;
        // Division towards zero makes cell 0 reach from -31 to 31; cell -1 begins only at -32.
        QTest::newRow("-1 truncates to 0") << -1.0 << 0;
        QTest::newRow("-31") << -31.0 << 0;
        QTest::newRow("-31.5 rounds to -32") << -31.5 << -1;
        QTest::newRow("-63") << -63.0 << -1;
        QTest::newRow("-64") << -64.0 << -2;
    }

    void pixelToCell()
    {
        QFETCH(double, pixel);
        QFETCH(int, cell);
        QCOMPARE(PixelToCell(pixel), cell);
    }

    // Pictures that load, at any size, and the ones that must not.
    void loadPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");     // written to "map.bmp"
        QTest::addColumn<QSize>("size");           // of a good picture; invalid when it must fail
        QTest::addColumn<QString>("reason");

        QImage small(96, 96, QImage::Format_RGB32);
        small.fill(Qt::red);
        const QByteArray bmp = Encoded(small, "BMP");
        QTest::newRow("96 x 96 bitmap") << bmp << QSize(96, 96) << "";
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::blue);
        QTest::newRow("1 x 1 bitmap") << Encoded(dot, "BMP") << QSize(1, 1) << "";
        // The content decides the format, not the file's ending.
        QTest::newRow("a PNG under that name") << Encoded(small, "PNG") << QSize(96, 96) << "";
        QTest::newRow("empty") << QByteArray() << QSize() << "not an image";
        QTest::newRow("text") << QByteArray("this is no picture\n") << QSize() << "not an image";
        // The header still announces 96 x 96, but 200 bytes cannot hold that many pixels.
        QTest::newRow("truncated bitmap") << bmp.left(200) << QSize() << "truncated";
        QTest::newRow("header of 100,000 x 100,000") << BmpHeader(100000, 100000) << QSize() << "too large";
        QTest::newRow("header of 10,000 x 10,000") << BmpHeader(10000, 10000) << QSize() << "too large";
        QTest::newRow("header of 8,000 x 8,000, no pixels") << BmpHeader(8000, 8000) << QSize() << "at most 16,777,216 pixels";
        // 16,000,000 pixels are under the limit of 16,777,216, so this header gets as far as the
        // missing pixels; the 64,000,000 of the row before are refused for their number.
        QTest::newRow("header of 4,000 x 4,000, no pixels") << BmpHeader(4000, 4000) << QSize() << "truncated";
    }

    void loadPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("map.bmp");
        QVERIFY(WriteAll(path, bytes));

        QImage image;
        const Result loaded = LoadPicture(FilePath::fromText(path), image);
        if (size.isValid()) {
            QVERIFY2(loaded, qPrintable(loaded.message()));
            QCOMPARE(image.size(), size);
        } else {
            QVERIFY(!loaded);
            // A failed load must leave no picture behind, not even a partly read one.
            QVERIFY(image.isNull());
            QVERIFY2(loaded.message().contains(path), qPrintable(loaded.message()));
            QVERIFY2(loaded.message().contains(reason), qPrintable(loaded.message()));
        }
    }

    void loadPictureMissingOrDirectory()
    {
        QTemporaryDir dir;
        QImage image;
        const Result missing = LoadPicture(FilePath::fromText(dir.filePath("map.bmp")), image);
        QVERIFY(!missing);
        QVERIFY2(missing.message().contains(dir.filePath("map.bmp") + "\": it does not exist"), qPrintable(missing.message()));
        // The same path as before, now taken by a directory, so the two messages differ only by
        // what is found there.
        QVERIFY(QDir(dir.path()).mkdir("map.bmp"));
        const Result folder = LoadPicture(FilePath::fromText(dir.filePath("map.bmp")), image);
        QVERIFY(!folder);
        QVERIFY(folder.message().contains("directory"));
    }

    void pictureLandsTopLeft()
    {
        QImage small(40, 20, QImage::Format_ARGB32);
        small.fill(qRgb(0, 200, 0));
        PictureBox box({96, 416});
        box.setPicture(small);
        // The picture covers x 0 to 39 and y 0 to 19: this is its last pixel, and the next two are
        // the first ones beyond its right and lower edges.
        QCOMPARE(box.image().pixel(39, 19), qRgb(0, 200, 0));
        QCOMPARE(box.image().pixel(40, 0), box.backColor().rgb());
        QCOMPARE(box.image().pixel(0, 20), box.backColor().rgb());
    }

    // A picture of the box's own size fills it, whatever its format; like a
    // smaller one it becomes opaque RGB32 of its colours, its alpha dropped.
    void pictureOfTheBoxSize_data()
    {
        QTest::addColumn<QImage>("picture");
        QImage indexed(96, 416, QImage::Format_Indexed8);
        // The table must come before the pixels, since in this format fill and setPixel take an
        // index into it, not a colour.
        indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
        indexed.fill(1);
        indexed.setPixel(5, 7, 0);
        QTest::newRow("indexed") << indexed;
        QTest::newRow("rgb32") << indexed.convertToFormat(QImage::Format_RGB32);
        QImage translucent(96, 416, QImage::Format_ARGB32);
        translucent.fill(qRgba(255, 0, 0, 128));
        // Plain ARGB32 keeps the blue even at alpha 0, so the box must show full blue here.
        translucent.setPixel(5, 7, qRgba(0, 0, 255, 0));
        QTest::newRow("translucent") << translucent;
    }

    void pictureOfTheBoxSize()
    {
        QFETCH(QImage, picture);
        PictureBox box({96, 416}, picture);
        QCOMPARE(box.image().format(), QImage::Format_RGB32);
        // Setting the alpha byte alone gives the expected colour: half-transparent red 0x80ff0000
        // becomes 0xffff0000. A picture blended with the background would fail.
        for (const QPoint at : {QPoint(0, 0), QPoint(5, 7), QPoint(95, 415)})
            QCOMPARE(box.image().pixel(at), picture.pixel(at) | 0xff000000u);
    }

    // The red outline covers the device pixels of the 1 x outline scaled up
    // as the picture itself is: at 1 x, and at 1.5 x and 2 x where CTest runs
    // this again with QT_SCALE_FACTOR.
    void outlineOnDevicePixels_data()
    {
        QTest::addColumn<QRect>("outline");
        QTest::newRow("1 x 1 pen at (1,1)") << QRect(32, 32, 32, 32);
        QTest::newRow("3 x 3 pen at (0,0)") << QRect(0, 0, 96, 96);
        QTest::newRow("2 x 2 pen at (1,0)") << QRect(32, 0, 64, 64);
    }

    void outlineOnDevicePixels()
    {
        QFETCH(QRect, outline);
        // A gradient, so that a picture scaled or placed differently would show up around the
        // outline as well.
        QImage picture(96, 96, QImage::Format_RGB32);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 2, 128));
        PictureBox box(QSize(96, 96), picture);
        box.addShape(outline);
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The same outline as pixels of the picture itself, scaled as it is.
        QImage drawnIn = picture;
        // QRect's right and bottom are inside the rectangle: a left of 32 and a width of 32 end at
        // 63, so the outline stays within its own cells.
        for (int y = outline.top(); y <= outline.bottom(); ++y)
            for (int x = outline.left(); x <= outline.right(); ++x)
                if (x == outline.left() || x == outline.right() || y == outline.top() || y == outline.bottom())
                    drawnIn.setPixel(x, y, qRgb(255, 0, 0));
        // Both images go through the same box and grab, so the expected one is scaled by whatever
        // factor the run has.
        PictureBox plain(QSize(96, 96), drawnIn);
        const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(shown, expected);
    }
};

// The tests create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
