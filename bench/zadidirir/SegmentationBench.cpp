// The segmentation network per 10 s window at batch sizes 1 and 8 on 1, 3 (a
// live window's share of the speaker threads) and 8 threads (also its
// waveform front end and its recurrent stack alone): time
// per window, arithmetic per window and the rate it runs at,
// the share of real time one window costs, beside libtorch's float matrix
// product on the same threads.

#include "../ParallelYardstick.h"
#include "../PlainFigures.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorBench.h"
#include "ZadidiRIR/LSTMLayer.h"
#include "ZadidiRIR/SegmentationModel.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

namespace {

using namespace ZadidiRIR;
using ZadidiRIR::bench::segmentationWindowFlops;

void Segmentation(benchmark::State& state) {
    const auto batch = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    at::NoGradGuard noGrad;
    SegmentationModel model;
    const at::Tensor x = at::randn({batch, 1, 160000}) * 0.1;
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(model(x));
    const double perWindow = clock.secondsPerIteration(state) / static_cast<double>(batch);
    state.counters["ms per window"] = perWindow * 1e3;
    state.counters["GFLOP per window"] = segmentationWindowFlops() * 1e-9;
    state.counters["GFLOP/s"] = segmentationWindowFlops() * 1e-9 / perWindow;
    // Seconds of compute per second of audio (a window stands for 1 s of
    // new audio at the 1 s hop).
    state.counters["real-time share"] = perWindow;
}

// The waveform front end alone, for its share of the window.
void SegmentationFrontEnd(benchmark::State& state) {
    const auto batch = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    at::NoGradGuard noGrad;
    SincNet sincnet(SegmentationConfig::defaultConfig());
    const at::Tensor x = at::randn({batch, 1, 160000}) * 0.1;
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(sincnet(x));
    state.counters["ms per window"] =
        clock.secondsPerIteration(state) / static_cast<double>(batch) * 1e3;
}

// The bidirectional recurrent stack alone (four layers of 128 units each
// way over 589 frames), whose steps follow one another.
void SegmentationRecurrence(benchmark::State& state) {
    const auto batch = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    at::NoGradGuard noGrad;
    auto stackOf = [] {
        std::vector<std::shared_ptr<LSTMLayer>> layers;
        for (int k = 0; k < 4; ++k)
            layers.push_back(std::make_shared<LSTMLayer>(k == 0 ? 60 : 256, 128));
        return LSTMStack(layers);
    };
    const LSTMStack forward = stackOf(), backward = stackOf();
    const at::Tensor x = at::randn({batch, 589, 60});
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(runBiLSTMBatched(x, forward, backward));
    state.counters["ms per window"] =
        clock.secondsPerIteration(state) / static_cast<double>(batch) * 1e3;
}

BENCHMARK(Segmentation)
    ->ArgsProduct({{1, 8}, {1, 3, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SegmentationFrontEnd)
    ->ArgsProduct({{1, 8}, {1, 3, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SegmentationRecurrence)
    ->ArgsProduct({{1, 8}, {1, 3, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ZadidiRIR::bench::FloatMatmul)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
