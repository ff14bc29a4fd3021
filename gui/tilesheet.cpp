// The built-in tile sheet, from the program's resources.
#include "tilesheet.h"

#include <QImageReader>

QImage BuiltInImage(const QString& path, const char* format)
{
    // With the format named and detection off, Qt Gui's own reader for it is
    // used; otherwise every image plugin is loaded and asked about the data
    // first, which costs the start a few milliseconds.
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage BuiltInTileSheet()
{
    return BuiltInImage(QStringLiteral(":/zelkara/tilesheet.bmp"), "bmp");
}
