// The options of each subcommand, parsed apart from the work, so that the
// work can be called with options made in code (as the tests do). Each
// parser takes the subcommand's arguments, its name first; it returns a
// status to end with at once (its help shown: 0; a usage error, said on
// standard error: 2), or nothing and the options filled in.
#pragma once

#include "files/map_formats.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Where outputs go, for the subcommands that write files.
struct OutputOptions {
    QString output;      // -o: -, a file, a folder; empty: beside each input
    bool force = false;  // -f: an output beside its input may replace a file
};

// An input of - is standard input, read in the format of --from.
inline const QString kStandardInput = QStringLiteral("-");

struct ConvertOptions {
    MapFormat format = MapFormat::Dat;
    std::optional<MapFormat> from;  // --from: the format of standard input
    OutputOptions where;
    QString base;   // --base: the map that codes are read over; empty for none
    QString sheet;  // --sheet, for Tiled maps; empty for the built-in sheet
    QStringList inputs;
};

struct RenderOptions {
    std::optional<MapFormat> from;
    OutputOptions where;
    QString sheet;
    bool whole = false;
    QStringList inputs;
};

struct CheckOptions {
    std::optional<MapFormat> from;
    std::vector<std::int16_t> floorTiles;
    bool json = false;
    QStringList inputs;
};

struct DiffOptions {
    bool json = false;
    QString render;      // --render: a picture of B, its changed cells framed
    bool whole = false;  // --whole: of the whole map, not the 15 x 15 block
    QString a;
    QString b;
};

std::optional<int> ParseConvert(const QStringList& arguments, ConvertOptions& options);
std::optional<int> ParseRender(const QStringList& arguments, RenderOptions& options);
std::optional<int> ParseCheck(const QStringList& arguments, CheckOptions& options);
std::optional<int> ParseDiff(const QStringList& arguments, DiffOptions& options);

// "; did you mean 'X'?" for the candidate nearest to a mistyped word (a
// letter or two wrong, missing, extra or swapped, or the start of it), or
// nothing when none is near.
QString DidYouMean(const QString& word, const QStringList& candidates);

// The whole command's help, as --help prints it and the man page shows it.
QString CommandHelp();
