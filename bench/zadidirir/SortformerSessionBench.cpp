// The live diarizer session on the deterministic stand-in network: the cost
// of one push that readies one chunk after 1 minute and after 2 hours of
// confirmed frames, beside the stand-in call alone and the re-binarisation
// of the whole history that every push pays (which grows with the stream).

#include "../PlainFigures.h"
#include "SortformerStandIn.h"
#include "ZadidiRIR/SortformerDiarizer.h"
#include "ZadidiRIR/SortformerStreamingSession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace ZadidiRIR;

// 7680 samples, or 0.48 s at the 16 kHz rate that audio() assumes.
constexpr std::int64_t chunkSamples = 48 * 160;

// A repeatable tone that switches every 11000 samples (0.6875 s): samples 0 to 10999 are 220 Hz at
// amplitude 0.6, the next 11000 are 2400 Hz at 0.4, and so on.
std::vector<float> audio(std::size_t count) {
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 16000.0;
        x[i] = static_cast<float>(((i / 11000) % 2 ? 0.4 : 0.6) *
                                  std::sin(6.283185 * (i / 11000 % 2 ? 2400 : 220) * t));
    }
    return x;
}

// The members build on one another in declaration order: the network takes the config, the model
// takes both, and the session takes the model. Reordering them would read members before they are
// constructed.
struct Fixture {
    SortformerConfig config = SortformerConfig::streaming();
    std::shared_ptr<testing::SortformerStandIn> network =
        std::make_shared<testing::SortformerStandIn>(config);
    std::shared_ptr<SortformerCoreMLModel> model =
        std::make_shared<SortformerCoreMLModel>(network, config);
    SortformerStreamingSession session{model, config};
    std::vector<float> block = audio(static_cast<std::size_t>(chunkSamples));

    // Feeds the same minute over and over; at 960000 samples it is exactly 125 blocks.
    explicit Fixture(std::int64_t minutes) {
        const std::vector<float> minute = audio(16000 * 60);
        for (std::int64_t i = 0; i < minutes; ++i) session.push(minute);
    }
};

// Two hours take minutes to build, so each length is built once per run.
Fixture& fixtureAfter(std::int64_t minutes) {
    // The map outlives a single benchmark call, and the library may call a function several times
    // while it settles on an iteration count. The fixture for a given length is also shared by
    // PushAfterMinutes and RebinariseHistory.
    static std::map<std::int64_t, std::unique_ptr<Fixture>> built;
    auto& slot = built[minutes];
    if (!slot) slot = std::make_unique<Fixture>(minutes);
    return *slot;
}

// Each timed push goes into the shared session, so the history keeps growing past the nominal
// minutes; the counter gives the length reached at the end.
void PushAfterMinutes(benchmark::State& state) {
    Fixture& fixture = fixtureAfter(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(fixture.session.push(fixture.block));
    state.counters["confirmed frames"] =
        static_cast<double>(fixture.session.confirmedProbabilities().size() / 4);
}
BENCHMARK(PushAfterMinutes)->Arg(1)->Arg(120)->Unit(benchmark::kMicrosecond);

void StandInCall(benchmark::State& state) {
    // Nothing is pushed here: the loop calls the model directly, so the fixture is cheap enough to
    // build on each call.
    Fixture fixture(0);
    const SortformerConfig& c = fixture.config;
    const std::vector<float> chunk(static_cast<std::size_t>(c.coreMLInputFrames() * c.nMels),
                                   -5.0f);
    const std::vector<float> cache(static_cast<std::size_t>(c.spkcacheLen * c.fcDModel), 0.1f);
    const std::vector<float> fifo(static_cast<std::size_t>(c.fifoLen * c.fcDModel), 0.1f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            fixture.model->predict(chunk, 112, cache, c.spkcacheLen, fifo, c.fifoLen));
    }
}
BENCHMARK(StandInCall)->Unit(benchmark::kMicrosecond);

void RebinariseHistory(benchmark::State& state) {
    Fixture& fixture = fixtureAfter(state.range(0));
    // The loop pushes nothing, so the history keeps one length throughout. It includes whatever
    // PushAfterMinutes added earlier in the same run.
    const auto& probs = fixture.session.confirmedProbabilities();
    const auto frames = static_cast<std::int64_t>(probs.size() / 4);
    // A frame stands for 0.08 s, so 750 frames make 60 s.
    const float duration = static_cast<float>(frames) * 0.08f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SortformerDiarizer::binarizeWithSlots(
            probs, frames, duration, fixture.config, fixture.session.binarization));
    }
    state.counters["confirmed frames"] = static_cast<double>(frames);
}
BENCHMARK(RebinariseHistory)->Arg(1)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
