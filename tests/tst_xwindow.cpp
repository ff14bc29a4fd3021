// Zelkara as a person uses it, in a real X window on a virtual display:
// paint with the mouse, save through the real file dialog by typing a path,
// check the saved bytes; quit by the button and by closing the window.
#include "xsession.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

const QString kBuild = QStringLiteral(ZELKARA_BUILD_DIR);

// Client-area coordinates to window coordinates: the menu bar lies above the
// 752 x 608 client area.
QStringList At(const QRect& window, int x, int y)
{
    const int menuBar = window.height() - 608;
    return {QString::number(x), QString::number(y + menuBar)};
}

} // namespace

class TestXWindow : public QObject {
    Q_OBJECT

private slots:
    void paintSaveAndQuit()
    {
        XSession x;
        QVERIFY(x.running());
        QTemporaryDir dir;
        QProcess zelkara;
        x.start(zelkara, kBuild + "/ui/Zelkara", dir.path());
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const QRect frame = x.geometry(window);
        QCOMPARE(frame.width(), 752);

        auto move = [&](int cx, int cy) { x.xdotool(QStringList{"mousemove", "--window", window} + At(frame, cx, cy)); };
        // Tile 7 (sheet row 2, column 1) from the palette at (512, 8).
        move(512 + 48, 8 + 80);
        x.xdotool({"click", "1"});
        // A drag along map row 3 from column 2 to column 5 of the view at (8, 8).
        move(8 + 2 * 32 + 16, 8 + 3 * 32 + 16);
        x.xdotool({"mousedown", "1"});
        for (int column = 3; column <= 5; ++column)
            move(8 + column * 32 + 16, 8 + 3 * 32 + 16);
        x.xdotool({"mouseup", "1"});

        // Save: the button opens the dialog, the path is typed into it.
        const QString path = dir.filePath("painted.dat");
        move(8 + 28, 512 + 12);
        x.xdotool({"click", "1"});
        const QString dialog = x.waitForWindow("セーブ");
        QVERIFY2(!dialog.isEmpty(), "no save dialog appeared");
        QTest::qWait(300);
        x.xdotool({"type", "--delay", "10", path});
        x.xdotool({"key", "Return"});
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), 20404, 10000);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        auto cell = [&](int row, int column) {
            return qFromLittleEndian<qint16>(bytes.constData() + 2 * (row + 101 * column));
        };
        QCOMPARE(cell(3, 2), 0);  // the press alone paints nothing
        for (int column = 3; column <= 5; ++column)
            QCOMPARE(cell(3, column), 7);
        QCOMPARE(cell(4, 4), 0);

        // 終了 ends the program at once.
        move(8 + 28, 576 + 12);
        x.xdotool({"click", "1"});
        QVERIFY(zelkara.waitForFinished(5000));
        QCOMPARE(zelkara.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zelkara.exitCode(), 0);
    }

    void closingTheWindowEndsTheProgram()
    {
        XSession x;
        QTemporaryDir dir;
        QProcess zelkara;
        x.start(zelkara, kBuild + "/ui/Zelkara", dir.path());
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY(!window.isEmpty());
        x.run(kBuild + "/tests/xclose", {window});
        QVERIFY(zelkara.waitForFinished(5000));
        QCOMPARE(zelkara.exitCode(), 0);
        QVERIFY(QDir(dir.path()).isEmpty());  // nothing is written at the end
    }
};

QTEST_GUILESS_MAIN(TestXWindow)
#include "tst_xwindow.moc"
