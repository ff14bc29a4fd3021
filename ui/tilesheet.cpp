// The built-in tile sheet, from the program's resources.
#include "tilesheet.h"

QImage BuiltInTileSheet()
{
    return QImage(QStringLiteral(":/zelkara/tilesheet.bmp"));
}
