// The open map's file changed by other programs while the window is open:
// replaced by a rename (git, Tiled), written in place (cp), deleted, written
// many times in a row; loaded where the map has no edits, merged where it
// has, conflicts listed, the save's own look when no notice came, the
// editor's own saves never taken for someone else's, and a recovered map
// saved where it belongs.
#include "formfixture.h"
#include "mapfixtures.h"

#include "files/map_file.h"
#include "model/tile_names.h"
#include "ui/conflictswindow.h"
#include "ui/recovery.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

// How another program writes a map: a new file renamed over the old one,
// or the old one's bytes written over in place.
enum class Writer { Rename, InPlace };

bool WriteAs(Writer writer, const QString& path, const MapGrid& cells)
{
    if (writer == Writer::InPlace)
        return WriteMap(path, cells);
    const QString made = path + ".new";
    return WriteMap(made, cells) && std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) == 0;
}

MapGrid Cells(std::initializer_list<std::tuple<int, int, std::int16_t>> set)
{
    MapGrid cells{};
    for (const auto& [column, row, tile] : set)
        cells[row][column] = tile;
    return cells;
}

MapGrid OnDisk(const QString& path)
{
    MapGrid cells{};
    DecodeMapFile(ReadAll(path), cells);
    return cells;
}

// The one line a change on disk is told in, while it shows.
QString Told(Form1& form)
{
    auto* box = form.findChild<QMessageBox*>("done");
    return box && box->isVisible() ? box->text() : QString();
}

constexpr int kSettled = 5000;  // the longest a loaded machine may take to see a change

class Opened : public Window {
public:
    // The window on the map at path, following its file.
    explicit Opened(const QString& map, bool follow = true) { open(map, follow); }
    // The same on castle.dat of a folder of its own, holding cells.
    explicit Opened(const MapGrid& cells, bool follow = true) : path(folder.filePath("castle.dat"))
    {
        QVERIFY(WriteMap(path, cells));
        open(path, follow);
    }

    void open(const QString& map, bool follow)
    {
        QVERIFY(form.openMap().load(FilePath::fromText(map)));
        if (follow)
            form.followMapFile();
    }

    void paint(int column, int row, int tile)
    {
        selectTile(tile);
        pointAt(column, row);
        QTest::mouseClick(view(), Qt::LeftButton, {}, CellCentre(column, row));
    }

    QTemporaryDir folder;
    const QString path;
};

} // namespace

