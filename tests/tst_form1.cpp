// The editor's window driven with real mouse and keyboard events: layout and
// captions, palette and view tracking, painting, pen sizes, scrolling, fill,
// export, save and load through the dialog layer, failures, quit.
#include "formfixture.h"
#include "mapfixtures.h"

#include "files/map_file.h"
#include "files/text_export.h"
#include "files/tiled_map.h"
#include "gui/tilesheet.h"
#include "ui/fatalerror.h"
#include "ui/fonts.h"
#include "model/map_merge.h"
#include "ui/form1.h"
#include "ui/gameexport.h"
#include "ui/replacewindow.h"
#include "ui/settings.h"

#include <sys/stat.h>
#include "ui/toolwindows.h"
#include "ui/picturebox.h"
#include "ui/sheetwatch.h"
#include "ui/startup.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QClipboard>
#include <QFileDialog>
#include <QTextCursor>
#include <QWheelEvent>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QTextDocument>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QSettings>
#include <QStandardPaths>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QToolTip>

#include <sys/file.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// A merge of two conflicts, at (2,1) (ours 5, theirs 6) and (12,16) (ours
// 7, theirs 8), and a cell only ours changed, (3,3) to 9.
MergeResult TwoConflicts()
{
    MapGrid base{}, ours{}, theirs{};
    ours[1][2] = 5;
    theirs[1][2] = 6;
    ours[16][12] = 7;
    theirs[16][12] = 8;
    ours[3][3] = 9;
    return MergeMaps(&base, ours, theirs);
}

// Whether a cell shows a held stamp's tile over the cell's own, as Tiled
// shows its stamp brush: each pixel 60 % the tile's and 40 % the cell's, to
// within the rounding of a blend's two steps in each colour. Neither
// picture alone passes where the two differ.
bool SeenThrough(const QImage& seen, const QImage& under, const QImage& over)
{
    if (seen.size() != under.size() || seen.size() != over.size())
        return false;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb s = seen.pixel(x, y), u = under.pixel(x, y), o = over.pixel(x, y);
            for (const int shift : {16, 8, 0}) {  // red, green, blue
                const auto channel = [shift](QRgb pixel) { return double((pixel >> shift) & 0xff); };
                if (std::abs(channel(s) - (0.6 * channel(o) + 0.4 * channel(u))) > 1.5)
                    return false;
            }
        }
    return true;
}

// Clicks the arrow at the far (forward) or near end of a scroll bar.
void ClickArrow(QScrollBar* bar, bool forward, int times = 1)
{
    const bool across = bar->orientation() == Qt::Horizontal;
    const int length = across ? bar->width() : bar->height();
    const int along = forward ? length - 4 : 4;
    const QPoint at = across ? QPoint(along, bar->height() / 2) : QPoint(bar->width() / 2, along);
    for (int k = 0; k < times; ++k)
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
}

// A key pressed and let go with Shift held down throughout, as a person
// holding Shift types it (QTest's own clicks press and release Shift each time).
void ShiftedKey(QWidget* widget, Qt::Key key)
{
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::ShiftModifier, text);
        QApplication::sendEvent(widget, &event);
    }
}

