// The work of the subcommands.
#include "commands.h"

#include "batch.h"
#include "drawing.h"
#include "messages.h"
#include "outputs.h"
#include "platform.h"

#include "files/game_blocks.h"
#include "files/map_formats.h"
#include "files/map_io.h"
#include "files/platform.h"
#include "files/text_export.h"
#include "gui/cellframe.h"
#include "model/game_rules.h"
#include "model/map_edits.h"
#include "model/map_merge.h"
#include "model/tile_geometry.h"
#include "model/tile_names.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <optional>
#include <utility>

namespace {

// The built-in sheet as a Tiled map beside it names it.

std::vector<CellValue> CellsOutsideTheSheet(const MapGrid& cells, int tileCount)
{
    // Cells are collected top to bottom and, within a row, left to right, as column, row and
    // value. Tiles count from 0: with a tileCount of 200, value 199 is still on the sheet and 200
    // is the first to be collected.
    std::vector<CellValue> outside;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            if (cells[row][column] >= tileCount)
                outside.push_back({column, row, cells[row][column]});
    return outside;
}

// The drawing module, for a call that draws; null, with the reason said,
// where it cannot be loaded.
MapDrawing* DrawingOrSay()
{
    // The reason is printed here, so a caller that gets null only has to return kTrouble and must
    // not print a second message.
    QString why;
    MapDrawing* drawing = Drawing(why);
    if (!drawing)
        PrintError(why);
    return drawing;
}

// The --base map that codes are read over, if one is named: false, with
// the reason said, where it cannot be read.
bool ReadBaseMap(const FilePath& path, std::optional<MapGrid>& cells)
{
    // No path is a success that leaves cells unset; the callers turn an unset optional into a null
    // base pointer.
    if (path.isEmpty())
        return true;
    // The grid has to exist before ReadMap can fill it through the reference. After a failed read
    // the optional therefore still holds a value, and callers must go by the returned bool, not by
    // whether cells is set.
    cells.emplace();
    return SayRead(path.shown(), ReadMap(path, nullptr, *cells));
}

} // namespace

