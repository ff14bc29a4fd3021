// The subcommands: convert, render, check, diff.
#include "commands.h"

#include "batch.h"

#include "files/map_io.h"
#include "files/regular_file.h"
#include "model/game_rules.h"
#include "ui/copyblock.h"
#include "ui/loadpicture.h"
#include "ui/tilesheet.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

constexpr int kFound = 1;
constexpr int kTrouble = 2;

const QString kSheetPng = QStringLiteral("zelkara-sheet.png");
constexpr int kPngQuality = 80;

// One parser a subcommand: its options, its help, its usage errors.
class Parser {
public:
    Parser(const QString& name, const QString& description, const QString& positional)
        : m_name(name), m_positional(positional)
    {
        m_parser.setApplicationDescription(description);
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        m_parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")});
    }

    QCommandLineParser& parser() { return m_parser; }

    // Parses; an empty optional means: return this status now.
    std::optional<int> parse(const QStringList& arguments, qsizetype minInputs, qsizetype maxInputs = -1)
    {
        if (!m_parser.parse(arguments))
            return usageError(m_parser.errorText());
        if (m_parser.isSet(QStringLiteral("help"))) {
            std::fputs(qUtf8Printable(help()), stdout);
            return 0;
        }
        const qsizetype inputs = m_parser.positionalArguments().size();
        if (inputs < minInputs || (maxInputs >= 0 && inputs > maxInputs))
            return usageError(minInputs == maxInputs ? QStringLiteral("%1 takes %2 inputs").arg(m_name).arg(minInputs)
                                                     : QStringLiteral("no input given"));
        return std::nullopt;
    }

    int usageError(const QString& message) const
    {
        PrintError(message);
        std::fprintf(stderr, "Try 'zelkara-cli %s --help'.\n", qUtf8Printable(m_name));
        return kTrouble;
    }

    QString help() const
    {
        QString text = m_parser.helpText();
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        return QStringLiteral("Usage: zelkara-cli %1 [options] %2").arg(m_name, m_positional) + text.mid(end);
    }

private:
    QString m_name;
    QString m_positional;
    QCommandLineParser m_parser;
};

const QCommandLineOption kOutput({QStringLiteral("o"), QStringLiteral("output")},
                                 QStringLiteral("Where the output goes: - for standard output (one input), a "
                                                "file (one input), or a folder (an existing one, or any path "
                                                "ending in /). Without it, each output goes beside its input."),
                                 QStringLiteral("OUT"));
const QCommandLineOption kSheet(QStringLiteral("sheet"),
                                QStringLiteral("The tile sheet image, in place of the built-in one."),
                                QStringLiteral("IMAGE"));
const QCommandLineOption kJson(QStringLiteral("json"), QStringLiteral("Print one JSON document instead of lines."));

// Where the outputs of a batch go.
class Outputs {
public:
    Result plan(const QString& option, qsizetype inputs)
    {
        if (option.isEmpty()) {
            m_mode = Mode::Beside;
        } else if (option == QLatin1String("-")) {
            if (inputs > 1)
                return Result::Failure(QStringLiteral("-o - takes one input"));
            m_mode = Mode::Stdout;
        } else if (option.endsWith(QLatin1Char('/')) || QFileInfo(option).isDir()) {
            if (!QDir().mkpath(option))
                return Result::Failure(QStringLiteral("%1: cannot make the folder").arg(option));
            m_mode = Mode::Folder;
            m_target = option;
        } else {
            if (inputs > 1)
                return Result::Failure(QStringLiteral("-o %1: several inputs need a folder (end it in /)").arg(option));
            m_mode = Mode::File;
            m_target = option;
        }
        return Result::Ok();
    }

    bool toStdout() const { return m_mode == Mode::Stdout; }

    // The output of an input, empty for standard output.
    QString pathFor(const QString& input, const QString& extension) const
    {
        const QFileInfo info(input);
        const QString name = info.completeBaseName() + QLatin1Char('.') + extension;
        switch (m_mode) {
        case Mode::Beside: return info.dir().filePath(name);
        case Mode::Stdout: return {};
        case Mode::File: return m_target;
        case Mode::Folder: return QDir(m_target).filePath(name);
        }
        return {};
    }

    // Refuses an output that is its own input or that an earlier input of
    // the batch already wrote.
    Result claim(const QString& input, const QString& output)
    {
        if (output.isEmpty())
            return Result::Ok();
        const QString in = QFileInfo(input).canonicalFilePath();
        const QFileInfo out(output);
        const QString outPath = out.exists() ? out.canonicalFilePath() : out.absoluteFilePath();
        if (outPath == in)
            return Result::Failure(QStringLiteral("the output %1 would replace its own input").arg(output));
        if (m_written.contains(outPath))
            return Result::Failure(QStringLiteral("the output %1 would replace that of an earlier input").arg(output));
        m_written.insert(outPath);
        return Result::Ok();
    }

private:
    enum class Mode { Beside, Stdout, File, Folder };
    Mode m_mode = Mode::Beside;
    QString m_target;
    QSet<QString> m_written;
};

