// Wall time of discovering a folder of 5,000 entries (10 folders of 5
// subfolders of 98 files, and 40 files at the top) with a reader that
// answers at once, beside a bare recursive listing of the same tree that
// asks nothing of the entries. Medians over repetitions.
#include "OrvoUI/Model/ContextDiscovery.h"

#include "testing/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace CD = OrvoUI::Model::ContextDiscovery;
namespace fs = std::filesystem;

namespace {

// Built on the first call and shared by both benchmarks. The count is 40 files at the top, 10
// folders, 50 subfolders and 50 * 98 = 4900 files, which makes 5,000 entries. The folder object is
// static, so the tree stays until the program ends.
const fs::path& tree() {
    static const platform::testing::TemporaryFolder folder("orvo-bench-discovery");
    // A static initialiser runs once, so later calls skip the writing and just return the path.
    static const bool written = [] {
        const char* extensions[] = {"md", "txt", "json", "png", "pdf", "csv", "html"};
        const std::string prose(400, 'w');
        for (int i = 0; i < 40; ++i)
            folder.write("top" + std::to_string(i) + "." + extensions[i % 7], prose);
        for (int top = 0; top < 10; ++top)
            for (int sub = 0; sub < 5; ++sub)
                for (int i = 0; i < 98; ++i)
                    folder.write("folder" + std::to_string(top) + "/sub" + std::to_string(sub) +
                                     "/notes" + std::to_string(i) + "." + extensions[i % 7],
                                 prose);
        return true;
    }();
    (void)written;
    return folder.path();
}

void BM_Discover(benchmark::State& state) {
    const fs::path& root = tree();
    // Returns a fixed text without opening the file, so the time is that of walking and choosing
    // and not of reading.
    const CD::Reader instant = [](const fs::path&, const fs::path&) {
        return OrvoUI::Model::FileToText::Reading{"text", {}, {}};
    };
    CD::Result result;
    for (auto _ : state) {
        result = CD::discover(root, 12, OrvoUI::Model::FileToText::isFolderMaterial, instant);
        benchmark::DoNotOptimize(result);
    }
    state.counters["scanned"] = static_cast<double>(result.scanned);
}

void BM_BareListing(benchmark::State& state) {
    const fs::path& root = tree();
    std::size_t entries = 0;
    for (auto _ : state) {
        // Starts from zero in each pass, so the counter shows the entries of one listing and not
        // the sum over iterations. Directories are counted too.
        entries = 0;
        for (auto it = fs::recursive_directory_iterator(root);
             it != fs::recursive_directory_iterator(); ++it)
            ++entries;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["scanned"] = static_cast<double>(entries);
}

}  // namespace

BENCHMARK(BM_Discover)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareListing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
