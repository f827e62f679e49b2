// The observable meeting store over the synthetic 10,000-meeting library:
// construction (the first snapshot), a full reload, and a star toggled until
// the store's own announcement has come back and been applied, beside the
// same eight list reads through the store alone. Median and 95th percentile
// of single runs.

#include "SyntheticLibrary.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::shared_ptr<OrvoStore::OrvoStore> library() {
    static std::shared_ptr<OrvoStore::OrvoStore> store = [] {
        const auto root = fs::temp_directory_path() / "orvo-store-bench-observable";
        fs::remove_all(root);
        auto s = std::make_shared<OrvoStore::OrvoStore>(root);
        orvo_bench::SyntheticText text;
        orvo_bench::buildLibrary(*s, {10'000, 20, 6, 3}, text);
        return s;
    }();
    return store;
}

OrvoRuntime::ManualMainExecutor& executor() {
    static OrvoRuntime::ManualMainExecutor ex;
    return ex;
}

OrvoStore::UI::PersistentMeetingStore& observable() {
    static OrvoStore::UI::PersistentMeetingStore store(library(), executor(), true);
    return store;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

template <class Body>
void timed(benchmark::State& state, Body&& body) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void Construction(benchmark::State& state) {
    auto store = library();
    timed(state, [&] {
        OrvoStore::UI::PersistentMeetingStore made(store, executor(), false);
        benchmark::DoNotOptimize(made.meetings().size());
    });
}

void FullReload(benchmark::State& state) {
    auto& store = observable();
    timed(state, [&] { store.reload(); });
}

// Until the echo of the write has been applied on the main executor.
void StarRoundTrip(benchmark::State& state) {
    auto& store = observable();
    const auto id = store.meetings().front().id;
    bool starred = false;
    timed(state, [&] {
        starred = !starred;
        store.setStarred(id, starred);
        while (executor().runQueued() == 0) std::this_thread::yield();
    });
}

void EightReadsThroughTheStore(benchmark::State& state) {
    auto store = library();
    timed(state, [&] { benchmark::DoNotOptimize(OrvoStore::UI::Snapshot::read(*store)); });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(21)
        ->UseManualTime()
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentile(v, 0.95); })
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(Construction)->Apply(singleRuns);
BENCHMARK(FullReload)->Apply(singleRuns);
BENCHMARK(StarRoundTrip)->Apply(singleRuns);
BENCHMARK(EightReadsThroughTheStore)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