// Writes the bytes to path, complete or not at all; an empty path is
// standard output.
Result WriteOutput(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty()) {
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
            || std::fflush(stdout) != 0)
            return Result::Failure(QStringLiteral("cannot write to standard output"));
        return Result::Ok();
    }
    if (Result target = CheckSaveTarget(path); !target)
        return Result::Failure(QStringLiteral("cannot write %1: %2").arg(path, target.message()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Result::Failure(QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return Result::Failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return Result::Ok();
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG quality sets zlib's effort. Its default compresses hard for
    // little gain on tile maps; this one writes 8-bit maps still well under
    // half of what tmxrasterizer writes, several times faster.
    writer.setQuality(kPngQuality);
    writer.write(image);
    return bytes;
}

// The tile sheet of --sheet, or the built-in one.
Result LoadSheet(const QCommandLineParser& parser, QImage& sheet)
{
    if (!parser.isSet(kSheet)) {
        // The built-in sheet is a bitmap and the outputs are PNG, both read
        // and written by Qt Gui itself: no image plugin needs to be looked for.
        QCoreApplication::setLibraryPaths({});
        sheet = BuiltInTileSheet();
        return Result::Ok();
    }
    return LoadPicture(parser.value(kSheet), sheet);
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

} // namespace

int Convert(const QStringList& arguments)
{
    Parser p(QStringLiteral("convert"),
             QStringLiteral("Converts maps between the editor's map file (dat), the game's codes (codes, .txt), "
                            "Tiled's maps (tmx, tmj) and CSV (csv). The input format is taken from the extension."),
             QStringLiteral("INPUT..."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The format to write: dat, codes, tmx, tmj or csv."),
                                QStringLiteral("FORMAT"));
    const QCommandLineOption base(QStringLiteral("base"),
                                  QStringLiteral("For codes: the map whose cells fill the rest of the map, and "
                                                 "whose tiles stay where a shared code stands for them."),
                                  QStringLiteral("MAP"));
    parser.addOptions({to, kOutput, base, kSheet});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to convert."),
                                 QStringLiteral("INPUT..."));
    if (const std::optional<int> status = p.parse(arguments, 1))
        return *status;
    if (!parser.isSet(to))
        return p.usageError(QStringLiteral("--to FORMAT is required"));
    const std::optional<MapFormat> format = FormatOfName(parser.value(to));
    if (!format)
        return p.usageError(QStringLiteral("unknown format \"%1\" (dat, codes, tmx, tmj or csv)").arg(parser.value(to)));
    const QStringList inputs = parser.positionalArguments();
    Outputs outputs;
    if (Result planned = outputs.plan(parser.value(kOutput), inputs.size()); !planned)
        return p.usageError(planned.message());

    std::optional<MapGrid> baseCells;
    if (parser.isSet(base)) {
        baseCells.emplace();
        if (Result read = ReadMap(parser.value(base), nullptr, *baseCells); !read) {
            PrintError(QStringLiteral("%1: %2").arg(parser.value(base), read.message()));
            return kTrouble;
        }
    }
    const bool tiled = *format == MapFormat::Tmx || *format == MapFormat::Tmj;
    TiledTileset tileset;
    QString sheetPath;
    if (tiled && parser.isSet(kSheet)) {
        QImage sheet;
        if (Result loaded = LoadSheet(parser, sheet); !loaded) {
            PrintError(loaded.message());
            return kTrouble;
        }
        sheetPath = QFileInfo(parser.value(kSheet)).absoluteFilePath();
        tileset.imageWidth = sheet.width();
        tileset.imageHeight = sheet.height();
    }

    Batch batch(inputs.size());
    for (const QString& input : inputs) {
        batch.starting(input);
        MapGrid cells{};
        if (Result read = ReadMap(input, baseCells ? &*baseCells : nullptr, cells); !read) {
            batch.failed(input, read.message());
            continue;
        }
        const QString output = outputs.pathFor(input, ExtensionOf(*format));
        if (Result claimed = outputs.claim(input, output); !claimed) {
            batch.failed(input, claimed.message());
            continue;
        }
        // A Tiled map names its sheet relative to itself.
        const QDir outputFolder = output.isEmpty() ? QDir::current() : QFileInfo(output).absoluteDir();
        if (tiled)
            tileset.image = sheetPath.isEmpty() ? kSheetPng : outputFolder.relativeFilePath(sheetPath);
        QByteArray bytes;
        if (Result encoded = EncodeMap(*format, cells, tileset, bytes); !encoded) {
            batch.failed(input, encoded.message());
            continue;
        }
        if (tiled && sheetPath.isEmpty() && !outputFolder.exists(kSheetPng)) {
            if (Result written = WriteOutput(outputFolder.filePath(kSheetPng), Png(BuiltInTileSheet())); !written) {
                batch.failed(input, written.message());
                continue;
            }
        }
        if (Result written = WriteOutput(output, bytes); !written) {
            batch.failed(input, written.message());
            continue;
        }
        if (tiled)
            if (const auto outside = CellsOutsideTheSheet(cells, tileset.tileCount()); !outside.empty())
                batch.warn(input, QStringLiteral("cells outside the tile sheet, which Tiled shows empty: %1")
                                      .arg(DescribeCells(outside)));
        batch.done();
    }
    return batch.finish();
}

int Render(const QStringList& arguments)
{
    Parser p(QStringLiteral("render"),
             QStringLiteral("Draws maps as PNG images, pixel for pixel as the editor's view shows them: the "
                            "top-left 15 x 15 cells (480 x 480 pixels), or the whole map with --whole."),
             QStringLiteral("INPUT..."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption whole(QStringLiteral("whole"),
                                   QStringLiteral("Draw all 101 x 101 cells (3232 x 3232 pixels)."));
    parser.addOptions({kOutput, kSheet, whole});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to draw."),
                                 QStringLiteral("INPUT..."));
    if (const std::optional<int> status = p.parse(arguments, 1))
        return *status;
    const QStringList inputs = parser.positionalArguments();
    Outputs outputs;
    if (Result planned = outputs.plan(parser.value(kOutput), inputs.size()); !planned)
        return p.usageError(planned.message());
    QImage sheet;
    if (Result loaded = LoadSheet(parser, sheet); !loaded) {
        PrintError(loaded.message());
        return kTrouble;
    }
    // The sheet as the palette holds it, so that every copy is the editor's.
    // A sheet of at most 255 colours is drawn in 8 bits a pixel, with the
    // same copies: the same pixels, and a quarter of the data to compress.
    const QSize paletteSize(PALETTE_WIDTH, PALETTE_HEIGHT);
    QImage source = IndexedPaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
    uint background = uint(source.colorCount() - 1);  // the last colour of the table
    if (source.isNull()) {
        source = PaletteImage(sheet, paletteSize, DEFAULT_BACKGROUND);
        background = DEFAULT_BACKGROUND;
    }
    const int side = parser.isSet(whole) ? MAP_SIDE : VIEW_CELLS;

    Batch batch(inputs.size());
    QImage image(side * TILE_PX, side * TILE_PX, source.format());
    image.setColorTable(source.colorTable());
    for (const QString& input : inputs) {
        batch.starting(input);
        MapGrid cells{};
        if (Result read = ReadMap(input, nullptr, cells); !read) {
            batch.failed(input, read.message());
            continue;
        }
        const QString output = outputs.pathFor(input, QStringLiteral("png"));
        if (Result claimed = outputs.claim(input, output); !claimed) {
            batch.failed(input, claimed.message());
            continue;
        }
        DrawCells(image, cells, 0, 0, side, side, source, background);
        if (Result written = WriteOutput(output, Png(image)); !written) {
            batch.failed(input, written.message());
            continue;
        }
        batch.done();
    }
    return batch.finish();
}

int Check(const QStringList& arguments)
{
    Parser p(QStringLiteral("check"),
             QStringLiteral("Checks the game's placement rules on the exported 15 x 15 block: floor-at-1-1, "
                            "enemy-limit, top-left-frame, no-code. Prints PATH:X:Y: RULE: MESSAGE for each "
                            "finding, X and Y as the editor's labels show them."),
             QStringLiteral("INPUT..."));
    QCommandLineParser& parser = p.parser();
    const QCommandLineOption floor(QStringLiteral("floor"),
                                   QStringLiteral("The floor tiles allowed at X=1, Y=1 (default 0,1,2)."),
                                   QStringLiteral("LIST"));
    parser.addOptions({floor, kJson});
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The maps to check."),
                                 QStringLiteral("INPUT..."));
    if (const std::optional<int> status = p.parse(arguments, 1))
        return *status;
    std::vector<std::int16_t> floorTiles(DefaultFloorTiles().begin(), DefaultFloorTiles().end());
    if (parser.isSet(floor)) {
        floorTiles.clear();
        for (const QString& item : parser.value(floor).split(QLatin1Char(','))) {
            bool ok = false;
            const int tile = item.trimmed().toInt(&ok);
            if (!ok || tile < -32768 || tile > 32767)
                return p.usageError(QStringLiteral("--floor: \"%1\" is not a tile number").arg(item));
            floorTiles.push_back(std::int16_t(tile));
        }
    }
    const bool json = parser.isSet(kJson);
    const QStringList inputs = parser.positionalArguments();
    Batch batch(inputs.size());
    QJsonArray report;
    bool found = false;
    for (const QString& input : inputs) {
        batch.starting(input);
        MapGrid cells{};
        if (Result read = ReadMap(input, nullptr, cells); !read) {
            batch.failed(input, read.message());
            report.append(QJsonObject{{QStringLiteral("path"), input}, {QStringLiteral("error"), read.message()}});
            continue;
        }
        QJsonArray findings;
        for (const RuleFinding& f : CheckPlacementRules(cells, floorTiles)) {
            found = true;
            const QString message = QString::fromStdString(f.message);
            if (json)
                findings.append(QJsonObject{{QStringLiteral("x"), f.x},
                                            {QStringLiteral("y"), f.y},
                                            {QStringLiteral("rule"), QLatin1String(f.rule)},
                                            {QStringLiteral("tile"), f.tile},
                                            {QStringLiteral("message"), message}});
            else
                std::printf("%s:%d:%d: %s: %s\n", qUtf8Printable(input), f.x, f.y, f.rule, qUtf8Printable(message));
        }
        report.append(QJsonObject{{QStringLiteral("path"), input}, {QStringLiteral("findings"), findings}});
        batch.done();
    }
    if (json)
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("inputs"), report}}).toJson().constData(), stdout);
    std::fflush(stdout);
    const int status = batch.finish();
    return status != 0 ? status : found ? kFound : 0;
}

