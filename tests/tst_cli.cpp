// zelkara-cli as scripts and map makers run it: where outputs go, what a
// batch does with a bad input, the error of each malformed input, the
// placement rules on one small map per rule, diff, render against the
// editor's own view, git showing map changes through it, help and version,
// and no Widgets and no display needed.
#include "mapfixtures.h"
#include "processes.h"

#include "cli/commands.h"
#include "cli/drawing.h"
#include "files/map_file.h"
#include "files/map_formats.h"
#include "files/text_export.h"
#include "gui/tilesheet.h"
#include "ui/form1.h"
#include "ui/picturebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(MapGrid)

namespace {

const QString kCli = QStringLiteral(ZELKARA_BUILD_DIR "/cli/zelkara-cli");

// Runs the command in a folder, with no display and no platform chosen;
// setUp may change the process further before it starts; input, when
// given, is piped to its standard input.
Ran Cli(const QStringList& arguments, const QString& folder = {}, const ProcessSetUp& setUp = {},
        const std::optional<QByteArray>& input = std::nullopt)
{
    return RunProgram(kCli, arguments, folder, [&](QProcess& process, QProcessEnvironment& env) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (setUp)
            setUp(process, env);
    }, 30000, input);
}

MapGrid ReadDat(const QString& path)
{
    MapGrid cells{};
    cells[0][0] = -999;
    (void)DecodeMapFile(ReadAll(path), cells);
    return cells;
}

// Every cell a tile of the sheet, all different near the corner.
MapGrid Varied()
{
    MapGrid cells{};
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            cells[r][c] = std::int16_t((r * 5 + c * 2) % 39);
    return cells;
}

MapGrid With(std::initializer_list<std::array<int, 3>> cells)  // x, y, tile
{
    MapGrid grid{};
    for (const auto& c : cells)
        grid[c[1]][c[0]] = std::int16_t(c[2]);
    return grid;
}