class TestOpenMap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A map with no unsaved edits takes the change by itself, as one undo
    // step that Ctrl+Z takes back; one line says so, and the keys stay with
    // the window; the view shows the new tile.
    void unmodifiedMapReloads_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("renamed over it") << Writer::Rename;
        QTest::newRow("written in place") << Writer::InPlace;
    }
    void unmodifiedMapReloads()
    {
        QFETCH(Writer, writer);
        Opened w(Cells({{1, 1, 3}}));
        const QString& path = w.path;
        QCOMPARE(w.state.MapCells[1][1], 3);
        QVERIFY(WriteAs(writer, path, Cells({{1, 1, 3}, {2, 2, 7}})));
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[2][2], 7, kSettled);
        QCOMPARE(w.form.undoStack().undoText(), "外部の変更を読み込み");
        QVERIFY(!w.form.isWindowModified());
        QCOMPARE(w.viewCell(2, 2), w.tile(7));
        QVERIFY2(Told(w.form).contains("castle.dat") && Told(w.form).contains("読み込み直しました (1 マス)"),
                 qPrintable(Told(w.form)));
        QVERIFY(w.form.findChild<QMessageBox*>("done")->testAttribute(Qt::WA_ShowWithoutActivating));
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.state.MapCells[2][2], 0);
        QVERIFY(w.form.isWindowModified());
    }

    // With unsaved edits: the cells only the file changed come in as one
    // step, the person's stay; a cell both changed differently is a conflict
    // listed for the person, not decided. The edits are kept for a crash
    // before the merge changes them.
    void editsMergeWithTheChange()
    {
        QTemporaryDir kept;
        Opened w(MapGrid{});
        const QString& path = w.path;
        w.form.keepRecoveries(kept.path());
        w.paint(1, 1, 6);
        w.paint(3, 3, 6);
        QVERIFY(WriteAs(Writer::Rename, path, Cells({{2, 2, 9}, {3, 3, 4}})));
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[2][2], 9, kSettled);
        QCOMPARE(w.state.MapCells[1][1], 6);  // ours
        QCOMPARE(w.state.MapCells[3][3], 6);  // the conflict holds ours until decided
        QCOMPARE(w.form.undoStack().undoText(), "外部の変更をマージ");
        QVERIFY(w.form.isWindowModified());
        QVERIFY2(Told(w.form).contains("1 マスを取り込みました") && Told(w.form).contains("1 件"), qPrintable(Told(w.form)));
        // What the recovery kept is the person's map before the merge.
        MapGrid recovered{};
        QVERIFY(DecodeMapFile(ReadAll(w.form.recovery()->filePath()), recovered));
        QCOMPARE(recovered[1][1], 6);
        QCOMPARE(recovered[2][2], 0);

        ConflictsWindow* conflicts = w.form.conflictsWindow();
        QVERIFY(conflicts && conflicts->isVisible());
        auto* list = conflicts->findChild<QTreeWidget*>("conflictList");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), "3");
        QCOMPARE(list->topLevelItem(0)->text(4), QString::fromStdString(TileName(4, true)));
        // A save now would decide the conflict: asked, and refused.
        int asked = 0;
        QTimer answering;
        answering.setInterval(10);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box && box->objectName() == "saveWithConflicts") {
                ++asked;
                box->reject();
            }
        });
        answering.start();
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        QCOMPARE(OnDisk(path), Cells({{2, 2, 9}, {3, 3, 4}}));
        // T takes the file's side at the cell; the save then holds both.
        QApplication::setActiveWindow(&w.form);
        w.view()->setFocus();
        w.pointAt(3, 3);
        QTest::keyClick(w.view(), Qt::Key_T);
        QCOMPARE(w.state.MapCells[3][3], 4);
        QCOMPARE(list->topLevelItemCount(), 0);
        QTest::keyClick(w.view(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(OnDisk(path), Cells({{1, 1, 6}, {2, 2, 9}, {3, 3, 4}}));
        QVERIFY(!w.form.isWindowModified());
        QCOMPARE(asked, 1);  // nothing left to decide
    }

    // A second change while a conflict is open keeps it open, with the
    // file's new tile as its side; one the file settles the map's way goes.
    void laterChangesKeepConflictsOpen()
    {
        Opened w(MapGrid{});
        const QString& path = w.path;
        w.paint(3, 3, 6);
        w.paint(4, 4, 6);
        QVERIFY(WriteAs(Writer::Rename, path, Cells({{3, 3, 4}, {4, 4, 5}})));
        QTRY_VERIFY_WITH_TIMEOUT(w.form.conflictsWindow(), kSettled);
        auto* list = w.form.conflictsWindow()->findChild<QTreeWidget*>("conflictList");
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(WriteAs(Writer::Rename, path, Cells({{3, 3, 8}, {4, 4, 6}, {9, 9, 1}})));
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[9][9], 1, kSettled);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(4), QString::fromStdString(TileName(8, true)));
        QCOMPARE(w.state.MapCells[3][3], 6);
    }

    // The line that says what came in goes by itself: no OK to click.
    void toldLineGoesByItself()
    {
        Opened w(MapGrid{});
        w.form.showDoneFor(200);
        QVERIFY(WriteAs(Writer::Rename, w.path, Cells({{1, 1, 3}})));
        QTRY_VERIFY_WITH_TIMEOUT(!Told(w.form).isEmpty(), kSettled);
        QTRY_VERIFY_WITH_TIMEOUT(Told(w.form).isEmpty(), kSettled);
        QCOMPARE(w.state.MapCells[1][1], 3);
    }

    // The editor's own saves are never taken for someone else's change:
    // after a save and the settle, nothing was loaded or said.
    void ownSavesAreNotOutsideChanges()
    {
        Opened w(MapGrid{});
        const QString& path = w.path;
        QSignalSpy looked(&w.form.openMap(), &OpenMap::looked);
        for (int k = 0; k < 3; ++k) {
            w.paint(k, 1, 6);
            QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        }
        QVERIFY(looked.wait(kSettled));
        QCOMPARE(w.form.undoStack().count(), 4);  // the load and three strokes
        QCOMPARE(Told(w.form), QString());
        QVERIFY(!w.form.isWindowModified());
        QCOMPARE(OnDisk(path), Cells({{0, 1, 6}, {1, 1, 6}, {2, 1, 6}}));
    }

    // Following the file costs nothing while it is left alone: no timer
    // fires in the window while the map and its file are idle.
    void idleMapIsNotPolled()
    {
        Opened w(MapGrid{});
        const QString& path = w.path;
        QVERIFY(WriteAs(Writer::Rename, path, Cells({{1, 1, 3}})));
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[1][1], 3, kSettled);
        struct TimerCount : QObject {
            int fired = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                fired += event->type() == QEvent::Timer;
                return false;
            }
        } timers;
        QTest::qWait(OpenMap::SETTLE_MS);  // the settle of the change just read, and the message's naming
        qApp->installEventFilter(&timers);
        QTest::qWait(1500);
        qApp->removeEventFilter(&timers);
        QCOMPARE(timers.fired, 0);
    }

    // Other files of the map's folder written all the time (a build, a
    // screenshot tool) do not hold the map's own change off.
    void busyFolderDoesNotHoldTheChangeOff()
    {
        Opened w(MapGrid{});
        int written = 0;
        QTimer busy;
        busy.setInterval(OpenMap::SETTLE_MS / 6);
        QObject::connect(&busy, &QTimer::timeout, [&] { WriteAll(w.folder.filePath(QString("other%1.png").arg(written++)), "x"); });
        busy.start();
        QTRY_VERIFY(written >= 3);  // busy before the map changes, and all the while after
        QVERIFY(WriteAs(Writer::Rename, w.path, Cells({{1, 1, 3}})));
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[1][1], 3, kSettled);
    }

    // A script that writes the map many times in a row: one reload, one line.
    void burstOfWritesIsOneReload()
    {
        Opened w(MapGrid{});
        const QString& path = w.path;
        QSignalSpy told(&w.form.openMap(), &OpenMap::told);
        for (int k = 1; k <= 20; ++k) {
            QVERIFY(WriteAs(k % 2 ? Writer::Rename : Writer::InPlace, path, Cells({{k % 15, 0, std::int16_t(k)}})));
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.state.MapCells[0][5], 20, kSettled);
        QTest::qWait(OpenMap::SETTLE_MS * 2);
        QCOMPARE(told.count(), 1);
        QCOMPARE(w.form.undoStack().count(), 2);  // the load and the reload
    }

    // Deleted while open: said once, the map stays and is unsaved, and
    // Ctrl+S writes it back where it was.
    void deletedMapIsKeptAndWrittenBack()
    {
        Opened w(Cells({{1, 1, 3}}));
        const QString& path = w.path;
        QSignalSpy told(&w.form.openMap(), &OpenMap::told);
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, kSettled);
        QVERIFY2(Told(w.form).contains("消えたか、移されました"), qPrintable(Told(w.form)));
        QVERIFY(w.form.isWindowModified());
        QCOMPARE(w.state.MapCells[1][1], 3);
        QTest::qWait(OpenMap::SETTLE_MS * 2);
        QCOMPARE(told.count(), 1);
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(OnDisk(path), Cells({{1, 1, 3}}));
        QVERIFY(!w.form.isWindowModified());
    }

    // No notice came (a file system without them, or not yet): the save
    // looks at the file itself. A change it can merge cleanly is kept in
    // the saved file with the person's cells; one with a conflict is merged
    // and listed, and nothing is written over it.
    void saveMergesAChangeItWasNotTold_data()
    {
        QTest::addColumn<bool>("conflict");
        QTest::newRow("cells apart") << false;
        QTest::newRow("the same cell") << true;
    }
    void saveMergesAChangeItWasNotTold()
    {
        QFETCH(bool, conflict);
        Opened w(MapGrid{}, false);
        const QString& path = w.path;
        w.paint(1, 1, 6);
        const MapGrid theirs = conflict ? Cells({{1, 1, 4}}) : Cells({{5, 5, 4}});
        QVERIFY(WriteAs(Writer::InPlace, path, theirs));
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        if (conflict) {
            QCOMPARE(OnDisk(path), theirs);
            QVERIFY(w.form.conflictsWindow() && w.form.conflictsWindow()->isVisible());
            QVERIFY2(Told(w.form).contains("保存しませんでした"), qPrintable(Told(w.form)));
            QVERIFY(w.form.isWindowModified());
        } else {
            QCOMPARE(OnDisk(path), Cells({{1, 1, 6}, {5, 5, 4}}));
            QVERIFY(!w.form.isWindowModified());
        }
    }

    // A load undone gives the map back its own file too: Ctrl+S then writes
    // the first map's cells into the first map's file, never into the one
    // loaded after it.
    void undoneLoadBelongsToItsFile()
    {
        QTemporaryDir dir;
        const QString castle = dir.filePath("castle.dat"), forest = dir.filePath("forest.dat");
        QVERIFY(WriteMap(castle, Cells({{1, 1, 3}})));
        QVERIFY(WriteMap(forest, Cells({{2, 2, 4}})));
        Opened w(castle);
        w.paint(5, 5, 6);
        QVERIFY(w.form.openMap().load(FilePath::fromText(forest)));
        QCOMPARE(w.form.windowTitle(), "forest.dat[*] — Zelkara");
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.form.windowTitle(), "castle.dat[*] — Zelkara");
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(OnDisk(castle), Cells({{1, 1, 3}, {5, 5, 6}}));
        QCOMPARE(OnDisk(forest), Cells({{2, 2, 4}}));
        QTest::keyClick(&w.form, Qt::Key_Y, Qt::ControlModifier);  // the load again
        QCOMPARE(w.form.windowTitle(), "forest.dat[*] — Zelkara");
        QCOMPARE(w.state.MapCells[2][2], 4);
    }

    // A recovered map keeps its name: the caption names it, and Ctrl+S
    // saves there with no dialog.
    void recoveredMapKeepsItsName()
    {
        QTemporaryDir dir, kept;
        const QString path = dir.filePath("forest.dat");
        QVERIFY(WriteMap(path, MapGrid{}));
        {
            Opened earlier(path, false);
            earlier.form.keepRecoveries(kept.path());
            earlier.paint(2, 2, 6);
        }
        Window later;
        later.form.keepRecoveries(kept.path());
        const QString elsewhere = dir.filePath("other.dat");
        later.form.common().answerWith([&](CommonDialog::Kind) { return elsewhere; });
        later.find<QAction>("restore")->trigger();
        QCOMPARE(later.state.MapCells[2][2], 6);
        QCOMPARE(later.form.windowTitle(), "forest.dat[*] — Zelkara");
        QVERIFY(later.form.isWindowModified());
        QTest::keyClick(&later.form, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(OnDisk(path), Cells({{2, 2, 6}}));
        QVERIFY(!QFile::exists(elsewhere));  // no dialog was asked
    }

    // Another map's edits open in place of the open map's unsaved edits
    // only once the person says so: 開かない leaves the map, its edits and
    // the recovery as they were; 開く opens forest.dat's name with its
    // cells, and undone, castle.dat's edits come back under their name.
    void anotherMapsEditsAskFirst()
    {
        QTemporaryDir dir, kept;
        const QString castle = dir.filePath("castle.dat"), forest = dir.filePath("forest.dat");
        QVERIFY(WriteMap(castle, MapGrid{}));
        QVERIFY(WriteMap(forest, MapGrid{}));
        {
            Opened earlier(forest, false);
            earlier.form.keepRecoveries(kept.path());
            earlier.paint(2, 2, 6);
        }
        {
            Window unnamed;  // a second run, so that the chooser shows
            unnamed.form.keepRecoveries(kept.path());
            unnamed.selectTile(9);
            unnamed.pointAt(4, 4);
            QTest::mouseClick(unnamed.view(), Qt::LeftButton, {}, CellCentre(4, 4));
        }
        Opened open(castle, false);
        open.form.keepRecoveries(kept.path());
        open.paint(1, 1, 3);
        const ModalAnswer choosing("recoveryChooser", [](QDialog* chooser) {
            auto* list = chooser->findChild<QListWidget*>("recoveries");
            for (int k = 0; k < list->count(); ++k)
                if (list->item(k)->text().contains("forest.dat"))
                    list->setCurrentRow(k);
            chooser->accept();
        });
        QString answer = "開かない";
        int asked = 0;
        const ModalAnswer answering("restoreOverEdits", [&](QDialog* dialog) {
            ++asked;
            auto* box = static_cast<QMessageBox*>(dialog);
            QVERIFY2(box->text().contains("forest.dat"), qPrintable(box->text()));
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
        });
        open.find<QAction>("restore")->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(open.form.windowTitle(), "castle.dat[*] — Zelkara");
        QCOMPARE(open.state.MapCells[1][1], 3);
        QCOMPARE(open.state.MapCells[2][2], 0);
        emit open.find<QMenu>("m1")->aboutToShow();
        QCOMPARE(open.find<QAction>("restore")->text(), "前回の編集を戻す (2)");  // still there

        answer = "開く";
        open.find<QAction>("restore")->trigger();
        QCOMPARE(asked, 2);
        QCOMPARE(open.form.windowTitle(), "forest.dat[*] — Zelkara");
        QCOMPARE(open.state.MapCells[2][2], 6);
        QCOMPARE(open.state.MapCells[1][1], 0);
        // Said to a screen reader, with the map it came from.
        QCOMPARE(open.form.findChild<QWidget*>("spokenLine")->accessibleName(), "前回の編集を戻しました: forest.dat");
        open.form.undoStack().undo();
        QCOMPARE(open.form.windowTitle(), "castle.dat[*] — Zelkara");
        QCOMPARE(open.state.MapCells[1][1], 3);
    }
};

QTEST_MAIN(TestOpenMap)
#include "tst_openmap.moc"
