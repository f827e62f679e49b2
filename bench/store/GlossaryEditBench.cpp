// A glossary import on the application model over the observable store, as
// the import sheet applies it: 2,000 new terms into a library of 20,011
// (ORVO_BENCH_GLOSSARY sets another stored count), until the store's own
// announcements have been applied; then its undo the same way. Median and
// 95th percentile of single runs.

#include "AppModelBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/Screen.h"

#include <fmt/format.h>

#include <thread>
#include <vector>

namespace {

using orvo_bench::timed;
using namespace OrvoUI::Model;

constexpr int importedTerms = 2'000;

// Read once and then kept. An unset variable, text without a leading number, zero or a negative
// value all give 20,011.
int storedTerms() {
    static const int count = [] {
        const char* value = std::getenv("ORVO_BENCH_GLOSSARY");
        const int asked = value ? std::atoi(value) : 0;
        return asked > 0 ? asked : 20'011;
    }();
    return count;
}

std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> observable() {
    static auto store = [] {
        const auto root = std::filesystem::temp_directory_path() / "orvo-store-bench-glossary";
        // Clears what an earlier run left behind, so the stored count starts out exact.
        std::filesystem::remove_all(root);
        auto library = std::make_shared<OrvoStore::OrvoStore>(root);
        std::vector<OrvoStore::GlossaryRecord> terms;
        for (int i = 0; i < storedTerms(); ++i)
            terms.push_back({fmt::format("Stored term {:05d}", i), "Term", "heard as", "meaning",
                             "EN", 1, "local"});
        // Filled before the observable store is made, and on first use only, so this write is no
        // part of a timed import.
        library->replaceGlossary("local", terms);
        return std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
            library, orvo_bench::mainExecutor(), true);
    }();
    return store;
}

AppModel& model() {
    static std::shared_ptr<AppModel> made = orvo_bench::benchAppModel(Screen{}, observable());
    return *made;
}

void applyAnnounced() {
    // An announcement may not have reached the executor yet; when nothing was queued, the thread
    // yields and looks again.
    while (observable()->hasUnappliedChanges())
        if (orvo_bench::mainExecutor().runQueued() == 0) std::this_thread::yield();
    // Runs what is still queued after the last change was applied, so it can't spill into the next
    // timed stretch.
    orvo_bench::mainExecutor().runQueued();
}

// Planned against the glossary as it stands, without the imported terms. One plan serves every
// pass of a benchmark because each import is undone before the next.
GlossaryImport::Plan importPlan() {
    GlossaryImport::Parsed parsed;
    for (int i = 0; i < importedTerms; ++i)
        parsed.rows.push_back({fmt::format("Imported term {:05d}", i), "imported", "", {}, i + 1});
    return GlossaryImport::plan(std::move(parsed), observable()->glossary());
}

void importTerms(AppModel& m, const GlossaryImport::Plan& plan) {
    libraryOf(m).importGlossary(plan, "EN");
    applyAnnounced();
}

// The undo goes through the model's toast, so this has to follow importTerms directly.
void undoImport(AppModel& m) {
    toastsOf(m).dismissToast(true);
    applyAnnounced();
}

void Import(benchmark::State& state) {
    auto& m = model();
    const auto plan = importPlan();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        importTerms(m, plan);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Outside the measured time; it brings the library back to its stored size for the next
        // pass.
        undoImport(m);
    }
    // Read after the last undo, so the imported terms aren't counted.
    state.counters["stored"] = static_cast<double>(observable()->glossary().size());
}

void Undo(benchmark::State& state) {
    auto& m = model();
    const auto plan = importPlan();
    for (auto _ : state) {
        // The import is only preparation here, and the clock starts once its announcements have
        // been applied.
        importTerms(m, plan);
        const auto start = std::chrono::steady_clock::now();
        undoImport(m);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Apply passes just the benchmark, so this wrapper supplies the run count and the time unit.
void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 5, benchmark::kMillisecond);
}

BENCHMARK(Import)->Apply(singleRuns);
BENCHMARK(Undo)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
