// Zelkara as a person uses it, in a real X window on a virtual display:
// paint with the mouse, save through the real file dialog by typing a path,
// check the saved bytes; undo and redo, the wheel, Tab and the arrow keys
// with real keys and wheel clicks; copy the export through the real
// clipboard; quit by the button and by closing the window.
#include "fixtures.h"
#include "xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <tuple>
#include <functional>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString kBuild = QStringLiteral(ZELKARA_BUILD_DIR);

// A session bus of the test's own with the accessibility bus on it, as a
// desktop session starts them, on the display of x: what a screen reader
// reads the programs through. environment() is for the programs started.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const XSession& x)
    {
        QDir(m_dir.path()).mkdir("run");
        QFile::setPermissions(m_dir.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = x.environment();
        m_env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        m_env.insert("XDG_STATE_HOME", m_dir.filePath("state"));
        m_bus.setProcessEnvironment(m_env);
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_bus.waitForReadyRead(10000))
            return;
        m_env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(m_bus.readLine()).trimmed());
        m_env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        QProcess launch;
        launch.setProcessEnvironment(m_env);
        launch.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"});
        m_ready = launch.waitForFinished(10000) && launch.exitCode() == 0;
    }
    ~AccessibilityBus()
    {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool ready() const { return m_ready; }
    const QProcessEnvironment& environment() const { return m_env; }
    // The editor started in folder, on the display and the bus.
    void startEditor(QProcess& zelkara, const QString& folder, const QStringList& arguments = {}) const
    {
        zelkara.setProcessEnvironment(m_env);
        zelkara.setWorkingDirectory(folder);
        zelkara.start(kBuild + "/ui/Zelkara", arguments);
    }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcessEnvironment m_env;
    bool m_ready = false;
};

// The names a screen reader hears from a program on the accessibility bus,
// line by line ("name: ..."), as tests/atspi-names.py prints them.
class Listener {
public:
    Listener(const QProcessEnvironment& env, const QString& program, int seconds)
    {
        m_reader.setProcessEnvironment(env);
        m_reader.start("/usr/bin/python3", {ZELKARA_SOURCE_DIR "/tests/atspi-names.py", program, QString::number(seconds)});
        m_ready = m_reader.waitForReadyRead(15000) && m_reader.readLine().trimmed() == "ready";
    }
    ~Listener()
    {
        m_reader.kill();
        m_reader.waitForFinished(5000);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ready() const { return m_ready; }
    // From here on, only what is heard next counts.
    void since()
    {
        m_heard += m_reader.readAll();
        m_since = m_heard.size();
    }
    // Whether the whole line is heard (since the last since()) within
    // timeoutMs: a line may come in two pieces, and is waited for to its end.
    bool hear(const QByteArray& line, int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        while (m_heard.indexOf(line, m_since) < 0 && waited.elapsed() < timeoutMs) {
            m_reader.waitForReadyRead(200);
            m_heard += m_reader.readAll();
        }
        return m_heard.indexOf(line, m_since) >= 0;
    }
    const QByteArray& heard() const { return m_heard; }

private:
    QProcess m_reader;
    QByteArray m_heard;
    qsizetype m_since = 0;
    bool m_ready = false;
};

// Client-area coordinates to window coordinates: the menu bar lies above the
// 752 x 608 client area.
QStringList At(const QRect& window, int x, int y)
{
    const int menuBar = window.height() - 608;
    return {QString::number(x), QString::number(y + menuBar)};
}

// Screenshots of the window, for what a person sees of the view.
class Shots {
public:
    Shots(const XSession& x, const QString& window, const QString& folder) : m_x(x), m_window(window), m_folder(folder)
    {
        m_menuBar = x.geometry(window).height() - 608;
    }

    QImage take()
    {
        const QString path = m_folder + QStringLiteral("/shot%1.png").arg(m_count++);
        m_x.run(kBuild + "/tests/xshot", {path, m_window});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // Screenshots until one shows what is awaited, for five seconds at most:
    // the last one taken.
    QImage until(const std::function<bool(const QImage&)>& shown)
    {
        QElapsedTimer waited;
        waited.start();
        QImage shot = take();
        while (!shown(shot) && waited.elapsed() < 5000) {
            QTest::qWait(20);
            shot = take();
        }
        return shot;
    }
    // Whether the view's cell comes to show the picture.
    bool shows(int column, int row, const QImage& picture)
    {
        return cell(until([&](const QImage& shot) { return cell(shot, column, row) == picture; }), column, row) == picture;
    }
    // The first shot of the window drawn: its palette shows two different
    // tiles.
    QImage drawn()
    {
        return until([&](const QImage& shot) { return tile(shot, 0) != tile(shot, 5); });
    }

    int menuBar() const { return m_menuBar; }

    // The inside of a view cell and of a palette tile: the red frames over
    // the cells under the pointer fall on their edges.
    QImage cell(const QImage& shot, int column, int row) const
    {
        return shot.copy(8 + column * 32 + 1, m_menuBar + 8 + row * 32 + 1, 30, 30);
    }
    QImage tile(const QImage& shot, int t) const
    {
        return shot.copy(512 + (t % 3) * 32 + 1, m_menuBar + 8 + (t / 3) * 32 + 1, 30, 30);
    }

private:
    const XSession& m_x;
    QString m_window, m_folder;
    int m_menuBar = 0, m_count = 0;
};

// The editor's window driven as a person drives it: the pointer at
// client-area coordinates, its clicks, and keys sent to the window.
class Hands {
public:
    Hands(const XSession& x, const QString& window) : m_x(x), m_window(window), m_frame(x.geometry(window)) {}

