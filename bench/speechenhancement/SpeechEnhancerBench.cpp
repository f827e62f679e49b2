// The noise suppressor on one libtorch thread with random weights at the
// real sizes: the real-time factor of enhancing 10 s at 48 kHz and the
// network's share of it, one live block (2.1 s, run once per second of
// microphone audio) against the second it serves, the network's arithmetic
// per second of audio and the rate it runs at, beside libtorch's one-thread
// float matrix product.

#include "DeepFilterNet3Reference.h"
#include "MLXCommon/TensorThreads.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"
#include "SpeechEnhancement/SpeechEnhancer.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace SpeechEnhancement;

const DeepFilterNet3Config& config() {
    return DeepFilterNet3Config::defaultConfig();
}

// Multiply-adds of one frame, layer by layer, times two.
double flopsPerFrame() {
    const double c = 64;
    const auto sep = [&](double bins) { return c * 3 * bins + c * c * bins; };
    double macs = c * 9 * 32 + sep(16) + sep(8) + sep(8);   // ERB encoder
    macs += c * 9 * 96 + c * c * 96 + sep(48) + 3072 * 16;  // spectrum encoder and embedding
    const double gru = 768.0 * 512, grouped = 512.0 * 16;
    macs += grouped + gru + grouped;                   // encoder block
    macs += grouped + 2 * gru + grouped;               // ERB decoder block
    macs += sep(8) + sep(16) + sep(32) + c * 3 * 32;   // ERB decoder and mask
    macs += 10 * 32 * 5 * 96 + 10 * 10 * 96;           // deep-filter pathway
    macs += grouped + 2 * gru + grouped + 256.0 * 60;  // deep-filter decoder
    return 2 * macs;
}

std::shared_ptr<MLXDeepFilterNet3Network> network() {
    static const auto shared = std::make_shared<MLXDeepFilterNet3Network>(
        SpeechEnhancement::testing::syntheticWeights(config(), 7), config());
    return shared;
}

std::shared_ptr<SpeechEnhancer> enhancer() {
    return std::make_shared<SpeechEnhancer>(network(), config(),
                                            SpeechEnhancement::testing::benchAuxiliaryData());
}

// 2.1 s at 48 kHz, denoised once per second of microphone audio.
constexpr std::int64_t liveBlock = 100800;

std::vector<float> audio(std::int64_t samples) {
    const at::Tensor noise = at::randn({samples}) * 0.1;
    return {noise.data_ptr<float>(), noise.data_ptr<float>() + samples};
}

void Enhance(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    const std::int64_t samples = state.range(0);
    const auto e = enhancer();
    const std::vector<float> x = audio(samples);
    for (auto _ : state) benchmark::DoNotOptimize(e->enhance(x, 48000));
    const double seconds = static_cast<double>(samples) / 48000;
    // Real-time factor: seconds of work per second of audio.
    state.counters["RTF"] = benchmark::Counter(
        seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (samples == liveBlock)
        state.counters["s per live second"] = benchmark::Counter(
            1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Network(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    const std::int64_t frames = state.range(0);
    const auto n = network();
    at::manual_seed(3);
    const std::vector<float> erb = audio(frames * 32), re = audio(frames * 96),
                             im = audio(frames * 96);
    for (auto _ : state) benchmark::DoNotOptimize(n->predict(erb, re, im, frames));
    const double seconds = static_cast<double>(frames) / 100;
    state.counters["RTF"] = benchmark::Counter(
        seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["GFLOP/s audio"] = flopsPerFrame() * 100 * 1e-9;
    state.counters["GFLOP/s"] =
        benchmark::Counter(flopsPerFrame() * static_cast<double>(frames) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate);
}

void FloatMatmul(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    const at::Tensor a = at::randn({512, 512}), b = at::randn({512, 512});
    for (auto _ : state) benchmark::DoNotOptimize(at::mm(a, b));
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * 512 * 512 * 512 * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// 10 s, and the live denoiser's 2.1 s block: its time per iteration is the
// cost of the one second of microphone audio it serves.
BENCHMARK(Enhance)->Arg(480000)->Arg(liveBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
// The frames of those two passes.
BENCHMARK(Network)->Arg(1003)->Arg(213)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloatMatmul)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
