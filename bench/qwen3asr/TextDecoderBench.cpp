// The recognizer's text decoder at the real 0.6B sizes with random packed
// weights: cached steps from 0, 400 and 1500 positions on (8- and 4-bit, 1
// and 8 threads), each on the cache the one before returned, beside the read
// bandwidth measured in the same run on as many threads. A step must read its
// packed projections and the tied head with their scales and biases, and the
// keys and values of every cached position; "share" is those bytes per
// second over the read bandwidth, and "floor ms" the time they take at it.
// A 4-bit step also shows "x 8-bit", its time over the 8-bit step's on as
// many threads from the same depth in the same run (the 8-bit ones run first).
// Then the two widths' steps taken in turn, one 8-bit step then one 4-bit
// step on as many threads from the same depth, whose "x 8-bit" is the ratio
// of their median steps: on a machine shared with other work, the runs of
// the two widths one after the other saw different loads, and their ratio
// spread over half its value from one run to the next. Beside it "floor x
// 8-bit" is the ratio of the bytes the two steps read (the keys and values
// of the cache are the same for both), the least it could be.
// The steps' caches are of the decoder's cache type (half precision).
// Then a 405-position prefill beside libtorch's float32 matrix product, and
// a step's attention over the caches alone.
//
// ORVO_KERNEL_PATH=avx2 runs every product and attention on the kernels
// of a processor with AVX2 but neither AVX-512 nor VNNI; each label names
// the path that ran.
//
// scripts/bench-decoder-step builds the shared yardstick program and runs
// this benchmark pinned to the cores it names (see TensorReadBandwidth.h).

#include "../TensorReadBandwidth.h"
#include "../mlxcommon/ProductBenchSupport.h"
#include "MLXCommon/OneQueryAttention.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/TensorThreads.h"
#include "Qwen3ASR/Qwen3TextModel.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Qwen3ASR;

// The kernel path asked for, set before the first product; its name.
const std::string& kernelPathName() {
    static const std::string name = [] {
        const char* asked = std::getenv("ORVO_KERNEL_PATH");
        if (asked != nullptr && std::string(asked) == "avx2") {
            MLXCommon::useKernelPath(MLXCommon::KernelPath::avx2);
            return std::string("avx2 path");
        }
        return std::string("fastest path");
    }();
    return name;
}

std::string labelOf(const bench::ReadBandwidth& bandwidth) {
    return kernelPathName() + ", " + bandwidth.source;
}

