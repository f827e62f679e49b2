// One pass of the live feed over a recording of 5,000 lines, every line
// already fed and refinement on (the pass reads the lines, re-offers the
// last four, checks for gone lines and groups the paragraphs), beside
// grouping the same lines alone; `livePassOverGrouping` reports their
// ratio. The engine is attached but never runs: its work stays held.
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::TranscriptParagrapher;
using OrvoUI::Model::TranscriptParagraphRules;
using OrvoUI::Model::ContractKit::AppModelTesting;

// Also the count `livePass` expects to find fed, so the recording and that check stay in step.
constexpr int lineCount = 5000;

std::string clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::vector<TranscriptLine> recording() {
    std::vector<TranscriptLine> lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        TranscriptLine line;
        line.id = "L-" + std::to_string(i);
        line.time = clock(i * 3);
        // A speaker change every seven lines, a sentence end every third.
        line.speakerID = (i / 7) % 2 ? "s2" : "s1";
        line.language = LineLanguage::en;
        line.text = "we should ship the release by friday, line " + std::to_string(i) +
                    (i % 3 == 2 ? "." : "");
        lines.push_back(std::move(line));
    }
    return lines;
}

// A live recording brought to its settled state before timing starts. `lines` is filled before the
// constructor body runs, which hands it to the live model and leaves it here for the grouping to
// use.
struct Recording {
    AppModelTesting testing;
    std::vector<TranscriptLine> lines = recording();

    Recording() {
        translationOf(*testing).reportEngine(OrvoUI::Model::TranslationEngineState::ready());
        translationOf(*testing).setTranslateTexts(
            [](const std::vector<OrvoUI::Model::TranslationCoordinator::Request>& requests) {
                // One empty result per request: the answer has the length of the question but
                // holds no translations.
                return std::vector<std::optional<std::string>>(requests.size());
            });
        translationOf(*testing).translateTranscriptAutomatically(true);
        translationOf(*testing).refineParagraphs(true);
        testing.live->start();
        testing.live->setLines(lines);
        // Work queued by the setup runs here, so that it does not fall into the first timed pass.
        testing.executor.runQueued();
    }
};

void livePass(benchmark::State& state) {
    Recording world;
    for (auto _ : state) translationOf(*world.testing).liveLinesChanged();
    // A pass over a partly fed recording would measure something else, so the run reports an error
    // instead of a time.
    if (AppModelTesting::liveTranslationFed(*world.testing).size() != lineCount) {
        state.SkipWithError("the recording's lines were not all fed");
    }
}

void groupingAlone(benchmark::State& state) {
    const auto lines = recording();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TranscriptParagrapher::paragraphs(lines, TranscriptParagraphRules::standard()));
    }
}

// Times both halves within each iteration, so slow spells of the machine tend to affect both. The
// benchmark's own time is their sum; the counter is the figure to read.
void livePassOverGrouping(benchmark::State& state) {
    Recording world;
    using Clock = std::chrono::steady_clock;
    Clock::duration pass{}, grouping{};
    for (auto _ : state) {
        const auto start = Clock::now();
        translationOf(*world.testing).liveLinesChanged();
        // One reading ends the pass and starts the grouping, leaving no gap between them.
        const auto between = Clock::now();
        benchmark::DoNotOptimize(
            TranscriptParagrapher::paragraphs(world.lines, TranscriptParagraphRules::standard()));
        pass += between - start;
        grouping += Clock::now() - between;
    }
    // Converted to floating seconds first, because dividing integer durations would truncate: 30
    // ms over 20 ms must give 1.5, not 1.
    state.counters["ratio"] = std::chrono::duration<double>(pass).count() /
                              std::chrono::duration<double>(grouping).count();
}

}  // namespace

BENCHMARK(livePass)->Unit(benchmark::kMillisecond);
BENCHMARK(groupingAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(livePassOverGrouping)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
