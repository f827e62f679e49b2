// Finding the meeting of a line and the stored paragraph of a key that is in
// no open meeting, over the synthetic 10,000-meeting library seen through the
// observable store, with the first meeting on screen: both read every
// transcript. Beside them one transcript read; each scan also reports how
// many such reads it costs ("transcriptLoads"). Median and 95th percentile of
// single runs.

#include "AppModelBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"

#include <chrono>

namespace {

using namespace OrvoUI::Model;

std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> observable() {
    static auto store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
        orvo_bench::observableLibrary("orvo-store-bench-translation"), orvo_bench::mainExecutor(),
        false);
    return store;
}

AppModel& model() {
    static std::shared_ptr<AppModel> made = [] {
        const std::string shown = observable()->meetings().front().id;
        return orvo_bench::benchAppModel(Screen::detail(shown, DetailTab::transcript),
                                         observable());
    }();
    return *made;
}

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per read of one meeting's transcript, over many reads.
double oneTranscriptLoad() {
    static const double perLoad = [] {
        auto store = observable();
        const auto meetings = store->meetings();
        constexpr std::size_t reads = 200;
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < reads; ++i) {
            benchmark::DoNotOptimize(store->transcript(meetings[i % meetings.size()].id));
        }
        return seconds(start) / reads;
    }();
    return perLoad;
}

template <class Body>
void scan(benchmark::State& state, Body&& body) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const double elapsed = seconds(start);
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["transcriptLoads"] =
        total / static_cast<double>(state.iterations()) / oneTranscriptLoad();
}

void MeetingOfAnUnknownLine(benchmark::State& state) {
    auto& m = model();
    scan(state, [&] { benchmark::DoNotOptimize(translationOf(m).meetingID("no-such-line")); });
}

void StoredParagraphOfAnUnknownKey(benchmark::State& state) {
    auto& m = model();
    scan(state,
         [&] { benchmark::DoNotOptimize(translationOf(m).storedParagraph("p.no-such-line")); });
}

void OneTranscriptLoad(benchmark::State& state) {
    auto store = observable();
    const std::string id = store->meetings().front().id;
    orvo_bench::timed(state, [&] { benchmark::DoNotOptimize(store->transcript(id)); });
}

void scans(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 5, benchmark::kMillisecond);
}

void loads(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 101, benchmark::kMicrosecond);
}

BENCHMARK(OneTranscriptLoad)->Apply(loads);
BENCHMARK(MeetingOfAnUnknownLine)->Apply(scans);
BENCHMARK(StoredParagraphOfAnUnknownKey)->Apply(scans);

}  // namespace

BENCHMARK_MAIN();