// Everything the whole batch shares (the output plan, the base, the sheet) is settled first, and
// trouble there ends the call before any input is read. After that each map is read by ForEachMap,
// encoded and written by the lambda, and a failure costs only that one input.
int RunConvert(const ConvertOptions& options)
{
    Outputs outputs;
    // The base and the sheet are passed along with the inputs because the call reads them too: an
    // output must not replace them.
    if (Result planned = outputs.plan(options.where, options.inputs, {options.base, options.sheet}); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    // Declared at this level because ForEachMap is given a pointer into it, which has to stay
    // valid for the whole batch.
    std::optional<MapGrid> baseCells;
    if (!ReadBaseMap(options.base, baseCells))
        return kTrouble;
    const bool tiled = options.format == MapFormat::Tmx || options.format == MapFormat::Tmj;
    TiledTileset tileset;
    QString sheetPath;
    // A Tiled map names its sheet and gives its size: the sheet is read,
    // or the built-in one goes beside the maps, drawn by the module.
    MapDrawing* drawing = nullptr;
    // Only the Tiled formats ask for the drawing module, so that the other conversions still work
    // where it cannot be loaded.
    if (tiled) {
        drawing = DrawingOrSay();
        if (!drawing)
            return kTrouble;
    }
    // useSheet fills in the image size, from which tileCount() later tells which cells lie outside
    // the sheet. Without a named sheet the tileset keeps the size it was constructed with.
    if (tiled && !options.sheet.isEmpty()) {
        if (Result loaded = drawing->useSheet(options.sheet, tileset.imageWidth, tileset.imageHeight); !loaded) {
            PrintError(loaded.message());
            return kTrouble;
        }
        // Made absolute once, as the path is later expressed relative to each output's folder,
        // which can differ from map to map. From here on an empty sheetPath stands for the
        // built-in sheet.
        sheetPath = QFileInfo(options.sheet.text()).absoluteFilePath();
    }
    const QByteArray extension = ExtensionOf(options.format).toLatin1();
    // The built-in sheet goes beside the maps that name it, encoded once.
    QByteArray sheetPng;

    Batch batch(qsizetype(options.inputs.size()));
    return ForEachMap(options.inputs, baseCells ? &*baseCells : nullptr, options.from, batch,
                      [&](const MapInput& input, const MapGrid& cells) -> Result {
        const FilePath output = outputs.pathFor(input, extension);
        if (tiled) {
            // A Tiled map names its sheet relative to itself.
            const QDir folder = outputs.toStdout() ? QDir::current() : QDir(output.folder().text());
            // For example, a sheet at /art/tiles.png and a map written into /maps/out give
            // ../../art/tiles.png. The built-in sheet is named without a folder because it is
            // written next to the map. On standard output there is no map folder, so the current
            // one is used.
            tileset.image = sheetPath.isEmpty() ? QString::fromLatin1(kBuiltInSheetName) : folder.relativeFilePath(sheetPath);
        }
        QByteArray bytes;
        // Encoding goes to memory first: a map that cannot be encoded returns here before any
        // write, and ForEachMap reports it and goes on with the next.
        if (Result encoded = EncodeMap(options.format, cells, tileset, bytes); !encoded)
            return encoded;
        if (Result written = outputs.write(input, extension, bytes); !written)
            return written;
        // The sheet comes with the map it belongs to, once that is written:
        // a refused map leaves nothing beside it. On standard output only
        // the map goes out.
        if (tiled && sheetPath.isEmpty() && !outputs.toStdout()) {
            // sheetPng is captured by reference, so the picture made for the first map serves all
            // later ones. A failure to make it fails this input only, and the next map tries again
            // as long as sheetPng is empty.
            if (sheetPng.isEmpty())
                if (Result encoded = drawing->builtInSheetPng(sheetPng); !encoded)
                    return encoded;
            if (Result written = outputs.writeBeside(output, QByteArray(kBuiltInSheetName), sheetPng); !written)
                return written;
        }
        // This comes last and only warns: the map has been handed to the outputs by then, and
        // batch.warn counts nothing, so the exit status stays as it was.
        if (tiled)
            if (const auto outside = CellsOutsideTheSheet(cells, tileset.tileCount()); !outside.empty())
                batch.warn(input, QStringLiteral("cells outside the tile sheet, which Tiled shows empty: %1")
                                      .arg(DescribeCells(outside)));
        return Result::Ok();
    }, {}, &outputs);
}

// Works in the order of RunConvert, but each output needs the drawing module, so it is loaded
// unconditionally and its absence ends the call before any map is read.
int RunRender(const RenderOptions& options)
{
    Outputs outputs;
    if (Result planned = outputs.plan(options.where, options.inputs, {options.sheet}); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    MapDrawing* drawing = DrawingOrSay();
    if (!drawing)
        return kTrouble;
    int width = 0, height = 0;
    // Called even when no sheet was named, with the empty path passed on as it is; RunConvert
    // calls it for a named sheet only. The width and height are required by the call and not used
    // afterwards.
    if (Result loaded = drawing->useSheet(options.sheet, width, height); !loaded) {
        PrintError(loaded.message());
        return kTrouble;
    }
    Batch batch(qsizetype(options.inputs.size()));
    return ForEachMap(options.inputs, nullptr, options.from, batch, [&](const MapInput& input, const MapGrid& cells) {
        QByteArray png;
        if (Result drawn = drawing->mapPng(cells, options.whole, png); !drawn)
            return drawn;
        // The result of the write is the result of the work, so a refused output makes ForEachMap
        // count this input as failed.
        return outputs.write(input, QByteArrayLiteral("png"), png);
    }, {}, &outputs);
}

namespace {

// How a report of --json or --format github names an input: its path as given, or "-".
QString JsonName(const MapInput& input)
{
    return input.isStandardInput() ? QStringLiteral("-") : input.path().text();
}

// Text in a GitHub Actions workflow command, escaped as the runner reads
// it: a message, and (with its separators) a property's value. Other
// control characters (an escape, a bell) are shown as the plain report
// shows them, never passed to the log's terminal.
QString WorkflowData(const QString& text)
{
    // One pass over the source text, so the % signs that the escapes bring in are not escaped
    // again. For example, "50%" followed by a line feed becomes "50%25%0A", and a bell (7) becomes
    // "\x07", padded to two hexadecimal digits. A tab is below 0x20 and is shown the same way, as
    // "\x09".
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '%')
            escaped += QLatin1String("%25");
        else if (u == '\r')
            escaped += QLatin1String("%0D");
        else if (u == '\n')
            escaped += QLatin1String("%0A");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            escaped += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

// How a workflow command names an input: as the plain report does, its
// bytes that are not text escaped, not turned into U+FFFD.
QString WorkflowName(const MapInput& input)
{
    return input.shown();
}

QString WorkflowProperty(const QString& text)
{
    // The order matters: WorkflowData runs first, then the separators are replaced. The other way
    // round, the % of "%3A" would itself be escaped to "%253A". For example, "a:b,c" becomes
    // "a%3Ab%2Cc".
    return WorkflowData(text).replace(QLatin1Char(':'), QLatin1String("%3A")).replace(QLatin1Char(','), QLatin1String("%2C"));
}

} // namespace

// An input that can be read is reported by the work lambda, one that cannot by the failure note,
// so the JSON report has an entry for either case. Where both flags are set, json wins over
// github, as it is tested first in both lambdas.
int RunCheck(const CheckOptions& options)
{
    Batch batch(qsizetype(options.inputs.size()), Batch::Tally::Checked);
    // The JSON report is written as it goes, an input at a time, so that a
    // batch of any length holds one map's findings at once.
    qsizetype reported = 0;
    // The first entry brings the opening of the document with it and each later one brings the
    // comma before it, so no comma is left over at the end. The counter is tested and raised in
    // the same expression; after the run it also tells whether the opening was written at all.
    auto report = [&](const QJsonObject& entry) {
        batch.print((reported++ == 0 ? QByteArrayLiteral("{\"inputs\":[\n") : QByteArrayLiteral(",\n"))
                    + QJsonDocument(entry).toJson(QJsonDocument::Compact));
    };
    const int status = ForEachMap(options.inputs, nullptr, options.from, batch, [&](const MapInput& input, const MapGrid& cells) {
        QJsonArray findings;
        // Each finding is printed or appended in the order CheckPlacementRules returned it;
        // nothing is sorted here.
        const std::vector<RuleFinding> found = CheckPlacementRules(cells, options.floorTiles, options.language);
        for (const RuleFinding& f : found) {
            const QString message = QString::fromStdString(f.message);
            if (options.json)
                findings.append(QJsonObject{{QStringLiteral("x"), f.x},
                                            {QStringLiteral("y"), f.y},
                                            {QStringLiteral("rule"), QLatin1String(f.rule)},
                                            {QStringLiteral("tile"), f.tile},
                                            {QStringLiteral("message"), message}});
            else if (options.github)
                // Joined, not through arg(): the escapes hold % signs.
                batch.print((QStringLiteral("::error file=") + WorkflowProperty(WorkflowName(input))
                             + QStringLiteral(",title=") + QLatin1String(f.rule) + QStringLiteral("::")
                             + QString::number(f.x) + QLatin1Char(',') + QString::number(f.y) + QStringLiteral(": ")
                             + WorkflowData(message) + QLatin1Char('\n'))
                                .toUtf8());
            else
                // All at once: a name may hold a % sign and a digit.
                batch.print(QStringLiteral("%1:%2:%3: %4: %5\n")
                                .arg(input.shown(), QString::number(f.x), QString::number(f.y), QLatin1String(f.rule),
                                     message)
                                .toUtf8());
        }
        if (options.json)
            report(QJsonObject{{QStringLiteral("path"), input.path().text()}, {QStringLiteral("findings"), findings}});
        // Counted once for the map, not once for each finding: a map with five findings adds one
        // to the closing line's "with findings".
        if (!found.empty())
            batch.found();
        // Findings are not a failure of the input. They reach the exit status through
        // batch.found(), which gives kFound unless some input failed, since kTrouble takes
        // precedence in Batch::finish.
        return Result::Ok();
    }, [&](const MapInput& input, const QString& reason) {
        // The plain report has no branch here because ForEachMap has already put the reason on
        // standard error through batch.failed.
        if (options.json)
            report(QJsonObject{{QStringLiteral("path"), input.path().text()}, {QStringLiteral("error"), reason}});
        else if (options.github)
            batch.print((QStringLiteral("::error file=") + WorkflowProperty(WorkflowName(input))
                         + QStringLiteral(",title=unreadable::") + WorkflowData(reason) + QLatin1Char('\n'))
                            .toUtf8());
    });
    // The brackets are closed after the whole batch, also when an interruption stopped it early,
    // so that the entries written so far still form a complete document.
    if (options.json) {
        // With no entry written, for instance when the interruption came before the first input,
        // the opening is still missing and must be printed before the closing brackets.
        if (reported == 0)
            batch.print(QByteArrayLiteral("{\"inputs\":[\n"));
        batch.print(QByteArrayLiteral("\n]}\n"));
    }
    // Passed on unchanged, as it may be 128 plus a signal's number and not only one of the three
    // usual statuses.
    return status;
}

namespace {

// The cells as render draws them with the built-in sheet, the given cells
// framed, as PNG.
Result FramedPng(const MapGrid& cells, bool whole, const std::vector<FramedCell>& framed, QByteArray& png)
{
    // Unlike DrawingOrSay this prints nothing: the reason goes back as a failure, and the caller
    // decides how to report it.
    QString why;
    MapDrawing* drawing = Drawing(why);
    if (!drawing)
        return Result::Failure(why);
    return drawing->framedPng(cells, whole, framed, png);
}


// B as render draws it, each cell that differs from A framed.
int RenderDiff(const DiffOptions& options, const MapGrid& a, const MapGrid& b)
{
    // Both maps are already read at this point. The picture counts as an output of B, so B goes
    // into the plan as its input and A as a file to keep.
    Outputs outputs;
    const MapInput& newer = options.b;
    std::vector<FilePath> kept;
    // Standard input has no path that an output could replace, so A is only listed when it is a
    // file.
    if (!options.a.isStandardInput())
        kept.push_back(options.a.path());
    if (Result planned = outputs.plan({options.render, false}, {newer}, kept); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    // The grid is indexed by row first, while a FramedCell takes the column first; swapping them
    // would frame the cell mirrored across the diagonal.
    std::vector<FramedCell> changed;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            if (a[row][column] != b[row][column])
                changed.push_back({column, row, kChangedFrame});
    QByteArray png;
    // One Result runs through both steps: the write is tried only if the drawing succeeded, and
    // whichever step failed supplies the message below.
    Result made = FramedPng(b, options.whole, changed, png);
    if (made)
        made = outputs.write(newer, QByteArrayLiteral("png"), png);
    if (!made) {
        PrintError(QStringLiteral("%1: %2").arg(newer.shown(), made.message()));
        return kTrouble;
    }
    // The status says whether the maps differ, as in the listing form. A picture that was written
    // without trouble still gives kFound when at least one cell changed.
    return a != b ? kFound : kDone;
}

} // namespace

// Reads both maps, then takes one of two ways: a picture of B with the changes framed, or a
// listing of the changed cells as text or JSON.
int RunDiff(const DiffOptions& options)
{
    const MapInput* inputs[2] = {&options.a, &options.b};
    MapGrid maps[2]{};
    // Remembered instead of returning at once, so that when both maps are unreadable both reasons
    // are printed.
    bool failed = false;
    for (int k = 0; k < 2; ++k) {
        // No format is given, so a map that comes through standard input or a named pipe is
        // recognised by its content.
        const Result read = ReadMapInput(*inputs[k], std::nullopt, nullptr, maps[k]);
        if (!SayRead(inputs[k]->shown(), read))
            failed = true;
    }
    if (failed)
        return kTrouble;
    // Kind::Beside is what the render target holds when no picture was asked for. With a picture
    // the function ends here, and neither the text nor the JSON listing is printed.
    if (options.render.kind != OutputTarget::Kind::Beside)
        return RenderDiff(options, maps[0], maps[1]);
    QJsonArray differences;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column) {
            // Widened to int, the type that both the %d conversions and the JSON values below
            // take.
            const int a = maps[0][row][column], b = maps[1][row][column];
            if (a == b)
                continue;
            // Text lines go out as they are found, while JSON is collected, since it is printed as
            // one document. A cell in column 3 of row 7 that went from 12 to 15 reads "3,7: 12 ->
            // 15".
            if (options.json)
                differences.append(QJsonObject{{QStringLiteral("x"), column},
                                               {QStringLiteral("y"), row},
                                               {QStringLiteral("old"), a},
                                               {QStringLiteral("new"), b}});
            else
                std::printf("%d,%d: %d -> %d\n", column, row, a, b);
        }
    // Printed for equal maps as well, with an empty list of differences, so a reader of the JSON
    // always gets a document from a successful comparison.
    if (options.json)
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("a"), JsonName(options.a)},
                                             {QStringLiteral("b"), JsonName(options.b)},
                                             {QStringLiteral("differences"), differences}})
                       .toJson()
                       .constData(),
                   stdout);
    return maps[0] != maps[1] ? kFound : kDone;
}

