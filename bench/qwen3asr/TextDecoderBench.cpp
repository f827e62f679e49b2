// The recognizer's text decoder at the real 0.6B sizes with random packed
// weights: cached steps from 400 positions on (8- and 4-bit, 1 and 8
// threads), each on the cache the one before returned, beside its bandwidth
// floor, the bytes a step must read (packed projections and the tied head
// with their scales and biases) over the read bandwidth measured in the same
// run on as many threads; and a 405-position prefill beside libtorch's
// float32 matrix product.

#include "../TensorReadBandwidth.h"
#include "MLXCommon/TensorThreads.h"
#include "Qwen3ASR/Qwen3TextModel.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace Qwen3ASR;

QuantizedTextModel& model(int bits) {
    static std::map<int, std::unique_ptr<QuantizedTextModel>> models;
    auto& slot = models[bits];
    if (!slot) {
        at::manual_seed(bits);
        slot = std::make_unique<QuantizedTextModel>(bits == 8 ? TextDecoderConfig::small8bit
                                                              : TextDecoderConfig::small);
    }
    return *slot;
}

double bytesPerStep(const QuantizedTextModel& decoder) {
    double bytes = 0;
    for (const auto& [name, tensor] : decoder.namedParameters()) {
        const bool table = name.starts_with("embed_tokens.");
        const bool packed = name.ends_with(".weight") && tensor.scalar_type() == at::kInt;
        const bool quantization = name.ends_with(".scales") || name.ends_with(".biases");
        if (packed || quantization || table) bytes += static_cast<double>(tensor.nbytes());
    }
    return bytes;
}

// The bandwidth a step on as many threads competes for, measured once.
double readBandwidth(int threads) {
    static std::map<int, double> measured;
    double& bandwidth = measured[threads];
    if (bandwidth == 0) bandwidth = bench::tensorReadBandwidth(threads);
    return bandwidth;
}

KVCache cacheOf(const QuantizedTextModel& decoder, std::int64_t positions) {
    KVCache cache;
    const TextDecoderConfig& c = decoder.config();
    for (std::int64_t i = 0; i < c.numLayers; ++i) {
        cache.emplace_back(at::randn({1, c.numKVHeads, positions, c.headDim}),
                           at::randn({1, c.numKVHeads, positions, c.headDim}));
    }
    return cache;
}

// Steps of real decoding: each step's cache is the next one's input, from
// 400 positions up to 400 + stepsPerReset, then back to 400.
constexpr std::int64_t stepsPerReset = 32;

void DecoderStep(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    MLXCommon::configureTensorThreads(threads);
    QuantizedTextModel& decoder = model(bits);
    const KVCache start = cacheOf(decoder, 400);
    const at::Tensor token = at::randn({1, 1, decoder.config().hiddenSize});
    const double floorSeconds = bytesPerStep(decoder) / readBandwidth(threads);
    KVCache cache;
    std::int64_t sinceReset = stepsPerReset;
    std::chrono::duration<double> elapsed{0};
    for (auto _ : state) {
        if (sinceReset == stepsPerReset) {
            // The first step from a fresh cache holds it the way the
            // decoder holds a prefill's; it is not timed.
            state.PauseTiming();
            cache = decoder.decode(token, std::nullopt, &start).cache;
            sinceReset = 0;
            state.ResumeTiming();
        }
        const auto begin = std::chrono::steady_clock::now();
        DecoderOutput out = decoder.decode(token, std::nullopt, &cache);
        benchmark::DoNotOptimize(decoder.embedTokens().asLinear(out.hidden));
        cache = std::move(out.cache);
        elapsed += std::chrono::steady_clock::now() - begin;
        ++sinceReset;
    }
    const double perStep = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["ms per step"] = perStep * 1e3;
    state.counters["floor ms"] = floorSeconds * 1e3;
    state.counters["x floor"] = perStep / floorSeconds;
    state.counters["read GB/s"] = readBandwidth(threads) * 1e-9;
}

void Prefill(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    QuantizedTextModel& decoder = model(8);
    const TextDecoderConfig& c = decoder.config();
    const std::int64_t length = 405;
    const at::Tensor embeds = at::randn({1, length, c.hiddenSize});
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(embeds, std::nullopt, nullptr));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double h = static_cast<double>(c.hiddenSize);
    const double q = static_cast<double>(c.numHeads * c.headDim);
    const double kv = static_cast<double>(c.numKVHeads * c.headDim);
    const double perLayer = 2.0 * length * (h * q * 2 + h * kv * 2 + 3 * h * c.intermediateSize) +
                            2.0 * 2 * length * length * q / 2;
    const double seconds = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["s"] = seconds;
    state.counters["GFLOP/s"] = perLayer * c.numLayers / seconds * 1e-9;
}

void Float32Matmul(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const at::Tensor x = at::randn({405, 1024});
    const at::Tensor w = at::randn({3072, 1024});
    for (auto _ : state) benchmark::DoNotOptimize(at::matmul(x, w.t()));
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * 405 * 1024 * 3072 * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(DecoderStep)->ArgsProduct({{8, 4}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Prefill)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Float32Matmul)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
