// The observable meeting store over the synthetic 10,000-meeting library:
// construction (the first snapshot), a full reload, and a star toggled until
// the store's own announcement has come back and been applied, beside the
// same eight list reads through the store alone. Median and 95th percentile
// of single runs.

#include "ObservableBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <thread>

namespace {

using orvo_bench::timed;

std::shared_ptr<OrvoStore::OrvoStore> library() {
    return orvo_bench::observableLibrary("orvo-store-bench-observable");
}

OrvoRuntime::ManualMainExecutor& executor() {
    return orvo_bench::mainExecutor();
}

OrvoStore::UI::PersistentMeetingStore& observable() {
    static OrvoStore::UI::PersistentMeetingStore store(library(), executor(), true);
    return store;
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
    orvo_bench::singleRuns(b, 21, benchmark::kMillisecond);
}

BENCHMARK(Construction)->Apply(singleRuns);
BENCHMARK(FullReload)->Apply(singleRuns);
BENCHMARK(StarRoundTrip)->Apply(singleRuns);
BENCHMARK(EightReadsThroughTheStore)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