// The rows of a test run once in each map format: its name and the
// extension of its files.
void EachFormat()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    for (const char* format : {"dat", "csv", "tmx", "tmj"})
        QTest::newRow(format) << format << format;
    QTest::newRow("codes") << "codes" << "txt";
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersion()
    {
        const Ran help = Cli({"--help"});
        QCOMPARE(help.status, 0);
        for (const char* word : {"Usage: zelkara-cli", "convert", "render", "check", "diff", "Exit status"})
            QVERIFY2(help.out.contains(word), word);
        const Ran version = Cli({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("zelkara-cli " ZELKARA_VERSION_TEXT "\n"));
        for (const char* sub : {"convert", "render", "check", "diff"}) {
            const Ran subHelp = Cli({sub, "--help"});
            QCOMPARE(subHelp.status, 0);
            QVERIFY(subHelp.out.startsWith("Usage: zelkara-cli " + QByteArray(sub)));
        }
        QCOMPARE(Cli({"help"}).out, help.out);
        QCOMPARE(Cli({"help", "help"}).out, help.out);
        QCOMPARE(Cli({"help", "check"}).out, Cli({"check", "--help"}).out);
        const struct {
            QStringList arguments;
            const char* said;
        } nearMisses[] = {
            {{"conver", "x.dat"}, "unknown subcommand \"conver\"; did you mean 'convert'?"},
            {{"help", "rendr"}, "did you mean 'render'?"},
            {{"convert", "--ot", "csv", "x.dat"}, "zelkara-cli: unknown option --ot; did you mean '--to'?"},
            {{"render", "-x", "x.dat"}, "zelkara-cli: unknown option -x\n"},
            {{"diff", "-lead.dat", "x.dat"},
             "zelkara-cli: unknown option -lead.dat (a file whose name starts with a dash: ./-lead.dat)\n"},
            {{"convert", "x.dat", "--to"}, "zelkara-cli: --to needs a value\n"},
            {{"check", "--jsno", "x.dat"}, "did you mean '--json'?"},
            {{"diff", "--whol", "a.dat", "b.dat"}, "did you mean '--whole'?"},
        };
        for (const auto& miss : nearMisses) {
            const Ran ran = Cli(miss.arguments);
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.contains(miss.said), qPrintable(ran.err));
        }
        for (const QStringList& far : {QStringList{"paint"}, QStringList{"convert", "--json", "x.dat"}})
            QVERIFY2(!Cli(far).err.contains("did you mean"), qPrintable(far.join(' ')));
        for (const QStringList& wrong : {QStringList{}, QStringList{"paint"}, QStringList{"convert", "x.dat"},
                                         QStringList{"convert", "--to", "png", "x.dat"}, QStringList{"diff", "a.dat"},
                                         QStringList{"check", "--floor", "1,x", "a.dat"}, QStringList{"check", "--lang", "fr", "a.dat"},
                                         QStringList{"render", "--nope"}}) {
            const Ran ran = Cli(wrong);
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.startsWith("zelkara-cli: "), qPrintable(ran.err));
        }
    }

    // The command links Qt Core alone; what draws is a module with Qt Gui,
    // never Widgets, that only the calls that draw load. Without the module
    // those calls say so and the rest still work. No display is needed.
    void drawsThroughItsModuleWithoutADisplay()
    {
        const auto linked = [](const QString& file) {
            QProcess ldd;
            ldd.start("ldd", {file});
            return ldd.waitForFinished() ? ldd.readAllStandardOutput() : QByteArray();
        };
        const QByteArray command = linked(kCli);
        QVERIFY2(command.contains("libQt6Core") && !command.contains("libQt6Gui"), command.constData());
        const QByteArray module = linked(ZELKARA_DRAWING_MODULE);
        QVERIFY2(module.contains("libQt6Gui") && !module.contains("libQt6Widgets"), module.constData());

        QTemporaryDir dir;
        QVERIFY(WriteMap(dir.filePath("m.dat"), Varied()));
        QCOMPARE(Cli({"render", "m.dat"}, dir.path()).status, 0);
        QVERIFY(!QImage(dir.filePath("m.png")).isNull());

        // A copy of the command with no module where it looks.
        const QString alone = dir.filePath("alone");
        QVERIFY(QFile::copy(kCli, alone));
        for (const QStringList& draws : {QStringList{"render", "-f", "m.dat"}, QStringList{"convert", "--to", "tmx", "m.dat"},
                                         QStringList{"diff", "--render", "d.png", "m.dat", "m.dat"}}) {
            const Ran ran = RunProgram(alone, draws, dir.path());
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.contains("the drawing module is not installed"), qPrintable(ran.err));
        }
        QVERIFY(!QFile::exists(dir.filePath("m.tmx")) && !QFile::exists(dir.filePath("d.png")));
        // Beside it, a truncated copy of the module (a full disk at install,
        // a copy cut short): refused as no module, not loaded to crash.
        const QByteArray built = ReadAll(ZELKARA_DRAWING_MODULE);
        QVERIFY(!built.isEmpty());
        QVERIFY(WriteAll(dir.filePath(QFileInfo(ZELKARA_DRAWING_MODULE).fileName()), built.left(built.size() / 2)));
        const Ran truncated = RunProgram(alone, {"render", "-f", "m.dat"}, dir.path());
        QCOMPARE(truncated.status, 2);
        QVERIFY2(truncated.err.contains("the drawing module is not installed")
                     && truncated.err.contains("which is not the module this command was built with"),
                 qPrintable(truncated.err));
        QCOMPARE(RunProgram(alone, {"convert", "--to", "csv", "m.dat"}, dir.path()).status, 0);
        const Ran checked = RunProgram(alone, {"check", "m.dat"}, dir.path());
        QVERIFY2(checked.status == 0 || checked.status == 1, qPrintable(checked.err));
    }

    void initTestCase()
    {
        UseDrawingModule(ZELKARA_DRAWING_MODULE);
    }

    // Where each output goes, and what is refused.
    void outputs()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = Varied();
        QVERIFY(WriteMap(d.filePath("a.dat"), cells));
        QVERIFY(WriteMap(d.filePath("b.DAT"), cells));

        QCOMPARE(Cli({"convert", "--to", "csv", "a.dat", "b.DAT"}, d.path()).status, 0);  // beside each input
        QVERIFY(QFile::exists(d.filePath("a.csv")) && QFile::exists(d.filePath("b.csv")));
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "one.dat", "a.csv"}, d.path()).status, 0);
        QVERIFY(ReadDat(d.filePath("one.dat")) == cells);
        QCOMPARE(Cli({"convert", "--to", "tmj", "-o", "new/deeper/", "a.dat", "b.DAT"}, d.path()).status, 0);
        QVERIFY(QFile::exists(d.filePath("new/deeper/a.tmj")) && QFile::exists(d.filePath("new/deeper/b.tmj")));

        const Ran toStdout = Cli({"convert", "--to", "codes", "-o", "-", "a.dat"}, d.path());
        QCOMPARE(toStdout.status, 0);
        QCOMPARE(toStdout.out, QByteArray::fromStdString(ExportMapText(cells)));  // byte for byte the export

        const QByteArray before = ReadAll(d.filePath("a.dat"));
        const Ran own = Cli({"convert", "--to", "dat", "a.dat"}, d.path());
        QCOMPARE(own.status, 2);
        QVERIFY2(own.err.contains("a.dat: the output a.dat would replace an input"), qPrintable(own.err));
        QCOMPARE(ReadAll(d.filePath("a.dat")), before);
        QCOMPARE(Cli({"convert", "--to", "csv", "-o", "-", "a.dat", "b.DAT"}, d.path()).status, 2);
        QCOMPARE(Cli({"convert", "--to", "csv", "-o", "plain.csv", "a.dat", "b.DAT"}, d.path()).status, 2);
        QVERIFY(!QFile::exists(d.filePath("plain.csv")));
        // A device is never an output, but for /dev/null (pipesAndTheNullDevice).
        QVERIFY(QFile::link("/dev/zero", d.filePath("zero.csv")));
        const Ran device = Cli({"convert", "--to", "csv", "-o", "zero.csv", "a.dat"}, d.path());
        QCOMPARE(device.status, 2);
        QVERIFY2(device.err.contains("character device"), qPrintable(device.err));
    }

    // .dat through each format and back, through the command's work: the same bytes,
    // for maps holding the corner values each format can hold.
    void roundTripsThroughTheCommand_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("back");  // extra options for the way back
        QTest::newRow("csv") << "csv" << QStringList();
        QTest::newRow("tmx") << "tmx" << QStringList();
        QTest::newRow("tmj") << "tmj" << QStringList();
        QTest::newRow("codes over their map") << "codes" << QStringList{"--base", "m.dat"};
        QTest::newRow("dat") << "dat" << QStringList();
    }

    void roundTripsThroughTheCommand()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, back);
        QTemporaryDir dir;
        const QDir d(dir.path());
        MapGrid cells = Varied();
        const std::int16_t corners[] = {-1, 0, 38, 39, 32766};
        for (int k = 0; k < 5; ++k) {
            cells[k][k * 3] = corners[k];
            cells[100 - k][99] = corners[k];
        }
        QVERIFY(WriteMap(d.filePath("m.dat"), cells));
        // In-process: the subcommands' work on options made here.
        ConvertOptions there;
        there.format = *FormatNamed(format);
        there.where.target = OutputTarget::Named(FilePath::fromText(d.filePath("there/")));
        there.inputs = {MapInput(FilePath::fromText(d.filePath("m.dat")))};
        QCOMPARE(RunConvert(there), 0);
        ConvertOptions home;
        home.format = MapFormat::Dat;
        home.where.target = OutputTarget::Named(FilePath::fromText(d.filePath("back.dat")));
        if (!back.isEmpty())
            home.base = FilePath::fromText(d.filePath(back.last()));
        home.inputs = {MapInput(FilePath::fromText(d.filePath("there/m." + (format == "codes" ? QString("txt") : format))))};
        QCOMPARE(RunConvert(home), 0);
        QCOMPARE(ReadAll(d.filePath("back.dat")), ReadAll(d.filePath("m.dat")));
    }

    // One bad input among good ones: the good are written, the bad named,
    // the count given, and the status says something failed.
    void batchGoesOnPastABadInput()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("good1.dat"), Varied()));
        QVERIFY(WriteAll(d.filePath("bad.dat"), QByteArray(100, '\0')));
        QVERIFY(WriteMap(d.filePath("good2.dat"), With({{3, 3, 7}})));
        const Ran ran = Cli({"convert", "--to", "tmx", "-o", "out/", "good1.dat", "bad.dat", "good2.dat"}, d.path());
        QCOMPARE(ran.status, 2);
        QVERIFY(QFile::exists(d.filePath("out/good1.tmx")) && QFile::exists(d.filePath("out/good2.tmx")));
        QVERIFY(!QFile::exists(d.filePath("out/bad.tmx")));
        QVERIFY(QFile::exists(d.filePath("out/zelkara-sheet.png")));
        const QStringList lines = ran.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "zelkara-cli: bad.dat: too short for a map: 100 bytes, where a map needs 20402");
        QCOMPARE(lines[1], "zelkara-cli: 2 done, 1 failed");
        QVERIFY(!ran.err.contains('\r'));  // no progress line into a pipe
    }

    // On a terminal a progress line shows while it works and is cleared.
    void progressOnATerminal()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("a.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("b.dat"), Varied()));
        QProcess script;  // util-linux script gives the command a terminal
        script.setWorkingDirectory(d.path());
        script.start("script", {"-qec", kCli + " convert --to csv a.dat b.dat", "/dev/null"});
        QVERIFY(script.waitForFinished(20000));
        const QByteArray seen = script.readAllStandardOutput();
        QVERIFY2(seen.contains("[1/2] a.dat") && seen.contains("[2/2] b.dat"), seen.constData());
        QVERIFY(seen.contains("\r\033[K"));
        QVERIFY(QFile::exists(d.filePath("b.csv")));
    }

    // Each malformed input: status 2, the file and the place named, nothing written.
    void malformedInputs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("short map") << "a.dat" << QByteArray(20401, '\0') << "20401 bytes";
        QTest::newRow("codes") << "a.txt" << QByteArray("0101\r\n") << "1 lines";
        QTest::newRow("csv") << "a.csv" << QByteArray("1,2\n3,-40000\n") << "line 2, column 2";
        QTest::newRow("tmx") << "a.tmx" << QByteArray("<map width=\"200\" height=\"3\"/>") << "line 1: the map is 200 x 3";
        QTest::newRow("json") << "a.JSON" << QByteArray("{\"width\": 3,") << "offset";
        QTest::newRow("unknown extension") << "a.map" << QByteArray("x") << "not a map format";
        QTest::newRow("tmj") << "a.tmj" << QByteArray("{\"type\":\"map\",\"width\":\"101\",\"height\":101,\"layers\":[]}")
                             << "\"width\" is not a whole number of tiles";
        QTest::newRow("empty csv") << "a.csv" << QByteArray() << "the file is empty";
    }

    // One malformed map of each kind through the program: the file named and
    // the reason, nothing written (what each reader refuses is in
    // tst_mapformats).
    void malformedInputs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(WriteAll(dir.filePath(name), bytes));
        for (const QStringList& command : {QStringList{"convert", "--to", "csv", "-o", "out/"},
                                           QStringList{"render", "-o", "out/"}, QStringList{"check"}}) {
            const Ran ran = Cli(command + QStringList{name}, dir.path());
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.startsWith("zelkara-cli: " + name + ": ") && ran.err.contains(reason), qPrintable(ran.err));
            QVERIFY(!QFileInfo::exists(dir.filePath("out")));  // made with the first output only
        }
    }

    // A map on standard input, through a pipe or from a file, in each
    // format: the cells the file of that format gives.
    void standardInput_data()
    {
        EachFormat();
    }

    void standardInput()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = format == "codes" ? With({{1, 1, 1}, {5, 5, 27}}) : Varied();
        QVERIFY(WriteMap(d.filePath("orig.dat"), cells));
        QCOMPARE(Cli({"convert", "--to", format, "-o", "m." + extension, "orig.dat"}, d.path()).status, 0);
        const QByteArray bytes = ReadAll(d.filePath("m." + extension));

        const Ran piped = Cli({"convert", "--from", format, "--to", "dat", "-o", "piped.dat", "-"}, d.path(), {}, bytes);
        QVERIFY2(piped.status == 0, qPrintable(piped.err));
        QVERIFY(ReadDat(d.filePath("piped.dat")) == cells);
        const Ran fromFile = Cli({"convert", "--from", format, "--to", "csv", "-o", "-", "-"}, d.path(),
                                 [&](QProcess& process, QProcessEnvironment&) {
            process.setStandardInputFile(d.filePath("m." + extension));
        });
        QCOMPARE(fromFile.status, 0);
        QCOMPARE(fromFile.out, Cli({"convert", "--to", "csv", "-o", "-", "orig.dat"}, d.path()).out);
    }

    // A map on standard input with no --from: its format told by its
    // content, for check, convert and diff (git show :1:castle.dat | diff -
    // castle.dat); what cannot be told apart is refused naming --from.
    void standardInputByContent_data()
    {
        EachFormat();
    }

    void standardInputByContent()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = With({{1, 1, 2}, {5, 5, 19}, {7, 3, 27}});
        QVERIFY(WriteMap(d.filePath("orig.dat"), cells));
        QCOMPARE(Cli({"convert", "--to", format, "-o", "m." + extension, "orig.dat"}, d.path()).status, 0);
        const QByteArray bytes = ReadAll(d.filePath("m." + extension));
        const Ran checked = Cli({"check", "-"}, d.path(), {}, bytes);
        QCOMPARE(checked.status, 1);
        QVERIFY2(checked.out.startsWith("-:5:5: top-left-frame"), qPrintable(checked.out + checked.err));
        const Ran same = Cli({"diff", "-", "orig.dat"}, d.path(), {}, bytes);
        QVERIFY2(same.status == 0 && same.out.isEmpty(), qPrintable(same.out + same.err));
        const Ran changed = Cli({"diff", "orig.dat", "-"}, d.path(), {}, EncodeMapFile(With({{1, 1, 2}})));
        QCOMPARE(changed.status, 1);
        QCOMPARE(changed.out, QByteArray("7,3: 27 -> 0\n5,5: 19 -> 0\n"));
    }

    void standardInputThatTellsNoFormat()
    {
        const struct {
            QByteArray input;
            const char* said;
        } cases[] = {
            {"5\n6\n7\n", "one number a line reads as CSV or as codes alike"},
            {QByteArray(300, '\0'), "not text, and not a map file of 20404 bytes"},
            {"hello, map\n", "not a map of a format known by its content"},
            {EncodeMapFile(MapGrid{}, 3), "not text"},  // a map file's size, another trailer
        };
        for (const auto& c : cases) {
            const Ran ran = Cli({"check", "-"}, {}, {}, c.input);
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.contains(c.said) && ran.err.contains("--from FORMAT"), qPrintable(ran.err));
        }
        const Ran twice = Cli({"diff", "-", "-"}, {}, {}, "");
        QCOMPARE(twice.status, 2);
        QVERIFY2(twice.err.contains("can be read only once"), qPrintable(twice.err));
    }

    // What standard input is refused for, and a map on it that is bad.
    void standardInputRefused()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), With({{1, 1, 4}})));
        const struct {
            QStringList arguments;
            QByteArray input;
            int status;
            const char* said;
        } cases[] = {
            {{"convert", "--to", "dat", "-o", "x.dat", "-"}, "", 2, "-: empty; name its format with --from FORMAT"},
            {{"check", "--from", "csv", "m.dat"}, "", 2, "--from goes with the input -"},
            {{"convert", "--from", "png", "--to", "dat", "-o", "x.dat", "-"}, "", 2, "unknown format \"png\""},
            {{"convert", "--from", "csv", "--to", "dat", "-"}, "", 2, "name its output with -o FILE or -o -"},
            {{"convert", "--from", "csv", "--to", "dat", "-o", "out/", "-"}, "", 2, "name its output with -o FILE"},
            {{"check", "--from", "csv", "-", "-"}, "", 2, "can be read only once"},
            {{"check", "--from", "dat", "-"}, QByteArray(100, '\0'), 2, "-: too short for a map: 100 bytes"},
            {{"check", "--from", "csv", "-"}, QByteArray(MAX_TEXT_MAP_BYTES + 10, '1'), 2, "-: far too large"},
        };
        for (const auto& c : cases) {
            const Ran ran = Cli(c.arguments, d.path(), {}, c.input);
            QVERIFY2(ran.status == c.status, qPrintable(c.arguments.join(' ') + ": " + ran.err));
            QVERIFY2(ran.err.contains(c.said), qPrintable(ran.err));
        }
        QVERIFY(!QFile::exists(d.filePath("x.dat")) && !QFile::exists(d.filePath("out")));
        const Ran both = Cli({"check", "--from", "dat", "-", "m.dat"}, d.path(), {}, EncodeMapFile(With({{5, 5, 19}})));
        QCOMPARE(both.out, QByteArray("-:5:5: top-left-frame: tile 19 is a frame of the player; place its top-left "
                                      "frame, tile 15\nm.dat:1:1: floor-at-1-1: tile 4 lies under treasures and "
                                      "people; only floor (0, 1, 2) belongs here\n"));
    }

    void check_data()
    {
        QTest::addColumn<MapGrid>("cells");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("status");
        QTest::newRow("clean") << With({{1, 1, 1}, {4, 4, 15}, {5, 5, 27}, {6, 6, 29}}) << QStringList() << "" << 0;
        QTest::newRow("floor-at-1-1") << With({{1, 1, 4}}) << QStringList()
                                      << "m.dat:1:1: floor-at-1-1: tile 4 lies under treasures and people; only floor "
                                         "(0, 1, 2) belongs here\n"
                                      << 1;
        QTest::newRow("floor list") << With({{1, 1, 8}}) << QStringList{"--floor", "0,1,2,8"} << "" << 0;
        QTest::newRow("enemy-limit")
            << With({{0, 0, 27}, {1, 0, 27}, {2, 0, 27}, {3, 0, 27}, {4, 0, 27}, {14, 14, 27}, {0, 14, 27}})
            << QStringList()
            << "m.dat:0:14: enemy-limit: enemy 6 of at most 5\nm.dat:14:14: enemy-limit: enemy 7 of at most 5\n" << 1;
        QTest::newRow("top-left-frame") << With({{7, 2, 19}, {2, 7, 36}}) << QStringList()
                                        << "m.dat:7:2: top-left-frame: tile 19 is a frame of the player; place its "
                                           "top-left frame, tile 15\nm.dat:2:7: top-left-frame: tile 36 is a frame of "
                                           "the slime; place its top-left frame, tile 27\n"
                                        << 1;
        QTest::newRow("no-code") << With({{9, 3, 35}, {20, 20, 35}}) << QStringList()
                                 << "m.dat:9:3: no-code: tile 35 has no code of its own; the game receives \"35\"\n"
                                 << 1;
    }

    void check()
    {
        QFETCH(MapGrid, cells);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        QFETCH(int, status);
        QTemporaryDir dir;
        QVERIFY(WriteMap(dir.filePath("m.dat"), cells));
        const Ran ran = Cli(QStringList{"check"} + extra + QStringList{"m.dat"}, dir.path());
        QCOMPARE(ran.status, status);
        QCOMPARE(QString::fromUtf8(ran.out), expected);
        QVERIFY(ran.err.isEmpty());
    }

    void checkJson()
    {
        QTemporaryDir dir;
        QVERIFY(WriteMap(dir.filePath("m.dat"), With({{1, 1, 30}})));
        QVERIFY(WriteAll(dir.filePath("broken.csv"), "x"));
        const Ran ran = Cli({"check", "--json", "m.dat", "broken.csv"}, dir.path());
        QCOMPARE(ran.status, 2);
        const QJsonArray inputs = QJsonDocument::fromJson(ran.out).object().value("inputs").toArray();
        QCOMPARE(inputs.size(), 2);
        const QJsonArray findings = inputs[0].toObject().value("findings").toArray();
        QCOMPARE(findings.size(), 2);
        const QJsonObject first = findings[0].toObject();
        QCOMPARE(first.value("x").toInt(), 1);
        QCOMPARE(first.value("y").toInt(), 1);
        QCOMPARE(first.value("rule").toString(), "floor-at-1-1");
        QCOMPARE(first.value("tile").toInt(), 30);
        QCOMPARE(findings[1].toObject().value("rule").toString(), "top-left-frame");
        QCOMPARE(inputs[1].toObject().value("path").toString(), "broken.csv");
        QVERIFY(inputs[1].toObject().value("error").toString().contains("line 1, column 1"));
    }

    void diff()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        MapGrid a = Varied(), b = a;
        b[0][3] = -1;
        b[100][2] = 32767;
        QVERIFY(WriteMap(d.filePath("a.dat"), a));
        QVERIFY(WriteMap(d.filePath("b.dat"), b));
        QCOMPARE(Cli({"convert", "--to", "tmx", "b.dat"}, d.path()).status, 0);
        const Ran ran = Cli({"diff", "a.dat", "b.tmx"}, d.path());
        QCOMPARE(ran.status, 1);
        QCOMPARE(ran.out, QByteArray("3,0: 6 -> -1\n2,100: 36 -> 32767\n"));
        const Ran json = Cli({"diff", "--json", "a.dat", "b.dat"}, d.path());
        QCOMPARE(json.status, 1);
        const QJsonArray differences = QJsonDocument::fromJson(json.out).object().value("differences").toArray();
        QCOMPARE(differences.size(), 2);
        QCOMPARE(differences[1].toObject().value("new").toInt(), 32767);
        QCOMPARE(Cli({"diff", "a.dat", "a.dat"}, d.path()).status, 0);
        QCOMPARE(Cli({"diff", "a.dat", "missing.dat"}, d.path()).status, 2);
    }

    // The picture of a diff: B as render draws it, each changed cell in the
    // picture framed (two rings of magenta, one of black), nothing else.
    void diffRender_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("the block") << false;
        QTest::newRow("whole") << true;
    }

    void diffRender()
    {
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid a = Varied();
        MapGrid b = a;
        b[0][3] = 0;
        b[14][14] = 38;
        b[14][13] = 5;     // a neighbour: frames side by side
        b[50][50] = -1;    // outside the block
        QVERIFY(WriteMap(d.filePath("a.dat"), a));
        QVERIFY(WriteMap(d.filePath("b.dat"), b));
        const QStringList wholeOption = whole ? QStringList{"--whole"} : QStringList{};
        QCOMPARE(Cli(QStringList{"render", "-o", "plain.png"} + wholeOption + QStringList{"b.dat"}, d.path()).status, 0);
        const Ran ran = Cli(QStringList{"diff", "--render", "framed.png"} + wholeOption + QStringList{"a.dat", "b.dat"},
                            d.path());
        QCOMPARE(ran.status, 1);
        QVERIFY(ran.out.isEmpty());

        // The picture render draws, with a frame around each changed cell: its
        // two outer rings of pixels magenta, the next black.
        const QImage plain = QImage(d.filePath("plain.png")).convertToFormat(QImage::Format_RGB32);
        const QImage framed = QImage(d.filePath("framed.png")).convertToFormat(QImage::Format_RGB32);
        QImage expected = plain;
        int changedCells = 0;
        for (int row = 0; row < plain.height() / 32; ++row)
            for (int column = 0; column < plain.width() / 32; ++column) {
                if (a[row][column] == b[row][column])
                    continue;
                ++changedCells;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x) {
                        const int ring = std::min({x, y, 31 - x, 31 - y});
                        if (ring <= 2)
                            expected.setPixel(column * 32 + x, row * 32 + y,
                                              ring < 2 ? qRgb(255, 0, 255) : qRgb(0, 0, 0));
                    }
            }
        QCOMPARE(changedCells, whole ? 4 : 3);
        QVERIFY(framed == expected);

        // The same map: no frame, status 0; to standard output; never over an input.
        QCOMPARE(Cli(QStringList{"diff", "--render", "same.png"} + wholeOption + QStringList{"b.dat", "b.dat"}, d.path()).status, 0);
        QCOMPARE(QImage(d.filePath("same.png")).convertToFormat(QImage::Format_RGB32), plain);
        const Ran piped = Cli(QStringList{"diff", "--render", "-"} + wholeOption + QStringList{"a.dat", "b.dat"}, d.path());
        QCOMPARE(piped.status, 1);
        QCOMPARE(QImage::fromData(piped.out).convertToFormat(QImage::Format_RGB32), framed);
        const QByteArray before = ReadAll(d.filePath("a.dat"));
        const Ran over = Cli({"diff", "--render", "a.dat", "a.dat", "b.dat"}, d.path());
        QCOMPARE(over.status, 2);
        QVERIFY2(over.err.contains("would replace an input"), qPrintable(over.err));
        QCOMPARE(ReadAll(d.filePath("a.dat")), before);
    }

    // Codes round trip through the command, over their map and without one.
    void codesThroughTheCommand()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        MapGrid cells = Varied();
        cells[2][2] = 16;
        cells[2][3] = 17;
        cells[2][4] = 18;
        QVERIFY(WriteMap(d.filePath("m.dat"), cells));
        QCOMPARE(Cli({"convert", "--to", "codes", "m.dat"}, d.path()).status, 0);
        QCOMPARE(Cli({"convert", "--to", "dat", "--base", "m.dat", "-o", "over.dat", "m.txt"}, d.path()).status, 0);
        QVERIFY(ReadDat(d.filePath("over.dat")) == cells);
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "bare.dat", "m.txt"}, d.path()).status, 0);
        const MapGrid bare = ReadDat(d.filePath("bare.dat"));
        QCOMPARE(bare[2][2], 15);
        QCOMPARE(bare[2][3], 27);
        QCOMPARE(bare[2][4], 29);
        QCOMPARE(bare[20][20], 0);
    }

    // The Tiled map names its sheet: the built-in one written beside it, or
    // the given image by a path relative to the map; cells outside the sheet
    // are written and warned about.
    void tiledSheet()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkpath("sheets") && d.mkpath("maps"));
        QImage sheet(96, 64, QImage::Format_RGB32);
        sheet.fill(Qt::red);
        QVERIFY(sheet.save(d.filePath("sheets/mine.png")));
        QVERIFY(WriteMap(d.filePath("m.dat"), With({{1, 0, 6}, {2, 0, 39}})));
        const Ran ran = Cli({"convert", "--to", "tmx", "--sheet", "sheets/mine.png", "-o", "maps/", "m.dat"}, d.path());
        QCOMPARE(ran.status, 0);
        const QByteArray tmx = ReadAll(d.filePath("maps/m.tmx"));
        QVERIFY2(tmx.contains("<image source=\"../sheets/mine.png\" width=\"96\" height=\"64\"/>"), tmx.left(600));
        QVERIFY(tmx.contains("tilecount=\"6\""));
        QVERIFY(!QFile::exists(d.filePath("maps/zelkara-sheet.png")));
        QVERIFY2(ran.err.contains("m.dat: warning: cells outside the tile sheet, which Tiled shows empty: (1,0) 6, (2,0) 39"),
                 qPrintable(ran.err));
        QCOMPARE(Cli({"convert", "--to", "tmj", "m.dat"}, d.path()).status, 0);
        QCOMPARE(QImage(d.filePath("zelkara-sheet.png")), BuiltInTileSheet().convertToFormat(QImage::Format_RGB32)
                                                             .convertToFormat(QImage(d.filePath("zelkara-sheet.png")).format()));
        QVERIFY(WriteMap(d.filePath("low.dat"), With({{4, 4, -2}})));
        const Ran low = Cli({"convert", "--to", "tmx", "low.dat"}, d.path());
        QCOMPARE(low.status, 2);
        QVERIFY2(low.err.contains("low.dat: cells below -1 cannot be written as Tiled tiles: (4,4) -2"), qPrintable(low.err));
        QVERIFY(!QFile::exists(d.filePath("low.tmx")));
    }

    // render draws the top-left 15 x 15 cells pixel for pixel as the
    // editor's view shows them at scroll (0, 0), tiles outside the sheet
    // included; --whole the whole map with the same tiles.
    void renderIsTheEditorsView()
    {
        QTemporaryDir dir;
        MapGrid cells = Varied();
        const std::int16_t odd[] = {-1, -3075, 39, 3072, 32767, -32768};
        for (int k = 0; k < 6; ++k)
            cells[k][14 - k] = odd[k];
        const QString map = dir.filePath("m.dat");
        QVERIFY(WriteMap(map, cells));
        QCOMPARE(Cli({"render", "m.dat"}, dir.path()).status, 0);
        QCOMPARE(Cli({"render", "--whole", "-o", "whole.png", "m.dat"}, dir.path()).status, 0);
        const QImage rendered = QImage(dir.filePath("m.png")).convertToFormat(QImage::Format_RGB32);
        const QImage whole = QImage(dir.filePath("whole.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(rendered.size(), QSize(480, 480));
        QCOMPARE(whole.size(), QSize(3232, 3232));

        EditorState state;
        Form1 form(state, BuiltInTileSheet());
        form.Load();
        form.common().answerWith([&](CommonDialog::Kind) { return map; });
        form.LoadMap();
        const QImage view = form.findChild<PictureBox*>("picB")->image();
        QCOMPARE(rendered, view);
        QCOMPARE(whole.copy(0, 0, 480, 480), view);
        const QImage palette = form.findChild<PictureBox*>("picA")->image();
        QCOMPARE(whole.copy(100 * 32, 100 * 32, 32, 32), palette.copy(TileBlock(cells[100][100]).x(),
                                                                       TileBlock(cells[100][100]).y(), 32, 32));
    }

    // git shows a changed map as the changed lines of its CSV.
    void gitDiffThroughTextconv()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        auto git = [&](const QStringList& arguments) {
            QProcess p;
            p.setWorkingDirectory(d.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("GIT_CONFIG_NOSYSTEM", "1");
            env.insert("HOME", d.path());
            p.setProcessEnvironment(env);
            p.start("git", arguments);
            p.waitForFinished(20000);
            return p.readAllStandardOutput();
        };
        git({"init", "-q"});
        git({"config", "user.email", "maps@zelkara.org"});
        git({"config", "user.name", "Map maker"});
        git({"config", "diff.zelkara.textconv", kCli + " convert --to csv -o -"});
        QVERIFY(WriteAll(d.filePath(".gitattributes"), "*.dat diff=zelkara\n"));
        MapGrid cells{};
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        git({"add", "."});
        git({"commit", "-qm", "castle"});
        cells[2][5] = 7;
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        const QByteArray shown = git({"diff"});
        QVERIFY2(shown.contains("-0,0,0,0,0,0,0,0,") && shown.contains("+0,0,0,0,0,7,0,0,"), shown.constData());
        QVERIFY(!shown.contains("Binary files"));
    }

    // An output beside its input replaces no file without -f; no output
    // replaces an input of the same call or another output of it, however
    // the names are spelled or linked; -o names a file that may be replaced.
    void nothingReplacedUnasked()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = Varied();
        QVERIFY(WriteMap(d.filePath("map00.dat"), cells));
        QCOMPARE(Cli({"convert", "--to", "codes", "map00.dat"}, d.path()).status, 0);
        const QByteArray map = ReadAll(d.filePath("map00.dat"));
        const Ran back = Cli({"convert", "--to", "dat", "map00.txt"}, d.path());
        QCOMPARE(back.status, 2);
        QCOMPARE(back.err, "zelkara-cli: map00.txt: map00.dat exists; use -f to replace it, or -o\n");
        QCOMPARE(ReadAll(d.filePath("map00.dat")), map);
        QCOMPARE(Cli({"convert", "--to", "dat", "-f", "map00.txt"}, d.path()).status, 0);
        QCOMPARE(ReadDat(d.filePath("map00.dat"))[50][50], 0);  // replaced, as asked: codes hold 15 x 15 cells
        QVERIFY(WriteMap(d.filePath("map00.dat"), cells));
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "map00.dat", "map00.txt"}, d.path()).status, 0);
        QCOMPARE(ReadDat(d.filePath("map00.dat"))[50][50], 0);

        // Inputs that are each other's outputs, in either order: nothing is written.
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        QVERIFY(WriteMap(d.filePath("other.dat"), With({{2, 2, 9}})));
        QCOMPARE(Cli({"convert", "--to", "tmx", "-o", "castle.tmx", "other.dat"}, d.path()).status, 0);
        QCOMPARE(Cli({"convert", "--to", "csv", "-o", "castle.csv", "other.dat"}, d.path()).status, 0);
        const QByteArray tmx = ReadAll(d.filePath("castle.tmx")), csv = ReadAll(d.filePath("castle.csv"));
        for (const QStringList& call : {QStringList{"--to", "tmx", "castle.dat", "castle.tmx"},
                                        QStringList{"--to", "tmx", "castle.tmx", "castle.dat"},
                                        QStringList{"--to", "csv", "castle.csv", "castle.dat"},
                                        QStringList{"--to", "csv", "castle.dat", "castle.csv"}}) {
            const Ran ran = Cli(QStringList{"convert", "-f"} + call, d.path());
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.contains("would replace an input of this command"), qPrintable(ran.err));
            QCOMPARE(ReadAll(d.filePath("castle.tmx")), tmx);
            QCOMPARE(ReadAll(d.filePath("castle.csv")), csv);
            QVERIFY(ReadDat(d.filePath("castle.dat")) == cells);
        }
        // Another name of an input is that input.
        QVERIFY(QFile::link("castle.dat", d.filePath("alias.dat")));
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "alias.dat", "./castle.dat"}, d.path()).status, 2);
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "./castle.dat", "alias.dat"}, d.path()).status, 2);
        QVERIFY(ReadDat(d.filePath("castle.dat")) == cells);

        // Two outputs that are one file behind a link: the second fails.
        QVERIFY(d.mkpath("real") && d.mkpath("a") && d.mkpath("b"));
        QVERIFY(QFile::link("real", d.filePath("linkdir")));
        QVERIFY(WriteMap(d.filePath("a/x.dat"), With({{1, 1, 1}})));
        QVERIFY(WriteMap(d.filePath("b/x.dat"), With({{2, 2, 2}})));
        const Ran twice = Cli({"convert", "--to", "csv", "-o", "linkdir/", "a/x.dat", "b/x.dat"}, d.path());
        QCOMPARE(twice.status, 2);
        QVERIFY2(twice.err.contains("zelkara-cli: b/x.dat: the output linkdir/x.csv would replace an output this "
                                    "command has just written"),
                 qPrintable(twice.err));
        QVERIFY(twice.err.contains("1 done, 1 failed"));
        QVERIFY(ReadAll(d.filePath("real/x.csv")).split('\n').value(1).startsWith("0,1,0"));
    }

    // A write to standard output that fails is the command's failure.
    void failedWritesReachTheStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("check --json") << QStringList{"check", "--json", "clean.dat"};
        QTest::newRow("check, findings") << QStringList{"check", "rules.dat", "clean.dat"};
        QTest::newRow("diff --json") << QStringList{"diff", "--json", "clean.dat", "clean.dat"};
        QTest::newRow("diff") << QStringList{"diff", "clean.dat", "rules.dat"};
        QTest::newRow("convert -o -") << QStringList{"convert", "--to", "csv", "-o", "-", "clean.dat"};
        QTest::newRow("help") << QStringList{"--help"};
    }

    void failedWritesReachTheStatus()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(WriteMap(dir.filePath("clean.dat"), MapGrid{}));
        QVERIFY(WriteMap(dir.filePath("rules.dat"), With({{1, 1, 30}})));
        const Ran ran = Cli(arguments, dir.path(), [](QProcess& p, QProcessEnvironment&) {
            p.setStandardOutputFile("/dev/full");
        });
        QCOMPARE(ran.status, 2);
        QVERIFY2(ran.err.contains("cannot write to standard output: No space left on device"),
                 qPrintable(ran.err));
        QCOMPARE(ran.err.count("cannot write"), 1);
    }

    // Inputs of any size under the limit that cannot be maps are refused as
    // they are read, in memory of a small multiple of their size; the good
    // input after them is converted even under a tight memory limit.
    void memoryInProportion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("map");  // a map after all, converted
        const QByteArray line = QByteArray("01").repeated(15) + "\n";
        QTest::newRow("16 MB line of codes") << "a.txt" << line + QByteArray(16000000, '1') + "\n" + line.repeated(13) << false;
        QTest::newRow("16 MB of nested elements")
            << "a.tmx" << QByteArray("<map width=\"1\" height=\"1\">") + QByteArray("<a>").repeated(5000000) << false;
        QTest::newRow("16 MB of newlines") << "a.csv" << QByteArray(16000000, '\n') << false;
        QTest::newRow("16 MB of JSON empty strings") << "a.tmj" << "[\"\"" + QByteArray(",\"\"").repeated(5000000) + "]" << false;
        QTest::newRow("16 MB of JSON zeros") << "a.tmj" << "[0" + QByteArray(",0").repeated(8000000) + "]" << false;
        auto tmx = [](const QByteArray& encoding, const QByteArray& data) {
            return "<map width=\"101\" height=\"101\"><tileset firstgid=\"1\"/><layer width=\"101\" height=\"101\">"
                   "<data encoding=\"" + encoding + "\">" + data + "</data></layer></map>";
        };
        QTest::newRow("16 MB base64 layer") << "a.tmx" << tmx("base64", QByteArray("AAAA").repeated(4000000)) << false;
        // XML that holds no cells, far beyond what a map needs: refused
        // before it is parsed, and so are 100,000 attributes on one element.
        const QByteArray head = "<?xml version=\"1.0\"?>";
        const QByteArray tail = "<map width=\"3\" height=\"3\"></map>";
        QTest::newRow("16 MB comment") << "a.tmx" << head + "<!--" + QByteArray(16 << 20, 'x') + "-->" + tail << false;
        QTest::newRow("16 MB processing instruction")
            << "a.tmx" << head + "<?pi " + QByteArray(16 << 20, 'x') + "?>" + tail << false;
        QTest::newRow("16 MB CDATA") << "a.tmx"
                                     << head + "<map width=\"3\" height=\"3\"><![CDATA[" + QByteArray(16 << 20, 'x')
                                            + "]]></map>"
                                     << false;
        QByteArray entities;
        for (int k = 0; entities.size() < (4 << 20); ++k)
            entities += "<!ENTITY e" + QByteArray::number(k) + " \"value\">";
        QTest::newRow("4 MB of entity declarations") << "a.tmx" << head + "<!DOCTYPE map [" + entities + "]>" + tail << false;
        QByteArray attributes = "<map width=\"3\" height=\"3\"";
        for (int k = 0; k < 100000; ++k)
            attributes += " a" + QByteArray::number(k) + "=\"1\"";
        QTest::newRow("100,000 attributes") << "a.tmx" << attributes + "/>" << false;
        QTest::newRow("16 MB valid layer, blanks after its commas")
            << "a.tmx" << tmx("csv", QByteArray("1").repeated(101 * 101).replace("1", "1," + QByteArray(1500, ' ')).chopped(1501))
            << true;
    }

    void memoryInProportion()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer's shadow memory is no measure of the command's");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, map);
        QTemporaryDir dir;
        QVERIFY(WriteAll(dir.filePath(name), bytes));
        QVERIFY(WriteMap(dir.filePath("good.dat"), Varied()));
        const Ran ran = Cli({"30", kCli, "convert", "--to", "csv", "-o", "out/", name, "good.dat"}, dir.path(),
                            [](QProcess& p, QProcessEnvironment&) {
                                p.setProgram(QStringLiteral(ZELKARA_BUILD_DIR "/tests/peakrss"));
                                p.setChildProcessModifier([] {
                                    const rlimit limit{800'000'000, 800'000'000};
                                    setrlimit(RLIMIT_AS, &limit);
                                });
                            });
        const QList<QByteArray> report = ran.out.trimmed().split(' ');  // exit N peak_kib K
        QCOMPARE(report.size(), 4);
        QCOMPARE(report[0] + ' ' + report[1], map ? QByteArray("exit 0") : QByteArray("exit 2"));
        QVERIFY2(report[3].toLongLong() < 100 * 1024, report[3].constData());
        QVERIFY(QFile::exists(dir.filePath("out/good.csv")));
        QVERIFY2(ran.err.contains(map ? "2 done, 0 failed" : "1 done, 1 failed"), qPrintable(ran.err));
    }

    // A tile sheet is read only where its decoded pixels stay in proportion:
    // a small PNG of 16 bits a channel would take 128 MiB.
    void sheetMemoryInProportion()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer's shadow memory is no measure of the command's");
