// Format names, the game's codes and CSV.
#include "map_formats.h"

#include "text_export.h"

#include "model/game_rules.h"

#include <QCoreApplication>
#include <QList>

// The messages of the codes and CSV, in the editor's language where it has them.
class MapFormats {
    Q_DECLARE_TR_FUNCTIONS(MapFormats)
};

#include <array>
#include <algorithm>
#include <charconv>

std::optional<MapFormat> FormatOfPath(const QString& path)
{
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    if (!path.contains(QLatin1Char('.')))
        return std::nullopt;
    if (suffix == QLatin1String("dat"))
        return MapFormat::Dat;
    if (suffix == QLatin1String("txt"))
        return MapFormat::Codes;
    if (suffix == QLatin1String("tmx"))
        return MapFormat::Tmx;
    if (suffix == QLatin1String("tmj") || suffix == QLatin1String("json"))
        return MapFormat::Tmj;
    if (suffix == QLatin1String("csv"))
        return MapFormat::Csv;
    return std::nullopt;
}

QString ExtensionOf(MapFormat format)
{
    switch (format) {
    case MapFormat::Dat: return QStringLiteral("dat");
    case MapFormat::Codes: return QStringLiteral("txt");
    case MapFormat::Tmx: return QStringLiteral("tmx");
    case MapFormat::Tmj: return QStringLiteral("tmj");
    case MapFormat::Csv: return QStringLiteral("csv");
    }
    return {};
}

QString DescribeCells(const std::vector<CellValue>& cells)
{
    constexpr std::size_t kNamed = 3;
    QStringList named;
    for (std::size_t k = 0; k < cells.size() && k < kNamed; ++k)
        named << QStringLiteral("(%1,%2) %3").arg(cells[k].x).arg(cells[k].y).arg(cells[k].value);
    QString text = named.join(QStringLiteral(", "));
    if (cells.size() > kNamed)
        text += MapFormats::tr(" and %1 more").arg(cells.size() - kNamed);
    return text;
}

namespace {

// The lines of a text, without their line ends (LF or CR LF); a last line
// end is not the start of another line. At most limit + 1 lines are taken:
// one more than a map has is enough to refuse the text.
QList<QByteArrayView> Lines(QByteArrayView text, qsizetype limit)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size() && lines.size() <= limit) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
        start = end + 1;
    }
    return lines;
}

std::optional<int> Integer(QByteArrayView text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.isEmpty())
        return std::nullopt;
    return value;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The field of a CSV line from start as maps have it, a minus sign perhaps
// and up to six digits up to the comma or the line's end, read in one pass:
// its value, with end at the comma or the line's end. Nothing for any other
// field, which Integer then reads.
std::optional<int> PlainField(QByteArrayView line, qsizetype start, qsizetype& end)
{
    const char* at = line.data() + start;
    const char* const stop = line.data() + line.size();
    const bool negative = at < stop && *at == '-';
    if (negative)
        ++at;
    const char* const digits = at;
    int value = 0;
    while (at < stop && at - digits < 6 && IsDigit(*at))
        value = value * 10 + (*at++ - '0');
    if (at == digits || (at < stop && *at != ','))
        return std::nullopt;
    end = at - line.data();
    return negative ? -value : value;
}

// The value of one code as the export writes codes: two digits ("01" up),
// or the shortest decimal form of a value outside 0..99 (no leading zero, a
// minus sign for a negative one), always at least two characters.
std::optional<int> CodeValue(QByteArrayView code)
{
    if (code.size() < 2)
        return std::nullopt;
    const bool negative = code[0] == '-';
    const QByteArrayView digits = negative ? code.sliced(1) : code;
    for (char c : digits)
        if (!IsDigit(c))
            return std::nullopt;
    // The export writes no code "00" and no leading zero in a longer number.
    if (digits.isEmpty() || (digits[0] == '0' && (negative || code.size() > 2 || digits[1] == '0')))
        return std::nullopt;
    const std::optional<int> value = digits.size() <= 6 ? Integer(code) : std::nullopt;
    if (!value || *value < -32768 || *value > 32767 || (negative && *value == 0)
        || (!negative && code.size() > 2 && *value < 100))
        return std::nullopt;
    return value;
}

