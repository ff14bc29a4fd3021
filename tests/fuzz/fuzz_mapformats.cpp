// Fuzzes the readers of the game's codes, CSV and Tiled's TMX and JSON maps:
// any bytes, read as each format, over a base and without. A refused input
// changes no cell and says why; an accepted one gives a grid that the
// format's writer turns into bytes that read back to the same grid. The
// same bytes as a game's source file: its blocks, a map written into them
// and read back.
#include "files/game_blocks.h"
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

    using Decode = Result (*)(QByteArrayView, MapGrid&);
    const Decode decoders[] = {[](QByteArrayView b, MapGrid& c) { return DecodeTmx(b, c); },
                               [](QByteArrayView b, MapGrid& c) { return DecodeTmj(b, c); }};
    for (const Decode decode : decoders) {
        cells = before;
        read = decode(bytes, cells);
        Check(read, cells, before);
        if (read) {
            QByteArray written;
            if (!EncodeTmx(cells, TiledTileset(), written) || !DecodeTmx(written, again) || again != cells)
                std::abort();
        }
    }

    // Pieces, as the clipboard gives them: a piece read is whole (a tile
    // and a hole flag, where it has holes, for each of its cells), and
    // written back it reads the same.
    for (const bool tiled : {true, false}) {
        Stamp piece;
        read = tiled ? DecodeTmxPiece(bytes, piece) : DecodeCodesPiece(bytes, piece);
        if (!read) {
            if (!piece.empty())
                std::abort();
            continue;
        }
        if (piece.width < 1 || piece.height < 1 || piece.width > MAP_SIDE || piece.height > MAP_SIDE
            || piece.tiles.size() != std::size_t(piece.width) * std::size_t(piece.height)
            || (!piece.holes.empty() && piece.holes.size() != piece.tiles.size()))
            std::abort();
        QByteArray written;
        Stamp back;
        if (tiled && EncodeTmxPiece(piece, TiledTileset(), written)
            && (!DecodeTmxPiece(written, back) || back.tiles != piece.tiles || back.holes != piece.holes))
            std::abort();
    }
    // A game's source file: the blocks found lie in order inside it. A map
    // written into them leaves every byte before the first and after the
    // last as it was, and each block reads back the map's codes.
    const QByteArray file = bytes.toByteArray();
    std::vector<GameBlock> blocks;
    if (FindGameBlocks(file, blocks)) {
        std::vector<BlockWrite> writes;
        qsizetype last = 0;
        for (const GameBlock& block : blocks) {
            if (block.beginLine >= block.endLine || block.rowsStart < last || block.rowsStart > block.rowsEnd
                || block.rowsEnd > file.size())
                std::abort();
            // A marker's name is taken whole: a block found has a block's name.
            if (!IsBlockName(QString::fromLatin1(block.name)))
                std::abort();
            last = block.rowsEnd;
            if (writes.size() < 3)
                writes.push_back({block.name, base, {}, std::nullopt});
        }
        QByteArray written, codes;
        if (!writes.empty() && WriteGameBlocks(file, writes, written)) {
            const GameBlock* lastWritten = &blocks[writes.size() - 1];
            const qsizetype tail = file.size() - lastWritten->rowsEnd;
            if (!written.startsWith(file.first(blocks.front().rowsStart)) || !written.endsWith(file.last(tail)))
                std::abort();
            for (const BlockWrite& write : writes) {
                if (!ReadGameBlock(written, write.name, {}, codes) || !DecodeCodes(codes, &base, again))
                    std::abort();
                for (int y = 0; y < VIEW_CELLS; ++y)
                    for (int x = 0; x < VIEW_CELLS; ++x)
                        if (again[y][x] != base[y][x])
                            std::abort();
            }
        }
        // A template of the input's own last bytes, of any kind, line
        // breaks too: one with a line break is refused; one taken writes
        // rows that read back through it.
        if (!writes.empty()) {
            QByteArray line = file.right(24);
            if (line.count("{codes}") != 1)
                line = line.replace("{codes}", "") + "{codes}";
            for (BlockWrite& write : writes)
                write.lineTemplate = line;
            const bool taken = bool(WriteGameBlocks(file, writes, written));
            if (taken && (line.contains('\n') || line.contains('\r')))
                std::abort();
            if (taken)
                for (const BlockWrite& write : writes)
                    if (!ReadGameBlock(written, write.name, line, codes) || !DecodeCodes(codes, &base, again))
                        std::abort();
        }
    }
    return 0;
}
