// The blocks of a game's source file that hold its maps: a block begins at
// a line holding "zelkara:begin NAME" and ends at one holding
// "zelkara:end NAME", in whatever comment the game's language uses. Between
// them are the map's 15 rows of codes, each inside a line template where
// {codes} stands for the row ("DATA \"{codes}\""), the begin marker's own
// when it carries one after NAME, and {n}, where it stands, for the row's
// line number ("{n} DATA \"{codes}\"", for a BASIC that numbers its lines). Everything else in the file is bytes
// left as they are: its encoding, its line endings, its byte-order mark.
#pragma once

#include "file_path.h"
#include "result.h"

#include "model/editor_state.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The game's source file, read whole: a regular file, of a size a source
// file has (at most 64 MiB).
Result ReadGameFile(const FilePath& path, QByteArray& bytes);

// The game's file read for an update, and held until the update is over:
// every update of ours waits for its turn on the file (an exclusive lock
// while it reads, puts its rows in and saves the file whole), so that two
// at once, such as two maps exported by a parallel build or the window's
// and a script's, neither write over the rows the other put in. The turn
// ends when the holder goes. Waiting is bounded: another holder that does
// not finish in 10 seconds, or cancelled saying so, is a failure.
class GameFileTurn {
public:
    Result read(const FilePath& path, QByteArray& bytes, const std::function<bool()>& cancelled = {});

private:
    QFile m_file;  // the lock is on it while it is open
};

// A block's name: letters, digits, '-' and '_'.
bool IsBlockName(const QString& name);

// A block found: its lines (1-based) and what its begin marker says.
struct GameBlock {
    QByteArray name;
    int beginLine = 0;
    int endLine = 0;
    qsizetype rowsStart = 0;  // where the line after the begin marker's starts
    qsizetype rowsEnd = 0;    // where the end marker's line starts
    QByteArray lineTemplate;  // the begin marker's, if it carries one; else empty
    QByteArray lineEnd;       // the begin marker's line ending: "\r\n" or "\n"
    // The numbers the marker lines begin with, where they do (a BASIC's
    // "100 ' zelkara:begin castle").
    std::optional<qint64> beginNumber;
    std::optional<qint64> endNumber;
};

// The line numbers of a block's rows: the first row's, and the step to the
// next.
struct RowNumbers {
    qint64 first = 0;
    qint64 step = 10;
};

// The blocks of the file, each checked: a marker missing, repeated or out
// of order, or an end before its begin, is refused naming the lines.
Result FindGameBlocks(const QByteArray& file, std::vector<GameBlock>& blocks);

// A map written into a block, with the template given (empty: the block's
// own, else the bare codes).
struct BlockWrite {
    QByteArray name;
    MapGrid cells{};
    QByteArray lineTemplate;
    std::optional<RowNumbers> numbers;  // for a template's {n}
};

// The file with each block's lines replaced by its map's 15 rows of codes,
// every other byte as it was. Refused: a block named twice, a block the
// file lacks, a template without {codes}; a template with {n} and no
// numbers, numbers and no {n}, and numbers that would not lie strictly
// between the numbers the block's marker lines begin with. lines gets, per write, the first
// and last line the rows now take.
Result WriteGameBlocks(const QByteArray& file, const std::vector<BlockWrite>& writes, QByteArray& out,
                       std::vector<std::pair<int, int>>* lines = nullptr);

// The codes of a block read back, the template's text around {codes} taken
// off each line, as the game's codes text (15 lines, CR LF).
Result ReadGameBlock(const QByteArray& file, const QByteArray& name, const QByteArray& lineTemplate,
                     QByteArray& codes);
