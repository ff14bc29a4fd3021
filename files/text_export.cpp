// The text export.
#include "text_export.h"

std::string TextExportCode(std::int16_t value)
{
    // The game numbers its map chips from 1; after the player's tile 15 it
    // knows only the enemy (tile 27) and the hammer (tile 29) by a code of
    // their own.
    switch (value) {
    case 27: return "17";
    case 29: return "18";
    default: break;
    }
    if (value >= 0 && value <= 15) {
        const int code = value + 1;
        return {static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
    }
    return std::to_string(value);
}

std::string ExportMapText(const MapGrid& cells)
{
    std::string text;
    text.reserve(VIEW_CELLS * (2 * VIEW_CELLS + 2));
    for (int row = 0; row < VIEW_CELLS; ++row) {
        for (int column = 0; column < VIEW_CELLS; ++column)
            text += TextExportCode(cells[row][column]);
        text += "\r\n";
    }
    return text;
}
