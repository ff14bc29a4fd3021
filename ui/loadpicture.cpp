// The picture loader.
#include "loadpicture.h"

#include <QFileInfo>
#include <QImageReader>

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

    QImageReader reader(path);
    reader.setAllocationLimit(PICTURE_MAX_MEGABYTES);
    if (!reader.canRead())
        return {{}, QStringLiteral("%1 is not an image that can be read (%2).").arg(name, reader.errorString())};
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > PICTURE_MAX_SIDE || size.height() > PICTURE_MAX_SIDE))
        return {{}, QStringLiteral("%1 is too large: %2 x %3 pixels, where at most %4 x %4 are accepted.")
                        .arg(name)
                        .arg(size.width())
                        .arg(size.height())
                        .arg(PICTURE_MAX_SIDE)};
    QImage image;
    if (!reader.read(&image))
        return {{}, QStringLiteral("%1 cannot be loaded: %2.").arg(name, reader.errorString())};
    return {image, {}};
}