// The order is: read the maps, merge them in memory, write the merged map, write its picture, then
// report. Trouble at a step returns at once, so the report is printed only after the requested
// outputs were written without a failure.
int RunMerge(const MergeOptions& options)
{
    MergeInputs read;
    if (Result r = ReadMergeInputs(options.base, options.ours, options.theirs, options.name, read); !r) {
        PrintError(r.message());
        return kTrouble;
    }
    // Without a base MergeMaps gets a null pointer. A conflict's own base value is optional as
    // well, and the two report forms below show a missing one as null or "none".
    const MergeResult result = MergeMaps(read.hasBase ? &read.base : nullptr, read.ours, read.theirs);
    const MapGrid& merged = result.merged;
    const std::vector<MergeConflict>& conflicts = result.conflicts;
    const std::vector<RuleFinding>& fresh = result.newFindings;
    // Conflicts and new findings do not hold back the outputs: the merged map and the picture are
    // written either way, and this only decides the report's "clean" field and the exit status.
    const bool clean = result.clean();

    // The merged map and its picture are outputs of OURS, written as every
    // output is: never over BASE or THEIRS, the picture over no map of the
    // call either.
    const MapInput ours(options.ours);
    // Each call makes its own Outputs, because the map and the picture have separate targets and
    // separate lists of files to keep.
    auto writeOutput = [&](const OutputTarget& target, std::vector<FilePath> kept, const QByteArray& extension,
                           const QByteArray& bytes) -> Result {
        Outputs outputs;
        if (Result planned = outputs.plan({target, false}, {}, kept); !planned)
            return planned;
        return outputs.write(ours, extension, bytes);
    };
    // Stays empty unless a merged map is written, and is set only after that write succeeded. The
    // picture's list of kept files takes it in, so that the picture cannot replace the map this
    // same call has just made.
    FilePath mapWritten;
    if (options.output.kind != OutputTarget::Kind::Beside) {
        // The format is settled from the output's path together with the name that git gave, as
        // the output's path alone may not tell it.
        const MapFormat format = MergeFormatOf(options.output.path, options.name);
        QByteArray bytes;
        Result made = EncodeMap(format, merged, TiledTileset(), bytes);
        if (made)
            made = writeOutput(options.output, {options.base, options.theirs}, ExtensionOf(format).toLatin1(), bytes);
        if (!made) {
            PrintError(made.message());
            return kTrouble;
        }
        mapWritten = options.output.path;
    }
    if (options.render.kind != OutputTarget::Kind::Beside) {
        // Conflicts come first and findings after them, each with its own frame. A cell that is
        // both a conflict and the place of a finding is listed twice.
        std::vector<FramedCell> framed;
        for (const MergeConflict& c : conflicts)
            framed.push_back({c.x, c.y, kChangedFrame});
        for (const RuleFinding& f : fresh)
            framed.push_back({f.x, f.y, kFindingFrame});
        QByteArray png;
        Result made = FramedPng(merged, options.whole, framed, png);
        if (made)
            made = writeOutput(options.render, {options.base, options.theirs, options.ours, mapWritten},
                               QByteArrayLiteral("png"), png);
        if (!made) {
            PrintError(made.message());
            return kTrouble;
        }
    }
    // When the map or the picture goes to standard output, the report moves to standard error;
    // otherwise its lines would be mixed into the bytes of the file.
    const bool reportToError = options.output.kind == OutputTarget::Kind::StandardOutput
        || options.render.kind == OutputTarget::Kind::StandardOutput;

    // The report: each line names its map. The conflicts are of the path
    // git named, else of the map written, else of OURS, which holds them;
    // the findings are of the merged map, which without a path or an output
    // is named as the merge of the two.
    const QString writtenName = !options.name.isEmpty() ? options.name
        : options.output.kind == OutputTarget::Kind::Named ? options.output.path.shown()
                                                           : QString();
    // For example, with neither a name nor a named output, merging a.dat with b.dat reports
    // conflicts as "a.dat:3:7: ..." and findings as "a.dat+b.dat:3:7: ...". Once a name or a named
    // output is there, both kinds of line use it.
    const QString conflictName = writtenName.isEmpty() ? options.ours.shown() : writtenName;
    const QString mapName
        = writtenName.isEmpty() ? options.ours.shown() + QLatin1Char('+') + options.theirs.shown() : writtenName;
    FILE* report = reportToError ? stderr : stdout;
    if (options.json) {
        QJsonArray conflictList, findingList;
        // A default-constructed QJsonValue is null, so a conflict without a base value has "base":
        // null, which stays distinct from tile 0.
        for (const MergeConflict& c : conflicts)
            conflictList.append(QJsonObject{{QStringLiteral("x"), c.x},
                                            {QStringLiteral("y"), c.y},
                                            {QStringLiteral("base"), c.base ? QJsonValue(int(*c.base)) : QJsonValue()},
                                            {QStringLiteral("ours"), c.ours},
                                            {QStringLiteral("theirs"), c.theirs}});
        for (const RuleFinding& f : fresh)
            findingList.append(QJsonObject{{QStringLiteral("x"), f.x},
                                           {QStringLiteral("y"), f.y},
                                           {QStringLiteral("rule"), QLatin1String(f.rule)},
                                           {QStringLiteral("tile"), f.tile},
                                           {QStringLiteral("message"), QString::fromStdString(f.message)}});
        // The document has a single name field for both lists, and it holds the name used for the
        // merged map, not the one the text form gives to conflicts.
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("name"), mapName},
                                             {QStringLiteral("clean"), clean},
                                             {QStringLiteral("conflicts"), conflictList},
                                             {QStringLiteral("findings"), findingList}})
                       .toJson()
                       .constData(),
                   report);
    } else {
        // The string made by std::to_string lives until the end of the whole fprintf call, so the
        // pointer into it is valid while it is printed. Moving c_str() into a variable of its own
        // would leave it dangling.
        for (const MergeConflict& c : conflicts)
            std::fprintf(report, "%s:%d:%d: conflict: base %s, ours %d, theirs %d\n", qUtf8Printable(conflictName), c.x, c.y,
                         c.base ? std::to_string(*c.base).c_str() : "none", int(c.ours), int(c.theirs));
        for (const RuleFinding& f : fresh)
            std::fprintf(report, "%s:%d:%d: %s: %s\n", qUtf8Printable(mapName), f.x, f.y, f.rule, f.message.c_str());
    }
    return clean ? kDone : kFound;
}

