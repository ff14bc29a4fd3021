// The blocks of a game's source file that hold its maps.
#include "game_blocks.h"

#include "file_path.h"
#include "platform.h"
#include "text_export.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

// The messages of the game's blocks, in the editor's language where it has
// them.
class GameBlocks {
    Q_DECLARE_TR_FUNCTIONS(GameBlocks)
};

namespace {

const QByteArray kBegin = QByteArrayLiteral("zelkara:begin ");
const QByteArray kEnd = QByteArrayLiteral("zelkara:end ");
const QByteArray kCodes = QByteArrayLiteral("{codes}");
const QByteArray kNumber = QByteArrayLiteral("{n}");

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// The number a line begins with, after its indent, where a space, a tab or
// the line's end follows it: a BASIC's line number.
std::optional<qint64> LeadingNumber(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    const qsizetype start = at;
    while (at < text.size() && Digit(text[at]) && at - start < 18)
        ++at;
    if (at == start || (at < text.size() && text[at] != ' ' && text[at] != '\t'))
        return std::nullopt;
    return text.sliced(start, at - start).toLongLong();
}

bool NameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A line of the file: where it starts, where its text ends and where its
// line ending ends.
struct Line {
    qsizetype start = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
};

// The line that starts at start.
Line LineFrom(const QByteArray& file, qsizetype start)
{
    const qsizetype newline = file.indexOf('\n', start);
    const qsizetype end = newline < 0 ? file.size() : newline + 1;
    qsizetype textEnd = newline < 0 ? file.size() : newline;
    if (textEnd > start && file[textEnd - 1] == '\r')
        --textEnd;
    return {start, textEnd, end};
}

// The line that holds the byte at.
Line LineAround(const QByteArray& file, qsizetype at)
{
    const qsizetype newline = file.lastIndexOf('\n', at);
    return LineFrom(file, newline < 0 ? 0 : newline + 1);
}

// The name after a marker on a line, up to the first space, and what
// follows it: None when the line holds no such marker, BadName when the
// name holds a character no block's name has (name is then what stands
// there).
enum class Marker { None, Found, BadName };
Marker MarkerOn(QByteArrayView text, const QByteArray& marker, QByteArray& name, QByteArray& after)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return Marker::None;
    qsizetype k = at + marker.size();
    const qsizetype from = k;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; };
    while (k < text.size() && !space(text[k]))
        ++k;
    if (k == from)
        return Marker::None;
    name = text.sliced(from, k - from).toByteArray();
    after = text.sliced(k).trimmed().toByteArray();
    return std::all_of(name.begin(), name.end(), NameCharacter) ? Marker::Found : Marker::BadName;
}

// A name as a message shows it: bytes that are not text, escaped.
QString Shown(const QByteArray& name)
{
    return FilePath(name).shown();
}

QString LineList(const std::vector<int>& lines)
{
    QStringList said;
    for (const int line : lines)
        said << QString::number(line);
    return said.join(QStringLiteral(", "));
}

// The template a write uses: the one given, else the block's, else none.
Result TemplateOf(const QByteArray& given, const GameBlock& block, QByteArray& used)
{
    used = !given.isEmpty() ? given : block.lineTemplate;
    if (used.isEmpty())
        used = kCodes;
    if (used.count(kCodes) != 1)
        return Result::Failure(GameBlocks::tr("the line template \"%1\" must hold {codes} once")
                                   .arg(QString::fromUtf8(used)));
    // One row, one line: rows that held line breaks would not read back.
    if (used.contains('\n') || used.contains('\r'))
        return Result::Failure(GameBlocks::tr("the line template \"%1\" holds a line break; each row is one line")
                                   .arg(FilePath(used).shown()));
    // A row's number leads its line, as a BASIC's does.
    if (used.count(kNumber) > 1 || (used.contains(kNumber) && !used.trimmed().startsWith(kNumber)))
        return Result::Failure(GameBlocks::tr("the line template \"%1\" may hold {n} once, at its start, where the "
                                              "line's number goes")
                                   .arg(FilePath(used).shown()));
    return Result::Ok();
}