#endif
        QTemporaryDir dir;
        const QDir d(dir.path());
        QImage deep(4096, 4096, QImage::Format_RGBA64);
        deep.fill(Qt::darkGreen);
        QVERIFY(deep.save(d.filePath("deep.png")));
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        const Ran ran = Cli({"30", kCli, "render", "--sheet", "deep.png", "-o", "m.png", "m.dat"}, d.path(),
                            [](QProcess& p, QProcessEnvironment&) { p.setProgram(ZELKARA_BUILD_DIR "/tests/peakrss"); });
        const QList<QByteArray> report = ran.out.trimmed().split(' ');
        QCOMPARE(report.size(), 4);
        QCOMPARE(report[1], QByteArray("2"));
        QVERIFY2(report[3].toLongLong() < 100 * 1024, report[3].constData());
        QVERIFY2(ran.err.contains("deep.png: it is too large: 4096 x 4096 pixels of 64 bits"), qPrintable(ran.err));
    }

    // Under any memory limit a picture is written whole or not at all: the
    // old one stays, the status says which, and nothing is reported done
    // that is not. The limits span the one where drawing fails.
    void picturesWholeUnderAnyMemoryLimit()
    {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer's shadow memory is no measure of the command's");
#endif
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("n.dat"), With({{3, 3, 7}})));
        const QByteArray old = "an old picture";
        bool refusedOnce = false;
        for (rlim_t mib = 64; mib <= 124; mib += 6) {
            auto limited = [mib](QProcess& p, QProcessEnvironment&) {
                p.setChildProcessModifier([mib] {
                    const rlimit limit{mib << 20, mib << 20};
                    setrlimit(RLIMIT_AS, &limit);
                });
            };
            QVERIFY(WriteAll(d.filePath("good.png"), old));
            const Ran one = Cli({"render", "--whole", "-o", "good.png", "m.dat"}, d.path(), limited);
            const QImage written(d.filePath("good.png"));
            if (one.status == 0) {
                QCOMPARE(written.size(), QSize(3232, 3232));
            } else {
                QCOMPARE(ReadAll(d.filePath("good.png")), old);
                if (one.status == 2 && one.err.contains("m.dat: not enough memory to draw the map"))
                    refusedOnce = true;
            }
            const Ran piped = Cli({"render", "--whole", "-o", "-", "m.dat"}, d.path(), limited);
            if (piped.status == 0)
                QCOMPARE(QImage::fromData(piped.out).size(), QSize(3232, 3232));
            const Ran batch = Cli({"render", "--whole", "-o", "out/", "-f", "m.dat", "n.dat"}, d.path(), limited);
            if (batch.err.contains("2 done, 0 failed"))
                for (const char* png : {"out/m.png", "out/n.png"})
                    QCOMPARE(QImage(d.filePath(png)).size(), QSize(3232, 3232));
            const Ran diff = Cli({"diff", "--render", "d.png", "--whole", "m.dat", "n.dat"}, d.path(), limited);
            QVERIFY2(diff.err.count('\n') <= 2, qPrintable(diff.err.left(300)));
            if (diff.status == 1)
                QCOMPARE(QImage(d.filePath("d.png")).size(), QSize(3232, 3232));
        }
        QVERIFY2(refusedOnce, "no limit made drawing fail; the span of limits needs to move");
    }

    // Interrupted where QSaveFile's temporary file has a name (no O_TMPFILE):
    // the output being written is dropped, the batch stops, nothing is left.
    // A closed terminal (SIGHUP) is an interruption like the others.
    void interruptionLeavesNothingHalfMade_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void interruptionLeavesNothingHalfMade()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("a.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("b.dat"), Varied()));
        auto withoutTmpfile = [](int signal) {
            return [signal](QProcess&, QProcessEnvironment& env) {
                env.insert("LD_PRELOAD", ZELKARA_BUILD_DIR "/tests/libnotmpfile.so");
                // A sanitizer build wants its runtime first; the shim only
                // wraps open, which the sanitizer leaves to the C library.
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
                if (signal)
                    env.insert("ZELKARA_TEST_SIGNAL_AT_TEMPORARY", QString::number(signal));
            };
        };
        const Ran cut = Cli({"convert", "--to", "csv", "a.dat", "b.dat"}, d.path(), withoutTmpfile(signal));
        QCOMPARE(cut.status, 128 + signal);
        QVERIFY2(cut.err.contains("a.dat: cannot write a.csv: interrupted") && cut.err.contains("interrupted; no "
                                                                                                   "output is left"),
                 qPrintable(cut.err));
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden), (QStringList{"a.dat", "b.dat"}));
        // Later in a batch: the outputs made before the signal were not yet
        // durable, and none goes in place. (The files made: the batch's
        // lock, then a temporary an input.)
        QVERIFY(WriteMap(d.filePath("c.dat"), Varied()));
        const Ran later = Cli({"convert", "--to", "csv", "a.dat", "b.dat", "c.dat"}, d.path(),
                              [&](QProcess& process, QProcessEnvironment& env) {
            withoutTmpfile(signal)(process, env);
            env.insert("ZELKARA_TEST_SIGNAL_AT_COUNT", "4");
        });
        QCOMPARE(later.status, 128 + signal);
        QVERIFY2(later.err.contains("c.dat: cannot write c.csv: interrupted") && later.err.contains("0 done, 1 failed"),
                 qPrintable(later.err));
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden), (QStringList{"a.dat", "b.dat", "c.dat"}));
        QVERIFY(QFile::remove(d.filePath("c.dat")));
        // The same without the signal: both written through named temporary files.
        QCOMPARE(Cli({"convert", "--to", "csv", "a.dat", "b.dat"}, d.path(), withoutTmpfile(0)).status, 0);
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden), (QStringList{"a.csv", "a.dat", "b.csv", "b.dat"}));
    }

    // A batch's outputs are made durable with one syncfs and the folder
    // synced once, not one flush a file; where the file system refuses
    // syncfs, each temporary is synced instead. Either way every output is
    // whole and no temporary is left. A leftover no batch holds is swept
    // away; one a live batch holds stays, and so does a person's file whose
    // name only starts as ours do.
    void batchFlushesOnce()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("seed.dat"), Varied()));
        QStringList arguments{"convert", "--to", "codes", "-o", "out/"};
        for (int k = 0; k < 40; ++k) {
            const QString name = QStringLiteral("m%1.dat").arg(k);
            QVERIFY(QFile::link(d.filePath("seed.dat"), d.filePath(name)));
            arguments << name;
        }
        QVERIFY(d.mkdir("out"));
        QVERIFY(WriteAll(d.filePath("out/.zelkara-part-0123abcd0123abcd"), "left by a killed batch"));
        QVERIFY(WriteAll(d.filePath("out/.zelkara-part-0123abcd0123abcd-7"), "its temporary"));
        const QStringList theirs{".zelkara-part-notes", ".zelkara-part-my-notes.txt", ".zelkara-part-0123abcd0123abcd-notes"};
        for (const QString& name : theirs)
            QVERIFY(WriteAll(d.filePath("out/" + name), "a person's notes"));
        QFile held(d.filePath("out/.zelkara-part-4567ef014567ef01"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);  // as a live batch holds its own

        QVERIFY(WriteMap(d.filePath("one.dat"), Varied()));
        QCOMPARE(Cli({"convert", "--to", "codes", "one.dat"}, d.path()).status, 0);
        const QByteArray codes = ReadAll(d.filePath("one.txt"));
        QVERIFY(!codes.isEmpty());
        for (const bool refused : {false, true}) {
            const QString log = d.filePath(refused ? "refused.log" : "synced.log");
            const Ran ran = Cli(arguments, d.path(), [&](QProcess&, QProcessEnvironment& env) {
                env.insert("LD_PRELOAD", ZELKARA_BUILD_DIR "/tests/libnotmpfile.so");
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
                env.insert("ZELKARA_TEST_SYNC_LOG", log);
                if (refused)
                    env.insert("ZELKARA_TEST_NO_SYNCFS", "1");
            });
            QCOMPARE(ran.status, 0);
            const QByteArray calls = ReadAll(log);
            QCOMPARE(calls.count("syncfs\n"), 1);
            // The folder once; and each of the 40 where syncfs is refused.
            QCOMPARE(calls.count("fsync\n"), refused ? 41 : 1);
            QStringList outputs = QDir(d.filePath("out")).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(outputs.removeAll(".zelkara-part-4567ef014567ef01") == 1, qPrintable(outputs.join(' ')));
            for (const QString& name : theirs)
                QVERIFY2(outputs.removeAll(name) == 1, qPrintable(name));
            QCOMPARE(outputs.size(), 40);
            for (const QString& output : outputs)
                QVERIFY2(output.endsWith(".txt") && ReadAll(d.filePath("out/" + output)) == codes, qPrintable(output));
        }
    }

    // Many batches into one folder at once, as make -j runs conversions,
    // each lock taken a moment after it is made, as on a busy machine: each
    // batch keeps its own temporaries whatever the others sweep, and every
    // call writes its outputs whole.
    void batchesIntoOneFolderAtOnce()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("x.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("y.dat"), With({{3, 3, 5}})));
        QVERIFY(d.mkdir("out"));
        constexpr int kAtOnce = 8, kCalls = 40;
        std::vector<std::unique_ptr<QProcess>> running;
        QStringList failures;
        int started = 0;
        for (int k = 0; k < kAtOnce * kCalls || !running.empty();) {
            while (k < kAtOnce * kCalls && int(running.size()) < kAtOnce) {
                auto process = std::make_unique<QProcess>();
                process->setWorkingDirectory(d.path());
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("LD_PRELOAD", ZELKARA_BUILD_DIR "/tests/libnotmpfile.so");
                env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
                env.insert("ZELKARA_TEST_SLOW_LOCKS", "1");
                process->setProcessEnvironment(env);
                process->setProcessChannelMode(QProcess::MergedChannels);
                const QString x = QStringLiteral("m%1x.dat").arg(k), y = QStringLiteral("m%1y.dat").arg(k);
                QVERIFY(QFile::link(d.filePath("x.dat"), d.filePath(x)) && QFile::link(d.filePath("y.dat"), d.filePath(y)));
                process->start(kCli, {"convert", "--to", "csv", "-o", "out/", x, y});
                running.push_back(std::move(process));
                ++k;
                ++started;
            }
            running.front()->waitForFinished(30000);
            if (running.front()->exitCode() != 0)
                failures << running.front()->readAll();
            running.erase(running.begin());
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QStringList outputs = QDir(d.filePath("out")).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(outputs.size(), 2 * started);
        for (const QString& output : outputs)
            QVERIFY2(output.endsWith(".csv"), qPrintable(output));
    }

    // Outputs beside inputs in many folders, under a low limit of open
    // files: the batch holds no more than the limit lets it, and leaves no
    // lock or temporary in any folder.
    void batchInManyFoldersUnderAFileLimit()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("seed.dat"), Varied()));
        QStringList inputs;
        for (int k = 0; k < 150; ++k) {
            QVERIFY(d.mkdir(QString::number(k)));
            QVERIFY(QFile::link(d.filePath("seed.dat"), d.filePath(QStringLiteral("%1/m.dat").arg(k))));
            inputs << QStringLiteral("%1/m.dat").arg(k);
        }
        const Ran ran = RunProgram("sh", QStringList{"-c", "ulimit -n 40 && exec \"$0\" convert --to codes \"$@\"", kCli}
                                             + inputs, d.path());
        QVERIFY2(ran.status == 0 && ran.err.contains("150 done, 0 failed"), qPrintable(ran.err));
        for (int k = 0; k < 150; ++k)
            QCOMPARE(QDir(d.filePath(QString::number(k))).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{"m.dat", "m.txt"}));
    }

    // A batch killed at any moment leaves every output as it was or whole
    // and new, never part of one; the next batch that writes there leaves
    // no temporary behind.
    void killedBatchLeavesWholeOrOld()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("seed.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("old.dat"), With({{1, 1, 3}})));
        QCOMPARE(Cli({"convert", "--to", "codes", "seed.dat", "old.dat"}, d.path()).status, 0);
        const QByteArray fresh = ReadAll(d.filePath("seed.txt")), old = ReadAll(d.filePath("old.txt"));
        QVERIFY(!fresh.isEmpty() && fresh != old);
        constexpr int kMaps = 2000;
        QStringList arguments{"convert", "--to", "codes", "-o", "out/"};
        QVERIFY(d.mkdir("out"));
        for (int k = 0; k < kMaps; ++k) {
            const QString name = QStringLiteral("m%1.dat").arg(k);
            QVERIFY(QFile::link(d.filePath("seed.dat"), d.filePath(name)));
            arguments << name;
        }
        const auto reset = [&] {
            // Every other output stands with the old codes, the rest absent.
            for (int k = 0; k < kMaps; ++k) {
                const QString output = d.filePath(QStringLiteral("out/m%1.txt").arg(k));
                QFile::remove(output);
                if (k % 2 == 0)
                    QVERIFY(WriteAll(output, old));
            }
        };
        QRandomGenerator random(20261213);
        for (int round = 0; round < 6; ++round) {
            reset();
            QProcess process;
            process.setWorkingDirectory(d.path());
            process.start(kCli, arguments);
            QVERIFY(process.waitForStarted());
            QTest::qWait(int(random.bounded(5, 150)));
            ::kill(pid_t(process.processId()), SIGKILL);
            QVERIFY(process.waitForFinished(10000));
            for (int k = 0; k < kMaps; ++k) {
                const QString output = d.filePath(QStringLiteral("out/m%1.txt").arg(k));
                if (!QFile::exists(output))
                    continue;
                const QByteArray bytes = ReadAll(output);
                QVERIFY2(bytes == fresh || (k % 2 == 0 && bytes == old), qPrintable(output));
            }
        }
        const Ran next = Cli(arguments, d.path());
        QCOMPARE(next.status, 0);
        const QStringList left = QDir(d.filePath("out")).entryList({".zelkara-part-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        QCOMPARE(ReadAll(d.filePath("out/m0.txt")), fresh);
        QCOMPARE(ReadAll(d.filePath(QStringLiteral("out/m%1.txt").arg(kMaps - 1))), fresh);
    }

    // A disk that fills half way through a batch: the outputs written
    // before it filled stay, whole; the rest fail with the reason; no
    // temporary is left.
    void diskFullHalfWay()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir("small"));
        if (RunProgram("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", d.filePath("small")}).status != 0)
            QSKIP("no tmpfs can be mounted here (needs root)");
        auto unmount = qScopeGuard([&] { RunProgram("umount", {d.filePath("small")}); });
        QVERIFY(WriteMap(d.filePath("seed.dat"), Varied()));
        QStringList arguments{"convert", "--to", "dat", "-o", "small/"};
        for (int k = 0; k < 30; ++k) {
            const QString name = QStringLiteral("m%1.dat").arg(k, 2, 10, QChar('0'));
            QVERIFY(QFile::link(d.filePath("seed.dat"), d.filePath(name)));
            arguments << name;
        }
        const Ran ran = Cli(arguments, d.path());
        QCOMPARE(ran.status, 2);
        const QStringList written = QDir(d.filePath("small")).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(written.size() >= 3 && written.size() < 30, qPrintable(written.join(' ')));
        for (const QString& output : written)
            QVERIFY2(ReadAll(d.filePath("small/" + output)) == ReadAll(d.filePath("seed.dat")), qPrintable(output));
        QVERIFY2(ran.err.contains("cannot write small/m29.dat: No space left on device")
                     && ran.err.contains(QStringLiteral("%1 done, %2 failed").arg(written.size()).arg(30 - written.size())),
                 qPrintable(ran.err));
    }

    // A signal ends the command at once while it waits: on standard input
    // that has not come yet, and on a reader of standard output that does
    // not read. What went out is said as it is: nothing written, or cut short.
    void interruptionWhileWaiting()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        for (const bool reading : {true, false}) {
            // Standard input stays open and empty; standard output is a
            // pipe nobody reads, full once its 64 KiB are written.
            int unread[2];
            QCOMPARE(pipe(unread), 0);
            QProcess process;
            process.setWorkingDirectory(d.path());
            if (!reading)
                process.setChildProcessModifier([&unread] { dup2(unread[1], STDOUT_FILENO); });
            process.start(kCli, reading ? QStringList{"convert", "--from", "dat", "--to", "csv", "-o", "out.csv", "-"}
                                        : QStringList{"render", "--whole", "-o", "-", "m.dat"});
            QVERIFY(process.waitForStarted());
            // Waiting: the command catches SIGINT, and then sleeps on
            // standard input, or has filled the pipe nobody reads.
            const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
            auto field = [&](const char* file, const QByteArray& name) {
                QFile status(proc + QLatin1String(file));
                if (!status.open(QIODevice::ReadOnly))
                    return QByteArray();
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith(name))
                        return line.mid(name.size()).trimmed();
                return QByteArray();
            };
            QVERIFY(QTest::qWaitFor([&] { return (field("status", "SigCgt:").toULongLong(nullptr, 16) >> (SIGINT - 1)) & 1; },
                                    10000));
            if (reading) {
                QVERIFY(QTest::qWaitFor([&] { return field("status", "State:").startsWith('S'); }, 10000));
            } else {
                const int capacity = fcntl(unread[0], F_GETPIPE_SZ);
                QVERIFY(QTest::qWaitFor([&] {
                    int queued = 0;
                    return ioctl(unread[0], FIONREAD, &queued) == 0 && queued >= capacity;
                }, 10000));
            }
            close(unread[1]);
            auto closeUnread = qScopeGuard([&unread] { close(unread[0]); });
            QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
            QElapsedTimer waited;
            waited.start();
            QVERIFY(process.processId() > 0);
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(5000));
            QVERIFY2(waited.elapsed() < 3000, "the signal did not end the wait");
            QCOMPARE(process.exitCode(), 130);
            const QString err = QString::fromUtf8(process.readAllStandardError());
            QVERIFY2(err.contains(reading ? "interrupted while reading standard input" : "interrupted while writing to standard output")
                         && err.contains(reading ? "no output is left half-written" : "standard output is cut short"),
                     qPrintable(err));
            QVERIFY(!QFile::exists(d.filePath("out.csv")));
        }
    }

    // On a folder that folds case and gives each spelling of a name an
    // identity of its own (FAT through FUSE), an output is still never
    // written over an input or another output that differs only in case.
    void caseFoldingFolder()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString image = d.filePath("fat.img"), mounted = d.filePath("fat");
        QVERIFY(d.mkdir("fat"));
        if (RunProgram("mkfs.vfat", {"-C", image, "4096"}).status != 0
            || RunProgram("fusefat", {"-o", "rw+", image, mounted}).status != 0)
            QSKIP("no FAT file system through FUSE here (fusefat and /dev/fuse)");
        auto unmount = qScopeGuard([&] { RunProgram("fusermount", {"-u", mounted}); });
        QVERIFY(WriteMap(mounted + "/m.dat", Varied()));
        QVERIFY(QFileInfo(mounted + "/M.DAT").exists());
        const Ran over = Cli({"convert", "--to", "dat", "-o", "M.DAT", "m.dat"}, mounted);
        QCOMPARE(over.status, 2);
        QVERIFY2(over.err.contains("the output M.DAT would replace an input of this command"), qPrintable(over.err));
        QCOMPARE(ReadDat(mounted + "/m.dat"), Varied());

        QVERIFY(d.mkdir("a") && d.mkdir("b"));
        QVERIFY(WriteMap(d.filePath("a/x.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("b/X.dat"), With({{1, 1, 3}})));
        const Ran meeting = Cli({"convert", "--to", "csv", "-o", mounted + "/out/", "a/x.dat", "b/X.dat"}, d.path());
        QCOMPARE(meeting.status, 2);
        QVERIFY2(meeting.err.contains("would replace an output this command has just written")
                     && meeting.err.contains("1 done, 1 failed"),
                 qPrintable(meeting.err));
        // Names that differ in more than case are other files, as ever.
        QCOMPARE(Cli({"convert", "--to", "dat", "-o", "n.dat", "m.dat"}, mounted).status, 0);
    }

    // Standard input from a file is that file: an output over it is refused.
    void standardInputFileIsAnInput()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("s.dat"), Varied()));
        const Ran refused = Cli({"convert", "--from", "dat", "--to", "codes", "-o", "s.dat", "-"}, d.path(),
                                [&](QProcess& p, QProcessEnvironment&) { p.setStandardInputFile(d.filePath("s.dat")); });
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("the output s.dat would replace an input of this command"), qPrintable(refused.err));
        QCOMPARE(ReadDat(d.filePath("s.dat")), Varied());
        // A closed standard input is said to be closed, not read from
        // whatever file took its place.
        const Ran closed = RunProgram("sh", {"-c", "exec \"$0\" convert --from dat --to csv -o out.csv - <&-", kCli}, d.path());
        QCOMPARE(closed.status, 2);
        QVERIFY2(closed.err.contains("-: standard input is closed"), qPrintable(closed.err));
    }

    // The smaller mends of what the command says and writes.
    // A Tiled map on standard output: the map there, no file anywhere.
    void tiledMapOnStandardOutputWritesNoFile()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        const QStringList before = d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Ran tmx = Cli({"convert", "--to", "tmx", "-o", "-", "m.dat"}, d.path());
        QCOMPARE(tmx.status, 0);
        QVERIFY(tmx.out.contains("<image source=\"zelkara-sheet.png\""));
        QCOMPARE(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A map refused by the writer leaves nothing beside it: not the sheet a
    // written Tiled map would have had.
    void refusedInputWritesNothing()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("a.dat"), Varied()));
        QVERIFY(WriteAll(d.filePath("a.tmx"), ""));
        const Ran refused = Cli({"convert", "--to", "tmx", "a.dat"}, d.path());
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("a.tmx exists; use -f"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(d.filePath("zelkara-sheet.png")));
        QCOMPARE(ReadAll(d.filePath("a.tmx")), QByteArray());
        // Written, the map gets its sheet.
        QCOMPARE(Cli({"convert", "--to", "tmx", "-f", "a.dat"}, d.path()).status, 0);
        QVERIFY(QFile::exists(d.filePath("zelkara-sheet.png")));
    }

    // Usage errors said at once, before anything is read or written.
    void usageErrorsOfTheOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        for (const char* format : {"dat", "codes", "csv"})
            QTest::addRow("--sheet with --to %s", format)
                << QStringList{"convert", "--to", format, "--sheet", "missing.png", "-o", "-", "m.dat"}
                << "--sheet goes with --to tmx or tmj";
        QTest::newRow("--to txt, which only names an extension")
            << QStringList{"convert", "--to", "txt", "m.dat"} << "unknown format \"txt\"";
        QTest::newRow("an empty -o") << QStringList{"convert", "--to", "csv", "-o", "", "m.dat"}
                                     << "--output needs a value";
        QTest::newRow("an empty --render") << QStringList{"diff", "--render", "", "m.dat", "m.dat"}
                                           << "--render needs a value";
        QTest::newRow("an empty --sheet") << QStringList{"render", "--sheet", "", "m.dat"} << "--sheet needs a value";
    }

    void usageErrorsOfTheOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(WriteMap(QDir(dir.path()).filePath("m.dat"), Varied()));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Ran ran = Cli(arguments, dir.path());
        QCOMPARE(ran.status, 2);
        QVERIFY2(ran.err.startsWith("zelkara-cli: " + said.toUtf8()), qPrintable(ran.err));
        QVERIFY(ran.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // Sheet errors: PATH: REASON, and no word of libpng's own.
    void sheetErrorsArePathAndReason()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        QVERIFY(WriteAll(d.filePath("broken.png"), Encoded(BuiltInTileSheet(), "png").left(300)));
        QVERIFY(WriteAll(d.filePath("wide.bmp"), BmpHeader(-120000, 10)));
        for (const char* sheet : {"broken.png", "wide.bmp", "missing.png"}) {
            const Ran ran = Cli({"render", "--sheet", sheet, "-o", "-", "m.dat"}, d.path());
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.startsWith(QStringLiteral("zelkara-cli: %1: it ").arg(sheet)), qPrintable(ran.err));
            QCOMPARE(ran.err.count('\n'), 1);
            QVERIFY2(!ran.err.contains("libpng") && !ran.err.contains("4294"), qPrintable(ran.err));
        }
    }

    // A write the system refuses gives the system's reason. A file-size
    // limit is one: the command does not die of its signal in the middle of
    // a save, whether it swaps a new file in or, where only the file may be
    // written, writes it in place after a copy of its old bytes; the old
    // file stays either way.
    void refusedWriteGivesTheSystemsReason()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        QTemporaryDir state;  // where nobody keeps the copy a write in place makes first
        QCOMPARE(chmod(QFile::encodeName(state.path()).constData(), 0777), 0);
        auto limited = [&state](bool unprivileged) {
            return [unprivileged, &state](QProcess& p, QProcessEnvironment& environment) {
                environment.insert("XDG_STATE_HOME", state.path());
                p.setChildProcessModifier([unprivileged] {
                    std::signal(SIGXFSZ, SIG_DFL);
                    if (unprivileged && getuid() == 0
                        && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                        _exit(99);
                    const rlimit limit{4096, 4096};
                    setrlimit(RLIMIT_FSIZE, &limit);
                });
            };
        };
        const Ran big = Cli({"render", "--whole", "-o", "big.png", "m.dat"}, d.path(), limited(false));
        QCOMPARE(big.status, 2);
        QVERIFY2(big.err.contains("m.dat: cannot write big.png: File too large"), qPrintable(big.err));
        QVERIFY(!QFile::exists(d.filePath("big.png")));

        // In place: a map nobody may write, in a folder nobody may write to.
        if (getuid() != 0)
            QSKIP("writing in place is tried as the user nobody, which needs root to become");
        const QString locked = d.filePath("locked");
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(WriteMap(locked + "/m.dat", With({{1, 1, 5}})));
        QCOMPARE(chown(QFile::encodeName(locked + "/m.dat").constData(), 65534, 65534), 0);
        QCOMPARE(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0755), 0);
        QVERIFY(WriteAll(d.filePath("src.csv"), EncodeCsv(Varied())));  // one byte a cell and more: past the limit
        QCOMPARE(chmod(QFile::encodeName(d.filePath("src.csv")).constData(), 0644), 0);
        // The command as nobody runs it: a copy in a folder nobody can
        // reach, wherever the build lies (a checkout under /root, or in a
        // folder of mode 700, is out of nobody's reach).
        QVERIFY(d.mkdir("bin"));
        const QString command = d.filePath("bin/zelkara-cli");
        QVERIFY(QFile::copy(kCli, command));
        QCOMPARE(chmod(QFile::encodeName(d.filePath("bin")).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(command).constData(), 0755), 0);
        const Ran inPlace
            = RunProgram(command, {"convert", "--to", "csv", "-o", "locked/m.dat", "src.csv"}, d.path(), limited(true));
        QCOMPARE(inPlace.status, 2);
        // The copy of the old bytes comes first, and is what the limit stops.
        QVERIFY2(inPlace.err.contains("no copy of its old bytes could be kept first (File too large); nothing was "
                                      "written"),
                 qPrintable(inPlace.err));
        QCOMPARE(ReadDat(locked + "/m.dat"), With({{1, 1, 5}}));
    }

    // check counts what it checked, found and failed.
    void checkCountsWhatItFound()
    {
        // A folder given as an input is said to be one, whatever its name.
        {
            QTemporaryDir dir;
            QVERIFY(QDir(dir.path()).mkdir("maps"));
            const Ran folder = Cli({"check", "maps"}, dir.path());
            QCOMPARE(folder.status, 2);
            QCOMPARE(folder.err, "zelkara-cli: maps: it is a directory, not a file\n");
        }
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("r1.dat"), With({{1, 1, 30}})));
        QVERIFY(WriteMap(d.filePath("r2.dat"), With({{1, 1, 4}})));
        QVERIFY(WriteAll(d.filePath("bad.csv"), "x"));
        const Ran checked = Cli({"check", "r1.dat", "r2.dat", "m.dat", "bad.csv"}, d.path());
        QCOMPARE(checked.status, 2);
        QVERIFY2(checked.err.endsWith("zelkara-cli: 3 checked, 3 with findings, 1 failed\n"), qPrintable(checked.err));
    }

    // A file name is used as the bytes given, and shown with every byte
    // that is not UTF-8, and every control character, as \xHH: a hostile
    // name neither hides nor rewrites what the terminal shows.
    void namesAsTheirBytes()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), Varied()));
        QVERIFY(WriteMap(d.filePath("r.dat"), With({{1, 1, 30}})));
        // The shell makes and removes the names: Qt cannot name them.
        auto shell = [&](const QString& script) {
            return RunProgram("sh", {"-c", script, "sh", kCli}, d.path(), {}, 20000);
        };
        const Ran opened = shell("bad=$(printf 'bad\\377.dat'); cp m.dat \"$bad\" && \"$1\" convert --to csv -o - "
                                 "\"$bad\"; status=$?; rm -f \"$bad\"; exit $status");
        QCOMPARE(opened.status, 0);
        QVERIFY(opened.out.startsWith("0,2,4,6,8,"));

        const Ran missing = shell("\"$1\" check \"$(printf 'missing\\377.dat')\"");
        QCOMPARE(missing.status, 2);
        QCOMPARE(missing.err, QString("zelkara-cli: missing\\xff.dat: No such file or directory\n"));

        const Ran json = shell("\"$1\" check --json \"$(printf 'missing\\377.dat')\"");
        const QJsonObject entry = QJsonDocument::fromJson(json.out).object()["inputs"].toArray()[0].toObject();
        QCOMPARE(entry["path"].toString(), QString("missing\uFFFD.dat"));

        const Ran found = shell("red=$(printf 'red\\033[31m.dat'); cp r.dat \"$red\" && \"$1\" check \"$red\"; "
                                "status=$?; rm -f \"$red\"; exit $status");
        QCOMPARE(found.status, 1);
        QVERIFY2(found.out.startsWith("red\\x1b[31m.dat:1:1: floor-at-1-1"), found.out.constData());
        QVERIFY(!found.out.contains('\033'));

        // A folder named by its bytes is a folder for several inputs; what
        // stops it is the name alone, and the message says so.
        const Ran folder = shell("\"$1\" convert --to csv -o \"$(printf 'out\\377/')\" m.dat r.dat");
        QCOMPARE(folder.status, 2);
        QVERIFY2(!folder.err.contains("several inputs"), qPrintable(folder.err));
        QVERIFY2(folder.err.contains("m.dat: cannot make the folder out\\xff/: outputs need a name in UTF-8"),
                 qPrintable(folder.err));
    }

    // On a terminal, a finding of check never lands on the progress line.
    void findingsOffTheProgressLine()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        for (const char* name : {"r1.dat", "r2.dat", "r3.dat"})
            QVERIFY(WriteMap(d.filePath(name), With({{1, 1, 30}})));
        QProcess script;
        script.setWorkingDirectory(d.path());
        script.start("script", {"-qec", kCli + " check r1.dat r2.dat r3.dat", "/dev/null"});
        QVERIFY(script.waitForFinished(20000));
        const QByteArray seen = script.readAllStandardOutput();
        QVERIFY2(seen.contains("\r\033[Kr1.dat:1:1: floor-at-1-1"), seen.constData());
        QVERIFY2(!seen.contains("r1.datr1.dat"), seen.constData());
    }

    // merge: cell by cell over the whole map, with the game's rules; the
    // report, the status and the merged map for each kind of case.
    void mergeCases_data()
    {
        QTest::addColumn<MapGrid>("base");
        QTest::addColumn<MapGrid>("ours");
        QTest::addColumn<MapGrid>("theirs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<MapGrid>("merged");
        const MapGrid base = With({{1, 1, 2}});
        QTest::newRow("different cells") << base << With({{1, 1, 2}, {3, 3, 5}}) << With({{1, 1, 2}, {60, 70, 8}})
                                         << 0 << QByteArray() << With({{1, 1, 2}, {3, 3, 5}, {60, 70, 8}});
        QTest::newRow("the same change") << base << With({{1, 1, 2}, {3, 3, 5}}) << With({{1, 1, 2}, {3, 3, 5}}) << 0
                                         << QByteArray() << With({{1, 1, 2}, {3, 3, 5}});
        QTest::newRow("a conflict, beyond the view too")
            << base << With({{1, 1, 2}, {3, 3, 5}, {90, 80, 4}}) << With({{1, 1, 2}, {3, 3, 6}, {90, 80, 7}}) << 1
            << QByteArray("merged.dat:3:3: conflict: base 0, ours 5, theirs 6\n"
                          "merged.dat:90:80: conflict: base 0, ours 4, theirs 7\n")
            << With({{1, 1, 2}, {3, 3, 5}, {90, 80, 4}});
        // Three slimes each side adds to two: seven merged, two past the limit.
        const MapGrid slimes = With({{1, 1, 2}, {2, 2, 27}, {4, 2, 27}, {6, 2, 27}});
        MapGrid oursSlimes = slimes, theirsSlimes = slimes, allSlimes = slimes;
        for (const auto& [x, y] : {std::pair{2, 6}, std::pair{4, 6}})
            oursSlimes[y][x] = allSlimes[y][x] = 27;
        for (const auto& [x, y] : {std::pair{2, 10}, std::pair{4, 10}})
            theirsSlimes[y][x] = allSlimes[y][x] = 27;
        QTest::newRow("a rule broken by the merge alone")
            << slimes << oursSlimes << theirsSlimes << 1
            << QByteArray("merged.dat:2:10: enemy-limit: enemy 6 of at most 5\nmerged.dat:4:10: enemy-limit: enemy 7 of at most 5\n")
            << allSlimes;
    }

    void mergeCases()
    {
        QFETCH(MapGrid, base);
        QFETCH(MapGrid, ours);
        QFETCH(MapGrid, theirs);
        QFETCH(int, status);
        QFETCH(QByteArray, report);
        QFETCH(MapGrid, merged);
        QTemporaryDir dir;
        const QDir d(dir.path());
        // Each in another format: the format goes by the name.
        QVERIFY(WriteAll(d.filePath("base.csv"), EncodeCsv(base)));
        QVERIFY(WriteMap(d.filePath("ours.dat"), ours));
        QVERIFY(WriteAll(d.filePath("theirs.csv"), EncodeCsv(theirs)));
        const Ran ran = Cli({"merge", "-o", "merged.dat", "base.csv", "ours.dat", "theirs.csv"}, d.path());
        QCOMPARE(ran.status, status);
        QCOMPARE(ran.out, report);
        QCOMPARE(ReadDat(d.filePath("merged.dat")), merged);
        // Without an output, a conflict is OURS's, which holds it; a finding
        // is of the merge of the two, which neither input is.
        QByteArray unnamed = report;
        unnamed.replace("merged.dat:", report.contains("conflict") ? "ours.dat:" : "ours.dat+theirs.csv:");
        QCOMPARE(Cli({"merge", "base.csv", "ours.dat", "theirs.csv"}, d.path()).out, unnamed);
        const Ran json = Cli({"merge", "--json", "base.csv", "ours.dat", "theirs.csv"}, d.path());
        const QJsonObject document = QJsonDocument::fromJson(json.out).object();
        QCOMPARE(document.value("clean").toBool(), status == 0);
        QCOMPARE(document.value("name").toString(), "ours.dat+theirs.csv");
    }

    // No common ancestor (a 0-byte BASE, git's add/add): what both sides
    // hold alike merges, the rest conflicts. An input whose name tells no
    // format is read as --name's. OUT is never BASE or THEIRS, by identity.
    void mergeWithoutAncestorAndItsRefusals()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteAll(d.filePath("empty"), ""));
        QVERIFY(WriteAll(d.filePath(".merge_file_a"), EncodeCsv(With({{1, 1, 2}, {5, 5, 3}}))));
        QVERIFY(WriteAll(d.filePath(".merge_file_b"), EncodeCsv(With({{1, 1, 2}, {5, 5, 4}}))));
        const Ran added = Cli({"merge", "--name", "castle.csv", "-o", ".merge_file_a", "empty", ".merge_file_a",
                               ".merge_file_b"}, d.path());
        QCOMPARE(added.status, 1);
        QCOMPARE(added.out, QByteArray("castle.csv:5:5: conflict: base none, ours 3, theirs 4\n"));
        QVERIFY(ReadAll(d.filePath(".merge_file_a")).startsWith("0,0,0"));  // CSV, as --name says
        QVERIFY(QFile::link(d.filePath(".merge_file_b"), d.filePath("link.csv")));
        for (const char* out : {"empty", "link.csv"}) {
            const QByteArray before = ReadAll(d.filePath(out));
            const Ran refused = Cli({"merge", "--name", "castle.csv", "-o", out, "empty", ".merge_file_a", ".merge_file_b"},
                                    d.path());
            QCOMPARE(refused.status, 2);
            QVERIFY2(refused.err.contains("would replace an input of this command"), qPrintable(refused.err));
            QCOMPARE(ReadAll(d.filePath(out)), before);
        }
    }

    // export --into: the map's 15 rows of codes between its markers, every
    // other byte of the game's file as it was; refusals name the lines and
    // write nothing. Each case: the file before, and after (empty: refused,
    // the file unchanged, with what the message says).
    void exportIntoGameFile_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("said");
        const QByteArray rows = QByteArray::fromStdString(ExportMapText(With({{1, 1, 2}, {3, 2, 7}})));
        const auto each = [&](const QByteArray& head, const QByteArray& tail, const QByteArray& end) {
            QByteArray out;
            for (QByteArray row : rows.split('\n'))
                if (!(row = row.trimmed()).isEmpty())
                    out += head + row + tail + end;
            return out;
        };
        QTest::newRow("CR LF, the marker's template")
            << QByteArray("10 REM\r\n20 ' zelkara:begin castle DATA \"{codes}\"\r\nold\r\n30 ' zelkara:end castle\r\n40 END")
            << QStringList{} 
            << "10 REM\r\n20 ' zelkara:begin castle DATA \"{codes}\"\r\n" + each("DATA \"", "\"", "\r\n")
                   + "30 ' zelkara:end castle\r\n40 END"
            << "";
        const QByteArray sjis = "\x83\x5c\x81\x5b\x83\x58";  // Shift_JIS bytes, one of them a backslash
        QTest::newRow("LF, Shift_JIS around, a C comment, --line")
            << "\xEF\xBB\xBF// " + sjis + "\n/* zelkara:begin castle */\n\"old\",\n/* zelkara:end castle */\n" + sjis
            << QStringList{"--line", "\"{codes}\","}
            << "\xEF\xBB\xBF// " + sjis + "\n/* zelkara:begin castle */\n" + each("\"", "\",", "\n")
                   + "/* zelkara:end castle */\n" + sjis
            << "";
        QTest::newRow("a template with spaces around the codes")
            << QByteArray("' zelkara:begin castle\n' zelkara:end castle\n") << QStringList{"--line", "DATA {codes} :REM"}
            << "' zelkara:begin castle\n" + each("DATA ", " :REM", "\n") + "' zelkara:end castle\n" << "";
        QTest::newRow("bare codes, an empty block, # comments")
            << QByteArray("# zelkara:begin castle\n# zelkara:end castle\n") << QStringList{}
            << "# zelkara:begin castle\n" + each("", "", "\n") + "# zelkara:end castle\n" << "";
        QTest::newRow("other zelkara: text, the end marker on a last line without its end")
            << QByteArray("zelkara: a note\n# zelkara:begin castle\nold zelkara:end\n# zelkara:end castle")
            << QStringList{}
            << "zelkara: a note\n# zelkara:begin castle\n" + each("", "", "\n") + "# zelkara:end castle" << "";
        QTest::newRow("lines counted past other zelkara: text")
            << QByteArray("zelkara:\n# zelkara:begin castle\nzelkara:begin\n\n# zelkara:begin castle\n# zelkara:end castle\n")
            << QStringList{} << QByteArray() << "block castle begins more than once, at lines 2, 5";
        QTest::newRow("no block of the map's name")
            << QByteArray("# zelkara:begin cave\n# zelkara:end cave\n") << QStringList{} << QByteArray()
            << "no block castle: add a line holding \"zelkara:begin castle\"";
        QTest::newRow("begins twice") << QByteArray("# zelkara:begin castle\n# zelkara:begin castle\n# zelkara:end castle\n")
                                      << QStringList{} << QByteArray() << "block castle begins more than once, at lines 1, 2";
        QTest::newRow("ends before it begins") << QByteArray("# zelkara:end castle\nx\n# zelkara:begin castle\n")
                                               << QStringList{} << QByteArray()
                                               << "block castle ends at line 1, before it begins at line 3";
        QTest::newRow("never ends") << QByteArray("x\n# zelkara:begin castle\n") << QStringList{} << QByteArray()
                                    << "block castle begins at line 2 and ends nowhere";
        // Rows numbered as a BASIC numbers its lines, between the markers'.
        const auto numbered = [&](int first, int step) {
            QByteArray out;
            int number = first;
            for (QByteArray row : rows.split('\n'))
                if (!(row = row.trimmed()).isEmpty()) {
                    out += QByteArray::number(number) + " DATA \"" + row + "\"\n";
                    number += step;
                }
            return out;
        };
        const QByteArray basic("100 ' zelkara:begin castle\n300 ' zelkara:end castle\n");
        QTest::newRow("numbered rows") << basic << QStringList{"--line", "{n} DATA \"{codes}\"", "--number", "110"}
                                       << "100 ' zelkara:begin castle\n" + numbered(110, 10) + "300 ' zelkara:end castle\n"
                                       << "";
        QTest::newRow("numbered rows, a step of 5")
            << basic << QStringList{"--line", "{n} DATA \"{codes}\"", "--number", "105,5"}
            << "100 ' zelkara:begin castle\n" + numbered(105, 5) + "300 ' zelkara:end castle\n" << "";
        QTest::newRow("numbers past the end marker's")
            << basic << QStringList{"--line", "{n} DATA \"{codes}\"", "--number", "110,20"} << QByteArray()
            << "rows numbered 110-390 would not lie between lines 100 and 300";
        QTest::newRow("numbers before the begin marker's")
            << basic << QStringList{"--line", "{n} DATA \"{codes}\"", "--number", "100"} << QByteArray()
            << "rows numbered 100-240 would not lie between lines 100 and 300";
        QTest::newRow("{n} without numbers") << basic << QStringList{"--line", "{n} DATA \"{codes}\""} << QByteArray()
                                             << "--line holds {n}: give the rows' numbers with --number";
        QTest::newRow("numbers without {n}") << basic << QStringList{"--line", "DATA \"{codes}\"", "--number", "110"}
                                             << QByteArray() << "holds no {n}";
        QTest::newRow("{n} after the start") << basic << QStringList{"--line", "DATA {n} \"{codes}\"", "--number", "110"}
                                             << QByteArray() << "may hold {n} once, at its start";
        QTest::newRow("a template without {codes}") << QByteArray("# zelkara:begin castle\n# zelkara:end castle\n")
                                                    << QStringList{"--line", "DATA"} << QByteArray() << "must hold {codes} once";
        QTest::newRow("a template that writes a marker")
            << QByteArray("# zelkara:begin castle zelkara:end castle {codes}\n# zelkara:end castle\n") << QStringList{}
            << QByteArray() << "would write a zelkara: marker into block castle";
        QTest::newRow("its own file as the game's") << QByteArray() << QStringList{"--into", "castle.dat"} << QByteArray()
                                                    << "castle.dat: the game file is one of the maps given";
        QTest::newRow("a template with a line break")
            << QByteArray("# zelkara:begin castle\n# zelkara:end castle\n") << QStringList{"--line", "DATA {codes}\nDATA"}
            << QByteArray() << "holds a line break";
        QTest::newRow("a marker name with a dot")
            << QByteArray("# zelkara:begin castle\n# zelkara:end castle\n# zelkara:begin castle.v2\n# zelkara:end castle.v2\n")
            << QStringList{} << QByteArray() << "line 3: \"castle.v2\" is not a block's name";
        QTest::newRow("a marker name of other letters")
            << QByteArray("# zelkara:begin c\xC3\xA4stle\n# zelkara:end c\xC3\xA4stle\n") << QStringList{} << QByteArray()
            << "line 1: \"c\u00e4stle\" is not a block's name";
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe#\0 \0z\0", 8) << QStringList{} << QByteArray() << "UTF-16";
        QTest::newRow("UTF-16 without its mark") << QByteArray("#\0 \0z\0e\0", 8) << QStringList{} << QByteArray() << "UTF-16";
        QTest::newRow("lines that end in CR alone")
            << QByteArray("# zelkara:begin castle\r# zelkara:end castle\r") << QStringList{} << QByteArray()
            << "carriage return alone";
    }

    void exportIntoGameFile()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, after);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = With({{1, 1, 2}, {3, 2, 7}});
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        QVERIFY(WriteAll(d.filePath("game.src"), before));
        QStringList arguments{"export"};
        if (!options.contains("--into"))
            arguments << "--into" << "game.src";
        const Ran ran = Cli(arguments + options + QStringList{"castle.dat"}, d.path());
        if (after.isEmpty()) {
            QCOMPARE(ran.status, 2);
            QVERIFY2(ran.err.contains(said), qPrintable(ran.err));
            QCOMPARE(ReadAll(d.filePath("game.src")), before);
            QCOMPARE(ReadDat(d.filePath("castle.dat")), cells);
            return;
        }
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QCOMPARE(ReadAll(d.filePath("game.src")), after);
        // And back: the block's cells, the template found as export finds it.
        const QStringList line = options.mid(options.indexOf("--line"), options.contains("--line") ? 2 : 0);
        const Ran back = Cli(QStringList{"import", "--from", "game.src", "--block", "castle", "-o", "back.dat"} + line, d.path());
        QVERIFY2(back.status == 0, qPrintable(back.err));
        QCOMPARE(ReadDat(d.filePath("back.dat")), cells);
    }

    // A template in the game file's own encoding goes in as its bytes, and
    // reads back the same way.
    void templateKeepsItsBytes()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = With({{1, 1, 2}});
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        QVERIFY(WriteAll(d.filePath("game.bas"), "' zelkara:begin castle\n' zelkara:end castle\n"));
        // "{codes}" and a Shift_JIS word after it, one of whose bytes is a backslash.
        const Ran ran = RunProgram("sh", {"-c", "line=$(printf 'DATA \"{codes}\" \\203\\134\\201\\133'); "
                                                "\"$1\" export --into game.bas --line \"$line\" castle.dat && "
                                                "\"$1\" import --from game.bas --block castle --line \"$line\" -o back.dat",
                                          "sh", kCli},
                                   d.path());
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QVERIFY(ReadAll(d.filePath("game.bas")).contains("\" \x83\x5c\x81\x5b\n"));
        QVERIFY(!ReadAll(d.filePath("game.bas")).contains('?'));
        QCOMPARE(ReadDat(d.filePath("back.dat")), cells);
    }

    // A map named by a pipe (a shell's <(git show ...)) is read as standard
    // input is; /dev/null as an output takes what is written and stays.
    void pipesAndTheNullDevice()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("a.dat"), With({{1, 1, 2}})));
        QVERIFY(WriteMap(d.filePath("b.dat"), With({{1, 1, 3}})));
        const Ran diff = RunProgram("bash", {"-c", "\"$1\" diff <(cat a.dat) b.dat", "bash", kCli}, d.path());
        QCOMPARE(diff.status, 1);
        QVERIFY2(diff.out.contains("1,1"), diff.out.constData());
        const Ran same = RunProgram("bash", {"-c", "\"$1\" diff <(cat a.dat) <(cat a.dat)", "bash", kCli}, d.path());
        QVERIFY2(same.status == 0, qPrintable(same.err));
        const Ran nothing = Cli({"convert", "--to", "csv", "-o", "/dev/null", "a.dat"}, d.path());
        QVERIFY2(nothing.status == 0, qPrintable(nothing.err));
        QVERIFY(QFileInfo("/dev/null").exists() && !QFileInfo("/dev/null").isFile());
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden), (QStringList{"a.dat", "b.dat"}));
    }

    // Export then import gives back the cells the codes tell apart; a code
    // two tiles share is read as the game's tile and said, unless a base
    // keeps the map's own.
    void importSaysWhatTheCodesCannotTell()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid cells = With({{1, 1, 2}, {2, 2, 16}, {3, 3, 17}});
        QVERIFY(WriteMap(d.filePath("castle.dat"), cells));
        QVERIFY(WriteAll(d.filePath("game.src"), "# zelkara:begin castle\n# zelkara:end castle\n"));
        QCOMPARE(Cli({"export", "--into", "game.src", "castle.dat"}, d.path()).status, 0);
        const Ran bare = Cli({"import", "--from", "game.src", "-o", "back.dat", "--block", "castle"}, d.path());
        QCOMPARE(bare.status, 0);
        QVERIFY2(bare.err.contains("2 cells hold a code two tiles share") && bare.err.contains("--base"),
                 qPrintable(bare.err));
        QCOMPARE(ReadDat(d.filePath("back.dat")), With({{1, 1, 2}, {2, 2, 15}, {3, 3, 27}}));
        const Ran based = Cli({"import", "--from", "game.src", "--base", "castle.dat", "-o", "based.dat", "--block", "castle"},
                              d.path());
        QCOMPARE(based.status, 0);
        QCOMPARE(based.err, QString());
        QCOMPARE(ReadDat(d.filePath("based.dat")), cells);
    }

    // Several maps go into one file in one write; --strict writes nothing
    // while a map breaks a rule; a kill in the middle of the write leaves
    // the old file whole.
    void exportSeveralStrictAndKilled()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("castle.dat"), With({{1, 1, 2}})));
        QVERIFY(WriteMap(d.filePath("cave.dat"), With({{5, 5, 19}})));
        const QByteArray game = "a\r\n' zelkara:begin cave\r\n' zelkara:end cave\r\nb\r\n' zelkara:begin castle\r\n"
                                "' zelkara:end castle\r\n";
        QVERIFY(WriteAll(d.filePath("game.bas"), game));
        const Ran strict = Cli({"export", "--into", "game.bas", "--strict", "castle.dat", "cave.dat"}, d.path());
        QCOMPARE(strict.status, 1);
        QVERIFY2(strict.out.contains("cave.dat:5:5: top-left-frame"), strict.out.constData());
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);

        const Ran killed = Cli({"export", "--into", "game.bas", "castle.dat", "cave.dat"}, d.path(),
                               [](QProcess&, QProcessEnvironment& env) {
                                   env.insert("LD_PRELOAD", ZELKARA_BUILD_DIR "/tests/libnotmpfile.so");
                                   env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
                                   env.insert("ZELKARA_TEST_SIGNAL_AT_TEMPORARY", QString::number(SIGKILL));
                               });
        QVERIFY(killed.status != 0);
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);

        const Ran both = Cli({"export", "--into", "game.bas", "castle.dat", "cave.dat"}, d.path());
        QVERIFY2(both.status == 0, qPrintable(both.err));
        QCOMPARE(both.out, QByteArray("game.bas: block castle, lines 21-35\ngame.bas: block cave, lines 3-17\n"));
        const QList<QByteArray> lines = ReadAll(d.filePath("game.bas")).split('\n');
        QCOMPARE(lines.size(), 2 + 15 + 2 + 15 + 2 + 1);
        QCOMPARE(lines[2], QByteArray("010101010101010101010101010101\r"));
        QCOMPARE(lines[7], QByteArray("010101010120010101010101010101\r").replace("20", QByteArray::fromStdString(TextExportCode(19))));
    }

    // Two updates of one game file at once take turns: an export waits
    // while another holds the file, and when that one has replaced the file
    // meanwhile, it writes into the new file and keeps its rows, rather than
    // writing the old one back over them.
    // Interrupted while it waits for its turn instead, the export ends as
    // every interruption does, with 128 + the signal, and writes nothing.
    void exportWaitsItsTurn_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("given its turn") << false;
        QTest::newRow("interrupted while it waits") << true;
    }
    void exportWaitsItsTurn()
    {
        QFETCH(bool, interrupted);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("castle.dat"), With({{1, 1, 2}})));
        const QByteArray game = "# zelkara:begin castle\n# zelkara:end castle\n# zelkara:begin cave\n# zelkara:end cave\n";
        QVERIFY(WriteAll(d.filePath("game.src"), game));
        // The other update: it holds the file, and replaces it with one whose
        // cave block holds a row of its own.
        const int held = ::open(QFile::encodeName(d.filePath("game.src")).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QProcess exporting;
        exporting.setWorkingDirectory(d.path());
        exporting.start(kCli, {"export", "--into", "game.src", "castle.dat"});
        QVERIFY(exporting.waitForStarted());
        // Once the export has the old file open, an export that did not wait
        // would read the old rows whatever comes after.
        const QString gameFile = QFileInfo(d.filePath("game.src")).canonicalFilePath();
        const QString descriptors = QStringLiteral("/proc/%1/fd").arg(exporting.processId());
        const auto holdsGameFile = [&] {
            const QDir fds(descriptors);
            for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (QFile::symLinkTarget(fds.filePath(fd)) == gameFile)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsGameFile() || exporting.state() != QProcess::Running, 10000);
        QCOMPARE(exporting.state(), QProcess::Running);  // waiting
        QCOMPARE(ReadAll(d.filePath("game.src")), game);
        if (interrupted) {
            ::kill(pid_t(exporting.processId()), SIGINT);
            QVERIFY(exporting.waitForFinished(10000));
            ::close(held);
            QCOMPARE(exporting.exitStatus(), QProcess::NormalExit);
            QCOMPARE(exporting.exitCode(), 128 + SIGINT);
            QVERIFY(exporting.readAllStandardError().contains("interrupted"));
            QCOMPARE(ReadAll(d.filePath("game.src")), game);
            return;
        }
        const QByteArray theirs = "# zelkara:begin castle\n# zelkara:end castle\n# zelkara:begin cave\ntheir row\n"
                                  "# zelkara:end cave\n";
        QVERIFY(WriteAll(d.filePath("theirs"), theirs));
        QCOMPARE(::rename(QFile::encodeName(d.filePath("theirs")).constData(),
                          QFile::encodeName(d.filePath("game.src")).constData()),
                 0);
        ::close(held);
        QVERIFY(exporting.waitForFinished(30000));
        QVERIFY2(exporting.exitCode() == 0, exporting.readAllStandardError().constData());
        const QByteArray after = ReadAll(d.filePath("game.src"));
        QVERIFY2(after.contains("their row\n") && after.count('\n') == theirs.count('\n') + 15, after.constData());
    }

    // check --format github: each finding as GitHub Actions' annotation,
    // the path as given and the text escaped as the runner reads it; a map
    // that cannot be read is one too. The status is check's.
    void checkForGitHub()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkdir("a,b:c"));
        QVERIFY(WriteMap(d.filePath("a,b:c/m.dat"), With({{5, 5, 19}})));
        QVERIFY(WriteAll(d.filePath("bad.tmx"), "<map>"));
        const Ran ran = Cli({"check", "--format", "github", "a,b:c/m.dat", "bad.tmx"}, d.path());
        QCOMPARE(ran.status, 2);
        const QList<QByteArray> lines = ran.out.split('\n');
        QCOMPARE(lines.value(0), QByteArray("::error file=a%2Cb%3Ac/m.dat,title=top-left-frame::5,5: tile 19 is a frame "
                                            "of the player; place its top-left frame, tile 15"));
        QVERIFY2(lines.value(1).startsWith("::error file=bad.tmx,title=unreadable::"), lines.value(1).constData());
        QCOMPARE(Cli({"check", "--format", "github", "--json", "bad.tmx"}, d.path()).status, 2);
        // As text, a name with a % sign and a digit is printed as it is.
        QVERIFY(QFile::copy(d.filePath("a,b:c/m.dat"), d.filePath("%2.dat")));
        QVERIFY2(Cli({"check", "%2.dat"}, d.path()).out.startsWith("%2.dat:5:5: top-left-frame:"),
                 Cli({"check", "%2.dat"}, d.path()).out.constData());
        QCOMPARE(Cli({"check", "--format", "xml", "bad.tmx"}, d.path()).status, 2);
        // A name's escape, bell and bytes that are not UTF-8 are shown as the
        // plain report shows them, never passed to the log raw.
        const Ran hostile = RunProgram("sh", {"-c", "name=$(printf 'e\\033[2J\\007\\377.dat'); cp %2.dat \"$name\" && "
                                                    "\"$1\" check --format github \"$name\"; status=$?; rm -f \"$name\"; "
                                                    "exit $status",
                                              "sh", kCli},
                                       d.path());
        QCOMPARE(hostile.status, 1);
        QVERIFY2(hostile.out.startsWith("::error file=e\\x1b[2J\\x07\\xff.dat,title=top-left-frame::"),
                 hostile.out.constData());
        QVERIFY(!hostile.out.contains('\x1b') && !hostile.out.contains('\x07') && !hostile.out.contains("\xEF\xBF\xBD"));
    }

    // The CI recipe of docs/git-and-tiled.md, its script run as a workflow
    // runs it, on a branch that changes one map (a sixth slime), adds one
    // and leaves one alone: the finding as an annotation, a picture of each
    // changed map, and check's status.
    void ciRecipeChecksTheChangedMaps()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        auto git = [&](const QStringList& arguments) { return RunGit(dir.path(), arguments); };
        QCOMPARE(git({"init", "-q"}).status, 0);
        MapGrid five{};
        for (int x = 0; x < 5; ++x)
            five[3][x] = 27;
        QVERIFY(WriteMap(d.filePath("castle.dat"), five));
        QVERIFY(WriteMap(d.filePath("cave.dat"), With({{2, 2, 4}})));
        // The game's file, its blocks written from the maps as they were.
        QVERIFY(WriteAll(d.filePath("game.bas"), "' zelkara:begin castle\n' zelkara:end castle\n"
                                                 "' zelkara:begin cave\n' zelkara:end cave\n"));
        QCOMPARE(Cli({"export", "--into", "game.bas", "castle.dat", "cave.dat"}, d.path()).status, 0);
        QCOMPARE(git({"add", "."}).status, 0);
        QCOMPARE(git({"commit", "-qm", "maps"}).status, 0);
        QCOMPARE(git({"checkout", "-qb", "slimes"}).status, 0);
        five[3][5] = 27;
        QVERIFY(WriteMap(d.filePath("castle.dat"), five));
        QVERIFY(WriteAll(d.filePath("new.csv"), EncodeCsv(With({{1, 1, 1}}))));
        QCOMPARE(git({"add", "."}).status, 0);
        QCOMPARE(git({"commit", "-qm", "a sixth slime"}).status, 0);

        const Ran ran = RunProgram(ZELKARA_SOURCE_DIR "/docs/ci/check-maps", {"main", "pictures", "game.bas"}, dir.path(),
                                   [](QProcess&, QProcessEnvironment& env) {
                                       env.insert("PATH", ZELKARA_BUILD_DIR "/cli:" + env.value("PATH"));
                                   });
        QVERIFY2(ran.status == 1, qPrintable(ran.out + ran.err));
        QVERIFY2(ran.out.contains("::error file=castle.dat,title=enemy-limit::5,3: enemy 6 of at most 5\n"),
                 ran.out.constData());
        // castle changed since its export; cave did not.
        QVERIFY2(ran.out.contains("::error file=game.bas,line=1,title=stale-block::block castle does not hold castle.dat"),
                 ran.out.constData());
        QVERIFY2(!ran.out.contains("block cave"), ran.out.constData());
        QCOMPARE(QDir(d.filePath("pictures")).entryList(QDir::Files), (QStringList{"castle.dat.png", "new.csv.png"}));
        QVERIFY(!QImage(d.filePath("pictures/castle.dat.png")).isNull());
    }

    // As git's merge driver, the recipe of docs/git-and-tiled.md: two people's edits of one
    // map in different cells merge; the same cell painted two ways stops the
    // merge; six slimes from two branches stop it naming the rule.
    void mergeAsGitsDriver()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        auto git = [&](const QStringList& arguments) { return RunGit(d.path(), arguments); };
        QCOMPARE(git({"init", "-q"}).status, 0);
        QCOMPARE(git({"config", "merge.zelkara.driver", kCli + " merge --name %P -o %A %O %A %B"}).status, 0);
        QVERIFY(WriteAll(d.filePath(".gitattributes"), "*.dat merge=zelkara\n"));
        QVERIFY(WriteMap(d.filePath("castle.dat"), With({{1, 1, 2}, {3, 3, 27}})));
        QCOMPARE(git({"add", "."}).status, 0);
        QCOMPARE(git({"commit", "-qm", "base"}).status, 0);
        auto branch = [&](const QString& name, std::initializer_list<std::array<int, 3>> cells) {
            QCOMPARE(git({"checkout", "-qb", name, "main"}).status, 0);
            MapGrid map = ReadDat(d.filePath("castle.dat"));
            for (const auto& [x, y, tile] : cells)
                map[y][x] = std::int16_t(tile);
            QVERIFY(WriteMap(d.filePath("castle.dat"), map));
            QCOMPARE(git({"commit", "-qam", name}).status, 0);
        };
        branch("left", {{5, 1, 4}, {2, 6, 27}, {4, 6, 27}});
        branch("right", {{9, 9, 7}});
        QCOMPARE(git({"checkout", "-q", "left"}).status, 0);
        const Ran clean = git({"merge", "-q", "--no-edit", "right"});
        QCOMPARE(clean.status, 0);
        const MapGrid merged = ReadDat(d.filePath("castle.dat"));
        QCOMPARE(merged[1][5], 4);
        QCOMPARE(merged[9][9], 7);

        branch("painted", {{5, 1, 8}});
        QCOMPARE(git({"checkout", "-q", "left"}).status, 0);
        const Ran conflict = git({"merge", "-q", "--no-edit", "painted"});
        QVERIFY(conflict.status != 0);
        QVERIFY2(conflict.printed().contains("castle.dat:5:1: conflict: base 0, ours 4, theirs 8"), conflict.out.constData());
        QCOMPARE(git({"merge", "--abort"}).status, 0);

        branch("crowd", {{8, 12, 27}, {10, 12, 27}, {12, 12, 27}});
        QCOMPARE(git({"checkout", "-q", "left"}).status, 0);
        const Ran crowded = git({"merge", "-q", "--no-edit", "crowd"});
        QVERIFY(crowded.status != 0);
        QVERIFY2(crowded.printed().contains("castle.dat:") && crowded.printed().contains("enemy-limit"),
                 crowded.out.constData());
    }

    // replace: FROM becomes TO in every map, all pairs at once; to a folder,
    // in place, or nowhere (a dry run); a map that cannot be read, and none
    // is written.
    void replaceTiles_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("withBad");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("writtenTo");  // "out/", "" in place, or "-" nothing written
        QTest::addColumn<MapGrid>("a");          // a.dat as written
        QTest::addColumn<QString>("said");
        const MapGrid replaced = With({{0, 0, 7}, {1, 0, 7}, {5, 5, 7}});
        QTest::newRow("to a folder") << QStringList{"--tile", "3=7", "-o", "out/"} << false << 0 << "out/" << replaced
                                     << "a.dat: 2 cells\nb.dat: 1 cells\nc.dat: 0 cells\n3 cells in 3 maps\n";
        QTest::newRow("in place") << QStringList{"--tile", "3=7", "--in-place"} << false << 0 << "" << replaced
                                  << "3 cells in 3 maps\n";
        QTest::newRow("a swap") << QStringList{"--tile", "3=7,7=3", "--in-place"} << false << 0 << ""
                                << With({{0, 0, 7}, {1, 0, 3}, {5, 5, 7}}) << "a.dat: 3 cells\n";
        QTest::newRow("an area") << QStringList{"--tile", "3=7", "--area", "0,0,2,2", "--in-place"} << false << 0 << ""
                                 << With({{0, 0, 7}, {1, 0, 7}, {5, 5, 3}}) << "1 cells in 3 maps\n";
        QTest::newRow("a dry run") << QStringList{"--tile", "3=7", "--dry-run"} << false << 0 << "-" << MapGrid{}
                                   << "3 cells in 3 maps (dry run: nothing written)\n";
        QTest::newRow("one bad map among them") << QStringList{"--tile", "3=7", "--in-place"} << true << 2 << "-"
                                                << MapGrid{} << "nothing written: a map could not be read";
        QTest::newRow("nowhere named") << QStringList{"--tile", "3=7"} << false << 2 << "-" << MapGrid{}
                                       << "say where the maps go";
        QTest::newRow("a tile outside the sheet") << QStringList{"--tile", "3=39", "--in-place"} << false << 2 << "-"
                                                  << MapGrid{} << "two tiles of the sheet (0-38)";
        QTest::newRow("a tile replaced twice") << QStringList{"--tile", "3=7,3=8", "--in-place"} << false << 2 << "-"
                                               << MapGrid{} << "tile 3 is replaced twice";
        QTest::newRow("an area off the map") << QStringList{"--tile", "3=7", "--area", "100,0,2,2", "-o", "out/"} << false
                                             << 2 << "-" << MapGrid{} << "a rectangle inside the 101 x 101 map";
        QTest::newRow("an output over an input") << QStringList{"--tile", "3=7", "-o", "./"} << false << 2 << "-"
                                                 << MapGrid{} << "";
    }

    void replaceTiles()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, withBad);
        QFETCH(int, status);
        QFETCH(QString, writtenTo);
        QFETCH(MapGrid, a);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QDir d(dir.path());
        const MapGrid before[] = {With({{0, 0, 3}, {1, 0, 7}, {5, 5, 3}}), With({{2, 2, 3}}), With({})};
        QStringList maps{"a.dat", "b.dat", "c.dat"};
        for (int k = 0; k < 3; ++k)
            QVERIFY(WriteMap(d.filePath(maps[k]), before[k]));
        if (withBad) {
            QVERIFY(WriteAll(d.filePath("bad.dat"), "short"));
            maps.insert(1, "bad.dat");
        }
        const Ran ran = Cli(QStringList{"replace"} + options + maps, d.path());
        QVERIFY2(ran.status == status, qPrintable(ran.err));
        QVERIFY2((ran.out + ran.err).contains(said.toUtf8()), qPrintable(ran.out + ran.err));
        // Written where asked, each map whole; the rest as it was.
        if (writtenTo == "-") {
            QVERIFY(!QFileInfo::exists(d.filePath("out")));
        } else {
            QCOMPARE(ReadDat(d.filePath(writtenTo + "a.dat")), a);
            QCOMPARE(ReadDat(d.filePath(writtenTo + "c.dat")), before[2]);
        }
        if (!writtenTo.isEmpty())
            QCOMPARE(ReadDat(d.filePath("a.dat")), before[0]);
    }

    // tiles: how often each tile stands, in the map and in its block, and
    // which of the sheet's tiles none of the maps uses.
    void tilesCounted()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("a.dat"), With({{0, 0, 3}, {20, 20, 3}, {1, 1, 27}})));
        QVERIFY(WriteMap(d.filePath("b.dat"), With({{0, 0, 8}})));
        const Ran plain = Cli({"tiles", "a.dat", "b.dat"}, d.path());
        QVERIFY2(plain.status == 0, qPrintable(plain.err));
        QVERIFY2(plain.out.contains("a.dat:\n  0 草: 10198 cells, 223 in the block\n  3 "), plain.out.constData());
        QVERIFY2(plain.out.contains(": 2 cells, 1 in the block\n"), plain.out.constData());
        const QByteArray unused = plain.out.mid(plain.out.indexOf("unused by these maps: "));
        QVERIFY2(unused.contains(" 1 ") && !unused.contains(" 3 ") && !unused.contains(" 8 ") && !unused.contains(" 27 ")
                     && unused.contains(" 38 "),
                 unused.constData());

        const Ran json = Cli({"tiles", "--json", "a.dat", "b.dat"}, d.path());
        QVERIFY2(json.status == 0, qPrintable(json.err));
        const QJsonArray maps = QJsonDocument::fromJson(json.out).array();
        QCOMPARE(maps.size(), 2);
        const QJsonObject first = maps.at(0).toObject();
        QCOMPARE(first.value("name").toString(), "a.dat");
        QCOMPARE(first.value("tiles").toObject().value("3").toInt(), 2);
        QCOMPARE(first.value("block").toObject().value("3").toInt(), 1);
        QCOMPARE(first.value("tiles").toObject().value("0").toInt(), 101 * 101 - 3);
        QVERIFY(!first.value("block").toObject().contains("8"));

        const Ran bad = Cli({"tiles", "a.dat", "missing.dat"}, d.path());
        QCOMPARE(bad.status, 2);
        QVERIFY2(bad.err.contains("missing.dat"), qPrintable(bad.err));
    }

    // export --check: nothing written; 0 while every block holds its map,
    // 1 naming the stale one, as GitHub's annotations too.
    void exportCheckFindsStaleBlocks_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("fresh") << true << QStringList{} << 0 << "game.bas: every block holds its map (1)";
        QTest::newRow("stale") << false << QStringList{} << 1 << "game.bas:2: block castle does not hold castle.dat";
        QTest::newRow("stale, for GitHub") << false << QStringList{"--format", "github"} << 1
                                           << "::error file=game.bas,line=2,title=stale-block::block castle does not "
                                              "hold castle.dat as it is now";
        QTest::newRow("github without --check") << true << QStringList{"--format", "github"} << 2
                                                << "--format goes with --check";
        // Read past their numbers: checked with the template, no numbers.
        QTest::newRow("numbered rows, fresh") << true << QStringList{"--line", "{n} DATA \"{codes}\""} << 0
                                              << "every block holds its map (1)";
        QTest::newRow("numbered rows, stale") << false << QStringList{"--line", "{n} DATA \"{codes}\""} << 1
                                              << "block castle does not hold castle.dat";
    }

    void exportCheckFindsStaleBlocks()
    {
        QFETCH(bool, exported);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("castle.dat"), With({{1, 1, 2}})));
        QVERIFY(WriteAll(d.filePath("game.bas"), "10 REM\n20 ' zelkara:begin castle\n300 ' zelkara:end castle\n"));
        const QStringList line = options.mid(options.indexOf("--line"), options.contains("--line") ? 2 : 0);
        const QStringList numbers = line.isEmpty() ? QStringList{} : QStringList{"--number", "100"};
        QCOMPARE(Cli(QStringList{"export", "--into", "game.bas"} + line + numbers + QStringList{"castle.dat"}, d.path()).status, 0);
        if (!exported)
            QVERIFY(WriteMap(d.filePath("castle.dat"), With({{1, 1, 2}, {4, 4, 7}})));
        const QByteArray game = ReadAll(d.filePath("game.bas"));
        const QStringList check = options.contains("--check") || status == 2 ? QStringList{} : QStringList{"--check"};
        const Ran ran = Cli(QStringList{"export", "--into", "game.bas"} + check + options + QStringList{"castle.dat"}, d.path());
        QVERIFY2(ran.status == status, qPrintable(ran.err));
        QVERIFY2((ran.out + ran.err).contains(said.toUtf8()), qPrintable(ran.out + ran.err));
        QCOMPARE(ReadAll(d.filePath("game.bas")), game);
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
