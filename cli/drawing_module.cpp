// The drawing module: the command's pictures, with Qt Gui. Loaded by the
// calls that draw (see drawing.h).
#include "drawing.h"

#include "gui/cellframe.h"
#include "gui/copyblock.h"
#include "gui/loadpicture.h"
#include "gui/pluginpaths.h"
#include "gui/tilesheet.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// Held while a picture is read or written: libpng prints what it finds
// wrong with a broken PNG straight to standard error ("libpng error: Read
// Error"), and its warnings come through Qt's messages, before Qt fails with
// its own reason, which the command reports with the file's name. Standard
// error goes to /dev/null meanwhile, whichever way the words would come.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0)
            return;
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_saved >= 0)
            ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStandardError()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

constexpr int kPngQuality = 80;

Result NoMemory()
{
    return Result::Failure(QStringLiteral("not enough memory to draw the map"));
}

// The picture as PNG, checked whole: a picture that could not be made (no
// memory for it) or an encoder that failed gives the reason and no bytes,
// so that no output is written from it.
Result EncodePng(const QImage& image, QByteArray& bytes)
{
    bytes.clear();
    if (image.isNull())
        return NoMemory();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG quality sets zlib's effort. Its default compresses hard for
    // little gain on tile maps; this one writes 8-bit maps still well under
    // half of what tmxrasterizer writes, several times faster.
    writer.setQuality(kPngQuality);
    bool written = false;
    {
        const QuietStandardError quiet;  // libpng's own words on a failure
        written = writer.write(image);
    }
    if (!written || bytes.isEmpty()) {
        const QString reason = writer.errorString();
        bytes.clear();
        return Result::Failure(QStringLiteral("cannot make the PNG picture: %1").arg(reason));
    }
    return Result::Ok();
}

// Maps drawn as the editor's view shows them: the top-left 15 x 15 cells,
// or the whole map.
class MapPicture {
public:
    MapPicture(const QImage& sheet, bool whole) : m_side(whole ? MAP_SIDE : VIEW_CELLS)
    {
        // The sheet as the palette holds it, so that every copy is the
        // editor's. A sheet of at most 255 colours is drawn in 8 bits a
        // pixel, with the same copies: the same pixels, and a quarter of the
        // data to compress.
        const QSize paletteSize(PALETTE_WIDTH, PALETTE_HEIGHT);
        m_source = IndexedPaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
        m_background = uint(m_source.colorCount() - 1);  // the last colour of the table
        if (m_source.isNull()) {
            m_source = PaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
            m_background = DEFAULT_BACKGROUND;
        }
    }

    int side() const { return m_side; }

    // Draws the cells into image, made the first time; a picture there was
    // no memory for is refused.
    Result draw(const MapGrid& cells, QImage& image) const
    {
        if (m_source.isNull())
            return NoMemory();
        if (image.isNull()) {
            image = QImage(m_side * TILE_PX, m_side * TILE_PX, m_source.format());
            if (image.isNull())
                return NoMemory();
            image.setColorTable(m_source.colorTable());
        }
        DrawCells(image, cells, 0, 0, m_side, m_side, m_source, m_background);
        return Result::Ok();
    }

private:
    int m_side;
    QImage m_source;
    uint m_background;
};

class QtDrawing final : public MapDrawing {
public:
    Result useSheet(const FilePath& path, int& width, int& height) override
    {
        m_pictures[0].reset();
        m_pictures[1].reset();
        m_image = QImage();
        if (path.isEmpty()) {
            // The built-in bitmap in, PNG out: Qt Gui's own formats, so no
            // image plugin needs to be looked for.
            if (!m_pluginsAside)
                m_pluginsAside.emplace();
            m_sheet = BuiltInTileSheet();
        } else {
            m_pluginsAside.reset();  // a sheet may be in any format
            const QuietStandardError quiet;
            QImage sheet;
            if (Result loaded = ReadPictureFile(path, sheet); !loaded)
                return Result::Failure(QStringLiteral("%1: %2").arg(path.shown(), loaded.message()));
            m_sheet = std::move(sheet);
        }
        width = m_sheet.width();
        height = m_sheet.height();
        return Result::Ok();
    }

    Result builtInSheetPng(QByteArray& png) override
    {
        const PluginPathsAside aside;
        return EncodePng(BuiltInTileSheet(), png);
    }

    Result mapPng(const MapGrid& cells, bool whole, QByteArray& png) override
    {
        png.clear();
        if (m_sheet.isNull()) {
            int width = 0, height = 0;
            if (Result built = useSheet({}, width, height); !built)
                return built;
        }
        std::optional<MapPicture>& picture = m_pictures[whole ? 1 : 0];
        if (!picture)
            picture.emplace(m_sheet, whole);
        // The picture is made once and drawn over for each map of a batch;
        // made again for a picture of the other size.
        if (m_image.width() != picture->side() * TILE_PX)
            m_image = QImage();
        if (Result drawn = picture->draw(cells, m_image); !drawn)
            return drawn;
        return EncodePng(m_image, png);
    }

    Result framedPng(const MapGrid& cells, bool whole, const std::vector<FramedCell>& framed, QByteArray& png) override
    {
        png.clear();
        const PluginPathsAside aside;
        const MapPicture picture(BuiltInTileSheet(), whole);
        QImage image;
        if (Result drawn = picture.draw(cells, image); !drawn)
            return drawn;
        image = image.convertToFormat(QImage::Format_RGB32);
        if (!image.isNull())
            for (const FramedCell& f : framed)
                if (f.column < picture.side() && f.row < picture.side())
                    FrameCell(image, f.column, f.row, f.colour);
        return EncodePng(image, png);
    }

private:
    QImage m_sheet;
    std::optional<PluginPathsAside> m_pluginsAside;
    std::optional<MapPicture> m_pictures[2];
    QImage m_image;
};

} // namespace

extern "C" __attribute__((visibility("default"))) MapDrawing* zelkara_make_drawing()
{
    return new QtDrawing;
}
