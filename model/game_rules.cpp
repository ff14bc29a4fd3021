// The game's tile meanings and placement rules.
#include "game_rules.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::int16_t kFloorTiles[] = {0, 1, 2};
constexpr std::int16_t kPlayerFrames[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
// Two columns of the three-column sheet: 27 and 28, then 30 and 31, down to 36 and 37. 29 is
// absent because it is HAMMER_TILE, and 27 because it is the tile to place.
constexpr std::int16_t kSlimeFrames[] = {28, 30, 31, 33, 34, 36, 37};
constexpr GameCharacter kCharacters[] = {
    {"player", "プレイヤー", PLAYER_TILE, kPlayerFrames},
    {"slime", "スライム", ENEMY_TILE, kSlimeFrames},
};

// The codes after the plain tiles' 1..16, in order.
constexpr std::int16_t kCodedTiles[] = {ENEMY_TILE, HAMMER_TILE};

// The character for which tile is a frame other than the one to place, or null. A character's
// placeTile is not in its otherFrames, so a correctly placed 15 or 27 gives null. The pointer is
// into a constant table and stays valid.
const GameCharacter* FrameOf(std::int16_t tile)
{
    for (const GameCharacter& c : kCharacters)
        if (std::ranges::find(c.otherFrames, tile) != c.otherFrames.end())
            return &c;
    return nullptr;
}

std::string Joined(std::span<const std::int16_t> tiles)
{
    std::string text;
    for (std::int16_t t : tiles)
        text += (text.empty() ? "" : ", ") + std::to_string(t);
    return text;
}

} // namespace

// Rules are compared by their text, not by pointer, so a finding built elsewhere with an equal
// name is mended too. A rule not handled here gives no mend.
std::optional<std::int16_t> MendOf(const RuleFinding& finding, const MapGrid& cells,
                                   std::span<const std::int16_t> floorTiles)
{
    const std::string_view rule = finding.rule;
    if (rule == RULE_FLOOR)
        return std::int16_t(0);
    if (rule == RULE_ENEMY_LIMIT) {
        // Read from the grid as passed in: if (1,1) has been mended since the check, the new tile
        // counts. If (1,1) itself holds an enemy and 27 is not in floorTiles, the mend is tile 0.
        const std::int16_t under = cells[FLOOR_CELL_Y][FLOOR_CELL_X];
        return std::ranges::find(floorTiles, under) != floorTiles.end() ? under : std::int16_t(0);
    }
    if (rule == RULE_TOP_LEFT_FRAME)
        if (const GameCharacter* character = FrameOf(finding.tile))
            return character->placeTile;
    return std::nullopt;
}

// Position in kCodedTiles decides the code: 27 at index 0 gives 15 + 2 + 0 = 17, and 29 at index 1
// gives 18. Reordering that table changes the codes.
std::optional<int> OwnCode(std::int16_t tile)
{
    if (tile >= 0 && tile <= LAST_PLAIN_TILE)
        return tile + 1;
    for (std::size_t k = 0; k < std::size(kCodedTiles); ++k)
        if (kCodedTiles[k] == tile)
            return LAST_PLAIN_TILE + 2 + int(k);
    return std::nullopt;
}

// The inverse of OwnCode, so both must change together.
std::optional<std::int16_t> TileOfCode(int code)
{
    if (code >= 1 && code <= LAST_PLAIN_TILE + 1)
        return std::int16_t(code - 1);
    // Code 18 gives index 1, the hammer. Code 0 or below gives a negative index, and 19 gives 2,
    // past the table; both end in nullopt.
    const int k = code - (LAST_PLAIN_TILE + 2);
    if (k >= 0 && k < int(std::size(kCodedTiles)))
        return kCodedTiles[k];
    return std::nullopt;
}

std::optional<std::int16_t> CodeTwin(std::int16_t tile)
{
    // A tile with a code of its own shares it with the tile whose decimal
    // number is that code; a tile without one, with the tile of its number.
    if (const std::optional<int> code = OwnCode(tile)) {
        // The code must name a different tile that exports as its plain number. Tile 15 has code
        // 16 and tile 16 has no code, so 16 is its twin; tile 0 has code 1, but tile 1 exports as
        // 2, so there is none.
        if (*code == tile || *code > 32767 || OwnCode(std::int16_t(*code)))
            return std::nullopt;
        return std::int16_t(*code);
    }
    // The other direction: tile 17 has no code and exports as 17, which is the enemy's code, so
    // its twin is 27.
    if (const std::optional<std::int16_t> owner = TileOfCode(tile); owner && *owner != tile)
        return owner;
    return std::nullopt;
}

std::span<const std::int16_t> DefaultFloorTiles()
{
    return kFloorTiles;
}

std::vector<RuleFinding> CheckPlacementRules(const MapGrid& cells, std::span<const std::int16_t> floorTiles,
                                             RuleLanguage language)
{
    const bool japanese = language == RuleLanguage::Japanese;
    std::vector<RuleFinding> findings;
    // Runs over the whole scan, so the first five enemies in row order pass and each later one is
    // reported with its own ordinal.
    int enemies = 0;
    for (int y = 0; y < VIEW_CELLS; ++y) {
        for (int x = 0; x < VIEW_CELLS; ++x) {
            const std::int16_t tile = cells[y][x];
            // The tile's number is spelt out only in a finding: most cells have none.
            const auto number = [tile] { return std::to_string(tile); };
            auto report = [&](const char* rule, std::string message) {
                findings.push_back({x, y, rule, tile, std::move(message)});
            };
            // Tested apart from the rules below, so one cell can give several findings: with the
            // default floor, tile 16 at (1,1) breaks this rule and the frame rule.
            if (x == FLOOR_CELL_X && y == FLOOR_CELL_Y && std::ranges::find(floorTiles, tile) == floorTiles.end())
                report(RULE_FLOOR, japanese ? "タイル " + number() + " は宝や人の下になる所にあります。ここに置けるのは床 ("
                                                  + Joined(floorTiles) + ") だけです"
                                            : "tile " + number() + " lies under treasures and people; only floor ("
                                                  + Joined(floorTiles) + ") belongs here");
            // The count goes up only when the tile is an enemy, since && skips its right side
            // otherwise.
            if (tile == ENEMY_TILE && ++enemies > MAX_ENEMIES)
                report(RULE_ENEMY_LIMIT, japanese ? std::to_string(enemies) + " 体目の敵です。敵は "
                                                        + std::to_string(MAX_ENEMIES) + " 体までです"
                                                  : "enemy " + std::to_string(enemies) + " of at most "
                                                        + std::to_string(MAX_ENEMIES));
            // The other frames have no code either; the else keeps such a tile to the one finding
            // that says what to place instead.
            if (const GameCharacter* character = FrameOf(tile))
                report(RULE_TOP_LEFT_FRAME, japanese ? "タイル " + number() + " は" + character->japaneseName
                                                           + "の絵の一部です。左上のタイル "
                                                           + std::to_string(character->placeTile) + " を置いてください"
                                                     : "tile " + number() + " is a frame of the " + character->name
                                                           + "; place its top-left frame, tile "
                                                           + std::to_string(character->placeTile));
            else if (!OwnCode(tile))
                report(RULE_NO_CODE, japanese ? "タイル " + number() + " にはゲームのコードがありません。ゲームには \""
                                                    + number() + "\" が渡ります"
                                              : "tile " + number() + " has no code of its own; the game receives \""
                                                    + number() + "\"");
        }
    }
    return findings;
}
