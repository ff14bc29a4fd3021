// The Tiled extension in the real Tiled, headless: a map file opens as our
// own TMX has it, saves back byte for byte, exports the editor's codes, and
// reports the game's rules; what it cannot write is refused with the reason
// and no file; without zelkara-cli it says what to install.
#include "mapfixtures.h"
#include "processes.h"

#include "files/map_file.h"
#include "files/text_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kCli = QStringLiteral(ZELKARA_BUILD_DIR "/cli/zelkara-cli");
const QString kExtension = QStringLiteral(ZELKARA_BUILD_DIR "/tiled");

// A folder with Tiled's settings of its own, the extension linked into them
// (or, with extension empty, none).
class TiledHome {
public:
    explicit TiledHome(const QString& extension = kExtension)
    {
        if (!extension.isEmpty()) {
            QDir().mkpath(m_dir.filePath("config/tiled/extensions"));
            QFile::link(extension, m_dir.filePath("config/tiled/extensions/zelkara"));
        }
    }

    // Tiled in Japanese from now on: by the system's language, or, with the
    // system's in English, by Tiled's preferences.
    enum class Japanese { BySystem, ByPreference };
    void inJapanese(Japanese how)
    {
        m_language = how == Japanese::BySystem ? "ja_JP.UTF-8" : "C.UTF-8";
        if (how == Japanese::ByPreference) {
            QDir().mkpath(m_dir.filePath("config/mapeditor.org"));
            QFile conf(m_dir.filePath("config/mapeditor.org/tiled.conf"));
            if (conf.open(QIODevice::WriteOnly))
                conf.write("[Interface]\nLanguage=ja\n");
        }
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Runs a program there, offscreen; both channels in out.
    Ran run(const QString& program, const QStringList& arguments, const QString& pathVariable = {}) const
    {
        return RunProgram(program, arguments, m_dir.path(), [&](QProcess& process, QProcessEnvironment& env) {
            MergeChannels(process, env);
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("HOME", m_dir.path());
            env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
            if (!pathVariable.isEmpty())
                env.insert("PATH", pathVariable);
            if (!m_language.isEmpty()) {
                for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
                    env.remove(name);
                env.insert("LANG", m_language);
            }
        });
    }

    Ran tiled(const QStringList& arguments) const { return run("tiled", arguments); }

private:
    QTemporaryDir m_dir;
    QString m_language;
};

// Every tile of the built-in sheet, no two rows alike.
MapGrid Castle()
{
    MapGrid cells{};
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            cells[r][c] = std::int16_t((r * 7 + c * 3 + r * c) % 39);
    return cells;
}

// A map the rules have nothing to say of, but for what a case adds.
MapGrid Clean()
{
    MapGrid cells{};
    cells[1][1] = 1;
    return cells;
}

const QByteArray kBuiltInTileset = "<tileset firstgid=\"1\" name=\"zelkara\" tilewidth=\"32\" tileheight=\"32\" "
                                   "tilecount=\"39\" columns=\"3\">\n  <image source=\""
    ZELKARA_BUILD_DIR "/tiled/zelkara-sheet.png\" width=\"96\" height=\"416\"/>\n </tileset>\n";
// A tileset of pictures whose one tile has an id past 16 bits.
const QByteArray kLargeIdTileset = "<tileset firstgid=\"1\" name=\"large\" tilewidth=\"32\" tileheight=\"32\" "
                                   "tilecount=\"1\" columns=\"0\">\n  <tile id=\"40000\"><image width=\"32\" "
                                   "height=\"32\" source=\"" ZELKARA_BUILD_DIR "/tiled/zelkara-sheet.png\"/></tile>\n"
                                   " </tileset>\n";

// A TMX map with the given size, layers and tileset.
QByteArray Tmx(int side, const QByteArray& layers, const QByteArray& tileset = kBuiltInTileset)
{
    return TmxMap(side, side, " " + tileset + layers);
}

// A CSV tile layer of the given side: gid first at 0,0, the rest gid 1.
QByteArray Layer(const char* name, int side, quint32 first)
{
    QByteArrayList rows;
    for (int r = 0; r < side; ++r) {
        QByteArrayList row;
        for (int c = 0; c < side; ++c)
            row << QByteArray::number(r == 0 && c == 0 ? first : 1u);
        rows << row.join(',');
    }
    return " <layer name=\"" + QByteArray(name) + "\" width=\"" + QByteArray::number(side) + "\" height=\""
        + QByteArray::number(side) + "\">\n  <data encoding=\"csv\">\n" + rows.join(",\n") + "\n</data>\n </layer>\n";
}

} // namespace

