// The map formats beside the editor's own: round trips of every format for
// the corner values each can hold, the game's codes read back over a map and
// without one, and every malformed or hostile input refused with a message
// that says what and where, in bounded time and memory, with no cell changed.
#include "mapfixtures.h"

#include "files/map_formats.h"
#include "files/map_io.h"
#include "files/text_export.h"
#include "files/tiled_map.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Runs the map encoders and decoders under Qt Test, mostly from tables: a method ending in _data
// fills rows, and the method of the same name runs once a row and fetches the columns by name.
// Small builders make a grid, a Tiled document or raw layer bytes, and most map cases then go
// through a temporary file into ReadMap, so the choice of format by file name is tested too. The
// piece tests, and a few others, hand bytes straight to a decoder. A refusal is judged by a
// fragment of its message, so rewording a message in the decoders can fail a row here. MapFormat
// and MapGrid are declared as metatypes because table columns carry them.
Q_DECLARE_METATYPE(MapFormat)
Q_DECLARE_METATYPE(MapGrid)

namespace {

// A map with the given values scattered over it, inside and outside the
// exported block and at the far corner.
MapGrid Scattered(std::initializer_list<int> values)
{
    // Value k lands at row k % 15, column 7k % 15, and again at row 100 - k, column 60 + k: the
    // second value goes to [1][7] and [99][61]. The list must not be empty, since its first value
    // also fills the far corner, and beyond 15 values the rows in the corner block come round
    // again.
    MapGrid cells{};
    int k = 0;
    for (int value : values) {
        cells[k % 15][(k * 7) % 15] = std::int16_t(value);
        cells[100 - k][60 + k] = std::int16_t(value);
        ++k;
    }
    cells[100][100] = std::int16_t(*values.begin());
    return cells;
}

// Returns no bytes when encoding fails and drops the message, so a caller has to check for an
// empty array; a test that needs the reason calls EncodeMap itself.
QByteArray Encode(MapFormat format, const MapGrid& cells)
{
    QByteArray bytes;
    if (!EncodeMap(format, cells, TiledTileset(), bytes))
        return {};
    return bytes;
}

// Goes through a real file because ReadMap is given no format, just a path whose extension tells
// it. The temporary directory is deleted on return, so the read has to be finished by then.
Result Decode(MapFormat format, const QByteArray& bytes, MapGrid& cells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("map." + ExtensionOf(format));
    // A failed write gets a message of its own, which matches none of the expected reasons, so a
    // malformed row cannot pass because its fixture was missing.
    if (!WriteAll(path, bytes))
        return Result::Failure("fixture not written");
    return ReadMap(FilePath::fromText(path), nullptr, cells);
}

// A one-layer TMX of width x height around the given <data> element.
QByteArray Tmx(int width, int height, const QByteArray& data, const QByteArray& extra = {})
{
    return TmxMap(width, height,
                  " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"/>\n" + extra
                      + " <layer id=\"1\" name=\"map\" width=\"" + QByteArray::number(width) + "\" height=\""
                      + QByteArray::number(height) + "\">\n  " + data + "\n </layer>\n");
}

// Builds an uncompressed Tiled layer: one little-endian 32-bit gid a cell, row by row. Count is in
// cells, not bytes, and must be at least the number of gids given, or the loop writes past the
// buffer; cells left over keep gid 0, which is an empty cell.
QByteArray Gids(std::initializer_list<quint32> gids, int count)
{
    QByteArray raw(count * 4, '\0');
    int k = 0;
    for (quint32 gid : gids)
        qToLittleEndian<quint32>(gid, raw.data() + 4 * k++);
    return raw;
}

} // namespace

// Each private slot is a test that Qt Test finds through the meta-object, apart from the _data
// ones, which feed their namesakes. A table's column names and types must match the QFETCH lines
// of its test exactly.
class TestMapFormats : public QObject {
    Q_OBJECT

private slots:
    // Every format gives back the map it was given, for the values it can hold.
    void roundTrip_data()
    {
        QTest::addColumn<MapFormat>("format");
        QTest::addColumn<MapGrid>("cells");
        // The Tiled formats store tile + 1 with the tileset's first gid at 1, so -1 becomes gid 0
        // and 32767 becomes 32768. Nothing below -1 has a gid, which is why -32768 is in the other
        // grid alone.
        const MapGrid tiled = Scattered({-1, 0, 38, 39, 32766, 32767, 5});
        const MapGrid any = Scattered({-32768, -1, 0, 38, 39, 32766, 32767});
        QTest::newRow("dat") << MapFormat::Dat << any;
        QTest::newRow("csv") << MapFormat::Csv << any;
        QTest::newRow("tmx") << MapFormat::Tmx << tiled;
        QTest::newRow("tmj") << MapFormat::Tmj << tiled;
    }