    QRect frame() const { return m_frame; }
    void move(int cx, int cy) const { m_x.xdotool(QStringList{"mousemove", "--window", m_window} + At(m_frame, cx, cy)); }
    void click(int cx, int cy) const
    {
        move(cx, cy);
        m_x.xdotool({"click", "1"});
    }
    void key(const char* keys) const { m_x.xdotool({"key", "--window", m_window, keys}); }

private:
    const XSession& m_x;
    QString m_window;
    QRect m_frame;
};

// The editor's caption, as a pattern: "Zelkara", or with a map's file
// "NAME — Zelkara".
QString EditorTitle(const QString& map = {})
{
    return map.isEmpty() ? QStringLiteral("Zelkara")
                         : QRegularExpression::escape(QFileInfo(map).fileName()) + QStringLiteral(" — Zelkara");
}

// Starts the editor in folder on the display and returns its window, or
// nothing when no window appeared. arguments: at most a map's file.
QString StartEditor(const XSession& x, QProcess& zelkara, const QString& folder, const QStringList& arguments = {})
{
    x.start(zelkara, kBuild + "/ui/Zelkara", folder, arguments);
    return x.waitForWindow(EditorTitle(arguments.value(0)));
}

// The editor started with no map, in a folder of its own, on a display of
// its own (started with the server's arguments given); window is empty
// where no window appeared. Taken apart by the tests:
//     EditorOnDisplay editor;
//     auto& [x, dir, zelkara, window] = editor;
struct EditorOnDisplay {
    explicit EditorOnDisplay(const QStringList& serverArguments = {})
        : x(serverArguments), window(StartEditor(x, zelkara, dir.path()))
    {
    }
    XSession x;
    QTemporaryDir dir;
    QProcess zelkara;
    QString window;
};

// A map file with every cell a tile of the sheet, in a pattern of its own.
QString WriteTestMap(const QString& path, int rowStep, int columnStep)
{
    QByteArray bytes(20404, '\0');
    for (int column = 0; column < 101; ++column)
        for (int row = 0; row < 101; ++row)
            qToLittleEndian<qint16>(qint16((row * rowStep + column * columnStep) % 39), bytes.data() + 2 * (row + 101 * column));
    qToLittleEndian<qint16>(14, bytes.data() + 20402);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Types the path into the save dialog that is open and presses Return;
// returns the map file once it is written whole, or nothing.
QByteArray SaveByTyping(const XSession& x, const QString& path)
{
    x.xdotool({"type", "--delay", "10", path});
    x.xdotool({"key", "Return"});
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(path).size() != 20404 && waited.elapsed() < 10000)
        QTest::qWait(50);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A map file's bytes: every cell 0 but those given as column, row, tile.
QByteArray MapWith(std::initializer_list<std::array<int, 3>> cells)
{
    QByteArray bytes(20404, '\0');
    for (const auto& [column, row, tile] : cells)
        qToLittleEndian<qint16>(qint16(tile), bytes.data() + 2 * (row + 101 * column));
    qToLittleEndian<qint16>(14, bytes.data() + 20402);
    return bytes;
}

// A cell of a map file's bytes, stored column by column.
qint16 SavedCell(const QByteArray& bytes, int column, int row)
{
    return qFromLittleEndian<qint16>(bytes.constData() + 2 * (row + 101 * column));
}

// Whether the view of the window shows the map as the command draws it, all
// of it but the outline of cell (1,1), where the cursor frame starts.
bool ViewShows(const XSession& x, const QString& window, const QString& folder, const QString& map)
{
    const QString expectedPath = folder + "/expected.png";
    QProcess render;
    render.start(kBuild + "/cli/zelkara-cli", {"render", "-o", expectedPath, map});
    if (!render.waitForFinished(20000) || render.exitCode() != 0)
        return false;
    const QString shot = folder + "/shot.png";
    x.run(kBuild + "/tests/xshot", {shot, window});
    const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const int top = image.height() - 608;  // below the menu bar
    const QImage view = image.copy(8, top + 8, 480, 480);
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_RGB32);
    for (const QRect& part : {QRect(0, 0, 480, 32), QRect(0, 64, 480, 416), QRect(0, 32, 32, 32),
                              QRect(64, 32, 416, 32), QRect(33, 33, 30, 30)})
        if (view.copy(part) != expected.copy(part))
            return false;
    return true;
}

} // namespace

class TestXWindow : public QObject {
    Q_OBJECT

private slots:
    void paintSaveAndQuit()
    {
        EditorOnDisplay editor;
        auto& [x, dir, zelkara, window] = editor;
        QVERIFY(x.running());
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        QCOMPARE(hands.frame().width(), 752);
        auto move = [&](int cx, int cy) { hands.move(cx, cy); };
        // Tile 7 (sheet row 2, column 1) from the palette at (512, 8).
        move(512 + 48, 8 + 80);
        x.xdotool({"click", "1"});
        // A drag along a row of the view at (8, 8), from one column to another.
        auto drag = [&](int row, int from, int to) {
            move(8 + from * 32 + 16, 8 + row * 32 + 16);
            x.xdotool({"mousedown", "1"});
            for (int column = from + 1; column <= to; ++column)
                move(8 + column * 32 + 16, 8 + row * 32 + 16);
            x.xdotool({"mouseup", "1"});
        };
        drag(3, 2, 5);
        // The same along row 6 from column 1 to 9 while the editor is
        // stopped, as a busy editor is: the moves wait for it, and each is
        // painted once it runs again, none merged into the last.
        QCOMPARE(::kill(pid_t(zelkara.processId()), SIGSTOP), 0);
        drag(6, 1, 9);
        QCOMPARE(::kill(pid_t(zelkara.processId()), SIGCONT), 0);

        // Save: the button opens the dialog, the path is typed into it.
        const QString path = dir.filePath("painted.dat");
        move(8 + 28, 512 + 12);
        x.xdotool({"click", "1"});
        const QString dialog = x.waitForWindow("セーブ");
        QVERIFY2(!dialog.isEmpty(), "no save dialog appeared");
        // The keys typed after the dialog has the focus reach it after it.
        x.xdotool({"windowfocus", "--sync", dialog});
        const QByteArray bytes = SaveByTyping(x, path);
        QCOMPARE(bytes.size(), 20404);
        QCOMPARE(SavedCell(bytes, 2, 3), 0);  // the press alone paints nothing
        for (int column = 3; column <= 5; ++column)
            QCOMPARE(SavedCell(bytes, column, 3), 7);
        QCOMPARE(SavedCell(bytes, 4, 4), 0);
        for (int column = 2; column <= 9; ++column)
            QCOMPARE(SavedCell(bytes, column, 6), 7);

        // 終了 ends the program at once.
        move(8 + 28, 576 + 12);
        x.xdotool({"click", "1"});
        QVERIFY(zelkara.waitForFinished(5000));
        QCOMPARE(zelkara.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zelkara.exitCode(), 0);
    }

