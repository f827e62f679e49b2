// Live recording persistence over the synthetic 10,000-meeting library: a
// sync of an unchanged 2,000-line recording (goal: at most 1 ms a call), the
// same with one changed speaker and with ten new lines, and an unchanged
// progress save, beside copying and comparing the 2,000 lines in memory.
// Median and 95th percentile of single runs.

#include "ObservableBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <fmt/format.h>

using OrvoUI::Model::TranscriptLine;

namespace {

using orvo_bench::timed;

std::shared_ptr<OrvoStore::OrvoStore> library() {
    return orvo_bench::observableLibrary("orvo-store-bench-live");
}

OrvoRuntime::ManualMainExecutor& executor() {
    return orvo_bench::mainExecutor();
}

// One store for all benchmarks in this program, so what one of them writes is still there for the
// next.
OrvoStore::UI::PersistentMeetingStore& recorder() {
    static OrvoStore::UI::PersistentMeetingStore store(library(), executor(), false);
    return store;
}

// The result depends on i alone, so two calls with the same i give equal lines; the unchanged sync
// rests on that. For i = 125: L125, 00:02:05, speaker s2, from 125 to 125.8 seconds. The hour is
// fixed at 00, so the shown time starts over at i = 3600.
TranscriptLine line(int i) {
    TranscriptLine l{fmt::format("L{}", i), fmt::format("00:{:02}:{:02}", i / 60 % 60, i % 60),
                     fmt::format("s{}", i % 4 + 1), OrvoUI::Model::LineLanguage::en,
                     fmt::format("This is line {} of the recording, with a few words in it", i)};
    l.startSeconds = i;
    l.endSeconds = i + 0.8;
    l.speakerUID = i % 4 + 1;
    return l;
}

std::vector<TranscriptLine> recording(int count) {
    std::vector<TranscriptLine> out;
    for (int i = 0; i < count; ++i) out.push_back(line(i));
    return out;
}

// A recording of 2,000 stored lines.
const std::string& meeting() {
    // Runs on the first call only. The benchmarks call meeting() before their timed part, which
    // keeps this first sync of 2,000 lines out of the figures.
    static const std::string id = [] {
        const auto made = recorder().beginLiveMeeting("Benchmark", true);
        recorder().syncLiveLines(recording(2000), *made);
        return *made;
    }();
    return id;
}

void UnchangedSync(benchmark::State& state) {
    const auto& id = meeting();
    // Built afresh but equal in value to the stored lines, so the sync has nothing new to write.
    const auto lines = recording(2000);
    timed(state, [&] { recorder().syncLiveLines(lines, id); });
}

void OneChangedSpeaker(benchmark::State& state) {
    const auto& id = meeting();
    auto lines = recording(2000);
    bool flip = false;
    timed(state, [&] {
        flip = !flip;
        // Just the speakerID of one line in the middle is set; its speakerUID stays 1. The line's
        // own speaker is s1, as 1000 % 4 is 0.
        lines[1000].speakerID = flip ? "s9" : line(1000).speakerID;
        recorder().syncLiveLines(lines, id);
    });
}

void TenNewLines(benchmark::State& state) {
    const auto& id = meeting();
    auto lines = recording(2000);
    int next = 2000;
    for (auto _ : state) {
        // Made before the clock starts, so formatting them isn't measured. The sync then gets the
        // whole list, not just the additions.
        for (int i = 0; i < 10; ++i) lines.push_back(line(next++));
        const auto start = std::chrono::steady_clock::now();
        recorder().syncLiveLines(lines, id);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void UnchangedProgressSave(benchmark::State& state) {
    const auto& id = meeting();
    const std::set<std::string> bookmarks{"L10", "L20"}, highlights{"L30"};
    const std::map<std::string, std::string> names{{"s1", "Ann"}, {"s2", "Bo"}};
    // Stores these values once untimed, so the timed saves find them already in place.
    recorder().saveLiveProgress(id, "Benchmark", bookmarks, highlights, names, 60);
    timed(state,
          [&] { recorder().saveLiveProgress(id, "Benchmark", bookmarks, highlights, names, 60); });
}

void CopyAndCompareLines(benchmark::State& state) {
    const auto lines = recording(2000);
    timed(state, [&] {
        auto copy = lines;
        // Equal vectors are compared to the last line, the longest case. DoNotOptimize keeps the
        // compiler from dropping the unused result.
        benchmark::DoNotOptimize(copy == lines);
    });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 51, benchmark::kMicrosecond);
}

// Benchmarks run in the order registered. UnchangedSync has to come before TenNewLines, which
// makes the shared recording longer than the 2,000 lines it compares with.
BENCHMARK(UnchangedSync)->Apply(singleRuns);
BENCHMARK(OneChangedSpeaker)->Apply(singleRuns);
BENCHMARK(TenNewLines)->Apply(singleRuns);
BENCHMARK(UnchangedProgressSave)->Apply(singleRuns);
BENCHMARK(CopyAndCompareLines)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
