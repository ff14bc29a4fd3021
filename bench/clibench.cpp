// zelkara-cli against the general editors' own command lines, side by side
// in one run: Tiled's --export-map for conversion, one map and a batch of
// 100, and tmxrasterizer for drawing, a whole map and the 15 x 15 block.
// Each command is started from this small program and timed from fork to
// exit, with its peak resident memory; the figures are ratios of medians.
//   clibench BUILD_DIR [RUNS]
#include "figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Measured {
    double ms = 0;
    long peakKiB = 0;
    int status = -1;
};

Measured RunOnce(const std::vector<std::string>& command, const fs::path& folder)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measured m;
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// "prefix" k "suffix", for the numbered maps.
std::string Numbered(const char* prefix, int k, const char* suffix)
{
    std::string name(prefix);
    name.append(std::to_string(k)).append(suffix);
    return name;
}

template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double ms;
    long peakKiB;
};

// Median time and peak memory over runs; stops the benchmark on a failure.
// okStatus: the status a run ends with when it works (git merge-file's is
// the number of its conflicts).
Figures Measure(const char* name, const std::vector<std::string>& command, const fs::path& folder, int runs,
                int okStatus = 0)
{
    std::vector<double> ms;
    std::vector<long> kib;
    for (int k = 0; k < runs; ++k) {
        const Measured m = RunOnce(command, folder);
        if (m.status != okStatus) {
            std::fprintf(stderr, "clibench: %s failed (status %d)\n", name, m.status);
            std::exit(2);
        }
        ms.push_back(m.ms);
        kib.push_back(m.peakKiB);
    }
    const Figures f{Median(ms), Median(kib)};
    std::printf("  %-58s %9.1f ms  peak %7ld KiB\n", name, f.ms, f.peakKiB);
    return f;
}

