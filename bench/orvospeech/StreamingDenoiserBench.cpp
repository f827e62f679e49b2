// The streaming DeepFilterNet3 denoiser against its enhancer on the same 10 s
// of 16 kHz audio, one libtorch thread, random weights at the real sizes:
// each block is enhanced with a second of context and 0.1 s of look-ahead,
// so the stream costs about 2.1 times the enhancer's whole-buffer pass.

#include "DeepFilterNet3Reference.h"
#include "MLXCommon/TensorThreads.h"
#include "OrvoSpeech/DeepFilterNetDenoiser.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"
#include "SpeechEnhancement/SpeechEnhancer.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace SpeechEnhancement;

std::shared_ptr<SpeechEnhancer> enhancer() {
    const DeepFilterNet3Config& config = DeepFilterNet3Config::defaultConfig();
    static const auto network = std::make_shared<MLXDeepFilterNet3Network>(
        SpeechEnhancement::testing::syntheticWeights(config, 7), config);
    return std::make_shared<SpeechEnhancer>(network, config,
                                            SpeechEnhancement::testing::benchAuxiliaryData());
}

constexpr std::int64_t tenSeconds = 160000;

std::vector<float> audio() {
    const at::Tensor noise = at::randn({tenSeconds}) * 0.1;
    return {noise.data_ptr<float>(), noise.data_ptr<float>() + tenSeconds};
}

void realTimeFactor(benchmark::State& state) {
    state.counters["real-time factor"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The pipeline's way: 0.1 s blocks in, the rest at the end.
void StreamingDenoiser(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    const auto e = enhancer();
    const std::vector<float> x = audio();
    for (auto _ : state) {
        OrvoSpeech::DeepFilterNetDenoiser denoiser(e, {});
        std::size_t out = 0;
        for (std::size_t at = 0; at < x.size(); at += 1600) {
            out += denoiser.process(std::span(x).subspan(at, 1600)).size();
        }
        out += denoiser.flush().size();
        benchmark::DoNotOptimize(out);
    }
    realTimeFactor(state);
}

// The enhancer's own whole-buffer pass over the same audio.
void Enhancer(benchmark::State& state) {
    MLXCommon::configureTensorThreads(1);
    const auto e = enhancer();
    const std::vector<float> x = audio();
    for (auto _ : state) benchmark::DoNotOptimize(e->enhance(x, 16000));
    realTimeFactor(state);
}

}  // namespace

BENCHMARK(StreamingDenoiser)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Enhancer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
