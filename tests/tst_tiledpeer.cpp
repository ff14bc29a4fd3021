// zelkara-cli against the real Tiled: Tiled's own CSV export of our TMX is
// our CSV byte for byte; what Tiled writes from our maps (JSON, and TMX with
// base64 layers, zlib and gzip) reads back to the same cells; tmxrasterizer
// draws our TMX exactly as our render does.
#include "mapfixtures.h"
#include "processes.h"

#include "files/map_file.h"
#include "files/map_formats.h"
#include "files/tiled_map.h"

#include <QImage>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>


namespace {

const QString kCli = QStringLiteral(ZELKARA_BUILD_DIR "/cli/zelkara-cli");

// Runs a program in a folder, offscreen, with Tiled's settings kept there.
int Run(const QString& program, const QStringList& arguments, const QString& folder, QString* output = nullptr)
{
    const Ran ran = RunProgram(program, arguments, folder, [&](QProcess& process, QProcessEnvironment& env) {
        MergeChannels(process, env);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", folder);
    });
    if (output)
        *output = QString::fromUtf8(ran.out);
    return ran.status;
}

// Every cell a tile of the built-in sheet, or Tiled's empty cell.
MapGrid InTheSheet()
{
    MapGrid cells{};
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            cells[r][c] = std::int16_t((r * 11 + c * 4 + r * c) % 40 - 1);
    cells[0][0] = 0;
    cells[100][100] = 38;
    return cells;
}

// Our TMX with its CSV layer re-encoded as base64, compressed, for Tiled to
// read and write again in that encoding.
QByteArray Base64Layer(const QByteArray& tmx, const MapGrid& cells, const char* compression)
{
    QByteArray raw(MAP_SIDE * MAP_SIDE * 4, '\0');
    for (int r = 0; r < MAP_SIDE; ++r)
        for (int c = 0; c < MAP_SIDE; ++c)
            qToLittleEndian<quint32>(quint32(cells[r][c] + 1), raw.data() + 4 * (r * MAP_SIDE + c));
    const QByteArray data = "<data encoding=\"base64\" compression=\"" + QByteArray(compression) + "\">"
        + Deflated(raw, qstrcmp(compression, "gzip") == 0).toBase64() + "</data>";
    const qsizetype start = tmx.indexOf("<data"), end = tmx.indexOf("</data>") + 7;
    return tmx.left(start) + data + tmx.mid(end);
}

} // namespace

class TestTiledPeer : public QObject {
    Q_OBJECT

private slots:
    void tiledsCsvIsOurs()
    {
        QTemporaryDir dir;
        QVERIFY(WriteMap(dir.filePath("m.dat"), InTheSheet()));
        QCOMPARE(Run(kCli, {"convert", "--to", "tmx", "m.dat"}, dir.path()), 0);
        QCOMPARE(Run(kCli, {"convert", "--to", "csv", "m.dat"}, dir.path()), 0);
        QString said;
        QVERIFY2(Run("tiled", {"--export-map", "csv", "m.tmx", "tiled.csv"}, dir.path(), &said) == 0, qPrintable(said));
        const QByteArray ours = ReadAll(dir.filePath("m.csv"));
        QCOMPARE(ReadAll(dir.filePath("tiled.csv")), ours);
        QVERIFY(ours.contains("-1,"));
    }

    void whatTiledWritesReadsBack_data()
    {
        QTest::addColumn<QString>("layer");  // how the TMX given to Tiled holds its layer
        QTest::addColumn<QString>("format");  // what Tiled writes
        QTest::addColumn<QByteArray>("mark");  // seen in what Tiled wrote
        QTest::newRow("json") << "csv" << "json" << QByteArray("\"type\":\"tilelayer\"");
        QTest::newRow("tmx, base64 zlib") << "zlib" << "tmx" << QByteArray("compression=\"zlib\"");
        QTest::newRow("tmx, base64 gzip") << "gzip" << "tmx" << QByteArray("compression=\"gzip\"");
    }

