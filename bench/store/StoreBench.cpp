// Lines inserted per second through the store's write path, and reads per
// second on the query-only reader.

#include "SyntheticLibrary.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using OrvoStore::Connection;

namespace {

fs::path scratch(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("orvo-store-bench-" + name);
    fs::remove_all(dir);
    return dir;
}

// Batches of `range(0)` lines appended to one meeting, one transaction each.
void InsertLines(benchmark::State& state) {
    const auto root = scratch("insert");
    auto store = std::make_unique<OrvoStore::OrvoStore>(root);
    store->write([](Connection& c) {
        c.run(
            "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES "
            "('m', 'Bench', 1, 1, 1)");
    });
    orvo_bench::SyntheticText text;
    const auto batch = orvo_bench::syntheticLines(text, static_cast<int>(state.range(0)));
    std::int64_t inserted = 0;
    for (auto _ : state) {
        auto stored = store->write(
            [&](Connection& c) { return OrvoStore::OrvoStore::insertLines(c, "m", batch); });
        store->notify({OrvoStore::StoreChange::transcript("m")});
        inserted += static_cast<std::int64_t>(stored.size());
        benchmark::DoNotOptimize(stored);
    }
    state.SetItemsProcessed(inserted);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(inserted), benchmark::Counter::kIsRate);
    store.reset();
    fs::remove_all(root);
}
BENCHMARK(InsertLines)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

// Reads of one meeting's lines (200) on the reader of a 200-meeting library.
void ReadMeetingLines(benchmark::State& state) {
    const auto root = scratch("read");
    auto store = std::make_unique<OrvoStore::OrvoStore>(root);
    orvo_bench::SyntheticText text;
    orvo_bench::buildLibrary(*store, {200, 200, 6, 3}, text);
    int m = 0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        const std::string id = fmt::format("m{:05d}", m++ % 200);
        auto lines = store->read([&](Connection& c) {
            return c.query(
                "SELECT line_id, seq, start_ms, end_ms, speaker_key, track, language, text, "
                "edited, speaker_uid FROM transcript_lines WHERE meeting_id = ? ORDER BY seq",
                {id}, [](const OrvoStore::Row& r) { return r.text(7); });
        });
        ++reads;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["reads/s"] =
        benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kIsRate);
    store.reset();
    fs::remove_all(root);
}
BENCHMARK(ReadMeetingLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
