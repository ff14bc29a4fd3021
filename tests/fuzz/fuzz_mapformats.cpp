// Fuzzes the readers of the game's codes, CSV and Tiled's TMX and JSON maps:
// any bytes, read as each format, over a base and without. A refused input
// changes no cell and says why; an accepted one gives a grid that the
// format's writer turns into bytes that read back to the same grid.
#include "files/map_formats.h"
#include "files/text_export.h"
#include "files/tiled_map.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(const Result& read, const MapGrid& cells, const MapGrid& before)
{
    if (!read && (cells != before || read.message().isEmpty()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static MapGrid base = [] {
        MapGrid grid{};
        grid[2][2] = 16;
        grid[3][3] = 17;
        grid[40][40] = -7;
        return grid;
    }();
    static MapGrid cells, before, again;
    cells = {};
    cells[9][9] = 5;
    before = cells;

    Result read = DecodeCodes(bytes, (size & 1) ? &base : nullptr, cells);
    Check(read, cells, before);
    if (read) {
        again = {};
        if (!DecodeCodes(QByteArray::fromStdString(ExportMapText(cells)), &cells, again) || again != cells)
            std::abort();
    }
    cells = before;
    read = DecodeCsv(bytes, cells);
    Check(read, cells, before);
    if (read && (!DecodeCsv(EncodeCsv(cells), again) || again != cells))
        std::abort();

    for (auto decode : {&DecodeTmx, &DecodeTmj}) {
        cells = before;
        read = decode(bytes, cells);
        Check(read, cells, before);
        if (read) {
            QByteArray written;
            if (!EncodeTmx(cells, TiledTileset(), written) || !DecodeTmx(written, again) || again != cells)
                std::abort();
        }
    }
    return 0;
}
