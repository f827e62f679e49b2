// The recognizer's audio side on 30 seconds of audio: the log-mel front end,
// and the audio encoder at the small size with random weights at 1 and 8
// threads, reported as seconds per 30 s and GFLOP/s beside libtorch's own
// float32 matrix product (one thread, and cut into pieces on the worker pool
// past one) and the processor's ceiling for a speed-up on 8 threads, all
// measured in the same run, with the cores the encoder's passes had; and the
// speed-up on 8 threads from passes on 1 and 8 by turns.

#include "../ParallelYardstick.h"
#include "../PlainFigures.h"
#include "../SpeedUpByTurns.h"
#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/TensorThreads.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace Qwen3ASR;

constexpr std::int64_t frames30s = 3000;
using Clock = std::chrono::steady_clock;

double secondsPerIteration(Clock::time_point start, const benchmark::State& state) {
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Multiply-adds of one forward pass, counted as two operations each.
struct EncoderWork {
    double convolutions = 0;
    double total = 0;
};

EncoderWork encoderWork(const Qwen3AudioEncoder& encoder, std::int64_t frames) {
    const Qwen3AudioEncoderConfig& c = encoder.config();
    const double chunks = std::ceil(frames / 100.0);
    const double channels = static_cast<double>(c.downsampleHiddenSize);
    // Output positions of the three convolutions per chunk: 64x50, 32x25, 16x13.
    const double conv =
        chunks * 2 * 9 * channels * (64 * 50 * 1 + 32 * 25 * channels + 16 * 13 * channels);
    const double rows = static_cast<double>(encoder.getOutputLength(frames));
    const double d = static_cast<double>(c.dModel);
    double attention = 0;
    const std::vector<std::int64_t> windows = encoder.attentionWindows(frames);
    for (std::size_t i = 0; i + 1 < windows.size(); ++i) {
        const double length = static_cast<double>(windows[i + 1] - windows[i]);
        attention += 2 * 2 * length * length * d;
    }
    const double layer = 2 * rows * d * d * 4 + attention + 2 * 2 * rows * d * c.encoderFFNDim;
    const double convOut = 2 * chunks * 13 * static_cast<double>(c.convOutInputDim) * d;
    const double projector = 2 * rows * d * (d + c.outputDim);
    EncoderWork work;
    work.convolutions = conv;
    work.total = conv + convOut + layer * c.encoderLayers + projector;
    return work;
}

void FrontEnd(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    WhisperFeatureExtractor extractor;
    std::vector<float> audio(480000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.05f * i);
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(extractor.extractFeaturesRaw(audio));
    state.counters["ms per 30 s"] = secondsPerIteration(start, state) * 1e3;
}

void Encoder(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    at::manual_seed(1);
    Qwen3AudioEncoder encoder(Qwen3AudioEncoderConfig::small);
    const at::Tensor features = at::randn({1, 128, frames30s});
    // The first pass makes the weights' copies and the blocked kernel's code
    // for this thread count, which a recognizer has long made by its second
    // clip: with two timed passes it was half of the figure's passes.
    benchmark::DoNotOptimize(encoder(features));
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(encoder(features));
    const EncoderWork work = encoderWork(encoder, frames30s);
    const double seconds = clock.secondsPerIteration(state);
    state.counters["s per 30 s"] = seconds;
    state.counters["cores had"] = clock.coresHad(state);
    state.counters["GFLOP/s"] = work.total * 1e-9 / seconds;
    state.counters["GFLOP total"] = work.total * 1e-9;
    state.counters["GFLOP in convolutions"] = work.convolutions * 1e-9;
}

// The encoder on 1 and 8 threads by turns (SpeedUpByTurns.h).
void EncoderSpeedUp(benchmark::State& state) {
    at::manual_seed(1);
    Qwen3AudioEncoder encoder(Qwen3AudioEncoderConfig::small);
    const at::Tensor features = at::randn({1, 128, frames30s});
    yardstick::speedUpByTurns(state, 8, [&] { benchmark::DoNotOptimize(encoder(features)); });
}

// The encoder's dominant product shape: 390 rows through a 896 x 3584 layer.
void Float32Matmul(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const at::Tensor x = at::randn({390, 896});
    const at::Tensor w = at::randn({3584, 896});
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(MLXCommon::pooledLinear(x, w));
    state.counters["GFLOP/s"] = 2.0 * 390 * 896 * 3584 * 1e-9 / secondsPerIteration(start, state);
}

void ParallelCeiling(benchmark::State& state) {
    double ceiling = 0;
    for (auto _ : state) ceiling = yardstick::parallelCeiling(static_cast<int>(state.range(0)));
    state.counters["speed-up ceiling"] = ceiling;
}

BENCHMARK(ParallelCeiling)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrontEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Float32Matmul)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Encoder)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(EncoderSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