// ways[i][k]: the number of ways (capped at 2) to split the first i
// characters of a line into k codes, k up to most; a code is 2 to 6
// characters long.
using CodeWays = std::vector<std::vector<std::uint8_t>>;

CodeWays WaysToSplit(QByteArrayView line, int most)
{
    const qsizetype n = line.size();
    CodeWays ways(n + 1, std::vector<std::uint8_t>(std::size_t(most) + 1));
    ways[0][0] = 1;
    for (qsizetype i = 2; i <= n; ++i)
        for (qsizetype len = 2; len <= 6 && len <= i; ++len)
            if (CodeValue(line.sliced(i - len, len)))
                for (int k = 1; k <= most; ++k)
                    ways[i][k] = std::uint8_t(std::min(2, ways[i][k] + ways[i - len][k - 1]));
    return ways;
}

// The values of the one way the line splits into count codes.
template <typename Values>
void WalkBack(QByteArrayView line, const CodeWays& ways, int count, Values& values)
{
    qsizetype i = line.size();
    for (int k = count; k > 0; --k) {
        for (qsizetype len = 2; len <= 6 && len <= i; ++len) {
            const std::optional<int> value = CodeValue(line.sliced(i - len, len));
            if (value && ways[i - len][k - 1] > 0) {
                values[k - 1] = *value;
                i -= len;
                break;
            }
        }
    }
}

// How a line splits into VIEW_CELLS codes: the codes, or how many splits
// exist (0, or 2 for more than one).
struct Split {
    std::array<int, VIEW_CELLS> values{};
    int count = 0;
};

Split SplitCodes(QByteArrayView line)
{
    const CodeWays ways = WaysToSplit(line, VIEW_CELLS);
    Split split;
    split.count = ways[line.size()][VIEW_CELLS];
    if (split.count == 1)
        WalkBack(line, ways, VIEW_CELLS, split.values);
    return split;
}

// The tile of a code read with nothing under it: two digits are a code of
// the game's own where there is one.
std::int16_t TileOfValue(int value)
{
    if (value >= 0 && value <= 99)
        if (const std::optional<std::int16_t> own = TileOfCode(value))
            return *own;
    return std::int16_t(value);
}

// The longest code, "-32768", fifteen times.
constexpr qsizetype kLongestCodesLine = VIEW_CELLS * 6;

// A field of a text for a message: printable as it is, any control
// character (a NUL, a lone CR) as \xHH, at most 20 bytes.
QString Shown(QByteArrayView field)
{
    QByteArray shown;
    for (char c : field.first(std::min<qsizetype>(field.size(), 20))) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            shown += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            shown += c;
    }
    return QString::fromUtf8(shown);
}

std::string BaseLine(const MapGrid& base, int row)
{
    std::string line;
    for (int column = 0; column < VIEW_CELLS; ++column)
        line += TextExportCode(base[row][column]);
    return line;
}

} // namespace

