// The picture loader.
#include "loadpicture.h"

#include "files/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QtEndian>

#include <climits>
#include <cstdlib>
#include <optional>

namespace {

// A file of another case in the same folder, for a name that does not exist.
QString OtherCase(const QFileInfo& info)
{
    const QStringList entries = info.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

// What a bitmap's headers say of its pixels.
struct BitmapGeometry {
    qint64 width = 0;
    qint64 height = 0;           // rows, whichever way they run
    quint64 lengthNeeded = 0;    // offset + rows x stride; 0 where it cannot be told (compressed data)
};

std::optional<BitmapGeometry> ReadBitmapGeometry(const QByteArray& header)
{
    if (header.size() < 26)
        return std::nullopt;
    const char* p = header.constData();
    const quint64 dataOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    BitmapGeometry g;
    quint32 depth = 0, compression = 0;
    if (infoSize == 12) {  // the old core header
        g.width = qFromLittleEndian<quint16>(p + 18);
        g.height = qFromLittleEndian<quint16>(p + 20);
        depth = qFromLittleEndian<quint16>(p + 24);
    } else if (infoSize >= 40 && header.size() >= 34) {
        g.width = qFromLittleEndian<qint32>(p + 18);
        g.height = std::abs(qint64(qFromLittleEndian<qint32>(p + 22)));  // negative: top row first
        depth = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    } else {
        return std::nullopt;
    }
    const bool plain = compression == 0 || compression == 3 || compression == 6;  // RGB, bit fields
    const bool knownDepth = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    if (plain && knownDepth && g.width > 0)
        g.lengthNeeded = dataOffset + quint64(g.height) * ((quint64(g.width) * depth + 31) / 32 * 4);
    return g;
}

// A reason in the editor's language where it has it.
QString Tr(const char* text)
{
    return QCoreApplication::translate("LoadPicture", text);
}

} // namespace

Result ReadPictureFile(const FilePath& path, QImage& image)
{
    const QFileInfo info(path.text());
    if (!StatusOf(path).exists && !info.isSymLink()) {
        if (const QString other = OtherCase(info); !other.isEmpty())
            return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it does not exist; there is \"%1\", but file "
                                                                       "names are case-sensitive: rename it to \"%2\""))
                                       .arg(other, info.fileName()));
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it does not exist")));
    }
    QFile file;
    if (const Result opened = OpenRegularFile(file, path); !opened)
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it cannot be read: %1")).arg(opened.message()));
    return ReadPicture(file, image);
}

Result LoadPicture(const FilePath& path, QImage& image)
{
    if (Result read = ReadPictureFile(path, image); !read)
        return Result::Failure(QCoreApplication::translate("LoadPicture", "\"%1\": %2.")
                                   .arg(QFileInfo(path.text()).absoluteFilePath(), read.message()));
    return Result::Ok();
}

Result ReadPicture(QIODevice& device, QImage& image)
{
    const QByteArray header = device.peek(54);  // before the reader moves on
    QImageReader reader(&device);
    // The limits below say why; this stops Qt past them in any case.
    reader.setAllocationLimit(int(PICTURE_MAX_DECODED_BYTES / (1024 * 1024)));
    if (!reader.canRead())
        return Result::Failure(
            Tr(QT_TRANSLATE_NOOP("LoadPicture", "it is not an image that can be read (%1)")).arg(reader.errorString()));
    const bool bitmap = reader.format() == "bmp";
    const std::optional<BitmapGeometry> geometry = bitmap ? ReadBitmapGeometry(header) : std::nullopt;
    if (geometry && geometry->width <= 0)
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it is not an image that can be read (its header "
                                                                   "gives a width of %1 pixels)"))
                                   .arg(geometry->width));
    // Qt's bitmap reader gives no size for the largest headers; the header does.
    const QSize size = geometry ? QSize(int(std::min<qint64>(geometry->width, INT_MAX)),
                                        int(std::min<qint64>(geometry->height, INT_MAX)))
                                : reader.size();
    if (size.isValid()
        && (size.width() > PICTURE_MAX_SIDE || size.height() > PICTURE_MAX_SIDE
            || qint64(size.width()) * size.height() > PICTURE_MAX_PIXELS)) {
        const QLocale c(QLocale::English);  // digits grouped by commas
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it is too large: %1 x %2 pixels; a picture may "
                                                                   "have at most %3 pixels in all (4096 x 4096) and "
                                                                   "at most %4 pixels a side"))
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(c.toString(PICTURE_MAX_PIXELS))
                                   .arg(PICTURE_MAX_SIDE));
    }
    // Decoded, a picture of 16 bits a channel takes twice the memory. A
    // plugin may give no format, or, from a broken header, a number that is
    // none (JPEG's): Qt's table of formats is looked at for real ones only.
    // (Taken as a number, which any value is.)
    const int format = reader.imageFormat();
    const bool knownFormat = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const int bitsPerPixel
        = knownFormat ? std::max(32, int(QImage::toPixelFormat(QImage::Format(format)).bitsPerPixel())) : 32;
    if (size.isValid() && qint64(size.width()) * size.height() * (bitsPerPixel / 8) > PICTURE_MAX_DECODED_BYTES) {
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it is too large: %1 x %2 pixels of %3 bits each "
                                                                   "take more memory than a picture may (%4 MiB)"))
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(bitsPerPixel)
                                   .arg(PICTURE_MAX_DECODED_BYTES / (1024 * 1024)));
    }
    // The bitmap reader fills in what a cut-off file lacks instead of failing,
    // so a bitmap is held against the length its header announces and the
    // length its pixels need (the announced length may be 0).
    if (geometry) {
        const quint64 announced = header.size() >= 6 ? qFromLittleEndian<quint32>(header.constData() + 2) : 0;
        const quint64 needed = std::max(announced, geometry ? geometry->lengthNeeded : 0);
        if (needed > quint64(device.size()))
            return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it is truncated: it holds %1 bytes, where "
                                                                       "its header asks for %2"))
                                       .arg(device.size())
                                       .arg(needed));
    }
    QImage read;
    if (!reader.read(&read))
        return Result::Failure(Tr(QT_TRANSLATE_NOOP("LoadPicture", "it cannot be loaded: %1")).arg(reader.errorString()));
    image = read;
    return Result::Ok();
}
