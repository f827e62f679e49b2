// Cost of the recurrent noise suppressor chain per second of 16 kHz audio,
// with weights of the usual trained sizes, and of the resamplers alone.
// The "realtime" counter is processing time as a share of the audio's length.
// ChainBesideSuppressor times the whole chain and the suppressor alone on
// the same audio, interleaved within each iteration, and prints their ratio
// (suppressor time / chain time; the goal is at least 0.8).
#include "OrvoPipeline/RNNoiseDenoiser.h"
#include "OrvoPipeline/Resampler3x.h"
#include "RNNoiseTestFiles.h"
#include "SyntheticRNNoise.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

using namespace OrvoPipeline;

// Samples in one second at 16 kHz. It is a multiple of the chunk size, 50 * 320, so the loops that
// take subspans of a full chunk do not run past the end.
constexpr std::size_t oneSecond = 16000;
constexpr std::size_t chunk = 320;  // 20 ms, as capture delivers it

std::vector<float> speechLikeSecond() {
    // The fixed seed gives the same noise in each benchmark and each run, which keeps the results
    // comparable.
    std::mt19937 generator(5);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    std::vector<float> samples(oneSecond);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A tone of about 306 Hz (0.12 * 16000 / 2 pi) whose loudness follows a slow wave of about
        // 2 Hz, with faint noise on top.
        samples[i] = 0.2f * std::sin(0.12f * i) * std::sin(0.0008f * i) + noise(generator);
    }
    return samples;
}

void reportPerSecondOfAudio(benchmark::State& state) {
    // The rate is iterations per second, and inverting it gives seconds per iteration. As one
    // iteration handles one second of audio, 5 ms of work reads as 0.005.
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("per second of audio");
}

void RNNoiseDenoiserSecond(benchmark::State& state) {
    synthetic::TemporaryFolder folder;
    const auto model = std::make_shared<RNNoiseModel>(
        folder.write("weights_blob.bin", synthetic::randomWeights()));
    // Made once outside the loop, so its state carries over between iterations as in one long
    // recording and its construction is not timed.
    RNNoiseDenoiser denoiser(model);
    const std::vector<float> audio = speechLikeSecond();
    for (auto _ : state) {
        for (std::size_t at = 0; at < audio.size(); at += chunk) {
            benchmark::DoNotOptimize(denoiser.process(std::span(audio).subspan(at, chunk)));
        }
    }
    reportPerSecondOfAudio(state);
}
BENCHMARK(RNNoiseDenoiserSecond)->Unit(benchmark::kMillisecond);

void ChainBesideSuppressor(benchmark::State& state) {
    synthetic::TemporaryFolder folder;
    const auto model = std::make_shared<RNNoiseModel>(
        folder.write("weights_blob.bin", synthetic::randomWeights()));
    RNNoiseDenoiser denoiser(model);
    // A state of its own from the same model, so both sides use the same weights without
    // disturbing each other's history.
    const auto suppressor = model->makeState();
    const std::vector<float> audio = speechLikeSecond();
    // The suppressor alone gets the same second already at 48 kHz.
    const std::vector<float> audio48k = Resampler3x::upsampleBlock(audio);
    constexpr std::size_t frame = RNNoiseState::frameSize;
    std::vector<float> out48k(frame);
    using Clock = std::chrono::steady_clock;
    Clock::duration chain{}, alone{};
    for (auto _ : state) {
        // Both parts run in every iteration between three clock readings, so a slow spell of the
        // machine tends to affect both and disturbs the ratio less.
        const auto t0 = Clock::now();
        // processFrame takes exactly one full frame, so a shorter remainder at the end would be
        // left out.
        for (std::size_t at = 0; at + frame <= audio48k.size(); at += frame) {
            suppressor->processFrame(std::span<const float, frame>(audio48k.data() + at, frame),
                                     std::span<float, frame>(out48k.data(), frame));
            benchmark::DoNotOptimize(out48k.data());
        }
        const auto t1 = Clock::now();
        for (std::size_t at = 0; at < audio.size(); at += chunk) {
            benchmark::DoNotOptimize(denoiser.process(std::span(audio).subspan(at, chunk)));
        }
        const auto t2 = Clock::now();
        alone += t1 - t0;
        chain += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["chain_ms"] = ms(chain);
    state.counters["suppressor_ms"] = ms(alone);
    // With 4 ms for the suppressor and 5 ms for the chain this is 0.8, which means a fifth of the
    // chain's time goes to the work around the suppressor.
    state.counters["ratio"] = ms(alone) / ms(chain);
    state.SetLabel("per second of audio; goal ratio >= 0.8");
}
BENCHMARK(ChainBesideSuppressor)->Unit(benchmark::kMillisecond)->UseRealTime();

void ResamplerUpAndDownSecond(benchmark::State& state) {
    // Both resamplers live across iterations, so the filters run on as a continuous stream and
    // their setup is not timed.
    Resampler3x up(Resampler3x::Direction::up);
    Resampler3x down(Resampler3x::Direction::down);
    const std::vector<float> audio = speechLikeSecond();
    for (auto _ : state) {
        for (std::size_t at = 0; at < audio.size(); at += chunk) {
            benchmark::DoNotOptimize(down.process(up.process(std::span(audio).subspan(at, chunk))));
        }
    }
    reportPerSecondOfAudio(state);
}
BENCHMARK(ResamplerUpAndDownSecond)->Unit(benchmark::kMillisecond);

void RNNoiseModelLoad(benchmark::State& state) {
    synthetic::TemporaryFolder folder;
    const auto path = folder.write("weights_blob.bin", synthetic::randomWeights());
    // The file is written once before the loop. The model is a temporary, so its destruction is
    // timed along with the loading.
    for (auto _ : state) benchmark::DoNotOptimize(RNNoiseModel(path));
}
BENCHMARK(RNNoiseModelLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
