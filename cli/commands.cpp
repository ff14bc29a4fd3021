// The work of the subcommands.
#include "commands.h"

#include "batch.h"
#include "messages.h"
#include "outputs.h"
#include "platform.h"

#include "files/map_io.h"
#include "files/platform.h"
#include "gui/copyblock.h"
#include "gui/loadpicture.h"
#include "gui/pluginpaths.h"
#include "gui/tilesheet.h"
#include "model/game_rules.h"
#include "model/map_merge.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <optional>
#include <utility>

namespace {

// The built-in sheet as a Tiled map beside it names it.
const QByteArray kSheetPng = QByteArrayLiteral("zelkara-sheet.png");
constexpr int kPngQuality = 80;

// The picture as PNG, checked whole: a picture that could not be made (no
// memory for it) or an encoder that failed gives the reason and no bytes,
// so that no output is written from it.
Result EncodePng(const QImage& image, QByteArray& bytes)
{
    bytes.clear();
    if (image.isNull())
        return Result::Failure(QStringLiteral("not enough memory to draw the map"));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG quality sets zlib's effort. Its default compresses hard for
    // little gain on tile maps; this one writes 8-bit maps still well under
    // half of what tmxrasterizer writes, several times faster.
    writer.setQuality(kPngQuality);
    bool written = false;
    {
        const QuietStandardError quiet;  // libpng's own words on a failure
        written = writer.write(image);
    }
    if (!written || bytes.isEmpty()) {
        const QString reason = writer.errorString();
        bytes.clear();
        return Result::Failure(QStringLiteral("cannot make the PNG picture: %1").arg(reason));
    }
    return Result::Ok();
}

// The tile sheet of --sheet: any format Qt reads.
Result LoadSheet(const FilePath& path, QImage& sheet)
{
    const QuietStandardError quiet;
    if (Result loaded = ReadPictureFile(path, sheet); !loaded)
        return Result::Failure(QStringLiteral("%1: %2").arg(path.shown(), loaded.message()));
    return Result::Ok();
}

std::vector<CellValue> CellsOutsideTheSheet(const MapGrid& cells, int tileCount)
{
    std::vector<CellValue> outside;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            if (cells[row][column] >= tileCount)
                outside.push_back({column, row, cells[row][column]});
    return outside;
}

// Maps drawn as the editor's view shows them: the top-left 15 x 15 cells,
// or the whole map.
class MapPicture {
public:
    MapPicture(const QImage& sheet, bool whole) : m_side(whole ? MAP_SIDE : VIEW_CELLS)
    {
        // The sheet as the palette holds it, so that every copy is the
        // editor's. A sheet of at most 255 colours is drawn in 8 bits a
        // pixel, with the same copies: the same pixels, and a quarter of the
        // data to compress.
        const QSize paletteSize(PALETTE_WIDTH, PALETTE_HEIGHT);
        m_source = IndexedPaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
        m_background = uint(m_source.colorCount() - 1);  // the last colour of the table
        if (m_source.isNull()) {
            m_source = PaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
            m_background = DEFAULT_BACKGROUND;
        }
    }

    int side() const { return m_side; }

    // Draws the cells into image, made the first time; a picture there was
    // no memory for is refused.
    Result draw(const MapGrid& cells, QImage& image) const
    {
        if (m_source.isNull())
            return Result::Failure(QStringLiteral("not enough memory to draw the map"));
        if (image.isNull()) {
            image = QImage(m_side * TILE_PX, m_side * TILE_PX, m_source.format());
            if (image.isNull())
                return Result::Failure(QStringLiteral("not enough memory to draw the map"));
            image.setColorTable(m_source.colorTable());
        }
        DrawCells(image, cells, 0, 0, m_side, m_side, m_source, m_background);
        return Result::Ok();
    }

private:
    int m_side;
    QImage m_source;
    uint m_background;
};

// The frame of a changed cell: its two outer rings of pixels magenta, the
// next black, so that it shows on a tile of any colour.
constexpr QRgb kFrameOuter = qRgb(255, 0, 255);
constexpr QRgb kFrameInner = qRgb(0, 0, 0);

void FrameCell(QImage& image, int column, int row, QRgb outer = kFrameOuter)
{
    const QRect cell(column * TILE_PX, row * TILE_PX, TILE_PX, TILE_PX);
    for (const auto& [ring, colour] : {std::pair{cell, outer}, std::pair{cell.adjusted(1, 1, -1, -1), outer},
                                       std::pair{cell.adjusted(2, 2, -2, -2), kFrameInner}})
        for (int k = 0; k < ring.width(); ++k) {
            image.setPixel(ring.left() + k, ring.top(), colour);
            image.setPixel(ring.left() + k, ring.bottom(), colour);
            image.setPixel(ring.left(), ring.top() + k, colour);
            image.setPixel(ring.right(), ring.top() + k, colour);
        }
}

} // namespace

