// Writing and reading the map file.
#include "map_file.h"

#include "regular_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QtEndian>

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

QByteArray EncodeMapFile(const EditorState& state)
{
    QByteArray bytes(MAP_FILE_BYTES, Qt::Uninitialized);
    char* out = bytes.data();
    for (int column = 0; column < MAP_SIDE; ++column)
        for (int row = 0; row < MAP_SIDE; ++row)
            qToLittleEndian<qint16>(state.MapCells[row][column], out + MapFileOffset(row, column));
    qToLittleEndian<qint16>(static_cast<qint16>(state.ScrollMax + 9), out + MAP_CELL_BYTES);
    return bytes;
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

Result WriteMapFile(const std::string& path, EditorState& state)
{
    const QByteArray bytes = EncodeMapFile(state);
    const QString name = QString::fromStdString(path);
    state.FileNumber = kMapFileNumber;
    if (const Result target = CheckSaveTarget(name); !target)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot save to \"%1\": %2"), name, target.message());
    QSaveFile file(name);
    // Over a writable map in a folder the user may not write, the temporary
    // file cannot be made; writing the map in place is then the only way.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a write the disk refuses fails here, with its reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot save to \"%1\": %2"), name, file.errorString());
    // A write the disk cuts short reports no error; the next one says why.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot write \"%1\": %2"), name, reason);
        }
        written += n;
    }
    if (!file.commit())
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot save \"%1\": %2"), name, file.errorString());
    return Result::Ok();
}

Result ReadMapFile(const std::string& path, EditorState& state)
{
    const QString name = QString::fromStdString(path);
    state.FileNumber = kMapFileNumber;
    QFile file;
    if (const Result opened = OpenRegularFile(file, name); !opened)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot open \"%1\": %2"), name, opened.message());

    if (const Result read = ReadMapCells(file, state.MapCells); !read)
        return Failure(QT_TRANSLATE_NOOP("MapFile", "Cannot load \"%1\": %2"), name, read.message());
    return Result::Ok();
}

Result ReadMapCells(QFile& file, MapGrid& cells)
{
    // Read into a buffer first: the grid changes only once the whole map is in.
    const QByteArray bytes = file.read(MAP_CELL_BYTES);
    if (file.error() != QFileDevice::NoError)
        return Result::Failure(file.errorString());
    if (!DecodeMapFile(bytes, cells))
        return Result::Failure(QCoreApplication::translate("MapFile", "too short for a map: %1 bytes, where a map needs %2")
                                   .arg(bytes.size())
                                   .arg(MAP_CELL_BYTES));
    return Result::Ok();
}
