// Maps of any format from files, and into bytes.
#include "map_io.h"

#include "map_file.h"
#include "platform.h"
#include "text_export.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// The messages of reading maps, in the editor's language where it has them.
class MapIo {
    Q_DECLARE_TR_FUNCTIONS(MapIo)
};

#include <algorithm>

namespace {

// A map in the given format from a regular file open for reading.
// folder: where the map's own paths are relative to.
Result ReadMapFrom(QFile& file, MapFormat format, const MapGrid* base, MapGrid& cells, const QString& folder)
{
    // A map file is read as the editor loads it: its first 20,402 bytes.
    if (format == MapFormat::Dat)
        return ReadMapCells(file, cells);
    // Read to the size found, not to the limit: a buffer of the limit would
    // be taken, and given back, for every map of a batch. One byte more
    // shows a file that grew past the limit while it was read.
    const QByteArray bytes = file.read(std::min(file.size(), MAX_TEXT_MAP_BYTES) + 1);
    if (file.error() != QFileDevice::NoError)
        return Result::Failure(LocalizedReason(file.errorString()));
    return DecodeMap(bytes, format, base, cells, folder);
}

} // namespace

Result ReadMap(const FilePath& path, const MapGrid* base, MapGrid& cells)
{
    const std::optional<MapFormat> format = FormatOfPath(path.text());
    if (!format) {
        // A folder is no map whatever its name: said as what it is. (With
        // a map's name, opening it says so.)
        if (const FileStatus status = StatusOf(path); status.exists && !status.notRegular.isEmpty())
            return Result::Failure(status.notRegular);
        return Result::Failure(MapIo::tr("not a map format known by its extension "
                                              "(.dat, .txt, .tmx, .tmj, .json or .csv)"));
    }
    return ReadMapAs(path, *format, base, cells);
}

Result ReadMapAs(const FilePath& path, MapFormat format, const MapGrid* base, MapGrid& cells)
{
    // A map file, as a batch reads thousands: its bytes through the
    // descriptor, nothing more.
    if (format == MapFormat::Dat) {
        int fd = -1;
        if (Result opened = OpenRegularDescriptor(path, Links::Follow, fd); !opened)
            return opened;
        QByteArray bytes;
        const Result read = ReadDescriptor(fd, MAP_CELL_BYTES, bytes);
        ::close(fd);
        return read ? MapCellsOf(bytes, cells) : read;
    }
    QFile file;
    if (Result opened = OpenRegularFile(file, path); !opened)
        return opened;
    if (format != MapFormat::Dat && file.size() > MAX_TEXT_MAP_BYTES)
        return Result::Failure(MapIo::tr("%1 bytes is far too large for a map (at most %2)")
                                   .arg(file.size())
                                   .arg(MAX_TEXT_MAP_BYTES));
    // The folder a Tiled map names its tileset from; no other format names a file.
    const bool tiled = format == MapFormat::Tmx || format == MapFormat::Tmj;
    return ReadMapFrom(file, format, base, cells, tiled ? QFileInfo(path.text()).absolutePath() : QString());
}

Result DecodeMap(QByteArrayView bytes, MapFormat format, const MapGrid* base, MapGrid& cells, const QString& folder)
{
    if (format == MapFormat::Dat) {
        if (!DecodeMapFile(bytes, cells))
            return Result::Failure(QCoreApplication::translate("MapFile", "too short for a map: %1 bytes, where a map needs %2")
                                       .arg(bytes.size())
                                       .arg(MAP_CELL_BYTES));
        return Result::Ok();
    }
    if (bytes.size() > MAX_TEXT_MAP_BYTES)
        return Result::Failure(MapIo::tr("far too large for a map (more than %1 bytes)").arg(MAX_TEXT_MAP_BYTES));
    switch (format) {
    case MapFormat::Dat: break;  // above
    case MapFormat::Codes: return DecodeCodes(bytes, base, cells);
    case MapFormat::Csv: return DecodeCsv(bytes, cells);
    case MapFormat::Tmx: return DecodeTmx(bytes, cells, folder);
    case MapFormat::Tmj: return DecodeTmj(bytes, cells, folder);
    }
    return Result::Failure(MapIo::tr("unknown format"));
}

