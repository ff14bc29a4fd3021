// Start-up of Zelkara2: the tile sheet "map.bmp" of the folder it is started
// in, shown in the palette and the preview; a clear message and no editor
// window when that file is missing or broken.
#include "fixtures.h"
#include "xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

const QString kZelkara2 = QStringLiteral(ZELKARA_BUILD_DIR "/ui/Zelkara2");

// A sheet of nine tiles in nine colours, three to a row.
const QRgb kTileColours[9] = {qRgb(200, 0, 0),   qRgb(0, 200, 0),   qRgb(0, 0, 200),
                              qRgb(200, 200, 0), qRgb(0, 200, 200), qRgb(200, 0, 200),
                              qRgb(90, 40, 10),  qRgb(10, 90, 40),  qRgb(40, 10, 90)};

QImage NineTiles()
{
    QImage sheet(96, 96, QImage::Format_RGB32);
    for (int t = 0; t < 9; ++t)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sheet.setPixel((t % 3) * 32 + x, (t / 3) * 32 + y, kTileColours[t]);
    return sheet;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each row: what stands as "map.bmp" in the folder Zelkara2 starts in.
    void brokenSheet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");  // "map.bmp" is a folder
        QTest::addColumn<QString>("reason");
        const QByteArray bmp = Encoded(NineTiles(), "BMP");
        QTest::newRow("missing") << QByteArray() << false << "does not exist";
        QTest::newRow("zero bytes") << QByteArray("") << false << "not an image";
        QTest::newRow("truncated") << bmp.left(bmp.size() / 2) << false << "truncated";
        QTest::newRow("text behind a bitmap signature") << QByteArray("BM this is text, not a bitmap") << false << "cannot be loaded";
        QTest::newRow("not an image") << QByteArray("plain text") << false << "not an image";
        QTest::newRow("giant header") << BmpHeader(100000, 100000) << false << "map.bmp";
        QTest::newRow("a folder") << QByteArray() << true << "directory";
    }

    void brokenSheet()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString sheet = dir.filePath("map.bmp");
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir("map.bmp"));
        else if (!bytes.isNull())
            QVERIFY(WriteAll(sheet, bytes));

        QProcess zelkara2;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        zelkara2.setProcessEnvironment(env);
        zelkara2.setWorkingDirectory(dir.path());
        QElapsedTimer took;
        took.start();
        zelkara2.start(kZelkara2, {});
        QVERIFY(zelkara2.waitForFinished(10000));
        QVERIFY(took.elapsed() < 5000);
        QCOMPARE(zelkara2.exitStatus(), QProcess::NormalExit);  // an exit, not a crash
        QVERIFY(zelkara2.exitCode() != 0);
        const QString message = QString::fromUtf8(zelkara2.readAllStandardError());
        QVERIFY2(message.contains("\"map.bmp\" in " + dir.path()), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // With a display, the message shows in a box, and no editor window appears.
    void missingSheetOnADisplay()
    {
        XSession x;
        QTemporaryDir dir;
        QProcess zelkara2;
        zelkara2.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        x.start(zelkara2, kZelkara2, dir.path());
        const QString box = x.waitForWindow("Zelkara2");
        QVERIFY2(!box.isEmpty(), "no message box appeared");
        QVERIFY(x.xdotool({"search", "--onlyvisible", "--name", "^Zelkara$"}).isEmpty());
        x.xdotool({"windowfocus", "--sync", box});
        x.xdotool({"key", "Return"});
        QVERIFY(zelkara2.waitForFinished(5000));
        QVERIFY(zelkara2.exitCode() != 0);
    }

    // A 96 x 96 sheet fills the top nine cells of the palette; the rest shows
    // the palette's background, and the preview starts with tile 0.
    void smallSheetFromTheCurrentFolder()
    {
        XSession x;
        QTemporaryDir dir;
        QVERIFY(WriteAll(dir.filePath("map.bmp"), Encoded(NineTiles(), "BMP")));
        QProcess zelkara2;
        x.start(zelkara2, kZelkara2, dir.path());  // not the program's own folder
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY2(!window.isEmpty(), "no window appeared");
        QTest::qWait(500);
        const QString shot = dir.filePath("shot.png");
        x.run(QStringLiteral(ZELKARA_BUILD_DIR "/tests/xshot"), {shot, window});
        const QImage image(shot);
        QVERIFY(!image.isNull());
        const int top = image.height() - 608;  // below the menu bar
        for (int t = 0; t < 9; ++t)
            QCOMPARE(image.pixel(512 + (t % 3) * 32 + 16, top + 8 + (t / 3) * 32 + 16), kTileColours[t]);
        const QRgb background = image.pixel(512 + 16, top + 8 + 3 * 32 + 16);
        for (int t = 0; t < 9; ++t)
            QVERIFY(background != kTileColours[t]);
        QCOMPARE(image.pixel(512 + 80, top + 8 + 400), background);
        QCOMPARE(image.pixel(320 + 16, top + 520 + 16), kTileColours[0]);  // the preview
        QCOMPARE(image.pixel(8 + 200, top + 8 + 200), kTileColours[0]);    // the view, all tile 0
        zelkara2.terminate();
        zelkara2.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
