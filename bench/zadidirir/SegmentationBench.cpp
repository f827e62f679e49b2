// The segmentation network per 10 s window at batch sizes 1 and 8 on 1 and 8
// threads: time per window, arithmetic per window and the rate it runs at,
// the share of real time one window costs, beside libtorch's float matrix
// product on the same threads.

#include "MLXCommon/TensorThreads.h"
#include "TensorBench.h"
#include "ZadidiRIR/SegmentationModel.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

namespace {

using namespace ZadidiRIR;
using bench::segmentationWindowFlops;

void Segmentation(benchmark::State& state) {
    const auto batch = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    at::NoGradGuard noGrad;
    SegmentationModel model;
    const at::Tensor x = at::randn({batch, 1, 160000}) * 0.1;
    for (auto _ : state) benchmark::DoNotOptimize(model(x));
    const double windows = static_cast<double>(batch);
    state.counters["ms/window"] =
        benchmark::Counter(windows / 1000, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    state.counters["GFLOP/window"] = segmentationWindowFlops() * 1e-9;
    state.counters["GFLOP/s"] = benchmark::Counter(segmentationWindowFlops() * windows * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
    // Seconds of compute per second of audio (a window stands for 1 s of
    // new audio at the 1 s hop).
    state.counters["real-time share"] = benchmark::Counter(
        windows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The waveform front end alone, for its share of the window.
void SegmentationFrontEnd(benchmark::State& state) {
    const auto batch = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    at::NoGradGuard noGrad;
    SincNet sincnet(SegmentationConfig::defaultConfig());
    const at::Tensor x = at::randn({batch, 1, 160000}) * 0.1;
    for (auto _ : state) benchmark::DoNotOptimize(sincnet(x));
    state.counters["ms/window"] = benchmark::Counter(
        static_cast<double>(batch) / 1000,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Segmentation)
    ->ArgsProduct({{1, 8}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SegmentationFrontEnd)
    ->ArgsProduct({{1, 8}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(bench::FloatMatmul)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
