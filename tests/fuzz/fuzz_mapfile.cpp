// Fuzzes the map file reader: any bytes, any length. A file too short for a
// map changes no cell; any other gives cells that a save writes back to the
// same first 20,402 bytes, and that load again unchanged.
#include "files/map_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static EditorState state;  // one record, as in the editor: what a failed load leaves must be intact
    static MapGrid before;
    before = state.MapCells;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!DecodeMapFile(bytes, state.MapCells)) {
        if (state.MapCells != before)
            std::abort();
        return 0;
    }
    state.ScrollMax = SCROLL_MAX;
    const QByteArray saved = EncodeMapFile(state);
    if (saved.size() != static_cast<qsizetype>(MAP_FILE_BYTES) || std::memcmp(saved.constData(), data, MAP_CELL_BYTES) != 0
        || saved.at(MAP_CELL_BYTES) != 14 || saved.at(MAP_CELL_BYTES + 1) != 0)
        std::abort();
    static MapGrid again;
    if (!DecodeMapFile(saved, again) || again != state.MapCells)
        std::abort();
    return 0;
}
