// The picture loader.
#include "loadpicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

LoadedPicture LoadPicture(const QString& path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral("\"%1\"").arg(info.absoluteFilePath());
    if (!info.exists())
        return {{}, QStringLiteral("%1 does not exist.").arg(name)};
    if (info.isDir())
        return {{}, QStringLiteral("%1 is a directory, not an image.").arg(name)};
    if (!info.isReadable())
        return {{}, QStringLiteral("%1 cannot be read: permission denied.").arg(name)};

    // The file stays open on this stack frame until ReadPicture returns with the decoded image.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("%1 cannot be read: %2.").arg(name, file.errorString())};
    return ReadPicture(file, name);
}

LoadedPicture ReadPicture(QIODevice& device, const QString& name)
{
    // peek() leaves the device's position alone, so the reader still starts at the first byte. The
    // six bytes are a bitmap's two-byte signature and its four-byte file length.
    const QByteArray header = device.peek(6);  // before the reader moves on
    QImageReader reader(&device);
    // The limit is static in QImageReader and so holds for the whole process. It can refuse a
    // picture that passes the side check: 8192 x 8192 at four bytes a pixel needs 256 MB.
    reader.setAllocationLimit(PICTURE_MAX_MEGABYTES);
    if (!reader.canRead())
        return {{}, QStringLiteral("%1 is not an image that can be read (%2).").arg(name, reader.errorString())};
    const QSize size = reader.size();
    // A side of exactly PICTURE_MAX_SIDE passes. A format that does not tell its size beforehand
    // skips this check and meets the allocation limit in read().
    if (size.isValid() && (size.width() > PICTURE_MAX_SIDE || size.height() > PICTURE_MAX_SIDE))
        return {{}, QStringLiteral("%1 is too large: %2 x %3 pixels, where at most %4 x %4 are accepted.")
                        .arg(name)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(PICTURE_MAX_SIDE)};
    // The bitmap reader fills in what a cut-off file lacks instead of failing,
    // so a bitmap is held against the length its own header announces.
    if (reader.format() == "bmp") {
        // The length is little-endian from byte 2. An announced 1000 in a file of 600 bytes is
        // refused; extra bytes at the end are accepted.
        const quint32 announced = header.size() == 6 ? qFromLittleEndian<quint32>(header.constData() + 2) : 0;
        if (announced > quint64(device.size()))
            return {{}, QStringLiteral("%1 is truncated: it holds %2 bytes, where its header announces %3.")
                            .arg(name)
                            .arg(device.size())
                            .arg(announced)};
    }
    QImage image;
    if (!reader.read(&image))
        return {{}, QStringLiteral("%1 cannot be loaded: %2.").arg(name, reader.errorString())};
    return {image, {}};
}