// A 15 x 15 Tiled map of the tiles of the built-in sheet.
void WriteViewTmx(const fs::path& path)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"15\" height=\"15\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"zelkara\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"39\" columns=\"3\">\n"
           "  <image source=\"zelkara-sheet.png\" width=\"96\" height=\"416\"/>\n </tileset>\n"
           " <layer id=\"1\" name=\"map\" width=\"15\" height=\"15\">\n  <data encoding=\"csv\">\n";
    for (int k = 0; k < 225; ++k)
        out << (k * 7 % 39 + 1) << (k == 224 ? "\n" : (k % 15 == 14 ? ",\n" : ","));
    out << "</data>\n </layer>\n</map>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: clibench BUILD_DIR [RUNS]\n");
        return 2;
    }
    const std::string cli = fs::absolute(fs::path(argv[1]) / "cli/zelkara-cli");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char work[] = "/tmp/clibench-XXXXXX";
    const fs::path folder = mkdtemp(work);
    setenv("HOME", folder.c_str(), 1);  // Tiled keeps its settings there

    // 100 maps of the built-in sheet's tiles, as Tiled maps, and their sheet.
    {
        std::ofstream csv(folder / "seed.csv");
        for (int r = 0; r < 101; ++r)
            for (int c = 0; c < 101; ++c)
                csv << ((r * 5 + c * 3 + r * c) % 39) << (c == 100 ? "\n" : ",");
    }
    std::vector<std::string> batch = {cli, "convert", "--to", "tmx", "-o", "maps/"};
    for (int k = 0; k < 100; ++k) {
        const std::string name = Numbered("m", k, ".csv");
        fs::copy_file(folder / "seed.csv", folder / name);
        batch.push_back(name);
    }
    if (RunOnce(batch, folder).status != 0) {
        std::fprintf(stderr, "clibench: the maps could not be made\n");
        return 2;
    }
    fs::copy_file(folder / "maps/zelkara-sheet.png", folder / "zelkara-sheet.png");
    WriteViewTmx(folder / "view.tmx");

    std::printf("zelkara-cli and Tiled side by side, medians of %d runs:\n", runs);
    const Figures convert = Measure("zelkara-cli convert --to csv (one .tmx)",
                                    {cli, "convert", "--to", "csv", "-o", "ours.csv", "maps/m0.tmx"}, folder, runs);
    const Figures tiled = Measure("tiled --export-map csv (one .tmx)",
                                  {"tiled", "--export-map", "csv", "maps/m0.tmx", "theirs.csv"}, folder, runs);

    std::vector<std::string> hundred = {cli, "convert", "--to", "csv", "-o", "csv/"};
    for (int k = 0; k < 100; ++k)
        hundred.push_back(Numbered("maps/m", k, ".tmx"));
    const Figures ourBatch = Measure("zelkara-cli convert, 100 maps in one call", hundred, folder, 3);
    double tiledBatchMs = 0;
    for (int k = 0; k < 100; ++k)
        tiledBatchMs += RunOnce({"tiled", "--export-map", "csv", Numbered("maps/m", k, ".tmx"),
                                 Numbered("t", k, ".csv")},
                                folder)
                            .ms;
    std::printf("  %-58s %9.1f ms\n", "100 calls of tiled --export-map csv", tiledBatchMs);

    const Figures renderWhole = Measure("zelkara-cli render --whole (3232 x 3232)",
                                        {cli, "render", "--whole", "-o", "ours.png", "maps/m0.tmx"}, folder, runs);
    const Figures rasterWhole = Measure("tmxrasterizer (3232 x 3232)", {"tmxrasterizer", "maps/m0.tmx", "theirs.png"},
                                        folder, runs);
    const Figures renderView = Measure("zelkara-cli render (480 x 480)", {cli, "render", "-o", "view.png", "view.tmx"},
                                       folder, runs);
    const Figures rasterView = Measure("tmxrasterizer of a 15 x 15 map (480 x 480)",
                                       {"tmxrasterizer", "view.tmx", "view-theirs.png"}, folder, runs);
    const double pngRatio = double(fs::file_size(folder / "ours.png")) / double(fs::file_size(folder / "theirs.png"));

    // A merge of two edits in different columns of the same rows: one call
    // of ours beside a bare Qt Core program, and git's own merge of the same
    // maps as text, which conflicts on every row both touched.
    {
        // The seed's rows, each as its fields: ours changes the first field
        // of the first ten rows, theirs the last.
        std::ifstream seed(folder / "seed.csv");
        std::ofstream base(folder / "base.csv"), ours(folder / "ours-m.csv"), theirs(folder / "theirs-m.csv");
        int r = 0;
        for (std::string row; std::getline(seed, row); ++r) {
            std::vector<std::string> fields;
            std::stringstream cells(row);
            for (std::string field; std::getline(cells, field, ',');)
                fields.push_back(field);
            auto write = [&](std::ofstream& out, const char* first, const char* last) {
                for (std::size_t c = 0; c < fields.size(); ++c)
                    out << (c ? "," : "") << (c == 0 && first ? first : c + 1 == fields.size() && last ? last : fields[c]);
                out << "\n";
            };
            write(base, nullptr, nullptr);
            write(ours, r < 10 ? "5" : nullptr, nullptr);
            write(theirs, nullptr, r < 10 ? "7" : nullptr);
        }
    }
    const std::string bare = fs::absolute(fs::path(argv[1]) / "bench/barecore");
    RunOnce({cli, "convert", "--to", "dat", "-o", "a.dat", "base.csv"}, folder);
    RunOnce({cli, "convert", "--to", "dat", "-o", "b.dat", "ours-m.csv"}, folder);
    // The game's source files of 2,000 lines: one with the block of a.dat,
    // one with the blocks of 100 maps.
    {
        std::ofstream one(folder / "game.bas"), hundred(folder / "game100.bas");
        for (int line = 0; line < 2000; ++line) {
            one << line * 10 << " REM a line of the game\r\n";
            hundred << line * 10 << " REM a line of the game\r\n";
            if (line == 1000)
                one << "' zelkara:begin a DATA \"{codes}\"\r\n' zelkara:end a\r\n";
            if (line % 20 == 0) {
                hundred << "' zelkara:begin " << Numbered("h", line / 20, "") << " DATA \"{codes}\"\r\n";
                hundred << "' zelkara:end " << Numbered("h", line / 20, "") << "\r\n";
            }
        }
    }
    std::vector<std::string> exportHundred = {cli, "export", "--into", "game100.bas"};
    for (int k = 0; k < 100; ++k) {
        fs::create_hard_link(folder / "a.dat", folder / Numbered("h", k, ".dat"));
        exportHundred.push_back(Numbered("h", k, ".dat"));
    }
    // Calls that draw nothing, each beside a bare Qt Core program, taken
    // in turns so that the machine's drift falls on all alike.
    const std::vector<std::pair<const char*, std::vector<std::string>>> plainCalls = {
        {"a bare Qt Core program", {bare}},
        {"zelkara-cli --version", {cli, "--version"}},
        {"zelkara-cli help", {cli, "help"}},
        {"zelkara-cli check (one map)", {cli, "check", "a.dat"}},
        {"zelkara-cli diff (two maps)", {cli, "diff", "a.dat", "b.dat"}},
        {"zelkara-cli convert --to codes (one map, to standard output)", {cli, "convert", "--to", "codes", "-o", "-", "a.dat"}},
        {"zelkara-cli export --into (one map, a file of 2,000 lines)", {cli, "export", "--into", "game.bas", "a.dat"}},
        {"zelkara-cli import (a block of a file of 2,000 lines)",
         {cli, "import", "--from", "game.bas", "--block", "a", "-o", "imported.dat"}},
        // To standard output, as git merge-file -p below writes.
        {"zelkara-cli merge (101 x 101, two sides, to standard output)",
         {cli, "merge", "-o", "-", "base.csv", "ours-m.csv", "theirs-m.csv"}},
    };
    // The two that replace a file, each beside the least a program does for
    // that: the same file read and saved back whole, durably. The game's
    // file is the one export writes; the map is one of the size import writes.
    const std::string baresave = fs::absolute(fs::path(argv[1]) / "bench/baresave");
    fs::copy_file(folder / "a.dat", folder / "floor.dat", fs::copy_options::overwrite_existing);
    const std::vector<std::pair<const char*, std::vector<std::string>>> floorCalls = {
        {"a bare Qt Core program saving the game's file whole", {baresave, "game.bas"}},
        {"a bare Qt Core program saving a map file whole", {baresave, "floor.dat"}},
    };
    std::vector<std::vector<double>> plainMs(plainCalls.size()), floorMs(floorCalls.size());
    for (int k = 0; k < runs * 4; ++k) {
        for (std::size_t c = 0; c < plainCalls.size(); ++c) {
            const Measured m = RunOnce(plainCalls[c].second, folder);
            if (m.status != 0 && m.status != 1) {  // check and diff say 1 for findings and differences
                std::fprintf(stderr, "clibench: %s failed (status %d)\n", plainCalls[c].first, m.status);
                return 2;
            }
            plainMs[c].push_back(m.ms);
        }
        for (std::size_t c = 0; c < floorCalls.size(); ++c) {
            const Measured m = RunOnce(floorCalls[c].second, folder);
            if (m.status != 0) {
                std::fprintf(stderr, "clibench: %s failed (status %d)\n", floorCalls[c].first, m.status);
                return 2;
            }
            floorMs[c].push_back(m.ms);
        }
    }
    std::vector<double> hundredMs;
    for (int k = 0; k < runs * 2; ++k)
        hundredMs.push_back(RunOnce(exportHundred, folder).ms);
    std::vector<double> plainMedians;
    for (std::size_t c = 0; c < plainCalls.size(); ++c) {
        plainMedians.push_back(Median(plainMs[c]));
        std::printf("  %-58s %9.1f ms\n", plainCalls[c].first, plainMedians.back());
    }
    std::vector<double> floorMedians;
    for (std::size_t c = 0; c < floorCalls.size(); ++c) {
        floorMedians.push_back(Median(floorMs[c]));
        std::printf("  %-58s %9.1f ms\n", floorCalls[c].first, floorMedians.back());
    }
    const int gitConflicts = RunOnce({"git", "merge-file", "-q", "-p", "ours-m.csv", "base.csv", "theirs-m.csv"}, folder).status;
    Measure("git merge-file -p on the same maps as CSV", {"git", "merge-file", "-q", "-p", "ours-m.csv", "base.csv",
                                                          "theirs-m.csv"},
            folder, runs * 2, gitConflicts);
    std::printf("  (git merge-file: %d conflicting hunks, where merge finds no conflict)\n", gitConflicts);

    // A .tmx whose one element carries 100,000 attributes against a plain
    // map of the same size, taken in turns: reading stays linear in the
    // size, whatever the text holds.
    {
        std::ofstream attributes(folder / "attributes.tmx");
        attributes << "<map width=\"3\" height=\"3\"";
        for (int k = 0; k < 100000; ++k)
            attributes << " a" << k << "=\"1\"";
        attributes << "/>\n";
    }
    {
        const auto size = fs::file_size(folder / "attributes.tmx");
        fs::copy_file(folder / "maps/m0.tmx", folder / "plain.tmx", fs::copy_options::overwrite_existing);
        const auto plainSize = fs::file_size(folder / "plain.tmx");
        std::ofstream padding(folder / "plain.tmx", std::ios::app);
        padding << std::string(size > plainSize ? size - plainSize : 0, '\n');
    }
    std::vector<double> attributesMs, plainTmxMs;
    for (int k = 0; k < runs * 2; ++k) {
        attributesMs.push_back(RunOnce({cli, "check", "attributes.tmx"}, folder).ms);
        plainTmxMs.push_back(RunOnce({cli, "check", "plain.tmx"}, folder).ms);
    }
    std::printf("  %-58s %9.1f ms, a plain map as large %.1f ms\n", "check of 100,000 attributes on one element",
                Median(attributesMs), Median(plainTmxMs));

    // Batches against their floors: 10,000 maps in one call against the
    // same read, encode and write with one flush and nothing else, taken
    // in turns, the outputs removed between runs.
    const std::string floorProgram = fs::absolute(fs::path(argv[1]) / "bench/batchfloor");
    RunOnce({cli, "convert", "--to", "dat", "-o", "seed.dat", "seed.csv"}, folder);
    fs::create_directory(folder / "many");
    constexpr int kMany = 10000;
    for (int k = 0; k < kMany; ++k)
        fs::create_hard_link(folder / "seed.dat", folder / "many" / Numbered("m", k, ".dat"));
    struct BatchCase {
        const char* name;
        const char* format;
        int maps;
        std::vector<double> ours, floor;
    };
    std::vector<BatchCase> batches = {{"10,000 maps to codes", "codes", kMany, {}, {}},
                                      {"10,000 maps to TMX", "tmx", kMany, {}, {}},
                                      {"10,000 maps to CSV", "csv", kMany, {}, {}},
                                      {"render of 1,000 maps", "png", 1000, {}, {}}};
    long peakOne = 0, peakMany = 0;
    for (BatchCase& b : batches) {
        std::vector<std::string> ours = {cli};
        if (std::string(b.format) == "png")
            ours.insert(ours.end(), {"render", "-o", "out/"});
        else
            ours.insert(ours.end(), {"convert", "--to", b.format, "-o", "out/"});
        std::vector<std::string> floor = {floorProgram, b.format, "out"};
        for (int k = 0; k < b.maps; ++k) {
            ours.push_back(Numbered("many/m", k, ".dat"));
            floor.push_back(ours.back());
        }
        for (int run = 0; run < 3; ++run)
            for (const bool isOurs : {true, false}) {
                fs::remove_all(folder / "out");
                const Measured m = RunOnce(isOurs ? ours : floor, folder);
                if (m.status != 0) {
                    std::fprintf(stderr, "clibench: %s (%s) failed (status %d)\n", b.name, isOurs ? "ours" : "floor",
                                 m.status);
                    return 2;
                }
                (isOurs ? b.ours : b.floor).push_back(m.ms);
                if (isOurs && b.maps == kMany && std::string(b.format) == "codes")
                    peakMany = std::max(peakMany, m.peakKiB);
            }
        std::printf("  %-58s %9.1f ms, its floor %.1f ms\n", b.name, Median(b.ours), Median(b.floor));
    }
    fs::remove_all(folder / "out");
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(folder / "out");
        peakOne = std::max(peakOne, RunOnce({cli, "convert", "--to", "codes", "-o", "out/", "many/m0.dat", "many/m1.dat"},
                                            folder).peakKiB);
    }
    fs::remove_all(folder / "out");
    fs::remove_all(folder / "many");

    // Across 1,000 maps of their own (copies: a map of several names is
    // written in place): replace over themselves, a swap so that each run
    // has as much to do, against the batch floor writing as many map files
    // over files that stand; and tiles against reading the maps; each in
    // turns with its floor.
    fs::create_directory(folder / "thousand");
    std::vector<std::string> replace = {cli, "replace", "--tile", "0=1,1=0", "--in-place"};
    std::vector<std::string> replaceFloor = {floorProgram, "dat", "floorout"};
    std::vector<std::string> tiles = {cli, "tiles"}, read = {floorProgram, "read", "-"};
    for (int k = 0; k < 1000; ++k) {
        const std::string map = Numbered("thousand/m", k, ".dat");
        fs::copy_file(folder / "seed.dat", folder / map);
        for (auto* call : {&replace, &replaceFloor, &tiles, &read})
            call->push_back(map);
    }
    // The floor's outputs stand from a first run on, so that it too
    // renames over files that exist, as a replace in place does.
    RunOnce(replaceFloor, folder);
    std::vector<double> replaceMs, replaceFloorMs, tilesMs, readMs;
    for (int run = 0; run < 3; ++run) {
        for (const auto& [call, ms] : {std::pair{&replace, &replaceMs}, std::pair{&replaceFloor, &replaceFloorMs},
                                       std::pair{&tiles, &tilesMs}, std::pair{&read, &readMs}}) {
            const Measured m = RunOnce(*call, folder);
            if (m.status != 0) {
                std::fprintf(stderr, "clibench: %s failed (status %d)\n", (*call)[1].c_str(), m.status);
                return 2;
            }
            ms->push_back(m.ms);
        }
    }
    std::printf("  %-58s %9.1f ms, its floor %.1f ms\n", "replace --in-place of 1,000 maps", Median(replaceMs),
                Median(replaceFloorMs));
    std::printf("  %-58s %9.1f ms, reading them %.1f ms\n", "tiles of 1,000 maps", Median(tilesMs), Median(readMs));
    fs::remove_all(folder / "thousand");
    fs::remove_all(folder / "floorout");
    std::printf("  %-58s %9ld KiB, 2 maps %ld KiB\n", "peak memory of 10,000 maps to codes", peakMany, peakOne);

    PrintFiguresHeading("zelkara-cli / Tiled (medians of the same run)");
    bool ok = PrintFigure("one .tmx to .csv / tiled --export-map", convert.ms / tiled.ms, target::ConvertPerTiledExport);
    ok &= PrintFigure("100 maps in one convert call / 100 tiled --export-map calls", ourBatch.ms / tiledBatchMs,
                      target::BatchOf100PerTiledExports, 3);
    ok &= PrintFigure("render --whole / tmxrasterizer of the same .tmx", renderWhole.ms / rasterWhole.ms,
                      target::RenderWholePerTmxrasterizer);
    // Both are mostly Qt Gui's own start, which neither goes under: shown,
    // no target.
    std::printf("%-82s %8.2f   (Qt Gui's start in both: a floor, no target)\n",
                "render (480 x 480) / tmxrasterizer of a 15 x 15 .tmx", renderView.ms / rasterView.ms);
    ok &= PrintFigure("peak memory of convert / of tiled --export-map", double(convert.peakKiB) / double(tiled.peakKiB),
                      target::ConvertMemoryPerTiled);
    ok &= PrintFigure("peak memory of render --whole / of tmxrasterizer",
                      double(renderWhole.peakKiB) / double(rasterWhole.peakKiB), target::RenderMemoryPerTmxrasterizer);
    ok &= PrintFigure("PNG of render --whole / PNG of tmxrasterizer (bytes)", pngRatio, target::PngSizePerTmxrasterizer);
    PrintFiguresHeading("zelkara-cli batches / the same work with one flush and nothing more");
    ok &= PrintFigure(batches[0].name, Median(batches[0].ours) / Median(batches[0].floor), target::BatchPerFloor);
    for (std::size_t b = 1; b < batches.size(); ++b)
        std::printf("%-82s %8.2f\n", batches[b].name, Median(batches[b].ours) / Median(batches[b].floor));
    ok &= PrintFigure("peak memory of 10,000 maps / of 2 maps to codes", double(peakMany) / double(peakOne),
                      target::BatchMemoryPerTwoMaps);
    std::printf("  (%.2f KiB more an input: its name and identity; a map is 20 KiB and none is kept)\n",
                double(peakMany - peakOne) / (kMany - 2));
    ok &= PrintFigure("check of a .tmx of 100,000 attributes / of a plain .tmx as large",
                      Median(attributesMs) / Median(plainTmxMs), target::HostileTmxPerPlainTmx);
    PrintFiguresHeading("zelkara-cli calls that draw nothing / a bare Qt Core program (taken in turns)");
    for (std::size_t c = 1; c < plainCalls.size(); ++c) {
        // A call that replaces a file has the durable save for its floor,
        // below: against the bare program it is shown, no target.
        const std::string name = plainCalls[c].first;
        if (name.starts_with("zelkara-cli export") || name.starts_with("zelkara-cli import")) {
            std::printf("%-82s %8.2f   (its floor is the durable save, below)\n", plainCalls[c].first,
                        plainMedians[c] / plainMedians[0]);
            continue;
        }
        ok &= PrintFigure(plainCalls[c].first, plainMedians[c] / plainMedians[0],
                          c + 1 == plainCalls.size() ? target::MergePerBareCoreProgram : target::PlainCallPerBareCoreProgram);
    }
    const auto medianOf = [&](const char* start) {
        const auto call = std::find_if(plainCalls.begin(), plainCalls.end(), [&](const auto& c) {
            return std::string(c.first).starts_with(start);
        });
        return plainMedians[std::size_t(call - plainCalls.begin())];
    };
    const double exportMs = medianOf("zelkara-cli export"), importMs = medianOf("zelkara-cli import");
    ok &= PrintFigure("export --into of 100 maps into one file / of one map", Median(hundredMs) / exportMs,
                      target::ExportHundredPerOne);
    PrintFiguresHeading("zelkara-cli calls that replace a file / a bare Qt Core program saving one as large");
    ok &= PrintFigure("export --into (one map, a file of 2,000 lines) / saving that file", exportMs / floorMedians[0],
                      target::ReplacingCallPerBareSave);
    ok &= PrintFigure("import (a block of that file) / saving a map file", importMs / floorMedians[1],
                      target::ReplacingCallPerBareSave);
    PrintFiguresHeading("zelkara-cli across 1,000 maps / the same reads and writes with nothing more");
    ok &= PrintFigure("replace --in-place of 1,000 maps / the batch floor writing them", Median(replaceMs) / Median(replaceFloorMs),
                      target::ReplacePerBatchFloor);
    ok &= PrintFigure("tiles of 1,000 maps / reading them", Median(tilesMs) / Median(readMs), target::TilesPerBareRead);
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