// The numbers of a block's rows, checked against the template and the
// numbers the block's marker lines begin with.
Result CheckRowNumbers(const QByteArray& used, const std::optional<RowNumbers>& numbers, const GameBlock& block)
{
    const QString name = QString::fromLatin1(block.name);
    if (used.contains(kNumber) && !numbers)
        return Result::Failure(GameBlocks::tr("block %1: the line template \"%2\" holds {n}: give the rows' numbers "
                                              "(--number FIRST[,STEP])")
                                   .arg(name, FilePath(used).shown()));
    if (!numbers)
        return Result::Ok();
    if (!used.contains(kNumber))
        return Result::Failure(GameBlocks::tr("block %1: rows are numbered, but the line template \"%2\" holds no "
                                              "{n} for the number")
                                   .arg(name, FilePath(used).shown()));
    const qint64 last = numbers->first + (VIEW_CELLS - 1) * numbers->step;
    const bool afterBegin = !block.beginNumber || numbers->first > *block.beginNumber;
    const bool beforeEnd = !block.endNumber || last < *block.endNumber;
    if (!afterBegin || !beforeEnd)
        return Result::Failure(GameBlocks::tr("block %1: rows numbered %2-%3 would not lie between lines %4 and %5, "
                                              "the numbers its markers begin with")
                                   .arg(name)
                                   .arg(numbers->first)
                                   .arg(last)
                                   .arg(block.beginNumber ? QString::number(*block.beginNumber) : QStringLiteral("-"))
                                   .arg(block.endNumber ? QString::number(*block.endNumber) : QStringLiteral("-")));
    return Result::Ok();
}

// The game's file open in file, read whole.
Result ReadOpenGameFile(QFile& file, QByteArray& bytes)
{
    constexpr qint64 kLargest = 64 * 1024 * 1024;
    const auto tooLarge = [](qint64 size) {
        return Result::Failure(GameBlocks::tr("%1 bytes is far too large for a game's source file (at most %2)")
                                   .arg(size)
                                   .arg(kLargest));
    };
    const qint64 found = file.size();
    if (found > kLargest)
        return tooLarge(found);
    // Read to the size found, not to the limit, which would take a buffer
    // of the limit for a file of a few pages. A file that grew since is
    // read on to its end, or past the limit to be refused: what is written
    // back must hold all of it.
    bytes = file.read(found + 1);
    if (bytes.size() > found)
        bytes += file.read(kLargest + 1 - bytes.size());
    if (file.error() != QFileDevice::NoError)
        return Result::Failure(file.errorString());
    if (bytes.size() > kLargest)
        return tooLarge(bytes.size());
    return Result::Ok();
}

} // namespace

Result ReadGameFile(const FilePath& path, QByteArray& bytes)
{
    QFile file;
    if (Result opened = OpenRegularFile(file, path); !opened)
        return opened;
    return ReadOpenGameFile(file, bytes);
}

Result GameFileTurn::read(const FilePath& path, QByteArray& bytes, const std::function<bool()>& cancelled)
{
    constexpr int kWaitMs = 10 * 1000;
    // Another update that held the file before this one replaced it with a
    // new file: the lock taken is then on the old one, and the new one is
    // opened and waited for in its turn.
    constexpr int kTries = 100;
    for (int tries = 0; tries < kTries; ++tries) {
        m_file.close();
        if (Result opened = OpenRegularFile(m_file, path); !opened)
            return opened;
        if (Result held = WaitForExclusiveLock(m_file.handle(), kWaitMs, cancelled); !held)
            return held;
        if (PathNamesDescriptor(path, m_file.handle()))
            return ReadOpenGameFile(m_file, bytes);
    }
    m_file.close();
    return Result::Failure(GameBlocks::tr("it was replaced %1 times while this waited for its turn").arg(kTries));
}

bool IsBlockName(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 128 && NameCharacter(char(c.unicode()));
    });
}

