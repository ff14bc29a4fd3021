// The figures the benchmarks print, each against a named target: one place
// for every target and one way to print a figure.
#pragma once

#include <cstdio>

// Ratios to a baseline measured in the same run, unless a unit is named.
namespace target {
constexpr double TileCopiesPerFrameMemcpy = 1.5;
constexpr double RedrawPerFrameMemcpy = 3.0;
constexpr double MouseMovePerMoveWithoutTiles = 2.0;
constexpr double MouseMoveMicroseconds = 150;
constexpr double PaintingMoveMicroseconds = 150;
// An outside change to the open map's file, once it has settled, to the
// painted view: the settle delay is the wait; this is all that follows it.
constexpr double OutsideChangeMicroseconds = 10'000;
constexpr double ColdStartPerBareWindow = 1.2;
constexpr double PeakMemoryPerBareWindow = 1.4;
constexpr double SoakLastTenthPerFirstTenth = 1.2;
constexpr double SoakGrowthKiB = 4096;
// zelkara-cli against Tiled's own command lines, measured in the same run.
constexpr double ConvertPerTiledExport = 0.5;
constexpr double BatchOf100PerTiledExports = 0.02;
constexpr double RenderWholePerTmxrasterizer = 0.45;
constexpr double ConvertMemoryPerTiled = 0.6;
constexpr double RenderMemoryPerTmxrasterizer = 0.6;
constexpr double PngSizePerTmxrasterizer = 1.0;
// One merge call, to standard output, against a bare Qt Core program's
// start and end.
constexpr double MergePerBareCoreProgram = 1.3;
// A call that draws nothing (--version, check, diff, a conversion among the
// map file, codes and CSV) against the same.
constexpr double PlainCallPerBareCoreProgram = 1.2;
// 10,000 maps to codes in one call against the same work with one flush
// and nothing more; its peak memory against a call of 2 maps, where what
// grows is the operands themselves.
constexpr double BatchPerFloor = 1.5;
constexpr double BatchMemoryPerTwoMaps = 1.3;
// A .tmx of 100,000 attributes on one element (1.1 MB) checked, against a
// plain map of the same size: read in time linear in its size.
constexpr double HostileTmxPerPlainTmx = 1.5;
// 100 maps into one game source file in one call, against one map.
constexpr double ExportHundredPerOne = 3.0;
// export --into and import, each against a bare Qt Core program that reads
// and saves back whole a file as large as the one the call writes: what
// the call adds to the least a durable replace of that file costs.
constexpr double ReplacingCallPerBareSave = 1.2;
// replace --in-place of 1,000 maps against the batch floor writing them
// as map files; tiles of 1,000 maps against reading them and nothing more.
constexpr double ReplacePerBatchFloor = 1.5;
constexpr double TilesPerBareRead = 1.2;
} // namespace target

// The heading over the figures.
inline void PrintFiguresHeading(const char* what)
{
    std::printf("\n%-82s %8s %8s\n", what, "measured", "target");
}

// Prints one figure with its target, "ok" or "MISSED"; true when it is met.
inline bool PrintFigure(const char* what, double measured, double targetValue, int decimals = 2)
{
    const bool ok = measured <= targetValue;
    std::printf("%-82s %8.*f %7s%.*f %s\n", what, decimals, measured, "<= ", decimals, targetValue,
                ok ? "ok" : "MISSED");
    return ok;
}
