#pragma once
// What the network benchmarks share: the segmentation network's arithmetic
// on one 10 s window, and libtorch's float matrix product as the yardstick
// printed beside them.

#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/TensorThreads.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

namespace ZadidiRIR::bench {

// Multiply-adds of one window with the default shape, times two.
inline double segmentationWindowFlops() {
    const double frames = 589;
    double macs = 15975.0 * 80 * 251 + 5321.0 * 60 * 5 * 80 + 1769.0 * 60 * 5 * 60;
    for (int layer = 0; layer < 4; ++layer) {
        macs += 2 * frames * 512 * ((layer == 0 ? 60 : 256) + 128);
    }
    macs += frames * (256 * 128 + 128 * 128 + 128 * 7);
    return 2 * macs;
}

// A 512 x 512 float product on state.range(0) threads: libtorch's
// one-thread product, cut into pieces on the worker pool past one thread.
inline void FloatMatmul(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const at::Tensor a = at::randn({512, 512}), b = at::randn({512, 512});
    for (auto _ : state) benchmark::DoNotOptimize(MLXCommon::pooledLinear(a, b));
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * 512 * 512 * 512 * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace ZadidiRIR::bench
