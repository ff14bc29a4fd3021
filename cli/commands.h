// The subcommands of zelkara-cli: convert, render, check, diff, merge,
// export, import, replace, tiles. Each Run
// function does the work of parsed options and returns the exit status: 0
// done and nothing found, 1 findings or differences, 2 anything failed,
// 128 + the signal when interrupted. Each plain one parses the subcommand's
// arguments (its name first) and runs it.
#pragma once

#include "options.h"

#include <QStringList>

int RunConvert(const ConvertOptions& options);
int RunRender(const RenderOptions& options);
int RunCheck(const CheckOptions& options);
int RunDiff(const DiffOptions& options);
int RunMerge(const MergeOptions& options);
int RunExport(const ExportOptions& options);
int RunImport(const ImportOptions& options);
int RunReplace(const ReplaceOptions& options);
int RunTiles(const TilesOptions& options);

int Convert(QStringList arguments);
int Render(QStringList arguments);
int Check(QStringList arguments);
int Diff(QStringList arguments);
int Merge(QStringList arguments);
int Export(QStringList arguments);
int Import(QStringList arguments);
int Replace(QStringList arguments);
int Tiles(QStringList arguments);
