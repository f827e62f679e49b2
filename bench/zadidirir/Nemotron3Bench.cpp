// The second end-to-end diarizer's INT8 network at its real size with
// random weights, on 1 and 8 threads: the pre-encoder and one head call with
// a full speaker cache and FIFO for live chunk sizes C (80 ms frames) with
// right context R, over all 684 rows and over the valid rows alone, with
// the weights kept packed or widened at load. Each reports ms, GFLOP/s, the
// rate as a share of libtorch's one-thread float32 product measured in the
// same run (Float32Matmul/1, the yardstick), and its share of real time
// (call time / chunk duration): below 1 the CPU carries that chunk size live.

#include "../PlainFigures.h"
#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/TensorThreads.h"
#include "Nemotron3RandomCheckpoint.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace ZadidiRIR;

const Nemotron3MLXNetwork& network(bool widened) {
    static std::shared_ptr<Nemotron3MLXNetwork> built[2];
    auto& slot = built[widened ? 1 : 0];
    if (!slot) {
        const Nemotron3NetworkShape shape;
        slot = loadNemotron3Network(testing::nemotron3RandomCheckpoint(shape, true), shape,
                                    "random", widened)
                   .network;
    }
    return *slot;
}

// Multiply-adds of the head over `rows` packed rows.
double headMacs(double rows) {
    const Nemotron3NetworkShape s;
    const double perLayer =
        rows * (s.width * 3.0 * s.width + s.width * s.width + 2.0 * s.width * s.feedForward) +
        2.0 * rows * rows * s.width;
    const double head =
        rows * (s.width * s.headWidth + 3.0 * s.headWidth * s.headWidth * s.upsample) +
        rows * s.upsample * (s.headWidth * s.headWidth + s.headWidth * s.speakers);
    return s.layers * perLayer + head;
}

// libtorch's float32 product of the head's widest shape on one thread, in
// GFLOP/s: the yardstick every figure is set beside. Measured once, on first
// use, best of a few rounds.
double productRate() {
    static const double rate = [] {
        MLXCommon::configureTensorThreads(1);
        const at::Tensor a = at::randn({684, 512});
        const at::Tensor b = at::randn({512, 2048});
        double best = 0;
        for (int round = 0; round < 20; ++round) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(at::matmul(a, b).data_ptr<float>());
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::max(best, 2.0 * 684 * 512 * 2048 / took.count() * 1e-9);
        }
        return best;
    }();
    return rate;
}

// Times each call itself, for the share of real time: the call's time over
// the duration of the chunk it serves.
template <class Call>
void measure(benchmark::State& state, int threads, double macs, double chunkSeconds,
             const Call& call) {
    const double yardstick = productRate();
    MLXCommon::configureTensorThreads(threads);
    // The first call of a network on a thread count maps and faults in its
    // buffers, which a live session has long done by its second chunk.
    call();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = total / static_cast<double>(state.iterations());
    state.counters["ms per call"] = perCall * 1e3;
    state.counters["GFLOP/s"] = 2 * macs / 1e9 / perCall;
    state.counters["share of 1-thread product"] = 2 * macs / 1e9 / perCall / yardstick;
    state.counters["real-time share"] = perCall / chunkSeconds;
}

// Args: threads, chunk frames C, right context R, valid rows only (0/1),
// widened (0/1).
void Head(benchmark::State& state) {
    at::NoGradGuard noGrad;
    const int threads = static_cast<int>(state.range(0));
    const std::int64_t c = state.range(1), r = state.range(2);
    const bool validOnly = state.range(3) != 0, widened = state.range(4) != 0;
    const Nemotron3MLXNetwork& net = network(widened);
    const std::int64_t valid = 264 + 40 + c + r;
    const at::Tensor x = at::randn({1, 684, 512});
    measure(state, threads, headMacs(validOnly ? static_cast<double>(valid + 1) : 684.0),
            0.08 * static_cast<double>(c), [&] {
                auto out = validOnly ? net.inferHeadOnValidRows(x, valid) : net.inferHead(x, valid);
                benchmark::DoNotOptimize(out.high.data_ptr<float>());
            });
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread, " : " threads, ") +
                   (validOnly ? "valid rows" : "all rows") + (widened ? ", widened" : ", packed"));
}

void HeadArgs(benchmark::internal::Benchmark* b) {
    for (int threads : {1, 8}) {
        for (int widened : {0, 1}) {
            b->Args({threads, 340, 40, 0, widened});
            for (auto [c, r] : {std::pair{6, 7}, {25, 7}, {50, 7}, {100, 7}, {340, 40}}) {
                b->Args({threads, c, r, 1, widened});
            }
        }
    }
}
BENCHMARK(Head)->Apply(HeadArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

// Args: threads, widened (0/1).
void PreEncoder(benchmark::State& state) {
    at::NoGradGuard noGrad;
    const int threads = static_cast<int>(state.range(0));
    const Nemotron3MLXNetwork& net = network(state.range(1) != 0);
    const at::Tensor mel = at::randn({1, 3040, 128});
    // One window serves a 340-frame chunk offline.
    measure(state, threads, 380.0 * 1024 * 512, 0.08 * 340,
            [&] { benchmark::DoNotOptimize(net.encoder().preEncode()(mel).data_ptr<float>()); });
    state.SetLabel(state.range(1) ? "widened" : "packed");
}
BENCHMARK(PreEncoder)->ArgsProduct({{1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick's own product on 1 and 8 threads.
void Float32Matmul(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const at::Tensor a = at::randn({684, 512});
    const at::Tensor b = at::randn({2048, 512});
    measure(state, threads, 684.0 * 512 * 2048, 1.0,
            [&] { benchmark::DoNotOptimize(MLXCommon::pooledLinear(a, b).data_ptr<float>()); });
}
BENCHMARK(Float32Matmul)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
