// Seconds per page: text recognition of a rendered 2,000-pixel page of
// prose, the same page opened and rendered without recognition, and reading
// the text layer of a 40-page PDF through the file reader.
#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Ocr/Ocr.h"
#include "Pdf/Pdf.h"
#include "testing/SimplePdf.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace detail = OrvoUI::Model::FileToText::detail;
using platform::testing::SimplePdfPage;

namespace {

// Page and line numbers go into the text, so no two lines of a document are the same.
SimplePdfPage prosePage(int number) {
    SimplePdfPage page;
    page.fontSize = 11;
    for (int line = 0; line < 45; ++line)
        page.lines.push_back("Page " + std::to_string(number) + ", line " + std::to_string(line) +
                             ": the team reviewed the budget and agreed next steps.");
    return page;
}

// The process id in the name keeps two runs at the same time from overwriting each other's file.
// Callers remove the file themselves.
std::filesystem::path written(const std::string& name, const std::vector<SimplePdfPage>& pages) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("orvo-bench-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << platform::testing::simplePdf(pages);
    return path;
}

void BM_RenderPage(benchmark::State& state) {
    const auto path = written("one.pdf", {prosePage(1)});
    for (auto _ : state) {
        // Opening is inside the loop on purpose: the figure covers opening and rendering, the same
        // steps that come before recognition in `BM_RecognizePage`.
        const auto document = platform::pdf::Document::open(path);
        benchmark::DoNotOptimize(detail::renderPage(*document, 0, detail::recognitionEdge));
    }
    // The rate is iterations per second of measured time, and inverting it gives seconds per page:
    // 20 iterations in 5 s are 4 per second, shown as 0.25.
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

void BM_RecognizePage(benchmark::State& state) {
    const auto path = written("one.pdf", {prosePage(1)});
    std::size_t characters = 0;
    for (auto _ : state) {
        const auto document = platform::pdf::Document::open(path);
        // Same page and same edge as `BM_RenderPage`, so the difference between the two results is
        // the cost of recognition.
        const auto page = detail::renderPage(*document, 0, detail::recognitionEdge);
        characters = detail::recognize(*page).size();
    }
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The size of the last recognized text; a figure near zero shows that the time was spent on a
    // page that gave no text.
    state.counters["chars"] = static_cast<double>(characters);
    std::filesystem::remove(path);
}

void BM_ReadTextPdf40(benchmark::State& state) {
    std::vector<SimplePdfPage> pages;
    for (int i = 1; i <= 40; ++i) pages.push_back(prosePage(i));
    const auto path = written("forty.pdf", pages);
    for (auto _ : state) benchmark::DoNotOptimize(OrvoUI::Model::FileToText::read(path));
    // Each iteration reads 40 pages, hence the factor: 10 iterations in 2 s are 200 pages per
    // second, or 0.005 s per page.
    state.counters["s/page"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 40),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);
// A fixed count of three replaces the library's own search for an iteration count, which bounds
// how long this benchmark runs.
BENCHMARK(BM_RecognizePage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTextPdf40)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