int Diff(const QStringList& arguments)
{
    Parser p(QStringLiteral("diff"),
             QStringLiteral("Compares two maps of any of the formats cell by cell. Prints X,Y: OLD -> NEW for "
                            "each differing cell, row by row."),
             QStringLiteral("A B"));
    QCommandLineParser& parser = p.parser();
    parser.addOption(kJson);
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("The old map."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("The new map."));
    if (const std::optional<int> status = p.parse(arguments, 2, 2))
        return *status;
    const QStringList paths = parser.positionalArguments();
    MapGrid maps[2]{};
    bool failed = false;
    for (int k = 0; k < 2; ++k)
        if (Result read = ReadMap(paths[k], nullptr, maps[k]); !read) {
            PrintError(QStringLiteral("%1: %2").arg(paths[k], read.message()));
            failed = true;
        }
    if (failed)
        return kTrouble;
    QJsonArray differences;
    const bool json = parser.isSet(kJson);
    for (int row = 0; row < MAP_SIDE; ++row)
        for (int column = 0; column < MAP_SIDE; ++column) {
            const int a = maps[0][row][column], b = maps[1][row][column];
            if (a == b)
                continue;
            if (json)
                differences.append(QJsonObject{{QStringLiteral("x"), column},
                                               {QStringLiteral("y"), row},
                                               {QStringLiteral("old"), a},
                                               {QStringLiteral("new"), b}});
            else
                std::printf("%d,%d: %d -> %d\n", column, row, a, b);
        }
    if (json)
        std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("a"), paths[0]},
                                             {QStringLiteral("b"), paths[1]},
                                             {QStringLiteral("differences"), differences}})
                       .toJson()
                       .constData(),
                   stdout);
    std::fflush(stdout);
    const bool differ = json ? !differences.isEmpty() : maps[0] != maps[1];
    return differ ? kFound : 0;
}

