// The Silero chunk path on one thread, in wall-clock time: microseconds per
// 32 ms chunk, how many times real time that is (chunk duration over chunk
// time), and the network's arithmetic per chunk, beside libtorch's
// single-thread float matrix product on the same machine (the rate the
// chunk path's loops are measured against).

#include "../ParallelYardstick.h"
#include "../PlainFigures.h"
#include "MLXCommon/TensorThreads.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/SileroVADNetwork.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace ZadidiRIR;

// Multiply-adds of one chunk: the transform over 4 frames, the four
// convolutions over 4, 2, 1 and 1 frames, the LSTM step and the head.
constexpr double chunkFlops = 2.0 * (4 * 258 * 256 + 4 * 128 * 3 * 129 + 2 * 64 * 3 * 128 +
                                     1 * 64 * 3 * 64 + 1 * 128 * 3 * 64 + 512 * 256 + 128);

void SileroChunk(benchmark::State& state) {
    auto model = std::make_shared<SileroVADModel>(std::make_shared<SileroVADNetwork>());
    std::vector<float> chunk(512);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = 0.1f * static_cast<float>(i % 17);
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(model->processChunk(chunk));
    const double seconds = clock.secondsPerIteration(state);
    state.counters["us per chunk"] = seconds * 1e6;
    state.counters["times real time"] = 0.032 / seconds;
    state.counters["FLOP per chunk"] = chunkFlops;
    state.counters["GFLOP/s"] = chunkFlops * 1e-9 / seconds;
}

// The module forward (the reference the chunk path is tested against).
void SileroForward(benchmark::State& state) {
    SileroVADNetwork network;
    at::Tensor x = at::randn({1, 576});
    auto [p, h, c] = network.forward(x);
    const yardstick::WallClock clock;
    for (auto _ : state) {
        auto out = network.forward(x, h, c);
        benchmark::DoNotOptimize(std::get<0>(out));
    }
    state.counters["times real time"] = 0.032 / clock.secondsPerIteration(state);
}

void FloatMatmul(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    at::Tensor a = at::randn({n, n});
    at::Tensor b = at::randn({n, n});
    for (auto _ : state) benchmark::DoNotOptimize(at::mm(a, b));
    state.counters["GFLOP/s"] =
        benchmark::Counter(2.0 * n * n * n * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(SileroChunk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SileroForward)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FloatMatmul)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    MLXCommon::configureTensorThreads(1);
    return yardstick::runWithPlainFigures(argc, argv);
}
