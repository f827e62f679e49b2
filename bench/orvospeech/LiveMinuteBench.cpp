// One live minute of a recording's speech models at thread budgets of 1, 2,
// 4 and 8, split as the app splits them: both tracks' unified diarization
// (the app's Community-1 window analyzer, a 10 s window of segmentation and
// speaker embeddings for every second of audio on each track, every window
// taken as speech; the embeddings run for the windows where the network
// finds a speaker, counted) while the recognizer's own 8-bit text decoder at
// the 0.6B size decodes beside it the whole time, each on its consumer's
// pool: a prompt of a segment's length, then one token after another over
// its growing cache, every weight of the 28 layers read at each step. Printed per budget: the
// minute's diarization as a share of real time, the speed-up over a budget of 1 measured in the
// same run, the decoder's steps per second beside it, and the processor time and cores the run had.
// Random weights at the real shapes written to a temporary bundle; the analyzers' first windows are
// run before the clock starts, as a live session has long run them.
//
// With ORVO_LIVE_MINUTE_SPEAKERS=1 each budget's run is followed by the
// minute's speaker labels as the app's live trackers give them (both tracks
// into one registry), printed span by span, and by the first values of each
// window's embeddings: the same weights and audio at every run, so builds
// whose figures differ differ in their arithmetic.

#include "../ParallelYardstick.h"
#include "../PlainFigures.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/ThreadBudget.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoPipeline/StreamingSpeakerTracker.h"
#include "OrvoSpeech/Community1Stages.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int liveSeconds = 60;
constexpr int windowSamples = 160000;

// A bundle folder as the model cache holds it, with random weights.
struct Bundle {
    fs::path folder;

    Bundle() {
        std::string pattern = (fs::temp_directory_path() / "orvo-live-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        write("segmentation.mlmodelc", ZadidiRIR::SegmentationModel());
        write("embedding.mlmodelc", ZadidiRIR::WeSpeakerNetwork());
        std::ofstream(folder / "config.json") << "{}";
    }
    ~Bundle() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    void write(const std::string& name, const MLXCommon::Module& network) const {
        fs::create_directories(folder / name);
        MLXCommon::TensorMap weights;
        for (const auto& [key, tensor] : network.namedParameters()) weights[key] = tensor;
        MLXCommon::writeSafeTensors(folder / name / "model.safetensors", weights);
    }
};

// One analyzer per track, both on one pair of networks, as a recording
// loads them.
struct Tracks {
    Bundle bundle;
    std::shared_ptr<OrvoSpeech::Community1Stages> analyzers[2];

    Tracks() {
        auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
        ZadidiRIR::registerCommunity1Networks(*registry);
        const MLXCommon::CoreMLLoader loader(registry);
        analyzers[0] = std::make_shared<OrvoSpeech::Community1Stages>(
            bundle.folder, MLXCommon::MLComputeUnits::cpuOnly, loader);
        analyzers[1] = analyzers[0]->sharingNetworks();
    }
};

Tracks& tracks() {
    static Tracks instance;
    return instance;
}

// A minute and the last window's rest of noise for each track.
std::vector<float> trackAudio(int track) {
    const std::int64_t samples = static_cast<std::int64_t>(liveSeconds + 10) * 16000;
    at::manual_seed(track + 1);
    const at::Tensor noise = at::randn({samples}) * 0.1;
    return {noise.data_ptr<float>(), noise.data_ptr<float>() + samples};
}

// The recognizer's text decoder at the 0.6B 8-bit size, decoding as a live
// segment does: a prompt of 200 positions (15 s of audio and the prompt's
// tokens), then 56 steps of one token, then the next segment. Random packed
// weights: the steps read the same bytes whatever they hold.
class DecoderSteps {
  public:
    DecoderSteps() : decoder_(Qwen3ASR::TextDecoderConfig::small8bit) {
        at::manual_seed(5);
        for (auto& [name, tensor] : decoder_.namedParameters()) {
            if (tensor.scalar_type() == at::kInt) tensor.random_(-2147483647, 2147483647);
            if (name.ends_with(".scales")) tensor.fill_(0.001);
        }
        decoder_.joinProjections();
    }
    // Runs the next segment's prompt when one is due, then one step; the
    // steps alone are counted.
    void step() {
        if (stepsLeft_ == 0) {
            cache_ = decoder_.decode(at::randn({1, 200, hidden}), std::nullopt, nullptr).cache;
            stepsLeft_ = 56;
        }
        Qwen3ASR::DecoderOutput next =
            decoder_.decode(at::randn({1, 1, hidden}), std::nullopt, &cache_);
        cache_ = std::move(next.cache);
        benchmark::DoNotOptimize(decoder_.embedTokens().asLinear(next.hidden.select(1, 0)));
        --stepsLeft_;
    }