Result DecodeCodes(QByteArrayView text, const MapGrid* base, MapGrid& cells)
{
    const QList<QByteArrayView> lines = Lines(text, VIEW_CELLS);
    if (lines.size() > VIEW_CELLS)
        return Result::Failure(MapFormats::tr("more than %1 lines, where the codes of a "
                                                                         "map are %1 lines")
                                   .arg(VIEW_CELLS));
    if (lines.size() != VIEW_CELLS)
        return Result::Failure(MapFormats::tr("%1 lines, where the codes of a map are %2 lines")
                                   .arg(lines.size())
                                   .arg(VIEW_CELLS));
    MapGrid read = base ? *base : MapGrid{};
    for (int row = 0; row < VIEW_CELLS; ++row) {
        const QByteArrayView line = lines[row];
        // Long numbers side by side can split more than one way; the line the
        // base itself exports to is read as the base's row.
        if (base && line == QByteArrayView(BaseLine(*base, row))) {
            std::copy_n((*base)[row].begin(), VIEW_CELLS, read[row].begin());
            continue;
        }
        // A longer line is no line of codes, and splitting it would take
        // memory in proportion to its length.
        if (line.size() > kLongestCodesLine)
            return Result::Failure(MapFormats::tr("line %1: %2 characters, longer than any "
                                                                             "line of codes (at most %3)")
                                       .arg(row + 1)
                                       .arg(line.size())
                                       .arg(kLongestCodesLine));
        const Split split = SplitCodes(line);
        if (split.count != 1)
            return Result::Failure(
                MapFormats::tr("line %1: %2").arg(row + 1).arg(split.count == 0
                        ? MapFormats::tr("cannot be read as %1 codes").arg(VIEW_CELLS)
                        : MapFormats::tr("splits into %1 codes in more than one way").arg(VIEW_CELLS)));
        for (int column = 0; column < VIEW_CELLS; ++column) {
            std::int16_t tile = TileOfValue(split.values[column]);
            // Where the base holds the other tile of a shared code, it stays.
            if (base && CodeTwin(tile) == (*base)[row][column])
                tile = (*base)[row][column];
            read[row][column] = tile;
        }
    }
    cells = read;
    return Result::Ok();
}

Result DecodeCodesPiece(QByteArrayView text, Stamp& piece)
{
    const QList<QByteArrayView> lines = Lines(text.trimmed(), MAP_SIDE);
    if (lines.isEmpty())
        return Result::Failure(MapFormats::tr("no codes"));
    if (lines.size() > MAP_SIDE)
        return Result::Failure(MapFormats::tr("more than %1 lines, where a map has %1 rows").arg(MAP_SIDE));
    // The widths every line splits into in exactly one way.
    std::vector<bool> widths(std::size_t(MAP_SIDE) + 1, true);
    widths[0] = false;
    std::vector<CodeWays> ways;
    ways.reserve(std::size_t(lines.size()));
    for (qsizetype row = 0; row < lines.size(); ++row) {
        const QByteArrayView line = lines[row];
        if (line.size() > MAP_SIDE * 6)
            return Result::Failure(MapFormats::tr("line %1: %2 characters, longer than any row of codes (at most %3)")
                                       .arg(row + 1)
                                       .arg(line.size())
                                       .arg(MAP_SIDE * 6));
        ways.push_back(WaysToSplit(line, MAP_SIDE));
        bool any = false;
        for (int k = 1; k <= MAP_SIDE; ++k) {
            any = any || ways.back()[line.size()][k] > 0;
            widths[k] = widths[k] && ways.back()[line.size()][k] == 1;
        }
        if (!any)
            return Result::Failure(MapFormats::tr("line %1: cannot be read as 1 to %2 codes").arg(row + 1).arg(MAP_SIDE));
    }
    std::vector<int> candidates;
    for (int k = 1; k <= MAP_SIDE; ++k)
        if (widths[k])
            candidates.push_back(k);
    // Where the lines read more than one way, the one of two characters a
    // code is what the game's tiles are.
    if (candidates.size() > 1) {
        const auto twoEach = std::find_if(candidates.begin(), candidates.end(), [&](int k) {
            return std::all_of(lines.begin(), lines.end(), [k](QByteArrayView line) { return line.size() == 2 * k; });
        });
        if (twoEach != candidates.end())
            candidates = {*twoEach};
    }
    if (candidates.size() != 1)
        return Result::Failure(candidates.empty()
                                   ? MapFormats::tr("the lines do not read as rows of the same number of codes")
                                   : MapFormats::tr("the lines read as rows of codes in more than one way"));
    const int width = candidates.front();
    Stamp read{int(lines.size()), width, std::vector<std::int16_t>(std::size_t(width) * std::size_t(lines.size())), {}};
    std::vector<int> values(std::size_t(width), 0);
    for (int row = 0; row < read.height; ++row) {
        WalkBack(lines[row], ways[std::size_t(row)], width, values);
        for (int column = 0; column < width; ++column)
            read.tiles[read.index(row, column)] = TileOfValue(values[std::size_t(column)]);
    }
    piece = std::move(read);
    return Result::Ok();
}

