// Runs the benchmarks, then prints each ratio against its baseline from the
// same run, with its target.
#include "figures.h"
#include "quiet.h"
#include "ratios.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

std::vector<Limit>& Limits()
{
    static std::vector<Limit> limits;
    return limits;
}

// Keeps every benchmark's median time per iteration while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.str()))
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

bool AddRatio(Ratio ratio)
{
    Ratios().push_back(std::move(ratio));
    return true;
}

bool AddLimit(Limit limit)
{
    Limits().push_back(std::move(limit));
    return true;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepPlatformNoticesOut();
    QApplication app(argc, argv);
    // Medians of several runs, so that one disturbed run does not decide a ratio.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=7";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregatesOnly});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int missed = 0;
    PrintFiguresHeading("figure (medians of the same run)");
    for (const Ratio& r : Ratios()) {
        const auto m = reporter.times.find(r.measured), b = reporter.times.find(r.baseline);
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        missed += !PrintFigure(r.what.c_str(), m->second / b->second, r.target);
    }
    for (const Limit& l : Limits()) {
        const auto m = reporter.times.find(l.measured);
        if (m == reporter.times.end())
            continue;
        // Times are reported in the benchmark's unit, nanoseconds by default.
        missed += !PrintFigure(l.what.c_str(), m->second / 1000.0, l.microseconds, 1);
    }
    benchmark::Shutdown();
    return missed == 0 ? 0 : 1;
}