QuantizedTextModel& model(int bits) {
    kernelPathName();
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

// Keys and values a step reads from a cache of `positions` (its own new
// position included), in the decoder's cache type.
double cacheBytes(const QuantizedTextModel& decoder, double positions) {
    const TextDecoderConfig& c = decoder.config();
    return 2.0 * static_cast<double>(c.numLayers * c.numKVHeads * c.headDim) * (positions + 1) *
           static_cast<double>(c10::elementSize(decoder.cacheType()));
}

// The bandwidth a step on as many threads competes for, measured once.
const bench::ReadBandwidth& readBandwidth(int threads) {
    kernelPathName();
    static std::map<int, bench::ReadBandwidth> measured;
    auto found = measured.find(threads);
    if (found == measured.end())
        found = measured.emplace(threads, bench::readBandwidth(threads)).first;
    return found->second;
}

KVCache cacheOf(const QuantizedTextModel& decoder, std::int64_t positions) {
    KVCache cache;
    const TextDecoderConfig& c = decoder.config();
    for (std::int64_t i = 0; i < c.numLayers; ++i) {
        cache.emplace_back(
            at::randn({1, c.numKVHeads, positions, c.headDim}).to(decoder.cacheType()),
            at::randn({1, c.numKVHeads, positions, c.headDim}).to(decoder.cacheType()));
    }
    return cache;
}

// Milliseconds per 8-bit step by threads and depth, for the 4-bit steps
// that follow.
std::map<std::pair<int, std::int64_t>, double>& eightBitSteps() {
    static std::map<std::pair<int, std::int64_t>, double> steps;
    return steps;
}

// Steps of real decoding: each step's cache is the next one's input, from
// `depth` positions up to depth + stepsPerReset, then back to depth.
constexpr std::int64_t stepsPerReset = 32;

void DecoderStep(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const std::int64_t depth = state.range(2);
    MLXCommon::configureTensorThreads(threads);
    QuantizedTextModel& decoder = model(bits);
    // The first step of a round is not timed: from a fresh cache it holds
    // that cache the way the decoder holds a prefill's, from none it is the
    // prefill of one position.
    const KVCache start = depth > 0 ? cacheOf(decoder, depth - 1) : KVCache{};
    const at::Tensor token = at::randn({1, 1, decoder.config().hiddenSize});
    const bench::ReadBandwidth& bandwidth = readBandwidth(threads);
    KVCache cache;
    std::int64_t sinceReset = stepsPerReset;
    std::chrono::duration<double> elapsed{0};
    double bytes = 0;
    for (auto _ : state) {
        if (sinceReset == stepsPerReset) {
            state.PauseTiming();
            cache = decoder.decode(token, std::nullopt, depth > 0 ? &start : nullptr).cache;
            sinceReset = 0;
            state.ResumeTiming();
        }
        bytes += bytesPerStep(decoder) +
                 cacheBytes(decoder, static_cast<double>(cache[0].first.size(2)));
        const auto begin = std::chrono::steady_clock::now();
        DecoderOutput out = decoder.decode(token, std::nullopt, &cache);
        benchmark::DoNotOptimize(decoder.embedTokens().asLinear(out.hidden));
        cache = std::move(out.cache);
        elapsed += std::chrono::steady_clock::now() - begin;
        ++sinceReset;
    }
    const double steps = static_cast<double>(state.iterations());
    const double perStep = elapsed.count() / steps;
    const double floorSeconds = bytes / steps / bandwidth.bytesPerSecond;
    state.counters["ms per step"] = perStep * 1e3;
    state.counters["floor ms"] = floorSeconds * 1e3;
    state.counters["share %"] = floorSeconds / perStep * 100;
    state.counters["read GB/s"] = bandwidth.bytesPerSecond * 1e-9;
    state.SetLabel(labelOf(bandwidth));
    if (bits == 8) eightBitSteps()[{threads, depth}] = perStep * 1e3;
    const auto eightBit = eightBitSteps().find({threads, depth});
    if (bits == 4 && eightBit != eightBitSteps().end()) {
        state.counters["x 8-bit"] = perStep * 1e3 / eightBit->second;
    }
}

void DecoderStepPair(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::int64_t depth = state.range(1);
    MLXCommon::configureTensorThreads(threads);
    QuantizedTextModel* decoders[2] = {&model(8), &model(4)};
    const bench::ReadBandwidth& bandwidth = readBandwidth(threads);
    struct Width {
        KVCache start, cache;
        std::int64_t sinceReset = stepsPerReset;
        std::vector<double> seconds;
        double bytes = 0;
    } widths[2];
    for (int w = 0; w < 2; ++w) {
        if (depth > 0) widths[w].start = cacheOf(*decoders[w], depth - 1);
    }
    const at::Tensor token = at::randn({1, 1, decoders[0]->config().hiddenSize});
    for (auto _ : state) {
        for (int w = 0; w < 2; ++w) {
            QuantizedTextModel& decoder = *decoders[w];
            Width& width = widths[w];
            if (width.sinceReset == stepsPerReset) {
                width.cache =
                    decoder.decode(token, std::nullopt, depth > 0 ? &width.start : nullptr).cache;
                width.sinceReset = 0;
            }
            width.bytes += bytesPerStep(decoder) +
                           cacheBytes(decoder, static_cast<double>(width.cache[0].first.size(2)));
            const auto begin = std::chrono::steady_clock::now();
            DecoderOutput out = decoder.decode(token, std::nullopt, &width.cache);
            benchmark::DoNotOptimize(decoder.embedTokens().asLinear(out.hidden));
            width.cache = std::move(out.cache);
            width.seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            ++width.sinceReset;
        }
    }
    const char* names[2] = {"8-bit", "4-bit"};
    double perStep[2], floorSeconds[2];
    for (int w = 0; w < 2; ++w) {
        perStep[w] = mlxcommon_bench::median(widths[w].seconds);
        floorSeconds[w] = widths[w].bytes / static_cast<double>(widths[w].seconds.size()) /
                          bandwidth.bytesPerSecond;
        state.counters[std::string(names[w]) + " ms"] = perStep[w] * 1e3;
        state.counters[std::string(names[w]) + " share %"] = floorSeconds[w] / perStep[w] * 100;
    }
    state.counters["x 8-bit"] = perStep[1] / perStep[0];
    // The least the ratio can be: the two steps' bytes over each other, as
    // if both read at the full bandwidth and did nothing else.
    state.counters["floor x 8-bit"] = floorSeconds[1] / floorSeconds[0];
    state.counters["read GB/s"] = bandwidth.bytesPerSecond * 1e-9;
    state.SetLabel(labelOf(bandwidth));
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

// The attention of a step alone: one query over each layer's cache in turn,
// the caches together far larger than the last level of the cache, whose
// values are of 32 or 16 bits ("cache bits").
void StepAttention(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::int64_t depth = state.range(1);
    const at::ScalarType type = state.range(2) == 16 ? at::kHalf : at::kFloat;
    MLXCommon::configureTensorThreads(threads);
    const TextDecoderConfig& c = TextDecoderConfig::small;
    const KVCache cache = [&] {
        KVCache made;
        for (std::int64_t i = 0; i < c.numLayers; ++i) {
            made.emplace_back(at::randn({1, c.numKVHeads, depth, c.headDim}).to(type),
                              at::randn({1, c.numKVHeads, depth, c.headDim}).to(type));
        }
        return made;
    }();
    const at::Tensor q = at::randn({1, c.numHeads, 1, c.headDim});
    const bench::ReadBandwidth& bandwidth = readBandwidth(threads);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& [k, v] : cache) {
            benchmark::DoNotOptimize(MLXCommon::attendOneQuery(q, k, v, 0.1f));
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perStep = elapsed.count() / static_cast<double>(state.iterations());
    const double bytes = 2.0 * static_cast<double>(c.numLayers * c.numKVHeads * c.headDim) *
                         static_cast<double>(depth) * static_cast<double>(c10::elementSize(type));
    const double floorSeconds = bytes / bandwidth.bytesPerSecond;
    state.counters["floor ms"] = floorSeconds * 1e3;
    state.counters["share %"] = floorSeconds / perStep * 100;
    state.SetLabel(labelOf(bandwidth));
}

BENCHMARK(StepAttention)
    ->ArgNames({"threads", "depth", "cache bits"})
    ->ArgsProduct({{1, 8}, {400, 1500}, {32, 16}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(DecoderStep)
    ->ArgNames({"bits", "threads", "depth"})
    ->ArgsProduct({{8, 4}, {1, 4, 8}, {0, 400, 1500}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecoderStepPair)
    ->ArgNames({"threads", "depth"})
    ->ArgsProduct({{1, 4, 8}, {0, 400, 1500}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Prefill)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Float32Matmul)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
