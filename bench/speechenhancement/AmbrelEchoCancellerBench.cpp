// The whole echo canceller on one thread with the pass-through mask, zero
// controller weights and a sqrt-Hann window: time per 256-sample frame and
// its share of real time (16 ms), beside the native filter's part of it
// (the same frame through the linear stage alone).

#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "AmbrelCancellerFolder.h"
#include "EchoScene.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include <benchmark/benchmark.h>

namespace {

using namespace SpeechEnhancement;

benchmark::Counter realTimeShare(benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Four seconds in, so that the delay is locked and no estimate runs.
constexpr std::size_t warm = 64000;

void WholeCanceller(benchmark::State& state) {
    const testing::CancellerFolder files;
    const auto c = testing::loadCanceller(files.folder.path());
    const auto scene = AmbrelAECFrontend::testing::echoScene(8, 1000);
    for (std::size_t at = 0; at < warm; at += 256)
        c->processFrame(std::span(scene.microphone).subspan(at, 256),
                        std::span(scene.reference).subspan(at, 256));
    std::size_t at = warm;
    for (auto _ : state) {
        if (at + 256 > scene.microphone.size()) at = warm;
        benchmark::DoNotOptimize(c->processFrame(std::span(scene.microphone).subspan(at, 256),
                                                 std::span(scene.reference).subspan(at, 256)));
        at += 256;
    }
    state.counters["realTimeShare"] = realTimeShare(state);
}
BENCHMARK(WholeCanceller)->Unit(benchmark::kMicrosecond);

void NativeFilterPart(benchmark::State& state) {
    const auto scene = AmbrelAECFrontend::testing::echoScene(8, 1000);
    const std::vector<float> weights(ambrel_aec_daf_weight_count(), 0.0f);
    ambrel_aec_daf* h = ambrel_aec_daf_create(weights.data(), weights.size());
    std::vector<float> residual(warm), echo(warm);
    ambrel_aec_daf_process(h, scene.microphone.data(), scene.reference.data(), warm,
                           residual.data(), echo.data());
    std::size_t at = warm;
    for (auto _ : state) {
        if (at + 256 > scene.microphone.size()) at = warm;
        benchmark::DoNotOptimize(ambrel_aec_daf_process(h, scene.microphone.data() + at,
                                                        scene.reference.data() + at, 256,
                                                        residual.data(), echo.data()));
        at += 256;
    }
    state.counters["realTimeShare"] = realTimeShare(state);
    ambrel_aec_daf_destroy(h);
}
BENCHMARK(NativeFilterPart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