Result FindGameBlocks(const QByteArray& file, std::vector<GameBlock>& blocks)
{
    blocks.clear();
    // Text this reader cannot take apart into lines, said as what it is.
    const bool wide = file.size() >= 4
        && ((file[0] == '\0' && file[1] != '\0' && file[2] == '\0' && file[3] != '\0')
            || (file[0] != '\0' && file[1] == '\0' && file[2] != '\0' && file[3] == '\0'));
    if (file.startsWith("\xff\xfe") || file.startsWith("\xfe\xff") || wide)
        return Result::Failure(GameBlocks::tr("it is UTF-16 text, whose markers are not found: save it as UTF-8 "
                                              "(or in the game's own 8-bit encoding)"));
    if (file.contains('\r') && !file.contains('\n'))
        return Result::Failure(GameBlocks::tr("its lines end in a carriage return alone (an old Mac's), which is "
                                              "not read: save it with LF or CR LF line ends"));
    QHash<QByteArray, std::vector<int>> begins, ends;
    QHash<QByteArray, GameBlock> found;
    std::vector<QByteArray> order;
    // Only a line holding "zelkara:" may hold a marker: the file is searched
    // for that once, and lines are counted only up to each line found.
    static const QByteArrayMatcher prefix(QByteArrayLiteral("zelkara:"));
    int number = 1;         // the number of the line that starts at counted
    qsizetype counted = 0;
    for (qsizetype at = prefix.indexIn(file); at >= 0;) {
        const Line line = LineAround(file, at);
        number += int(std::count(file.constData() + counted, file.constData() + line.start, '\n'));
        counted = line.start;
        const QByteArrayView text(file.constData() + line.start, line.textEnd - line.start);
        QByteArray name, after;
        Marker begin = MarkerOn(text, kBegin, name, after), end = Marker::None;
        if (begin == Marker::None)
            end = MarkerOn(text, kEnd, name, after);
        if (begin == Marker::BadName || end == Marker::BadName)
            return Result::Failure(GameBlocks::tr("line %1: \"%2\" is not a block's name (letters, digits, - and _, "
                                                  "then a space or the line's end)")
                                       .arg(number)
                                       .arg(Shown(name)));
        if (begin == Marker::Found) {
            if (!begins.contains(name))
                order.push_back(name);
            begins[name].push_back(number);
            GameBlock& block = found[name];
            block.name = name;
            block.beginLine = number;
            block.rowsStart = line.end;
            block.lineTemplate = after.contains(kCodes) ? after : QByteArray();
            block.beginNumber = LeadingNumber(text);
            block.lineEnd = file.mid(line.textEnd, line.end - line.textEnd);
            if (block.lineEnd.isEmpty())
                block.lineEnd = QByteArrayLiteral("\n");
        } else if (end == Marker::Found) {
            if (!begins.contains(name) && !ends.contains(name))
                order.push_back(name);
            ends[name].push_back(number);
            GameBlock& block = found[name];
            block.endLine = number;
            block.endNumber = LeadingNumber(text);
            block.rowsEnd = line.start;
        }
        at = line.end < file.size() ? prefix.indexIn(file, line.end) : -1;
    }
    for (const QByteArray& name : order) {
        const std::vector<int> b = begins.value(name), e = ends.value(name);
        const QString shown = QString::fromLatin1(name);
        if (b.size() > 1)
            return Result::Failure(GameBlocks::tr("block %1 begins more than once, at lines %2").arg(shown, LineList(b)));
        if (e.size() > 1)
            return Result::Failure(GameBlocks::tr("block %1 ends more than once, at lines %2").arg(shown, LineList(e)));
        if (b.empty())
            return Result::Failure(GameBlocks::tr("block %1 ends at line %2 and begins nowhere").arg(shown).arg(e.front()));
        if (e.empty())
            return Result::Failure(GameBlocks::tr("block %1 begins at line %2 and ends nowhere").arg(shown).arg(b.front()));
        if (e.front() < b.front())
            return Result::Failure(GameBlocks::tr("block %1 ends at line %2, before it begins at line %3")
                                       .arg(shown)
                                       .arg(e.front())
                                       .arg(b.front()));
        blocks.push_back(found.value(name));
    }
    // Blocks inside one another, or crossing, are no blocks of rows.
    std::sort(blocks.begin(), blocks.end(), [](const GameBlock& a, const GameBlock& b) { return a.beginLine < b.beginLine; });
    for (std::size_t k = 1; k < blocks.size(); ++k)
        if (blocks[k].beginLine < blocks[k - 1].endLine)
            return Result::Failure(GameBlocks::tr("block %1 (lines %2-%3) begins inside block %4 (lines %5-%6)")
                                       .arg(QString::fromLatin1(blocks[k].name))
                                       .arg(blocks[k].beginLine)
                                       .arg(blocks[k].endLine)
                                       .arg(QString::fromLatin1(blocks[k - 1].name))
                                       .arg(blocks[k - 1].beginLine)
                                       .arg(blocks[k - 1].endLine));
    return Result::Ok();
}

