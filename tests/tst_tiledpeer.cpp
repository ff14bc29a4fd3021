// zelkara-cli against the real Tiled: Tiled's own CSV export of our TMX is
// our CSV byte for byte; what Tiled writes from our maps (JSON, and TMX with
// base64 layers, zlib and gzip) reads back to the same cells; tmxrasterizer
// draws our TMX exactly as our render does.
#include "mapfixtures.h"
#include "processes.h"

#include "files/map_file.h"
#include "files/map_formats.h"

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
