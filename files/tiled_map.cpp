// Tiled's TMX and JSON maps.
#include "tiled_map.h"

#include "file_path.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string_view>

namespace {

// The messages of Tiled maps, in the editor's language where it has them.
class TiledMap {
    Q_DECLARE_TR_FUNCTIONS(TiledMap)
};

constexpr quint32 kFlipBits = 0xF0000000u;  // flipped horizontally, vertically, diagonally; rotated (hexagonal)

// The gids of width x height cells, tileAt(row, column) each; cells below
// -1 have none and are collected.
template <typename TileAt>
std::vector<quint32> GidsOf(int width, int height, TileAt tileAt, std::vector<CellValue>& noGid)
{
    std::vector<quint32> gids;
    gids.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int tile = tileAt(row, column);
            if (tile < -1)
                noGid.push_back({column, row, tile});
            gids.push_back(quint32(std::max(tile, -1) + 1));
        }
    return gids;
}

Result NoGidFailure(const std::vector<CellValue>& noGid)
{
    return Result::Failure(TiledMap::tr("cells below -1 cannot be written as Tiled tiles: %1")
                               .arg(DescribeCells(noGid)));
}

// A layer as read: its size and its gids, row by row.
struct Layer {
    int width = 0;
    int height = 0;
    std::vector<quint32> gids;
};

Result Inflate(QByteArrayView in, bool gzip, qsizetype expected, QByteArray& out)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK)
        return Result::Failure(TiledMap::tr("cannot start zlib"));
    // One byte more than the layer needs: a stream that fills it is too long,
    // however far it would go on.
    out.resize(expected + 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const qsizetype produced = qsizetype(stream.total_out);
    inflateEnd(&stream);
    if (produced > expected)
        return Result::Failure(TiledMap::tr("the compressed layer data inflates past the layer's %1 bytes")
                                   .arg(expected));
    if (status != Z_STREAM_END)
        return Result::Failure(TiledMap::tr("the compressed layer data is broken (%1)")
                                   .arg(QLatin1String(stream.msg ? stream.msg : "cut short")));
    out.truncate(produced);
    return Result::Ok();
}

// Layer data in one of Tiled's encodings into gids.
Result DecodeLayerData(QByteArrayView text, const QString& encoding, const QString& compression, Layer& layer)
{
    const qsizetype count = qsizetype(layer.width) * layer.height;
    layer.gids.clear();
    if (encoding == QLatin1String("csv")) {
        layer.gids.reserve(count);
        const char* at = text.data();
        const char* const end = at + text.size();
        auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
        while (at < end && blank(*at))
            ++at;
        while (at < end) {
            quint32 gid = 0;
            const auto [next, error] = std::from_chars(at, end, gid);
            const char* after = next;
            while (after < end && blank(*after))
                ++after;
            if (error != std::errc() || (after < end && *after != ','))
                return Result::Failure(TiledMap::tr("value %1 of the layer data, \"%2\", is not a gid")
                                           .arg(layer.gids.size() + 1)
                                           .arg(QString::fromLatin1(at, std::min<qsizetype>(end - at, 20))
                                                    .section(QLatin1Char(','), 0, 0)));
            if (qsizetype(layer.gids.size()) == count)
                return Result::Failure(TiledMap::tr("the layer data holds more than its %1 cells").arg(count));
            layer.gids.push_back(gid);
            at = after < end ? after + 1 : end;
            while (at < end && blank(*at))
                ++at;
        }
    } else if (encoding == QLatin1String("base64")) {
        const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toByteArray(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return Result::Failure(TiledMap::tr("the layer data is not base64"));
        QByteArray bytes = *decoded;
        const qsizetype expected = count * 4;
        if (compression == QLatin1String("zlib") || compression == QLatin1String("gzip")) {
            QByteArray inflated;
            if (Result r = Inflate(bytes, compression == QLatin1String("gzip"), expected, inflated); !r)
                return r;
            bytes = inflated;
        } else if (!compression.isEmpty()) {
            return Result::Failure(TiledMap::tr("compression \"%1\" is not supported (only zlib and gzip)")
                                       .arg(compression));
        }
        if (bytes.size() != expected)
            return Result::Failure(TiledMap::tr("the layer data holds %1 bytes, where %2 cells need %3")
                                       .arg(bytes.size())
                                       .arg(count)
                                       .arg(expected));
        layer.gids.resize(count);
        for (qsizetype k = 0; k < count; ++k)
            layer.gids[k] = qFromLittleEndian<quint32>(bytes.constData() + 4 * k);
        return Result::Ok();
    } else {
        return Result::Failure(TiledMap::tr("encoding \"%1\" is not supported (only csv and base64)").arg(encoding));
    }
    if (qsizetype(layer.gids.size()) != count)
        return Result::Failure(TiledMap::tr("the layer data holds %1 cells, where the layer has %2")
                                   .arg(layer.gids.size())
                                   .arg(count));
    return Result::Ok();
}

Result CheckSize(int width, int height, const QString& what)
{
    if (width < 1 || height < 1 || width > MAP_SIDE || height > MAP_SIDE)
        return Result::Failure(TiledMap::tr("%1 is %2 x %3 tiles, where a map has at most %4 x %4")
                                   .arg(what)
                                   .arg(width)
                                   .arg(height)
                                   .arg(MAP_SIDE));
    return Result::Ok();
}

// Where each tileset's gids begin: a gid is a tile of the tileset with the
// greatest first gid not above it, as Tiled reads it.
using FirstGids = std::vector<quint32>;

// The tiles of the one layer, as a piece of its size. A gid 0 (nothing
// there) is tile -1 in a whole map, which the map file holds as it is, and
// a hole in a piece, which a stamp leaves as it is.
Result TilesFromGids(const Layer& layer, const FirstGids& firstGids, bool holes, Stamp& piece)
{
    Stamp read{layer.height, layer.width, std::vector<std::int16_t>(std::size_t(layer.width) * std::size_t(layer.height)), {}};
    if (holes)
        read.holes.assign(read.tiles.size(), false);
    std::vector<CellValue> flipped, noTileset, tooLarge;
    for (int row = 0; row < layer.height; ++row)
        for (int column = 0; column < layer.width; ++column) {
            const std::size_t k = read.index(row, column);
            const quint32 gid = layer.gids[k];
            if (gid & kFlipBits) {
                flipped.push_back({column, row, int(gid & ~kFlipBits)});
                continue;
            }
            if (gid == 0) {
                read.tiles[k] = -1;
                if (holes)
                    read.holes[k] = true;
                continue;
            }
            const auto after = std::upper_bound(firstGids.begin(), firstGids.end(), gid);
            if (after == firstGids.begin()) {
                noTileset.push_back({column, row, int(gid)});
                continue;
            }
            const quint32 tile = gid - *(after - 1);
            if (tile > 32767) {
                tooLarge.push_back({column, row, int(gid)});
                continue;
            }
            read.tiles[k] = std::int16_t(tile);
        }
    if (!flipped.empty())
        return Result::Failure(TiledMap::tr("flipped or rotated tiles, which the editor cannot show, at %1")
                                   .arg(DescribeCells(flipped)));
    if (!noTileset.empty())
        return Result::Failure(TiledMap::tr("gids below the tileset's first gid %1 at %2")
                                   .arg(firstGids.front())
                                   .arg(DescribeCells(noTileset)));
    if (!tooLarge.empty())
        return Result::Failure(TiledMap::tr("gids whose tile number leaves 16 bits at %1").arg(DescribeCells(tooLarge)));
    piece = std::move(read);
    return Result::Ok();
}

// The gids of the one layer into the top-left corner of a grid of tile 0.
Result FillFromGids(const Layer& layer, const FirstGids& firstGids, MapGrid& cells)
{
    Stamp piece;
    if (Result r = TilesFromGids(layer, firstGids, false, piece); !r)
        return r;
    cells = MapGrid{};
    for (int row = 0; row < piece.height; ++row)
        for (int column = 0; column < piece.width; ++column)
            cells[row][column] = piece.at(row, column);
    return Result::Ok();
}

QString At(const QXmlStreamReader& xml)
{
    return TiledMap::tr("line %1").arg(xml.lineNumber());
}

// A Tiled map nests a few elements: map, group layers, layer, data, tile,
// and properties. Deeper than this is no map, and is refused before the
// reader's stack of open elements grows with the file.
constexpr qsizetype kDeepestElement = 64;

Result UnreadEntity(const QXmlStreamReader& xml)
{
    return Result::Failure(TiledMap::tr("%1: the entity &%2; is not read: external entities never are")
                               .arg(At(xml), xml.name().toString()));
}

// The width and height of a TMX map or layer, each a whole number of tiles.
Result XmlSize(const QXmlStreamAttributes& attributes, const QString& what, int& width, int& height)
{
    for (const auto& [key, value] : {std::pair{QLatin1String("width"), &width}, std::pair{QLatin1String("height"), &height}}) {
        const QStringView text = attributes.value(key);
        bool ok = false;
        *value = text.toInt(&ok);
        if (!ok)
            return Result::Failure(TiledMap::tr("%1 has the %2 \"%3\", which is not a number of tiles")
                                       .arg(what, key, text.left(20).toString()));
    }
    return CheckSize(width, height, what);
}

// The gid of a <tile> in XML layer data: none for an empty cell, else a
// decimal number of 32 bits, as in a CSV layer.
std::optional<quint32> XmlGid(const QXmlStreamAttributes& attributes)
{
    if (!attributes.hasAttribute(QLatin1String("gid")))
        return 0;
    const QByteArray text = attributes.value(QLatin1String("gid")).toLatin1();
    quint32 gid = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), gid);
    if (text.isEmpty() || error != std::errc() || end != text.constData() + text.size())
        return std::nullopt;
    return gid;
}

} // namespace