Result FormatOfContent(QByteArrayView bytes, MapFormat& format)
{
    const auto refused = [](const QString& why) {
        return Result::Failure(MapIo::tr("%1; name its format with --from FORMAT (dat, codes, tmx, tmj or csv)").arg(why));
    };
    if (qsizetype(MAP_FILE_BYTES) == bytes.size()) {
        const auto trailer
            = std::int16_t(std::uint8_t(bytes[bytes.size() - 2]) | std::uint8_t(bytes[bytes.size() - 1]) << 8);
        if (trailer == MAP_TRAILER) {
            format = MapFormat::Dat;
            return Result::Ok();
        }
    }
    if (bytes.contains('\0'))
        return refused(MapIo::tr("not text, and not a map file of %1 bytes").arg(MAP_FILE_BYTES));
    QByteArrayView text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    text = text.trimmed();
    if (text.isEmpty())
        return refused(MapIo::tr("empty"));
    if (text.front() == '<') {
        format = MapFormat::Tmx;
        return Result::Ok();
    }
    if (text.front() == '{') {
        format = MapFormat::Tmj;
        return Result::Ok();
    }
    const qsizetype lineEnd = text.indexOf('\n');
    const QByteArrayView firstLine = text.first(lineEnd < 0 ? text.size() : lineEnd).trimmed();
    const bool numbers = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (!numbers)
        return refused(MapIo::tr("not a map of a format known by its content"));
    if (firstLine.contains(',')) {
        format = MapFormat::Csv;
        return Result::Ok();
    }
    // A line of 15 codes is 30 characters or more; a line of CSV without a
    // comma is one number, six at most.
    if (firstLine.size() >= 2 * VIEW_CELLS) {
        format = MapFormat::Codes;
        return Result::Ok();
    }
    return refused(MapIo::tr("one number a line reads as CSV or as codes alike"));
}

MapFormat MergeFormatOf(const FilePath& path, const QString& formatName)
{
    return FormatOfPath(path.text()).value_or(FormatOfPath(formatName).value_or(MapFormat::Dat));
}

Result ReadMergeInputs(const FilePath& base, const FilePath& ours, const FilePath& theirs, const QString& formatName,
                       MergeInputs& read)
{
    const FileStatus baseStatus = StatusOf(base);
    read.hasBase = !(baseStatus.exists && baseStatus.notRegular.isEmpty() && base.hasTextName()
                     && QFileInfo(base.text()).size() == 0);
    const std::pair<const FilePath*, MapGrid*> inputs[] = {{&base, &read.base}, {&ours, &read.ours}, {&theirs, &read.theirs}};
    for (const auto& [path, cells] : inputs) {
        if (path == &base && !read.hasBase)
            continue;
        if (Result r = ReadMapAs(*path, MergeFormatOf(*path, formatName), nullptr, *cells); !r)
            return Result::Failure(QStringLiteral("%1: %2").arg(path->shown(), r.message()));
    }
    return Result::Ok();
}

Result EncodeMap(MapFormat format, const MapGrid& cells, const TiledTileset& tileset, QByteArray& out)
{
    switch (format) {
    case MapFormat::Dat: out = EncodeMapFile(cells); return Result::Ok();
    case MapFormat::Codes: out = QByteArray::fromStdString(ExportMapText(cells)); return Result::Ok();
    case MapFormat::Csv: out = EncodeCsv(cells); return Result::Ok();
    case MapFormat::Tmx: return EncodeTmx(cells, tileset, out);
    case MapFormat::Tmj: return EncodeTmj(cells, tileset, out);
    }
    return Result::Failure(MapIo::tr("unknown format"));
}