namespace {

// export --check: whether each block of the game file holds its map's
// codes, read as import reads them (past the rows' numbers); nothing is
// written. 0 all fresh, 1 a block stale, 2 trouble.
int CheckGameBlocks(const ExportOptions& options, const std::vector<BlockWrite>& writes)
{
    // The game file is read once and every block is looked up in those same bytes, so all the
    // answers describe one state of the file.
    QByteArray bytes;
    std::vector<GameBlock> blocks;
    Result read = ReadGameFile(options.gameFile, bytes);
    if (read)
        read = FindGameBlocks(bytes, blocks);
    if (!read) {
        PrintError(QStringLiteral("%1: %2").arg(options.gameFile.shown(), read.message()));
        return kTrouble;
    }
    // Counts instead of stopping at the first stale block, so one run names all of them.
    int stale = 0;
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const BlockWrite& write = writes[k];
        // writes[k] belongs to options.maps[k]: RunExport adds one entry for each map in order and
        // returns before this call if it had to skip one. Code that drops or reorders entries
        // would make the messages name the wrong map.
        const QString name = QString::fromLatin1(write.name), map = options.maps[k].shown();
        // The lookup is separate from reading the codes because it tells a missing block from a
        // stale one and supplies the line number for the message.
        const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const GameBlock& b) { return b.name == write.name; });
        // A block that does not exist is trouble, not staleness, and ends the check at once with
        // kTrouble, even if stale blocks were reported before it.
        if (block == blocks.end()) {
            PrintError(QStringLiteral("%1: no block %2").arg(options.gameFile.shown(), name));
            return kTrouble;
        }
        // Rows of another template hold no codes this call can read: stale
        // as well.
        QByteArray codes;
        // The expected codes are made afresh from the map just read, and the comparison is byte
        // for byte. Only a block that is readable with this template and equal to them is passed
        // over.
        if (ReadGameBlock(bytes, write.name, write.lineTemplate, codes)
            && codes == QByteArray::fromStdString(ExportMapText(write.cells)))
            continue;
        ++stale;
        const int line = block->beginLine;
        // The text is printed through "%s" since it holds % signs from the escapes and perhaps
        // from file names. The two arg() values are filled in together, before WorkflowData
        // escapes the sentence, so no placeholder is looked for in escaped text.
        if (options.github)
            std::printf("%s", qUtf8Printable(QStringLiteral("::error file=") + WorkflowProperty(options.gameFile.shown())
                                             + QStringLiteral(",line=") + QString::number(line)
                                             + QStringLiteral(",title=stale-block::")
                                             + WorkflowData(QStringLiteral("block %1 does not hold %2 as it is now: run "
                                                                           "zelkara-cli export")
                                                                .arg(name, map))
                                             + QLatin1Char('\n')));
        else
            std::printf("%s", qUtf8Printable(QStringLiteral("%1:%2: block %3 does not hold %4 as it is now\n")
                                                 .arg(options.gameFile.shown(), QString::number(line), name, map)));
    }
    if (stale == 0)
        std::printf("%s", qUtf8Printable(QStringLiteral("%1: every block holds its map (%2)\n")
                                             .arg(options.gameFile.shown())
                                             .arg(writes.size())));
    return stale > 0 ? kFound : kDone;
}