namespace {

// width x height cells, tileAt(row, column) each, as a TMX map of that size.
template <typename TileAt>
Result EncodeTmxCells(int width, int height, TileAt tileAt, const TiledTileset& tileset, QByteArray& out)
{
    std::vector<CellValue> noGid;
    const std::vector<quint32> gids = GidsOf(width, height, tileAt, noGid);
    if (!noGid.empty())
        return NoGidFailure(noGid);

    QByteArray csv = "\n";
    csv.reserve(qsizetype(width) * height * 4);
    for (std::size_t k = 0; k < gids.size(); ++k) {
        csv += QByteArray::number(gids[k]);
        if (k + 1 < gids.size())
            csv += (k + 1) % std::size_t(width) == 0 ? ",\n" : ",";
    }
    csv += '\n';

    out.clear();
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.8"));
    xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("orthogonal"));
    xml.writeAttribute(QStringLiteral("renderorder"), QStringLiteral("right-down"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(height));
    xml.writeAttribute(QStringLiteral("tilewidth"), QStringLiteral("32"));
    xml.writeAttribute(QStringLiteral("tileheight"), QStringLiteral("32"));
    xml.writeAttribute(QStringLiteral("infinite"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("nextlayerid"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("nextobjectid"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("tileset"));
    xml.writeAttribute(QStringLiteral("firstgid"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("zelkara"));
    xml.writeAttribute(QStringLiteral("tilewidth"), QStringLiteral("32"));
    xml.writeAttribute(QStringLiteral("tileheight"), QStringLiteral("32"));
    xml.writeAttribute(QStringLiteral("tilecount"), QString::number(tileset.tileCount()));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(tileset.imageWidth / 32));
    xml.writeEmptyElement(QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("source"), tileset.image);
    xml.writeAttribute(QStringLiteral("width"), QString::number(tileset.imageWidth));
    xml.writeAttribute(QStringLiteral("height"), QString::number(tileset.imageHeight));
    xml.writeEndElement();  // tileset
    xml.writeStartElement(QStringLiteral("layer"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(height));
    xml.writeStartElement(QStringLiteral("data"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("csv"));
    xml.writeCharacters(QString::fromLatin1(csv));
    xml.writeEndElement();  // data
    xml.writeEndElement();  // layer
    xml.writeEndElement();  // map
    xml.writeEndDocument();
    return Result::Ok();
}

} // namespace

Result EncodeTmx(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out)
{
    return EncodeTmxCells(MAP_SIDE, MAP_SIDE, [&](int row, int column) { return cells[row][column]; }, tileset, out);
}

Result EncodeTmxPiece(const Stamp& piece, const TiledTileset& tileset, QByteArray& out)
{
    // A hole is a cell of no tile, as Tiled's own copy of a selection that
    // is no rectangle has.
    return EncodeTmxCells(
        piece.width, piece.height,
        [&](int row, int column) { return piece.hole(row, column) ? std::int16_t(-1) : piece.at(row, column); }, tileset,
        out);
}

Result EncodeTmj(const MapGrid& cells, const TiledTileset& tileset, QByteArray& out)
{
    std::vector<CellValue> noGid;
    const std::vector<quint32> gids = GidsOf(MAP_SIDE, MAP_SIDE, [&](int row, int column) { return cells[row][column]; }, noGid);
    if (!noGid.empty())
        return NoGidFailure(noGid);
    QJsonArray data;
    for (quint32 gid : gids)
        data.append(qint64(gid));
    const QJsonObject layer{
        {QStringLiteral("data"), data},          {QStringLiteral("height"), MAP_SIDE},
        {QStringLiteral("id"), 1},               {QStringLiteral("name"), QStringLiteral("map")},
        {QStringLiteral("opacity"), 1},          {QStringLiteral("type"), QStringLiteral("tilelayer")},
        {QStringLiteral("visible"), true},       {QStringLiteral("width"), MAP_SIDE},
        {QStringLiteral("x"), 0},                {QStringLiteral("y"), 0},
    };
    const QJsonObject sheet{
        {QStringLiteral("columns"), tileset.imageWidth / 32}, {QStringLiteral("firstgid"), 1},
        {QStringLiteral("image"), tileset.image},             {QStringLiteral("imageheight"), tileset.imageHeight},
        {QStringLiteral("imagewidth"), tileset.imageWidth},   {QStringLiteral("margin"), 0},
        {QStringLiteral("name"), QStringLiteral("zelkara")},   {QStringLiteral("spacing"), 0},
        {QStringLiteral("tilecount"), tileset.tileCount()},   {QStringLiteral("tileheight"), 32},
        {QStringLiteral("tilewidth"), 32},
    };
    const QJsonObject map{
        {QStringLiteral("compressionlevel"), -1},
        {QStringLiteral("height"), MAP_SIDE},
        {QStringLiteral("infinite"), false},
        {QStringLiteral("layers"), QJsonArray{layer}},
        {QStringLiteral("nextlayerid"), 2},
        {QStringLiteral("nextobjectid"), 1},
        {QStringLiteral("orientation"), QStringLiteral("orthogonal")},
        {QStringLiteral("renderorder"), QStringLiteral("right-down")},
        {QStringLiteral("tileheight"), 32},
        {QStringLiteral("tilesets"), QJsonArray{sheet}},
        {QStringLiteral("tilewidth"), 32},
        {QStringLiteral("type"), QStringLiteral("map")},
        {QStringLiteral("version"), QStringLiteral("1.8")},
        {QStringLiteral("width"), MAP_SIDE},
    };
    out = QJsonDocument(map).toJson(QJsonDocument::Compact);
    out += '\n';
    return Result::Ok();
}

namespace {

// Far more attributes on one element than a Tiled map puts on any (a few
// dozen at most): refused before the XML reader sees them, as it takes time
// growing with the square of their number.
constexpr int kMostAttributes = 256;
// The longest comment, processing instruction, CDATA section or document
// type declaration a map is read with: none of them holds cells, and the
// XML reader keeps each whole in memory.
constexpr qsizetype kLongestAside = 1024 * 1024;

// A look at the whole text before it is parsed, in one pass: an element of
// too many attributes, or an aside too long, is refused, so that reading a
// map takes time and memory in proportion to its size.
Result XmlInProportion(QByteArrayView bytes)
{
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    const auto tooLong = [&](const QString& what, std::size_t at, std::size_t end) -> std::optional<Result> {
        if (end - at <= std::size_t(kLongestAside))
            return std::nullopt;
        return Result::Failure(TiledMap::tr("offset %1: %2 of more than %3 bytes, which no map needs")
                                   .arg(qulonglong(at))
                                   .arg(what)
                                   .arg(kLongestAside));
    };
    std::size_t k = 0;
    while ((k = text.find('<', k)) != std::string_view::npos) {
        const std::string_view rest = text.substr(k);
        const auto aside = [&](std::string_view close, const QString& what) -> std::optional<Result> {
            const std::size_t end = text.find(close, k + 2);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + close.size();
            if (std::optional<Result> refused = tooLong(what, k, stop))
                return refused;
            k = stop;
            return std::nullopt;
        };
        std::optional<Result> refused;
        if (rest.starts_with("<!--")) {
            refused = aside("-->", TiledMap::tr("a comment"));
        } else if (rest.starts_with("<![CDATA[")) {
            refused = aside("]]>", TiledMap::tr("a CDATA section"));
        } else if (rest.starts_with("<?")) {
            refused = aside("?>", TiledMap::tr("a processing instruction"));
        } else if (rest.starts_with("<!")) {
            // A document type declaration, its internal subset in brackets.
            const std::size_t open = text.find_first_of("[>", k);
            refused = aside(open != std::string_view::npos && text[open] == '[' ? "]>" : ">",
                            TiledMap::tr("a document type declaration"));
        } else {
            // A tag: its attributes counted by their equals signs outside
            // quoted values.
            int attributes = 0;
            char quote = 0;
            std::size_t at = k + 1;
            for (; at < text.size(); ++at) {
                const char c = text[at];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                } else if (c == '=' && ++attributes > kMostAttributes) {
                    return Result::Failure(TiledMap::tr("offset %1: an element of more than %2 attributes, far more "
                                                        "than a Tiled map has")
                                               .arg(qulonglong(k))
                                               .arg(kMostAttributes));
                }
            }
            k = at;
        }
        if (refused)
            return *refused;
    }
    return Result::Ok();
}

// A tileset as a map names it: in the map, or in a tileset file of its own
// (a .tsx), as Tiled keeps one shared by a project's maps.
struct TilesetSeen {
    quint32 firstGid = 0;
    QString where;       // where the map names it: "line 4", "tileset 2"
    QString name;
    QString file;        // the tileset file as the map names it; empty for one in the map
    QString filePath;    // that file, found
    int tileWidth = 0;
    int tileHeight = 0;
    int columns = 0;
    int spacing = 0;
    int margin = 0;
    QString image;       // the sheet as the tileset names it
    QString imagePath;   // the sheet, found; empty where nothing tells where

    void readAttributes(const QXmlStreamAttributes& attributes)
    {
        name = attributes.value(QLatin1String("name")).toString();
        tileWidth = attributes.value(QLatin1String("tilewidth")).toInt();
        tileHeight = attributes.value(QLatin1String("tileheight")).toInt();
        columns = attributes.value(QLatin1String("columns")).toInt();
        spacing = attributes.value(QLatin1String("spacing")).toInt();
        margin = attributes.value(QLatin1String("margin")).toInt();
    }
    // Tiles of 32 x 32 three to a row, side by side: the editor's sheet.
    bool gameGeometry() const
    {
        return tileWidth == TILE_PX && tileHeight == TILE_PX && columns == SHEET_COLUMNS && spacing == 0 && margin == 0;
    }
    // How a message names it: its name, and its file where it has one.
    QString shown() const
    {
        return file.isEmpty() ? TiledMap::tr("the tileset \"%1\"").arg(name)
                              : TiledMap::tr("the tileset \"%1\" (%2)").arg(name, file);
    }
};

// A path a map names, found from the folder it is named relative to; empty
// where it is relative and there is no such folder (a map on the
// clipboard).
QString Found(const QString& named, const QString& folder)
{
    if (QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absoluteFilePath(named));
}

// The most tilesets a map is read with, and the largest tileset file or
// sheet compared: one of the editor's is far smaller.
constexpr int kMostTilesets = 16;
constexpr qint64 kLargestTilesetFile = 1024 * 1024;
constexpr qint64 kLargestSheet = 16 * 1024 * 1024;

// Whether two tilesets are the one sheet: both of the editor's geometry
// over the same picture, by its path or, where the two name it apart, by
// its bytes.
bool SameSheet(const TilesetSeen& a, const TilesetSeen& b)
{
    if (!a.gameGeometry() || !b.gameGeometry())
        return false;
    if (a.imagePath.isEmpty() || b.imagePath.isEmpty())
        return !a.image.isEmpty() && a.image == b.image;
    if (a.imagePath == b.imagePath)
        return true;
    const FilePath one = FilePath::fromText(a.imagePath), other = FilePath::fromText(b.imagePath);
    const FileStatus oneStatus = StatusOf(one), otherStatus = StatusOf(other);
    if (!oneStatus.exists || !oneStatus.notRegular.isEmpty() || !otherStatus.exists
        || !otherStatus.notRegular.isEmpty())
        return false;
    if (oneStatus.identity == otherStatus.identity)
        return true;
    // Bounded reads: a picture that is no file of bytes (a file of the
    // system's that never ends) is no sheet.
    QByteArray first, second;
    return ReadRegularFile(one, kLargestSheet, first) && ReadRegularFile(other, kLargestSheet, second)
        && first == second;
}

// The first gids of a map's tilesets, which must all be the one sheet;
// defined below the reader, which reads the tileset files.
Result OneSheet(std::vector<TilesetSeen>& tilesets, const QString& folder, bool piece, FirstGids& firstGids,
                QString& notice);

// What a map says of its kind: its orientation and its tiles' size.
struct MapKind {
    QString orientation;
    int tileWidth = 0;
    int tileHeight = 0;
};

QString OtherKind(const MapKind& kind, const std::vector<TilesetSeen>& tilesets, const QString& folder);
QString Joined(const QString& one, const QString& other);

// Reads a TMX map an element at a time, each element by a function of its
// own, as Tiled's own reader does; what the editor has no use for (object
// groups, image layers, properties) is read past. Nothing nests deeper than
// kDeepestElement, and no entity is ever expanded.
class TmxReader {
public:
    // folder: where the paths the map names are relative to; none for a
    // map on the clipboard.
    explicit TmxReader(QByteArrayView bytes, QString folder = {}) : m_bytes(bytes), m_folder(std::move(folder)) {}

    // A piece of a map (a copy of Tiled's): its tileset must be of the
    // editor's geometry, tile numbers being all that is taken of it; a
    // cell of no tile is a hole.
    Result readPiece(Stamp& piece)
    {
        m_piece = true;
        if (Result r = readWholeLayer(); !r)
            return r;
        if (m_tilesets.empty())
            return Result::Failure(TiledMap::tr("the map has no tileset"));
        FirstGids firstGids;
        QString notice;
        if (Result r = OneSheet(m_tilesets, m_folder, m_piece, firstGids, notice); !r)
            return r;
        if (Result r = TilesFromGids(m_layer, firstGids, true, piece); !r)
            return r;
        return Result::Noted(notice);
    }

    Result read(MapGrid& cells)
    {
        if (Result r = readWholeLayer(); !r)
            return r;
        FirstGids firstGids{1};
        QString notice;
        if (!m_tilesets.empty())
            if (Result r = OneSheet(m_tilesets, m_folder, m_piece, firstGids, notice); !r)
                return r;
        if (Result r = FillFromGids(m_layer, firstGids, cells); !r)
            return r;
        return Result::Noted(Joined(notice, OtherKind(m_kind, m_tilesets, m_folder)));
    }

    // A tileset file (.tsx) into the tileset that names it.
    Result readTilesetFile(TilesetSeen& tileset)
    {
        return readRoot(QLatin1String("tileset"),
                        TiledMap::tr("%1: not a Tiled tileset: the document is <%2>, not <tileset>"),
                        TiledMap::tr("not a Tiled tileset: no <tileset> element"), [&] {
                            tileset.readAttributes(m_xml.attributes());
                            return tilesetChildren(tileset);
                        });
    }

private:
    using Visit = std::function<Result(QStringView name)>;

    // The document, whose one tile layer must be whole: its data fills its
    // size.
    Result readWholeLayer()
    {
        if (Result r = readRoot(QLatin1String("map"), TiledMap::tr("%1: not a Tiled map: the document is <%2>, not <map>"),
                                TiledMap::tr("not a Tiled map: no <map> element"), [this] { return readMap(); });
            !r)
            return r;
        if (m_layers == 0)
            return Result::Failure(TiledMap::tr("the map has no tile layer"));
        if (qsizetype(m_layer.gids.size()) != qsizetype(m_layer.width) * m_layer.height)
            return Result::Failure(TiledMap::tr("the layer data holds %1 cells, where the layer has %2")
                                       .arg(m_layer.gids.size())
                                       .arg(m_layer.width * m_layer.height));
        return Result::Ok();
    }

    // The next token, with what no map may hold refused: an entity left
    // unread, an external entity declared. The reader is given the bytes a
    // piece at a time, so that it never holds more than a piece of a long
    // text at once, nor a copy of the whole.
    Result next()
    {
        m_xml.readNext();
        while (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && m_given < m_bytes.size()) {
            const qsizetype piece = std::min<qsizetype>(kXmlPiece, m_bytes.size() - m_given);
            m_xml.addData(m_bytes.sliced(m_given, piece).toByteArray());
            m_given += piece;
            m_xml.readNext();
        }
        if (m_xml.isEntityReference())
            return UnreadEntity(m_xml);
        if (m_xml.isDTD())
            for (const QXmlStreamEntityDeclaration& entity : m_xml.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return Result::Failure(TiledMap::tr("%1: the map declares the external entity %2, which is "
                                                          "never read")
                                               .arg(At(m_xml), entity.name().toString()));
        return Result::Ok();
    }

    // Gives each child element of the element the reader is at to visit,
    // which reads it to its end; returns at the element's own end.
    Result children(const Visit& visit)
    {
        if (++m_depth > kDeepestElement)
            return Result::Failure(TiledMap::tr("%1: elements nested deeper than a Tiled map has (%2)")
                                       .arg(At(m_xml))
                                       .arg(kDeepestElement));
        while (!m_xml.atEnd()) {
            if (Result r = next(); !r)
                return r;
            if (m_xml.isEndElement())
                break;
            if (m_xml.isStartElement())
                if (Result r = visit(m_xml.name()); !r)
                    return r;
        }
        --m_depth;
        return Result::Ok();
    }

    // Reads past the element the reader is at.
    Result skip()
    {
        return children([this](QStringView) { return skip(); });
    }

    // The whole document, read past its start to its one top element,
    // which must be <element> and is given to read; another element, or
    // none, is refused in the words given (notIt: "%1" where, "%2" what it
    // is). XML that is not well formed is refused saying where, whatever
    // else was found.
    Result readRoot(QLatin1String element, const QString& notIt, const QString& none, const std::function<Result()>& read)
    {
        if (Result r = XmlInProportion(m_bytes); !r)
            return r;
        Result result = Result::Failure(none);
        while (!m_xml.atEnd()) {
            if (Result r = next(); !r) {
                result = r;
                break;
            }
            if (m_xml.isStartElement()) {
                result = m_xml.name() != element ? Result::Failure(notIt.arg(At(m_xml), m_xml.name().toString())) : read();
                break;
            }
        }
        if (m_xml.hasError())
            return Result::Failure(TiledMap::tr("line %1, column %2: %3")
                                       .arg(m_xml.lineNumber())
                                       .arg(m_xml.columnNumber())
                                       .arg(m_xml.errorString()));
        return result;
    }

    Result readMap()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (attributes.value(QLatin1String("infinite")) == QLatin1String("1"))
            return Result::Failure(TiledMap::tr("%1: an infinite map has no fixed size").arg(At(m_xml)));
        int width = 0, height = 0;
        if (Result r = XmlSize(attributes, TiledMap::tr("%1: the map").arg(At(m_xml)), width, height); !r)
            return r;
        m_kind.orientation = attributes.value(QLatin1String("orientation")).toString();
        m_kind.tileWidth = attributes.value(QLatin1String("tilewidth")).toInt();
        m_kind.tileHeight = attributes.value(QLatin1String("tileheight")).toInt();
        return children([this](QStringView name) { return readMapChild(name); });
    }

    // What a map or a group of layers holds.
    Result readMapChild(QStringView name)
    {
        if (name == QLatin1String("tileset"))
            return readTileset();
        if (name == QLatin1String("layer"))
            return readLayer();
        if (name == QLatin1String("group"))
            return children([this](QStringView child) { return readMapChild(child); });
        return skip();
    }

    Result readTileset()
    {
        if (m_tilesets.size() == std::size_t(kMostTilesets))
            return Result::Failure(TiledMap::tr("%1: more than %2 tilesets; a map of the editor has one")
                                       .arg(At(m_xml))
                                       .arg(kMostTilesets));
        TilesetSeen tileset;
        tileset.where = At(m_xml);
        bool ok = false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        tileset.firstGid = attributes.value(QLatin1String("firstgid")).toUInt(&ok);
        if (!ok || tileset.firstGid == 0)
            return Result::Failure(TiledMap::tr("%1: the tileset has no firstgid").arg(At(m_xml)));
        tileset.file = attributes.value(QLatin1String("source")).toString();
        Result read = Result::Ok();
        if (tileset.file.isEmpty()) {
            tileset.readAttributes(attributes);
            read = tilesetChildren(tileset);
        } else {
            read = skip();
        }
        m_tilesets.push_back(std::move(tileset));
        return read;
    }

    // What a tileset holds that says which sheet it is: its picture.
    Result tilesetChildren(TilesetSeen& tileset)
    {
        return children([&](QStringView name) {
            if (name == QLatin1String("image") && tileset.image.isEmpty())
                tileset.image = m_xml.attributes().value(QLatin1String("source")).toString();
            return skip();
        });
    }

    Result readLayer()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (++m_layers > 1)
            return Result::Failure(TiledMap::tr("%1: a second tile layer (\"%2\"); a map of the editor has one")
                                       .arg(At(m_xml), attributes.value(QLatin1String("name")).toString()));
        if (Result r = XmlSize(attributes, TiledMap::tr("%1: the layer").arg(At(m_xml)), m_layer.width, m_layer.height); !r)
            return r;
        return children([this](QStringView name) {
            return name == QLatin1String("data") && m_layer.gids.empty() ? readData() : skip();
        });
    }

    Result readData()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const QString encoding = attributes.value(QLatin1String("encoding")).toString();
        if (encoding.isEmpty())  // one <tile gid=…/> a cell
            return children([this](QStringView name) {
                if (name == QLatin1String("tile"))
                    return readTile();
                if (name == QLatin1String("chunk"))
                    return Result::Failure(TiledMap::tr("%1: an infinite map has no fixed size").arg(At(m_xml)));
                return skip();
            });
        const QString compression = attributes.value(QLatin1String("compression")).toString();
        const qint64 line = m_xml.lineNumber();
        QByteArray text;
        if (Result r = elementText(text); !r)
            return r;
        if (m_xml.hasError())
            return Result::Ok();  // said by read()
        if (Result r = DecodeLayerData(text, encoding, compression, m_layer); !r)
            return Result::Failure(TiledMap::tr("line %1: %2").arg(line).arg(r.message()));
        return Result::Ok();
    }

    // The text of the layer data, each run of blanks as one space: what the
    // encodings read is the same, and it is refused once it is longer than
    // the layer's cells can be in any encoding (ten digits and a comma a
    // cell, or the base64 of four bytes a cell and a compressor's overhead).
    Result elementText(QByteArray& text)
    {
        const qsizetype longest = qsizetype(m_layer.width) * m_layer.height * 12 + 1024;
        auto blank = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; };
        const qint64 line = m_xml.lineNumber();
        while (!m_xml.atEnd()) {
            if (Result r = next(); !r)
                return r;
            if (m_xml.isCharacters()) {
                // Written through a pointer: a piece of the reader's text is
                // at most what it was given at once.
                const QStringView piece = m_xml.text();
                const qsizetype before = text.size();
                bool afterBlank = text.endsWith(' ');
                text.resize(before + piece.size());
                char* out = text.data() + before;
                for (const QChar c : piece) {
                    if (!blank(c)) {
                        *out++ = c.unicode() < 256 ? char(c.unicode()) : '?';
                        afterBlank = false;
                    } else if (!afterBlank) {
                        *out++ = ' ';
                        afterBlank = true;
                    }
                }
                text.truncate(out - text.constData());
                if (text.size() > longest)
                    return Result::Failure(TiledMap::tr("line %1: the layer data is longer than its %2 cells can be")
                                               .arg(line)
                                               .arg(m_layer.width * m_layer.height));
            } else if (m_xml.isStartElement()) {
                return Result::Failure(TiledMap::tr("%1: an element <%2> inside the layer data")
                                           .arg(At(m_xml), m_xml.name().toString()));
            } else if (m_xml.isEndElement()) {
                break;
            }
        }
        return Result::Ok();
    }

    Result readTile()
    {
        if (qsizetype(m_layer.gids.size()) == qsizetype(m_layer.width) * m_layer.height)
            return Result::Failure(TiledMap::tr("%1: the layer data holds more than its %2 cells")
                                       .arg(At(m_xml))
                                       .arg(m_layer.width * m_layer.height));
        const QXmlStreamAttributes attributes = m_xml.attributes();
        const std::optional<quint32> gid = XmlGid(attributes);
        if (!gid)
            return Result::Failure(TiledMap::tr("%1: tile %2 of the layer data (%3,%4): \"%5\" is not a gid")
                                       .arg(At(m_xml))
                                       .arg(m_layer.gids.size() + 1)
                                       .arg(m_layer.gids.size() % m_layer.width)
                                       .arg(m_layer.gids.size() / m_layer.width)
                                       .arg(attributes.value(QLatin1String("gid")).left(20).toString()));
        m_layer.gids.push_back(*gid);
        return skip();
    }

    static constexpr qsizetype kXmlPiece = 64 * 1024;
    QByteArrayView m_bytes;
    qsizetype m_given = 0;
    QXmlStreamReader m_xml;
    qsizetype m_depth = 0;
    QString m_folder;
    std::vector<TilesetSeen> m_tilesets;
    MapKind m_kind;
    int m_layers = 0;
    bool m_piece = false;
    Layer m_layer;
};

// The tileset file a tileset names, read: an absolute path, or one
// relative to the map's folder; a map on the clipboard has none.
Result ReadFileOf(TilesetSeen& tileset, const QString& folder)
{
    tileset.filePath = Found(tileset.file, folder);
    if (tileset.filePath.isEmpty())
        return Result::Failure(TiledMap::tr("%1: the tileset file \"%2\" is named relative to a map's "
                                            "folder, and a map on the clipboard has none: keep the tileset "
                                            "in the map, or name its file by its full path")
                                   .arg(tileset.where, tileset.file));
    const auto failed = [&](const QString& why) {
        return Result::Failure(TiledMap::tr("%1: the tileset file \"%2\": %3").arg(tileset.where, tileset.file, why));
    };
    // The reason as the system gives it: a device, a pipe and a loop of
    // links are each named so, not taken for a missing file.
    QByteArray bytes;
    if (Result read = ReadRegularFile(FilePath::fromText(tileset.filePath), kLargestTilesetFile, bytes); !read)
        return failed(read.message());
    const quint32 firstGid = tileset.firstGid;
    const QString named = tileset.file, found = tileset.filePath;
    if (Result r = TmxReader(bytes).readTilesetFile(tileset); !r)
        return failed(r.message());
    tileset.firstGid = firstGid;
    tileset.file = named;
    tileset.filePath = found;
    tileset.imagePath = Found(tileset.image, QFileInfo(found).absolutePath());
    return Result::Ok();
}

// The first gids of the map's tilesets, which must all be the one
// sheet: one tileset, or the same sheet more than once (what a paste
// into Tiled could add), said in the notice. A piece's tileset must be
// of the editor's geometry, whatever the sheet.
Result OneSheet(std::vector<TilesetSeen>& tilesets, const QString& folder, bool piece, FirstGids& firstGids, QString& notice)
{
    const bool compared = piece || tilesets.size() > 1;
    for (TilesetSeen& tileset : tilesets) {
        if (!compared)
            break;
        if (!tileset.file.isEmpty()) {
            if (Result r = ReadFileOf(tileset, folder); !r)
                return r;
        } else {
            tileset.imagePath = Found(tileset.image, folder);
        }
    }
    std::sort(tilesets.begin(), tilesets.end(),
              [](const TilesetSeen& a, const TilesetSeen& b) { return a.firstGid < b.firstGid; });
    const TilesetSeen& first = tilesets.front();
    if (piece && !first.gameGeometry())
        return Result::Failure(TiledMap::tr("%1: %2 is not of 32 x 32 tiles three to a row, as the "
                                            "editor's sheet is")
                                   .arg(first.where, first.shown()));
    firstGids.clear();
    for (const TilesetSeen& tileset : tilesets) {
        if (!firstGids.empty() && tileset.firstGid == firstGids.back())
            return Result::Failure(TiledMap::tr("%1: two tilesets begin at gid %2")
                                       .arg(tileset.where)
                                       .arg(tileset.firstGid));
        if (&tileset != &first && !SameSheet(first, tileset))
            return Result::Failure(TiledMap::tr("%1: a second tileset, %2, another sheet than %3; a map of "
                                                "the editor has one")
                                       .arg(tileset.where, tileset.shown(), first.shown()));
        firstGids.push_back(tileset.firstGid);
    }
    if (tilesets.size() > 1)
        notice = TiledMap::tr("%1 tilesets that are all the one sheet (%2), read as one")
                     .arg(tilesets.size())
                     .arg(first.image);
    return Result::Ok();
}

// The notice of a map of another kind than the game's, naming what
// differs (its orientation, its tiles' size, its sheet's geometry); its
// tile numbers are read all the same. Empty for a map of the game's kind.
QString OtherKind(const MapKind& kind, const std::vector<TilesetSeen>& tilesets, const QString& folder)
{
    QStringList differs;
    if (!kind.orientation.isEmpty() && kind.orientation != QLatin1String("orthogonal"))
        differs << TiledMap::tr("%1, not orthogonal").arg(kind.orientation);
    if ((kind.tileWidth != 0 && kind.tileWidth != TILE_PX) || (kind.tileHeight != 0 && kind.tileHeight != TILE_PX))
        differs << TiledMap::tr("tiles of %1 x %2 pixels, not 32 x 32").arg(kind.tileWidth).arg(kind.tileHeight);
    if (!tilesets.empty()) {
        TilesetSeen first = tilesets.front();
        // A tileset in a file of its own is read for its geometry alone; one
        // that cannot be read says nothing here.
        const bool known = first.file.isEmpty() || !first.filePath.isEmpty() || ReadFileOf(first, folder);
        // What the tileset leaves out says nothing.
        const bool other = (first.tileWidth != 0 && first.tileWidth != TILE_PX)
            || (first.tileHeight != 0 && first.tileHeight != TILE_PX)
            || (first.columns != 0 && first.columns != SHEET_COLUMNS) || first.spacing != 0 || first.margin != 0;
        if (known && other) {
            QString sheet = TiledMap::tr("a sheet of %1 x %2 tiles, %3 to a row")
                                .arg(first.tileWidth)
                                .arg(first.tileHeight)
                                .arg(first.columns);
            if (first.spacing != 0 || first.margin != 0)
                sheet += TiledMap::tr(" (spacing %1, margin %2)").arg(first.spacing).arg(first.margin);
            differs << sheet + TiledMap::tr(", not 32 x 32 three to a row");
        }
    }
    if (differs.isEmpty())
        return {};
    return TiledMap::tr("a map of another kind than the game's (%1): its tile numbers are read as the game's")
        .arg(differs.join(QStringLiteral("; ")));
}

// Two notices as one.
QString Joined(const QString& one, const QString& other)
{
    return one.isEmpty() ? other : other.isEmpty() ? one : one + QStringLiteral("; ") + other;
}


} // namespace

Result DecodeTmx(QByteArrayView bytes, MapGrid& cells, const QString& folder)
{
    return TmxReader(bytes, folder).read(cells);
}

Result DecodeTmxPiece(QByteArrayView bytes, Stamp& piece)
{
    return TmxReader(bytes).readPiece(piece);
}

namespace {

// The width and height of a map or a layer, each a whole number.
Result JsonSize(const QJsonObject& object, const QString& what, int& width, int& height)
{
    for (const auto& [key, value] : {std::pair{QLatin1String("width"), &width}, std::pair{QLatin1String("height"), &height}}) {
        const QJsonValue field = object.value(key);
        if (!field.isDouble() || field.toDouble() != double(field.toInt()))
            return Result::Failure(TiledMap::tr("%1: \"%2\" is not a whole number of tiles").arg(what, key));
        *value = field.toInt();
    }
    return CheckSize(width, height, what);
}

// A Tiled map holds its cells and a little more: a text of many more values
// than that cannot be one, and is refused before it is parsed, which would
// take tens of bytes a value. Values are counted by what starts or follows
// one ([, {, a comma), outside strings.
constexpr qsizetype kMostJsonValues = 1000 * 1000;

Result JsonInProportion(QByteArrayView bytes)
{
    qsizetype values = 0;
    bool inString = false;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        if (inString) {
            if (c == '\\')
                ++k;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((c == ',' || c == '[' || c == '{') && ++values > kMostJsonValues) {
            return Result::Failure(TiledMap::tr("offset %1: more than %2 values, far more than a map holds")
                                       .arg(k)
                                       .arg(kMostJsonValues));
        }
    }
    return Result::Ok();
}

// Finds the tile layers among the layers and their groups.
Result CollectTileLayers(const QJsonArray& layers, int depth, std::vector<QJsonObject>& found)
{
    if (depth > 32)
        return Result::Failure(TiledMap::tr("layer groups nested more than 32 deep"));
    for (const QJsonValue& value : layers) {
        const QJsonObject layer = value.toObject();
        const QString type = layer.value(QLatin1String("type")).toString();
        if (type == QLatin1String("tilelayer")) {
            found.push_back(layer);
        } else if (type == QLatin1String("group")) {
            if (Result r = CollectTileLayers(layer.value(QLatin1String("layers")).toArray(), depth + 1, found); !r)
                return r;
        }
        if (found.size() > 1)
            return Result::Failure(TiledMap::tr("a second tile layer (\"%1\"); a map of the editor has one")
                                       .arg(found[1].value(QLatin1String("name")).toString()));
    }
    return Result::Ok();
}

} // namespace

Result DecodeTmj(QByteArrayView bytes, MapGrid& cells, const QString& folder)
{
    if (Result r = JsonInProportion(bytes); !r)
        return r;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return Result::Failure(TiledMap::tr("offset %1: %2").arg(error.offset).arg(error.errorString()));
    const QJsonObject map = document.object();
    if (map.value(QLatin1String("type")).toString() != QLatin1String("map") && !map.contains(QLatin1String("layers")))
        return Result::Failure(TiledMap::tr("not a Tiled map: no \"layers\""));
    const QJsonValue infinite = map.value(QLatin1String("infinite"));
    if (infinite.toBool() || (infinite.isDouble() && infinite.toDouble() != 0))
        return Result::Failure(TiledMap::tr("an infinite map has no fixed size"));
    if (!infinite.isUndefined() && !infinite.isBool() && !infinite.isDouble())
        return Result::Failure(TiledMap::tr("\"infinite\" is neither true nor false"));
    int width = 0, height = 0;
    if (Result r = JsonSize(map, TiledMap::tr("the map"), width, height); !r)
        return r;
    // The tilesets: one, or the one sheet several times, as TMX maps.
    const QJsonArray tilesets = map.value(QLatin1String("tilesets")).toArray();
    if (tilesets.size() > kMostTilesets)
        return Result::Failure(TiledMap::tr("more than %1 tilesets; a map of the editor has one").arg(kMostTilesets));
    std::vector<TilesetSeen> seen;
    for (qsizetype k = 0; k < tilesets.size(); ++k) {
        const QJsonObject object = tilesets[k].toObject();
        TilesetSeen tileset;
        tileset.where = TiledMap::tr("tileset %1").arg(k + 1);
        const qint64 firstGid = object.value(QLatin1String("firstgid")).toInteger(0);
        if (firstGid < 1 || firstGid > 0xFFFFFFF)
            return Result::Failure(TiledMap::tr("the tileset has no firstgid"));
        tileset.firstGid = quint32(firstGid);
        tileset.file = object.value(QLatin1String("source")).toString();
        tileset.name = object.value(QLatin1String("name")).toString();
        tileset.tileWidth = object.value(QLatin1String("tilewidth")).toInt();
        tileset.tileHeight = object.value(QLatin1String("tileheight")).toInt();
        tileset.columns = object.value(QLatin1String("columns")).toInt();
        tileset.spacing = object.value(QLatin1String("spacing")).toInt();
        tileset.margin = object.value(QLatin1String("margin")).toInt();
        tileset.image = object.value(QLatin1String("image")).toString();
        seen.push_back(std::move(tileset));
    }
    FirstGids firstGids{1};
    QString notice;
    if (!seen.empty())
        if (Result r = OneSheet(seen, folder, false, firstGids, notice); !r)
            return r;

    std::vector<QJsonObject> found;
    if (Result r = CollectTileLayers(map.value(QLatin1String("layers")).toArray(), 0, found); !r)
        return r;
    if (found.empty())
        return Result::Failure(TiledMap::tr("the map has no tile layer"));
    const QJsonObject& source = found.front();
    const QString where = TiledMap::tr("layer \"%1\"").arg(source.value(QLatin1String("name")).toString());
    if (source.contains(QLatin1String("chunks")))
        return Result::Failure(TiledMap::tr("%1: an infinite map has no fixed size").arg(where));
    Layer layer;
    if (Result r = JsonSize(source, where, layer.width, layer.height); !r)
        return r;
    const QJsonValue data = source.value(QLatin1String("data"));
    if (data.isString()) {
        if (Result r = DecodeLayerData(data.toString().toLatin1(), source.value(QLatin1String("encoding")).toString(),
                                       source.value(QLatin1String("compression")).toString(), layer);
            !r)
            return Result::Failure(QStringLiteral("%1: %2").arg(where, r.message()));
    } else {
        const QJsonArray values = data.toArray();
        if (values.size() != qsizetype(layer.width) * layer.height)
            return Result::Failure(TiledMap::tr("%1: the layer data holds %2 cells, where the layer has %3")
                                       .arg(where)
                                       .arg(values.size())
                                       .arg(layer.width * layer.height));
        layer.gids.reserve(values.size());
        for (qsizetype k = 0; k < values.size(); ++k) {
            const double gid = values[k].toDouble(-1);
            if (gid < 0 || gid > 4294967295.0 || gid != double(quint32(gid)))
                return Result::Failure(TiledMap::tr("%1: value %2 of the layer data is not a gid").arg(where).arg(k + 1));
            layer.gids.push_back(quint32(gid));
        }
    }
    if (Result r = FillFromGids(layer, firstGids, cells); !r)
        return r;
    const MapKind kind{map.value(QLatin1String("orientation")).toString(), map.value(QLatin1String("tilewidth")).toInt(),
                       map.value(QLatin1String("tileheight")).toInt()};
    return Result::Noted(Joined(notice, OtherKind(kind, seen, folder)));
}