  private:
    static constexpr std::int64_t hidden = 1024;
    Qwen3ASR::QuantizedTextModel decoder_;
    Qwen3ASR::KVCache cache_;
    int stepsLeft_ = 0;
};

// The live minute's cost on one thread, for the speed-ups of the others.
double& oneThreadShare() {
    static double share = 0;
    return share;
}

// The minute's labels on both tracks, a second of audio pushed at a time.
void printSpeakers(const std::vector<float> (&audio)[2], int budget) {
    const Tracks& t = tracks();
    for (int track = 0; track < 2; ++track) {
        for (int second = 0; second < liveSeconds; ++second) {
            const auto window = t.analyzers[track]->analyze(
                std::span(audio[track])
                    .subspan(static_cast<std::size_t>(second) * 16000, windowSamples));
            for (std::size_t slot = 0; slot < window.embeddings.size(); ++slot) {
                const auto& e = window.embeddings[slot];
                if (!e) continue;
                std::printf(
                    "embedding budget %d track %d second %d slot %zu: %.5f %.5f %.5f %.5f\n",
                    budget, track, second, slot, (*e)[0], (*e)[1], (*e)[2], (*e)[3]);
            }
        }
    }
    auto registry = std::make_shared<OrvoDomain::SpeakerRegistry>();
    const OrvoDomain::Track names[2] = {OrvoDomain::Track::me, OrvoDomain::Track::others};
    for (int track = 0; track < 2; ++track) {
        OrvoPipeline::StreamingSpeakerTracker tracker(names[track], t.analyzers[track], registry);
        for (int second = 0; second < liveSeconds + 10; ++second) {
            tracker.push(
                std::span(audio[track]).subspan(static_cast<std::size_t>(second) * 16000, 16000));
        }
        for (const OrvoDomain::DiarizedSpan& span : tracker.finish().spans) {
            std::printf("speakers budget %d track %d: %.4f-%.4f speaker %lld\n", budget, track,
                        span.span.start, span.span.end, static_cast<long long>(span.slot));
        }
    }
}

void LiveMinute(benchmark::State& state) {
    const int budget = static_cast<int>(state.range(0));
    const MLXCommon::ThreadBudget split = MLXCommon::splitModelThreads(budget);
    MLXCommon::configureThreadBudget(split);
    static DecoderSteps decoder;
    const std::vector<float> audio[2] = {trackAudio(0), trackAudio(1)};
    Tracks& t = tracks();
    for (auto& analyzer : t.analyzers)
        benchmark::DoNotOptimize(analyzer->analyze(std::span(audio[0]).first(windowSamples)));

    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::thread recognizer([&] {
        const MLXCommon::TensorConsumerScope scope(MLXCommon::TensorConsumer::recognizer);
        while (!stop.load()) {
            decoder.step();
            steps.fetch_add(1);
        }
    });
    double seconds = 0, cores = 0;
    std::atomic<int> embedded{0};
    for (auto _ : state) {
        const yardstick::WallClock clock;
        // Each track's thread analyses its windows one after another: the
        // analyzer opens the speaker models' scope itself, as in the app.
        std::vector<std::thread> trackThreads;
        for (int track = 0; track < 2; ++track) {
            trackThreads.emplace_back([&, track] {
                for (int second = 0; second < liveSeconds; ++second) {
                    const auto window = t.analyzers[track]->analyze(
                        std::span(audio[track])
                            .subspan(static_cast<std::size_t>(second) * 16000, windowSamples));
                    for (const auto& embedding : window.embeddings) {
                        if (!embedding) continue;
                        embedded.fetch_add(1);
                        break;
                    }
                }
            });
        }
        for (auto& thread : trackThreads) thread.join();
        seconds = clock.secondsPerIteration(state);
        cores = clock.coresHad(state);
    }
    stop.store(true);
    recognizer.join();
    if (const char* speakers = std::getenv("ORVO_LIVE_MINUTE_SPEAKERS");
        speakers != nullptr && std::string_view(speakers) == "1") {
        printSpeakers(audio, budget);
    }
    const double share = seconds / liveSeconds;
    if (budget == MLXCommon::automaticModelThreads(MLXCommon::physicalCores()))
        state.SetLabel("the automatic budget here");
    if (budget == 1) oneThreadShare() = share;
    state.counters["recognizer threads"] = split.recognizer;
    state.counters["speaker threads"] = split.speakers;
    state.counters["diarization real-time share"] = share;
    if (oneThreadShare() > 0) state.counters["speed-up over 1"] = oneThreadShare() / share;
    state.counters["decoder steps/s beside"] = static_cast<double>(steps.load()) / seconds;
    state.counters["cores had"] = cores;
    state.counters["windows embedded"] = embedded.load();
}

BENCHMARK(LiveMinute)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
