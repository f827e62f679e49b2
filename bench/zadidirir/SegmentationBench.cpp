// The segmentation network per 10 s window at batch sizes 1 and 8 on 1 and 8
// threads: time per window, arithmetic per window and the rate it runs at,
// the share of real time one window costs, beside libtorch's float matrix
// product on the same threads.

#include "MLXCommon/TensorThreads.h"
#include "ZadidiRIR/SegmentationModel.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

namespace {

using namespace ZadidiRIR;

// Multiply-adds of one window with the default shape, times two.
double windowFlops() {
    const double frames = 589;
    double macs = 15975.0 * 80 * 251 + 5321.0 * 60 * 5 * 80 + 1769.0 * 60 * 5 * 60;
    for (int layer = 0; layer < 4; ++layer) {
        macs += 2 * frames * 512 * ((layer == 0 ? 60 : 256) + 128);
    }
    macs += frames * (256 * 128 + 128 * 128 + 128 * 7);
    return 2 * macs;
}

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
    state.counters["GFLOP/window"] = windowFlops() * 1e-9;
    state.counters["GFLOP/s"] = benchmark::Counter(windowFlops() * windows * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
    // Seconds of compute per second of audio (a window stands for 1 s of
    // new audio at the 1 s hop).
    state.counters["real-time share"] = benchmark::Counter(
        windows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FloatMatmul(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const at::Tensor a = at::randn({512, 512}), b = at::randn({512, 512});
    for (auto _ : state) benchmark::DoNotOptimize(at::mm(a, b));
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * 512 * 512 * 512 * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Segmentation)
    ->ArgsProduct({{1, 8}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FloatMatmul)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