// The block a map goes into by default: its file's name without the
// extension.
QString BlockOfFile(const FilePath& path)
{
    // completeBaseName drops only the last extension: cave_2.dat gives cave_2, but cave.2.dat
    // gives cave.2, whose dot is no character of a block's name, so the callers' IsBlockName test
    // then asks for --block.
    return QFileInfo(QFile::decodeName(path.fileName())).completeBaseName();
}

} // namespace

// Works in two phases: first every map is read and turned into a BlockWrite, then the game file is
// read, changed in memory and replaced once. A bad map is found in the first phase, while the game
// file is still untouched.
int RunExport(const ExportOptions& options)
{
    std::vector<BlockWrite> writes;
    FileSet maps;
    // Two different endings: failed means that a map or a block name could not be used and gives
    // kTrouble, while broken means that a map was read but breaks the rules under --strict and
    // gives kFound.
    bool failed = false, broken = false;
    for (const FilePath& path : options.maps) {
        BlockWrite write;
        if (!SayRead(path.shown(), ReadMap(path, nullptr, write.cells))) {
            failed = true;
            // The loop goes on after a failure so that each unusable map is named in one run;
            // nothing is written in that case, because of the test after the loop.
            continue;
        }
        const QString name = options.block.isEmpty() ? BlockOfFile(path) : options.block;
        if (!IsBlockName(name)) {
            PrintError(QStringLiteral("%1: \"%2\" is no block's name (letters, digits, - and _); name the block "
                                      "with --block")
                           .arg(path.shown(), name));
            failed = true;
            continue;
        }
        write.name = name.toLatin1();
        write.lineTemplate = options.lineTemplate;
        write.numbers = options.numbers;
        // The findings are printed and the map is still queued, so that all the maps are examined
        // before the call decides to write nothing.
        if (options.strict)
            for (const RuleFinding& f : CheckPlacementRules(write.cells, DefaultFloorTiles())) {
                std::printf("%s:%d:%d: %s: %s\n", qUtf8Printable(path.shown()), f.x, f.y, f.rule, f.message.c_str());
                broken = true;
            }
        writes.push_back(std::move(write));
        maps.add(path);
    }
    // Must come before the queue is used: past this point there is exactly one BlockWrite for each
    // of options.maps, which CheckGameBlocks relies on.
    if (failed)
        return kTrouble;
    if (options.check)
        return CheckGameBlocks(options, writes);
    if (broken) {
        PrintError(QStringLiteral("%1: nothing written: the maps break the game's rules (--strict)")
                       .arg(options.gameFile.shown()));
        return kFound;
    }
    // The game's source is no map: blocks written into one of the maps
    // would leave it neither.
    if (maps.contains(options.gameFile, StatusOf(options.gameFile))) {
        PrintError(QStringLiteral("%1: the game file is one of the maps given; nothing written")
                       .arg(options.gameFile.shown()));
        return kTrouble;
    }
    QByteArray bytes, written;
    std::vector<std::pair<int, int>> lines;
    // The file is read, changed in memory and written back whole. Another export that read the old
    // text in between would later write it back without these blocks, so the turn has to cover the
    // read and the write; a narrower scope would lose changes.
    GameFileTurn turn;  // held to the end of the write
    // The callback tells the read about an interruption. The signal is tested before the result,
    // so that the call ends with the interruption's note and 128 plus the signal, for example 130
    // for SIGINT (2), and not with a read error.
    Result made = turn.read(options.gameFile, bytes, [] { return *Interruption() != 0; });
    if (const int signal = *Interruption()) {
        PrintError(QStringLiteral("%1: %2").arg(options.gameFile.shown(), InterruptionNote()));
        return 128 + signal;
    }
    // Works from one buffer into another: if a block cannot be written, the game file has not been
    // touched, which is what the message below says.
    if (made)
        made = WriteGameBlocks(bytes, writes, written, &lines);
    if (!made) {
        PrintError(QStringLiteral("%1: %2; nothing written").arg(options.gameFile.shown(), made.message()));
        return kTrouble;
    }
    // The whole file at once, or the old one as it was; never over a map.
    WriteRules rules;
    rules.inputs = &maps;
    if (const WriteOutcome outcome = WriteWholeFile(options.gameFile, written, rules); !outcome) {
        PrintError(WriteFailure(options.gameFile, outcome));
        return kTrouble;
    }
    // lines was filled by WriteGameBlocks and is read here by the same index as writes, giving the
    // first and last line of each block. It is printed only after the file was replaced.
    for (std::size_t k = 0; k < writes.size(); ++k)
        std::printf("%s: block %s, lines %d-%d\n", qUtf8Printable(options.gameFile.shown()), writes[k].name.constData(),
                    lines[k].first, lines[k].second);
    return kDone;
}