QByteArray EncodeCsv(const MapGrid& cells)
{
    // At most 7 characters a cell ("-32768,"), written in place.
    QByteArray text(MAP_SIDE * MAP_SIDE * 7, Qt::Uninitialized);
    char* out = text.data();
    char* const end = out + text.size();
    for (const auto& row : cells) {
        for (int column = 0; column < MAP_SIDE; ++column) {
            out = std::to_chars(out, end, int(row[column])).ptr;
            *out++ = column + 1 < MAP_SIDE ? ',' : '\n';
        }
    }
    text.truncate(out - text.data());
    return text;
}

Result DecodeCsv(QByteArrayView text, MapGrid& cells)
{
    if (text.isEmpty())
        return Result::Failure(MapFormats::tr("the file is empty: a map's CSV has a line "
                                                                         "of numbers at least"));
    if (text.startsWith("\xEF\xBB\xBF"))
        return Result::Failure(MapFormats::tr("line 1 starts with a byte order mark (BOM, "
                                                                         "EF BB BF); save the CSV without one"));
    const QList<QByteArrayView> lines = Lines(text, MAP_SIDE);
    for (qsizetype row = 0; row < lines.size(); ++row) {
        if (lines[row].contains('\r'))
            return Result::Failure(MapFormats::tr("line %1: a carriage return without a line "
                                                                             "feed; lines end in LF or CR LF")
                                       .arg(row + 1));
        if (lines[row].trimmed().isEmpty())
            return Result::Failure(MapFormats::tr("line %1 is blank; every line of a map's "
                                                                             "CSV holds its numbers")
                                       .arg(row + 1));
    }
    if (lines.size() > MAP_SIDE)
        return Result::Failure(MapFormats::tr("line %1: a map has at most %2 lines")
                                   .arg(MAP_SIDE + 1)
                                   .arg(MAP_SIDE));
    MapGrid read{};
    qsizetype firstColumns = 0;
    for (qsizetype row = 0; row < lines.size(); ++row) {
        qsizetype column = 0;
        for (qsizetype start = 0; start <= lines[row].size(); ++column) {
            if (column == MAP_SIDE)
                return Result::Failure(MapFormats::tr("line %1, column %2: a map has at most %3 columns")
                                           .arg(row + 1)
                                           .arg(MAP_SIDE + 1)
                                           .arg(MAP_SIDE));
            const QByteArrayView line = lines[row];
            qsizetype end = -1;
            std::optional<int> value = PlainField(line, start, end);
            QByteArrayView field = value ? line.sliced(start, end - start) : QByteArrayView();
            if (!value) {
                // Blanks around it, or no number: read with care, for the reason.
                end = line.indexOf(',', start);
                if (end < 0)
                    end = line.size();
                field = line.sliced(start, end - start).trimmed();
                value = Integer(field);
            }
            if (!value || *value < -32768 || *value > 32767)
                return Result::Failure(MapFormats::tr("line %1, column %2: \"%3\" is not a tile "
                                                                                 "number in -32768..32767")
                                           .arg(row + 1)
                                           .arg(column + 1)
                                           .arg(Shown(field)));
            read[row][column] = std::int16_t(*value);
            start = end + 1;
        }
        // Every row as long as the first: a shorter one is a file cut short
        // or a row lost, which would otherwise read as empty cells.
        if (row == 0)
            firstColumns = column;
        else if (column != firstColumns)
            return Result::Failure(MapFormats::tr("line %1 has %2 numbers, where line 1 has %3; every line of a "
                                                  "map's CSV has as many")
                                       .arg(row + 1)
                                       .arg(column)
                                       .arg(firstColumns));
    }
    cells = read;
    return Result::Ok();
}
