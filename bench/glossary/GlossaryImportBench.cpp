// Parsing time of glossary imports at the size limit: a JSON map of 150,000
// terms, the same terms as an array of objects, and a CSV table.
#include "OrvoUI/Model/GlossaryImport.h"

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

}  // namespace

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
