// Figures that the benchmarks report against a baseline measured in the same
// run, printed after the run with their targets.
#pragma once

#include <string>
#include <vector>

struct Ratio {
    std::string what;
    std::string measured;   // the benchmark measured
    std::string baseline;   // the benchmark it is divided by
    double target;          // the ratio must not exceed this
};

struct Limit {
    std::string what;
    std::string measured;   // the benchmark measured
    double microseconds;    // its median must not exceed this
};

// Adds a figure to print; called from static initialisers beside the benchmarks.
bool AddRatio(Ratio ratio);
bool AddLimit(Limit limit);
