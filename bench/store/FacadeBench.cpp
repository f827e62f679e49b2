// The application's road into the library beside the library's own calls,
// over the synthetic 10,000-meeting library in one run: deleting a meeting
// (through the observable store a full reload follows), the library search
// with filters, and a meeting's transcript. Median and 95th percentile of
// single runs.

#include "ObservableBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <vector>

namespace {

using orvo_bench::timed;

std::shared_ptr<OrvoStore::OrvoStore> library() {
    return orvo_bench::observableLibrary("orvo-store-bench-facade");
}

OrvoStore::UI::PersistentMeetingStore& facade() {
    static OrvoStore::UI::PersistentMeetingStore store(library(), orvo_bench::mainExecutor(),
                                                       false);
    return store;
}

// Each run deletes a meeting of its own, oldest first.
std::string nextVictim() {
    static std::vector<std::string> ids = [] {
        std::vector<std::string> all;
        for (const auto& m : library()->meetings()) all.push_back(m.id);
        return all;
    }();
    auto id = ids.back();
    ids.pop_back();
    return id;
}

const std::string& query() {
    static const std::string word = orvo_bench::SyntheticText().word(160);
    return word;
}

const std::string& someMeeting() {
    static const std::string id = library()->meetings().at(100).id;
    return id;
}

void DeleteMeetingThroughTheFacade(benchmark::State& state) {
    auto& store = facade();
    timed(state, [&] { store.deleteMeeting(nextVictim()); });
}

void DeleteMeetingInTheLibrary(benchmark::State& state) {
    auto store = library();
    timed(state, [&] { store->deleteMeeting(nextVictim()); });
}

void SearchThroughTheFacade(benchmark::State& state) {
    auto& store = facade();
    timed(state, [&] {
        benchmark::DoNotOptimize(
            store.searchFiltered(query(), OrvoUI::Model::SearchFilters::none()));
    });
}

void SearchInTheLibrary(benchmark::State& state) {
    auto store = library();
    timed(state, [&] {
        benchmark::DoNotOptimize(store->search(query(), OrvoUI::Model::SearchFilters::none(), 20));
    });
}

void TranscriptThroughTheFacade(benchmark::State& state) {
    auto& store = facade();
    timed(state, [&] { benchmark::DoNotOptimize(store.transcript(someMeeting())); });
}

void TranscriptInTheLibrary(benchmark::State& state) {
    auto store = library();
    timed(state, [&] { benchmark::DoNotOptimize(store->transcript(someMeeting())); });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 21, benchmark::kMillisecond);
}

BENCHMARK(DeleteMeetingThroughTheFacade)->Apply(singleRuns);
BENCHMARK(DeleteMeetingInTheLibrary)->Apply(singleRuns);
BENCHMARK(SearchThroughTheFacade)->Apply(singleRuns);
BENCHMARK(SearchInTheLibrary)->Apply(singleRuns);
BENCHMARK(TranscriptThroughTheFacade)->Apply(singleRuns);
BENCHMARK(TranscriptInTheLibrary)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
