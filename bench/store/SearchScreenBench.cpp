// One keystroke on the search screen over the synthetic 10,000-meeting
// library seen through the observable store: the query grows by one letter,
// and the screen's model searches, flattens the groups into its rows, applies
// them to its list and works out its texts and filters. Beside it, the same
// keystrokes through the store's own search alone, in the same run. Each
// figure is a median and 95th percentile over the keystrokes (very common,
// common, uncommon and rare words typed letter by letter). Goal: the screen
// adds at most 10 % to the store's search.

#include "AppModelBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Screens/Search/SearchScreenModel.h"

#include <cstddef>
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
            for (std::size_t n = 2; n <= word.size(); ++n) queries.push_back(word.substr(0, n));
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

}  // namespace

BENCHMARK_MAIN();