Result WriteGameBlocks(const QByteArray& file, const std::vector<BlockWrite>& writes, QByteArray& out,
                       std::vector<std::pair<int, int>>* lines)
{
    std::vector<GameBlock> blocks;
    if (Result r = FindGameBlocks(file, blocks); !r)
        return r;
    QSet<QByteArray> named;
    struct Replacement {
        const GameBlock* block;
        QByteArray rows;
        std::size_t write;
    };
    std::vector<Replacement> replacements;
    for (std::size_t w = 0; w < writes.size(); ++w) {
        const BlockWrite& write = writes[w];
        if (named.contains(write.name))
            return Result::Failure(GameBlocks::tr("block %1 is named twice").arg(QString::fromLatin1(write.name)));
        named.insert(write.name);
        const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const GameBlock& b) { return b.name == write.name; });
        if (block == blocks.end())
            return Result::Failure(GameBlocks::tr("no block %1: add a line holding \"zelkara:begin %1\" and one holding "
                                                  "\"zelkara:end %1\", each in a comment of the game's language")
                                       .arg(QString::fromLatin1(write.name)));
        QByteArray used;
        if (Result r = TemplateOf(write.lineTemplate, *block, used); !r)
            return r;
        if (Result r = CheckRowNumbers(used, write.numbers, *block); !r)
            return r;
        const QByteArray codes = QByteArray::fromStdString(ExportMapText(write.cells));
        QByteArray rows;
        qint64 number = write.numbers ? write.numbers->first : 0;
        for (const QByteArray& row : codes.split('\n')) {
            const QByteArray text = row.endsWith('\r') ? row.chopped(1) : row;
            if (text.isEmpty())
                continue;
            // The number first: no code holds "{codes}".
            QByteArray line = QByteArray(used).replace(kNumber, QByteArray::number(number));
            rows += line.replace(kCodes, text) + block->lineEnd;
            if (write.numbers)
                number += write.numbers->step;
        }
        // Rows that hold a marker would end or begin blocks of their own
        // the next time the file is read.
        if (rows.contains(kBegin) || rows.contains(kEnd))
            return Result::Failure(GameBlocks::tr("the line template \"%1\" would write a zelkara: marker into "
                                                  "block %2")
                                       .arg(QString::fromUtf8(used), QString::fromLatin1(write.name)));
        replacements.push_back({&*block, rows, w});
    }
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.block->beginLine < b.block->beginLine; });
    if (lines)
        lines->assign(writes.size(), {0, 0});
    out.clear();
    out.reserve(file.size() + 64 * qsizetype(writes.size()));
    qsizetype copied = 0;
    int shift = 0;  // lines the rows written so far add or take away
    for (const Replacement& r : replacements) {
        out += QByteArrayView(file.constData() + copied, r.block->rowsStart - copied);
        out += r.rows;
        copied = r.block->rowsEnd;
        const int first = r.block->beginLine + 1 + shift;
        const int rowCount = VIEW_CELLS;
        if (lines)
            (*lines)[r.write] = {first, first + rowCount - 1};
        shift += rowCount - (r.block->endLine - r.block->beginLine - 1);
    }
    out += QByteArrayView(file.constData() + copied, file.size() - copied);
    return Result::Ok();
}

Result ReadGameBlock(const QByteArray& file, const QByteArray& name, const QByteArray& lineTemplate, QByteArray& codes)
{
    std::vector<GameBlock> blocks;
    if (Result r = FindGameBlocks(file, blocks); !r)
        return r;
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const GameBlock& b) { return b.name == name; });
    if (block == blocks.end())
        return Result::Failure(GameBlocks::tr("no block %1").arg(QString::fromLatin1(name)));
    QByteArray used;
    if (Result r = TemplateOf(lineTemplate, *block, used); !r)
        return r;
    // A row's number is read past: where the template has {n}, and where
    // a row begins with a number its template cannot (one that begins with
    // neither a digit nor the codes).
    const bool numbered = used.contains(kNumber);
    if (numbered)
        used = used.trimmed().mid(kNumber.size());
    const qsizetype at = used.indexOf(kCodes);
    const QByteArray before = used.left(at).trimmed(), after = used.mid(at + kCodes.size()).trimmed();
    const bool numbersRead = numbered || (!before.isEmpty() && !Digit(before[0]));
    codes.clear();
    int number = block->beginLine + 1;
    for (qsizetype start = block->rowsStart; start < block->rowsEnd; ++number) {
        const Line line = LineFrom(file, start);
        start = line.end;
        QByteArrayView text = QByteArrayView(file.constData() + line.start, line.textEnd - line.start).trimmed();
        if (numbersRead && LeadingNumber(text))
            text = text.sliced(qsizetype(std::find_if(text.begin(), text.end(), [](char c) { return !Digit(c); }) - text.begin()))
                       .trimmed();
        if (!text.startsWith(before) || !text.endsWith(after) || text.size() < before.size() + after.size())
            return Result::Failure(GameBlocks::tr("line %1 is not of the template \"%2\"")
                                       .arg(number)
                                       .arg(QString::fromUtf8(used)));
        // The template's spaces around {codes} are no part of the codes.
        codes += text.sliced(before.size(), text.size() - before.size() - after.size()).trimmed();
        codes += "\r\n";
    }
    return Result::Ok();
}
