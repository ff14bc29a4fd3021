// The options of each subcommand, parsed apart from the work, so that the
// work can be called with options made in code (as the tests do). Each
// parser takes the subcommand's arguments, its name first; it returns a
// status to end with at once (its help shown: 0; a usage error, said on
// standard error: 2), or nothing and the options filled in. Every path is a
// FilePath from here on.
#pragma once

#include "arguments.h"

#include "files/game_blocks.h"
#include "files/map_formats.h"
#include "model/game_rules.h"
#include "model/map_edits.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Where the outputs of a call go: beside each input, to standard output
// (-o -), to a path named (-o FILE, or -o DIR/ for a folder), or over each
// input itself (replace --in-place, the one output that may).
struct OutputTarget {
    enum class Kind { Beside, StandardOutput, Named, InPlace };
    Kind kind = Kind::Beside;
    FilePath path;  // Named only

    static OutputTarget Named(FilePath path) { return {Kind::Named, std::move(path)}; }
    static OutputTarget StandardOutput() { return {Kind::StandardOutput, {}}; }
};

struct OutputOptions {
    OutputTarget target;
    bool force = false;  // -f: an output beside its input may replace a file
};

struct ConvertOptions {
    MapFormat format = MapFormat::Dat;
    std::optional<MapFormat> from;  // --from: the format of standard input
    OutputOptions where;
    FilePath base;   // --base: the map that codes are read over; empty for none
    FilePath sheet;  // --sheet, for Tiled maps; empty for the built-in sheet
    std::vector<MapInput> inputs;
};

struct RenderOptions {
    std::optional<MapFormat> from;
    OutputOptions where;
    FilePath sheet;
    bool whole = false;
    std::vector<MapInput> inputs;
};

struct CheckOptions {
    std::optional<MapFormat> from;
    std::vector<std::int16_t> floorTiles;
    RuleLanguage language = RuleLanguage::English;
    bool json = false;
    bool github = false;  // --format github: GitHub Actions' workflow commands
    std::vector<MapInput> inputs;
};

struct DiffOptions {
    bool json = false;
    // --render: a picture of B, its changed cells framed, to this target
    // (Kind::Beside: no picture).
    OutputTarget render;
    bool whole = false;  // --whole: of the whole map, not the 15 x 15 block
    MapInput a;  // either may be standard input, its format told by its content
    MapInput b;
};

struct MergeOptions {
    OutputTarget output;      // -o: the merged map (Kind::Beside: none written)
    QString name;             // --name: whose extension tells the format where a path tells none
    bool json = false;
    OutputTarget render;      // --render: a picture of the merged map
    bool whole = false;
    FilePath base;
    FilePath ours;
    FilePath theirs;
};

struct ExportOptions {
    FilePath gameFile;       // --into
    QString block;           // --block: the one map's block; empty: each map's file name
    QByteArray lineTemplate; // --line: each row's line, {codes} for the row, {n} for its number
    std::optional<RowNumbers> numbers;  // --number FIRST[,STEP]
    bool strict = false;     // --strict: no write while a map breaks the game's rules
    bool check = false;      // --check: nothing written; whether each block holds its map
    bool github = false;     // --format github, with --check
    std::vector<FilePath> maps;
};

struct ReplaceOptions {
    TileReplacements replacements;  // --tile FROM=TO[,FROM=TO...]
    CellRect area = kWholeMap;      // --area X,Y,W,H
    bool dryRun = false;
    OutputOptions where;            // -o, or --in-place
    std::vector<MapInput> inputs;
};

struct TilesOptions {
    bool json = false;
    std::vector<MapInput> inputs;
};

struct ImportOptions {
    FilePath gameFile;       // --from
    QString block;           // --block; empty: the output's file name
    QByteArray lineTemplate; // --line
    FilePath base;           // --base, as for codes
    FilePath output;         // -o
};

// What follows a subcommand's name in its usage line, beside its options:
// "--to FORMAT [--from FORMAT] ... INPUT...".
QString Synopsis(QLatin1StringView subcommand);

// The format named by --to and --from: exactly dat, codes, tmx, tmj or csv.
std::optional<MapFormat> FormatNamed(const QString& name);

std::optional<int> ParseConvert(const QStringList& arguments, ConvertOptions& options);
std::optional<int> ParseExport(const QStringList& arguments, ExportOptions& options);
std::optional<int> ParseImport(const QStringList& arguments, ImportOptions& options);
std::optional<int> ParseRender(const QStringList& arguments, RenderOptions& options);
std::optional<int> ParseCheck(const QStringList& arguments, CheckOptions& options);
std::optional<int> ParseDiff(const QStringList& arguments, DiffOptions& options);
std::optional<int> ParseMerge(const QStringList& arguments, MergeOptions& options);
std::optional<int> ParseReplace(const QStringList& arguments, ReplaceOptions& options);
std::optional<int> ParseTiles(const QStringList& arguments, TilesOptions& options);
