// Cost of the final speaker pass per hour of 16 kHz audio: spooling and
// block borders while the audio arrives, the end-of-recording work (the
// last block, linking, merging), and the whole unified track diarizer with
// its live tracker. The window analyser and the block diarizer are fakes
// that cost next to nothing, so the figures are the pipeline's own work.
// "seconds per hour" is wall time per hour of audio.
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoPipeline/UnifiedTrackDiarizer.h"
#include "RNNoiseTestFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace OrvoPipeline;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;

constexpr int rate = 16000;
constexpr int hourSeconds = 3600;
constexpr std::size_t chunk = rate / 2;  // the runner pushes every 0.5 s
constexpr std::size_t dimension = 256;
// Two people taking turns: A for 7 s, then B for 5 s.
constexpr double turnCycle = 12, turnA = 7;

std::vector<float> voice(unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal;
    std::vector<float> v(dimension);
    for (auto& x : v) x = normal(generator);
    return v;
}

const std::vector<float>& voiceOf(int speaker) {
    static const std::vector<float> a = voice(1), b = voice(2);
    return speaker == 0 ? a : b;
}

int speakerAt(double t) {
    return std::fmod(t, turnCycle) < turnA ? 0 : 1;
}

std::vector<float> halfSecond() {
    std::mt19937 generator(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(chunk);
    for (auto& x : samples) x = noise(generator);
    return samples;
}

// Block turns from the block's length; the block's own start is unknown to
// a block diarizer, so each block starts with speaker A.
BlockDiarization fakeBlock(const std::vector<float>& samples) {
    BlockDiarization block;
    const double seconds = static_cast<double>(samples.size()) / rate;
    for (double t = 0; t < seconds; t += turnCycle) {
        block.spans.push_back(DiarizedSpan{{t, std::min(t + turnA, seconds)}, 0});
        if (t + turnA < seconds) {
            block.spans.push_back(DiarizedSpan{{t + turnA, std::min(t + turnCycle, seconds)}, 1});
        }
    }
    block.embeddings = {{0, voiceOf(0)}, {1, voiceOf(1)}};
    return block;
}

// A 5 s window of 0.1 s frames with two local speakers; windows come once
// per 1 s hop, so the window's end is known from the call count.
class FakeWindowAnalyzer final : public SpeakerWindowAnalyzer {
  public:
    int windowSamples() const override { return 5 * rate; }
    double frameStep() const override { return 0.1; }
    double firstFrameCenter() const override { return 0.05; }
    int localSpeakers() const override { return 2; }
    std::string embeddingModel() const override { return "fake"; }

    SpeakerWindow analyze(std::span<const float>) override {
        const double end = static_cast<double>(++calls_);
        SpeakerWindow window;
        window.activity.assign(50, std::vector<bool>(2, false));
        bool heard[2] = {false, false};
        for (std::size_t f = 0; f < 50; ++f) {
            const double t = end - 5 + 0.05 + 0.1 * static_cast<double>(f);
            if (t < 0) continue;
            const int s = speakerAt(t);
            window.activity[f][static_cast<std::size_t>(s)] = true;
            heard[s] = true;
        }
        window.embeddings.resize(2);
        for (int s = 0; s < 2; ++s) {
            if (heard[s]) window.embeddings[static_cast<std::size_t>(s)] = voiceOf(s);
        }
        return window;
    }
    std::vector<float> embed(std::span<const float>, std::span<const float>) override { return {}; }

  private:
    long calls_ = 0;
};

void perHourOfAudio(benchmark::State& state) {
    state.counters["seconds per hour"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("per hour of audio");
}

void pushHour(WindowedDiarizer& final, const std::vector<float>& audio) {
    for (int i = 0; i < 2 * hourSeconds; ++i) final.push(audio);
}

// Spool writes, border searches and handing blocks to the background.
void FinalPassPushHour(benchmark::State& state) {
    const auto audio = halfSecond();
    for (auto _ : state) {
        synthetic::TemporaryFolder cache;
        WindowedDiarizer final({}, fakeBlock, cache.path());
        pushHour(final, audio);
        state.PauseTiming();
        final.cancel();
        state.ResumeTiming();
    }
    perHourOfAudio(state);
}
BENCHMARK(FinalPassPushHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What is left at the end: the last block, reading it back, linking.
void FinalPassFinishHour(benchmark::State& state) {
    const auto audio = halfSecond();
    for (auto _ : state) {
        state.PauseTiming();
        synthetic::TemporaryFolder cache;
        WindowedDiarizer final({}, fakeBlock, cache.path());
        pushHour(final, audio);
        state.ResumeTiming();
        benchmark::DoNotOptimize(final.finish());
    }
    perHourOfAudio(state);
}
BENCHMARK(FinalPassFinishHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole unified track diarizer: live tracker against the registry,
// final pass, phantom check, merge, linking and the registry's speech.
void UnifiedTrackDiarizerHour(benchmark::State& state) {
    const auto audio = halfSecond();
    for (auto _ : state) {
        synthetic::TemporaryFolder cache;
        auto registry = std::make_shared<SpeakerRegistry>();
        auto tracker = std::make_unique<StreamingSpeakerTracker>(
            Track::others, std::make_shared<FakeWindowAnalyzer>(), registry);
        UnifiedTrackDiarizer diarizer(
            Track::others, std::move(tracker),
            std::make_shared<WindowedDiarizer>(WindowedDiarizer::Config{}, fakeBlock, cache.path()),
            registry, 0.6, 0.6, true, 0);
        for (int i = 0; i < 2 * hourSeconds; ++i) {
            const double t = 0.5 * i;
            if (i % 2 == 0) {
                diarizer.observeSpeech({VADEvent::speechStarted(t)});
            } else {
                diarizer.observeSpeech({VADEvent::speechEnded({t - 0.5, t + 0.4})});
            }
            diarizer.push(audio);
        }
        benchmark::DoNotOptimize(diarizer.finish());
    }
    perHourOfAudio(state);
}
BENCHMARK(UnifiedTrackDiarizerHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
