// Launch-time recovery of interrupted recordings over libraries of 1,000 and
// 10,000 finished meetings, each with a track file: a launch after a clean
// run and one after a kill that left one recording live, both led by the
// live marker, beside the whole-library search a library without a marker
// gets. Reported per run with the statements it read: led by the marker,
// the statements stay the same at both sizes, and so does the time but for
// the whole-library reload any finished recovery ends with (ReloadAlone).

#include "ObservableBenchSupport.h"

#include "OrvoStore/LiveTranscriptWriter.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <fmt/format.h>

#include <fstream>
#include <map>

namespace {

using OrvoStore::UI::PersistentMeetingStore;

struct Library {
    std::shared_ptr<OrvoStore::OrvoStore> store;
    std::unique_ptr<PersistentMeetingStore> recorder;
};

Library& library(int meetings) {
    static std::map<int, Library> made;
    auto& entry = made[meetings];
    if (entry.store) return entry;
    const auto root = std::filesystem::temp_directory_path() /
                      fmt::format("orvo-store-bench-recovery-{}", meetings);
    std::filesystem::remove_all(root);
    entry.store = std::make_shared<OrvoStore::OrvoStore>(root);
    orvo_bench::SyntheticText text;
    orvo_bench::buildLibrary(*entry.store, {meetings, 5, 1, 0}, text);
    for (int m = 0; m < meetings; ++m) {
        const std::string id = fmt::format("m{:05d}", m);
        const auto file = entry.store->audioDirectory(id) / "mic-me.m4a";
        std::ofstream(file, std::ios::binary) << std::string(1024, 'a');
        entry.store->registerAudio(id, OrvoStore::Track::me, file, std::nullopt, 60);
    }
    entry.recorder =
        std::make_unique<PersistentMeetingStore>(entry.store, orvo_bench::mainExecutor(), false);
    return entry;
}

void writeMarker(const OrvoStore::OrvoStore& store, const std::vector<std::string>& ids) {
    std::ofstream out(store.root() / PersistentMeetingStore::liveMarkerName);
    for (const auto& id : ids) out << id << "\n";
}

// Times one recovery after `prepare`, counting the statements it read.
template <class Prepare>
void recovery(benchmark::State& state, Prepare&& prepare) {
    auto& lib = library(static_cast<int>(state.range(0)));
    std::size_t reads = 0;
    for (auto _ : state) {
        prepare(lib);
        lib.store->traceReads([&](std::string_view) { ++reads; });
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lib.recorder->recoverInterruptedRecordings());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        lib.store->traceReads({});
    }
    state.counters["statements"] =
        benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
}

void AfterACleanRun(benchmark::State& state) {
    recovery(state, [](Library& lib) { writeMarker(*lib.store, {}); });
}

// The reload every finished recovery ends with reads the library lists, so
// this one's time grows a little with the library; its statements do not.
void AfterAKill(benchmark::State& state) {
    // Each repetition calls this again; the ids must stay new.
    static int next = 0;
    recovery(state, [&](Library& lib) {
        const std::string id = fmt::format("LIVE-{}", next++);
        ::OrvoStore::beginLiveMeeting(lib.store, id, "Interrupted", std::nullopt, "General", {"me"},
                                      OrvoStore::PrivacyState::localOnly, std::nullopt);
        writeMarker(*lib.store, {id});
    });
}

// What AfterAKill spends beyond the recovery itself.
void ReloadAlone(benchmark::State& state) {
    auto& lib = library(static_cast<int>(state.range(0)));
    orvo_bench::timed(state, [&] { lib.recorder->reload(); });
}

void WithoutAMarker(benchmark::State& state) {
    recovery(state, [](Library& lib) {
        std::filesystem::remove(lib.store->root() / PersistentMeetingStore::liveMarkerName);
    });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 21, benchmark::kMicrosecond);
    b->Arg(1'000)->Arg(10'000);
}

BENCHMARK(AfterACleanRun)->Apply(singleRuns);
BENCHMARK(AfterAKill)->Apply(singleRuns);
BENCHMARK(ReloadAlone)->Apply(singleRuns);
BENCHMARK(WithoutAMarker)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