class TestTiledExtension : public QObject {
    Q_OBJECT

private slots:
    // A map file through Tiled and back: the same cells as our own TMX, the
    // same bytes back, the editor's codes.
    void mapFileThroughTiled()
    {
        const TiledHome home;
        const MapGrid cells = Castle();
        QVERIFY(WriteMap(home.filePath("castle.dat"), cells));

        const Ran opened = home.tiled({"--export-map", "castle.dat", "castle.tmx"});
        QVERIFY2(opened.status == 0, opened.out.constData());
        const Ran theirs = home.run(kCli, {"convert", "--to", "csv", "-o", "-", "castle.tmx"});
        const Ran ours = home.run(kCli, {"convert", "--to", "csv", "-o", "-", "castle.dat"});
        QCOMPARE(theirs.status, 0);
        QCOMPARE(theirs.out, ours.out);

        const Ran saved = home.tiled({"--export-map", "castle.tmx", "back.dat"});
        QVERIFY2(saved.status == 0, saved.out.constData());
        QCOMPARE(ReadAll(home.filePath("back.dat")), ReadAll(home.filePath("castle.dat")));

        const Ran exported = home.tiled({"--export-map", "zelkara-codes", "castle.tmx", "castle.txt"});
        QVERIFY2(exported.status == 0, qPrintable(QString::number(exported.status) + exported.out.right(300)));
        QCOMPARE(ReadAll(home.filePath("castle.txt")), QByteArray::fromStdString(ExportMapText(cells)));
    }

    // Saving reports each finding of the game's rules with its cell, and
    // nothing for a map that keeps them.
    void rulesOnSaving()
    {
        const TiledHome home;
        MapGrid crowded = Clean();
        for (int x = 3; x < 9; ++x)
            crowded[4][x] = 27;  // six slimes; the game takes five
        QVERIFY(WriteMap(home.filePath("crowded.dat"), crowded));
        QVERIFY(WriteMap(home.filePath("clean.dat"), Clean()));

        const Ran warned = home.tiled({"--export-map", "crowded.dat", "crowded.txt"});
        QCOMPARE(warned.status, 0);
        // Named by the map exported, not the file written.
        QVERIFY2(warned.out.contains("crowded.dat: 8,4: enemy-limit: enemy 6 of at most 5"), warned.out.constData());
        QCOMPARE(warned.out.count("enemy-limit"), 1);
        QCOMPARE(ReadAll(home.filePath("crowded.txt")), QByteArray::fromStdString(ExportMapText(crowded)));

        const Ran quiet = home.tiled({"--export-map", "clean.dat", "again.dat"});
        QCOMPARE(quiet.status, 0);
        QVERIFY2(!quiet.out.contains("clean.dat:") && !quiet.out.contains("again.dat:"), quiet.out.constData());
        QCOMPARE(ReadAll(home.filePath("again.dat")), ReadAll(home.filePath("clean.dat")));

        // Where Tiled runs in Japanese, the findings are in Japanese.
        TiledHome japanese;
        japanese.inJapanese(TiledHome::Japanese::BySystem);
        QVERIFY(WriteMap(japanese.filePath("crowded.dat"), crowded));
        const Ran inJapanese = japanese.tiled({"--export-map", "crowded.dat", "crowded.txt"});
        QCOMPARE(inJapanese.status, 0);
        QVERIFY2(inJapanese.printed().contains(QString::fromUtf8("crowded.dat: 8,4: enemy-limit: 6 体目の敵です。敵は 5 体までです")),
                 inJapanese.out.constData());
    }

