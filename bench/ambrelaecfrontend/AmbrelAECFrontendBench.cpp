// The echo canceller's linear stage on one thread, in steady state (delay
// locked): time per 128-sample block and per 256-sample frame, with the share
// of real time each takes, and beside them, from the same run, the block's
// two big costs timed alone: its eight 256-point transforms and its
// 128 x 129 complex products.

#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "AmbrelAECFrontend/AmbrelAECFrontendCore.h"
#include "EchoScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace AmbrelAECFrontend;

// Counts seconds of audio; shown inverted, it is the share of real time.
benchmark::Counter realTimeShare(benchmark::State& state, double secondsPerIteration) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * secondsPerIteration,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Process(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto scene = testing::echoScene(8, 1000);
    const std::vector<float> weights(ambrel_aec_daf_weight_count(), 0.0f);
    ambrel_aec_daf* h = ambrel_aec_daf_create(weights.data(), weights.size());
    std::vector<float> residual(scene.microphone.size()), echo(scene.microphone.size());
    // Four seconds in: the delay is locked and no estimate runs any more.
    const std::size_t warm = 64000;
    ambrel_aec_daf_process(h, scene.microphone.data(), scene.reference.data(), warm,
                           residual.data(), echo.data());
    std::size_t at = warm;
    for (auto _ : state) {
        if (at + count > scene.microphone.size()) at = warm;
        benchmark::DoNotOptimize(ambrel_aec_daf_process(h, scene.microphone.data() + at,
                                                        scene.reference.data() + at, count,
                                                        residual.data(), echo.data()));
        at += count;
    }
    state.counters["realTimeShare"] = realTimeShare(state, static_cast<double>(count) / 16000);
    ambrel_aec_daf_destroy(h);
}
BENCHMARK(Process)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

// Five forward and three inverse 256-point transforms, as in one block.
void BlockTransforms(benchmark::State& state) {
    std::vector<float> x = testing::seededNoise(fftSize, 3), re(binCount), im(binCount),
                       back(fftSize);
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) realFFT(x.data(), fftSize, re.data(), im.data());
        for (int i = 0; i < 3; ++i) inverseRealFFT(re.data(), im.data(), fftSize, back.data());
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BlockTransforms)->Unit(benchmark::kMicrosecond);

// One pass of 128 x 129 complex products (the echo spectrum).
void ComplexProducts(benchmark::State& state) {
    const std::vector<float> wr = testing::seededNoise(filterSize, 4),
                             wi = testing::seededNoise(filterSize, 5),
                             xr = testing::seededNoise(filterSize, 6),
                             xi = testing::seededNoise(filterSize, 7);
    std::vector<float> yr(binCount), yi(binCount);
    for (auto _ : state) {
        accumulateEcho(wr.data(), wi.data(), xr.data(), xi.data(), yr.data(), yi.data());
        benchmark::DoNotOptimize(yr.data());
    }
}
BENCHMARK(ComplexProducts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