int RunConvert(const ConvertOptions& options)
{
    Outputs outputs;
    if (Result planned = outputs.plan(options.where, options.inputs, {options.base, options.sheet}); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    std::optional<MapGrid> baseCells;
    if (!options.base.isEmpty()) {
        baseCells.emplace();
        if (Result read = ReadMap(options.base, nullptr, *baseCells); !read) {
            PrintError(QStringLiteral("%1: %2").arg(options.base.shown(), read.message()));
            return kTrouble;
        }
    }
    const bool tiled = options.format == MapFormat::Tmx || options.format == MapFormat::Tmj;
    TiledTileset tileset;
    QString sheetPath;
    // The built-in sheet is a bitmap and goes out as PNG, both Qt Gui's own
    // formats: no image plugin needs to be looked for.
    std::optional<PluginPathsAside> pluginsAside;
    if (tiled && !options.sheet.isEmpty()) {
        QImage sheet;
        if (Result loaded = LoadSheet(options.sheet, sheet); !loaded) {
            PrintError(loaded.message());
            return kTrouble;
        }
        sheetPath = QFileInfo(options.sheet.text()).absoluteFilePath();
        tileset.imageWidth = sheet.width();
        tileset.imageHeight = sheet.height();
    } else if (tiled) {
        pluginsAside.emplace();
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
            tileset.image = sheetPath.isEmpty() ? QString::fromLatin1(kSheetPng) : folder.relativeFilePath(sheetPath);
        }
        QByteArray bytes;
        if (Result encoded = EncodeMap(options.format, cells, tileset, bytes); !encoded)
            return encoded;
        if (Result written = outputs.write(input, extension, bytes); !written)
            return written;
        // The sheet comes with the map it belongs to, once that is written:
        // a refused map leaves nothing beside it. On standard output only
        // the map goes out.
        if (tiled && sheetPath.isEmpty() && !outputs.toStdout()) {
            if (sheetPng.isEmpty())
                if (Result encoded = EncodePng(BuiltInTileSheet(), sheetPng); !encoded)
                    return encoded;
            if (Result written = outputs.writeBeside(output, kSheetPng, sheetPng); !written)
                return written;
        }
        if (tiled)
            if (const auto outside = CellsOutsideTheSheet(cells, tileset.tileCount()); !outside.empty())
                batch.warn(input, QStringLiteral("cells outside the tile sheet, which Tiled shows empty: %1")
                                      .arg(DescribeCells(outside)));
        return Result::Ok();
    });
}

