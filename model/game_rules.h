// What the game makes of the tiles on a map: the tiles it knows by a code of
// its own, the characters it places by the top-left frame of their block, and
// the placement rules it expects of the exported 15 x 15 block. The editor
// shows these rules in its usage text and enforces none of them; the command
// line checks them.
#pragma once

#include "editor_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Tiles with a meaning of their own to the game.
constexpr std::int16_t PLAYER_TILE = 15;  // the player's top-left frame
constexpr std::int16_t ENEMY_TILE = 27;   // the slime's top-left frame
constexpr std::int16_t HAMMER_TILE = 29;
constexpr std::int16_t LAST_PLAIN_TILE = 15;  // tiles 0..15 have codes 1..16 in order

// The game's code number of a tile that has one of its own: tiles 0..15 are
// 1..16, the enemy 17, the hammer 18. Any other tile has none: the game
// receives its decimal number.
std::optional<int> OwnCode(std::int16_t tile);

// The tile that a code number of its own stands for: 1..16 are tiles 0..15,
// 17 the enemy, 18 the hammer. Codes 16, 17 and 18 are also what tiles 16,
// 17 and 18 export as; the game reads them as the player, the enemy and the
// hammer, the tiles it lets a map place.
std::optional<std::int16_t> TileOfCode(int code);

// The tile that exports as the same code as this one, if any: 15 and 16,
// 27 and 17, 29 and 18.
std::optional<std::int16_t> CodeTwin(std::int16_t tile);

// A character the game places by the top-left frame of its block.
struct GameCharacter {
    const char* name;                   // "player", "slime"
    const char* japaneseName;           // "プレイヤー", "スライム"
    std::int16_t placeTile;             // the frame to place
    std::span<const std::int16_t> otherFrames;
};

constexpr int MAX_ENEMIES = 5;
constexpr int FLOOR_CELL_X = 1;  // the cell under treasures and people
constexpr int FLOOR_CELL_Y = 1;
std::span<const std::int16_t> DefaultFloorTiles();  // grass, earth, cobblestones

// The rules, by the names the command line reports them under.
inline constexpr const char* RULE_FLOOR = "floor-at-1-1";
inline constexpr const char* RULE_ENEMY_LIMIT = "enemy-limit";
inline constexpr const char* RULE_TOP_LEFT_FRAME = "top-left-frame";
inline constexpr const char* RULE_NO_CODE = "no-code";

struct RuleFinding {
    int x;            // map column, as the editor's X label shows it
    int y;            // map row, as the Y label shows it
    const char* rule;
    std::int16_t tile;
    std::string message;
    bool operator==(const RuleFinding& other) const
    {
        return x == other.x && y == other.y && tile == other.tile && std::string_view(rule) == other.rule
            && message == other.message;
    }
};

// The language a finding's message is in: the command's own, or Japanese,
// the editor's, for those who run Tiled in it.
enum class RuleLanguage { English, Japanese };

// The findings on rows and columns 0..14, in the order the export writes the
// cells (row by row), the rules of one cell in the order above.
std::vector<RuleFinding> CheckPlacementRules(const MapGrid& cells, std::span<const std::int16_t> floorTiles,
                                             RuleLanguage language = RuleLanguage::English);

// The tile that mends a finding where the mend is plain: a frame of a
// character that is not its top-left becomes the top-left frame (15 for the
// player, 27 for the slime); a sixth or later enemy becomes the floor tile
// at (1,1) where that is floor, else tile 0; a tile at (1,1) that is not
// floor becomes tile 0. A tile without a code of its own has no mend.
std::optional<std::int16_t> MendOf(const RuleFinding& finding, const MapGrid& cells,
                                   std::span<const std::int16_t> floorTiles);