// The reverse of RunExport for one block: it finds the block's codes in the game file, decodes
// them into a grid, and writes the grid as a map file. The output is written only after each
// earlier step has succeeded.
int RunImport(const ImportOptions& options)
{
    // The default name comes from the output, not from the game file: importing into cave.dat
    // looks for the block cave.
    const QString name = options.block.isEmpty() ? BlockOfFile(options.output) : options.block;
    if (!IsBlockName(name)) {
        PrintError(QStringLiteral("%1: \"%2\" is no block's name (letters, digits, - and _); name the block with "
                                  "--block")
                       .arg(options.output.shown(), name));
        return kTrouble;
    }
    std::optional<MapGrid> base;
    if (!ReadBaseMap(options.base, base))
        return kTrouble;
    QByteArray bytes, codes;
    MapGrid cells{};
    // read carries the first failure through the three steps; each later step runs only if the one
    // before it succeeded.
    Result read = ReadGameFile(options.gameFile, bytes);
    if (read)
        read = ReadGameBlock(bytes, name.toLatin1(), options.lineTemplate, codes);
    // The assignment inside the condition is intended: codes are decoded only after a good read,
    // and a decoding failure is wrapped so that its message names the block. Failures of the
    // earlier steps keep their own text.
    if (read && !(read = DecodeCodes(codes, base ? &*base : nullptr, cells)))
        read = Result::Failure(QStringLiteral("block %1: %2").arg(name, read.message()));
    if (!read) {
        PrintError(QStringLiteral("%1: %2").arg(options.gameFile.shown(), read.message()));
        return kTrouble;
    }
    // A code two tiles share was read as the one the game places: the
    // map's own may have been the other. Only a base tells.
    if (!base) {
        // Counts the cells of the first VIEW_CELLS rows and columns whose tile has a twin under
        // the same code; each has_value() adds 0 or 1. The result is only a note on standard
        // error, and the import goes on with the tiles as read.
        int shared = 0;
        for (int row = 0; row < VIEW_CELLS; ++row)
            for (int column = 0; column < VIEW_CELLS; ++column)
                shared += CodeTwin(cells[row][column]).has_value();
        if (shared > 0)
            PrintError(QStringLiteral("%1: block %2: %3 cells hold a code two tiles share (16, 17, 18), read as "
                                      "tiles 15, 27 and 29; give --base MAP to keep the map's own tiles there")
                           .arg(options.gameFile.shown(), name)
                           .arg(shared));
    }
    // There is no second name to fall back on here, so the output's own path is all that is given
    // to settle the format.
    const MapFormat format = MergeFormatOf(options.output, {});
    QByteArray out;
    Result made = EncodeMap(format, cells, TiledTileset(), out);
    if (!made) {
        PrintError(QStringLiteral("%1: %2").arg(options.output.shown(), made.message()));
        return kTrouble;
    }
    // The files this call has read are collected so that the write can refuse to replace them. The
    // base is added only if one was named, as an empty path is no file.
    FileSet inputs;
    inputs.add(options.gameFile);
    if (!options.base.isEmpty())
        inputs.add(options.base);
    WriteRules rules;
    // Only a pointer is stored, so inputs has to live until WriteWholeFile has returned.
    rules.inputs = &inputs;
    if (const WriteOutcome outcome = WriteWholeFile(options.output, out, rules); !outcome) {
        PrintError(WriteFailure(options.output, outcome));
        return kTrouble;
    }
    return kDone;
}