int RunRender(const RenderOptions& options)
{
    Outputs outputs;
    if (Result planned = outputs.plan(options.where, options.inputs, {options.sheet}); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    QImage sheet;
    std::optional<PluginPathsAside> pluginsAside;
    if (!options.sheet.isEmpty()) {
        if (Result loaded = LoadSheet(options.sheet, sheet); !loaded) {
            PrintError(loaded.message());
            return kTrouble;
        }
    } else {
        pluginsAside.emplace();  // the built-in bitmap in, PNG out: Qt Gui's own
        sheet = BuiltInTileSheet();
    }
    const MapPicture picture(sheet, options.whole);
    Batch batch(qsizetype(options.inputs.size()));
    QImage image;
    return ForEachMap(options.inputs, nullptr, options.from, batch, [&](const MapInput& input, const MapGrid& cells) {
        QByteArray png;
        if (Result drawn = picture.draw(cells, image); !drawn)
            return drawn;
        if (Result encoded = EncodePng(image, png); !encoded)
            return encoded;
        return outputs.write(input, QByteArrayLiteral("png"), png);
    });
}

int RunCheck(const CheckOptions& options)
{
    Batch batch(qsizetype(options.inputs.size()), Batch::Tally::Checked);
    // The JSON report is written as it goes, an input at a time, so that a
    // batch of any length holds one map's findings at once.
    qsizetype reported = 0;
    auto report = [&](const QJsonObject& entry) {
        batch.print((reported++ == 0 ? QByteArrayLiteral("{\"inputs\":[\n") : QByteArrayLiteral(",\n"))
                    + QJsonDocument(entry).toJson(QJsonDocument::Compact));
    };
    const int status = ForEachMap(options.inputs, nullptr, options.from, batch, [&](const MapInput& input, const MapGrid& cells) {
        QJsonArray findings;
        const std::vector<RuleFinding> found = CheckPlacementRules(cells, options.floorTiles);
        for (const RuleFinding& f : found) {
            const QString message = QString::fromStdString(f.message);
            if (options.json)
                findings.append(QJsonObject{{QStringLiteral("x"), f.x},
                                            {QStringLiteral("y"), f.y},
                                            {QStringLiteral("rule"), QLatin1String(f.rule)},
                                            {QStringLiteral("tile"), f.tile},
                                            {QStringLiteral("message"), message}});
            else
                batch.print(QStringLiteral("%1:%2:%3: %4: %5\n")
                                .arg(input.shown())
                                .arg(f.x)
                                .arg(f.y)
                                .arg(QLatin1String(f.rule), message)
                                .toUtf8());
        }
        if (options.json)
            report(QJsonObject{{QStringLiteral("path"), input.path().text()}, {QStringLiteral("findings"), findings}});
        if (!found.empty())
            batch.found();
        return Result::Ok();
    }, [&](const MapInput& input, const QString& reason) {
        if (options.json)
            report(QJsonObject{{QStringLiteral("path"), input.path().text()}, {QStringLiteral("error"), reason}});
    });
    if (options.json) {
        if (reported == 0)
            batch.print(QByteArrayLiteral("{\"inputs\":[\n"));
        batch.print(QByteArrayLiteral("\n]}\n"));
    }
    return status;
}

namespace {

// A cell to frame in a picture, and the frame's colour.
struct FramedCell {
    int column;
    int row;
    QRgb colour;
};

// The cells as render draws them with the built-in sheet, the given cells
// framed (those outside the picture left out), as PNG.
Result FramedPng(const MapGrid& cells, bool whole, const std::vector<FramedCell>& framed, QByteArray& png)
{
    const PluginPathsAside pluginsAside;  // the built-in bitmap in, PNG out: Qt Gui's own
    const MapPicture picture(BuiltInTileSheet(), whole);
    QImage image;
    if (Result drawn = picture.draw(cells, image); !drawn)
        return drawn;
    image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.isNull())
        for (const FramedCell& f : framed)
            if (f.column < picture.side() && f.row < picture.side())
                FrameCell(image, f.column, f.row, f.colour);
    return EncodePng(image, png);
}

// B as render draws it, each cell that differs from A framed.
int RenderDiff(const DiffOptions& options, const MapGrid& a, const MapGrid& b)
{
    Outputs outputs;
    const MapInput newer(options.b);
    if (Result planned = outputs.plan({options.render, false}, {newer}, {options.a}); !planned) {
        PrintError(planned.message());
        return kTrouble;
    }
    std::vector<FramedCell> changed;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column)
            if (a[row][column] != b[row][column])
                changed.push_back({column, row, kFrameOuter});
    QByteArray png;
    Result made = FramedPng(b, options.whole, changed, png);
    if (made)
        made = outputs.write(newer, QByteArrayLiteral("png"), png);
    if (!made) {
        PrintError(QStringLiteral("%1: %2").arg(newer.shown(), made.message()));
        return kTrouble;
    }
    return a != b ? kFound : kDone;
}

} // namespace

int RunDiff(const DiffOptions& options)
{
    const FilePath paths[2] = {options.a, options.b};
    MapGrid maps[2]{};
    bool failed = false;
    for (int k = 0; k < 2; ++k)
        if (Result read = ReadMap(paths[k], nullptr, maps[k]); !read) {
            PrintError(QStringLiteral("%1: %2").arg(paths[k].shown(), read.message()));
            failed = true;
        }
    if (failed)
        return kTrouble;
    if (options.render.kind != OutputTarget::Kind::Beside)
        return RenderDiff(options, maps[0], maps[1]);
    QJsonArray differences;
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column) {
            const int a = maps[0][row][column], b = maps[1][row][column];
            if (a == b)
                continue;
            if (options.json)
                differences.append(QJsonObject{{QStringLiteral("x"), column},
                                               {QStringLiteral("y"), row},
                                               {QStringLiteral("old"), a},
                                               {QStringLiteral("new"), b}});
            else
                std::printf("%d,%d: %d -> %d\n", column, row, a, b);
        }
    if (options.json)
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("a"), paths[0].text()},
                                             {QStringLiteral("b"), paths[1].text()},
                                             {QStringLiteral("differences"), differences}})
                       .toJson()
                       .constData(),
                   stdout);
    return maps[0] != maps[1] ? kFound : kDone;
}

namespace {

// The frame of a cell of a finding the merge brought.
constexpr QRgb kFindingFrame = qRgb(255, 220, 0);

} // namespace

