#pragma once
// Counters printed as plain numbers. Google Benchmark's console prints them
// with SI prefixes: 4722 ms per call as "4.7223k", a share of real time of
// 0.0096 as "9.6m", an inverted rate as seconds; a figure in milliseconds
// then reads as something else. This reporter prints each counter as
// name=value with the value in plain digits (a rate keeps its "/s" unless
// its name has it), before the run's label; JSON and CSV output, asked for
// with --benchmark_format, stay the library's own.
// PLAIN_FIGURES_BENCHMARK_MAIN() stands in for BENCHMARK_MAIN().

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace yardstick {

// Four significant digits, never an exponent: 4722, 52.92, 0.005730.
inline std::string plainNumber(double value) {
    if (!std::isfinite(value)) return std::to_string(value);
    const double magnitude = std::abs(value);
    const int digitsBeforePoint = magnitude < 1 ? 1 : static_cast<int>(std::log10(magnitude)) + 1;
    const int leadingZeros = magnitude > 0 && magnitude < 1
                                 ? static_cast<int>(-std::floor(std::log10(magnitude))) - 1
                                 : 0;
    const int decimals = std::clamp(4 - digitsBeforePoint + leadingZeros, 0, 9);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

class PlainFiguresReporter : public benchmark::ConsoleReporter {
  public:
    PlainFiguresReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        std::vector<Run> plain = reports;
        for (Run& run : plain) {
            // Aggregates of percentages (the coefficient of variation) keep
            // the library's own form.
            if (run.run_type == Run::RT_Aggregate &&
                run.aggregate_unit == benchmark::StatisticUnit::kPercentage) {
                continue;
            }
            std::string figures;
            for (const auto& [name, counter] : run.counters) {
                const bool rate = (counter.flags & benchmark::Counter::kIsRate) != 0;
                const bool inverted = (counter.flags & benchmark::Counter::kInvert) != 0;
                // A name that says its unit ("GFLOP/s") is not given it twice.
                const std::string unit = !rate || name.ends_with("/s") ? ""
                                         : inverted                    ? " s"
                                                                       : "/s";
                if (!figures.empty()) figures += ' ';
                figures += name + "=" + plainNumber(counter.value) + unit;
            }
            if (!figures.empty() && !run.report_label.empty()) figures += ' ';
            run.report_label = figures + run.report_label;
            run.counters.clear();
        }
        ConsoleReporter::ReportRuns(plain);
    }
};

// A format asked for on the command line (JSON, CSV) is the library's own.
inline int runWithPlainFigures(int argc, char** argv) {
    bool otherFormat = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--benchmark_format=") &&
            argument != "--benchmark_format=console") {
            otherFormat = true;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PlainFiguresReporter reporter;
    if (otherFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace yardstick

#define PLAIN_FIGURES_BENCHMARK_MAIN()                     \
    int main(int argc, char** argv) {                      \
        return yardstick::runWithPlainFigures(argc, argv); \
    }                                                      \
    int main(int, char**)
