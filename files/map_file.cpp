// Writing and reading the map file.
#include "map_file.h"

#include "platform.h"
#include "whole_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace {

// Only one map file is ever open, and only while a command runs, so it is
// always held under the first file number.
constexpr std::int16_t kMapFileNumber = 1;

// A sentence naming the path and the reason, in the editor's language where
// it has one.
Result Failure(const char* sentence, const QString& path, const QString& reason)
{
    return Result::Failure(QCoreApplication::translate("MapFile", sentence).arg(path, reason));
}

} // namespace

QByteArray EncodeMapFile(const MapGrid& cells, std::int16_t trailer)
{
    QByteArray bytes(MAP_FILE_BYTES, Qt::Uninitialized);
    char* out = bytes.data();
    for (int column = 0; column < MAP_SIDE; ++column)
        for (int row = 0; row < MAP_SIDE; ++row)
            qToLittleEndian<qint16>(cells[row][column], out + MapFileOffset(row, column));
    qToLittleEndian<qint16>(trailer, out + MAP_CELL_BYTES);
    return bytes;
}

QByteArray EncodeMapFile(const EditorState& state)
{
    return EncodeMapFile(state.MapCells, static_cast<std::int16_t>(state.ScrollMax + 9));
}

bool DecodeMapFile(QByteArrayView bytes, MapGrid& cells)
{
    if (static_cast<std::size_t>(bytes.size()) < MAP_CELL_BYTES)
        return false;
    const char* in = bytes.data();
    for (int column = 0; column < MAP_SIDE; ++column)
        for (int row = 0; row < MAP_SIDE; ++row)
            cells[row][column] = qFromLittleEndian<qint16>(in + MapFileOffset(row, column));
    return true;
}

Result WriteMapFile(const FilePath& name, EditorState& state, const FileSet* kept)
{
    state.FileNumber = kMapFileNumber;
    WriteRules rules;
    rules.inputs = kept;
    const WriteOutcome written = WriteWholeFile(name, EncodeMapFile(state), rules);
    if (written)
        return Result::Ok();
    // The save replaces what is there: only a missing name, the tile sheet,
    // what stands at the path or the system can refuse it.
    QString reason = written.reason();
    if (written.kind() == WriteOutcome::Kind::NoName)
        reason = QCoreApplication::translate("MapFile", "no file name given");
    else if (written.kind() == WriteOutcome::Kind::AnInput)
        reason = QCoreApplication::translate("MapFile", "it is the tile sheet the editor shows; save the map "
                                                        "under another name");
    return Failure(QT_TRANSLATE_NOOP("MapFile", "cannot write %1: %2"), name.text(), reason);
}

Result ReadMapFile(const FilePath& name, EditorState& state)
{
    state.FileNumber = kMapFileNumber;
    QFile file;
    if (const Result opened = OpenRegularFile(file, name); !opened)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot open \"%1\": %2"), name.text(), opened.message());
    if (const Result read = ReadMapCells(file, state.MapCells); !read)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot load \"%1\": %2"), name.text(), read.message());
    return Result::Ok();
}

Result ReadMapCells(QFile& file, MapGrid& cells)
{
    // Read into a buffer first: the grid changes only once the whole map is in.
    const QByteArray bytes = file.read(MAP_CELL_BYTES);
    if (file.error() != QFileDevice::NoError)
        return Result::Failure(LocalizedReason(file.errorString()));
    return MapCellsOf(bytes, cells);
}

Result MapCellsOf(const QByteArray& bytes, MapGrid& cells)
{
    if (!DecodeMapFile(bytes, cells))
        return Result::Failure(QCoreApplication::translate("MapFile", "too short for a map: %1 bytes, where a map needs %2")
                                   .arg(bytes.size())
                                   .arg(MAP_CELL_BYTES));
    return Result::Ok();
}

Result ReadMapOnDisk(const FilePath& path, MapOnDisk& disk)
{
    QFile file;
    if (const Result opened = OpenRegularFile(file, path); !opened) {
        if (!StatusOf(path).exists) {
            disk.exists = false;
            return Result::Ok();
        }
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot open \"%1\": %2"), path.text(), opened.message());
    }
    MapGrid cells{};
    if (const Result read = ReadMapCells(file, cells); !read)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot load \"%1\": %2"), path.text(), read.message());
    disk.exists = true;
    disk.version = VersionOfDescriptor(int(file.handle()));
    disk.cells = cells;
    return Result::Ok();
}