int RunMerge(const MergeOptions& options)
{
    // An input's format by its name, else by --name's, else a map file.
    const auto formatOf = [&](const FilePath& path) {
        if (const std::optional<MapFormat> format = FormatOfPath(path.text()))
            return *format;
        return FormatOfPath(options.name).value_or(MapFormat::Dat);
    };
    MergeInputs read;
    if (Result r = ReadMergeInputs(options.base, options.ours, options.theirs, options.name, read); !r) {
        PrintError(r.message());
        return kTrouble;
    }
    const MergeResult result = MergeMaps(read.hasBase ? &read.base : nullptr, read.ours, read.theirs);
    const MapGrid& merged = result.merged;
    const std::vector<MergeConflict>& conflicts = result.conflicts;
    const std::vector<RuleFinding>& fresh = result.newFindings;
    const bool clean = result.clean();

    // The merged map, written whole; never over BASE or THEIRS.
    FileSet inputs;
    inputs.add(options.base);
    inputs.add(options.theirs);
    FileSet written;
    WriteRules rules;
    rules.inputs = &inputs;
    rules.written = &written;
    rules.cancelled = [] { return *Interruption() != 0; };
    const bool reportToError = options.output.kind == OutputTarget::Kind::StandardOutput
        || options.render.kind == OutputTarget::Kind::StandardOutput;
    if (options.output.kind != OutputTarget::Kind::Beside) {
        const FilePath& out = options.output.path;
        const MapFormat format = options.output.kind == OutputTarget::Kind::Named ? formatOf(out)
                                                                                  : FormatOfPath(options.name).value_or(MapFormat::Dat);
        TiledTileset tileset;
        tileset.image = QString::fromLatin1(kSheetPng);
        QByteArray bytes;
        Result made = EncodeMap(format, merged, tileset, bytes);
        if (made)
            made = options.output.kind == OutputTarget::Kind::StandardOutput ? WriteStandardOutput(bytes)
                                                                             : WriteOutput(out, bytes, rules);
        if (!made) {
            PrintError(made.message());
            return kTrouble;
        }
    }
    if (options.render.kind != OutputTarget::Kind::Beside) {
        std::vector<FramedCell> framed;
        for (const MergeConflict& c : conflicts)
            framed.push_back({c.x, c.y, kFrameOuter});
        for (const RuleFinding& f : fresh)
            framed.push_back({f.x, f.y, kFindingFrame});
        QByteArray png;
        Result made = FramedPng(merged, options.whole, framed, png);
        if (made) {
            inputs.add(options.ours);  // a picture replaces no map of the call
            made = options.render.kind == OutputTarget::Kind::StandardOutput ? WriteStandardOutput(png)
                                                                             : WriteOutput(options.render.path, png, rules);
        }
        if (!made) {
            PrintError(made.message());
            return kTrouble;
        }
    }

    // The report.
    const QString mapName = !options.name.isEmpty() ? options.name
        : options.output.kind == OutputTarget::Kind::Named ? options.output.path.shown()
                                                           : options.ours.shown();
    FILE* report = reportToError ? stderr : stdout;
    if (options.json) {
        QJsonArray conflictList, findingList;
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
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("clean"), clean},
                                             {QStringLiteral("conflicts"), conflictList},
                                             {QStringLiteral("findings"), findingList}})
                       .toJson()
                       .constData(),
                   report);
    } else {
        for (const MergeConflict& c : conflicts)
            std::fprintf(report, "%d,%d: conflict: base %s, ours %d, theirs %d\n", c.x, c.y,
                         c.base ? std::to_string(*c.base).c_str() : "none", int(c.ours), int(c.theirs));
        for (const RuleFinding& f : fresh)
            std::fprintf(report, "%s:%d:%d: %s: %s\n", qUtf8Printable(mapName), f.x, f.y, f.rule, f.message.c_str());
    }
    return clean ? kDone : kFound;
}

namespace {

// Parses a subcommand's arguments and runs its work.
template <typename Options>
int ParseAndRun(const QStringList& arguments, std::optional<int> (*parse)(const QStringList&, Options&),
                int (*run)(const Options&))
{
    Options options;
    if (const std::optional<int> status = parse(arguments, options))
        return *status;
    return run(options);
}

} // namespace

int Convert(const QStringList& arguments)
{
    return ParseAndRun(arguments, ParseConvert, RunConvert);
}

int Render(const QStringList& arguments)
{
    return ParseAndRun(arguments, ParseRender, RunRender);
}

int Check(const QStringList& arguments)
{
    return ParseAndRun(arguments, ParseCheck, RunCheck);
}

int Diff(const QStringList& arguments)
{
    return ParseAndRun(arguments, ParseDiff, RunDiff);
}

int Merge(const QStringList& arguments)
{
    return ParseAndRun(arguments, ParseMerge, RunMerge);
}
