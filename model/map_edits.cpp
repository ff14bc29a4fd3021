// The writes of the ways of changing cells.
#include "map_edits.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <utility>

namespace {

bool InMap(int row, int column)
{
    return row >= 0 && row < MAP_SIDE && column >= 0 && column < MAP_SIDE;
}

// The pen's squares, each in the order it is written. The order decides which
// cells of a square that crosses the last row or column get painted, so these
// lists are kept exactly as they are.
struct PenStep {
    int dr;  // rows down from the cursor
    int dc;  // columns right of it
};
constexpr PenStep kPen1[] = {{0, 0}};
// With the cursor on the last row, {0, 0} is painted and {1, 1} falls outside, which ends the
// stroke: the cell to the right, though inside the map, stays as it was.
constexpr PenStep kPen2[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
constexpr PenStep kPen3[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 2}, {2, 1}};
// Column by column, unlike the smaller pens. On the last column with room below, the first four
// steps paint a strip of four cells before {0, 1} ends the stroke.
constexpr PenStep kPen4[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                             {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};

// A size without a list gives an empty span, so PenWrites returns no writes. The spans refer to
// constant arrays and outlive the call.
std::span<const PenStep> PenSteps(std::int16_t penSize)
{
    switch (penSize) {
    case 1: return kPen1;
    case 2: return kPen2;
    case 3: return kPen3;
    case 4: return kPen4;
    default: return {};
    }
}

} // namespace

// Both corners belong to the rectangle, hence the + 1, and they may come in either order: rows 7
// and 3 give row 3 and height 5, and the same cell twice gives 1 x 1.
CellRect RectBetween(int row1, int column1, int row2, int column2)
{
    return {std::min(row1, row2), std::min(column1, column2), std::abs(row2 - row1) + 1, std::abs(column2 - column1) + 1};
}

// Copies only the part of rect inside the map, row by row. A rect at row -2 with height 5 gives
// top 0 and bottom 3, so the stamp is 3 high and its first row is map row 0, not the rect's own
// first row.
Stamp TakeStamp(const MapGrid& cells, CellRect rect)
{
    const int top = std::max(rect.row, 0), left = std::max(rect.column, 0);
    const int bottom = std::min(rect.row + rect.height, MAP_SIDE), right = std::min(rect.column + rect.width, MAP_SIDE);
    Stamp stamp;
    // Returned before any size is set, and needed because a negative difference would become a
    // huge count in reserve.
    if (bottom <= top || right <= left)
        return stamp;
    stamp.height = bottom - top;
    stamp.width = right - left;
    stamp.tiles.reserve(std::size_t(stamp.height) * std::size_t(stamp.width));
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            stamp.tiles.push_back(cells[row][column]);
    return stamp;
}

std::vector<CellWrite> PenWrites(const EditorState& state)
{
    std::vector<CellWrite> writes;
    const MapCell cursor = CursorCell(state);
    for (const PenStep& s : PenSteps(state.PenSize)) {
        const int row = cursor.row + s.dr;
        const int column = cursor.column + s.dc;
        // Leaves the loop rather than skipping the cell: the steps after the first one outside are
        // dropped even where they lie inside the map.
        if (!InMap(row, column))
            break;
        writes.push_back({std::int16_t(row), std::int16_t(column), state.SelectedTile});
    }
    return writes;
}

// Nothing is clipped here, so the scroll offsets must keep the block in the map. At the largest
// offset, 5, the last row written is 5 + 14 = 19.
std::vector<CellWrite> FillWrites(const EditorState& state)
{
    std::vector<CellWrite> writes;
    writes.reserve(VIEW_CELLS * VIEW_CELLS);
    for (int i = 0; i < VIEW_CELLS; ++i)
        for (int j = 0; j < VIEW_CELLS; ++j)
            writes.push_back({std::int16_t(state.ScrollY + i), std::int16_t(state.ScrollX + j), state.SelectedTile});
    return writes;
}

// Clips cell by cell, so a stamp hanging over an edge keeps its alignment: placed at row -1, its
// row 1 lands on map row 0. Holes give no write and leave the map's tile showing.
std::vector<CellWrite> StampWrites(const Stamp& stamp, int row, int column)
{
    std::vector<CellWrite> writes;
    writes.reserve(stamp.tiles.size());
    for (int r = 0; r < stamp.height; ++r)
        for (int c = 0; c < stamp.width; ++c)
            if (InMap(row + r, column + c) && !stamp.hole(r, c))
                writes.push_back({std::int16_t(row + r), std::int16_t(column + c), stamp.at(r, c)});
    return writes;
}

// Clears to tile 0. Parts outside the map are passed over, and a width or height of 0 or less
// gives no writes.
std::vector<CellWrite> ClearWrites(CellRect rect)
{
    std::vector<CellWrite> writes;
    for (int r = 0; r < rect.height; ++r)
        for (int c = 0; c < rect.width; ++c)
            if (InMap(rect.row + r, rect.column + c))
                writes.push_back({std::int16_t(rect.row + r), std::int16_t(rect.column + c), 0});
    return writes;
}

// Spreads from the start cell through side neighbours holding the same old tile, never diagonally
// and never past the visible block. The grid is only read; the caller makes the writes.
std::vector<CellWrite> FloodWrites(const EditorState& state, int row, int column, std::int16_t tile)
{
    auto inView = [&](int r, int c) {
        return r >= state.ScrollY && r < state.ScrollY + VIEW_CELLS && c >= state.ScrollX
            && c < state.ScrollX + VIEW_CELLS && InMap(r, c);
    };
    std::vector<CellWrite> writes;
    // The view test comes first because it guards the index into MapCells. A start cell that
    // already holds the tile has nothing to change.
    if (!inView(row, column) || state.MapCells[row][column] == tile)
        return writes;
    const std::int16_t old = state.MapCells[row][column];
    // Indexed from the view's corner, not the map's: with ScrollY 5, map row 7 is row 2 here.
    // Since the grid keeps its old tiles during the search, this alone stops it going round in
    // circles.
    std::array<std::array<bool, VIEW_CELLS>, VIEW_CELLS> seen{};
    std::vector<std::pair<int, int>> todo{{row, column}};
    seen[row - state.ScrollY][column - state.ScrollX] = true;
    while (!todo.empty()) {
        const auto [r, c] = todo.back();
        todo.pop_back();
        writes.push_back({std::int16_t(r), std::int16_t(c), tile});
        for (const auto& [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            const int nr = r + dr, nc = c + dc;
            if (inView(nr, nc) && !seen[nr - state.ScrollY][nc - state.ScrollX] && state.MapCells[nr][nc] == old) {
                // Marked when queued, not when taken out; otherwise two neighbours could queue the
                // same cell and it would be written twice.
                seen[nr - state.ScrollY][nc - state.ScrollX] = true;
                todo.push_back({nr, nc});
            }
        }
    }
    return writes;
}

std::vector<CellWrite> WholeGrid(const MapGrid& cells)
{
    std::vector<CellWrite> writes;
    writes.reserve(MAP_SIDE * MAP_SIDE);
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            writes.push_back({std::int16_t(row), std::int16_t(column), cells[row][column]});
    return writes;
}

namespace {

// The part of area inside the map: rows [top, bottom), columns [left, right).
struct Clipped {
    int top, bottom, left, right;
};

// Both ends are clamped, so an area wholly outside collapses to nothing: row 150 with height 10
// gives top and bottom 101. The loops over the result then do not run.
Clipped InsideTheMap(CellRect area)
{
    return {std::clamp(area.row, 0, MAP_SIDE), std::clamp(area.row + area.height, 0, MAP_SIDE),
            std::clamp(area.column, 0, MAP_SIDE), std::clamp(area.column + area.width, 0, MAP_SIDE)};
}

// What each of the values a replacement can name becomes: the sheet's
// tiles and a little past them; any other value stays.
class Replacement {
public:
    // Begins with every value standing for itself, then overrides the named ones. Each value is
    // looked up once, so replacements do not chain: with 1 to 2 and 2 to 3, a 1 becomes 2, and two
    // tiles can be swapped.
    explicit Replacement(const TileReplacements& replacements)
    {
        for (int v = 0; v < kValues; ++v)
            m_to[std::size_t(v)] = std::int16_t(v);
        for (const auto& [from, to] : replacements)
            if (from >= 0 && from < kValues)
                m_to[std::size_t(from)] = to;
    }
    // The value v becomes.
    std::int16_t of(std::int16_t v) const { return v >= 0 && v < kValues ? m_to[std::size_t(v)] : v; }

private:
    static constexpr int kValues = 256;
    std::array<std::int16_t, kValues> m_to{};
};

} // namespace

// Lists only the cells whose value would differ, leaving the grid untouched. ReplaceTiles makes
// the same replacement in place.
std::vector<CellWrite> ReplaceWrites(const MapGrid& cells, const TileReplacements& replacements, CellRect area)
{
    std::vector<CellWrite> writes;
    const Replacement replacement(replacements);
    const Clipped in = InsideTheMap(area);
    for (int row = in.top; row < in.bottom; ++row)
        for (int column = in.left; column < in.right; ++column)
            if (const std::int16_t to = replacement.of(cells[row][column]); to != cells[row][column])
                writes.push_back({std::int16_t(row), std::int16_t(column), to});
    return writes;
}

// Returns how many cells took a different value; a tile replaced by itself is not counted.
int ReplaceTiles(MapGrid& cells, const TileReplacements& replacements, CellRect area)
{
    const Replacement replacement(replacements);
    const Clipped in = InsideTheMap(area);
    int changed = 0;
    for (int row = in.top; row < in.bottom; ++row)
        for (int column = in.left; column < in.right; ++column) {
            std::int16_t& cell = cells[row][column];
            const std::int16_t to = replacement.of(cell);
            changed += to != cell;
            cell = to;
        }
    return changed;
}

int CountTile(const MapGrid& cells, std::int16_t tile, CellRect area)
{
    const Clipped in = InsideTheMap(area);
    int count = 0;
    for (int row = in.top; row < in.bottom; ++row)
        for (int column = in.left; column < in.right; ++column)
            count += cells[row][column] == tile;
    return count;
}

TileCounts CountTiles(const MapGrid& cells, CellRect area)
{
    // The sheet's values counted in four tallies taken in turns, so that a
    // run of one tile is no chain of increments of one counter; any other
    // value goes to the last slot, and is looked for again only if one came.
    constexpr std::size_t kOther = 256;
    std::array<std::array<int, kOther + 1>, 4> tallies{};
    const Clipped in = InsideTheMap(area);
    // The unsigned cast sends negative values to the last slot as well: -1 becomes 65535, which is
    // past 255.
    const auto slot = [](std::int16_t v) {
        const auto u = std::size_t(std::uint16_t(v));
        return u < kOther ? u : kOther;
    };
    for (int row = in.top; row < in.bottom; ++row) {
        const std::int16_t* cell = cells[row].data() + in.left;
        const int n = in.right - in.left;
        int c = 0;
        for (; c + 4 <= n; c += 4) {
            ++tallies[0][slot(cell[c])];
            ++tallies[1][slot(cell[c + 1])];
            ++tallies[2][slot(cell[c + 2])];
            ++tallies[3][slot(cell[c + 3])];
        }
        // The one to three cells left over from the groups of four: a row of 15 takes three groups
        // and leaves 3.
        for (; c < n; ++c)
            ++tallies[0][slot(cell[c])];
    }
    std::array<int, kOther + 1> small{};
    for (std::size_t v = 0; v <= kOther; ++v)
        small[v] = tallies[0][v] + tallies[1][v] + tallies[2][v] + tallies[3][v];
    std::vector<std::int16_t> others;
    if (small[kOther] > 0)
        for (int row = in.top; row < in.bottom; ++row)
            for (int column = in.left; column < in.right; ++column)
                if (slot(cells[row][column]) == kOther)
                    others.push_back(cells[row][column]);
    // Puts equal values side by side, which the merging below relies on, since it compares only
    // with the last entry.
    std::sort(others.begin(), others.end());
    TileCounts counts;
    // Negatives, then 0 to 255, then the larger values, so the result is in ascending order with
    // one entry for each value present.
    for (const std::int16_t v : others)
        if (v < 0) {
            if (!counts.empty() && counts.back().first == v)
                ++counts.back().second;
            else
                counts.emplace_back(v, 1);
        }
    for (int v = 0; v < 256; ++v)
        if (small[std::size_t(v)] > 0)
            counts.emplace_back(std::int16_t(v), small[std::size_t(v)]);
    // The last entry so far is at most 255, so the first large value starts an entry of its own.
    for (const std::int16_t v : others)
        if (v >= 256) {
            if (!counts.empty() && counts.back().first == v)
                ++counts.back().second;
            else
                counts.emplace_back(v, 1);
        }
    return counts;
}
