// The second end-to-end diarizer's INT8 network at its real size with
// random weights, on 8 threads: the pre-encoder and one head call with a
// full speaker cache and FIFO for live chunk sizes C (80 ms frames) with
// right context R, over all 684 rows and over the valid rows alone, with
// the weights kept packed or widened at load. Each reports ms, GFLOP/s and
// its share of real time (call time / chunk duration), beside libtorch's
// fp32 matrix product in the same run.

#include "Nemotron3RandomCheckpoint.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>
#include <ATen/Parallel.h>
#include <benchmark/benchmark.h>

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

// Times each call itself, for the share of real time: the call's time over
// the duration of the chunk it serves.
template <class Call>
void measure(benchmark::State& state, double macs, double chunkSeconds, const Call& call) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = total / static_cast<double>(state.iterations());
    state.counters["GFLOP/s"] = 2 * macs / 1e9 / perCall;
    state.counters["real-time share"] = perCall / chunkSeconds;
}

// Args: chunk frames C, right context R, valid rows only (0/1), widened (0/1).
void Head(benchmark::State& state) {
    at::set_num_threads(8);
    at::NoGradGuard noGrad;
    const std::int64_t c = state.range(0), r = state.range(1);
    const bool validOnly = state.range(2) != 0, widened = state.range(3) != 0;
    const Nemotron3MLXNetwork& net = network(widened);
    const std::int64_t valid = 264 + 40 + c + r;
    const at::Tensor x = at::randn({1, 684, 512});
    measure(state, headMacs(validOnly ? static_cast<double>(valid + 1) : 684.0),
            0.08 * static_cast<double>(c), [&] {
                auto out = validOnly ? net.inferHeadOnValidRows(x, valid) : net.inferHead(x, valid);
                benchmark::DoNotOptimize(out.high.data_ptr<float>());
            });
    state.SetLabel(std::string(validOnly ? "valid rows" : "all rows") +
                   (widened ? ", widened" : ", packed"));
}

void HeadArgs(benchmark::internal::Benchmark* b) {
    for (int widened : {0, 1})
        for (int validOnly : {0, 1})
            for (auto [c, r] : {std::pair{6, 7}, {25, 7}, {50, 7}, {100, 7}, {340, 40}})
                b->Args({c, r, validOnly, widened});
}
BENCHMARK(Head)->Apply(HeadArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void PreEncoder(benchmark::State& state) {
    at::set_num_threads(8);
    at::NoGradGuard noGrad;
    const Nemotron3MLXNetwork& net = network(state.range(0) != 0);
    const at::Tensor mel = at::randn({1, 3040, 128});
    // One window serves a 340-frame chunk offline.
    measure(state, 380.0 * 1024 * 512, 0.08 * 340,
            [&] { benchmark::DoNotOptimize(net.encoder().preEncode()(mel).data_ptr<float>()); });
    state.SetLabel(state.range(0) ? "widened" : "packed");
}
BENCHMARK(PreEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Float32Matmul(benchmark::State& state) {
    at::set_num_threads(8);
    const at::Tensor a = at::randn({684, 512});
    const at::Tensor b = at::randn({512, 2048});
    measure(state, 684.0 * 512 * 2048, 1.0,
            [&] { benchmark::DoNotOptimize(at::matmul(a, b).data_ptr<float>()); });
}
BENCHMARK(Float32Matmul)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