void HoldShift(QWidget* widget, bool down)
{
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, down ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    // The settings in a folder of the tests' own, before anything (Qt's
    // file dialog among them) reads the person's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("picB") << "picB" << QRect(8, 8, 480, 480);
        QTest::newRow("scrX") << "scrX" << QRect(8, 488, 481, 17);
        QTest::newRow("scrY") << "scrY" << QRect(488, 8, 17, 481);
        QTest::newRow("picA") << "picA" << QRect(512, 8, 96, 416);
        QTest::newRow("picC") << "picC" << QRect(320, 520, 32, 32);
        QTest::newRow("Text1") << "Text1" << QRect(616, 8, 129, 417);
        QTest::newRow("Label2") << "Label2" << QRect(512, 432, 233, 129);
        QTest::newRow("Label1(0)") << "Label1_0" << QRect(88, 512, 17, 25);
        QTest::newRow("lblP(0)") << "lblP_0" << QRect(112, 512, 33, 25);
        QTest::newRow("Label1(1)") << "Label1_1" << QRect(160, 512, 17, 25);
        QTest::newRow("lblP(1)") << "lblP_1" << QRect(184, 512, 33, 25);
        QTest::newRow("comA") << "comA" << QRect(8, 512, 57, 25);
        QTest::newRow("comB") << "comB" << QRect(8, 544, 57, 25);
        QTest::newRow("com3") << "com3" << QRect(8, 576, 57, 25);
        QTest::newRow("Command1") << "Command1" << QRect(72, 544, 105, 25);
        QTest::newRow("Frame1") << "Frame1" << QRect(224, 512, 89, 89);
        QTest::newRow("Option1(0)") << "Option1_0" << QRect(8, 16, 65, 17);
        QTest::newRow("Option1(3)") << "Option1_3" << QRect(8, 64, 65, 17);
        QTest::newRow("Command2") << "Command2" << QRect(360, 520, 129, 33);
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        Window w;
        QCOMPARE(w.find(name.toLatin1().constData())->geometry(), geometry);
    }

    void captions()
    {
        Window w;
        QCOMPARE(w.find<QPushButton>("comA")->text(), "セーブ");
        QCOMPARE(w.find<QPushButton>("comB")->text(), "ロード");
        QCOMPARE(w.find<QPushButton>("com3")->text(), "終了");
        QCOMPARE(w.find<QPushButton>("Command1")->text(), "テキスト出力");
        QCOMPARE(w.find<QLabel>("Command2_caption")->text(), "この形で画面全体を塗る(すべて消えます)");
        QCOMPARE(w.find<QGroupBox>("Frame1")->title(), "ペンのサイズ");
        const char* const sizes[] = {"１×１", "２×２", "３×３", "４×４"};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(w.find<QRadioButton>(QByteArray("Option1_" + QByteArray::number(k)).constData())->text(),
                     QString::fromUtf8(sizes[k]));
        QCOMPARE(w.find<QLabel>("Label1_0")->text(), "X");
        QCOMPARE(w.find<QLabel>("Label1_1")->text(), "Y");
        QVERIFY(w.find<QLabel>("Label2")->text().startsWith("※座標(1,1)のマップチップが"));
        QVERIFY(w.find<QLabel>("Label2")->text().endsWith("独自のファイルにセーブ、ロードをすることができます。"));

        QMenu* menu = w.form.findChild<QMenu*>("m1");
        QVERIFY(menu);
        QCOMPARE(menu->title(), "メニュー");
        // The two commands first (セーブ with its dialog, so without Ctrl+S),
        // the saves editors have, then undo, redo and the earlier run's
        // edits, each showing its keys.
        QCOMPARE(menu->actions().size(), 22);
        QCOMPARE(menu->actions()[0]->text(), "セーブ");
        QCOMPARE(menu->actions()[0]->shortcut(), QKeySequence());
        QCOMPARE(menu->actions()[1]->text(), "ロード");
        QCOMPARE(menu->actions()[1]->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(menu->actions()[2]->text(), "上書き保存");
        QCOMPARE(menu->actions()[2]->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(menu->actions()[3]->text(), "名前を付けて保存...");
        QCOMPARE(menu->actions()[3]->shortcut(), QKeySequence("Ctrl+Shift+S"));
        QCOMPARE(menu->actions()[4]->text(), "元に戻す");
        QCOMPARE(menu->actions()[4]->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
        QCOMPARE(menu->actions()[5]->text(), "やり直し");
        QCOMPARE(menu->actions()[5]->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
        QCOMPARE(menu->actions()[6]->text(), "前回の編集を戻す");
        QCOMPARE(menu->actions()[6]->shortcut(), QKeySequence("Ctrl+Shift+R"));
        // The tools after a separator, each with its key.
        QVERIFY(menu->actions()[7]->isSeparator());
        QStringList tools;
        for (QAction* item : menu->actions().mid(8))
            tools << (item->isSeparator() ? QStringLiteral("--") : item->text() + " " + item->shortcut().toString());
        QCOMPARE(tools, (QStringList{"スポイト I", "スタンプを取る R", "切り取る Shift+R", "ペンに戻る Esc",
                                     "塗りつぶし F", "コピー Ctrl+C", "貼り付け Ctrl+V", "--", "ルールの検査 Ctrl+K",
                                     "置き換え Ctrl+H", "--", "ゲームへ書き出す Ctrl+E", "ゲームへ書き出す設定... ",
                                     "セーブ時にゲームへも書き出す "}));
        // The view's own keys stay the view's: the items take them only
        // where the menu has the keys.
        for (const char* name : {"pick", "stamp", "cut"})
            QCOMPARE(w.find<QAction>(name)->shortcutContext(), Qt::WidgetShortcut);
    }

    void fontsAndWrapping()
    {
        Window w;
        for (const char* name : {"lblP_0", "lblP_1", "Label1_0", "Label1_1"}) {
            const QFont font = w.find(name)->font();
            QCOMPARE(font.pointSizeF(), 14.25);
            QVERIFY(!font.bold() && !font.italic());
            // The Gothic asked for, or the installed Japanese Gothic in its place.
            QVERIFY2(QFontInfo(font).family().contains("Gothic", Qt::CaseInsensitive)
                         || QFontInfo(font).family().contains("ゴシック"),
                     qPrintable(QFontInfo(font).family()));
        }
        // The usage text fits its label once wrapped.
        QLabel* usage = w.find<QLabel>("Label2");
        const QRect needed = usage->fontMetrics().boundingRect(QRect(0, 0, usage->width(), 10000),
                                                               Qt::TextWordWrap, usage->text());
        QVERIFY2(needed.height() <= usage->height(), qPrintable(QString::number(needed.height())));
    }

    void tabOrder()
    {
        Window w;
        const char* const order[] = {"picA",      "picB",      "com3",      "comA",      "comB",  "picC",
                                     "scrX",      "scrY",      "Option1_0", "Option1_1", "Option1_2",
                                     "Option1_3", "Text1",     "Command1",  "Command2"};
        for (std::size_t k = 0; k + 1 < std::size(order); ++k) {
            QWidget* next = w.find(order[k])->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus || !next->isVisibleTo(&w.form))
                next = next->nextInFocusChain();
            QCOMPARE(next->objectName(), QString::fromLatin1(order[k + 1]));
        }
    }

    void startState()
    {
        Window w;
        QCOMPARE(w.form.centralWidget()->size(), QSize(752, 608));
        QCOMPARE(w.form.windowTitle(), "Zelkara");
        QCOMPARE(w.label(0), "0");
        QCOMPARE(w.label(1), "0");
        QCOMPARE(w.find<QPlainTextEdit>("Text1")->toPlainText(), "Text1");
        QVERIFY(w.find<QRadioButton>("Option1_0")->isChecked());
        QCOMPARE(w.find<QScrollBar>("scrX")->maximum(), 5);
        QCOMPARE(w.find<QScrollBar>("scrY")->maximum(), 5);
        QCOMPARE(w.find<QScrollBar>("scrX")->value(), 0);
        QCOMPARE(w.frame(w.view()), QRect(32, 32, 32, 32));
        QCOMPARE(w.frame(w.palette()), QRect());  // out of sight right of the palette
        QCOMPARE(w.preview()->image(), w.tile(0));
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 15; ++j)
                QCOMPARE(w.viewCell(i, j), w.tile(0));
        QCOMPARE(w.state.PenSize, 1);
        QCOMPARE(w.state.ScrollMax, 5);
    }

    void hoverMovesTheFrameAndPaintsNothing()
    {
        Window w;
        w.selectTile(5);
        QTest::mouseMove(w.view(), QPoint(100, 70));
        QCOMPARE(w.state.CursorCol, 3);
        QCOMPARE(w.state.CursorRow, 2);
        QCOMPARE(w.label(0), "3");
        QCOMPARE(w.label(1), "2");
        QCOMPARE(w.frame(w.view()), QRect(96, 64, 32, 32));
        QCOMPARE(w.paintedCells(5), 0);
    }

    void leftDragPaintsATrail()
    {
        Window w;
        w.selectTile(5);
        w.choosePen(2);
        QTest::mousePress(w.view(), Qt::LeftButton, {}, CellCentre(1, 1));
        QCOMPARE(w.paintedCells(5), 0);  // pressing alone paints nothing
        for (int column : {1, 2, 3, 4})
            QTest::mouseMove(w.view(), CellCentre(column, 1));
        QTest::mouseRelease(w.view(), Qt::LeftButton, {}, CellCentre(4, 1));
        // A trail two cells high from column 1 to column 5.
        QCOMPARE(w.paintedCells(5), 10);
        for (int c = 1; c <= 5; ++c) {
            QCOMPARE(w.state.MapCells[1][c], 5);
            QCOMPARE(w.state.MapCells[2][c], 5);
        }
        QCOMPARE(w.viewCell(2, 5), w.tile(5));
        QCOMPARE(w.viewCell(3, 5), w.tile(0));
    }

    void clickPaintsOnce()
    {
        Window w;
        w.selectTile(7);
        QTest::mouseMove(w.view(), CellCentre(6, 9));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(6, 9));
        QCOMPARE(w.paintedCells(7), 1);
        QCOMPARE(w.state.MapCells[9][6], 7);
        QCOMPARE(w.viewCell(9, 6), w.tile(7));
    }

    // Moves with any other button, or with the left and another, only track.
    void otherButtonsDoNotPaint_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QRect>("frame");
        // The right button draws the rectangle of a stamp as it goes.
        QTest::newRow("right") << int(Qt::RightButton) << QRect(64, 64, 96, 32);
        QTest::newRow("middle") << int(Qt::MiddleButton) << QRect(128, 64, 32, 32);
        QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << QRect(128, 64, 32, 32);
        QTest::newRow("left and middle") << int(Qt::LeftButton | Qt::MiddleButton) << QRect(128, 64, 32, 32);
    }

    void otherButtonsDoNotPaint()
    {
        QFETCH(int, buttons);
        QFETCH(QRect, frame);
        Window w;
        w.selectTile(4);
        const QList<Qt::MouseButton> held = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        for (Qt::MouseButton button : held)
            if (buttons & button)
                QTest::mousePress(w.view(), button, {}, CellCentre(2, 2));
        QTest::mouseMove(w.view(), CellCentre(3, 2));
        QTest::mouseMove(w.view(), CellCentre(4, 2));
        QCOMPARE(w.label(0), "4");
        QCOMPARE(w.frame(w.view()), frame);
        QCOMPARE(w.paintedCells(4), 0);
        for (Qt::MouseButton button : held)
            if ((buttons & button) && button != Qt::LeftButton)
                QTest::mouseRelease(w.view(), button, {}, CellCentre(4, 2));
        if (buttons & Qt::LeftButton)
            QTest::mouseRelease(w.view(), Qt::LeftButton, {}, CellCentre(4, 2));
    }

    // A drag that leaves the view goes on tracking and painting where the grid allows.
    void dragOutOfTheView()
    {
        Window w;
        w.selectTile(8);
        ClickArrow(w.find<QScrollBar>("scrX"), true);
        QCOMPARE(w.state.ScrollX, 1);
        QTest::mousePress(w.view(), Qt::LeftButton, {}, CellCentre(0, 3));
        QTest::mouseMove(w.view(), QPoint(-20, 3 * 32 + 16));  // 20 pixels left: still cell 0
        QCOMPARE(w.state.CursorCol, 0);
        QCOMPARE(w.state.MapCells[3][1], 8);
        QTest::mouseMove(w.view(), QPoint(-40, 3 * 32 + 16));  // 40 pixels left: cell -1, map column 0
        QCOMPARE(w.state.CursorCol, -1);
        QCOMPARE(w.label(0), "0");
        QCOMPARE(w.state.MapCells[3][0], 8);
        QTest::mouseMove(w.view(), QPoint(-100, 3 * 32 + 16));  // map column -2: outside the grid
        QCOMPARE(w.label(0), "-2");
        QTest::mouseMove(w.view(), QPoint(500, 3 * 32 + 16));  // right of the view: cell 15, map column 16
        QCOMPARE(w.state.CursorCol, 15);
        QCOMPARE(w.label(0), "16");
        QCOMPARE(w.state.MapCells[3][16], 8);
        QTest::mouseRelease(w.view(), Qt::LeftButton, {}, QPoint(500, 3 * 32 + 16));
        QCOMPARE(w.paintedCells(8), 3);
    }

    void paletteTrackingAndSelection()
    {
        Window w;
        QTest::mouseMove(w.palette(), QPoint(70, 140));
        QCOMPARE(w.state.PaletteCol, 2);
        QCOMPARE(w.state.PaletteRow, 4);
        QCOMPARE(w.frame(w.palette()), QRect(64, 128, 32, 32));
        const QImage viewBefore = w.view()->image().copy();
        QTest::mouseClick(w.palette(), Qt::LeftButton, {}, QPoint(70, 140));
        QCOMPARE(w.state.SelectedTile, 14);
        QCOMPARE(w.preview()->image(), w.palette()->image().copy(64, 128, 32, 32));
        QCOMPARE(w.view()->image(), viewBefore);
    }

    // Resting on a tile of the palette tells its name and how often the map
    // holds it; below the last row, nothing.
    void paletteTellsTheCountOfATile()
    {
        Window w;
        w.state.MapCells[0][0] = w.state.MapCells[50][100] = 14;
        const auto tipAt = [&](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, w.palette()->mapToGlobal(at));
            QApplication::sendEvent(w.palette(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(QPoint(10, 500)), QString());
        QCOMPARE(tipAt(QPoint(70, 140)), "桃色の宝石 — このマップに 2 個");
        QCOMPARE(tipAt(QPoint(10, 10)), "草 — このマップに 10199 個");
    }

    void penSizeButtons()
    {
        Window w;
        QTest::mouseMove(w.view(), CellCentre(13, 13));
        // A cell changed behind the window's back shows only at the next redraw.
        w.state.MapCells[0][0] = 3;
        for (int size : {4, 2, 3, 1}) {
            w.choosePen(size);
            QCOMPARE(w.state.PenSize, size);
            QCOMPARE(w.frame(w.view()), QRect(13 * 32, 13 * 32, 32 * size, 32 * size).intersected(QRect(0, 0, 480, 480)));
        }
        QCOMPARE(w.viewCell(0, 0), w.tile(0));
    }

    void scrollBarsMoveTheView()
    {
        Window w;
        w.state.MapCells[2][3] = 6;
        QTest::mouseMove(w.view(), CellCentre(14, 2));
        QScrollBar* scrX = w.find<QScrollBar>("scrX");
        QScrollBar* scrY = w.find<QScrollBar>("scrY");
        ClickArrow(scrX, true, 7);  // past the maximum: stays at 5
        QCOMPARE(w.state.ScrollX, 5);
        QCOMPARE(w.label(0), "19");
        ClickArrow(scrY, true);
        QCOMPARE(w.state.ScrollY, 1);
        QCOMPARE(w.label(1), "3");
        ClickArrow(scrX, false, 5);
        QCOMPARE(w.state.ScrollX, 0);
        QCOMPARE(w.label(0), "14");
        QCOMPARE(w.viewCell(1, 3), w.tile(6));

        // Dragging the thumb redraws at every step.
        scrX->setSliderDown(true);
        scrX->setSliderPosition(2);
        QCOMPARE(w.state.ScrollX, 2);
        QCOMPARE(w.viewCell(1, 1), w.tile(6));
        scrX->setSliderDown(false);
        QCOMPARE(w.state.ScrollX, 2);
    }

    void fill()
    {
        Window w;
        w.selectTile(4);
        w.choosePen(3);
        ClickArrow(w.find<QScrollBar>("scrX"), true);
        ClickArrow(w.find<QScrollBar>("scrY"), true);
        QTest::mouseClick(w.find("Command2"), Qt::LeftButton);
        QCOMPARE(w.paintedCells(4), 225);
        QCOMPARE(w.state.MapCells[1][1], 4);
        QCOMPARE(w.state.MapCells[15][15], 4);
        QCOMPARE(w.state.MapCells[0][0], 0);
        QCOMPARE(w.viewCell(14, 14), w.tile(4));
        QCOMPARE(w.preview()->image(), w.tile(0));
        QCOMPARE(w.state.SelectedTile, 0);
        QCOMPARE(w.state.PenSize, 1);
        QVERIFY(w.find<QRadioButton>("Option1_0")->isChecked());
        QCOMPARE(w.frame(w.view()).size(), QSize(32, 32));
        QCOMPARE(w.find<QScrollBar>("scrX")->maximum(), 5);
    }

    void exportReplacesTheText()
    {
        Window w;
        w.selectTile(15);
        QTest::mouseMove(w.view(), CellCentre(0, 0));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(0, 0));
        auto* text = w.find<QPlainTextEdit>("Text1");
        QTest::keyClicks(text, "typed by the user");
        QVERIFY(text->toPlainText().contains("typed by the user"));
        QPushButton* button = w.find<QPushButton>("Command1");
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        const QStringList lines = text->toPlainText().split('\n');
        QCOMPARE(lines.size(), 16);  // 15 lines, each ending in a line break
        QCOMPARE(lines[0].trimmed(), "16" + QString("01").repeated(14));
        for (int k = 1; k < 15; ++k)
            QCOMPARE(lines[k].trimmed(), QString("01").repeated(15));
        QCOMPARE(lines[15], "");
    }

    void saveAndLoadThroughTheDialog()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath("castle.dat");
        w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
        w.selectTile(9);
        QTest::mouseMove(w.view(), CellCentre(3, 2));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 2));
        const QImage shown = w.view()->image().copy();

        QTest::mouseClick(w.find("comA"), Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 20404);
        QCOMPARE(bytes.mid(610, 2), QByteArray("\x09\x00", 2));
        QCOMPARE(bytes.right(2), QByteArray("\x0e\x00", 2));
        QCOMPARE(w.state.MapPath, path.toStdString());
        QCOMPARE(w.view()->image(), shown);  // a save changes nothing on the screen

        // Clear it, then load it back: the map and the view return.
        w.selectTile(0);
        QTest::mouseClick(w.find("Command2"), Qt::LeftButton);
        QCOMPARE(w.state.MapCells[2][3], 0);
        ClickArrow(w.find<QScrollBar>("scrY"), true);
        QTest::mouseClick(w.find("comB"), Qt::LeftButton);
        QCOMPARE(w.state.MapCells[2][3], 9);
        QCOMPARE(w.state.ScrollY, 1);  // the scroll position stays
        QCOMPARE(w.viewCell(1, 3), w.tile(9));
    }

    void menuItemsRunTheCommands()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath("menu.dat");
        w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
        w.state.MapCells[0][0] = 11;
        w.form.findChild<QAction*>("m1_1")->trigger();
        QCOMPARE(QFileInfo(path).size(), 20404);
        w.state.MapCells[0][0] = 0;
        w.form.findChild<QAction*>("m1_2")->trigger();
        QCOMPARE(w.state.MapCells[0][0], 11);
        QCOMPARE(w.viewCell(0, 0), w.tile(11));
    }

    void cancelledDialogsDoNothing()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath("earlier.dat");
        QList<CommonDialog::Kind> asked;
        QString answer = path;
        w.form.common().answerWith([&](CommonDialog::Kind kind) {
            asked << kind;
            return answer;
        });
        QTest::mouseClick(w.find("comA"), Qt::LeftButton);
        const QByteArray saved = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QCOMPARE(saved.size(), 20404);

        answer.clear();  // the user cancels from now on
        MessageBoxCatcher messages;
        w.state.MapCells[5][5] = 3;
        QTest::mouseClick(w.find("comA"), Qt::LeftButton);
        QTest::mouseClick(w.find("comB"), Qt::LeftButton);
        QCOMPARE(asked, (QList<CommonDialog::Kind>{CommonDialog::Kind::Save, CommonDialog::Kind::Save,
                                                   CommonDialog::Kind::Open}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);  // not written over with the new map
        QCOMPARE(w.state.MapCells[5][5], 3);  // and not loaded over it either
        QVERIFY(EventsPostedSoFarHandled());
        QVERIFY(messages.texts.isEmpty());
    }

    void failedSaveShowsWhyAndKeepsTheFile()
    {
        Window w;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("maps.dat"));
        const QString path = dir.filePath("maps.dat");
        w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
        w.state.MapCells[1][1] = 2;
        const MapGrid before = w.state.MapCells;
        MessageBoxCatcher messages;
        QTest::mouseClick(w.find("comA"), Qt::LeftButton);
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(path), qPrintable(messages.texts[0]));
        QVERIFY2(messages.texts[0].contains("directory"), qPrintable(messages.texts[0]));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(w.state.MapCells == before);
    }

    // Zelkara2's sheet is never saved over, under any of its names: the
    // question to replace it is followed by the refusal and its reason.
    void saveNeverReplacesTheSheet()
    {
        Window w;
        QTemporaryDir dir;
        const QString sheet = dir.filePath("map.bmp");
        QVERIFY(QImage(96, 416, QImage::Format_RGB32).save(sheet, "BMP"));
        QVERIFY(QFile::link(sheet, dir.filePath("other-name.dat")));
        const QByteArray before = ReadAll(sheet);
        w.form.keepSheetFile(FilePath::fromText(sheet));
        for (const QString& path : {sheet, dir.filePath("other-name.dat")}) {
            w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
            MessageBoxCatcher messages;
            QTest::mouseClick(w.find("comA"), Qt::LeftButton);
            QTRY_COMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts[0].contains("マップを保存できませんでした。"), qPrintable(messages.texts[0]));
            QCOMPARE(ReadAll(sheet), before);
        }
        // Another name is saved as ever.
        w.form.common().answerWith([&](CommonDialog::Kind) { return dir.filePath("m.dat"); });
        QTest::mouseClick(w.find("comA"), Qt::LeftButton);
        QCOMPARE(QFileInfo(dir.filePath("m.dat")).size(), 20404);
    }

    void failedLoadShowsWhyAndKeepsTheMap()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath("short.dat");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20401, '\x05'));
        file.close();
        w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
        w.selectTile(1);
        QTest::mouseMove(w.view(), CellCentre(0, 0));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(0, 0));
        const MapGrid before = w.state.MapCells;
        const QImage shown = w.view()->image().copy();
        MessageBoxCatcher messages;
        QTest::mouseClick(w.find("comB"), Qt::LeftButton);
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains("20401 bytes"), qPrintable(messages.texts[0]));
        QVERIFY(w.state.MapCells == before);
        QCOMPARE(w.view()->image(), shown);
    }

    // Each kind of edit through the window is one step named for it: its
    // undo gives back every cell and the view as they were, its redo the
    // cells it made, by Ctrl+Y and by Ctrl+Shift+Z.
    void eachEditIsOneStepUndoneWhole_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("step");
        QTest::newRow("a stroke of a 2 x 2 pen out of the view") << "stroke" << "ペンで描く";
        QTest::newRow("the fill of the view") << "fill" << "画面を塗る";
        QTest::newRow("a load") << "load" << "ロード";
        QTest::newRow("a flood fill") << "flood" << "塗りつぶし";
    }

    void eachEditIsOneStepUndoneWhole()
    {
        QFETCH(QString, edit);
        QFETCH(QString, step);
        Window w;
        // A cell of the map painted first, so that no edit starts from the
        // blank map.
        w.selectTile(3);
        QTest::mouseMove(w.view(), CellCentre(1, 1));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(1, 1));
        const MapGrid before = w.state.MapCells;
        const QImage beforeView = w.view()->image().copy();
        const int steps = w.form.undoStack().count();
        QTemporaryDir dir;
        w.selectTile(5);
        if (edit == "stroke") {
            // Cells 14..16 of rows 3 and 4: the stroke leaves the view right.
            w.choosePen(2);
            QTest::mousePress(w.view(), Qt::LeftButton, {}, CellCentre(13, 3));
            for (int x : {14 * 32 + 16, 15 * 32 + 10})
                QTest::mouseMove(w.view(), QPoint(x, 3 * 32 + 16));
            QTest::mouseRelease(w.view(), Qt::LeftButton, {}, QPoint(15 * 32 + 10, 3 * 32 + 16));
            QCOMPARE(w.state.MapCells[4][16], 5);
        } else if (edit == "fill") {
            QTest::mouseClick(w.find("Command2"), Qt::LeftButton);
            QCOMPARE(w.state.MapCells[14][14], 5);
        } else if (edit == "load") {
            const QString path = dir.filePath("other.dat");
            EditorState other = SavableState();
            other.MapCells[90][90] = 33;
            QVERIFY(WriteMapFile(FilePath::fromText(path), other));
            w.form.common().answerWith([&](CommonDialog::Kind) { return path; });
            QTest::mouseClick(w.find("comB"), Qt::LeftButton);
            QCOMPARE(w.state.MapCells[90][90], 33);
        } else if (edit == "flood") {
            QTest::keyClick(&w.form, Qt::Key_F);
            QTest::mouseMove(w.view(), CellCentre(5, 5));
            QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(5, 5));
            QCOMPARE(w.state.MapCells[14][14], 5);
            QCOMPARE(w.state.MapCells[1][1], 3);  // another tile: not joined
        }
        const MapGrid after = w.state.MapCells;
        const QImage afterView = w.view()->image().copy();
        QCOMPARE(w.form.undoStack().count(), steps + 1);
        QCOMPARE(w.form.undoStack().undoText(), step);

        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.state.MapCells == before);
        QCOMPARE(w.view()->image(), beforeView);
        QTest::keyClick(&w.form, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(w.state.MapCells == after);
        QCOMPARE(w.view()->image(), afterView);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.state.MapCells == after);
    }

    // Choosing a tile, a pen size or scrolling is no step; undo with nothing
    // left changes nothing; a new edit after an undo drops what could have
    // been redone.
    void choicesAreNoStepsAndANewEditDropsTheRedo()
    {
        Window w;
        w.selectTile(5);
        QTest::mouseMove(w.view(), CellCentre(2, 2));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(2, 2));
        const MapGrid painted = w.state.MapCells;
        w.selectTile(2);
        w.choosePen(3);
        ClickArrow(w.find<QScrollBar>("scrX"), true);
        ClickArrow(w.find<QScrollBar>("scrX"), false);
        QCOMPARE(w.form.undoStack().count(), 1);

        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
        QCOMPARE(w.state.MapCells[2][2], 0);
        w.selectTile(1);
        w.choosePen(1);
        QTest::mouseMove(w.view(), CellCentre(0, 0));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(0, 0));
        QTest::keyClick(&w.form, Qt::Key_Y, Qt::ControlModifier);  // nothing to redo
        QCOMPARE(w.state.MapCells[0][0], 1);
        QCOMPARE(w.state.MapCells[2][2], 0);
        QVERIFY(w.state.MapCells != painted);
    }

    // The menu's items undo and redo as the keys do, and are enabled only
    // when there is something to undo or redo.
    void undoAndRedoFromTheMenu()
    {
        Window w;
        QAction* undoItem = w.form.findChild<QAction*>("undo");
        QAction* redoItem = w.form.findChild<QAction*>("redo");
        QVERIFY(!undoItem->isEnabled());
        QVERIFY(!redoItem->isEnabled());
        w.selectTile(5);
        QTest::mouseMove(w.view(), CellCentre(2, 2));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(2, 2));
        QVERIFY(undoItem->isEnabled());
        undoItem->trigger();
        QCOMPARE(w.state.MapCells[2][2], 0);
        QVERIFY(!undoItem->isEnabled());
        QVERIFY(redoItem->isEnabled());
        QCOMPARE(w.form.undoStack().redoText(), "ペンで描く");
        redoItem->trigger();
        QCOMPARE(w.state.MapCells[2][2], 5);
        QVERIFY(!redoItem->isEnabled());
    }

    // However long the editor runs, the steps kept are bounded.
    void undoStepsAreBounded()
    {
        Window w;
        w.selectTile(4);
        for (int k = 0; k < Form1::UNDO_STEPS + 50; ++k) {
            const QPoint at = CellCentre(k % 15, (k / 15) % 15);
            w.state.MapCells[(k / 15) % 15][k % 15] = 0;  // so that each click changes a cell
            QTest::mouseMove(w.view(), at);
            QTest::mouseClick(w.view(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(w.form.undoStack().count(), Form1::UNDO_STEPS);
    }

    // The wheel over the view moves the scroll bars a step a notch: down and
    // up the vertical one, across with Shift or a horizontal wheel.
    void wheelScrollsTheView()
    {
        Window w;
        auto* scrX = w.find<QScrollBar>("scrX");
        auto* scrY = w.find<QScrollBar>("scrY");
        auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers = {}) {
            QWheelEvent event(QPointF(100, 100), w.view()->mapToGlobal(QPointF(100, 100)), QPoint(), delta,
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.view(), &event);
        };
        wheel({0, -120});
        wheel({0, -120});
        QCOMPARE(scrY->value(), 2);
        QCOMPARE(w.state.ScrollY, 2);
        QCOMPARE(w.label(1), "2");  // redrawn, labels included
        wheel({0, 120});
        QCOMPARE(w.state.ScrollY, 1);
        wheel({0, -120}, Qt::ShiftModifier);
        QCOMPARE(w.state.ScrollX, 1);
        wheel({-120, 0});
        QCOMPARE(w.state.ScrollX, 2);
        wheel({0, -60});  // half a notch does nothing yet
        QCOMPARE(w.state.ScrollY, 1);
        wheel({0, -60});
        QCOMPARE(w.state.ScrollY, 2);
        for (int k = 0; k < 10; ++k)
            wheel({0, -120});
        QCOMPARE(w.state.ScrollY, 5);  // never past the maximum
        QCOMPARE(scrX->value(), 2);
    }

    // Real key presses: Tab leaves the text box for the buttons after it,
    // and the scroll bars' arrow keys go the way they point.
    void keyboard()
    {
        Window w;
        w.form.activateWindow();
        auto* text = w.find<QPlainTextEdit>("Text1");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.find("Command1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.find("Command2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), w.find("Command1"));
        QVERIFY(!text->toPlainText().contains('\t'));

        auto* scrX = w.find<QScrollBar>("scrX");
        auto* scrY = w.find<QScrollBar>("scrY");
        scrX->setFocus();
        QTest::keyClick(scrX, Qt::Key_Right);
        QTest::keyClick(scrX, Qt::Key_Right);
        QCOMPARE(w.state.ScrollX, 2);
        QTest::keyClick(scrX, Qt::Key_Left);
        QCOMPARE(w.state.ScrollX, 1);
        scrY->setFocus();
        QTest::keyClick(scrY, Qt::Key_Down);
        QCOMPARE(w.state.ScrollY, 1);
        QTest::keyClick(scrY, Qt::Key_Up);
        QCOMPARE(w.state.ScrollY, 0);
        // The wheel over the horizontal bar keeps its direction: down goes right.
        QWheelEvent event(QPointF(50, 8), scrX->mapToGlobal(QPointF(50, 8)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scrX, &event);
        QCOMPARE(w.state.ScrollX, 2);
    }

    // Without the mouse: the palette's frame moves with the arrows and stops
    // at the edges, Enter chooses; in the view the arrows move the cursor
    // and the labels, Space paints, Shift with the arrows paints a trail;
    // a stroke of the keys is one undo step.
    void keysPickATileAndPaint()
    {
        Window w;
        w.form.activateWindow();
        QCOMPARE(QApplication::focusWidget(), w.palette());  // the palette holds the focus at start
        QVERIFY(!w.focusMarked(w.palette()));  // and shows it only once a key has worked there
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(w.palette(), Qt::Key_Right);  // three across: stops at the last
        QTest::keyClick(w.palette(), Qt::Key_Down);
        QCOMPARE(w.frame(w.palette()), QRect(64, 32, 32, 32));
        QVERIFY(w.focusMarked(w.palette()));
        QTest::keyClick(w.palette(), Qt::Key_Return);
        QCOMPARE(w.state.SelectedTile, 5);
        QCOMPARE(w.preview()->image(), w.tile(5));
        for (int k = 0; k < 20; ++k)
            QTest::keyClick(w.palette(), Qt::Key_Down);  // thirteen down
        QTest::keyClick(w.palette(), Qt::Key_Left);
        QTest::keyClick(w.palette(), Qt::Key_Space);
        QCOMPARE(w.state.SelectedTile, 37);
        QCOMPARE(w.frame(w.palette()), QRect(32, 384, 32, 32));
        QTest::keyClick(w.palette(), Qt::Key_Up);
        QTest::keyClick(w.palette(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(w.state.SelectedTile, 34);

        QTest::keyClick(w.palette(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.view());
        QVERIFY(w.focusMarked(w.view()) && !w.focusMarked(w.palette()));
        QTest::mouseMove(w.view(), CellCentre(0, 0));  // under the mouse, the box as it was
        QVERIFY(!w.focusMarked(w.view()));
        w.choosePen(2);
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_Right);
        QTest::keyClick(w.view(), Qt::Key_Down);
        QCOMPARE(w.label(0), "1");
        QCOMPARE(w.label(1), "1");
        QCOMPARE(w.frame(w.view()), QRect(32, 32, 64, 64));
        QCOMPARE(w.paintedCells(34), 0);  // moving alone paints nothing
        QTest::keyClick(w.view(), Qt::Key_Space);
        QCOMPARE(w.paintedCells(34), 4);
        QCOMPARE(w.viewCell(2, 2), w.tile(34));
        QCOMPARE(w.form.undoStack().count(), 1);

        // Shift held: the cell it starts from and every move paint; one step,
        // which no undo takes back while Shift is held.
        HoldShift(w.view(), true);
        ShiftedKey(w.view(), Qt::Key_Right);
        ShiftedKey(w.view(), Qt::Key_Right);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.paintedCells(34), 8);  // columns 1 to 4, rows 1 and 2
        HoldShift(w.view(), false);
        QCOMPARE(w.form.undoStack().count(), 2);
        QCOMPARE(w.paintedCells(34), 8);
        QCOMPARE(w.state.MapCells[2][4], 34);

        for (int k = 0; k < 20; ++k)
            QTest::keyClick(w.view(), Qt::Key_Down);  // stops at the view's last row
        QCOMPARE(w.state.CursorRow, 14);
        QCOMPARE(w.label(1), "14");

        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.paintedCells(34), 4);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.paintedCells(34), 0);
    }

    // A stroke of the keys ends when the view loses the focus with Shift
    // still held, and one of the button inside it stays the same step.
    void keyStrokeEnds()
    {
        Window w;
        w.selectTile(4);
        w.view()->setFocus();
        HoldShift(w.view(), true);
        ShiftedKey(w.view(), Qt::Key_Space);
        QTest::mousePress(w.view(), Qt::LeftButton, {}, CellCentre(5, 5));
        QTest::mouseMove(w.view(), CellCentre(6, 5));
        QTest::mouseRelease(w.view(), Qt::LeftButton, {}, CellCentre(6, 5));
        ShiftedKey(w.view(), Qt::Key_Down);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);  // nothing in the middle of a stroke
        QCOMPARE(w.paintedCells(4), 3);
        w.palette()->setFocus();  // Shift+Tab, or another window
        QCOMPARE(w.form.undoStack().count(), 1);
        QCOMPARE(w.paintedCells(4), 3);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.paintedCells(4), 0);
    }

    // Every control, as assistive technology reads it: a role and a name in
    // Japanese; the preview's and the labels' names follow what they show.
    void accessibleNames()
    {
        Window w;
        const struct {
            const char* control;
            QAccessible::Role role;
            QString name;
        } expected[] = {
            {"picA", QAccessible::Canvas, "パレット"},
            {"picB", QAccessible::Canvas, "マップ"},
            {"picC", QAccessible::Graphic, "選んだマップチップ 0: 草"},
            {"scrX", QAccessible::ScrollBar, "横スクロール"},
            {"scrY", QAccessible::ScrollBar, "縦スクロール"},
            {"Text1", QAccessible::EditableText, "テキスト出力"},
            {"lblP_0", QAccessible::StaticText, "X 座標 0"},
            {"lblP_1", QAccessible::StaticText, "Y 座標 0"},
            {"Label2", QAccessible::StaticText, "使い方"},
            {"comA", QAccessible::Button, "セーブ"},
            {"Command2", QAccessible::Button, "この形で画面全体を塗る(すべて消えます)"},
            {"Option1_1", QAccessible::RadioButton, "２×２"},
        };
        for (const auto& e : expected) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(w.find(e.control));
            QVERIFY2(control, e.control);
            QCOMPARE(control->role(), e.role);
            QCOMPARE(control->text(QAccessible::Name), e.name);
        }
        for (const char* described : {"picA", "picB", "Label2"})
            QVERIFY(!QAccessible::queryAccessibleInterface(w.find(described))->text(QAccessible::Description).isEmpty());

        w.selectTile(20);
        QTest::mouseMove(w.view(), CellCentre(7, 3));
        QCOMPARE(QAccessible::queryAccessibleInterface(w.preview())->text(QAccessible::Name), "選んだマップチップ 20: 主人公 6");
        QCOMPARE(QAccessible::queryAccessibleInterface(w.find("lblP_0"))->text(QAccessible::Name), "X 座標 7");
        QCOMPARE(QAccessible::queryAccessibleInterface(w.find("lblP_1"))->text(QAccessible::Name), "Y 座標 3");
    }

    // What is copied from the text box ends its lines in CR LF, as the export does.
    void copiedExportKeepsItsLineEnds()
    {
        Window w;
        w.state.MapCells[0][0] = 100;
        QTest::mouseClick(w.find("Command1"), Qt::LeftButton);
        auto* text = w.find<QPlainTextEdit>("Text1");
        QCOMPARE(text->blockCount(), 16);  // 15 lines, and the empty one after the last line end
        text->selectAll();
        text->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(ExportMapText(w.state.MapCells)));
        QTextCursor cursor(text->document());  // the end of line 2 (it starts at 32) and the start of line 3
        cursor.setPosition(40);
        cursor.setPosition(70, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        text->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("0101010101010101010101\r\n0101010"));
    }

    // With Japanese installed, as the programs start, the window's reasons and
    // Qt's own buttons are Japanese; the system's reason may stay as it is.
    void japanese()
    {
        const QString missing = QDir::temp().filePath("zelkara-missing-folder/missing.dat");
        {
            const JapaneseMessages japanese;
            // Sizes and file types in Japanese whatever the environment's locale.
            QCOMPARE(QLocale().language(), QLocale::Japanese);
            QCOMPARE(QLocale().formattedDataSize(10), "10 バイト");
            Window w;
            QTemporaryDir dir;
            w.form.common().answerWith([&](CommonDialog::Kind) { return dir.filePath("missing.dat"); });
            MessageBoxCatcher messages;
            QTest::mouseClick(w.find("comB"), Qt::LeftButton);
            QTRY_COMPARE(messages.texts.size(), 1);
            QVERIFY2(messages.texts[0].contains("「" + dir.filePath("missing.dat") + "」を開けません"),
                     qPrintable(messages.texts[0]));
            QCOMPARE(messages.buttons.value(0), "OK");
            QFileDialog dialog(&w.form);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            QStringList captions;
            for (const QPushButton* button : dialog.findChildren<QPushButton*>())
                captions << button->text();
            QVERIFY2(captions.contains("キャンセル"), qPrintable(captions.join(',')));
            // The system's common reasons are put into Japanese too, in the
            // words of Qt's own translation where it has them.
            EditorState sink;
            const Result gone = ReadMapFile(FilePath::fromText(missing), sink);
            QVERIFY2(gone.message().contains("を開けません") && gone.message().endsWith("そのようなファイルやディレクトリはありません"),
                     qPrintable(gone.message()));
            const Result unsaved = WriteMapFile(FilePath::fromText(missing), sink);
            QVERIFY2(unsaved.message().endsWith("に書き込めません: そのようなファイルやディレクトリはありません"),
                     qPrintable(unsaved.message()));
        }
        // Gone with its scope: the tests after this one read English.
        QVERIFY(QLocale().language() != QLocale::Japanese);
        EditorState sink;
        QVERIFY(ReadMapFile(FilePath::fromText(missing), sink).message().startsWith("Cannot open"));
    }

    // A map given at start loads before the window shows, as the load
    // command loads it; one that cannot be loaded is said once the window is
    // there, over an empty editor.
    void mapGivenAtStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("castle.dat");
        MapGrid saved{};
        saved[2][3] = 7;
        QVERIFY(WriteMap(path, saved));
        {
            Window w(Window::Hidden);
            w.form.LoadMapAtStart(FilePath::fromText(path));
            QCOMPARE(w.state.MapCells[2][3], 7);  // before the window shows
            QCOMPARE(w.state.MapPath, path.toStdString());
            QCOMPARE(w.form.undoStack().count(), 1);
            const QImage tile = w.palette()->image().copy(TileBlock(7).x(), TileBlock(7).y(), 32, 32);
            QCOMPARE(w.view()->image().copy(3 * 32, 2 * 32, 32, 32), tile);
        }
        Window w(Window::Hidden);
        const MapGrid empty = w.state.MapCells;
        MessageBoxCatcher messages;
        w.form.LoadMapAtStart(FilePath::fromText(dir.filePath("missing.dat")));
        QVERIFY(messages.texts.isEmpty());
        w.show();
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains("Cannot open \"" + dir.filePath("missing.dat") + "\""), qPrintable(messages.texts[0]));
        QVERIFY(w.state.MapCells == empty);
        QCOMPARE(w.form.undoStack().count(), 0);
    }

    // A map file dropped on the window, anywhere (the export's text box
    // included), loads as the load command loads it: one undo step; a file
    // that is no map changes nothing and says why.
    void droppedMapLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("dropped.dat");
        MapGrid saved{};
        saved[4][5] = 9;
        QVERIFY(WriteMap(path, saved));
        QVERIFY(WriteAll(dir.filePath("notes.dat"), "not a map"));
        Window w;
        auto drop = [&](const QString& file, QWidget* target) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &dropped);
            return dropped.isAccepted();
        };
        QVERIFY(drop(path, &w.form));
        QCOMPARE(w.state.MapCells[4][5], 9);
        QCOMPARE(w.viewCell(4, 5), w.tile(9));
        QCOMPARE(w.form.undoStack().count(), 1);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[4][5], 0);

        const MapGrid before = w.state.MapCells;
        MessageBoxCatcher messages;
        QVERIFY(drop(dir.filePath("notes.dat"), &w.form));
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains("too short for a map"), qPrintable(messages.texts[0]));
        QVERIFY(w.state.MapCells == before);

        // Onto the text box: the box takes no text, the window the map.
        auto* box = w.find<QPlainTextEdit>("Text1");
        const QString text = box->toPlainText();
        QVERIFY(drop(path, box->viewport()));
        QCOMPARE(w.state.MapCells[4][5], 9);
        QCOMPARE(box->toPlainText(), text);
    }

    // Zelkara2's sheet followed on disk: a new version written in place or
    // put in by a rename is taken within a second; a broken one keeps the
    // old sheet and is said once; a vanished one keeps the old sheet, and
    // the one that comes back is taken.
    void sheetFollowedOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("map.bmp");
        // Each version of another height, so that it is another file by its
        // size whatever the clock says.
        auto sheetOf = [](QRgb colour, int rows) {
            QImage sheet(96, rows * 32, QImage::Format_RGB32);
            sheet.fill(colour);
            return Encoded(sheet, "BMP");
        };
        QVERIFY(WriteAll(path, sheetOf(qRgb(200, 0, 0), 1)));
        SheetWatch watch(path, 20);
        QList<QRgb> taken;
        int broken = 0;
        int looks = 0;
        connect(&watch, &SheetWatch::sheetChanged, this, [&](const QImage& sheet) { taken << sheet.pixel(0, 0); });
        connect(&watch, &SheetWatch::sheetBroken, this, [&](const QString&) { ++broken; });
        connect(&watch, &SheetWatch::looked, this, [&] { ++looks; });

        QVERIFY(WriteAll(path, sheetOf(qRgb(0, 200, 0), 2)));  // in place
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, 5000);
        QCOMPARE(taken.last(), qRgb(0, 200, 0));

        QVERIFY(WriteAll(dir.filePath("map.bmp.new"), sheetOf(qRgb(0, 0, 200), 3)));
        QVERIFY(std::rename(QFile::encodeName(dir.filePath("map.bmp.new")).constData(),
                            QFile::encodeName(path).constData()) == 0);  // by rename
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 2, 5000);
        QCOMPARE(taken.last(), qRgb(0, 0, 200));

        QVERIFY(WriteAll(path, sheetOf(qRgb(9, 9, 9), 4).left(100)));  // cut off
        QTRY_COMPARE_WITH_TIMEOUT(broken, 1, 5000);
        watch.lookNow();
        QCOMPARE(broken, 1);  // once for that version
        QCOMPARE(taken.size(), 2);

        QVERIFY(QFile::remove(path));
        const int looksBefore = looks;
        QTRY_VERIFY_WITH_TIMEOUT(looks > looksBefore, 5000);  // the removal seen
        QCOMPARE(taken.size(), 2);
        QCOMPARE(broken, 1);
        QVERIFY(WriteAll(path, sheetOf(qRgb(0, 200, 200), 5)));
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 3, 5000);
        QCOMPARE(taken.last(), qRgb(0, 200, 200));
    }

    // A new sheet shows in the palette, the preview and the view; the map,
    // the chosen tile and the pen stay.
    void newSheetInTheWindow()
    {
        Window w;
        w.selectTile(4);
        w.choosePen(2);
        QTest::mouseMove(w.view(), CellCentre(3, 3));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 3));
        const MapGrid cells = w.state.MapCells;
        QImage sheet(96, 416, QImage::Format_RGB32);
        for (int t = 0; t < 39; ++t)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    sheet.setPixel((t % 3) * 32 + x, (t / 3) * 32 + y, qRgb(t * 6, 255 - t * 6, 100));
        w.form.setTileSheet(sheet);
        QCOMPARE(w.palette()->image().pixel(32 + 5, 32 + 5), qRgb(4 * 6, 255 - 4 * 6, 100));
        QCOMPARE(w.preview()->image().pixel(5, 5), qRgb(4 * 6, 255 - 4 * 6, 100));
        QCOMPARE(w.viewCell(3, 3), w.tile(4));
        QCOMPARE(w.viewCell(0, 0), w.tile(0));
        QCOMPARE(w.viewCell(0, 0).pixel(5, 5), qRgb(0, 255, 100));
        QVERIFY(w.state.MapCells == cells);
        QCOMPARE(w.state.SelectedTile, 4);
        QCOMPARE(w.state.PenSize, 2);

        // A sheet that cannot be taken is said without stopping the editing.
        w.form.sheetNotTaken(QStringLiteral("cut off"));
        auto* box = w.form.findChild<QMessageBox*>("sheetNotTaken");
        QVERIFY(box && box->isVisible() && !box->isModal());
        QVERIFY(box->informativeText() == "cut off");
        QTest::mouseMove(w.view(), CellCentre(5, 5));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(5, 5));
        QCOMPARE(w.state.MapCells[5][5], 4);
        // Broken again (a picture saved in several steps): still one message,
        // with the last reason; a good sheet takes it away.
        w.form.sheetNotTaken(QStringLiteral("truncated"));
        QCOMPARE(w.form.findChildren<QMessageBox*>("sheetNotTaken").size(), 1);
        QCOMPARE(box->informativeText(), "truncated");
        w.form.setTileSheet(sheet);
        QTRY_VERIFY(w.form.findChildren<QMessageBox*>("sheetNotTaken").isEmpty());
    }

    // The box that ends Zelkara2 without its sheet: one face, the window's
    // Gothic, in every locale, and the path whole on its line.
    void fatalErrorBox()
    {
        const QString folder = QStringLiteral("/home/maps/an/uncommonly/long/folder/of/tile/sheets/for/the/castle");
        const QString message = "Cannot start without the tile sheet \"map.bmp\" in " + folder + ": it does not exist.";
        for (const QLocale& locale : {QLocale(QLocale::C), QLocale(QLocale::Japanese, QLocale::Japan)}) {
            const QLocale before;
            QLocale::setDefault(locale);
            const std::unique_ptr<QMessageBox> box(FatalErrorBox(QStringLiteral("Zelkara2"), message));
            QLocale::setDefault(before);
            QCOMPARE(box->font().family(), WindowFont().family());
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            QCOMPARE(label->font().family(), WindowFont().family());
            QVERIFY2(box->text().contains("<nobr>" + folder + ":</nobr>"), qPrintable(box->text()));
            QTextDocument shown;
            shown.setHtml(box->text());
            QCOMPARE(shown.toPlainText(), message);  // the words as they are, quotes included
        }
    }

    // The start sets Qt's plugin paths aside; they come back once the window
    // is on the screen, for the dialogs and whatever else needs a plugin.
    void pluginPathsComeBackAfterTheFirstFrame()
    {
        const QStringList paths = QCoreApplication::libraryPaths();
        QVERIFY(!paths.isEmpty());
        EditorState state;
        PluginPathsAside aside;
        QVERIFY(QCoreApplication::libraryPaths().isEmpty());
        Form1 form(state, BuiltInTileSheet());
        form.show();
        AfterFirstFrame(form, [&] { aside.restore(); });
        QTRY_COMPARE(QCoreApplication::libraryPaths(), paths);
    }

    void quitEndsTheProgram()
    {
        Window w;
        w.state.MapCells[0][0] = 3;  // an unsaved edit: no question is asked
        QTimer::singleShot(0, [&] { QTest::mouseClick(w.find("com3"), Qt::LeftButton); });
        QTimer guard;  // the test's own, gone with it: a guard left running would end a later test's dialog
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!w.form.isVisible());
    }

    // Values that no palette gives, loaded into the window: drawn as the
    // background, scrolled, painted over and exported without harm.
    void cellValuesOutsideTheSheet()
    {
        const std::int16_t values[] = {-32768, -3075, -3074, -1, 39, 3071, 3072, 32767};
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.dat");
        EditorState onDisk = SavableState();
        for (int k = 0; k < 8; ++k) {
            onDisk.MapCells[0][k] = values[k];
            onDisk.MapCells[6][6 + k] = values[k];
        }
        QVERIFY(WriteMapFile(FilePath::fromText(path), onDisk));

        Window w;
        Form1& form = w.form;
        EditorState& state = w.state;
        form.common().answerWith([&](CommonDialog::Kind) { return path; });
        form.LoadMap();
        QVERIFY(state.MapCells == onDisk.MapCells);

        auto* view = form.findChild<PictureBox*>("picB");
        QImage background(32, 32, QImage::Format_RGB32);
        background.fill(form.findChild<PictureBox*>("picA")->backColor());
        for (int k = 0; k < 8; ++k)
            QCOMPARE(view->image().copy(k * 32, 0, 32, 32), background);

        // Scroll so that the second row of odd values is in view, and move over it.
        auto* scrX = form.findChild<QScrollBar*>("scrX");
        auto* scrY = form.findChild<QScrollBar*>("scrY");
        scrX->setValue(5);
        scrY->setValue(5);
        QCOMPARE(view->image().copy(1 * 32, 1 * 32, 32, 32), background);
        QTest::mouseMove(view, QPoint(2 * 32 + 5, 1 * 32 + 5));
        QCOMPARE(form.findChild<QLabel*>("lblP_0")->text(), "7");

        // Paint tile 1 over -3074 at map cell (6, 7).
        state.SelectedTile = 1;
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2 * 32 + 5, 1 * 32 + 5));
        QCOMPARE(state.MapCells[6][7], 1);
        QCOMPARE(view->image().copy(2 * 32, 1 * 32, 32, 32),
                 form.findChild<PictureBox*>("picA")->image().copy(32, 0, 32, 32));

        QTest::mouseClick(form.findChild<QWidget*>("Command1"), Qt::LeftButton);
        const QString firstLine = form.findChild<QPlainTextEdit*>("Text1")->toPlainText().section('\n', 0, 0);
        QCOMPARE(firstLine, "-32768-3075-3074-1393071307232767" + QString("01").repeated(7));
    }

    // Pick: a right-click on a cell chooses its tile as a palette click
    // would, a value no tile has included, and the pen paints it.
    void rightClickPicksTheCellsTile()
    {
        Window w;
        w.selectTile(7);
        QTest::mouseMove(w.view(), CellCentre(3, 3));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 3));
        w.selectTile(2);
        QTest::mouseClick(w.view(), Qt::RightButton, {}, CellCentre(3, 3));
        QCOMPARE(w.state.SelectedTile, 7);
        QCOMPARE(w.frame(w.palette()), QRect(32, 64, 32, 32));
        QCOMPARE(w.preview()->image(), w.tile(7));
        w.state.MapCells[5][5] = 300;  // from a loaded file
        QTest::mouseClick(w.view(), Qt::RightButton, {}, CellCentre(5, 5));
        QCOMPARE(w.state.SelectedTile, 300);
        QCOMPARE(w.frame(w.palette()), QRect(32, 64, 32, 32));  // no tile 300 to frame
        QTest::mouseMove(w.view(), CellCentre(6, 6));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(6, 6));
        QCOMPARE(w.state.MapCells[6][6], 300);
        QCOMPARE(w.form.undoStack().count(), 2);  // the two paints; a pick is no step
    }

    // A room moved: Shift with a right-drag cuts it (one step), the stamp
    // follows the pointer in the frame, a left click puts it down (the next
    // step), and Escape gives the pen back.
    void cutAndStampMoveARoom()
    {
        Window w;
        for (const auto& [column, row, tile] : {std::array{1, 1, 4}, std::array{2, 1, 5}, std::array{1, 2, 6}, std::array{2, 2, 7}}) {
            w.selectTile(tile);
            QTest::mouseMove(w.view(), CellCentre(column, row));
            QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(column, row));
        }
        const MapGrid before = w.state.MapCells;
        QTest::mousePress(w.view(), Qt::RightButton, {}, CellCentre(2, 2));
        QTest::mouseMove(w.view(), CellCentre(1, 1));
        QCOMPARE(w.frame(w.view()), QRect(32, 32, 64, 64));  // the rectangle as it is drawn
        QTest::mouseRelease(w.view(), Qt::RightButton, Qt::ShiftModifier, CellCentre(1, 1));
        QVERIFY(dynamic_cast<const StampTool*>(&w.form.tool()));
        QCOMPARE(w.state.MapCells[1][1], 0);
        QCOMPARE(w.state.MapCells[2][2], 0);
        QCOMPARE(w.form.undoStack().undoText(), "切り取り");
        // The room is carried, seen over the cells it left.
        QVERIFY(SeenThrough(w.viewCell(1, 1), w.tile(0), w.tile(4)));
        QTest::mouseMove(w.view(), CellCentre(9, 8));
        QCOMPARE(w.frame(w.view()), QRect(288, 256, 64, 64));
        QCOMPARE(w.viewCell(1, 1), w.tile(0));
        QVERIFY(SeenThrough(w.viewCell(9, 10), w.tile(0), w.tile(7)));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(9, 8));
        QCOMPARE(w.state.MapCells[8][9], 4);
        QCOMPARE(w.state.MapCells[9][10], 7);
        QCOMPARE(w.viewCell(9, 10), w.tile(7));
        QCOMPARE(w.form.undoStack().undoText(), "スタンプ");
        // A drag puts it at each cell reached, as one step.
        const int steps = w.form.undoStack().count();
        QTest::mousePress(w.view(), Qt::LeftButton, {}, CellCentre(0, 12));
        QTest::mouseMove(w.view(), CellCentre(0, 12));
        QTest::mouseMove(w.view(), CellCentre(14, 12));  // half of it falls out of the view, not out of the map
        QTest::mouseRelease(w.view(), Qt::LeftButton, {}, CellCentre(14, 12));
        QCOMPARE(w.form.undoStack().count(), steps + 1);
        QCOMPARE(w.state.MapCells[13][15], 7);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells, before);
        QTest::keyClick(w.view(), Qt::Key_Escape);
        QVERIFY(dynamic_cast<const PenTool*>(&w.form.tool()));
        QTest::mouseMove(w.view(), CellCentre(4, 4));
        QCOMPARE(w.frame(w.view()), QRect(128, 128, 32, 32));
    }

    // The ways back to the pen from a stamp.
    void backToThePen_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("a palette click") << "palette";
        QTest::newRow("a pen-size button") << "pen size";
        QTest::newRow("a single-cell right-click") << "pick";
    }

    void backToThePen()
    {
        QFETCH(QString, way);
        Window w;
        QTest::mousePress(w.view(), Qt::RightButton, {}, CellCentre(0, 0));
        QTest::mouseMove(w.view(), CellCentre(2, 1));
        QTest::mouseRelease(w.view(), Qt::RightButton, {}, CellCentre(2, 1));
        QVERIFY(dynamic_cast<const StampTool*>(&w.form.tool()));
        if (way == "escape")
            QTest::keyClick(w.view(), Qt::Key_Escape);
        else if (way == "palette")
            w.selectTile(3);
        else if (way == "pen size")
            w.choosePen(2);
        else
            QTest::mouseClick(w.view(), Qt::RightButton, {}, CellCentre(5, 5));
        QVERIFY(dynamic_cast<const PenTool*>(&w.form.tool()));
        QVERIFY(!w.form.tool().stamp());
    }

    // Flood fill: F, then a click fills the joined cells of the clicked
    // tile inside the view, as one step; F again gives the pen back.
    void floodFillInTheView()
    {
        Window w;
        ClickArrow(w.find<QScrollBar>("scrX"), true);  // the view from column 1
        w.state.MapCells[3][0] = 0;  // out of sight, joined to the view's cells of tile 0
        w.selectTile(9);
        QTest::keyClick(w.view(), Qt::Key_F);
        QVERIFY(dynamic_cast<const FloodTool*>(&w.form.tool()));
        QVERIFY(w.find<QAction>("fill")->isChecked());
        QTest::mouseMove(w.view(), CellCentre(4, 4));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(4, 4));
        QCOMPARE(w.paintedCells(9), VIEW_CELLS * VIEW_CELLS);
        QCOMPARE(w.state.MapCells[3][0], 0);
        QCOMPARE(w.state.MapCells[3][16], 0);
        QCOMPARE(w.viewCell(14, 14), w.tile(9));
        QCOMPARE(w.form.undoStack().undoText(), "塗りつぶし");
        QTest::keyClick(w.view(), Qt::Key_F);
        QVERIFY(dynamic_cast<const PenTool*>(&w.form.tool()));
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.paintedCells(9), 0);
    }

    // Copy puts the stamp on the clipboard as a piece of a Tiled map that
    // names the extension's sheet, and as the game's codes; paste takes a
    // piece of a Tiled map back as the stamp.
    void copyAndPaste()
    {
        Window w;
        w.selectTile(11);
        QTest::mouseMove(w.view(), CellCentre(1, 0));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(1, 0));
        QTest::mousePress(w.view(), Qt::RightButton, {}, CellCentre(0, 0));
        QTest::mouseMove(w.view(), CellCentre(2, 1));
        QTest::mouseRelease(w.view(), Qt::RightButton, {}, CellCentre(2, 1));
        QTest::keyClick(w.view(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat("text/tmx"));
        QCOMPARE(copied->text(), "011201\r\n010101\r\n");
        Stamp piece;
        QVERIFY(DecodeTmxPiece(copied->data("text/tmx"), piece));
        QCOMPARE(QSize(piece.width, piece.height), QSize(3, 2));
        QCOMPARE(piece.at(0, 1), 11);
        QVERIFY(QString::fromUtf8(copied->data("text/tmx")).contains("zelkara-sheet.png"));

        // A copy as Tiled 1.8 makes one: an absolute sheet, base64 zlib data.
        const QByteArray gids = QByteArray::fromHex("0600000007000000");  // tiles 5 and 6
        const QByteArray tiled = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                                 "width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
                                 " <tileset firstgid=\"1\" name=\"zelkara\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"39\" "
                                 "columns=\"3\">\n  <image source=\"/usr/share/zelkara/tiled/zelkara-sheet.png\" width=\"96\" "
                                 "height=\"416\"/>\n </tileset>\n <layer id=\"1\" name=\"map\" width=\"2\" height=\"1\">\n  "
                                 "<data encoding=\"base64\" compression=\"zlib\">" + Deflated(gids, false).toBase64()
            + "</data>\n </layer>\n</map>\n";
        auto* data = new QMimeData;
        data->setData("text/tmx", tiled);
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(w.view(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(dynamic_cast<const StampTool*>(&w.form.tool()));
        QCOMPARE(QSize(w.form.tool().stamp()->width, w.form.tool().stamp()->height), QSize(2, 1));
        QTest::mouseMove(w.view(), CellCentre(7, 7));
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(7, 7));
        QCOMPARE(w.state.MapCells[7][7], 5);
        QCOMPARE(w.state.MapCells[7][8], 6);
    }

    // A copy of Tiled's whose selection was no rectangle: the cells outside
    // it (gid 0) are holes. The held stamp shows where a click would put
    // it, its tiles see-through, its holes not at all; the click leaves the
    // holes' cells as they were; a copy back gives Tiled the holes again.
    void stampWithHolesShowsAndLeavesThem()
    {
        Window w;
        w.selectTile(9);
        w.pointAt(9, 8);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(9, 8));
        auto* data = new QMimeData;
        data->setData("text/tmx", "<map width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\">"
                                  "<tileset firstgid=\"1\" name=\"zelkara\" tilewidth=\"32\" tileheight=\"32\" "
                                  "tilecount=\"39\" columns=\"3\"><image source=\"/x/zelkara-sheet.png\"/></tileset>"
                                  "<layer width=\"2\" height=\"2\"><data encoding=\"csv\">6,0,\n7,8</data></layer></map>");
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(w.view(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w.form.tool().stamp());
        w.pointAt(8, 8);
        QVERIFY(SeenThrough(w.viewCell(8, 8), w.tile(0), w.tile(5)));
        QCOMPARE(w.viewCell(8, 9), w.tile(9));  // a hole shows the cell alone
        QVERIFY(SeenThrough(w.viewCell(9, 9), w.tile(0), w.tile(7)));
        QCOMPARE(w.state.MapCells[8][8], 0);  // only shown
        w.pointAt(3, 3);
        QCOMPARE(w.viewCell(8, 8), w.tile(0));
        QVERIFY(SeenThrough(w.viewCell(3, 3), w.tile(0), w.tile(5)));

        w.pointAt(8, 8);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(8, 8));
        QCOMPARE(w.state.MapCells[8][8], 5);
        QCOMPARE(w.state.MapCells[8][9], 9);
        QCOMPARE(w.state.MapCells[9][8], 6);
        QCOMPARE(w.state.MapCells[9][9], 7);

        QTest::keyClick(w.view(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        Stamp back;
        QVERIFY(DecodeTmxPiece(copied->data("text/tmx"), back));
        QVERIFY(back.hole(0, 1) && !back.hole(0, 0) && !back.hole(1, 1));
        QVERIFY(QString::fromUtf8(copied->data("text/tmx")).contains("6,0,\n7,8"));

        QTest::keyClick(w.view(), Qt::Key_Escape);
        QCOMPARE(w.viewCell(8, 8), w.tile(5));
        QCOMPARE(w.viewCell(9, 9), w.tile(7));
    }

    // What Ctrl+C puts on the clipboard as text, the codes of a stamp of
    // any size, pastes back as a stamp of that size.
    void codesOfAnySizePasteBack()
    {
        Window w;
        for (int k = 0; k < 4; ++k) {
            w.selectTile(k + 3);
            w.pointAt(k + 1, 2);
            QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(k + 1, 2));
        }
        QTest::mousePress(w.view(), Qt::RightButton, {}, CellCentre(1, 2));
        QTest::mouseMove(w.view(), CellCentre(4, 4));
        QTest::mouseRelease(w.view(), Qt::RightButton, {}, CellCentre(4, 4));
        QTest::keyClick(w.view(), Qt::Key_C, Qt::ControlModifier);
        const QString codes = QGuiApplication::clipboard()->text();
        QCOMPARE(codes, "04050607\r\n01010101\r\n01010101\r\n");
        QGuiApplication::clipboard()->setText(codes);  // as a text editor gives it back
        QTest::keyClick(w.view(), Qt::Key_Escape);
        QTest::keyClick(w.view(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w.form.tool().stamp());
        QCOMPARE(QSize(w.form.tool().stamp()->width, w.form.tool().stamp()->height), QSize(4, 3));
        w.pointAt(6, 9);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(6, 9));
        QCOMPARE(w.state.MapCells[9][6], 3);
        QCOMPARE(w.state.MapCells[9][9], 6);
        QCOMPARE(w.state.MapCells[11][9], 0);
    }

    // What the tools say and show beyond their cells: Ctrl+C with nothing
    // held says why nothing was copied; the first R says where the
    // rectangle begins; flood fill has a pointer of its own.
    void toolsSayAndShowTheirState()
    {
        Window w;
        QGuiApplication::clipboard()->setText("before");
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), "before");
        auto* done = w.form.findChild<QMessageBox*>("done");
        QVERIFY(done && done->isVisible() && !done->isModal());
        QVERIFY2(done->text().startsWith("コピーするスタンプがありません。"), qPrintable(done->text()));
        QTRY_COMPARE(done->accessibleName(), done->text());
        done->close();

        w.view()->setFocus();
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(w.view(), Qt::Key_Right);
        for (int k = 0; k < 4; ++k)
            QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key_R);
        QVERIFY2(w.view()->accessibleName().contains("範囲の始め X 3, Y 4"), qPrintable(w.view()->accessibleName()));
        QTest::keyClick(w.view(), Qt::Key_Right);
        QVERIFY2(w.view()->accessibleName().contains("範囲の始め X 3, Y 4"), qPrintable(w.view()->accessibleName()));
        QTest::keyClick(w.view(), Qt::Key_R);
        QVERIFY(w.view()->accessibleDescription().contains("スタンプ 2×1"));
        QVERIFY(!w.view()->accessibleName().contains("範囲の始め"));

        QTest::keyClick(w.view(), Qt::Key_Escape);
        QCOMPARE(w.view()->cursor().shape(), Qt::ArrowCursor);
        QTest::keyClick(w.view(), Qt::Key_F);
        QCOMPARE(w.view()->cursor().shape(), Qt::CrossCursor);
        QTest::keyClick(w.view(), Qt::Key_F);
        QCOMPARE(w.view()->cursor().shape(), Qt::ArrowCursor);
    }

    // What a map of the editor cannot hold is refused with the reason, and
    // nothing changes: the stamp held stays.
    void pasteRefusals_data()
    {
        QTest::addColumn<QByteArray>("tmx");
        QTest::addColumn<QString>("reason");
        auto map = [](const QByteArray& size, const QByteArray& tileset, const QByteArray& layers) {
            return "<map width=\"" + size + "\" height=\"" + size + "\" tilewidth=\"32\" tileheight=\"32\">" + tileset
                + layers + "</map>";
        };
        const QByteArray sheet = "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"32\" tileheight=\"32\" columns=\"3\"/>";
        const QByteArray layer = "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">2</data></layer>";
        QTest::newRow("other tile sizes")
            << map("1", "<tileset firstgid=\"1\" name=\"small\" tilewidth=\"16\" tileheight=\"16\" columns=\"3\"/>", layer)
            << "not of 32 x 32 tiles three to a row";
        QTest::newRow("several layers") << map("1", sheet, layer + layer) << "a second tile layer";
        QTest::newRow("flipped") << map("1", sheet, "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">2147483650</data></layer>")
                                 << "flipped or rotated";
        QTest::newRow("larger than a map") << map("102", sheet, layer) << "102 x 102 tiles";
        QTest::newRow("not XML") << QByteArray("\x01\x02 garbage") << "line 1";
    }

    void pasteRefusals()
    {
        QFETCH(QByteArray, tmx);
        QFETCH(QString, reason);
        Window w;
        QTest::mouseClick(w.view(), Qt::RightButton, Qt::ShiftModifier, CellCentre(0, 0));  // a 1 x 1 cut
        const Stamp held = *w.form.tool().stamp();
        auto* data = new QMimeData;
        data->setData("text/tmx", tmx);
        QGuiApplication::clipboard()->setMimeData(data);
        const MapGrid before = w.state.MapCells;
        MessageBoxCatcher messages;
        QTest::keyClick(w.view(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].startsWith("貼り付けられませんでした。") && messages.texts[0].contains(reason),
                 qPrintable(messages.texts[0]));
        QCOMPARE(w.state.MapCells, before);
        QCOMPARE(w.form.tool().stamp()->tiles, held.tiles);
    }

    // Every tool from the keys at the view's cursor: I picks, R and R take a
    // stamp, Space puts it down, Shift+R cuts.
    void toolsFromTheKeys()
    {
        Window w;
        w.selectTile(8);
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_Right);
        QTest::keyClick(w.view(), Qt::Key_Space);  // tile 8 at (1,0)
        w.selectTile(0);
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_I);
        QCOMPARE(w.state.SelectedTile, 8);
        QTest::keyClick(w.view(), Qt::Key_R);
        QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key_R);
        QCOMPARE(QSize(w.form.tool().stamp()->width, w.form.tool().stamp()->height), QSize(1, 2));
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(w.view(), Qt::Key_Right);
        QTest::keyClick(w.view(), Qt::Key_Space);
        QCOMPARE(w.state.MapCells[1][4], 8);
        QTest::keyClick(w.view(), Qt::Key_R);
        QTest::keyClick(w.view(), Qt::Key_R, Qt::ShiftModifier);
        QCOMPARE(w.state.MapCells[1][4], 0);
        QCOMPARE(w.form.undoStack().undoText(), "切り取り");
        QVERIFY(w.view()->accessibleDescription().contains("スタンプ 1×1"));
    }

    // The map is kept for a later run at most a second after a change; a
    // save makes it unneeded; a running editor's is never taken; an earlier
    // run's comes back as one step, and then is gone.
    void editsKeptForALaterRun()
    {
        QTemporaryDir folder;
        auto earlier = std::make_unique<Window>();
        earlier->form.keepRecoveries(folder.path());
        earlier->selectTile(6);
        QTest::mouseMove(earlier->view(), CellCentre(2, 2));
        QTest::mouseClick(earlier->view(), Qt::LeftButton, {}, CellCentre(2, 2));
        const QString kept = earlier->form.recovery()->filePath();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(kept).size() == 20404, 2000);
        QCOMPARE(qFromLittleEndian<qint16>(ReadAll(kept).constData() + 2 * (2 + 101 * 2)), 6);

        // Saved, it is not needed; a change after the save keeps it again.
        earlier->form.common().answerWith([&](CommonDialog::Kind) { return folder.filePath("saved.dat"); });
        QTest::keyClick(&earlier->form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo(folder.filePath("saved.dat")).exists());
        QVERIFY(!QFile::exists(kept));
        QTest::mouseMove(earlier->view(), CellCentre(3, 2));
        QTest::mouseClick(earlier->view(), Qt::LeftButton, {}, CellCentre(3, 2));

        Window later;
        later.form.keepRecoveries(folder.path());
        MessageBoxCatcher messages;
        later.find<QAction>("restore")->trigger();
        QTRY_COMPARE(messages.texts.size(), 1);  // the earlier editor still runs
        QVERIFY(messages.texts[0].startsWith("戻せる前回の編集はありません。"));

        earlier.reset();  // its quit keeps its last change
        later.find<QAction>("restore")->trigger();
        QCOMPARE(later.state.MapCells[2][3], 6);
        QCOMPARE(later.form.undoStack().undoText(), "前回の編集を戻す");
        QCOMPARE(later.viewCell(2, 3), later.tile(6));
        QVERIFY(!QFile::exists(kept));
        later.find<QAction>("restore")->trigger();
        QTRY_COMPARE(messages.texts.size(), 2);  // taken once only
    }

    // Edits that cannot be kept (the recovery's folder cannot be made: a
    // file stands in its way) are said at once, once, in a message that
    // leaves the painting going; once they can be kept, that is said too.
    void recoveryThatCannotBeWrittenIsSaid()
    {
        QTemporaryDir home;
        const QDir h(home.path());
        QVERIFY(WriteAll(h.filePath("state"), "a file where the folder would be"));
        Window w;
        w.form.keepRecoveries(h.filePath("state/zelkara"));
        w.selectTile(6);
        w.pointAt(2, 2);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(2, 2));
        QMessageBox* said = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((said = w.form.findChild<QMessageBox*>("recoveryMessage")) && said->isVisible(), 3000);
        QVERIFY(!said->isModal());
        QVERIFY2(said->text().startsWith("編集の控えを書けません。"), qPrintable(said->text()));
        QVERIFY(said->informativeText().contains(h.filePath("state")));
        said->close();
        QTRY_VERIFY(!w.form.findChild<QMessageBox*>("recoveryMessage"));
        w.pointAt(3, 2);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 2));
        QCOMPARE(w.state.MapCells[2][3], 6);  // painting goes on
        QVERIFY(!w.form.recovery()->keepNow());
        QVERIFY(!w.form.findChild<QMessageBox*>("recoveryMessage"));  // said once

        QVERIFY(QFile::remove(h.filePath("state")) && h.mkpath("state/zelkara"));
        QVERIFY(w.form.recovery()->keepNow());
        said = w.form.findChild<QMessageBox*>("recoveryMessage");
        QVERIFY(said && said->isVisible());
        QCOMPARE(said->text(), "編集の控えをまた書けるようになりました。");
        QCOMPARE(QFileInfo(w.form.recovery()->filePath()).size(), 20404);
    }

    // The recovery folder, made by the editor, is the person's alone; one
    // that stands there already, or a link to a folder of theirs, keeps its
    // permissions.
    void recoveryFolderKeepsItsPermissions()
    {
        QTemporaryDir home;
        const QDir h(home.path());
        QVERIFY(h.mkdir("shared"));
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(h.filePath("shared"), open));
        QVERIFY(QFile::link(h.filePath("shared"), h.filePath("linked")));
        {
            Window w;
            w.form.keepRecoveries(h.filePath("linked"));
            w.form.keepRecoveries(h.filePath("made/zelkara"));
        }
        QCOMPARE(QFileInfo(h.filePath("shared")).permissions() & open, open);
        QCOMPARE(QFileInfo(h.filePath("made/zelkara")).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // What dead runs leave goes at the next start: the lock of a run killed
    // with no edits at once; a week-old recovery only once the person has
    // been told of it (the menu showed how many there are).
    void oldRecoveriesGoOnceTold()
    {
        QTemporaryDir folder;
        const QDir f(folder.path());
        // A lock of a process that is gone, as QLockFile writes one.
        QVERIFY(WriteAll(f.filePath("run-999999-1.lock"),
                         "999999\nZelkara\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        QVERIFY(WriteAll(f.filePath("run-999998-2.dat"), EncodeMapFile(MapGrid{})));
        QFile old(f.filePath("run-999998-2.dat"));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime));
        old.close();
        {
            Window first;
            first.form.keepRecoveries(folder.path());
            QVERIFY(!QFile::exists(f.filePath("run-999999-1.lock")));
            QVERIFY(QFile::exists(f.filePath("run-999998-2.dat")));  // not told yet
            emit first.find<QMenu>("m1")->aboutToShow();
            QCOMPARE(first.find<QAction>("restore")->text(), "前回の編集を戻す (1)");
        }
        Window later;
        later.form.keepRecoveries(folder.path());
        QVERIFY(!QFile::exists(f.filePath("run-999998-2.dat")));
        QVERIFY(!QFile::exists(f.filePath("run-999998-2.json")));
    }

    // The recovery folder keeps to itself: a link planted there as a run's
    // name file or recovery leaves what it names as it was, a named pipe
    // holds nothing up, and the chooser says how many there are when it
    // shows only the newest.
    void recoveryFolderKeepsToItself()
    {
        QTemporaryDir folder, outside;
        const QDir f(folder.path());
        const QByteArray notes = "my notes\n";
        QVERIFY(WriteAll(outside.filePath("notes.txt"), notes));
        QVERIFY(WriteAll(outside.filePath("castle.dat"), EncodeMapFile(MapGrid{})));
        const QByteArray map = EncodeMapFile(MapGrid{});
        const int earlier = Recovery::MOST_SHOWN + 3;
        for (int k = 0; k < earlier; ++k)
            QVERIFY(WriteAll(f.filePath(QString("run-%1-1.dat").arg(100 + k)), map));
        QVERIFY(QFile::link(outside.filePath("notes.txt"), f.filePath("run-100-1.json")));
        QCOMPARE(::mkfifo(QFile::encodeName(f.filePath("run-101-1.json")).constData(), 0600), 0);
        QVERIFY(WriteAll(f.filePath("run-900-1.dat"), map));  // its lock a pipe: no run of ours
        QCOMPARE(::mkfifo(QFile::encodeName(f.filePath("run-900-1.lock")).constData(), 0600), 0);
        QVERIFY(QFile::link(outside.filePath("castle.dat"), f.filePath("run-901-1.dat")));

        Window w;
        w.form.keepRecoveries(folder.path());
        emit w.find<QMenu>("m1")->aboutToShow();  // told: each name file gets its mark
        QCOMPARE(w.find<QAction>("restore")->text(), QString("前回の編集を戻す (%1)").arg(earlier));
        QCOMPARE(ReadAll(outside.filePath("notes.txt")), notes);
        QVERIFY(!QFileInfo(f.filePath("run-100-1.json")).isSymLink());
        QVERIFY(QFileInfo(f.filePath("run-101-1.json")).exists());  // the pipe stays, unwritten

        QString prompt;
        int listed = 0;
        const ModalAnswer choosing("recoveryChooser", [&](QDialog* chooser) {
            prompt = chooser->findChild<QLabel*>()->text();
            listed = chooser->findChild<QListWidget*>("recoveries")->count();
            chooser->reject();
        });
        w.find<QAction>("restore")->trigger();
        QCOMPARE(listed, int(Recovery::MOST_SHOWN));
        QVERIFY2(prompt.contains(QString("編集が %1 件あります").arg(earlier))
                     && prompt.contains(QString("新しい %1 件").arg(Recovery::MOST_SHOWN)),
                 qPrintable(prompt));
        QCOMPARE(ReadAll(outside.filePath("castle.dat")), EncodeMapFile(MapGrid{}));
        QVERIFY(QFileInfo(f.filePath("run-901-1.dat")).isSymLink());  // never taken for a recovery
    }

    // Two earlier runs left their edits: the menu says so, and the chooser
    // shows each with its map's name and how many cells differ from that
    // file (or from a blank map); the one chosen comes back as one step and
    // is gone, and the last one left is taken without a chooser. A merge's
    // run, saved, leaves nothing to offer.
    void recoveriesToChooseFrom()
    {
        QTemporaryDir folder;
        {
            Window named;  // saved as castle.dat, then two cells more
            named.form.keepRecoveries(folder.path());
            named.form.common().answerWith([&](CommonDialog::Kind) { return folder.filePath("castle.dat"); });
            QTest::keyClick(&named.form, Qt::Key_S, Qt::ControlModifier);
            named.selectTile(6);
            for (int x : {1, 2}) {
                named.pointAt(x, 1);
                QTest::mouseClick(named.view(), Qt::LeftButton, {}, CellCentre(x, 1));
            }
        }
        {
            Window blank;  // never saved: three cells
            blank.form.keepRecoveries(folder.path());
            blank.selectTile(9);
            for (int x : {1, 2, 3}) {
                blank.pointAt(x, 4);
                QTest::mouseClick(blank.view(), Qt::LeftButton, {}, CellCentre(x, 4));
            }
        }
        {
            Window merging;  // a merge saved: nothing left of it
            merging.form.startMerge(TwoConflicts(), FilePath::fromText(folder.filePath("merged.dat")));
            merging.form.keepRecoveries(folder.path());
            merging.view()->setFocus();
            QTest::keyClick(merging.view(), Qt::Key_T, Qt::ShiftModifier);
            QTest::keyClick(merging.view(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(merging.form.mergeStatus(), 0);
        }

        // The named run's edits the older, by a minute.
        for (const QFileInfo& kept : QDir(folder.path()).entryInfoList({"run-*.dat"}, QDir::Files)) {
            if (!QFile::exists(kept.absoluteFilePath().chopped(4) + ".json"))
                continue;
            QFile file(kept.absoluteFilePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(kept.lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        }
        Window later;
        later.form.keepRecoveries(folder.path());
        auto* menu = later.find<QMenu>("m1");
        emit menu->aboutToShow();
        QCOMPARE(later.find<QAction>("restore")->text(), "前回の編集を戻す (2)");
        QStringList shown;
        QTimer choosing;
        choosing.setInterval(10);
        QObject::connect(&choosing, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!chooser || chooser->objectName() != "recoveryChooser")
                return;
            auto* list = chooser->findChild<QListWidget*>("recoveries");
            for (int k = 0; k < list->count(); ++k)
                shown << list->item(k)->text();
            list->setCurrentRow(1);  // the older: castle.dat's
            chooser->accept();
        });
        choosing.start();
        later.find<QAction>("restore")->trigger();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].contains("名前のないマップ") && shown[0].contains("空のマップと 3 マス違います"),
                 qPrintable(shown[0]));
        QVERIFY2(shown[1].contains("castle.dat") && shown[1].contains("ファイルと 2 マス違います"), qPrintable(shown[1]));
        QCOMPARE(later.state.MapCells[1][2], 6);
        QCOMPARE(later.state.MapCells[4][2], 0);
        QCOMPARE(later.form.undoStack().undoText(), "前回の編集を戻す");

        emit menu->aboutToShow();
        QCOMPARE(later.find<QAction>("restore")->text(), "前回の編集を戻す (1)");
        // castle.dat's edits, unsaved, give way to the unnamed map's only
        // once the person says so.
        int asked = 0;
        const ModalAnswer opening("restoreOverEdits", [&](QDialog* dialog) {
            ++asked;
            for (QAbstractButton* button : static_cast<QMessageBox*>(dialog)->buttons())
                if (button->text() == "開く")
                    button->click();
        });
        later.find<QAction>("restore")->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(shown.size(), 2);  // no chooser for one
        QCOMPARE(later.state.MapCells[4][2], 9);
        emit menu->aboutToShow();
        QCOMPARE(later.find<QAction>("restore")->text(), "前回の編集を戻す");
    }

    // After a load, the save's dialog starts on the file loaded.
    void saveDialogStartsOnTheLoadedFile()
    {
        Window w;
        QTemporaryDir dir;
        const QString path = dir.filePath("castle.dat");
        EditorState saved = SavableState();
        QVERIFY(WriteMapFile(FilePath::fromText(path), saved));
        w.form.LoadMapAtStart(FilePath::fromText(path));
        QCOMPARE(w.form.common().FileName, path);
    }

    // The export box keeps copy and select-all for its text while it has
    // the focus, a stamp held or not; a Shift+arrow trail on the map paints
    // the cell it starts from, as a drag does.
    void keysWhereTheyBelong()
    {
        Window w;
        QTest::mouseClick(w.view(), Qt::RightButton, Qt::ShiftModifier, CellCentre(0, 0));  // a stamp held
        QTest::mouseClick(w.find("Command1"), Qt::LeftButton);
        auto* text = w.find<QPlainTextEdit>("Text1");
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("010101"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat("text/tmx"));

        QTest::keyClick(w.view(), Qt::Key_Escape);
        w.selectTile(4);
        w.view()->setFocus();
        QTest::keyClick(w.view(), Qt::Key_Down);
        HoldShift(w.view(), true);
        ShiftedKey(w.view(), Qt::Key_Right);
        HoldShift(w.view(), false);
        QCOMPARE(w.state.MapCells[1][0], 4);
        QCOMPARE(w.state.MapCells[1][1], 4);
        QCOMPARE(w.form.undoStack().count(), 1);  // the trail (the cut of tile 0 changed nothing)
    }

    // A scroll bar with the focus shows the same mark as the palette and the
    // map: black and white dashes along its edge.
    void scrollBarsShowTheFocus()
    {
        Window w;
        for (const char* name : {"scrX", "scrY"}) {
            auto* bar = w.find<QScrollBar>(name);
            const QImage plain = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            bar->setFocus();
            QTRY_VERIFY(bar->hasFocus());
            const QImage marked = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(plain != marked);
            int black = 0, white = 0;
            for (int x = 0; x < marked.width(); ++x) {
                black += marked.pixel(x, 0) == qRgb(0, 0, 0);
                white += marked.pixel(x, 0) == qRgb(255, 255, 255);
            }
            QVERIFY(black > marked.width() / 4 && white > marked.width() / 8);
            w.palette()->setFocus();
            QTRY_COMPARE(bar->grab().toImage().convertToFormat(QImage::Format_RGB32), plain);
        }
    }

    // The focused palette and map name what is under their frames as the
    // keys move them (a screen reader hears each new name); a sheet of one's
    // own names its tiles by number.
    void focusedBoxesSayWhatIsThere()
    {
        auto name = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
        Window w;
        QApplication::setActiveWindow(&w.form);
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        w.state.MapCells[3][7] = 3;
        w.palette()->setFocus();
        QTest::keyClick(w.palette(), Qt::Key_Down);
        QCOMPARE(name(w.palette()), "パレット: 岩");
        w.view()->setFocus();
        for (int k = 0; k < 7; ++k)
            QTest::keyClick(w.view(), Qt::Key_Right);
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(w.view(), Qt::Key_Down);
        QCOMPARE(name(w.view()), "マップ X 7, Y 3: 岩");
        QTest::keyClick(w.view(), Qt::Key_Space);  // the pen's tile 0 painted there
        QCOMPARE(name(w.view()), "マップ X 7, Y 3: 草");

        Window own;
        own.form.nameTilesByNumber();
        QApplication::setActiveWindow(&own.form);
        QVERIFY(QTest::qWaitForWindowActive(&own.form));
        own.palette()->setFocus();
        QTest::keyClick(own.palette(), Qt::Key_Down);
        QCOMPARE(name(own.palette()), "パレット: 番号 3");
    }

    // The findings window: Ctrl+K opens it; a sixth slime painted shows in
    // its title and as a cross over the cell; Enter on its row puts the
    // cursor on the cell with the focus on the map, which then tells the
    // finding; Ctrl+M mends it as one step and Ctrl+Z brings it back.
    // Closed again, the view is the very pixels it was before it opened,
    // and the choice is kept for the next run.
    // Opened on a map that breaks no rule, the window says so.
    void findingsWindowOfNoFindings()
    {
        Window w;
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        auto* none = w.form.findingsWindow()->findChild<QLabel*>("noFindings");
        QVERIFY(none->isVisible());
        QCOMPARE(none->text(), "ルールに反するところはありません。");
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);  // closed again, for the next test
    }

    void findingsWindow()
    {
        Window w;
        w.selectTile(ENEMY_TILE);
        for (int x = 0; x < 6; ++x) {
            w.pointAt(x, 3);
            QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(x, 3));
        }
        w.pointAt(9, 9);
        const QImage closed = w.view()->image().copy();
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        FindingsWindow* findings = w.form.findingsWindow();
        QVERIFY(findings && findings->isVisible());
        QVERIFY(findings->isWindow());
        QCOMPARE(findings->windowTitle(), "ルールの検査 — 1 件");
        auto* list = findings->findChild<QTreeView*>("findingList");
        QCOMPARE(list->model()->index(0, 3).data().toString(), "6 体目の敵です。敵は 5 体までです");
        QCOMPARE(list->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 "X 5, Y 3: スライム 1 — 6 体目の敵です。敵は 5 体までです");
        // The cross: black at the cell's centre, the tile elsewhere as it was.
        const QImage marked = w.view()->image();
        QCOMPARE(marked.pixel(5 * 32 + 16, 3 * 32 + 16), qRgb(0, 0, 0));
        QCOMPARE(marked.copy(0, 0, 5 * 32, 480), closed.copy(0, 0, 5 * 32, 480));

        findings->activateWindow();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.label(0), "5");
        QCOMPARE(w.label(1), "3");
        QCOMPARE(QApplication::focusWidget(), w.view());
        QVERIFY2(w.view()->accessibleName().endsWith("スライム 1 — 6 体目の敵です。敵は 5 体までです"),
                 qPrintable(w.view()->accessibleName()));

        QTest::keyClick(w.view(), Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[3][5], 0);
        QCOMPARE(findings->windowTitle(), "ルールの検査");
        QVERIFY(findings->findChild<QLabel*>("noFindings")->isVisible());
        QCOMPARE(findings->findChild<QLabel*>("noFindings")->text(), "ルールに反するところはありません。");
        QCOMPARE(w.form.undoStack().undoText(), "直す: 6 体目の敵です。敵は 5 体までです");
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);  // from the findings window too
        QCOMPARE(w.state.MapCells[3][5], ENEMY_TILE);
        QCOMPARE(findings->windowTitle(), "ルールの検査 — 1 件");

        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!findings->isVisible());
        QCOMPARE(w.view()->image(), closed);
        QVERIFY(!QSettings(QSettings::IniFormat, QSettings::UserScope, "zelkara", "zelkara")
                     .value("windows/findings")
                     .toBool());
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        Window later;
        later.form.restoreToolWindows();
        QVERIFY(later.form.findingsWindow() && later.form.findingsWindow()->isVisible());
    }

    // As git's merge tool, the merged map of two conflicts, at (2,1) in
    // view and (12,16) beyond it, and one cell that merged: each key takes a
    // side for the cell under the cursor or, shifted, for every conflict, as
    // one step even where the cell holds that side already; a conflict given
    // a side loses its magenta mark. Undone, the conflicts are open again
    // (mark, count, caption, list, status); redone, closed again.
    void mergeViewTakesSides_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("near");    // the tile at (2,1) after the key
        QTest::addColumn<int>("far");     // at (12,16)
        QTest::addColumn<int>("left");    // conflicts left open
        QTest::addColumn<QString>("step");
        QTest::newRow("T: theirs at the cursor") << int(Qt::Key_T) << false << 6 << 7 << 1 << "相手の側を取る";
        QTest::newRow("O: ours at the cursor, as merged") << int(Qt::Key_O) << false << 5 << 7 << 1 << "自分の側を取る";
        QTest::newRow("Shift+T: theirs everywhere") << int(Qt::Key_T) << true << 6 << 8 << 0 << "相手の側を取る";
        QTest::newRow("Shift+O: ours everywhere") << int(Qt::Key_O) << true << 5 << 7 << 0 << "自分の側を取る";
    }

    void mergeViewTakesSides()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, near);
        QFETCH(int, far);
        QFETCH(int, left);
        QFETCH(QString, step);
        QTemporaryDir dir;
        Window w;
        w.form.startMerge(TwoConflicts(), FilePath::fromText(dir.filePath("castle.dat")));
        QCOMPARE(w.state.MapCells[3][3], 9);
        QCOMPARE(w.form.windowTitle(), "castle.dat (衝突 2)[*] — Zelkara");
        auto* list = w.form.conflictsWindow()->findChild<QTreeWidget*>("conflictList");
        QCOMPARE(list->topLevelItemCount(), 2);
        const auto marked = [&] { return QColor(w.view()->image().pixel(2 * 32, 1 * 32 + 10)) == QColor(255, 0, 255); };
        QVERIFY(marked());
        w.view()->setFocus();
        w.pointAt(2, 1);
        QTest::keyClick(w.view(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(int(w.state.MapCells[1][2]), near);
        QCOMPARE(int(w.state.MapCells[16][12]), far);
        QVERIFY(!marked());
        QCOMPARE(w.form.undoStack().undoText(), step);
        QCOMPARE(list->topLevelItemCount(), left);
        // Heard at the cell: the side it took, and how many are left.
        const QString heard = w.view()->accessibleName();
        QVERIFY2(heard.contains(QString("衝突は%1の側に決まりました (残り %2 件)").arg(key == Qt::Key_T ? "相手" : "自分").arg(left)),
                 qPrintable(heard));
        QCOMPARE(w.form.windowTitle(),
                 left > 0 ? QString("castle.dat (衝突 %1)[*] — Zelkara").arg(left) : QString("castle.dat (解決済み)[*] — Zelkara"));

        QTest::keyClick(w.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[1][2], 5);
        QCOMPARE(w.state.MapCells[16][12], 7);
        QVERIFY(marked());
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(w.form.windowTitle(), "castle.dat (衝突 2)[*] — Zelkara");
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 1);

        QTest::keyClick(w.view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(int(w.state.MapCells[1][2]), near);
        QVERIFY(!marked());
        QCOMPARE(list->topLevelItemCount(), left);
    }

    // N goes to the next conflict, scrolling the view to it; with a stamp
    // held, T takes the conflicts of its rectangle there, a step that undo
    // takes back, the conflict open again. セーブ writes the merged file with
    // no dialog, the conflicts window says what git will be told, and the
    // status says whether a conflict was left.
    // N goes from conflict to conflict, and the list follows the map.
    void conflictsListFollowsN()
    {
        QTemporaryDir dir;
        Window w;
        w.form.startMerge(TwoConflicts(), FilePath::fromText(dir.filePath("castle.dat")));
        auto* list = w.form.conflictsWindow()->findChild<QTreeWidget*>("conflictList");
        w.view()->setFocus();
        for (const QString column : {"2", "12", "2"}) {
            QTest::keyClick(w.view(), Qt::Key_N);
            QCOMPARE(QString::number(w.state.CursorCol + w.state.ScrollX), column);
            // Selected, not made current: a reader follows the current row
            // as the focus, which stays on the map.
            QCOMPARE(list->selectedItems().size(), 1);
            QCOMPARE(list->selectedItems().constFirst()->text(0), column);
            QCOMPARE(list->currentItem(), nullptr);
        }
    }

    void mergeViewGoesOnAndSaves()
    {
        QTemporaryDir dir;
        const QString merged = dir.filePath("castle.dat");
        Window w;
        w.form.startMerge(TwoConflicts(), FilePath::fromText(merged));
        QCOMPARE(w.form.mergeStatus(), 1);
        // The verdict, hidden, takes no focus until it has something to say.
        QCOMPARE(w.form.conflictsWindow()->findChild<QLabel*>("verdict")->focusPolicy(), Qt::NoFocus);
        w.view()->setFocus();
        w.pointAt(2, 1);
        QTest::keyClick(w.view(), Qt::Key_T);
        // Saved with a conflict left: written, and not resolved.
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QFileInfo(merged).size(), 20404);
        QCOMPARE(w.form.mergeStatus(), 1);
        auto* verdict = w.form.conflictsWindow()->findChild<QLabel*>("verdict");
        QVERIFY2(verdict->text().contains("未解決: 衝突 1 件"), qPrintable(verdict->text()));
        QVERIFY(!w.form.isWindowModified());

        QTest::keyClick(w.view(), Qt::Key_N);
        QCOMPARE(w.state.CursorCol + w.state.ScrollX, 12);
        QCOMPARE(w.state.CursorRow + w.state.ScrollY, 16);
        QVERIFY2(w.view()->accessibleName().contains("衝突 (残り 1 件): 元 (BASE) 草, 自分 (LOCAL) "),
                 qPrintable(w.view()->accessibleName()));
        // A 2 x 2 stamp from the cell left of and above the conflict.
        const QList<Qt::Key> stampAndTake{Qt::Key_Left, Qt::Key_Up,   Qt::Key_R,    Qt::Key_Right, Qt::Key_Down,
                                          Qt::Key_R,    Qt::Key_Left, Qt::Key_Up, Qt::Key_T};
        for (const Qt::Key k : stampAndTake)
            QTest::keyClick(w.view(), k);
        QCOMPARE(w.state.MapCells[16][12], 8);
        QTest::keyClick(w.view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[16][12], 7);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 1);  // the undo opened it again
        QTest::keyClick(w.view(), Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 0);
        QVERIFY2(verdict->text().contains("「解決しました」"), qPrintable(verdict->text()));
        QCOMPARE(ReadAll(merged).mid(2 * (16 + 101 * 12), 2), QByteArray("\x08\x00", 2));
    }

    // From the conflicts window: a row chosen there puts the map's cursor on
    // its conflict, and T pressed there takes its side; Enter goes to it
    // with the focus on the map.
    void conflictsWindowActsOnItsRow()
    {
        QTemporaryDir dir;
        Window w;
        w.form.startMerge(TwoConflicts(), FilePath::fromText(dir.filePath("castle.dat")));
        w.form.restoreToolWindows();
        ConflictsWindow* conflicts = w.form.conflictsWindow();
        QVERIFY(conflicts->isVisible());
        QCOMPARE(conflicts->windowTitle(), "衝突 — 残り 2 件");
        auto* list = conflicts->findChild<QTreeWidget*>("conflictList");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(w.state.CursorCol + w.state.ScrollX, 12);
        QCOMPARE(w.state.CursorRow + w.state.ScrollY, 16);
        QTest::keyClick(list, Qt::Key_T);
        QCOMPARE(w.state.MapCells[16][12], 8);
        QCOMPARE(w.state.MapCells[1][2], 5);
        QCOMPARE(conflicts->windowTitle(), "衝突 — 残り 1 件");
        QCOMPARE(list->topLevelItem(0)->data(0, Qt::AccessibleTextRole).toString(),
                 "X 2, Y 1: 衝突: 元 (BASE) 草, 自分 (LOCAL) 木箱, 相手 (REMOTE) 木");
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.state.CursorCol + w.state.ScrollX, 2);
        QCOMPARE(QApplication::focusWidget(), w.view());
    }

    // A conflict far beyond the design's scroll range, at (50,50): the view
    // reaches it, N visits it, T takes it; the saved map keeps its trailer.
    void mergeReachesTheWholeMap()
    {
        MapGrid base{}, ours{}, theirs{};
        ours[3][3] = 5;
        theirs[3][3] = 6;
        ours[50][50] = 7;
        theirs[50][50] = 8;
        QTemporaryDir dir;
        const QString merged = dir.filePath("castle.dat");
        Window w;
        w.form.startMerge(MergeMaps(&base, ours, theirs), FilePath::fromText(merged));
        QCOMPARE(w.find<QScrollBar>("scrX")->maximum(), 101 - 15);
        w.view()->setFocus();
        w.pointAt(3, 3);
        QTest::keyClick(w.view(), Qt::Key_T);
        QTest::keyClick(w.view(), Qt::Key_N);
        QCOMPARE(w.state.CursorCol + w.state.ScrollX, 50);
        QCOMPARE(w.state.CursorRow + w.state.ScrollY, 50);
        QCOMPARE(QColor(w.view()->image().pixel(w.state.CursorCol * 32, w.state.CursorRow * 32 + 10)),
                 QColor(255, 0, 255));
        QTest::keyClick(w.view(), Qt::Key_T);
        QCOMPARE(w.state.MapCells[50][50], 8);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 0);
        const QByteArray bytes = ReadAll(merged);
        QCOMPARE(bytes.size(), 20404);
        QCOMPARE(bytes.right(2), QByteArray("\x0e\x00", 2));
    }

    // A merge that brings a sixth slime: saved as it is, git is told it is
    // unresolved; 指摘を残して解決 lets it stand; mended, it is resolved.
    void mergeBroughtFindingsHoldTheMerge()
    {
        MapGrid base{}, ours{}, theirs{};
        for (int x = 0; x < 3; ++x)
            ours[5][x] = ENEMY_TILE;
        for (int x = 3; x < 6; ++x)
            theirs[5][x] = ENEMY_TILE;
        QTemporaryDir dir;
        Window w;
        w.form.startMerge(MergeMaps(&base, ours, theirs), FilePath::fromText(dir.filePath("castle.dat")));
        auto* found = w.form.conflictsWindow()->findChild<QTreeWidget*>("mergeFindingList");
        QCOMPARE(found->topLevelItemCount(), 1);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 1);
        QVERIFY(w.form.conflictsWindow()->findChild<QLabel*>("verdict")->text().contains("未解決: 指摘 1 件"));

        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.find<QAction>("keepFindings")->isChecked());
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 0);

        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        w.state.SelectedTile = 0;
        w.pointAt(5, 5);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(5, 5));
        QCOMPARE(found->topLevelItemCount(), 0);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.mergeStatus(), 0);
    }

    // Ending a merge git would be told is unresolved asks once: keep
    // editing leaves the window as it is; 未解決のまま終える ends.
    void endingAnUnresolvedMergeAsks()
    {
        QTemporaryDir dir;
        Window w;
        w.form.startMerge(TwoConflicts(), FilePath::fromText(dir.filePath("castle.dat")));
        QStringList asked;
        QString answer = "編集を続ける";
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked << box->text() + "\n" + box->informativeText();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
        });
        answering.start();
        QVERIFY(!w.form.close());
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("衝突 2 件"), qPrintable(asked[0]));
        QVERIFY(w.form.isVisible());
        answer = "未解決のまま終える";
        QVERIFY(w.form.close());
        QCOMPARE(asked.size(), 2);
    }

    // ゲームへ書き出す (Ctrl+E): the first time for a map file it asks for the
    // game's file, the block and a command; the rows go between the
    // markers, said in one line, and the command runs in the game file's
    // folder; the next time it writes at once. A block the file lacks is
    // explained, and the file stays as it was.
    void exportToGameWithCtrlE()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QByteArray game = "10 REM\r\n' zelkara:begin castle DATA \"{codes}\"\r\n' zelkara:end castle\r\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        Window w;
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        w.selectTile(7);
        w.pointAt(3, 2);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 2));

        int asked = 0;
        const ModalAnswer answering("gameExport", [&](QDialog* dialog) {
            ++asked;
            QCOMPARE(dialog->findChild<QLineEdit*>("block")->text(), "castle");
            dialog->findChild<QLineEdit*>("gameFile")->setText(d.filePath("game.bas"));
            dialog->findChild<QLineEdit*>("command")->setText("touch ran");
            dialog->accept();
        });
        QTest::keyClick(&w.form, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        const QList<QByteArray> lines = ReadAll(d.filePath("game.bas")).split('\n');
        QCOMPARE(lines.size(), 1 + 1 + 15 + 1 + 1);
        QCOMPARE(lines[4], QByteArray("DATA \"010101080101010101010101010101\"\r"));
        auto* done = w.form.findChild<QMessageBox*>("done");
        QVERIFY(done && done->isVisible() && !done->isModal());
        QCOMPARE(done->text(), QString("castle を %1 の 3–17 行に書き出しました。").arg(d.filePath("game.bas")));
        QTRY_VERIFY(QFile::exists(d.filePath("ran")));

        w.selectTile(5);
        w.pointAt(3, 2);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 2));
        QTest::keyClick(&w.form, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(asked, 1);  // remembered
        QCOMPARE(ReadAll(d.filePath("game.bas")).split('\n')[4], QByteArray("DATA \"010101060101010101010101010101\"\r"));

        const QByteArray other = "no markers here\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), other));
        MessageBoxCatcher messages;
        QTest::keyClick(&w.form, Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains("zelkara:begin castle"), qPrintable(messages.texts[0]));
        QCOMPARE(ReadAll(d.filePath("game.bas")), other);
    }

    // A tool window goes where the screen has room for it whole, so that
    // its rows read whole: beside the editor, else the other side, else
    // below, else at the screen's edge over the editor.
    void toolWindowsFitTheScreen_data()
    {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("editor");
        QTest::addColumn<QRect>("placed");
        const QSize findings(720, 300);
        QTest::newRow("room to the right") << QRect(0, 0, 1920, 1080) << QRect(10, 20, 770, 660)
                                           << QRect(QPoint(788, 20), findings);
        QTest::newRow("room to the left") << QRect(0, 0, 1920, 1080) << QRect(1100, 20, 770, 660)
                                          << QRect(QPoint(372, 20), findings);
        QTest::newRow("room below") << QRect(0, 0, 1280, 1200) << QRect(300, 0, 770, 660)
                                    << QRect(QPoint(300, 668), findings);
        QTest::newRow("1024 x 768: over the editor, whole") << QRect(0, 0, 1024, 768) << QRect(0, 0, 770, 660)
                                                            << QRect(QPoint(304, 0), findings);
        QTest::newRow("a screen narrower than the window") << QRect(0, 0, 640, 480) << QRect(0, 0, 770, 660)
                                                           << QRect(0, 0, 640, 300);
    }
    void toolWindowsFitTheScreen()
    {
        QFETCH(QRect, room);
        QFETCH(QRect, editor);
        QFETCH(QRect, placed);
        QCOMPARE(PlaceBesideIn(editor, QSize(720, 300), room), placed);
    }

    // The floor's mark at (1,1) leaves the tile readable: most of the cell
    // shows the tile's own pixels.
    void floorMarkLeavesTheTileReadable()
    {
        Window w;
        w.selectTile(7);
        w.pointAt(1, 1);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(1, 1));
        w.pointAt(9, 9);
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(w.form.findingsWindow());
        const QImage floorMarked = w.viewCell(1, 1).convertToFormat(QImage::Format_RGB32);
        const QImage tile = w.tile(7).convertToFormat(QImage::Format_RGB32);
        int same = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                same += floorMarked.pixel(x, y) == tile.pixel(x, y);
        QVERIFY2(same < 32 * 32 && same >= 32 * 32 * 85 / 100, qPrintable(QString::number(same)));
        QTest::keyClick(&w.form, Qt::Key_K, Qt::ControlModifier);  // closed again, for the next run
        QVERIFY(!w.form.findingsWindow()->isVisible());
    }

    // Ctrl+E as careful as the command: a game file typed as a relative
    // name is the one beside the map, kept with its whole path and named so;
    // a map that breaks the rules goes in only once the person says so, and
    // that answer is kept for the map.
    void exportToGameAsksAndKeeps()
    {
        QTemporaryDir d, elsewhere;
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(started); });
        const QByteArray game = "10 REM\n20 ' zelkara:begin castle\n30 ' zelkara:end castle\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        Window w;
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        w.selectTile(7);
        w.pointAt(1, 1);  // no floor at (1,1): a finding
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(1, 1));

        int dialogs = 0, questions = 0;
        QString answer = "書き出さない";
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == "gameExport") {
                ++dialogs;
                modal->findChild<QLineEdit*>("gameFile")->setText("game.bas");
                static_cast<QDialog*>(modal)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->objectName() == "exportFindings") {
                ++questions;
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == answer)
                        button->click();
            }
        });
        answering.start();
        w.find<QAction>("exportToGame")->trigger();
        QCOMPARE(dialogs, 1);
        QCOMPARE(questions, 1);
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);  // not without a word
        QCOMPARE(RememberedGameExport(d.filePath("castle.dat"))->gameFile, d.filePath("game.bas"));

        answer = "指摘を残して書き出す";
        w.find<QAction>("exportToGame")->trigger();
        QCOMPARE(questions, 2);
        QVERIFY(ReadAll(d.filePath("game.bas")).contains("0108"));
        QVERIFY(!QFile::exists(elsewhere.filePath("game.bas")));
        QTRY_VERIFY(w.form.findChild<QMessageBox*>("done"));
        QVERIFY2(w.form.findChild<QMessageBox*>("done")->text().contains(d.filePath("game.bas")),
                 qPrintable(w.form.findChild<QMessageBox*>("done")->text()));
        w.find<QAction>("exportToGame")->trigger();
        QCOMPARE(questions, 2);  // kept for this map
        QCOMPARE(dialogs, 1);
    }

    // セーブ時にゲームへも書き出す: each save of the map writes its block too,
    // as Ctrl+E does, kept for the map; turned off, a save writes the map
    // alone; a map with no file yet has nothing to keep it by.
    void exportOnSave()
    {
        QTemporaryDir d;
        const QByteArray game = "' zelkara:begin castle\n' zelkara:end castle\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        Window w;
        QAction* onSave = w.find<QAction>("exportOnSave");
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        int dialogs = 0;
        const ModalAnswer answering("gameExport", [&](QDialog* dialog) {
            ++dialogs;
            dialog->findChild<QLineEdit*>("gameFile")->setText("game.bas");
            dialog->accept();
        });
        onSave->trigger();
        QCOMPARE(dialogs, 1);
        QVERIFY(onSave->isChecked());
        QVERIFY(RememberedGameExport(d.filePath("castle.dat"))->onSave);
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);  // turned on: nothing written yet

        const auto firstRow = [&] { return QByteArray::fromStdString(ExportMapText(w.state.MapCells)).left(30); };
        w.selectTile(2);
        w.pointAt(3, 0);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(3, 0));
        QCOMPARE(w.state.MapCells[0][3], 2);
        w.find<QAction>("saveHere")->trigger();
        QVERIFY2(ReadAll(d.filePath("game.bas")).contains(firstRow()), ReadAll(d.filePath("game.bas")).constData());
        QCOMPARE(dialogs, 1);  // asked once

        onSave->trigger();
        QVERIFY(!onSave->isChecked());
        const QByteArray exported = ReadAll(d.filePath("game.bas"));
        w.pointAt(4, 0);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(4, 0));
        w.find<QAction>("saveHere")->trigger();
        QCOMPARE(ReadAll(d.filePath("game.bas")), exported);
        EditorState saved;
        QVERIFY(ReadMapFile(FilePath::fromText(d.filePath("castle.dat")), saved));
        QCOMPARE(saved.MapCells[0][4], 2);

        Window unnamed;
        MessageBoxCatcher messages;
        unnamed.find<QAction>("exportOnSave")->trigger();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(!unnamed.find<QAction>("exportOnSave")->isChecked());
    }

    // 置き換え (Ctrl+H): the tile to find from the palette's choice, the
    // count said before acting, in the map or the view; the map's cells
    // replaced as one undo step, said to a screen reader; the view's cells
    // that hold the tile marked while the window shows.
    void replaceWindowReplacesInOneStep()
    {
        Window w;
        w.state.MapCells[0][0] = w.state.MapCells[3][4] = w.state.MapCells[90][90] = 3;
        w.selectTile(3);
        w.find<QAction>("replaceTiles")->trigger();
        auto* replace = w.form.findChild<ReplaceWindow*>("replaceWindow");
        QVERIFY(replace && replace->isVisible());
        auto* count = replace->findChild<QLabel*>("count");
        QCOMPARE(count->text(), "このマップに 3 個");
        QCOMPARE(w.view()->image().pixel(4 * 32 + 24, 3 * 32 + 24), qRgb(0, 0, 0));  // marked
        QVERIFY(w.view()->image().pixel(5 * 32 + 24, 3 * 32 + 24) != qRgb(0, 0, 0));
        replace->findChild<QComboBox*>("putTile")->setCurrentIndex(7);
        replace->findChild<QComboBox*>("where")->setCurrentIndex(1);
        QCOMPARE(count->text(), "表示中のマスに 2 個");
        replace->findChild<QComboBox*>("where")->setCurrentIndex(0);

        QTest::mouseClick(replace->findChild<QPushButton*>("replace"), Qt::LeftButton);
        QCOMPARE(w.state.MapCells[0][0], 7);
        QCOMPARE(w.state.MapCells[3][4], 7);
        QCOMPARE(w.state.MapCells[90][90], 7);
        QCOMPARE(w.form.undoStack().count(), 1);
        QCOMPARE(w.form.undoStack().undoText(), "置き換え: 岩 → 大岩");
        QCOMPARE(count->text(), "このマップに 0 個");
        QVERIFY(!replace->findChild<QPushButton*>("replace")->isEnabled());
        QCOMPARE(w.form.findChild<QWidget*>("spokenLine")->accessibleName(), "3 個を置き換えました: 岩 → 大岩");
        QVERIFY(w.view()->image().pixel(4 * 32 + 24, 3 * 32 + 24) != qRgb(0, 0, 0));  // nothing left to mark

        w.form.undoStack().undo();
        QCOMPARE(w.state.MapCells[0][0], 3);
        QCOMPARE(w.state.MapCells[90][90], 3);
        QCOMPARE(count->text(), "このマップに 3 個");
        QCOMPARE(w.view()->image().pixel(4 * 32 + 24, 3 * 32 + 24), qRgb(0, 0, 0));
        replace->close();  // and the marks go with it
        QVERIFY(w.view()->image().pixel(4 * 32 + 24, 3 * 32 + 24) != qRgb(0, 0, 0));
    }

    // The map's own file named as the game's: refused with the reason, and
    // the map on disk stays a map.
    void exportNeverIntoTheMapItself()
    {
        QTemporaryDir d;
        Window w;
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        const QByteArray map = ReadAll(d.filePath("castle.dat"));
        QVERIFY(RememberGameExport(d.filePath("castle.dat"), {"castle.dat", "castle", QString()}).isEmpty());
        MessageBoxCatcher messages;
        w.find<QAction>("exportToGame")->trigger();
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts.front().contains("このマップ自身"), qPrintable(messages.texts.front()));
        QCOMPARE(ReadAll(d.filePath("castle.dat")), map);
    }

    // Another program holds the game's file: the window goes on, says that
    // it waits, and Escape ends the wait with nothing written.
    void exportWaitsForTheGameFilesTurn()
    {
        QTemporaryDir d;
        const QByteArray game = "' zelkara:begin castle\n' zelkara:end castle\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        Window w;
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(RememberGameExport(d.filePath("castle.dat"), {d.filePath("game.bas"), "castle", QString()}).isEmpty());
        QFile held(d.filePath("game.bas"));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX), 0);

        int ticks = 0;  // the event loop turns while the export waits
        QTimer ticking;
        ticking.setInterval(10);
        QObject::connect(&ticking, &QTimer::timeout, [&] {
            ++ticks;
            auto* box = w.form.findChild<QMessageBox*>("waitingForGame");
            if (box && box->isVisible() && ticks > 30) {
                QVERIFY(box->text().contains(d.filePath("game.bas")));
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        ticking.start();
        QElapsedTimer took;
        took.start();
        w.find<QAction>("exportToGame")->trigger();
        QVERIFY(ticks > 30);
        QVERIFY(took.elapsed() < 9000);  // ended by Escape, not by the wait's bound
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);
        QVERIFY(w.form.findChild<QMessageBox*>("done")->text().contains("やめました"));
    }

    // Settings that cannot be kept are said once; the export still goes. A
    // named pipe where the file would be is never opened: the window starts
    // with the defaults and says so.
    void exportSaysWhenSettingsCannotBeKept_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("a folder where the file would be") << false;
        QTest::newRow("a named pipe where the file would be") << true;
    }
    void exportSaysWhenSettingsCannotBeKept()
    {
        QFETCH(bool, pipe);
        QTemporaryDir d, own;
        // Settings of the test's own, so that no other run shares them.
        SetPersonSettingsFolder(own.path());
        const auto back = qScopeGuard([] { SetPersonSettingsFolder(QString()); });
        const QString ini = own.filePath("zelkara/zelkara.ini");
        QVERIFY(QDir().mkpath(pipe ? own.filePath("zelkara") : ini));
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        QVERIFY(WriteAll(d.filePath("game.bas"), "' zelkara:begin castle\n' zelkara:end castle\n"));
        Window w;
        const auto told = [&] {
            const auto* done = w.form.findChild<QMessageBox*>("done");
            return done ? done->text() : QString("(nothing said)");
        };
        w.form.restoreToolWindows();  // as the start does
        if (pipe)
            QVERIFY2(told().contains("既定の設定で始めます") && told().contains("FIFO"), qPrintable(told()));
        w.form.common().answerWith([&](CommonDialog::Kind) { return d.filePath("castle.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        const ModalAnswer answering("gameExport", [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("gameFile")->setText(d.filePath("game.bas"));
            dialog->accept();
        });
        w.find<QAction>("exportToGame")->trigger();
        QVERIFY2(ReadAll(d.filePath("game.bas")).contains("0101"), qPrintable(told()));
        QVERIFY2(told().contains("書き出しました") && told().contains("覚えられません"), qPrintable(told()));
        w.find<QAction>("exportToGame")->trigger();  // asked again, said no more
        QVERIFY2(told().contains("書き出しました") && !told().contains("覚えられません"), qPrintable(told()));
        QCOMPARE(QFileInfo(ini).isDir(), !pipe);  // what stood there is as it was
    }

    // The caption: "Zelkara" until the map has a file, then its name once,
    // with the mark of unsaved edits while they are. It ends with the
    // program's name, so that Qt adds it no second time, and never asks
    // for a mark it has no place for.
    void captionNamesTheMap()
    {
        QTest::failOnWarning(QRegularExpression("placeholder"));
        Window w;
        QCOMPARE(w.form.windowTitle(), "Zelkara");
        w.selectTile(6);
        w.pointAt(1, 1);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(1, 1));
        QCOMPARE(w.form.windowHandle()->title(), "Zelkara");  // a map with no file, as designed
        QTemporaryDir dir;
        w.form.common().answerWith([&](CommonDialog::Kind) { return dir.filePath("keys.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(w.form.windowHandle()->title(), "keys.dat — Zelkara");
        QVERIFY(!w.form.isWindowModified());
        w.pointAt(2, 1);
        QTest::mouseClick(w.view(), Qt::LeftButton, {}, CellCentre(2, 1));
        QVERIFY(w.form.isWindowModified());
        QCOMPARE(w.form.windowHandle()->title(), "keys.dat* — Zelkara");
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!w.form.isWindowModified());
        QCOMPARE(w.form.windowHandle()->title(), "keys.dat — Zelkara");
    }

    // The menu opens from the keyboard, Alt+M and F10, with its caption as
    // it is; Ctrl+S and Ctrl+O are セーブ and ロード.
    void menuFromTheKeys()
    {
        Window w;
        QApplication::setActiveWindow(&w.form);
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        auto* menu = w.form.findChild<QMenu*>("m1");
        for (const QKeyCombination keys : {QKeyCombination(Qt::ALT, Qt::Key_M), QKeyCombination(Qt::Key_F10)}) {
            QTest::keyClick(&w.form, keys.key(), keys.keyboardModifiers());
            QTRY_COMPARE(w.form.menuBar()->activeAction(), menu->menuAction());
            QCOMPARE(menu->title(), "メニュー");
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.form, Qt::Key_Escape);
            w.form.menuBar()->setActiveAction(nullptr);
        }
        QTemporaryDir dir;
        w.form.common().answerWith([&](CommonDialog::Kind) { return dir.filePath("keys.dat"); });
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QFileInfo(dir.filePath("keys.dat")).size(), 20404);
        w.state.MapCells[0][0] = 9;
        QTest::keyClick(&w.form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[0][0], 0);  // loaded back
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
