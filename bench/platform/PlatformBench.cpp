// Throughput of the platform primitives the pipeline leans on per chunk.
#include "Channel/Channel.h"
#include "Crypto/Crypto.h"
#include "Text/Text.h"

#include <benchmark/benchmark.h>

#include <thread>

// Times three primitives and reports each as a rate: integers passed between two threads,
// graphemes counted in text, and a buffer hashed.
static void ChannelHandOff(benchmark::State& state) {
    platform::Channel<int> channel;
    for (auto _ : state) {
        std::jthread producer([&] {
            for (int i = 0; i < 10000; ++i) channel.send(i);
        });
        // Receives as many values as are sent; the jthread joins at the closing brace, so thread
        // start and join are timed too.
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(channel.receive());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ChannelHandOff);

static void GraphemeCount(benchmark::State& state) {
    std::string text;
    // The e with its combining acute and the emoji with its skin tone are two code points each but
    // one grapheme.
    for (int i = 0; i < 200; ++i) text += "Xin chào, cafe\xCC\x81 👍🏽 ";
    for (auto _ : state) benchmark::DoNotOptimize(platform::text::graphemeCount(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(GraphemeCount);

static void Sha256(benchmark::State& state) {
    // 1048576 bytes, filled once outside the timed loop.
    std::string data(1 << 20, 'a');
    for (auto _ : state) benchmark::DoNotOptimize(platform::crypto::sha256(data));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(Sha256);

BENCHMARK_MAIN();
