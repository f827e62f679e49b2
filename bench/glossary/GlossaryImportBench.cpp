// Parsing time of glossary imports at the size limit: a JSON map of 150,000
// terms, the same terms as an array of objects, and a CSV table; and what the
// import sheet does on a settled edit of a 2 MiB text, parsing and planning
// it against 5,000 stored terms (budget: 150 ms).
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/GlossaryImportSheetModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace G = OrvoUI::Model::GlossaryImport;

namespace {

std::string key(std::size_t i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06zu", i);
    return text;
}

// Roughly 2 MB, just under the import limit.
std::string definitionMap() {
    std::string text = "{";
    for (std::size_t i = 0; i < 150000; ++i)
        text += (i ? ",\"" : "\"") + key(150000 - i) + "\":\"d\"";
    return text + "}";
}

std::string objectArray() {
    std::string text = "[";
    for (std::size_t i = 0; i < 60000; ++i)
        text += (i ? ",{\"term\":\"" : "{\"term\":\"") + key(i) + "\",\"lang\":\"en\"}";
    return text + "]";
}

std::string table() {
    std::string text = "term,aliases,definition\n";
    for (std::size_t i = 0; i < 80000; ++i) text += key(i) + ",a;b,d\n";
    return text;
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) benchmark::DoNotOptimize(G::parse(text, std::nullopt));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// One a line, some against stored terms with other aliases, just under 2 MiB.
std::string sheetText() {
    std::string text = "term,aliases,definition\n";
    for (std::size_t i = 0; text.size() < G::maximumInputBytes - 64; ++i)
        text += key(i % 90000) + ",heard " + key(i) + ",meaning\n";
    return text;
}

std::vector<OrvoUI::Model::GlossaryTerm> storedTerms() {
    std::vector<OrvoUI::Model::GlossaryTerm> terms;
    for (std::size_t i = 0; i < 5000; ++i)
        terms.push_back({key(i * 7), "Term", "other", "", "EN", "0"});
    return terms;
}

}  // namespace

static void SheetParseAndPlan(benchmark::State& state) {
    const std::string text = sheetText();
    const auto stored = storedTerms();
    OrvoUI::Model::GlossaryImportSheetModel sheet;
    sheet.setText(text);
    for (auto _ : state) {
        sheet.read(stored);
        benchmark::DoNotOptimize(sheet.plan());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(SheetParseAndPlan)->Unit(benchmark::kMillisecond);

static void DefinitionMap(benchmark::State& state) {
    parse(state, definitionMap());
}
BENCHMARK(DefinitionMap)->Unit(benchmark::kMillisecond);

static void ObjectArray(benchmark::State& state) {
    parse(state, objectArray());
}
BENCHMARK(ObjectArray)->Unit(benchmark::kMillisecond);

static void Table(benchmark::State& state) {
    parse(state, table());
}
BENCHMARK(Table)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
