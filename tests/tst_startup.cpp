// Start-up of Zelkara2: the tile sheet "map.bmp" of the folder it is started
// in, shown in the palette and the preview; a clear message and no editor
// window when that file is missing, broken or hostile, with its peak memory
// measured either way.
#include "fixtures.h"
#include "processes.h"
#include "xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <sys/stat.h>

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

struct Finished {
    bool exited = false;   // ended by itself, not by a signal
    int status = -1;       // exit status, or the signal's number negated
    long peakKiB = 0;      // peak resident memory of the program
};

// Runs a command in a folder on the offscreen platform, through peakrss,
// with its standard error to a file; an editor that starts is stopped once
// it has drawn its first frame, when it makes its recovery folder (in
// stateHome), and one that neither starts nor ends within a minute is
// stopped too.
Finished RunMeasured(const QStringList& command, const QString& folder, const QString& errorFile,
                     const QString& stateHome)
{
    const QStringList stopWhen{QStringLiteral("--stop-when"), stateHome + QStringLiteral("/zelkara")};
    const Ran ran = RunProgram(QStringLiteral(ZELKARA_BUILD_DIR "/tests/peakrss"),
                               QStringList{QStringLiteral("60")} + stopWhen + command, folder,
                               [&](QProcess& process, QProcessEnvironment& env) {
                                   env.insert("QT_QPA_PLATFORM", "offscreen");
                                   env.insert("XDG_STATE_HOME", stateHome);
                                   env.insert("XDG_CONFIG_HOME", stateHome + "/config");
                                   process.setStandardErrorFile(errorFile);
                               });
    const QList<QByteArray> words = ran.out.simplified().split(' ');
    Finished result;
    if (words.size() == 4) {
        result.exited = words[0] == "exit";
        result.status = result.exited ? words[1].toInt() : -words[1].toInt();
        result.peakKiB = words[3].toLong();
    }
    return result;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Each row: what stands as "map.bmp" in the folder Zelkara2 starts in.
    // A broken sheet ends it at once with a message naming the file, the
    // folder and what is wrong; a usable one starts the editor. Either way its
    // memory stays bounded.
    void sheetAtStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");    // "file", "missing", "folder", "fifo", "link", "upper case", "deleted folder"
        QTest::addColumn<QString>("reason");  // empty: the editor starts
        const QByteArray bmp = Encoded(NineTiles(), "BMP");
        QByteArray noLength = bmp;  // a header that gives no file length, cut off
        qToLittleEndian<quint32>(0, noLength.data() + 2);
        noLength.truncate(bmp.size() / 2);
        QImage large(4200, 4200, QImage::Format_Indexed8);
        large.setColorTable({qRgb(0, 90, 0)});
        large.fill(0);
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QImage sheet(96, 416, QImage::Format_RGB32);
        sheet.fill(Qt::darkGreen);

        QTest::newRow("missing") << QByteArray() << "missing" << "ありません";
        QTest::newRow("only MAP.BMP") << bmp << "upper case" << "「MAP.BMP」はありますが、ファイル名の大文字と小文字は区別されます";
        QTest::newRow("zero bytes") << QByteArray("") << "file" << "読み込める画像ではありません";
        QTest::newRow("truncated") << bmp.left(bmp.size() / 2) << "file" << "途中で切れています";
        QTest::newRow("cut off, no length in the header") << noLength << "file" << "途中で切れています";
        QTest::newRow("text behind a bitmap signature") << QByteArray("BM this is text, not a bitmap") << "file"
                                                        << "ロードできません";
        QTest::newRow("not an image") << QByteArray("plain text") << "file" << "読み込める画像ではありません";
        QTest::newRow("100,000 x 100,000 header") << BmpHeader(100000, 100000) << "file" << "大きすぎます";
        QTest::newRow("20,000 x 20,000 header") << BmpHeader(20000, 20000) << "file" << "大きすぎます";
        QTest::newRow("8,192 x 8,192 header") << BmpHeader(8192, 8192) << "file" << "大きすぎます";
        QTest::newRow("valid, 4200 x 4200") << Encoded(large, "BMP") << "file" << "全体で 16,777,216 ピクセル";
        // A small file of 16 bits a channel, decoded at 8 bytes a pixel.
        QImage deep(4096, 4096, QImage::Format_RGBA64);
        deep.fill(Qt::darkGreen);
        QTest::newRow("16 bits a channel, 4096 x 4096") << Encoded(deep, "PNG") << "file" << "1 ピクセル 64 ビットでは";
        QTest::newRow("a folder") << QByteArray() << "folder" << "フォルダーです";
        QTest::newRow("a named pipe") << QByteArray() << "fifo" << "名前付きパイプ";
        QTest::newRow("a link to /dev/zero") << QByteArray() << "link" << "キャラクターデバイス";
        QTest::newRow("started in a deleted folder") << bmp << "deleted folder" << "もう存在しません";
        QTest::newRow("a PNG under that name") << Encoded(sheet, "PNG") << "file" << "";
        QTest::newRow("1 x 1") << Encoded(dot, "BMP") << "file" << "";
        QTest::newRow("a proper sheet") << bmp << "file" << "";
    }

    void sheetAtStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath("start");
        QVERIFY(QDir(dir.path()).mkdir("start"));
        const QString sheet = folder + "/map.bmp";
        const QByteArray native = QFile::encodeName(sheet);
        if (kind == "file" || kind == "deleted folder")
            QVERIFY(WriteAll(sheet, bytes));
        else if (kind == "upper case")
            QVERIFY(WriteAll(folder + "/MAP.BMP", bytes));
        else if (kind == "folder")
            QVERIFY(QDir(folder).mkdir("map.bmp"));
        else if (kind == "fifo")
            QCOMPARE(mkfifo(native.constData(), 0600), 0);
        else if (kind == "link")
            QVERIFY(QFile::link("/dev/zero", sheet));

        // Started through a shell that deletes the folder it stands in first.
        const QStringList command = kind == "deleted folder"
            ? QStringList{"/bin/sh", "-c", "cd \"$1\" && rm -r \"$1\" && exec \"$2\"", "sh", folder, kZelkara2}
            : QStringList{kZelkara2};
        QElapsedTimer took;
        took.start();
        const Finished run = RunMeasured(command, folder, dir.filePath("stderr.txt"), dir.filePath("state"));
        const QString message = QString::fromUtf8(ReadAll(dir.filePath("stderr.txt")));
        qInfo("peak memory %ld KiB", run.peakKiB);
        QVERIFY(run.peakKiB > 0);
        QVERIFY2(run.peakKiB < 200 * 1024, qPrintable(QString::number(run.peakKiB)));
        if (reason.isEmpty()) {
            QCOMPARE(run.status, -SIGTERM);  // up and running when stopped
            QVERIFY(QFileInfo(dir.filePath("state/zelkara")).isDir());
            return;
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("state/zelkara")));
        QVERIFY(took.elapsed() < 5000);
        QVERIFY(run.exited);  // an exit, not a crash
        QCOMPARE(run.status, 1);
        // In Japanese, as the window is: the folder, the file and the reason.
        QVERIFY2(message.contains("タイルシート「map.bmp」がないため起動できません"), qPrintable(message));
        if (kind != "deleted folder")
            QVERIFY2(message.contains(folder + " のタイルシート「map.bmp」"), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }

    // Without a display either program says so in one line and ends, where
    // Qt alone would abort: no variable names one, or the one named cannot
    // be reached (a stale variable after ssh, a closed session).
    void noDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("missing");
        QTest::newRow("Zelkara") << "Zelkara" << QStringList{} << "DISPLAY も WAYLAND_DISPLAY も設定されていません";
        QTest::newRow("Zelkara2") << "Zelkara2" << QStringList{} << "DISPLAY も WAYLAND_DISPLAY も設定されていません";
        QTest::newRow("Zelkara on xcb") << "Zelkara" << QStringList{"QT_QPA_PLATFORM=xcb"} << "DISPLAY が設定されていません";
        for (const char* program : {"Zelkara", "Zelkara2"}) {
            QTest::addRow("%s, DISPLAY names no server", program)
                << program << QStringList{"DISPLAY=:79"}
                << "DISPLAY の X ディスプレイ「:79」に接続できません (could not connect to display :79)";
            QTest::addRow("%s on wayland, WAYLAND_DISPLAY names no compositor", program)
                << program << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nowhere-79"}
                << "WAYLAND_DISPLAY の Wayland ディスプレイ「nowhere-79」に接続できません";
        }
        // What is said is what Qt tried: the platform named, X11 where
        // WAYLAND_DISPLAY alone is set outside a Wayland session, both in one.
        QTest::newRow("a platform that is not there") << "Zelkara" << QStringList{"DISPLAY=:79", "QT_QPA_PLATFORM=bogus"}
                                                     << "QT_QPA_PLATFORM のプラットフォーム「bogus」は使えません";
        QTest::newRow("WAYLAND_DISPLAY alone") << "Zelkara" << QStringList{"WAYLAND_DISPLAY=nowhere-79"}
                                              << "DISPLAY が設定されていません (WAYLAND_DISPLAY は設定されていますが";
        QTest::newRow("a Wayland session") << "Zelkara" << QStringList{"WAYLAND_DISPLAY=nowhere-79", "XDG_SESSION_TYPE=wayland"}
                                          << "WAYLAND_DISPLAY の Wayland ディスプレイ「nowhere-79」に接続できません。また、DISPLAY が設定されていません";
    }

    void noDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, variables);
        QFETCH(QString, missing);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_RUNTIME_DIR", QDir::tempPath());
        for (const QString& variable : variables)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZELKARA_BUILD_DIR "/ui/") + program, {});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        const QString expected = program + ": エディタにはグラフィカルなディスプレイが必要ですが、" + missing;
        QVERIFY2(said.startsWith(expected) && said.endsWith("。\n") && said.count('\n') == 1, qPrintable(said));
    }

    // A display that answers and then breaks the connection while the
    // application is made (a server that dies, a relay that drops) is said
    // in the one line too, where Qt would end the program with a word of
    // Xlib's alone.
    void displayThatBreaksOff()
    {
        XSession x;
        QVERIFY(x.running());
        // A relay in front of the real server, which drops both sides once
        // the server has sent its first few thousand bytes.
        const QString relayDisplay = QStringLiteral(":%1").arg(7000 + getpid() % 1000);
        const QString relayPath = "/tmp/.X11-unix/X" + relayDisplay.mid(1);
        QLocalServer::removeServer(relayPath);
        QLocalServer relay;
        QVERIFY(relay.listen(relayPath));
        auto removeRelay = qScopeGuard([&] { relay.close(); });
        QObject::connect(&relay, &QLocalServer::newConnection, &relay, [&] {
            QLocalSocket* client = relay.nextPendingConnection();
            auto* server = new QLocalSocket(client);
            auto* forwarded = new qint64(0);
            QObject::connect(client, &QObject::destroyed, [forwarded] { delete forwarded; });
            server->connectToServer("/tmp/.X11-unix/X" + x.display().mid(1));
            QObject::connect(client, &QLocalSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
            QObject::connect(server, &QLocalSocket::readyRead, client, [client, server, forwarded] {
                const QByteArray bytes = server->readAll();
                client->write(bytes);
                client->flush();
                if ((*forwarded += bytes.size()) > 4000) {
                    server->abort();
                    client->abort();
                }
            });
        });
        QProcess process;
        QProcessEnvironment env = x.environment();
        env.insert("DISPLAY", relayDisplay);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZELKARA_BUILD_DIR "/ui/Zelkara"), {});
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(process.exitCode(), 1);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(said.contains("Zelkara: エディタにはグラフィカルなディスプレイが必要ですが、DISPLAY の X ディスプレイ「" + relayDisplay
                               + "」との接続が切れました"),
                 qPrintable(said));
    }

    // The command line of both programs: --help and --version answer
    // without a display, anything else than one map is a usage error.
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // the start of what it prints
        for (const char* program : {"Zelkara", "Zelkara2"}) {
            const QString name = QString::fromLatin1(program);
            QTest::addRow("%s --help", program) << name << QStringList{"--help"} << 0 << "Usage: " + name + " [MAP]\n";
            QTest::addRow("%s --version", program) << name << QStringList{"--version"} << 0 << name + " " ZELKARA_VERSION_TEXT "\n";
            QTest::addRow("%s -x", program) << name << QStringList{"-x"} << 2 << name + ": unknown option \"-x\"\n";
            QTest::addRow("%s two maps", program) << name << QStringList{"a.dat", "b.dat"} << 2
                                                  << name + ": one map at a time\n";
            QTest::addRow("%s empty name", program) << name << QStringList{""} << 2 << name + ": an empty map name\n";
        }
    }

    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const Ran ran = RunProgram(QStringLiteral(ZELKARA_BUILD_DIR "/ui/") + program, arguments, {},
                                   [](QProcess&, QProcessEnvironment& env) {
                                       env.remove("DISPLAY");
                                       env.remove("WAYLAND_DISPLAY");
                                   });
        QCOMPARE(ran.status, status);
        const QString printed = status == 0 ? ran.printed() : ran.err;
        QVERIFY2(printed.startsWith(said), qPrintable(printed));
        QVERIFY((status == 0 ? ran.err : ran.printed()).isEmpty());
    }

    // A save past the file-size limit fails as on a full disk: both editors
    // ignore the signal that would otherwise end them in the middle of it,
    // with the map unsaved. (The save's own failure and kept file are tested
    // with the writer.)
    void fileSizeLimitEndsNoEditor()
    {
        QTemporaryDir dir;
        QVERIFY(NineTiles().save(dir.filePath("map.bmp"), "BMP"));
        for (const char* program : {"Zelkara", "Zelkara2"}) {
            QProcess editor;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            editor.setProcessEnvironment(env);
            editor.setWorkingDirectory(dir.path());
            editor.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
            editor.start(QStringLiteral(ZELKARA_BUILD_DIR "/ui/") + program, {});
            QVERIFY(editor.waitForStarted());
            const QString status = QStringLiteral("/proc/%1/status").arg(editor.processId());
            auto ignored = [&] {
                QFile file(status);
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (line.startsWith("SigIgn:"))
                        return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1) != 0;
                return false;
            };
            QVERIFY2(QTest::qWaitFor(ignored, 10000), program);
            editor.kill();
            editor.waitForFinished();
        }
    }

    // An answer that cannot be written is a failure, said on standard error.
    void answerToAFullDisk()
    {
        for (const char* program : {"Zelkara", "Zelkara2"}) {
            const Ran ran = RunProgram(QStringLiteral(ZELKARA_BUILD_DIR "/ui/") + program, {"--help"}, {},
                                       [](QProcess& p, QProcessEnvironment&) { p.setStandardOutputFile("/dev/full"); });
            QCOMPARE(ran.status, 1);
            QVERIFY2(ran.err.contains(QStringLiteral("%1: cannot write to standard output: No space left on device").arg(program)),
                     qPrintable(ran.err));
        }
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

    // From its menu entry (in the home folder, no map.bmp there) Zelkara2
    // asks for the sheet's folder and starts there; cancelled, it ends as
    // it does from a terminal. A picture "Open with" gives is the sheet of its
    // folder.
    void sheetFromTheMenuEntry()
    {
        XSession x({"-noreset"});
        QTemporaryDir home, sheets;
        QVERIFY(NineTiles().save(sheets.filePath("map.bmp"), "BMP"));
        for (const bool cancel : {false, true}) {
            QProcess zelkara2;
            x.start(zelkara2, kZelkara2, home.path(), {"--ask-for-sheet"});
            const QString dialog = x.waitForWindow("map.bmp のあるフォルダを選んでください");
            QVERIFY2(!dialog.isEmpty(), "no folder dialog appeared");
            x.xdotool({"windowfocus", "--sync", dialog});
            if (cancel) {
                x.xdotool({"key", "Escape"});
                const QString box = x.waitForWindow("Zelkara2");
                QVERIFY2(!box.isEmpty(), "no message box appeared");
                x.xdotool({"windowfocus", "--sync", box});
                x.xdotool({"key", "Return"});
                QVERIFY(zelkara2.waitForFinished(5000));
                QVERIFY(zelkara2.exitCode() != 0);
            } else {
                // Typed again until the dialog takes it: keys sent before
                // its field is ready for them do nothing.
                QString editor;
                for (int attempt = 0; attempt < 5 && editor.isEmpty(); ++attempt) {
                    x.xdotool({"windowfocus", "--sync", dialog});
                    x.xdotool({"key", "ctrl+a"});
                    x.xdotool({"type", "--delay", "10", sheets.path()});
                    x.xdotool({"key", "Return"});
                    editor = x.waitForWindow("Zelkara", 3000);
                }
                QVERIFY2(!editor.isEmpty(), "no editor appeared");
                zelkara2.terminate();
                QVERIFY(zelkara2.waitForFinished(5000));
            }
        }
        QProcess opened;
        x.start(opened, kZelkara2, home.path(), {"--ask-for-sheet", sheets.filePath("map.bmp")});
        QVERIFY2(!x.waitForWindow("Zelkara").isEmpty(), "no editor appeared for the picture");
        opened.terminate();
        QVERIFY(opened.waitForFinished(5000));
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
        // Shot until the first frame is on the screen: the first tile's colour.
        const QString shot = dir.filePath("shot.png");
        QImage image;
        const auto painted = [&] {
            x.run(QStringLiteral(ZELKARA_BUILD_DIR "/tests/xshot"), {shot, window});
            image = QImage(shot);
            return !image.isNull() && image.pixel(8 + 200, image.height() - 608 + 8 + 200) == kTileColours[0];
        };
        QVERIFY(QTest::qWaitFor(painted, 5000));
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

    // Under a Wayland compositor both programs show their window: a toplevel
    // with the editor's title, its size, and a drawn buffer committed to it.
    void windowOnWayland_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Zelkara") << "Zelkara";
        QTest::newRow("Zelkara2") << "Zelkara2";
    }

    void windowOnWayland()
    {
        QFETCH(QString, program);
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("WAYLAND_DISPLAY", "zelkara-test");
        QProcess weston;
        weston.setProcessEnvironment(env);
        weston.setStandardOutputFile(QProcess::nullDevice());
        weston.setStandardErrorFile(QProcess::nullDevice());
        weston.start("weston", {"--backend=headless-backend.so", "--socket=zelkara-test", "--idle-time=0"});
        QVERIFY2(weston.waitForStarted(5000), "weston, from packages.txt, is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("zelkara-test")), 10000);

        QTemporaryDir folder;
        QVERIFY(WriteAll(folder.filePath("map.bmp"), Encoded(NineTiles(), "BMP")));
        QProcess editor;
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("WAYLAND_DEBUG", "client");
        editor.setProcessEnvironment(env);
        editor.setWorkingDirectory(folder.path());
        editor.start(QStringLiteral(ZELKARA_BUILD_DIR "/ui/") + program, {});
        QByteArray said;
        auto shown = [&] {
            said += editor.readAllStandardError();
            const qsizetype titled = said.indexOf("set_title(\"Zelkara\")");
            const qsizetype attached = said.indexOf(".attach(wl_buffer@", titled);
            return titled >= 0 && attached >= 0 && said.indexOf(".commit()", attached) >= 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 15000);
        QVERIFY(said.contains("xdg_toplevel@") && said.contains("set_min_size(752, 626)"));
        QVERIFY(!said.contains("No shell integration"));
        QCOMPARE(editor.state(), QProcess::Running);
        editor.terminate();
        editor.waitForFinished(5000);
        weston.terminate();
        weston.waitForFinished(5000);
    }

    // The running Zelkara2 shows its map.bmp again as the artist saves it,
    // in place or by rename; a broken one keeps the sheet it has.
    void sheetFollowsItsArtist()
    {
        XSession x;
        QTemporaryDir dir;
        const QString sheet = dir.filePath("map.bmp");
        QVERIFY(WriteAll(sheet, Encoded(NineTiles(), "BMP")));
        QProcess zelkara2;
        x.start(zelkara2, kZelkara2, dir.path());
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY2(!window.isEmpty(), "no window appeared");
        auto paletteColour = [&] {
            const QString shot = dir.filePath("shot.png");
            x.run(QStringLiteral(ZELKARA_BUILD_DIR "/tests/xshot"), {shot, window});
            const QImage image(shot);
            return image.isNull() ? QRgb(0) : image.pixel(512 + 16, image.height() - 608 + 8 + 16);
        };
        QTRY_COMPARE_WITH_TIMEOUT(paletteColour(), kTileColours[0], 5000);
        auto sheetOf = [](QRgb colour) {
            QImage image(96, 96, QImage::Format_RGB32);
            image.fill(colour);
            return Encoded(image, "BMP");
        };
        QVERIFY(WriteAll(sheet, sheetOf(qRgb(30, 60, 90))));  // in place
        QTRY_COMPARE_WITH_TIMEOUT(paletteColour(), qRgb(30, 60, 90), 3000);
        QVERIFY(WriteAll(dir.filePath("new.bmp"), sheetOf(qRgb(90, 60, 30))));
        QVERIFY(QFile::remove(sheet) && QFile::rename(dir.filePath("new.bmp"), sheet));  // by rename
        QTRY_COMPARE_WITH_TIMEOUT(paletteColour(), qRgb(90, 60, 30), 3000);
        QVERIFY(WriteAll(sheet, sheetOf(qRgb(1, 2, 3)).left(80)));  // cut off
        // Looked at: the window says it keeps the sheet it has, in a box of
        // its own title beside it.
        QTRY_COMPARE_WITH_TIMEOUT(x.xdotool({"search", "--onlyvisible", "--name", "^Zelkara$"}).split('\n').size(), 2, 5000);
        QCOMPARE(paletteColour(), qRgb(90, 60, 30));
        QCOMPARE(zelkara2.state(), QProcess::Running);
        zelkara2.terminate();
        zelkara2.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
