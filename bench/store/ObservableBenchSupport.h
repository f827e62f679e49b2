#pragma once
// What the observable-store benchmarks share: the synthetic 10,000-meeting
// library (ORVO_BENCH_MEETINGS sets another size), the main executor, and
// single timed runs reported as median and 95th percentile.

#include "SyntheticLibrary.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/OrvoStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvo_bench {

// How many meetings the library holds: 10,000 unless ORVO_BENCH_MEETINGS
// names another positive count.
inline int libraryMeetings() {
    static const int count = [] {
        const char* value = std::getenv("ORVO_BENCH_MEETINGS");
        const int asked = value ? std::atoi(value) : 0;
        return asked > 0 ? asked : 10'000;
    }();
    return count;
}

// Built once per process in a temporary folder of the given name.
inline std::shared_ptr<OrvoStore::OrvoStore> observableLibrary(const std::string& folder) {
    static std::shared_ptr<OrvoStore::OrvoStore> store = [&] {
        const auto root = std::filesystem::temp_directory_path() / folder;
        std::filesystem::remove_all(root);
        auto s = std::make_shared<OrvoStore::OrvoStore>(root);
        SyntheticText text;
        buildLibrary(*s, {libraryMeetings(), 20, 6, 3}, text);
        return s;
    }();
    return store;
}

inline OrvoRuntime::ManualMainExecutor& mainExecutor() {
    static OrvoRuntime::ManualMainExecutor executor;
    return executor;
}

inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Times `body` alone in each iteration.
template <class Body>
void timed(benchmark::State& state, Body&& body) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

inline void singleRuns(benchmark::internal::Benchmark* b, int repetitions,
                       benchmark::TimeUnit unit) {
    b->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
        ->Unit(unit);
}

}  // namespace orvo_bench