// Three stages: read and replace every map in memory, write them all, then report the counts. Any
// failure in the first stage ends the call before the second.
int RunReplace(const ReplaceOptions& options)
{
    Outputs outputs;
    // A dry run plans no outputs, and the later stages that would use them are skipped under the
    // same flag.
    if (!options.dryRun)
        if (Result planned = outputs.plan(options.where, options.inputs, {}); !planned) {
            PrintError(planned.message());
            return kTrouble;
        }
    // Every map read and replaced first: one that cannot be, and none is
    // written.
    struct Replaced {
        MapInput input;
        // The number that ReplaceTiles returned for this map, not its grid: only the encoded bytes
        // are carried on to the writing stage, and they stay empty in a dry run.
        int cells;
        QByteArray bytes;
    };
    std::vector<Replaced> replaced;
    FileSet seen;
    bool failed = false;
    for (const MapInput& input : options.inputs) {
        // Nothing has been written or staged during this stage, so an interruption can simply
        // return.
        if (const int signal = *Interruption())
            return 128 + signal;
        const FilePath& path = input.path();
        // Compared by the file's identity and not by its path, so that two spellings such as a.dat
        // and ./a.dat count as one file. It is added to seen only after a successful read, so a
        // file that fails and is named twice is reported twice.
        const FileIdentity identity = StatusOf(path).identity;
        if (seen.contains(identity))
            continue;  // named twice: replaced once
        const std::optional<MapFormat> format = FormatOfPath(path.text());
        // Refused by the format its path tells, before the file is read.
        if (format == MapFormat::Tmx || format == MapFormat::Tmj) {
            PrintError(QStringLiteral("%1: a Tiled map names its own tile sheet, which replace would not keep: "
                                      "replace tiles in Tiled, or in the map converted to dat")
                           .arg(path.shown()));
            failed = true;
            continue;
        }
        MapGrid cells{};
        if (!SayRead(path.shown(), ReadMap(path, nullptr, cells))) {
            failed = true;
            continue;
        }
        seen.add(identity);
        // ReplaceTiles changes cells in place and returns how many it replaced, so the encoding
        // has to come after this line; encoding first would write the old tiles.
        Replaced one{input, ReplaceTiles(cells, options.replacements, options.area), {}};
        if (!options.dryRun) {
            const FilePath output = outputs.pathFor(input, QByteArray());
            // With no output path the map keeps the format of its input; otherwise the output's
            // path is considered, together with the input's.
            const MapFormat written = output.isEmpty() ? *format : MergeFormatOf(output, path.text());
            if (Result encoded = EncodeMap(written, cells, TiledTileset(), one.bytes); !encoded) {
                PrintError(QStringLiteral("%1: %2").arg(path.shown(), encoded.message()));
                failed = true;
                continue;
            }
        }
        replaced.push_back(std::move(one));
    }
    if (failed) {
        PrintError(QStringLiteral("nothing written: a map could not be read"));
        return kTrouble;
    }
    if (!options.dryRun) {
        // Prints every failure in the list before it answers, so that several outputs that could
        // not be put in place are all named. An empty list counts as success.
        const auto settle = [&](const std::vector<Outputs::Settled>& settled) {
            bool whole = true;
            for (const Outputs::Settled& s : settled)
                if (!s.failure.isEmpty()) {
                    PrintError(s.failure);
                    whole = false;
                }
            return whole;
        };
        for (const Replaced& one : replaced) {
            // A write may only stage its output. If one is refused, drop() discards what is still
            // staged, so those maps keep their old content.
            if (Result written = outputs.write(one.input, QByteArray(), one.bytes); !written) {
                outputs.drop();
                PrintError(written.message());
                return kTrouble;
            }
            // Called after each write so that staged outputs are put in place as their batch
            // fills, instead of all piling up until the end.
            if (!settle(outputs.flush(false)))
                return kTrouble;
        }
        // Tested before the last flush: outputs still staged when the signal came are discarded
        // and not put in place.
        if (const int signal = *Interruption()) {
            outputs.drop();
            return 128 + signal;
        }
        // Puts the remaining staged outputs in place. The counts are printed only after this, so a
        // call that failed to place a map never reports its cells as replaced.
        if (!settle(outputs.flush(true)))
            return kTrouble;
    }
    // The report on standard output, unless the map went there.
    FILE* report = options.where.target.kind == OutputTarget::Kind::StandardOutput ? stderr : stdout;
    // Maps without a single match are still listed and counted: one map with 4 replaced cells and
    // another with 0 end in "4 cells in 2 maps".
    int total = 0;
    for (const Replaced& one : replaced) {
        std::fprintf(report, "%s: %d cells\n", qUtf8Printable(one.input.shown()), one.cells);
        total += one.cells;
    }
    std::fprintf(report, "%s", qUtf8Printable(QStringLiteral("%1 cells in %2 maps%3\n")
                                                  .arg(total)
                                                  .arg(replaced.size())
                                                  .arg(options.dryRun ? QStringLiteral(" (dry run: nothing written)")
                                                                      : QString())));
    return kDone;
}