    void roundTrip()
    {
        QFETCH(MapFormat, format);
        QFETCH(MapGrid, cells);
        const QByteArray bytes = Encode(format, cells);
        // Encode reports failure as an empty array, so this has to come before the decoding.
        QVERIFY(!bytes.isEmpty());
        MapGrid back{};
        // Scattered leaves [50][50] at 0, so a reader that wrote just the cells it found something
        // in would leave the 77 and fail the comparison.
        back[50][50] = 77;  // replaced, not merged
        const Result read = Decode(format, bytes, back);
        QVERIFY2(read, qPrintable(read.message()));
        QVERIFY(back == cells);
    }

    void csvIsWhatTiledWrites()
    {
        MapGrid cells{};
        // The first index is the row and the second the column, so this -1 has to come out as the
        // second number of the first line.
        cells[0][1] = -1;
        cells[100][100] = 38;
        const QByteArray csv = EncodeCsv(cells);
        // One line feed for each of the 101 rows, the last row included.
        QCOMPARE(csv.count('\n'), 101);
        QVERIFY(csv.startsWith("0,-1,0,0,"));
        QVERIFY(csv.endsWith(",0,38\n"));
    }

    void cellsBelowMinusOneHaveNoGid()
    {
        // Five cells end up below -1: -2 at [0][0], [100][60] and [100][100], and -32768 at
        // [2][14] and [98][62]. The message has to name the first as column, row and value, and
        // say that there are more.
        const MapGrid cells = Scattered({-2, 5, -32768});
        for (MapFormat format : {MapFormat::Tmx, MapFormat::Tmj}) {
            QByteArray bytes;
            const Result encoded = EncodeMap(format, cells, TiledTileset(), bytes);
            QVERIFY(!encoded);
            QVERIFY2(encoded.message().contains("(0,0) -2") && encoded.message().contains("more"),
                     qPrintable(encoded.message()));
        }
    }

    // Codes exported from a map and read back over it give the same map; read
    // without a base, the shared codes are the tiles the game places.
    void codesOverTheirMap()
    {
        // Some tiles share a code: 16 is written as 15 is, 17 as 27 and 18 as 29. The text alone
        // cannot tell them apart, so these values come back unchanged just because the base map
        // holds them in the same cells. The base also supplies the cells outside the 15 x 15
        // block, such as the far corner.
        MapGrid cells = Scattered({16, 15, 17, 27, 18, 29, -1, 100, -32768, 32767, 5, 28});
        for (int k = 0; k < 15; ++k)
            cells[14][k] = std::int16_t(k * 9 - 20);  // a long line, with negatives
        // The text carries the top-left 15 x 15 block, so the last row written above, row 14, is
        // the last line of it.
        const QByteArray codes = QByteArray::fromStdString(ExportMapText(cells));
        MapGrid back{};
        const Result read = DecodeCodes(codes, &cells, back);
        QVERIFY2(read, qPrintable(read.message()));
        QVERIFY(back == cells);
    }

    void codesWithoutABase()
    {
        MapGrid cells{};
        const std::int16_t row[15] = {15, 16, 27, 17, 29, 18, 0, 14, 19, 28, 38, -1, -5, 32767, 100};
        for (int k = 0; k < 15; ++k)
            cells[3][k] = row[k];
        // What the row above reads back as without a base: 16, 17 and 18 turn into 15, 27 and 29,
        // the tiles their shared codes stand for, and the others stay. The 0 near the end is there
        // because 32767 is taken out of this row below.
        const std::int16_t expected[15] = {15, 15, 27, 27, 29, 29, 0, 14, 19, 28, 38, -1, -5, 0, 100};
        // Numbers of three and five digits side by side split more than one
        // way ("32767" "100" or "3276" "7100"); each on a row of its own does not.
        cells[3][13] = 0;
        cells[4][14] = 32767;
        MapGrid back{};
        // A value outside the 15 x 15 block, put there to show that decoding clears what the text
        // does not cover.
        back[20][20] = 9;
        const Result read = DecodeCodes(QByteArray::fromStdString(ExportMapText(cells)), nullptr, back);
        QVERIFY2(read, qPrintable(read.message()));
        for (int k = 0; k < 15; ++k)
            QCOMPARE(back[3][k], expected[k]);
        QCOMPARE(back[4][14], 32767);
        QCOMPARE(back[20][20], 0);  // without a base, every other cell is 0
        // LF alone serves as well as CR LF.
        QVERIFY(DecodeCodes(QByteArray::fromStdString(ExportMapText(cells)).replace("\r\n", "\n"), nullptr, back));
        QCOMPARE(back[3][1], 15);
    }

