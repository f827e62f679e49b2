// translate() over 2,000 lines that are all already known (no entry changes,
// no signal), beside the 2,000 source keys computed alone: the difference is
// the coordinator's own bookkeeping. Time is per call of 2,000 lines.
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationHash.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <benchmark/benchmark.h>

namespace {

using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::TranslationCoordinator;

// Returns no stored or cached translations, so what the coordinator knows about the lines comes
// from the untimed first call to translate().
class EmptyStore final : public OrvoUI::Model::LineTranslationStore {
  public:
    LineTranslations storedLineTranslations(const std::string&, const std::string&) const override {
        return {};
    }
    void storeLineTranslations(const std::string&, const std::string&,
                               const LineTranslations&) override {}
    std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>&) const override {
        return {};
    }
};

std::vector<TranscriptLine> transcript() {
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < 2000; ++i) {
        // The number at the end makes each text different, so 2,000 lines give 2,000 different
        // texts to key and none repeats an earlier one.
        lines.push_back({"L-" + std::to_string(i), "00:00:01", "s1",
                         OrvoUI::Model::LineLanguage::en,
                         "we should ship the [release] {um} by friday, line " + std::to_string(i)});
    }
    return lines;
}

void translateKnownLines(benchmark::State& state) {
    OrvoRuntime::ManualMainExecutor executor;
    TranslationCoordinator coordinator(executor, std::make_shared<EmptyStore>(), "vi", "m2m100",
                                       0.25);
    const auto lines = transcript();
    // Makes the lines known before the clock starts. The signal is connected after this call, so
    // changes announced here are not counted.
    coordinator.translate(lines, std::nullopt, TranslationCoordinator::Priority::backlog);
    int announced = 0;
    QObject::connect(&coordinator, &TranslationCoordinator::changed, [&announced] { ++announced; });
    for (auto _ : state) {
        coordinator.translate(lines, std::nullopt, TranslationCoordinator::Priority::backlog);
    }
    // A change signal would mean that the loop timed more than the unchanged case, so the result
    // is marked as an error.
    if (announced != 0) state.SkipWithError("an unchanged translate announced a change");
}

void sourceKeysAlone(benchmark::State& state) {
    const auto lines = transcript();
    for (auto _ : state) {
        // Uses the same target language and model name as the coordinator above, so the two times
        // can be subtracted: 900 and 700 microseconds would leave 200 for bookkeeping, or 0.1 per
        // line.
        for (const auto& line : lines) {
            benchmark::DoNotOptimize(OrvoUI::Model::TranslationHash::sourceKey(
                TranslationCoordinator::sourceText(line), "en", "vi", "m2m100"));
        }
    }
}

}  // namespace

BENCHMARK(translateKnownLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(sourceKeysAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
