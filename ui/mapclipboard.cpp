// The clipboard's maps, both ways.
#include "mapclipboard.h"

#include "files/map_formats.h"
#include "files/text_export.h"
#include "files/tiled_map.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {

// The tile sheet the Tiled extension gives the maps it opens, by the path it
// has there: installed, beside the extension; in the build tree, where the
// build puts the extension.
QString ExtensionSheetPath()
{
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString installed = programs.absoluteFilePath(QStringLiteral("../share/zelkara/tiled/zelkara-sheet.png"));
    for (const QString& candidate : {installed, programs.absoluteFilePath(QStringLiteral("../tiled/zelkara-sheet.png"))})
        if (const QString real = QFileInfo(candidate).canonicalFilePath(); !real.isEmpty())
            return real;
    return QDir::cleanPath(installed);
}

// The rows as the game's codes, as the export writes them. The codes have
// none for a hole: there the game's data gets tile 0, its ground.
QString CodesOf(const Stamp& stamp)
{
    QString codes;
    for (int r = 0; r < stamp.height; ++r) {
        for (int c = 0; c < stamp.width; ++c)
            codes += QString::fromStdString(TextExportCode(stamp.hole(r, c) ? std::int16_t(0) : stamp.at(r, c)));
        codes += QStringLiteral("\r\n");
    }
    return codes;
}

} // namespace

namespace MapClipboard {

Result copy(const Stamp& stamp)
{
    TiledTileset tileset;
    tileset.image = ExtensionSheetPath();
    QByteArray tmx;
    if (Result encoded = EncodeTmxPiece(stamp, tileset, tmx); !encoded)
        return encoded;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kTmxMime), tmx);
    data->setText(CodesOf(stamp));
    QGuiApplication::clipboard()->setMimeData(data);
    return Result::Ok();
}

Result paste(Stamp& stamp)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool tiled = data && data->hasFormat(QLatin1String(kTmxMime));
    const QByteArray bytes = !data ? QByteArray() : tiled ? data->data(QLatin1String(kTmxMime)) : data->text().toUtf8();
    if (bytes.trimmed().isEmpty())
        return Result::Failure(QStringLiteral("クリップボードにマップがありません。"));
    if (bytes.size() > MAX_TEXT_MAP_BYTES)
        return Result::Failure(QStringLiteral("クリップボードの内容が大きすぎます (%1 バイト)。").arg(bytes.size()));
    // What another program put there never ends the editor: a piece that
    // would need more memory than there is is refused as any bad piece is.
    try {
        if (tiled)
            return DecodeTmxPiece(bytes, stamp);
        // The game's codes: the export's 15 rows of 15 read as a map's are,
        // else rows of any one length, as a copy of a smaller stamp puts them.
        MapGrid cells{};
        if (DecodeCodes(bytes, nullptr, cells)) {
            stamp = TakeStamp(cells, CellRect{0, 0, VIEW_CELLS, VIEW_CELLS});
            return Result::Ok();
        }
        return DecodeCodesPiece(bytes, stamp);
    } catch (const std::bad_alloc&) {
        stamp = Stamp{};
        return Result::Failure(QStringLiteral("クリップボードのマップを読むためのメモリーが足りません。"));
    }
}

} // namespace MapClipboard