QString CommandHelp()
{
    return QStringLiteral(
        "Usage: zelkara-cli SUBCOMMAND [options] INPUT...\n"
        "Converts, draws, checks and compares the maps of the Zelkara map editor, without a display.\n"
        "\n"
        "Subcommands:\n"
        "  convert --to FORMAT [-o OUT] [--base MAP] [--sheet IMAGE] INPUT...\n"
        "                    Convert maps to dat, codes, tmx, tmj or csv.\n"
        "  render [-o OUT] [--sheet IMAGE] [--whole] INPUT...\n"
        "                    Draw maps as PNG images, as the editor's view shows them.\n"
        "  check [--floor LIST] [--json] INPUT...\n"
        "                    Check the game's placement rules on the exported 15 x 15 block.\n"
        "  diff [--json] A B\n"
        "                    Compare two maps cell by cell.\n"
        "\n"
        "Options:\n"
        "  -h, --help        Show this help; 'zelkara-cli SUBCOMMAND --help' shows a subcommand's.\n"
        "  --version         Show the version.\n"
        "\n"
        "Formats, read by extension (case-insensitive): .dat the editor's map file; .txt the game's codes\n"
        "(15 lines); .tmx and .tmj (or .json) Tiled maps; .csv 101 lines of 101 tile numbers.\n"
        "\n"
        "Exit status: 0 done and nothing found; 1 findings (check) or differences (diff);\n"
        "2 anything failed. A batch goes on past a failing input.\n");
}
