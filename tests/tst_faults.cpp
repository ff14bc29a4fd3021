// Faults and hostile input, each checked for what it must not lose: a save
// that the disk cuts short, loads of huge and odd files, cell values far
// outside the sheet, and broken or hostile tile sheets, whose peak memory is
// measured.
#include "fixtures.h"

#include "form1.h"
#include "map_file.h"
#include "picturebox.h"
#include "text_export.h"
#include "tilesheet.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Finished {
    bool exited = false;   // ended by itself, not by a signal
    int status = -1;       // exit status, or the signal's number negated
    long peakKiB = 0;      // peak resident memory of the program
};

// Runs a program in a folder on the offscreen platform, through peakrss; one
// still running after the grace period is stopped.
Finished RunMeasured(const QString& program, const QString& folder, double graceSeconds)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZELKARA_BUILD_DIR "/tests/peakrss"), {QString::number(graceSeconds), program});
    process.waitForFinished(60000);
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    Finished result;
    if (words.size() == 4) {
        result.exited = words[0] == "exit";
        result.status = result.exited ? words[1].toInt() : -words[1].toInt();
        result.peakKiB = words[3].toLong();
    }
    return result;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    // The disk refuses the save after 8 KiB: the old map stays byte for byte,
    // and the map in memory is unchanged.
    void saveCutShortByTheDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("castle.dat");
        EditorState old;
        old.ScrollMax = 5;
        old.MapCells[4][4] = 21;
        QVERIFY(WriteMapFile(path.toStdString(), old));
        const QByteArray before = ReadAll(path);

        int pipeFds[2];
        QCOMPARE(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child saves under a file-size limit, with the signal that
            // would kill it ignored, so that the write itself fails.
            close(pipeFds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            EditorState state;
            state.ScrollMax = 5;
            for (auto& row : state.MapCells)
                row.fill(33);
            const MapGrid cells = state.MapCells;
            const Result saved = WriteMapFile(path.toStdString(), state);
            const std::string report = (saved ? std::string("saved") : saved.message())
                + (state.MapCells == cells ? "" : " [map changed]");
            (void)!write(pipeFds[1], report.data(), report.size());
            _exit(0);
        }
        close(pipeFds[1]);
        QByteArray report;
        char buffer[512];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, n);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));

        QVERIFY2(report.startsWith("Cannot write \"" + path.toUtf8() + "\""), report.constData());
        QVERIFY2(report.contains("too large"), report.constData());
        QVERIFY2(!report.contains("[map changed]"), report.constData());
        QCOMPARE(ReadAll(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no half-written leftovers
    }

    // Long files load from their first 20,402 bytes, quickly, whatever their length.
    void hugeFileLoadsItsMap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.dat");
        EditorState saved;
        saved.ScrollMax = 5;
        saved.MapCells[100][100] = -5;
        QVERIFY(WriteMapFile(path.toStdString(), saved));
        QFile file(path);
        QVERIFY(file.resize(100 * 1024 * 1024));  // 100 MB, sparse
        EditorState loaded;
        QVERIFY(ReadMapFile(path.toStdString(), loaded));
        QCOMPARE(loaded.MapCells[100][100], -5);
    }

    // Values that no palette gives, loaded into the window: drawn as the
    // background, scrolled, painted over and exported without harm.
    void cellValuesOutsideTheSheet()
    {
        const std::int16_t values[] = {-32768, -3075, -3074, -1, 39, 3071, 3072, 32767};
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.dat");
        EditorState onDisk;
        onDisk.ScrollMax = 5;
        for (int k = 0; k < 8; ++k) {
            onDisk.MapCells[0][k] = values[k];
            onDisk.MapCells[6][6 + k] = values[k];
        }
        QVERIFY(WriteMapFile(path.toStdString(), onDisk));

        EditorState state;
        Form1 form(state, BuiltInTileSheet());
        form.Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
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

    // Zelkara2 with a hostile or broken "map.bmp": a message or a proper
    // sheet, never a crash, and a bounded peak of memory.
    void hostileSheetsStayBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("starts");  // a proper sheet: the editor runs until stopped
        QImage sheet(96, 416, QImage::Format_RGB32);
        sheet.fill(Qt::darkGreen);
        const QByteArray bmp = Encoded(sheet, "BMP");
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("truncated") << bmp.left(3000) << false;
        QTest::newRow("not an image") << QByteArray("hello") << false;
        QTest::newRow("100,000 x 100,000 header") << BmpHeader(100000, 100000) << false;
        QTest::newRow("8,192 x 8,192 header") << BmpHeader(8192, 8192) << false;
        QTest::newRow("a PNG under that name") << Encoded(sheet, "PNG") << true;
        QTest::newRow("1 x 1") << Encoded(dot, "BMP") << true;
        QTest::newRow("a proper sheet") << bmp << true;
    }

    void hostileSheetsStayBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, starts);
        QTemporaryDir dir;
        if (!bytes.isNull())
            QVERIFY(WriteAll(dir.filePath("map.bmp"), bytes));
        const Finished run = RunMeasured(QStringLiteral(ZELKARA_BUILD_DIR "/ui/Zelkara2"), dir.path(), 3);
        if (starts) {
            QCOMPARE(run.status, -SIGTERM);  // still running when stopped
        } else {
            QVERIFY(run.exited);
            QCOMPARE(run.status, 1);
        }
        qInfo("peak memory %ld KiB", run.peakKiB);
        QVERIFY(run.peakKiB > 0);
        QVERIFY2(run.peakKiB < 200 * 1024, qPrintable(QString::number(run.peakKiB)));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