    // What a map file cannot hold is refused with the reason, and no file
    // is written; a map file with cells Tiled cannot show does not open.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("tmx");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("inJapanese");  // where Tiled runs in Japanese
        QTest::newRow("another size") << Tmx(50, Layer("map", 50, 1)) << "101 x 101 cells; this one is 50 x 50"
                                      << QString::fromUtf8("101 x 101 マスです。このマップは 50 x 50 です。");
        QTest::newRow("two layers") << Tmx(101, Layer("map", 101, 1) + Layer("more", 101, 2))
                                    << "one tile layer and nothing else; this one has 2 layers"
                                    << QString::fromUtf8("このマップにはレイヤーが 2 枚あります。");
        QTest::newRow("past 16 bits") << Tmx(101, Layer("map", 101, 40001), kLargeIdTileset)
                                      << "0,0 is tile 40000; a Zelkara map holds tiles up to 32767"
                                      << QString::fromUtf8("0,0 のタイルはタイル 40000 です。");
        QTest::newRow("flipped") << Tmx(101, Layer("map", 101, 0x80000000u | 5)) << "0,0 is flipped or rotated"
                                 << QString::fromUtf8("0,0 のタイルは反転か回転しています。");
        // Tiled's eraser leaves a cell empty; the game would be given -1.
        QTest::newRow("erased") << Tmx(101, Layer("map", 101, 0)) << "Empty cells (erased), which a Zelkara map cannot "
                                                                     "hold: 0,0. Put a tile in each."
                                << QString::fromUtf8("空の (消された) マスは Zelkara のマップに置けません: 0,0。");
    }

    void refused()
    {
        QFETCH(QByteArray, tmx);
        QFETCH(QString, reason);
        QFETCH(QString, inJapanese);
        TiledHome home;
        QVERIFY(WriteAll(home.filePath("m.tmx"), tmx));
        for (const char* target : {"m.dat", "m.txt"}) {
            const Ran ran = home.tiled({"--export-map", "m.tmx", target});
            QVERIFY(ran.status != 0);
            QVERIFY2(ran.printed().contains(reason), ran.out.constData());
            QVERIFY(!QFile::exists(home.filePath(target)));
        }
        // Tiled set to Japanese in its preferences, the system in English.
        home.inJapanese(TiledHome::Japanese::ByPreference);
        const Ran ran = home.tiled({"--export-map", "m.tmx", "m.dat"});
        QVERIFY(ran.status != 0);
        QVERIFY2(ran.printed().contains(inJapanese), ran.out.constData());
        QVERIFY(!QFile::exists(home.filePath("m.dat")));
    }

    // A write the system or the command refuses says why in Tiled's terms:
    // no "-" for standard input, no option of the command's to use.
    void refusedWriteSaysWhy()
    {
        const TiledHome home;
        QVERIFY(WriteAll(home.filePath("m.tmx"), Tmx(101, Layer("map", 101, 1))));
        QVERIFY(QDir(home.filePath(".")).mkdir("folder.dat"));
        const QStringList targets{"missing/m.dat", "folder.dat"};
        const QStringList reasons{"cannot write " + home.filePath("missing/m.dat") + ": No such file or directory",
                                  home.filePath("folder.dat") + " is a folder"};
        for (qsizetype k = 0; k < targets.size(); ++k) {
            const Ran ran = home.tiled({"--export-map", "m.tmx", home.filePath(targets[k])});
            QVERIFY(ran.status != 0);
            QVERIFY2(ran.printed().contains(reasons[k]), ran.out.constData());
            QVERIFY2(!ran.printed().contains("-: ") && !ran.printed().contains("-o"), ran.out.constData());
        }
    }

    void cellsOutsideTheSheetDoNotOpen()
    {
        const TiledHome home;
        MapGrid cells = Clean();
        cells[7][5] = 39;
        cells[100][100] = -5;
        QVERIFY(WriteMap(home.filePath("m.dat"), cells));
        const Ran ran = home.tiled({"--export-map", "m.dat", "m.tmx"});
        QVERIFY(ran.status != 0);
        QVERIFY2(ran.out.contains("5,7: 39; 100,100: -5"), ran.out.constData());
        QVERIFY(!QFile::exists(home.filePath("m.tmx")));
    }

    // Installed, the extension finds zelkara-cli on PATH; with none there
    // it says what to install.
    void withoutTheCommand()
    {
        const TiledHome source;
        QVERIFY(QDir().mkpath(source.filePath("ext")));
        for (const char* name : {"zelkara.js", "zelkara-sheet.png"})
            QVERIFY(QFile::copy(kExtension + "/" + name, source.filePath("ext/") + name));
        const TiledHome home(source.filePath("ext"));
        QVERIFY(WriteMap(home.filePath("m.dat"), Clean()));
        // A PATH of its own, holding nothing: an installed zelkara-cli in
        // /usr/bin is not found either.
        QVERIFY(QDir().mkpath(home.filePath("nothing")));
        const Ran missing = home.run("/usr/bin/tiled", {"--export-map", "m.dat", "m.tmx"}, home.filePath("nothing"));
        QVERIFY(missing.status != 0);
        QVERIFY2(missing.out.contains("install the package zelkara"), missing.out.constData());

        QVERIFY(QDir().mkpath(home.filePath("bin")));
        QVERIFY(QFile::link(kCli, home.filePath("bin/zelkara-cli")));
        const Ran onPath = home.run("/usr/bin/tiled", {"--export-map", "m.dat", "m.tmx"}, home.filePath("bin"));
        QVERIFY2(onPath.status == 0, onPath.out.constData());
        QVERIFY(QFile::exists(home.filePath("m.tmx")));
    }
};

QTEST_GUILESS_MAIN(TestTiledExtension)
#include "tst_tiledext.moc"