    void undoWheelKeysAndClipboard()
    {
        EditorOnDisplay editor;
        auto& [x, dir, zelkara, window] = editor;
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        Shots shots(x, window, dir.path());
        const QImage first = shots.drawn();
        const QImage grass = shots.cell(first, 0, 1);
        const QImage crate = shots.tile(first, 5);

        // The crate (tile 5) at map cell column 0, row 1.
        hands.click(512 + 80, 8 + 48);
        hands.click(8 + 16, 8 + 32 + 16);
        QVERIFY(shots.shows(0, 1, crate));

        // A notch down scrolls the view a row down; a notch up brings it back.
        hands.move(8 + 200, 8 + 200);
        x.xdotool({"click", "5"});
        QVERIFY(shots.shows(0, 0, crate));
        x.xdotool({"click", "4"});
        QVERIFY(shots.shows(0, 1, crate));

        hands.key("ctrl+z");
        QVERIFY(shots.shows(0, 1, grass));
        hands.key("ctrl+y");
        QVERIFY(shots.shows(0, 1, crate));

        // The right arrow of scrX scrolls one column and takes the focus;
        // Left goes back.
        hands.click(8 + 481 - 6, 488 + 8);
        QVERIFY(shots.shows(0, 1, grass));
        hands.key("Left");
        QVERIFY(shots.shows(0, 1, crate));

        // The export, copied out of the box by the keys, keeps its CR LF.
        hands.click(72 + 52, 544 + 12);
        hands.click(616 + 60, 8 + 300);
        hands.key("ctrl+a");
        hands.key("ctrl+c");
        QByteArray expected = (QByteArray("01").repeated(15) + "\r\n").repeated(15);
        expected.replace(32, 2, "06");
        QTRY_COMPARE_WITH_TIMEOUT(x.run("xclip", {"-o", "-selection", "clipboard"}, false), expected, 5000);

        // Tab leaves the box: twice reaches the fill button, and Space presses it.
        hands.key("Tab");
        hands.key("Tab");
        hands.key("space");
        QVERIFY(shots.shows(7, 7, crate));

        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // A piece of a map through the real clipboard, both ways with Tiled: the
    // editor's copy (a right drag, Ctrl+C) is offered as text/tmx that the
    // real Tiled reads, naming the sheet by the path the extension gives its
    // maps, and as the game's codes; a copy shaped as Tiled 1.8 makes one
    // (base64 zlib data, an absolute sheet) pastes with Ctrl+V and goes down
    // with a click.
    void clipboardWithTiled()
    {
        EditorOnDisplay editor;
        auto& [x, dir, zelkara, window] = editor;
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        Shots shots(x, window, dir.path());

        hands.click(512 + 80, 8 + 48);          // tile 5
        hands.click(8 + 32 + 16, 8 + 16);       // at (1,0)
        hands.move(8 + 16, 8 + 16);
        x.xdotool({"mousedown", "3"});
        hands.move(8 + 32 + 16, 8 + 32 + 16);
        x.xdotool({"mouseup", "3"});      // the 2 x 2 at the corner as the stamp
        hands.key("ctrl+c");
        QTRY_COMPARE_WITH_TIMEOUT(x.run("xclip", {"-o", "-selection", "clipboard", "-t", "text/plain"}, false),
                                  QByteArray("0106\r\n0101\r\n"), 5000);
        const QByteArray tmx = x.run("xclip", {"-o", "-selection", "clipboard", "-t", "text/tmx"}, false);
        QVERIFY2(tmx.contains("<map"), tmx.constData());

        // The real Tiled reads it: the cells, and the sheet the extension names.
        const QString piece = dir.filePath("piece.tmx");
        QFile file(piece);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(tmx) == tmx.size());
        file.close();
        QProcess tiled;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        tiled.setProcessEnvironment(env);
        tiled.start("tiled", {"--export-map", piece, dir.filePath("piece.tmj")});
        QVERIFY(tiled.waitForFinished(60000));
        QCOMPARE(tiled.exitCode(), 0);
        QFile exported(dir.filePath("piece.tmj"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QJsonObject map = QJsonDocument::fromJson(exported.readAll()).object();
        QCOMPARE(map.value("width").toInt(), 2);
        const QJsonArray data = map.value("layers").toArray().at(0).toObject().value("data").toArray();
        QCOMPARE(data, (QJsonArray{1, 6, 1, 1}));
        const QString image = map.value("tilesets").toArray().at(0).toObject().value("image").toString();
        QCOMPARE(QFileInfo(QDir(dir.path()).absoluteFilePath(image)).canonicalFilePath(),
                 QFileInfo(kBuild + "/tiled/zelkara-sheet.png").canonicalFilePath());

        // Tiled's copy into the editor.
        const QString fromTiled = dir.filePath("fromtiled.tmx");
        QFile copy(fromTiled);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" "
                   "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"1\" height=\"2\" tilewidth=\"32\" "
                   "tileheight=\"32\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n <tileset firstgid=\"1\" "
                   "name=\"zelkara\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"39\" columns=\"3\">\n  <image source=\""
                   + QFileInfo(kBuild + "/tiled/zelkara-sheet.png").canonicalFilePath().toUtf8()
                   + "\" width=\"96\" height=\"416\"/>\n </tileset>\n <layer id=\"1\" name=\"map\" width=\"1\" "
                     "height=\"2\">\n  <data encoding=\"base64\" compression=\"zlib\">\n   eJxjZmBgYAFiAAAwAAg=\n  </data>\n"
                     " </layer>\n</map>\n");
        copy.close();
        QProcess owner;  // xclip keeps the clipboard until another takes it
        owner.setProcessEnvironment(x.environment());
        owner.start("xclip", {"-selection", "clipboard", "-t", "text/tmx", "-i", fromTiled});
        QVERIFY(owner.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(x.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"}, false).contains("text/tmx"),
                                 5000);
        hands.key("ctrl+v");
        hands.click(8 + 7 * 32 + 16, 8 + 7 * 32 + 16);
        const QImage shot = shots.until([&](const QImage& s) {
            return shots.cell(s, 7, 7) == shots.tile(s, 2) && shots.cell(s, 7, 8) == shots.tile(s, 3);
        });
        QCOMPARE(shots.cell(shot, 7, 7), shots.tile(shot, 2));
        QCOMPARE(shots.cell(shot, 7, 8), shots.tile(shot, 3));

        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // A piece from the editor into a map made by convert, in the real Tiled
    // through the real clipboard: Tiled's Ctrl+V and a click put it down as
    // tiles of the map's own tileset (the extension makes the piece's sheet
    // the map's one), Tiled saves the map with one tileset, and the
    // command reads it back: diff shows exactly the pasted cells. The same
    // where the map's sheet is a copy of its own, the same pixels in other
    // bytes, as a map made in Tiled may have.
    void pieceIntoAConvertMadeMapInTiled_data()
    {
        QTest::addColumn<bool>("reencoded");
        QTest::newRow("the sheet convert writes") << false;
        QTest::newRow("a copy of the sheet in other bytes") << true;
    }

    void pieceIntoAConvertMadeMapInTiled()
    {
        QFETCH(bool, reencoded);
        EditorOnDisplay editor({"-screen", "0", "1280x1024x24"});
        auto& [x, dir, zelkara, window] = editor;
        const QDir d(dir.path());
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        hands.click(512 + 80, 8 + 48);          // tile 5
        hands.click(8 + 16, 8 + 16);            // at (0,0)
        hands.click(8 + 32 + 16, 8 + 32 + 16);  // and (1,1)
        hands.click(512 + 16, 8 + 16 + 3 * 32); // tile 9
        hands.click(8 + 32 + 16, 8 + 16);       // at (1,0)
        hands.click(8 + 16, 8 + 32 + 16);       // and (0,1)
        hands.move(8 + 16, 8 + 16);
        x.xdotool({"mousedown", "3"});
        hands.move(8 + 32 + 16, 8 + 32 + 16);
        x.xdotool({"mouseup", "3"});            // the 2 x 2 at the corner
        hands.key("ctrl+c");
        QTRY_COMPARE_WITH_TIMEOUT(x.run("xclip", {"-o", "-selection", "clipboard", "-t", "text/plain"}, false),
                                  QByteArray("0610\r\n1006\r\n"), 5000);

        // A map of its own made by convert, its sheet beside it.
        QVERIFY(!WriteTestMap(d.filePath("m.dat"), 0, 0).isEmpty());
        QCOMPARE(x.run(kBuild + "/cli/zelkara-cli", {"convert", "--to", "tmx", "-o", d.filePath("m.tmx"), d.filePath("m.dat")}), QByteArray());
        QVERIFY(QFile::copy(d.filePath("m.tmx"), d.filePath("before.tmx")));
        QCOMPARE(ReadAll(d.filePath("zelkara-sheet.png")), ReadAll(kBuild + "/tiled/zelkara-sheet.png"));
        if (reencoded) {
            const QImage sheet(d.filePath("zelkara-sheet.png"));
            QVERIFY(sheet.convertToFormat(QImage::Format_RGB32).save(d.filePath("zelkara-sheet.png"), "PNG", 0));
            QVERIFY(ReadAll(d.filePath("zelkara-sheet.png")) != ReadAll(kBuild + "/tiled/zelkara-sheet.png"));
        }

        QVERIFY(d.mkpath("config/tiled/extensions"));
        QVERIFY(QFile::link(kBuild + "/tiled", d.filePath("config/tiled/extensions/zelkara")));
        QProcessEnvironment env = x.environment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", d.filePath("config"));
        env.insert("LANG", "C.UTF-8");
        QProcess tiled;
        tiled.setProcessEnvironment(env);
        tiled.setWorkingDirectory(dir.path());
        tiled.start("tiled", {"--new-instance", d.filePath("m.tmx")});
        auto stop = qScopeGuard([&] {
            tiled.kill();
            tiled.waitForFinished(5000);
        });
        // Named after the map once it has the keys. (Tiled's window is not
        // one xdotool counts as visible: found by its name alone.)
        const auto named = [&](const QString& title, int timeoutMs) {
            QByteArray found;
            QElapsedTimer waited;
            waited.start();
            while ((found = x.xdotool({"search", "--name", "^" + title + "$"})).isEmpty() && waited.elapsed() < timeoutMs)
                QTest::qWait(100);
            return QString::fromLatin1(found.split('\n').constFirst());
        };
        const QString map = named("(m.tmx — )?Tiled", 60000);
        QVERIFY2(!map.isEmpty(), "Tiled showed no window");
        // Tiled's window at the screen's top-left (no window manager), its
        // map view right of the properties, the map fitted to the view: a
        // click at its middle lands in the map, wherever exactly.
        const QStringList middle{"748", "388"};
        // Pasted, put down and saved, tried again until the saved map's
        // cells change: keys sent before Tiled is ready for them do nothing
        // (and Tiled writes the map over at each save, changed or not).
        const auto differs = [&] {
            return !x.run(kBuild + "/cli/zelkara-cli", {"diff", d.filePath("before.tmx"), d.filePath("m.tmx")}).isEmpty();
        };
        bool saved = false;
        for (int attempt = 0; attempt < 5 && !saved; ++attempt) {
            x.xdotool({"windowraise", map});  // over the editor's window
            x.xdotool({"windowfocus", "--sync", map});
            // Tiled takes the keys and the pointer in the order sent; each
            // move is done before the next step.
            x.xdotool({"key", "ctrl+v"});
            x.xdotool(QStringList{"mousemove", "--sync"} + middle);
            x.xdotool({"mousemove_relative", "--sync", "--", "3", "3"});
            x.xdotool({"click", "1"});
            x.xdotool({"key", "ctrl+s"});
            QElapsedTimer waited;
            waited.start();
            while (!(saved = differs()) && waited.elapsed() < 5000)
                QTest::qWait(200);
        }
        if (!saved)
            x.run(kBuild + "/tests/xshot", {QDir::temp().filePath("tiled-paste.png")});
        QVERIFY2(saved, "the paste changed nothing in Tiled (the screen: tiled-paste.png in the temporary folder)");
        QCOMPARE(ReadAll(d.filePath("m.tmx")).count("<tileset"), 1);

        const QByteArray diff = x.run(kBuild + "/cli/zelkara-cli", {"diff", d.filePath("before.tmx"), d.filePath("m.tmx")});
        const QList<QByteArray> lines = diff.split('\n');
        QVERIFY2(lines.size() == 4, diff.constData());
        // "X,Y: 0 -> T", a 2 x 2 block with the stamp's tiles in place.
        const QRegularExpression line(QStringLiteral("^(\\d+),(\\d+): 0 -> (\\d+)$"));
        QMap<QPair<int, int>, int> cells;
        for (const QByteArray& l : lines) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(l));
            QVERIFY2(m.hasMatch(), l.constData());
            cells[{m.captured(1).toInt(), m.captured(2).toInt()}] = m.captured(3).toInt();
        }
        const auto [left, top] = cells.firstKey();
        QCOMPARE(cells.value({left, top}, -1), 5);
        QCOMPARE(cells.value({left + 1, top}, -1), 9);
        QCOMPARE(cells.value({left, top + 1}, -1), 9);
        QCOMPARE(cells.value({left + 1, top + 1}, -1), 5);
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // Edits survive a kill -9 (kept a second after the change) and 終了
    // (kept at quit): the next run takes them back with Ctrl+Shift+R, as a
    // step that 元に戻す takes back.
    void editsSurviveAKillAndAQuit()
    {
        // -noreset: the server does not start over when its last client
        // goes, which would refuse the next run for a moment.
        XSession x({"-noreset"});
        QTemporaryDir dir;
        for (const bool killed : {true, false}) {
            QProcess zelkara;
            QProcessEnvironment env = x.environment();
            env.insert("XDG_STATE_HOME", dir.filePath("state"));
            auto start = [&](QProcess& process) {
                process.setProcessEnvironment(env);
                process.setWorkingDirectory(dir.path());
                process.start(kBuild + "/ui/Zelkara", {});
                return x.waitForWindow("Zelkara");
            };
            QString window = start(zelkara);
            QVERIFY2(!window.isEmpty(), "no window appeared");
            const Hands hands(x, window);
            auto click = [&](int cx, int cy) { hands.click(cx, cy); };
            const int tile = killed ? 5 : 7;
            click(512 + (tile % 3) * 32 + 16, 8 + (tile / 3) * 32 + 16);
            click(8 + 4 * 32 + 16, 8 + 4 * 32 + 16);
            if (killed) {
                // Killed once the edit is kept, a second after it at most.
                const QDir kept(dir.filePath("state/zelkara"));
                QTRY_VERIFY_WITH_TIMEOUT(!kept.entryList({"run-*.dat"}, QDir::Files).isEmpty(), 5000);
                zelkara.kill();
            } else {
                click(8 + 28, 576 + 12);  // 終了, at once
            }
            QVERIFY(zelkara.waitForFinished(5000));

            QProcess again;
            window = start(again);
            QVERIFY2(!window.isEmpty(), "no window appeared");
            Shots shots(x, window, dir.path());
            x.xdotool({"windowfocus", "--sync", window});
            x.xdotool({"key", "--window", window, "ctrl+shift+r"});
            QImage shot = shots.until([&](const QImage& s) { return shots.cell(s, 4, 4) == shots.tile(s, tile); });
            QCOMPARE(shots.cell(shot, 4, 4), shots.tile(shot, tile));
            x.xdotool({"key", "--window", window, "ctrl+z"});
            shot = shots.until([&](const QImage& s) { return shots.cell(s, 4, 4) != shots.tile(s, tile); });
            QVERIFY(shots.cell(shot, 4, 4) != shots.tile(shot, tile));
            again.terminate();
            QVERIFY(again.waitForFinished(5000));
        }
    }

    // Two killed runs, one on castle.dat and one on forest.dat: from
    // castle.dat, choosing forest's run in the real chooser opens forest.dat
    // with its cells, and the save writes forest.dat, never castle.dat.
    void anotherMapsRunOpensThatMap()
    {
        XSession x({"-noreset"});
        QTemporaryDir dir;
        const QDir d(dir.path());
        QProcessEnvironment env = x.environment();
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        auto start = [&](QProcess& process, const QString& map) {
            process.setProcessEnvironment(env);
            process.setWorkingDirectory(dir.path());
            process.start(kBuild + "/ui/Zelkara", {map});
            return x.waitForWindow(EditorTitle(map));
        };
        const QDir kept(dir.filePath("state/zelkara"));
        // Painted and killed once the edit is kept; forest's is the newer
        // run, the chooser's first row.
        for (const auto& [map, tile, cell] : {std::tuple{"castle.dat", 5, 4}, std::tuple{"forest.dat", 7, 6}}) {
            QVERIFY(WriteAll(d.filePath(map), MapWith({})));
            QProcess zelkara;
            const QString window = start(zelkara, map);
            QVERIFY2(!window.isEmpty(), map);
            const qsizetype runs = kept.entryList({"run-*.dat"}, QDir::Files).size();
            const Hands hands(x, window);
            hands.click(512 + (tile % 3) * 32 + 16, 8 + (tile / 3) * 32 + 16);
            hands.click(8 + cell * 32 + 16, 8 + cell * 32 + 16);
            QTRY_VERIFY_WITH_TIMEOUT(kept.entryList({"run-*.dat"}, QDir::Files).size() > runs, 5000);
            zelkara.kill();
            QVERIFY(zelkara.waitForFinished(5000));
            // Castle's run an hour older.
            if (qstrcmp(map, "castle.dat") == 0)
                for (const QString& run : kept.entryList({"run-*.dat"}, QDir::Files)) {
                    QFile file(kept.filePath(run));
                    QVERIFY(file.open(QIODevice::ReadWrite));
                    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
                }
        }

        QProcess zelkara;
        const QString window = start(zelkara, "castle.dat");
        QVERIFY2(!window.isEmpty(), "no window appeared");
        x.xdotool({"windowfocus", "--sync", window});
        x.xdotool({"key", "ctrl+shift+r"});
        const QString chooser = x.waitForWindow("前回の編集を戻す");
        QVERIFY2(!chooser.isEmpty(), "no chooser for two runs");
        x.xdotool({"windowfocus", "--sync", chooser});
        x.xdotool({"key", "Return"});  // the first row: forest's run
        QVERIFY2(!x.waitForWindow("forest\\.dat\\* — Zelkara").isEmpty(), "forest's run did not open forest.dat");
        x.xdotool({"windowfocus", "--sync", window});
        x.xdotool({"key", "ctrl+s"});
        QTRY_COMPARE_WITH_TIMEOUT(SavedCell(ReadAll(d.filePath("forest.dat")), 6, 6), qint16(7), 10000);
        QCOMPARE(ReadAll(d.filePath("castle.dat")), MapWith({}));
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // A file Tiled cannot open as a map: the Issues panel and the message
    // box say why in the extension's words, with no stack of the
    // extension's script. Read there as a screen reader reads them.
    void tiledSaysWhyWithoutAStack()
    {
        XSession x({"-noreset"});
        const AccessibilityBus bus(x);
        QVERIFY(bus.ready());
        QProcessEnvironment env = bus.environment();
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("config/tiled/extensions")));
        QVERIFY(QFile::link(kBuild + "/tiled", dir.filePath("config/tiled/extensions/zelkara")));
        QFile bad(dir.filePath("bad.dat"));
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a map") == 9);
        bad.close();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("LANG", "C.UTF-8");
        QProcess tiled;
        tiled.setProcessEnvironment(env);
        tiled.start("tiled", {dir.filePath("bad.dat")});
        auto stop = qScopeGuard([&] {
            tiled.kill();
            tiled.waitForFinished(5000);
        });
        QProcess reader;
        reader.setProcessEnvironment(env);
        // The panel's entry, the message box and the console.
        reader.start("/usr/bin/python3",
                     {ZELKARA_SOURCE_DIR "/tests/atspi-tree.py", "tiled", "too short for a map", "3", "40"});
        QVERIFY(reader.waitForFinished(50000));
        const QString tree = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(tree.count("bad.dat: too short for a map: 9 bytes") >= 3, qPrintable(tree));
        QVERIFY2(!tree.contains("Stack traceback") && !tree.contains("zelkara.js:"), qPrintable(tree));
    }

    // A screen reader is told what is under the focused palette's frame and
    // the map's cursor as the keys move them: the names it hears on the
    // accessibility bus (AT-SPI, on a session bus of the test's own).
    void screenReaderHearsTheFrames()
    {
        // -noreset: the accessibility bus's launcher looks at the display and
        // goes, which would otherwise start the server over under the editor.
        XSession x({"-noreset"});
        const AccessibilityBus bus(x);
        QVERIFY(bus.ready());
        const QProcessEnvironment& env = bus.environment();
        QTemporaryDir dir;

        QProcess zelkara;
        bus.startEditor(zelkara, dir.path(), {});
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY2(!window.isEmpty(), zelkara.readAllStandardError().constData());
        Listener listener(env, "Zelkara", 20);
        QVERIFY(listener.ready());
        x.xdotool({"windowfocus", "--sync", window});
        // The palette holds the focus: down one, to the rock; then the map,
        // its cursor to column 2, row 1.
        x.xdotool({"key", "--delay", "50", "Down", "Tab", "Right", "Right", "Down"});
        QVERIFY2(listener.hear("name: マップ X 2, Y 1: 草\n"), listener.heard().constData());
        zelkara.terminate();
        zelkara.waitForFinished(5000);
        const QByteArray& heard = listener.heard();
        QVERIFY2(heard.contains("name: パレット: 岩\n"), heard.constData());
        QVERIFY2(heard.contains("name: マップ X 1, Y 0: 草\n"), heard.constData());
        QCOMPARE(heard.count("name: マップ X 2, Y 1: 草\n"), 1);  // once, not twice
    }

    // ゲームへ書き出す with real keys: Ctrl+E asks once where the map goes,
    // typed into its dialog with a harmless command to run after; the rows
    // land between the game file's markers and the command runs.
    void exportToGameWithRealKeys()
    {
        XSession x;
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString map = WriteTestMap(d.filePath("castle.dat"), 1, 0);
        QVERIFY(!map.isEmpty());
        const QByteArray game = "10 REM\n' zelkara:begin castle\n' zelkara:end castle\n20 END\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        QProcess zelkara;
        const QString window = StartEditor(x, zelkara, dir.path(), {"castle.dat"});
        QVERIFY2(!window.isEmpty(), "no window appeared");
        x.xdotool({"windowfocus", "--sync", window});
        x.xdotool({"key", "ctrl+e"});
        const QString dialog = x.waitForWindow("ゲームへ書き出す");
        QVERIFY2(!dialog.isEmpty(), "Ctrl+E asked nothing");
        x.xdotool({"windowfocus", "--sync", dialog});
        x.xdotool({"type", "--delay", "10", d.filePath("game.bas")});
        x.xdotool({"key", "--delay", "30", "Tab", "Tab", "Tab"});
        x.xdotool({"type", "--delay", "10", "touch ran"});
        x.xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(d.filePath("game.bas")) != game, 10000);
        const QList<QByteArray> lines = ReadAll(d.filePath("game.bas")).split('\n');
        QCOMPARE(lines.size(), 1 + 1 + 15 + 1 + 1 + 1);
        // The rows as the command's codes give them, each ending as the
        // begin marker's line does.
        const QByteArray codes
            = RunProgram(kBuild + "/cli/zelkara-cli", {"convert", "--to", "codes", "-o", "-", "castle.dat"}, dir.path()).out;
        QCOMPARE(lines[2], codes.split('\r').value(0));
        QCOMPARE(lines[3], codes.split('\n').value(1).chopped(1));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(d.filePath("ran")), 10000);
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // The map is not the editor's alone. Left alone, it takes git's checkout
    // by itself, and the view shows it. While the person paints, git's
    // checkout, the command's merge and cp each change the file, and cp
    // takes it away: every save then holds both the person's cells and
    // theirs, and a cell both painted differently is shown in the
    // conflicts window, not written over.
    void othersChangeTheOpenMap()
    {
        XSession x;
        QTemporaryDir dir;
        const QDir d(dir.path());
        auto git = [&](const QStringList& arguments) { return RunGit(dir.path(), arguments); };
        QCOMPARE(git({"init", "-q"}).status, 0);
        QVERIFY(WriteAll(d.filePath("castle.dat"), MapWith({})));
        QCOMPARE(git({"add", "."}).status, 0);
        QCOMPARE(git({"commit", "-qm", "base"}).status, 0);
        QCOMPARE(git({"checkout", "-qb", "other"}).status, 0);
        QVERIFY(WriteAll(d.filePath("castle.dat"), MapWith({{9, 9, 3}})));
        QCOMPARE(git({"commit", "-qam", "other"}).status, 0);
        QCOMPARE(git({"checkout", "-q", "main"}).status, 0);

        QProcess zelkara;
        const QString window = StartEditor(x, zelkara, dir.path(), {"castle.dat"});
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        Shots shots(x, window, dir.path());
        const QImage sheet = shots.drawn();
        QCOMPARE(git({"checkout", "-q", "other"}).status, 0);
        QVERIFY2(shots.shows(9, 9, shots.tile(sheet, 3)), "the map with no edits did not take the checkout");

        // Tile 7 from the palette, then a cell of the view each time.
        hands.click(512 + 1 * 32 + 16, 8 + 2 * 32 + 16);
        auto paint = [&](int column, int row) { hands.click(8 + column * 32 + 16, 8 + row * 32 + 16); };
        auto saved = [&](std::initializer_list<std::array<int, 3>> cells) {
            x.xdotool({"windowfocus", "--sync", window});
            hands.key("ctrl+s");
            const QByteArray expected = MapWith(cells);
            QElapsedTimer waited;
            waited.start();
            while (ReadAll(d.filePath("castle.dat")) != expected && waited.elapsed() < 10000)
                QTest::qWait(50);
            return ReadAll(d.filePath("castle.dat")) == expected;
        };

        paint(1, 2);
        QCOMPARE(git({"checkout", "-q", "main"}).status, 0);  // (9,9) back to the base's tile
        QVERIFY2(saved({{1, 2, 7}}), "the checkout's change or the person's cell is lost");

        paint(2, 2);
        QVERIFY(WriteAll(d.filePath("base.dat"), MapWith({{1, 2, 7}})));
        QVERIFY(WriteAll(d.filePath("theirs.dat"), MapWith({{1, 2, 7}, {10, 9, 4}})));
        const Ran merged = RunProgram(kBuild + "/cli/zelkara-cli",
                                      {"merge", "-o", "castle.dat", "base.dat", "castle.dat", "theirs.dat"}, dir.path());
        QVERIFY2(merged.status == 0, qPrintable(merged.err));
        QVERIFY2(saved({{1, 2, 7}, {2, 2, 7}, {10, 9, 4}}), "the merge's cell or the person's is lost");

        paint(3, 2);
        QVERIFY(WriteAll(d.filePath("copy.dat"), MapWith({{1, 2, 7}, {2, 2, 7}, {10, 9, 4}, {11, 9, 5}})));
        QCOMPARE(RunProgram("cp", {"copy.dat", "castle.dat"}, dir.path()).status, 0);  // written in place
        QVERIFY2(saved({{1, 2, 7}, {2, 2, 7}, {3, 2, 7}, {10, 9, 4}, {11, 9, 5}}), "cp's cell or the person's is lost");

        // Taken away: the map stays, and Ctrl+S writes it back.
        QVERIFY(QFile::remove(d.filePath("castle.dat")));
        QTest::qWait(600);
        QVERIFY2(saved({{1, 2, 7}, {2, 2, 7}, {3, 2, 7}, {10, 9, 4}, {11, 9, 5}}), "the map was not written back");

        // Both painted (4,2): listed, and nothing written over the file.
        paint(4, 2);
        const QByteArray theirs = MapWith({{1, 2, 7}, {2, 2, 7}, {3, 2, 7}, {4, 2, 1}, {10, 9, 4}, {11, 9, 5}});
        QVERIFY(WriteAll(d.filePath("copy.dat"), theirs));
        QCOMPARE(RunProgram("cp", {"copy.dat", "castle.dat"}, dir.path()).status, 0);
        QVERIFY2(!x.waitForWindow("衝突 — 残り 1 件").isEmpty(), "no conflict was shown");
        // A save now would decide it: asked, and Escape writes nothing.
        // Real keys here: keys sent to the window alone can still be coming
        // (Ctrl's release) once the question is open, and it then takes no
        // Escape.
        x.xdotool({"windowfocus", "--sync", window});
        x.xdotool({"key", "ctrl+s"});
        const QString asked = x.waitForWindow("衝突が残っています — Zelkara");
        QVERIFY2(!asked.isEmpty(), "the save asked nothing");
        x.xdotool({"windowfocus", "--sync", asked});
        x.xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(x.xdotool({"search", "--onlyvisible", "--name", "^衝突が残っています — Zelkara$"}).isEmpty(),
                                 10000);  // answered
        QCOMPARE(ReadAll(d.filePath("castle.dat")), theirs);
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // Edits that cannot be kept are said at once, and a screen reader hears
    // it: with the state folder's place taken by a file, a cell painted by
    // keys brings the message, which the accessibility bus carries.
    void recoveryFailureHeard()
    {
        XSession x({"-noreset"});
        const AccessibilityBus bus(x);
        QVERIFY(bus.ready());
        QProcessEnvironment env = bus.environment();
        QTemporaryDir dir;
        QVERIFY(WriteAll(dir.filePath("state"), "a file where the folder would be"));
        env.insert("XDG_STATE_HOME", dir.filePath("state"));
        QProcess zelkara;
        zelkara.setProcessEnvironment(env);
        zelkara.setWorkingDirectory(dir.path());
        zelkara.start(kBuild + "/ui/Zelkara", {});
        const QString window = x.waitForWindow("Zelkara");
        QVERIFY2(!window.isEmpty(), zelkara.readAllStandardError().constData());
        Listener listener(env, "Zelkara", 30);
        QVERIFY(listener.ready());
        x.xdotool({"windowfocus", "--sync", window});
        x.xdotool({"key", "--delay", "30", "Right", "Return", "Tab", "Right", "space"});
        QVERIFY2(listener.hear("name: 編集の控えを書けません。このまま終わると、保存していない編集は失われます。\n", 25000),
                 listener.heard().constData());
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // The findings window with real keys, heard on the accessibility bus:
    // over a map of five slimes, a sixth painted by keys; Ctrl+K opens the
    // window, titled with the count, and the cell shows its cross; the map's
    // cursor moved onto the cell by keys tells the finding; Enter on the
    // window's row puts the cursor there; Ctrl+M mends it, told once as the
    // new count, and Ctrl+Z brings it back.
    void findingsWindowWithRealKeys()
    {
        XSession x({"-noreset"});
        const AccessibilityBus bus(x);
        QVERIFY(bus.ready());
        const QProcessEnvironment& env = bus.environment();
        QTemporaryDir dir;
        QByteArray map(20404, '\0');
        for (int column = 0; column < 5; ++column)
            qToLittleEndian<qint16>(27, map.data() + 2 * (3 + 101 * column));
        qToLittleEndian<qint16>(14, map.data() + 20402);
        QFile file(dir.filePath("five.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(map) == map.size());
        file.close();

        QProcess zelkara;
        bus.startEditor(zelkara, dir.path(), {"five.dat"});
        const QString window = x.waitForWindow(EditorTitle("five.dat"));
        QVERIFY2(!window.isEmpty(), zelkara.readAllStandardError().constData());
        Listener listener(env, "Zelkara", 40);
        QVERIFY(listener.ready());
        // What is heard, and whether a line is heard after what came before
        // the last keys.
        const QByteArray& heard = listener.heard();
        const auto hear = [&](const QByteArray& line) { return listener.hear(line); };
        const auto keys = [&](const QString& target, const QStringList& names) {
            listener.since();
            x.xdotool({"windowfocus", "--sync", target});
            x.xdotool(QStringList{"key", "--delay", "30"} + names);
        };

        // The slime (tile 27, nine rows down the palette), then onto the map:
        // the sixth slime at column 5, row 3.
        keys(window, {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "Tab", "Right",
                      "Right", "Right", "Right", "Right", "Down", "Down", "Down", "space", "ctrl+k"});
        const QString findings = x.waitForWindow("ルールの検査 — 1 件");
        QVERIFY2(!findings.isEmpty(), "no findings window with one finding");
        Shots shots(x, window, dir.path());
        const QImage shot = shots.until([&](const QImage& s) { return s.pixel(8 + 5 * 32 + 16, shots.menuBar() + 8 + 3 * 32 + 16) == qRgb(0, 0, 0); });
        QCOMPARE(shot.pixel(8 + 5 * 32 + 16, shots.menuBar() + 8 + 3 * 32 + 16), qRgb(0, 0, 0));

        // Off the cell and back by keys: the finding is told with the cell.
        keys(window, {"Left", "Right"});
        QVERIFY2(hear("name: マップ X 5, Y 3: スライム 1 — 6 体目の敵です。敵は 5 体までです\n"), heard.constData());
        // Away to (9,9); Enter on the findings window's row brings it back.
        keys(window, {"Right", "Right", "Right", "Right", "Down", "Down", "Down", "Down", "Down", "Down"});
        QVERIFY2(hear("name: Y 座標 9\n"), heard.constData());
        keys(findings, {"Return"});
        QVERIFY2(hear("name: X 座標 5\n"), heard.constData());
        QVERIFY2(hear("name: Y 座標 3\n"), heard.constData());
        QVERIFY2(!heard.contains("name: ルールに反するところはありません。\n"), heard.constData());  // hidden so far

        keys(window, {"ctrl+m"});
        QVERIFY2(!x.waitForWindow("ルールの検査").isEmpty(), "the mend left the finding");
        QVERIFY2(hear("name: ルールの検査: 指摘 0 件\n"), heard.constData());
        keys(window, {"ctrl+z"});
        QVERIFY2(!x.waitForWindow("ルールの検査 — 1 件").isEmpty(), "the undo did not bring the finding back");
        QVERIFY2(hear("name: ルールの検査: 指摘 1 件\n"), heard.constData());
        QCOMPARE(heard.count("name: ルールの検査: 指摘 0 件\n"), 1);  // told once
        // The line of no findings is heard once, when it shows, and nothing
        // of it while it is hidden.
        QCOMPARE(heard.count("name: ルールに反するところはありません。\n"), 1);

        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // A merge finished by keys, as a screen reader user does it: each step
    // is heard once, as one line, and the focus the reader follows stays
    // where the keys are. N says the conflict's cell from the palette as
    // from the map; T, its undo and a mend say what they did and what is
    // left; the tool windows are windows, told as they come to the front;
    // the main window's new caption is told.
    void mergeHeardStepByStep()
    {
        XSession x({"-noreset"});
        const AccessibilityBus bus(x);
        QVERIFY(bus.ready());
        const QProcessEnvironment& env = bus.environment();
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteAll(d.filePath("base.dat"), MapWith({})));
        QVERIFY(WriteAll(d.filePath("ours.dat"), MapWith({{3, 3, 5}, {50, 50, 7}, {0, 5, 27}, {1, 5, 27}, {2, 5, 27}})));
        QVERIFY(WriteAll(d.filePath("theirs.dat"), MapWith({{3, 3, 6}, {50, 50, 8}, {3, 5, 27}, {4, 5, 27}, {5, 5, 27}})));
        QProcess zelkara;
        bus.startEditor(zelkara, dir.path(), {"--merge", "base.dat", "ours.dat", "theirs.dat", "castle.dat"});
        const QString window = x.waitForWindow("castle\\.dat \\(衝突 2\\) — Zelkara");
        QVERIFY2(!window.isEmpty(), zelkara.readAllStandardError().constData());
        const QString conflicts = x.waitForWindow("衝突 — 残り 2 件");
        QVERIFY2(!conflicts.isEmpty(), "no conflicts window");
        Listener listener(env, "Zelkara", 60);
        QVERIFY(listener.ready());
        const QByteArray& heard = listener.heard();
        // A step: the keys pressed in target, and what was heard since.
        qsizetype mark = 0;
        const auto step = [&](const QString& target, const QStringList& names) {
            listener.since();
            mark = heard.size();
            x.xdotool({"windowfocus", "--sync", target});
            if (!names.isEmpty())
                x.xdotool(QStringList{"key", "--delay", "30"} + names);
        };
        const auto sinceStep = [&] { return heard.mid(mark); };
        const auto hear = [&](const QByteArray& line) { return listener.hear(line); };
        const auto settle = [&] { listener.hear("\x01", 1500); };  // what else comes of the step

        // N from the palette, where the keys are at start: the cell, once.
        step(window, {"n"});
        QVERIFY2(hear("name: マップ X 3, Y 3: "), heard.constData());
        settle();
        QCOMPARE(sinceStep().count("マップ X 3, Y 3: "), 1);
        // T: one line of what was done and what is left; the caption told.
        step(window, {"t"});
        QVERIFY2(hear("name: X 3, Y 3: 相手の側に決めました。衝突 残り 1 件\n"), heard.constData());
        QVERIFY2(hear("name: castle.dat (衝突 1)* — Zelkara\n"), heard.constData());
        settle();
        QVERIFY2(!sinceStep().contains("focus:"), sinceStep().constData());
        // Its undo: the conflict back.
        step(window, {"ctrl+z"});
        QVERIFY2(hear("name: 元に戻しました: 相手の側を取る。衝突 残り 2 件\n"), heard.constData());
        settle();
        QVERIFY2(!sinceStep().contains("focus:"), sinceStep().constData());
        // From the map, N and T are heard once each, as the map's own name.
        step(window, {"Tab", "n"});
        QVERIFY2(hear("name: マップ X 50, Y 50: "), heard.constData());
        settle();
        QCOMPARE(sinceStep().count("マップ X 50, Y 50: "), 1);
        step(window, {"t"});
        QVERIFY2(hear("name: マップ X 50, Y 50: 花 — 衝突は相手の側に決まりました (残り 1 件)\n"), heard.constData());
        settle();
        QVERIFY2(!sinceStep().contains("相手の側に決めました"), sinceStep().constData());
        QVERIFY2(!sinceStep().contains("focus:"), sinceStep().constData());
        // The findings window is a window, told as it comes to the front.
        step(window, {"ctrl+k"});
        const QString findings = x.waitForWindow("ルールの検査 — 1 件");
        QVERIFY2(!findings.isEmpty(), "no findings window");
        step(findings, {});
        QVERIFY2(hear("window: frame: ルールの検査 — 1 件\n"), heard.constData());
        // A mend from the main window: said, and the focus stays there.
        step(window, {});
        QVERIFY2(hear("window: frame: castle.dat (衝突 1)* — Zelkara\n"), heard.constData());
        settle();
        step(window, {"ctrl+m"});
        QVERIFY2(hear("name: X 5, Y 5 を直しました: 草。衝突 残り 1 件\n"), heard.constData());
        settle();
        QVERIFY2(!sinceStep().contains("focus:"), sinceStep().constData());

        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    // As git's merge tool, in a real window: Shift+T takes their side for
    // every conflict, セーブ writes the merged map with no dialog, and 終了
    // ends with the status that tells git the merge is resolved. Its
    // recovery is the merged file's, and goes with the save.
    void mergeToolResolves()
    {
        XSession x;
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(!WriteTestMap(d.filePath("base.dat"), 0, 0).isEmpty());
        QVERIFY(!WriteTestMap(d.filePath("ours.dat"), 1, 0).isEmpty());     // every row but the first changed
        QVERIFY(!WriteTestMap(d.filePath("theirs.dat"), 0, 1).isEmpty());   // every column but the first
        QProcess zelkara;
        x.start(zelkara, kBuild + "/ui/Zelkara", dir.path(),
                {"--merge", d.filePath("base.dat"), d.filePath("ours.dat"), d.filePath("theirs.dat"), d.filePath("castle.dat")});
        const QString window = x.waitForWindow("castle\\.dat \\(衝突 [0-9]+\\) — Zelkara");
        QVERIFY2(!window.isEmpty(), "no window appeared");
        const Hands hands(x, window);
        x.xdotool({"windowfocus", "--sync", window});
        hands.key("shift+t");
        // The run's recovery, kept as the editor keeps one once its first
        // frame is up, is of the merged file; a save of the merge removes it.
        const QDir state(x.environment().value("XDG_STATE_HOME") + "/zelkara");
        auto recoveries = [&] { return state.entryList({"run-*.dat"}, QDir::Files); };
        QTRY_COMPARE_WITH_TIMEOUT(recoveries().size(), 1, 5000);
        const QStringList names = state.entryList({"run-*.json"}, QDir::Files);
        QCOMPARE(names.size(), 1);
        const QJsonObject named = QJsonDocument::fromJson(ReadAll(state.filePath(names[0]))).object();
        QCOMPARE(named.value("map").toString(), d.filePath("castle.dat"));
        QVERIFY(named.value("merge").toBool());
        hands.key("ctrl+s");
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(d.filePath("castle.dat")).size() != 20404 && waited.elapsed() < 10000)
            QTest::qWait(50);
        QTRY_COMPARE_WITH_TIMEOUT(recoveries().size(), 0, 5000);
        hands.click(8 + 28, 576 + 12);  // 終了
        QVERIFY(zelkara.waitForFinished(10000));
        QCOMPARE(zelkara.exitCode(), 0);
        QFile merged(d.filePath("castle.dat"));
        QVERIFY(merged.open(QIODevice::ReadOnly));
        const QByteArray bytes = merged.readAll();
        QCOMPARE(SavedCell(bytes, 5, 7), 5);  // a conflict: theirs taken
        QCOMPARE(SavedCell(bytes, 0, 7), 7);  // ours alone changed it
        QCOMPARE(SavedCell(bytes, 5, 0), 5);  // theirs alone changed it
    }

    // git's own mergetool, as the guide sets it up, in a real repository:
    // conflicts at (3,3) and at (50,50), beyond the design's scroll range.
    // N reaches each, T takes theirs, セーブ and 終了 tell git it is resolved,
    // and the merge commits. Then a merge that brings a sixth slime: ended
    // with the finding left, the window asks first, and git keeps the merge
    // unresolved; 指摘を残して解決 lets it through.
    void gitMergetoolFinishes()
    {
        XSession x;
        QTemporaryDir dir;
        const QDir d(dir.path());
        auto git = [&](const QStringList& arguments) { return RunGit(dir.path(), arguments); };
        QCOMPARE(git({"init", "-q"}).status, 0);
        const QString cli = kBuild + "/cli/zelkara-cli";
        QCOMPARE(git({"config", "merge.zelkara.driver", cli + " merge --name %P -o %A %O %A %B"}).status, 0);
        QCOMPARE(git({"config", "mergetool.zelkara.cmd",
                      kBuild + "/ui/Zelkara --merge \"$BASE\" \"$LOCAL\" \"$REMOTE\" \"$MERGED\""})
                     .status,
                 0);
        QCOMPARE(git({"config", "mergetool.zelkara.trustExitCode", "true"}).status, 0);
        QCOMPARE(git({"config", "mergetool.keepBackup", "false"}).status, 0);
        QVERIFY(WriteAll(d.filePath(".gitattributes"), "*.dat merge=zelkara\n"));
        const auto mapWith = MapWith;
        QVERIFY(WriteAll(d.filePath("castle.dat"), mapWith({})));
        QCOMPARE(git({"add", "."}).status, 0);
        QCOMPARE(git({"commit", "-qm", "base"}).status, 0);
        auto branch = [&](const QString& name, const QByteArray& map) {
            QCOMPARE(git({"checkout", "-qb", name, "main"}).status, 0);
            QVERIFY(WriteAll(d.filePath("castle.dat"), map));
            QCOMPARE(git({"commit", "-qam", name}).status, 0);
        };
        branch("left", mapWith({{3, 3, 5}, {50, 50, 7}}));
        branch("right", mapWith({{3, 3, 6}, {50, 50, 8}}));
        QCOMPARE(git({"checkout", "-q", "left"}).status, 0);
        QCOMPARE(git({"merge", "-q", "--no-edit", "right"}).status, 1);

        auto mergetool = [&](QProcess& tool) {
            x.start(tool, "git", dir.path(), {"mergetool", "-y", "--tool=zelkara", "castle.dat"});
            const QString window = x.waitForWindow("castle\\.dat \\((衝突|指摘) [0-9]+\\) — Zelkara");
            x.xdotool({"windowfocus", "--sync", window});
            return window;
        };
        QProcess tool;
        const QString window = mergetool(tool);
        QVERIFY2(!window.isEmpty(), "git's mergetool showed no window");
        const Hands hands(x, window);
        // Each side taken is a step whose undo opens the conflict again.
        hands.key("n");
        hands.key("t");
        // (The star is the mark of unsaved edits.)
        QVERIFY2(!x.waitForWindow("castle\\.dat \\(衝突 1\\)\\* — Zelkara").isEmpty(), "T took no side");
        hands.key("ctrl+z");
        QVERIFY2(!x.waitForWindow("castle\\.dat \\(衝突 2\\)\\*? — Zelkara").isEmpty(), "the undo left the conflict taken");
        for (const char* key : {"ctrl+y", "n", "t", "ctrl+s"})
            hands.key(key);
        // No star: saved.
        QVERIFY2(!x.waitForWindow("castle\\.dat \\(解決済み\\) — Zelkara").isEmpty(), "the conflicts were not taken");
        hands.click(8 + 28, 576 + 12);  // 終了
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(git({"commit", "-q", "--no-edit"}).status, 0);
        const QByteArray merged = ReadAll(d.filePath("castle.dat"));
        QCOMPARE(SavedCell(merged, 3, 3), 6);
        QCOMPARE(SavedCell(merged, 50, 50), 8);
        QCOMPARE(merged.right(2), QByteArray("\x0e\x00", 2));

        // Three slimes on each side: six, one past the limit, and no conflict.
        branch("slimesA", mapWith({{0, 5, 27}, {1, 5, 27}, {2, 5, 27}}));
        branch("slimesB", mapWith({{3, 5, 27}, {4, 5, 27}, {5, 5, 27}}));
        QCOMPARE(git({"checkout", "-q", "slimesA"}).status, 0);
        QCOMPARE(git({"merge", "-q", "--no-edit", "slimesB"}).status, 1);
        QProcess refused;
        const QString second = mergetool(refused);
        QVERIFY2(!second.isEmpty(), "git's mergetool showed no window for the findings");
        const Hands again(x, second);
        // A save puts a new file in MERGED's place.
        const auto fileOf = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(d.filePath("castle.dat")).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        ino_t before = fileOf();
        again.key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(fileOf() != before, 10000);
        again.click(8 + 28, 576 + 12);  // 終了: asks
        const QString asked = x.waitForWindow("Zelkara");
        QVERIFY2(!asked.isEmpty(), "ending with a finding left asked nothing");
        x.xdotool({"windowfocus", "--sync", asked});
        x.xdotool({"key", "Escape"});  // 編集を続ける
        QTRY_VERIFY_WITH_TIMEOUT(x.xdotool({"search", "--onlyvisible", "--name", "^Zelkara$"}).isEmpty(), 10000);
        QCOMPARE(refused.state(), QProcess::Running);
        x.xdotool({"windowfocus", "--sync", second});
        again.key("ctrl+shift+k");
        before = fileOf();
        again.key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(fileOf() != before, 10000);
        again.click(8 + 28, 576 + 12);
        QVERIFY(refused.waitForFinished(20000));
        QCOMPARE(refused.exitCode(), 0);
        QCOMPARE(git({"commit", "-q", "--no-edit"}).status, 0);
    }

    // A map made, saved and exported with the keys alone: the pointer
    // stays away from the window throughout.
    void aMapWithoutTheMouse()
    {
        EditorOnDisplay editor;
        auto& [x, dir, zelkara, window] = editor;
        QVERIFY2(!window.isEmpty(), "no window appeared");
        // Away from the window before any key; moved once the editor is
        // connected, so that the server has a client throughout.
        x.xdotool({"mousemove", "1000", "750"});
        x.xdotool({"windowfocus", "--sync", window});
        auto keys = [&](const QStringList& names) {
            x.xdotool(QStringList{"key", "--delay", "30"} + names);
        };
        // The palette holds the focus: tile 5 is across two and down one.
        keys({"Right", "Right", "Right", "Down", "Return"});
        // The view: the cursor to column 2, row 2; Space paints there, and
        // Shift+Right paints one cell further on as a drag does.
        keys({"Tab", "Right", "Right", "Down", "Down", "space", "shift+Right"});
        // Tab on to 終了, セーブ; Space opens the save dialog.
        keys({"Tab", "Tab", "space"});
        const QString dialog = x.waitForWindow("セーブ");
        QVERIFY2(!dialog.isEmpty(), "no save dialog appeared");
        x.xdotool({"windowfocus", "--sync", dialog});
        const QString path = dir.filePath("keys.dat");
        const QByteArray bytes = SaveByTyping(x, path);
        QCOMPARE(bytes.size(), 20404);
        QCOMPARE(SavedCell(bytes, 2, 2), 5);
        QCOMPARE(SavedCell(bytes, 3, 2), 5);
        QCOMPARE(SavedCell(bytes, 1, 1), 0);
        QCOMPARE(SavedCell(bytes, 2, 3), 0);

        // Back from セーブ past the start of the order to its end: the fill
        // button, then テキスト出力, which Space presses; the box before it
        // gives the export to the clipboard. The dialog gone, the keys go to
        // the window again (with no window manager, the X focus would
        // otherwise follow the pointer, which is away).
        x.xdotool({"windowfocus", "--sync", window});
        keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
        keys({"shift+Tab", "ctrl+a", "ctrl+c"});
        QByteArray expected = (QByteArray("01").repeated(15) + "\r\n").repeated(15);
        expected.replace(2 * 32 + 2 * 2, 4, "0606");
        QTRY_COMPARE_WITH_TIMEOUT(x.run("xclip", {"-o", "-selection", "clipboard"}, false), expected, 5000);
        zelkara.terminate();
        QVERIFY(zelkara.waitForFinished(5000));
    }

    void closingTheWindowEndsTheProgram()
    {
        EditorOnDisplay editor;
        auto& [x, dir, zelkara, window] = editor;
        QVERIFY(!window.isEmpty());
        x.run(kBuild + "/tests/xclose", {window});
        QVERIFY(zelkara.waitForFinished(5000));
        QCOMPARE(zelkara.exitCode(), 0);
        QVERIFY(QDir(dir.path()).isEmpty());  // nothing is written at the end
    }

    // A map named on the command line is in the view when the window shows,
    // and one dropped on the window from another program (XDND, as from a
    // file manager) loads: each time the same pixels as the command draws.
    void mapFromTheCommandLineAndByDrop()
    {
        // -noreset: the pointer is moved away before the editor connects,
        // and the server must not start over when xdotool goes.
        XSession x({"-noreset"});
        QTemporaryDir dir;
        const QString first = WriteTestMap(dir.filePath("castle.dat"), 7, 5);
        const QString second = WriteTestMap(dir.filePath("cave.dat"), 3, 11);
        x.xdotool({"mousemove", "1000", "750"});  // away from the window, which shows at the top left
        QProcess zelkara;
        const QString window = StartEditor(x, zelkara, dir.path(), {"castle.dat"});
        QVERIFY2(!window.isEmpty(), "no window appeared");
        QTRY_VERIFY_WITH_TIMEOUT(ViewShows(x, window, dir.path(), first), 5000);

        QProcess source;
        x.start(source, kBuild + "/tests/xdrag", dir.path(), {second});
        // The source's window is mapped: the press that starts the drag
        // reaches it after that, in the display's order.
        QVERIFY2(!x.waitForWindow("xdrag").isEmpty(), "no drag source appeared");
        // From the source across to the palette, clear of the view.
        x.xdotool({"mousemove", "910", "160"});
        x.xdotool({"mousedown", "1"});
        for (int px = 890; px >= 560; px -= 30) {
            x.xdotool({"mousemove", QString::number(px), "160"});
            QTest::qWait(30);
        }
        x.xdotool({"mouseup", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(ViewShows(x, window, dir.path(), second), 5000);
        QVERIFY(source.waitForFinished(10000));
        QCOMPARE(source.readAllStandardOutput(), QByteArray("dropped\n"));
        zelkara.terminate();
        zelkara.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestXWindow)
#include "tst_xwindow.moc"