// Each map is counted and printed on its own, while the used flags gather over all the maps and
// feed the closing line of the text report.
int RunTiles(const TilesOptions& options)
{
    constexpr int kSheetTiles = SHEET_COLUMNS * SHEET_ROWS;
    std::vector<bool> used(kSheetTiles, false);
    // Each value's name in UTF-8, made once: a map of 39 tiles is 39 lines,
    // and a thousand maps as many thousands.
    QHash<std::int16_t, QByteArray> names;
    // The reference points into the hash, and a later insertion may move its entries, so use it at
    // once and do not keep it across another call.
    const auto nameOf = [&](std::int16_t value) -> const QByteArray& {
        auto found = names.find(value);
        if (found == names.end())
            found = names.insert(value, QByteArray::fromStdString(TileName(value)));
        return *found;
    };
    // The JSON array is written a map at a time, as check's report is.
    if (options.json)
        std::printf("[");
    bool failed = false;
    qsizetype listed = 0;
    for (const MapInput& input : options.inputs) {
        if (const int signal = *Interruption())
            return 128 + signal;
        MapGrid cells{};
        // The reason goes to standard error and the report simply has no entry for this input; the
        // others are still listed, and the status becomes kTrouble at the end.
        if (!SayRead(input.shown(), ReadMapInput(input, std::nullopt, nullptr, cells))) {
            failed = true;
            continue;
        }
        // The same grid is counted twice, once over the whole map and once over the game's block.
        // The loop below relies on both counts being in ascending order of value.
        const TileCounts counts = CountTiles(cells, kWholeMap), block = CountTiles(cells, kGameBlock);
        QJsonObject whole, inBlock;
        // A map's lines made in one buffer and written at once.
        QByteArray lines;
        const auto number = [&lines](int value) {
            // An int of 32 bits needs at most 11 characters with its sign, so to_chars cannot run
            // out of room and its error code is not looked at.
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            lines.append(digits, end - digits);
        };
        if (!options.json)
            lines += input.shown().toUtf8() + ":\n";
        // Walks the two counts side by side instead of searching for each value. With 2, 5 and 9
        // on the map and only 5 in the block, the iterator waits at 5 while 2 gets 0, matches at
        // 5, and moves to the end for 9, which gets 0 again.
        auto inTheBlock = block.begin();
        for (const auto& [value, n] : counts) {
            while (inTheBlock != block.end() && inTheBlock->first < value)
                ++inTheBlock;
            const int b = inTheBlock != block.end() && inTheBlock->first == value ? inTheBlock->second : 0;
            // A map may hold values that are not on the sheet. They are listed like the others but
            // must not be used as an index into used.
            if (value >= 0 && value < kSheetTiles)
                used[std::size_t(value)] = true;
            if (options.json) {
                // Object keys are text and QJsonObject keeps them sorted as text, so "10" comes
                // before "2" in the output, unlike the numeric order of the text form.
                whole.insert(QString::number(value), n);
                // Values that do not occur in the block are left out of its object, while the text
                // form prints them as 0.
                if (b > 0)
                    inBlock.insert(QString::number(value), b);
            } else {
                lines += "  ";
                number(value);
                lines += ' ' + nameOf(value) + ": ";
                number(n);
                lines += " cells, ";
                number(b);
                lines += " in the block\n";
            }
        }
        // In JSON mode the buffer is empty and this writes nothing.
        std::fwrite(lines.constData(), 1, std::size_t(lines.size()), stdout);
        // The comma depends on the entries already printed, not on the position of the input, so
        // an unreadable first map leaves no comma at the start of the array.
        if (options.json)
            std::printf("%s\n%s", listed++ > 0 ? "," : "",
                        QJsonDocument(QJsonObject{{QStringLiteral("name"), JsonName(input)},
                                                  {QStringLiteral("tiles"), whole},
                                                  {QStringLiteral("block"), inBlock}})
                            .toJson(QJsonDocument::Compact)
                            .constData());
    }
    if (options.json) {
        std::printf("\n]\n");
    } else {
        QStringList unused;
        // Goes through the sheet in order, so the unused tiles are listed by ascending number,
        // each with its name.
        for (int tile = 0; tile < kSheetTiles; ++tile)
            if (!used[std::size_t(tile)])
                unused << QStringLiteral("%1 %2").arg(tile).arg(QString::fromStdString(TileName(std::int16_t(tile))));
        std::printf("%s", qUtf8Printable(QStringLiteral("unused by these maps: %1\n")
                                             .arg(unused.isEmpty() ? QStringLiteral("none") : unused.join(QStringLiteral(", ")))));
    }
    return failed ? kTrouble : kDone;
}

namespace {

// Parses a subcommand's arguments and runs its work.
template <typename Options>
int ParseAndRun(QStringList arguments, std::optional<int> (*parse)(const QStringList&, Options&),
                int (*run)(const Options&))
{
    // Options is deduced from both function pointers at once, so a parser paired with the work of
    // another subcommand does not compile.
    Options options;
    // A value from the parser means that the call ends here with that status and the work is not
    // started; no value means that options is filled in.
    if (const std::optional<int> status = parse(arguments, options))
        return *status;
    // The options hold what the work needs: the words go before it starts,
    // so that a batch of many operands keeps them once, not twice.
    arguments = QStringList();
    return run(options);
}

} // namespace

int Convert(QStringList arguments)
{
    // Moved, not copied: QStringList shares its data, so a copy left in this function would keep
    // all the words in memory during the run, even after ParseAndRun has cleared its own. The same
    // holds for the subcommands below.
    return ParseAndRun(std::move(arguments), ParseConvert, RunConvert);
}

int Render(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseRender, RunRender);
}

int Check(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseCheck, RunCheck);
}

int Diff(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseDiff, RunDiff);
}

int Export(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseExport, RunExport);
}

int Import(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseImport, RunImport);
}

int Merge(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseMerge, RunMerge);
}

int Replace(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseReplace, RunReplace);
}

int Tiles(QStringList arguments)
{
    return ParseAndRun(std::move(arguments), ParseTiles, RunTiles);
}
