// Render and serialize of summaries of 20,000 and 160,000 characters (the
// document limit), built from the sections a written summary has: headings,
// paragraphs with marks, links and entities, nested lists, a quote, a table
// and a code block.
#include "OrvoUI/Model/SummaryRichText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace RT = OrvoUI::Model::SummaryRichText;

namespace {

std::string section(int n) {
    const std::string i = std::to_string(n);
    return "## Section " + i + "\n\nThe team reviewed **item " + i +
           "** and the *launch plan*; see [notes](https://example.com/" + i +
           ") &amp; the `config` file. Costs grew by 3% \\* 2.\n\n"
           "- Anna: send the deck · due Friday\n- Bao: check the licence\n  - nested point\n"
           "1. First step\n2. Second step\n\n> A quoted remark about " +
           i + ".\n\n| Owner | Task |\n| --- | --- |\n| Anna | Deck |\n\n```sh\nmake -j6\n```\n\n";
}

std::string summary(std::size_t characters) {
    std::string text;
    for (int n = 0; text.size() < characters; ++n) text += section(n);
    text.resize(characters);
    return text;
}

void render(benchmark::State& state) {
    const std::string text = summary(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RT::render(text));
}

void serialize(benchmark::State& state) {
    const auto styled = RT::render(summary(static_cast<std::size_t>(state.range(0)))).attributed;
    for (auto _ : state) benchmark::DoNotOptimize(RT::serialize(styled));
}

}  // namespace

BENCHMARK(render)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(serialize)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