    // Each malformed input: refused, with a message naming the place, and the
    // grid as it was.
    void malformed_data()
    {
        QTest::addColumn<MapFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Fifteen codes of two characters, a line that is right in itself. The rows below build on
        // it so that one thing at a time is wrong.
        const QByteArray codeLine = QByteArray("01").repeated(15) + "\r\n";
        QTest::newRow("codes: 14 lines") << MapFormat::Codes << codeLine.repeated(14) << "14 lines";
        QTest::newRow("codes: short line") << MapFormat::Codes << codeLine.repeated(4) + "0101\r\n" + codeLine.repeated(10)
                                           << "line 5: cannot be read";
        // The bad line still has 30 characters, as a good one has, so its length alone does not
        // give it away.
        QTest::newRow("codes: letters") << MapFormat::Codes << codeLine + "01x1" + QByteArray("01").repeated(13) + "\n"
                                                                   + codeLine.repeated(13)
                                        << "line 2";
        QTest::newRow("codes: two splits") << MapFormat::Codes
                                           << codeLine.repeated(6) + "20" + QByteArray("01").repeated(11) + "10032767\n"
                                                  + codeLine.repeated(8)
                                           << "line 7: splits into 15 codes in more than one way";
        QTest::newRow("csv: word") << MapFormat::Csv << QByteArray("1,2,3\n4,x,6\n") << "line 2, column 2";
        QTest::newRow("csv: out of 16 bits") << MapFormat::Csv << QByteArray("1,40000\n")
                                             << "line 1, column 2: \"40000\" is not a tile number";
        // The number is expected in the message without the blanks around it.
        QTest::newRow("csv: below 16 bits, blanks around") << MapFormat::Csv << QByteArray("1, -1234567 \n")
                                                           << "line 1, column 2: \"-1234567\" is not a tile number";
        QTest::newRow("csv: empty field") << MapFormat::Csv << QByteArray("1,,3\n") << "line 1, column 2";
        // 101 times "0," and a last 0 make 102 numbers, one more than a row of the map holds.
        QTest::newRow("csv: 102 columns") << MapFormat::Csv << QByteArray("0,").repeated(101) + "0\n" << "line 1, column 102";
        // The refusal has to name column 102, the first one too many, however long the line goes
        // on.
        QTest::newRow("csv: a million columns") << MapFormat::Csv << QByteArray("1,").repeated(1000000) + "1\n"
                                                << "column 102";
        QTest::newRow("csv: 102 lines") << MapFormat::Csv << QByteArray("0\n").repeated(102) << "line 102";
        QTest::newRow("csv: a shorter line") << MapFormat::Csv << QByteArray("1,2,3\n4,5\n7,8,9\n")
                                             << "line 2 has 2 numbers, where line 1 has 3";
        // A file cut short shows just as a last row with fewer numbers than the first, which is
        // why rows of unequal length are refused instead of being filled up.
        QTest::newRow("csv: cut inside its last line") << MapFormat::Csv << QByteArray("1,2,3\n4,5,6\n7,8")
                                                       << "line 3 has 2 numbers, where line 1 has 3";
        QTest::newRow("csv: a longer line") << MapFormat::Csv << QByteArray("1,2\n4,5,6\n") << "line 2 has 3 numbers";
        QTest::newRow("tmx: width past 32 bits") << MapFormat::Tmx << Tmx(2, 1, "<data encoding=\"csv\">1,1</data>").replace("width=\"2\"", "width=\"2147483648\"")
                                                 << "line 2: the map has the width \"2147483648\", which is not a number of tiles";
        QTest::newRow("tmx: width not whole") << MapFormat::Tmx << Tmx(2, 1, "<data encoding=\"csv\">1,1</data>").replace("width=\"2\"", "width=\"1.5\"")
                                              << "line 2: the map has the width \"1.5\", which is not a number of tiles";
        QTest::newRow("tmx: two layers") << MapFormat::Tmx
                                         << Tmx(2, 1, "<data encoding=\"csv\">1,1</data>",
                                                " <layer id=\"2\" name=\"walls\" width=\"2\" height=\"1\"><data "
                                                "encoding=\"csv\">1,1</data></layer>\n")
                                         << "line 5: a second tile layer (\"map\")";
        QTest::newRow("tmx: two tilesets") << MapFormat::Tmx
                                           << Tmx(2, 1, "<data encoding=\"csv\">1,1</data>", " <tileset firstgid=\"40\"/>\n")
                                           << "line 4: a second tileset";
        // Tiled keeps flips in the top bits of a gid: 2147483650 is 2^31 + 2 and 1073741825 is
        // 2^30 + 1. The message gives the gids with those bits taken off, 2 and 1, and the places
        // as column, row.
        QTest::newRow("tmx: flipped") << MapFormat::Tmx
                                      << Tmx(3, 1, "<data encoding=\"csv\">1,2147483650,1073741825</data>")
                                      << "flipped or rotated tiles, which the editor cannot show, at (1,0) 2, (2,0) 1";
        // The layer data holds a single cell, so the size has to be refused before the cells are
        // counted.
        QTest::newRow("tmx: too wide") << MapFormat::Tmx << Tmx(102, 1, "<data encoding=\"csv\">1</data>")
                                       << "line 2: the map is 102 x 1 tiles";
        QTest::newRow("tmx: infinite") << MapFormat::Tmx
                                       << QByteArray("<map width=\"10\" height=\"10\" infinite=\"1\"><layer/></map>")
                                       << "line 1: an infinite map";
        QTest::newRow("tmx: zstd") << MapFormat::Tmx
                                   << Tmx(1, 1, "<data encoding=\"base64\" compression=\"zstd\">AAAAAA==</data>")
                                   << "compression \"zstd\" is not supported";
        // With the first gid at 1, 40000 would be tile 39999, past the 32767 a cell can hold; the
        // highest gid that fits is 32768.
        QTest::newRow("tmx: gid past 16 bits") << MapFormat::Tmx << Tmx(2, 1, "<data encoding=\"csv\">1,40000</data>")
                                               << "leaves 16 bits at (1,0) 40000";
        QTest::newRow("tmx: too few cells") << MapFormat::Tmx << Tmx(2, 2, "<data encoding=\"csv\">1,1,1</data>")
                                            << "holds 3 cells, where the layer has 4";
        QTest::newRow("tmx: broken xml")
            << MapFormat::Tmx
            << QByteArray("<map width=\"2\" height=\"2\">\n<layer width=\"2\" height=\"2\"><data encoding=\"csv\">1,1")
            << "line 2, column";
        QTest::newRow("tmx: not base64") << MapFormat::Tmx << Tmx(1, 1, "<data encoding=\"base64\">@@@@</data>")
                                         << "not base64";
        // A full layer is 101 x 101 cells of 4 bytes, 40804 bytes. The 64 MiB of zeros deflate to
        // very little, so the limit has to be applied to the output while it inflates, not to the
        // size of the input.
        QTest::newRow("tmx: zlib bomb")
            << MapFormat::Tmx
            << Tmx(101, 101,
                   "<data encoding=\"base64\" compression=\"zlib\">"
                       + Deflated(QByteArray(64 * 1024 * 1024, '\0'), false).toBase64() + "</data>")
            << "inflates past the layer's 40804 bytes";
        QTest::newRow("tmx: entity bomb")
            << MapFormat::Tmx
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                          "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                          "<map width=\"1\" height=\"1\"><layer width=\"1\" height=\"1\"><data encoding=\"csv\">&e;"
                          "</data></layer></map>")
            << "line 1";
        QTest::newRow("tmx: deep nesting") << MapFormat::Tmx << QByteArray("<a>").repeated(200000) << "line 1";
        // JSON errors have no line to point at, so the message counts tilesets from 1 and adds the
        // name.
        QTest::newRow("tmj: two tilesets")
            << MapFormat::Tmj
            << QByteArray(R"({"width":1,"height":1,"tilesets":[{"firstgid":1},{"firstgid":9,"name":"more"}],)"
                          R"("layers":[{"type":"tilelayer","width":1,"height":1,"data":[1]}]})")
            << "tileset 2: a second tileset, the tileset \"more\"";
        // The second layer sits inside a group, so the search for tile layers has to go down into
        // groups to find it.
        QTest::newRow("tmj: grouped second layer")
            << MapFormat::Tmj
            << QByteArray(R"({"width":1,"height":1,"layers":[{"type":"tilelayer","name":"a","width":1,"height":1,)"
                          R"("data":[1]},{"type":"group","layers":[{"type":"tilelayer","name":"b","width":1,)"
                          R"("height":1,"data":[1]}]}]})")
            << "a second tile layer (\"b\")";
        QTest::newRow("tmj: infinite") << MapFormat::Tmj << QByteArray(R"({"infinite":true,"layers":[]})") << "infinite";
        // One MiB of data for a layer of 2 x 2 cells, which is 16 bytes. Together with the zlib
        // row above, this covers both compressed forms.
        QTest::newRow("tmj: gzip bomb")
            << MapFormat::Tmj
            << QByteArray(R"({"width":2,"height":2,"layers":[{"type":"tilelayer","name":"g","width":2,"height":2,)"
                          R"("encoding":"base64","compression":"gzip","data":")")
                   + Deflated(QByteArray(1 << 20, '\1'), true).toBase64() + "\"}]}"
            << "layer \"g\": the compressed layer data inflates past";
        // What a CSV layer refuses, an XML layer refuses too.
        for (const char* gid : {"x", "1e9", "-5", "4294967296", "5.0", "0x10"})
            QTest::addRow("tmx: xml gid %s", gid)
                << MapFormat::Tmx
                << QByteArray("<map width=\"2\" height=\"1\"><tileset firstgid=\"1\"/><layer width=\"2\" "
                              "height=\"1\"><data><tile gid=\"1\"/><tile gid=\"") + gid + "\"/></data></layer></map>"
                << QStringLiteral("line 1: tile 2 of the layer data (1,0): \"%1\" is not a gid").arg(gid);
        // If the entity were just dropped, the text would close up to 9,37,1: three numbers, as
        // the width asks, and a wrong map with no error. So an entity that is not read has to fail
        // the whole file.
        QTest::newRow("tmx: external entity in the layer data")
            << MapFormat::Tmx
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE map [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>\n"
                          "<map width=\"3\" height=\"1\"><tileset firstgid=\"1\"/><layer width=\"3\" height=\"1\">"
                          "<data encoding=\"csv\">9,3&xxe;7,1</data></layer></map>")
            << "external entity xxe, which is never read";
        // Unlike the earlier nesting row, this one begins as a proper map, so the depth itself has
        // to be what is refused.
        QTest::newRow("tmx: nested deeper than a map")
            << MapFormat::Tmx << QByteArray("<map width=\"1\" height=\"1\">") + QByteArray("<a>").repeated(100000)
            << "elements nested deeper than a Tiled map has";
        // The literal is in two parts because a hexadecimal escape takes in every hex digit after
        // it, and the 8 would become part of it.
        QTest::newRow("csv: a BOM") << MapFormat::Csv << QByteArray("\xEF\xBB\xBF" "8,1\n") << "byte order mark";
        // Fifty rows, a blank line and 51 rows: skipping the blank would leave exactly 101 rows
        // and pass for a full map, with the lower half moved up by one.
        QTest::newRow("csv: a blank line")
            << MapFormat::Csv << QByteArray("1\n").repeated(50) + "\n" + QByteArray("1\n").repeated(51) << "line 51 is blank";
        // The length is given because the text would otherwise end at the NUL, and the literal is
        // split because \0 followed by 2 would be one octal escape. In the message the NUL is
        // spelled out as \x00, with the 2 after it.
        QTest::newRow("csv: a NUL") << MapFormat::Csv << QByteArray("1,\0" "2\n", 6) << "\"\\x002\" is not a tile number";
        QTest::newRow("csv: lone CRs") << MapFormat::Csv << QByteArray("1,2\r3,4\r") << "a carriage return without a line feed";
        // The flag is the number 1 here, not true; a reader that asked for a boolean alone would
        // take the map for a finite one.
        QTest::newRow("tmj: infinite 1")
            << MapFormat::Tmj << QByteArray("{\"type\":\"map\",\"infinite\":1,\"width\":3,\"height\":3,\"layers\":[]}")
            << "an infinite map";
        // The text "101" would be a fitting width if it were converted, but a size given as a
        // string is refused.
        QTest::newRow("tmj: width as text")
            << MapFormat::Tmj << QByteArray("{\"type\":\"map\",\"width\":\"101\",\"height\":101,\"layers\":[]}")
            << "\"width\" is not a whole number of tiles";
        QTest::newRow("tmj: deep nesting") << MapFormat::Tmj << QByteArray("[").repeated(100000) << "offset";
        QTest::newRow("tmj: not a gid") << MapFormat::Tmj
                                        << QByteArray(R"({"width":2,"height":1,"layers":[{"type":"tilelayer",)"
                                                      R"("name":"m","width":2,"height":1,"data":[1,-4]}]})")
                                        << "layer \"m\": value 2 of the layer data is not a gid";
    }

    void malformed()
    {
        QFETCH(MapFormat, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        MapGrid cells{};
        // A mark to show that the grid is untouched: neither cleared before the error was found
        // nor partly filled.
        cells[7][7] = 12;
        const MapGrid before = cells;
        const Result read = Decode(format, bytes, cells);
        QVERIFY(!read);
        QVERIFY2(read.message().contains(reason), qPrintable(read.message()));
        QVERIFY(cells == before);
    }

    // Tiled's other encodings, read back to the same cells; a smaller map
    // fills the top-left corner.
    void tiledEncodings()
    {
        // One gid for each kind of cell, in row order: 1 is tile 0, 40 is tile 39, 0 is the empty
        // cell -1, and 32768 is tile 32767, the highest there is.
        const QByteArray raw = Gids({1, 40, 0, 32768}, 4);
        // The same four cells in each encoding. The zlib one has line breaks and blanks around its
        // base64, which must be skipped, and the XML one has a tile without a gid, which counts as
        // 0.
        const QByteArray layers[] = {
            "<data encoding=\"base64\">" + raw.toBase64() + "</data>",
            "<data encoding=\"base64\" compression=\"zlib\">\n   " + Deflated(raw, false).toBase64() + "\n  </data>",
            "<data encoding=\"base64\" compression=\"gzip\">" + Deflated(raw, true).toBase64() + "</data>",
            "<data>\n<tile gid=\"1\"/><tile gid=\"40\"/><tile/><tile gid=\"32768\"/></data>",
        };
        for (const QByteArray& data : layers) {
            MapGrid cells{};
            // This lies outside the 2 x 2 map, so it has to come back as 0: a smaller map replaces
            // the whole grid.
            cells[50][50] = 3;
            const Result read = Decode(MapFormat::Tmx, Tmx(2, 2, data), cells);
            QVERIFY2(read, qPrintable(read.message()));
            QCOMPARE(cells[0][0], 0);
            QCOMPARE(cells[0][1], 39);
            QCOMPARE(cells[1][0], -1);
            QCOMPARE(cells[1][1], 32767);
            QCOMPARE(cells[50][50], 0);
            QCOMPARE(cells[0][2], 0);
        }
    }

    // The codes of a piece of any size, as Ctrl+C puts them on the
    // clipboard or a person types them: rows of one length, read in the one
    // way they can be, else refused with the reason.
    void codesOfAPiece_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QSize>("size");         // across, down; empty where refused
        QTest::addColumn<QList<int>>("firstRow");  // the tiles of the first row
        QTest::addColumn<QString>("reason");
        QTest::newRow("4 x 3") << QByteArray("04050607\r\n01010101\r\n01010101\r\n") << QSize(4, 3)
                               << QList<int>{3, 4, 5, 6} << "";
        QTest::newRow("1 x 1") << QByteArray("18") << QSize(1, 1) << QList<int>{29} << "";
        // A row can mix lengths: 100-1 is 100 and -1, since a minus sign can only begin a code.
        // The second row reads as two codes as well, which settles the width.
        QTest::newRow("long and negative codes") << QByteArray("100-1\n0102") << QSize(2, 2) << QList<int>{100, -1} << "";
        // "1010" is also the one code 1010; the other row is not.
        QTest::newRow("one width for all rows") << QByteArray("1010\n0203") << QSize(2, 2) << QList<int>{9, 9} << "";
        // Here both rows also read as one code each, 1010 and 1111, so two widths fit. Two
        // characters a code is preferred, which makes every 10 tile 9.
        QTest::newRow("two characters a code where both read") << QByteArray("1010\n1111") << QSize(2, 2)
                                                               << QList<int>{9, 9} << "";
        QTest::newRow("rows of other lengths") << QByteArray("0101\n010101") << QSize() << QList<int>{}
                                               << "the same number of codes";
        QTest::newRow("not codes") << QByteArray("0101\n01x1") << QSize() << QList<int>{} << "line 2: cannot be read";
        QTest::newRow("a blank row") << QByteArray("0101\n\n0101") << QSize() << QList<int>{} << "line 2";
        QTest::newRow("102 rows") << QByteArray("01\n").repeated(102) << QSize() << QList<int>{} << "more than 101 lines";
        QTest::newRow("a row of 102") << QByteArray("01").repeated(102) << QSize() << QList<int>{}
                                      << "line 1: cannot be read as 1 to 101 codes";
        // No row can be this long: 101 codes of at most six characters, the length of -32768, come
        // to 606.
        QTest::newRow("a row longer than any") << QByteArray("1").repeated(700) << QSize() << QList<int>{} << "700 characters";
    }

    void codesOfAPiece()
    {
        QFETCH(QByteArray, text);
        QFETCH(QSize, size);
        QFETCH(QList<int>, firstRow);
        QFETCH(QString, reason);
        Stamp piece;
        const Result read = DecodeCodesPiece(text, piece);
        // A default QSize is -1 x -1, which counts as empty, so the rows that expect a refusal
        // need no flag of their own. The piece must then still be empty.
        if (size.isEmpty()) {
            QVERIFY2(!read && read.message().contains(reason), qPrintable(read.message()));
            QVERIFY(piece.empty());
            return;
        }
        QVERIFY2(read, qPrintable(read.message()));
        QCOMPARE(QSize(piece.width, piece.height), size);
        // The row comes first in at(). Just the first row is compared, and firstRow must list as
        // many tiles as the size is wide.
        for (int c = 0; c < size.width(); ++c)
            QCOMPARE(int(piece.at(0, c)), firstRow[c]);
    }

    // A tileset file a piece names is read as a map is: bounded, nothing
    // expanded, and only a tileset; what fails says which file and why, as
    // the system tells it: a pipe, a device, a loop of links and a file that
    // never ends are each named so, none taken for a missing file.
    void tilesetFilesRefused_data()
    {
        // The words nothing, file, pipe and loop are handled by the test; a value that begins with
        // a slash is a system path to link to.
        QTest::addColumn<QString>("stands");  // what stands at the tileset's name
        QTest::addColumn<QByteArray>("tsx");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "nothing" << QByteArray() << "No such file";
        QTest::newRow("a pipe") << "pipe" << QByteArray() << "named pipe (FIFO)";
        // A link to the device stands at the tileset's name, so it is what the link leads to that
        // has to be looked at.
        QTest::newRow("a device") << "/dev/zero" << QByteArray() << "character device";
        QTest::newRow("a loop of links") << "loop" << QByteArray() << "symbolic links";
        // This file reports a size of 0 and still has bytes to give, so a reader that trusted the
        // size would take it for an empty one.
        QTest::newRow("endless") << "/proc/self/environ" << QByteArray() << "does not hold the 0 bytes";
        QTest::newRow("an entity") << "file" << QByteArray("<!DOCTYPE t [<!ENTITY e SYSTEM \"/etc/passwd\">]><tileset name=\"&e;\"/>")
                                   << "external entity";
        // Two MiB of blanks inside a well-formed tileset, against a limit of 1 MiB, so nothing but
        // the size is wrong.
        QTest::newRow("too large") << "file" << QByteArray("<tileset>" + QByteArray(2 * 1024 * 1024, ' ') + "</tileset>")
                                   << "more than the 1048576";
        QTest::newRow("a map") << "file" << QByteArray("<map/>") << "not a Tiled tileset";
        // The tile size is right and only the four columns differ from the three to a row that the
        // game's sheet has.
        QTest::newRow("other tiles") << "file" << QByteArray("<tileset name=\"s\" tilewidth=\"32\" tileheight=\"32\" columns=\"4\"/>")
                                     << "32 x 32 tiles three to a row";
    }

    void tilesetFilesRefused()
    {
        QFETCH(QString, stands);
        QFETCH(QByteArray, tsx);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath("sheet.tsx");
        // For "nothing" no branch applies and the path is left without a file. The loop is a link
        // that points to itself. A plain blocking open of the pipe would wait for a writer that
        // does not come, so a reader that failed to look first would hang the test.
        if (stands == "file")
            QVERIFY(WriteAll(path, tsx));
        else if (stands == "pipe")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (stands == "loop")
            QVERIFY(QFile::link(path, path));
        else if (stands.startsWith('/'))
            QVERIFY(QFile::link(stands, path));
        Stamp piece;
        const Result read = DecodeTmxPiece("<map width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\"><tileset firstgid=\"1\" source=\""
                                               + path.toUtf8() + "\"/><layer width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>",
                                           piece);
        // The message has to hold both the reason and the file name, since the fault is in a file
        // other than the one being read.
        QVERIFY2(!read && read.message().contains(reason) && read.message().contains("sheet.tsx"), qPrintable(read.message()));
    }

    // Two tilesets whose pictures are files of the system's that say they
    // hold nothing and never end: compared within bounds, and found to be
    // no one sheet, at once.
    void sheetsComparedWithinBounds()
    {
        // The numbers agree with each other so that the pictures are all that is left to judge: 96
        // x 416 pixels is 3 x 13 tiles of 32, which is the tilecount of 39, and the second tileset
        // begins at gid 40, right after them.
        const QByteArray tileset = "<tileset firstgid=\"%1\" name=\"s\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"39\" "
                                   "columns=\"3\"><image source=\"%2\" width=\"96\" height=\"416\"/></tileset>";
        // The parent process gives a second file of the same kind under another path, so the two
        // pictures cannot be matched by their names.
        const QByteArray parent = QByteArray::number(qlonglong(getppid()));
        const QByteArray map = "<map width=\"1\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
            + QByteArray(tileset).replace("%1", "1").replace("%2", "/proc/self/pagemap")
            + QByteArray(tileset).replace("%1", "40").replace("%2", "/proc/" + parent + "/pagemap")
            + "<layer width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer></map>";
        Stamp piece;
        const Result read = DecodeTmxPiece(map, piece);
        QVERIFY2(!read && read.message().contains("sheet"), qPrintable(read.message()));
    }

    // A Tiled map of another kind than the game's is read, and the notice
    // names each way it differs; the game's own kind, as the editor writes
    // it, reads without a word.
    void otherKindsOfMapSaySo_data()
    {
        // Entry k of "from" is replaced by entry k of "to" in a plain map, so the two lists must
        // be of one length. With both empty the map stays the game's own kind.
        QTest::addColumn<QByteArrayList>("from");
        QTest::addColumn<QByteArrayList>("to");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("the game's") << QByteArrayList() << QByteArrayList() << QStringList();
        QTest::newRow("isometric") << QByteArrayList{"orientation=\"orthogonal\""}
                                   << QByteArrayList{"orientation=\"isometric\""}
                                   << QStringList{"isometric, not orthogonal"};
        // The text runs from height into tilewidth so that it matches the map element alone; the
        // tileset has a tilewidth of 32 too, but after its name.
        QTest::newRow("hexagonal, 64 x 32")
            << QByteArrayList{"orientation=\"orthogonal\"", "height=\"1\" tilewidth=\"32\""}
            << QByteArrayList{"orientation=\"hexagonal\"", "height=\"1\" tilewidth=\"64\""}
            << QStringList{"hexagonal", "tiles of 64 x 32 pixels"};
        QTest::newRow("a sheet eight to a row")
            << QByteArrayList{"name=\"t\" tilewidth=\"32\" tileheight=\"32\"/>"}
            << QByteArrayList{"name=\"t\" tilewidth=\"16\" tileheight=\"16\" columns=\"8\" spacing=\"1\"/>"}
            << QStringList{"a sheet of 16 x 16 tiles, 8 to a row", "spacing 1"};
    }
    void otherKindsOfMapSaySo()
    {
        QFETCH(QByteArrayList, from);
        QFETCH(QByteArrayList, to);
        QFETCH(QStringList, said);
        QByteArray tmx = Tmx(2, 1, "<data encoding=\"csv\">1,2</data>");
        for (qsizetype k = 0; k < from.size(); ++k) {
            // Replacing a text that is not there does nothing, so without this check a change in
            // the fixture would leave the map as it was and blame the decoder.
            QVERIFY(tmx.contains(from[k]));
            tmx.replace(from[k], to[k]);
        }
        MapGrid cells{};
        const Result read = DecodeTmx(tmx, cells);
        QVERIFY2(read, qPrintable(read.message()));
        QCOMPARE(cells[0][1], 1);
        // A result that succeeded can still carry a message, and that is where the notice is. So
        // success is checked first, and an empty message is what says the map is of the game's own
        // kind.
        if (said.isEmpty())
            QVERIFY2(read.message().isEmpty(), qPrintable(read.message()));
        for (const QString& part : said)
            QVERIFY2(read.message().contains("another kind") && read.message().contains(part), qPrintable(read.message()));
    }

    // A gigabyte, a name that is no format, and a pipe: refused at once.
    void hostileFiles()
    {
        QTemporaryDir dir;
        MapGrid cells{};
        const QString huge = dir.filePath("huge.tmx");
        QFile file(huge);
        // Resizing gives the file its length without writing any data, so the test needs next to
        // no disk space, while a reader that loaded the file first would take in a whole gigabyte.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));  // sparse
        file.close();
        Result read = ReadMap(FilePath::fromText(huge), nullptr, cells);
        QVERIFY(!read && read.message().contains("far too large"));
        // No such file was made, so the name has to be refused by its extension before anything is
        // opened.
        read = ReadMap(FilePath::fromText(dir.filePath("map.png")), nullptr, cells);
        QVERIFY(!read && read.message().contains("not a map format"));
        // The name ends in .csv, a format that is known, so the refusal has to come from what the
        // file is.
        const QString pipe = dir.filePath("pipe.csv");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        read = ReadMap(FilePath::fromText(pipe), nullptr, cells);
        QVERIFY(!read && read.message().contains("named pipe"));
    }
};

// The guiless main makes a core application without a window system, so the tests run where there
// is no display. The moc file has to be included after it because the class with Q_OBJECT is
// defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestMapFormats)
#include "tst_mapformats.moc"
