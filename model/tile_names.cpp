// The tiles' names.
#include "tile_names.h"

#include <array>

namespace {

// Three to a row, as the sheet has them; the player and the slime in their
// walking frames, the empty places of the sheet as such.
constexpr std::array<const char*, 39> kNames = {
    "草", "土", "石畳",
    "岩", "レンガの壁", "木箱",
    "木", "大岩", "花",
    "壁飾りの左", "壁飾りの中", "壁飾りの右",
    "青い宝石", "緑の宝石", "桃色の宝石",
    "主人公 1", "主人公 2", "主人公 3",
    "主人公 4", "主人公 5", "主人公 6",
    "主人公 7", "主人公 8", "主人公 9",
    "主人公 10", "主人公 11", "主人公 12",
    "スライム 1", "スライム 2", "ハンマー",
    "スライム 3", "スライム 4", "空き",
    "スライム 5", "スライム 6", "空き",
    "スライム 7", "スライム 8", "空き",
};

} // namespace

std::string TileName(std::int16_t tile, bool builtInSheet)
{
    if (builtInSheet && tile >= 0 && tile < std::int16_t(kNames.size()))
        return kNames[std::size_t(tile)];
    return "番号 " + std::to_string(tile);
}