    void whatTiledWritesReadsBack()
    {
        QFETCH(QString, layer);
        QFETCH(QString, format);
        QFETCH(QByteArray, mark);
        QTemporaryDir dir;
        const MapGrid cells = InTheSheet();
        QVERIFY(WriteMap(dir.filePath("m.dat"), cells));
        QCOMPARE(Run(kCli, {"convert", "--to", "tmx", "m.dat"}, dir.path()), 0);
        if (layer != "csv")
            QVERIFY(WriteAll(dir.filePath("m.tmx"), Base64Layer(ReadAll(dir.filePath("m.tmx")), cells, qPrintable(layer))));
        const QString out = format == "json" ? "tiled.json" : "tiled.tmx";
        QString said;
        QVERIFY2(Run("tiled", {"--export-map", format, "m.tmx", out}, dir.path(), &said) == 0, qPrintable(said));
        QVERIFY(ReadAll(dir.filePath(out)).simplified().replace(" ", "").contains(QByteArray(mark).replace(" ", "")));
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "back.dat", out}, dir.path(), &said), 0);
        MapGrid back{};
        QVERIFY(DecodeMapFile(ReadAll(dir.filePath("back.dat")), back));
        QVERIFY(back == cells);
    }

    // A piece as Tiled writes one (its copy of a selection that is no
    // rectangle has cells of no tile): those cells are holes, the others
    // their tiles.
    void tiledsPieceWithAHole()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(WriteMap(d.filePath("m.dat"), MapGrid{}));
        QCOMPARE(Run(kCli, {"convert", "--to", "tmx", "m.dat"}, dir.path()), 0);
        const QByteArray ours = ReadAll(d.filePath("m.tmx"));
        const qsizetype from = ours.indexOf("<tileset"), to = ours.indexOf("</tileset>") + 10;
        QVERIFY(WriteAll(d.filePath("piece.tmx"),
                         "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"3\" height=\"2\" "
                         "tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">"
                             + ours.mid(from, to - from).replace("zelkara-sheet.png", d.filePath("zelkara-sheet.png").toUtf8())
                             + "<layer id=\"1\" name=\"map\" width=\"3\" height=\"2\"><data encoding=\"csv\">6,0,8,\n0,9,10</data>"
                               "</layer></map>"));
        QString said;
        QVERIFY2(Run("tiled", {"--export-map", "tmx", "piece.tmx", "tiled-piece.tmx"}, dir.path(), &said) == 0, qPrintable(said));
        const QByteArray written = ReadAll(d.filePath("tiled-piece.tmx"));
        QVERIFY2(written.contains("tiledversion"), written.constData());  // Tiled's own writing
        Stamp piece;
        const Result read = DecodeTmxPiece(written, piece);
        QVERIFY2(read, qPrintable(read.message()));
        QCOMPARE(QSize(piece.width, piece.height), QSize(3, 2));
        QCOMPARE(piece.holes, (std::vector<bool>{false, true, false, true, false, false}));
        QCOMPARE(piece.at(0, 0), 5);
        QCOMPARE(piece.at(1, 2), 9);
    }

    // Tilesets as Tiled keeps them in a project, written by Tiled itself:
    // in a tileset file of their own, and the game's sheet twice (what a
    // paste into a map made by convert added before). The map reads to its
    // cells, the second sheet's gids as tiles of the one sheet, with a
    // notice; another sheet is refused by name; a piece on the clipboard
    // takes a tileset file by its full path only.
    void tiledsOwnTilesets()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        MapGrid cells{};
        cells[0][0] = 4;
        cells[2][1] = 38;
        QVERIFY(WriteMap(d.filePath("m.dat"), cells));
        QCOMPARE(Run(kCli, {"convert", "--to", "tmx", "m.dat"}, dir.path()), 0);
        const QByteArray ours = ReadAll(d.filePath("m.tmx"));
        const qsizetype from = ours.indexOf("<tileset"), to = ours.indexOf("</tileset>") + 10;
        const QByteArray tileset = ours.mid(from, to - from);

        // A tileset file: Tiled writes the map naming it, relative.
        QVERIFY(WriteAll(d.filePath("zelkara.tsx"), "<?xml version=\"1.0\"?>\n"
                             + QByteArray(tileset).replace("<tileset firstgid=\"1\"", "<tileset version=\"1.8\"")));
        QVERIFY(WriteAll(d.filePath("external.tmx"),
                         ours.left(from) + "<tileset firstgid=\"1\" source=\"zelkara.tsx\"/>" + ours.mid(to)));
        QString said;
        QVERIFY2(Run("tiled", {"--export-map", "tmx", "external.tmx", "saved.tmx"}, dir.path(), &said) == 0, qPrintable(said));
        const QByteArray saved = ReadAll(d.filePath("saved.tmx"));
        QVERIFY2(saved.contains("source=\"zelkara.tsx\""), saved.constData());
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "external.dat", "saved.tmx"}, dir.path(), &said), 0);
        MapGrid back{};
        QVERIFY(DecodeMapFile(ReadAll(d.filePath("external.dat")), back));
        QVERIFY(back == cells);

        // The same as a piece on the clipboard: by its full path it is
        // read; relative to nothing, refused naming it.
        const QByteArray layer = "<layer id=\"1\" name=\"map\" width=\"2\" height=\"1\"><data encoding=\"csv\">5,0</data></layer>";
        const QByteArray head = "<map version=\"1.8\" orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">";
        Stamp piece;
        QVERIFY(DecodeTmxPiece(head + "<tileset firstgid=\"1\" source=\"" + d.filePath("zelkara.tsx").toUtf8() + "\"/>" + layer + "</map>", piece));
        QCOMPARE(piece.at(0, 0), 4);
        QVERIFY(piece.hole(0, 1));
        const Result relative = DecodeTmxPiece(head + "<tileset firstgid=\"1\" source=\"zelkara.tsx\"/>" + layer + "</map>", piece);
        QVERIFY(!relative && relative.message().contains("\"zelkara.tsx\"") && relative.message().contains("full path"));
        QVERIFY(WriteAll(d.filePath("small.tsx"), "<tileset name=\"small\" tilewidth=\"16\" tileheight=\"16\" columns=\"3\"/>"));
        const Result small = DecodeTmxPiece(head + "<tileset firstgid=\"1\" source=\"" + d.filePath("small.tsx").toUtf8() + "\"/>" + layer + "</map>", piece);
        QVERIFY2(!small && small.message().contains("(" + d.filePath("small.tsx") + ")") && small.message().contains("32 x 32"),
                 qPrintable(small.message()));

        // The game's sheet twice, the second a copy elsewhere, as Tiled
        // saves it: read as one sheet, with a notice.
        QVERIFY(d.mkdir("elsewhere"));
        QVERIFY(QFile::copy(d.filePath("zelkara-sheet.png"), d.filePath("elsewhere/zelkara-sheet.png")));
        const QByteArray second = QByteArray(tileset)
                                      .replace("firstgid=\"1\"", "firstgid=\"40\"")
                                      .replace("source=\"zelkara-sheet.png\"", "source=\"elsewhere/zelkara-sheet.png\"");
        QByteArray twice = ours.left(to) + second + ours.mid(to);
        const qsizetype data = twice.indexOf("<data encoding=\"csv\">") + 22;
        QCOMPARE(twice.at(data), '5');
        twice.replace(data, 1, "78");  // (0,0): tile 38 of the second
        QVERIFY(WriteAll(d.filePath("twice.tmx"), twice));
        QVERIFY2(Run("tiled", {"--export-map", "tmx", "twice.tmx", "twice-saved.tmx"}, dir.path(), &said) == 0, qPrintable(said));
        QCOMPARE(ReadAll(d.filePath("twice-saved.tmx")).count("<tileset"), 2);
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "twice.dat", "twice-saved.tmx"}, dir.path(), &said), 0);
        QVERIFY2(said.contains("warning: 2 tilesets that are all the one sheet"), qPrintable(said));
        QVERIFY(DecodeMapFile(ReadAll(d.filePath("twice.dat")), back));
        QCOMPARE(back[0][0], 38);
        QCOMPARE(back[2][1], 38);
        // The same map as Tiled writes it in JSON.
        QVERIFY2(Run("tiled", {"--export-map", "json", "twice-saved.tmx", "twice.tmj"}, dir.path(), &said) == 0, qPrintable(said));
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "twice-json.dat", "twice.tmj"}, dir.path(), &said), 0);
        QVERIFY2(said.contains("warning: 2 tilesets that are all the one sheet"), qPrintable(said));
        QCOMPARE(ReadAll(d.filePath("twice-json.dat")), ReadAll(d.filePath("twice.dat")));
        // diff reads each the same way, and says so of each.
        QCOMPARE(Run(kCli, {"diff", "twice-saved.tmx", "twice.tmj"}, dir.path(), &said), 0);
        QVERIFY2(said.contains("twice-saved.tmx: warning: 2 tilesets") && said.contains("twice.tmj: warning: 2 tilesets"),
                 qPrintable(said));

        // Another picture as the second sheet is another map's tiles.
        QImage other(96, 416, QImage::Format_RGB32);
        other.fill(Qt::red);
        QVERIFY(other.save(d.filePath("elsewhere/zelkara-sheet.png")));
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "other.dat", "twice-saved.tmx"}, dir.path(), &said), 2);
        QVERIFY2(said.contains("a second tileset") && said.contains("another sheet"), qPrintable(said));
        QVERIFY(!QFile::exists(d.filePath("other.dat")));
        QCOMPARE(Run(kCli, {"convert", "--to", "dat", "-o", "other.dat", "twice.tmj"}, dir.path(), &said), 2);
        QVERIFY2(said.contains("tileset 2: a second tileset"), qPrintable(said));
    }

    // tmxrasterizer of our TMX and our render --whole: 0 pixels differ, and
    // our PNG is no larger. Tiled leaves empty cells transparent where the
    // editor shows its background, so these maps have none.
    void tmxrasterizerDrawsWhatWeDraw()
    {
        QTemporaryDir dir;
        MapGrid cells = InTheSheet();
        for (auto& row : cells)
            for (auto& cell : row)
                cell = std::max<std::int16_t>(cell, 0);
        QVERIFY(WriteMap(dir.filePath("m.dat"), cells));
        QCOMPARE(Run(kCli, {"convert", "--to", "tmx", "m.dat"}, dir.path()), 0);
        QCOMPARE(Run(kCli, {"render", "--whole", "-o", "ours.png", "m.dat"}, dir.path()), 0);
        QString said;
        QVERIFY2(Run("tmxrasterizer", {"m.tmx", "theirs.png"}, dir.path(), &said) == 0, qPrintable(said));
        const QImage ours = QImage(dir.filePath("ours.png")).convertToFormat(QImage::Format_ARGB32);
        const QImage theirs = QImage(dir.filePath("theirs.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(theirs.size(), QSize(3232, 3232));
        QCOMPARE(ours, theirs);
        QVERIFY(QFileInfo(dir.filePath("ours.png")).size() <= QFileInfo(dir.filePath("theirs.png")).size());
    }
};

QTEST_GUILESS_MAIN(TestTiledPeer)
#include "tst_tiledpeer.moc"
