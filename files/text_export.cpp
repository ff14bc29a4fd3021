// The text export.
#include "text_export.h"

#include "model/game_rules.h"

std::string TextExportCode(std::int16_t value)
{
    // The game numbers its map chips from 1; after the player's tile it knows
    // only the enemy and the hammer by a code of their own.
    if (const std::optional<int> code = OwnCode(value))
        return {static_cast<char>('0' + *code / 10), static_cast<char>('0' + *code % 10)};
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
