// One keystroke on the search screen over the synthetic 10,000-meeting
// library seen through the observable store: the query grows by one letter,
// and the screen's model searches, flattens the groups into its rows, applies
// them to its list and works out its texts and filters. Beside it, the same
// keystrokes through the store's own search alone, in the same run. Each
// figure is a median and 95th percentile over the keystrokes (very common,
// common, uncommon and rare words typed letter by letter, from the first).
// Goal: the screen adds at most 10 % to the store's search.
//
// The screen searches on the store's worker: what the window's thread spends
// on a keystroke is the key's own turn and the turn that shows the answer,
// and on coming back to the screen the same for a screen made anew on the
// first letter of the commonest word. Goal: each at most a frame (16 ms).

#include "AppModelBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Screens/Search/SearchScreenModel.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OrvoUI::Model;

std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> observable() {
    static auto store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
        orvo_bench::observableLibrary("orvo-store-bench-search-screen"), orvo_bench::mainExecutor(),
        false);
    return store;
}

// Every prefix of two letters or more of words across the vocabulary's
// ranks, in typing order.
const std::vector<std::string>& keystrokes() {
    static const std::vector<std::string> typed = [] {
        const orvo_bench::SyntheticText text;
        const std::size_t last = text.vocabularySize() - 1;
        std::vector<std::string> queries;
        for (const std::size_t rank : {std::size_t{0}, std::size_t{12}, last / 8, last / 2, last}) {
            const std::string& word = text.word(rank);
            for (std::size_t n = 1; n <= word.size(); ++n) queries.push_back(word.substr(0, n));
        }
        return queries;
    }();
    return typed;
}

int repetitions() {
    return static_cast<int>(keystrokes().size());
}

// The next keystroke of the cycle; each benchmark walks its own.
const std::string& next(std::size_t& at) {
    const std::string& query = keystrokes()[at % keystrokes().size()];
    ++at;
    return query;
}

struct SearchBench {
    std::shared_ptr<AppModel> model = orvo_bench::benchAppModel(
        OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::search}, observable());
    OrvoUI::App::AppBridge bridge{model};
    OrvoUI::Screens::SearchScreenModel screen;

    SearchBench() {
        screen.setBridge(&bridge);
        screen.setShown(true);
    }
};

SearchBench& searchScreen() {
    static SearchBench made;
    return made;
}

void KeystrokeThroughTheScreen(benchmark::State& state) {
    static std::size_t at = 0;
    SearchBench& s = searchScreen();
    const std::string& query = next(at);
    orvo_bench::timed(state, [&] {
        navigationOf(*s.model).editSearchQuery(query);
        s.screen.searchNow();
        benchmark::DoNotOptimize(s.screen.resultCount());
    });
    // What the executor was asked to do later (the settle count) is not the
    // keystroke's.
    orvo_bench::mainExecutor().runQueued();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The main thread's part of a search whose read runs on the worker: the turn
// that starts it and the turn that shows its answer, the read between them
// left out.
double mainThreadSeconds(const std::function<void()>& start) {
    auto& executor = orvo_bench::mainExecutor();
    auto at = std::chrono::steady_clock::now();
    start();
    executor.runQueued();
    double seconds = secondsSince(at);
    executor.releaseBackground();
    at = std::chrono::steady_clock::now();
    executor.runQueued();
    return seconds + secondsSince(at);
}

void KeystrokeOnTheWindowsThread(benchmark::State& state) {
    static std::size_t at = 0;
    SearchBench& s = searchScreen();
    const std::string& query = next(at);
    for (auto _ : state) {
        state.SetIterationTime(
            mainThreadSeconds([&] { navigationOf(*s.model).editSearchQuery(query); }));
        benchmark::DoNotOptimize(s.screen.resultCount());
    }
}

void ComingBackToTheScreen(benchmark::State& state) {
    SearchBench& s = searchScreen();
    const std::string letter = orvo_bench::SyntheticText().word(0).substr(0, 1);
    navigationOf(*s.model).editSearchQuery(letter);
    s.screen.searchNow();
    for (auto _ : state) {
        std::unique_ptr<OrvoUI::Screens::SearchScreenModel> made;
        state.SetIterationTime(mainThreadSeconds([&] {
            made = std::make_unique<OrvoUI::Screens::SearchScreenModel>();
            made->setBridge(&s.bridge);
            made->setShown(true);
        }));
        benchmark::DoNotOptimize(made->resultCount());
    }
}

void KeystrokeThroughTheStore(benchmark::State& state) {
    static std::size_t at = 0;
    auto store = observable();
    const std::string& query = next(at);
    orvo_bench::timed(state, [&] {
        benchmark::DoNotOptimize(store->searchFiltered(query, SearchFilters::none()));
    });
}

void keystrokeRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, repetitions(), benchmark::kMillisecond);
}

BENCHMARK(KeystrokeThroughTheStore)->Apply(keystrokeRuns);
BENCHMARK(KeystrokeThroughTheScreen)->Apply(keystrokeRuns);
BENCHMARK(KeystrokeThroughTheStore)->Apply(keystrokeRuns);
BENCHMARK(KeystrokeOnTheWindowsThread)->Apply(keystrokeRuns);
BENCHMARK(ComingBackToTheScreen)->Apply([](benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 10, benchmark::kMillisecond);
});

}  // namespace

BENCHMARK_MAIN();
