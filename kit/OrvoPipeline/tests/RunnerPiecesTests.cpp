/*
 * Tests the rules that decide which optional stages a run gets, and the diarizer that joins two
 * others, using fakes so that no model has to be loaded. The plan tests feed a configuration, the
 * tracks present and a set of stage factories to the planner, then compare its decisions and its
 * notes on what was skipped. The hybrid diarizer tests give two fakes one shared log, so the order
 * of calls across both parts can be compared as a single list. The remaining tests pin the
 * configuration defaults, the choice of a diarizer per track and the conditions for using a stored
 * voiceprint.
 */
#include "OrvoPipeline/FrontEndPlan.h"
#include "OrvoPipeline/HybridDiarizer.h"
#include "OrvoPipeline/TrackDiarizerChoice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::Track;

namespace {

// Answers with a fixed number of speakers whatever audio it gets, so the count in a result shows
// which of two fakes produced it. The log is held by reference and has to outlive the fake.
class FakeDiarizer final : public Diarizer {
  public:
    FakeDiarizer(std::string name, int speakers, std::vector<std::string>& log)
        : name_(std::move(name)), speakers_(speakers), log_(log) {}

    // Both flags are read at the time of the call, so a test can switch a failure on between two
    // calls to the same instance.
    bool failPush = false;
    bool failFinish = false;

    DiarizationSnapshot push(std::span<const float> samples) override {
        // Logged before the failure check, so a call that throws still leaves its entry.
        // ErrorsPassThroughAndStopTheOtherPart relies on this to see how far the hybrid got.
        log_.push_back(name_ + " push " + std::to_string(samples.size()));
        if (failPush) throw std::runtime_error(name_ + " push failed");
        return snapshot();
    }
    DiarizationSnapshot finish() override {
        log_.push_back(name_ + " finish");
        if (failFinish) throw std::runtime_error(name_ + " finish failed");
        return snapshot();
    }

  private:
    DiarizationSnapshot snapshot() const {
        DiarizationSnapshot s;
        // One span per speaker, all from 0 to 1 s, with slots counted from 0: two speakers give
        // slots 0 and 1.
        for (int i = 0; i < speakers_; ++i) s.spans.push_back(DiarizedSpan{{0, 1}, i});
        s.numSpeakers = speakers_;
        return s;
    }

    std::string name_;
    int speakers_;
    std::vector<std::string>& log_;
};

// The factory is a non-empty function that yields null. The table below still expects the stage to
// be planned, so a plan depends on the factory being present and not on what it returns.
std::function<std::shared_ptr<Denoiser>(Track)> someDenoiser() {
    return [](Track) -> std::shared_ptr<Denoiser> { return nullptr; };
}
std::function<std::shared_ptr<EchoCanceller>()> someEchoCanceller() {
    return []() -> std::shared_ptr<EchoCanceller> { return nullptr; };
}
std::function<std::shared_ptr<Diarizer>()> someDiarizer() {
    return []() -> std::shared_ptr<Diarizer> { return nullptr; };
}

}  // namespace

TEST(PipelineRunnerConfig, Defaults) {
    const PipelineRunnerConfig config;
    EXPECT_EQ(config.segmenter, Segmenter::Config());
    EXPECT_TRUE(config.glossary.terms.empty());
    // At 16 kHz this is 8000 samples, the length below which LoudnessDiarizer's failShortPush
    // takes a push for the last one of a track. Changing one calls for changing the other.
    EXPECT_EQ(config.diarizerPushSeconds, 0.5);
    EXPECT_EQ(config.maxQueuedSegments, 8);
    EXPECT_EQ(config.frontEnd, FrontEnd::recommended());
    EXPECT_EQ(config.micSpeakers, MicSpeakers::Config());
    EXPECT_EQ(config.echoReferenceMaxLeadSeconds, 30.0);
    EXPECT_FALSE(config.diarization.isUnified());
    // Live partials are off unless set; the next line pins the values they get once switched on
    // without arguments.
    EXPECT_EQ(config.livePartials, std::nullopt);
    EXPECT_EQ(LivePartials(), (LivePartials{1.0, 0.8}));
    EXPECT_EQ(MicSpeakers::modeFromRawValue("drop-background"), MicSpeakers::Mode::dropBackground);
    // Raw values are spelled differently from the enumerators, as "drop-background" above shows,
    // so an enumerator's own name is rejected with an empty optional instead of falling back to a
    // mode.
    EXPECT_EQ(MicSpeakers::modeFromRawValue("meOnly"), std::nullopt);
}

// Each row pairs one set of inputs with the full expected plan, so a rule that starts to affect an
// unrelated stage shows up as well.
TEST(FrontEndPlan, DecisionTable) {
    using DK = FrontEnd::DenoiserKind;
    using EK = FrontEnd::EchoCancellerKind;
    // Rows fill this by position: the inputs run up to unifiedComponents and the expected results
    // follow. The three neighbouring bools echo, diarizeMic and unified are easily swapped without
    // a compile error.
    struct Case {
        const char* name;
        std::set<Track> tracks;
        FrontEnd frontEnd;
        MicSpeakers::Mode mic;
        bool unifiedRequested;
        FrontEndComponents components;
        bool unifiedComponents;
        std::set<Track> denoise;
        bool echo, diarizeMic, unified;
        std::vector<std::string> notes;
    };
    const std::set<Track> both{Track::me, Track::others};
    const FrontEnd rnnoiseBoth{DK::rnnoise, both, FrontEnd::DenoiseTarget::all, EK::off};
    const FrontEnd rnnoiseOthers{
        DK::rnnoise, {Track::others}, FrontEnd::DenoiseTarget::vad, EK::off};
    const FrontEnd everything{DK::deepFilterNet, both, FrontEnd::DenoiseTarget::vad, EK::ambrel};
    const FrontEndComponents all{someDenoiser(), someEchoCanceller(), someDiarizer()};
    const auto meOnly = MicSpeakers::Mode::meOnly;
    const auto diarize = MicSpeakers::Mode::diarize;
    // Rows worth comparing: with only one track, echo cancellation is dropped without a note even
    // though no model is given, whereas a missing mic diarizer is noted even when the run has no
    // microphone. Unified diarization, when its components exist, replaces the mic diarizer;
    // without them the plan notes the fallback and diarizes the microphone separately.
    const Case cases[] = {
        {"defaults, no models",
         both,
         FrontEnd::recommended(),
         meOnly,
         false,
         {},
         false,
         {},
         false,
         false,
         false,
         {"echo cancellation ambrel: no model loaded"}},
        {"echo with its model",
         both,
         FrontEnd::recommended(),
         meOnly,
         false,
         all,
         false,
         {},
         true,
         false,
         false,
         {}},
        {"echo with one track only",
         {Track::me},
         FrontEnd::recommended(),
         meOnly,
         false,
         {},
         false,
         {},
         false,
         false,
         false,
         {}},
        {"denoise both tracks",
         both,
         rnnoiseBoth,
         meOnly,
         false,
         all,
         false,
         both,
         false,
         false,
         false,
         {}},
        {"denoise a track the run lacks",
         {Track::me},
         rnnoiseOthers,
         meOnly,
         false,
         all,
         false,
         {},
         false,
         false,
         false,
         {}},
        {"denoiser without a model",
         both,
         rnnoiseBoth,
         meOnly,
         false,
         {},
         false,
         {},
         false,
         false,
         false,
         {"denoiser rnnoise: no model loaded"}},
        {"unified with components",
         both,
         FrontEnd::off(),
         diarize,
         true,
         all,
         true,
         {},
         false,
         false,
         true,
         {}},
        {"unified without components falls back to a mic diarizer",
         both,
         FrontEnd::off(),
         diarize,
         true,
         all,
         false,
         {},
         false,
         true,
         false,
         {"unified diarization: no models loaded (hybrid used)"}},
        {"mic diarizer without the microphone",
         {Track::others},
         FrontEnd::off(),
         diarize,
         false,
         all,
         false,
         {},
         false,
         false,
         false,
         {}},
        {"everything without any model",
         both,
         everything,
         MicSpeakers::Mode::dropBackground,
         true,
         {},
         false,
         {},
         false,
         false,
         false,
         {"denoiser deepfilternet: no model loaded", "echo cancellation ambrel: no model loaded",
          "unified diarization: no models loaded (hybrid used)",
          "mic speakers drop-background: no mic diarizer loaded"}},
        {"mic note also without the microphone",
         {Track::others},
         FrontEnd::off(),
         diarize,
         false,
         {},
         false,
         {},
         false,
         false,
         false,
         {"mic speakers diarize: no mic diarizer loaded"}},
    };
    for (const auto& c : cases) {
        PipelineRunnerConfig config;
        config.frontEnd = c.frontEnd;
        config.micSpeakers.mode = c.mic;
        if (c.unifiedRequested) config.diarization = DiarizationMode::unified({});
        const auto plan = FrontEndPlan::make(c.tracks, config, c.components, c.unifiedComponents);
        EXPECT_EQ(plan.denoise, c.denoise) << c.name;
        EXPECT_EQ(plan.echo, c.echo) << c.name;
        EXPECT_EQ(plan.diarizeMic, c.diarizeMic) << c.name;
        // Checks only whether a unified setup was chosen, not its contents.
        EXPECT_EQ(plan.unified.has_value(), c.unified) << c.name;
        // Compares an ordered list, so the notes must come as denoiser, echo, unified, then mic
        // speakers, as in the row without any model.
        EXPECT_EQ(plan.report.skipped, c.notes) << c.name;
    }
}

TEST(FrontEndPlan, ReportNamesWhatRuns) {
    PipelineRunnerConfig config;
    config.frontEnd = FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                               {Track::others, Track::me},
                               FrontEnd::DenoiseTarget::all,
                               FrontEnd::EchoCancellerKind::ambrel};
    config.micSpeakers.mode = MicSpeakers::Mode::diarize;
    const FrontEndComponents all{someDenoiser(), someEchoCanceller(), someDiarizer()};
    const auto report = FrontEndPlan::make({Track::others, Track::me}, config, all, false).report;
    FrontEndReport expected;
    expected.denoisedTracks = {Track::me, Track::others};
    expected.denoiser = FrontEnd::DenoiserKind::rnnoise;
    expected.denoiseTarget = FrontEnd::DenoiseTarget::all;
    expected.echoCancellation = FrontEnd::EchoCancellerKind::ambrel;
    expected.micSpeakers = MicSpeakers::Mode::diarize;
    // Compares the whole report, so the fields not set above, such as the skipped notes, must keep
    // their defaults.
    EXPECT_EQ(report, expected);

    // Same request, but with the microphone alone and no factories: the report must state what
    // runs, so the stages read off and the mic mode drops from diarize to meOnly.
    const auto idle = FrontEndPlan::make({Track::me}, config, {}, false).report;
    EXPECT_EQ(idle.denoiser, FrontEnd::DenoiserKind::off);
    EXPECT_EQ(idle.echoCancellation, FrontEnd::EchoCancellerKind::off);
    EXPECT_EQ(idle.micSpeakers, MicSpeakers::Mode::meOnly);
    EXPECT_EQ(idle.denoiseTarget, FrontEnd::DenoiseTarget::all);
}

// The live part has one speaker and the final part two, so the counts show whose answer is
// returned. The log also fixes the order: the final part is pushed first, but the live part is
// finished first.
TEST(HybridDiarizer, PushesAnswerLiveAndFinishAnswersFinal) {
    std::vector<std::string> log;
    auto live = std::make_shared<FakeDiarizer>("live", 1, log);
    auto final = std::make_shared<FakeDiarizer>("final", 2, log);
    HybridDiarizer hybrid(live, final);
    EXPECT_EQ(hybrid.push(std::vector<float>(10)).numSpeakers, 1);
    EXPECT_EQ(hybrid.push(std::vector<float>(7)).numSpeakers, 1);
    EXPECT_EQ(hybrid.finish().numSpeakers, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"final push 10", "live push 10", "final push 7",
                                             "live push 7", "live finish", "final finish"}));
}

// The final part fails its push, so the live part never sees those 3 samples. The hybrid still
// accepts finish afterwards, where the live part fails first and the final part is not finished.
TEST(HybridDiarizer, ErrorsPassThroughAndStopTheOtherPart) {
    std::vector<std::string> log;
    auto live = std::make_shared<FakeDiarizer>("live", 1, log);
    auto final = std::make_shared<FakeDiarizer>("final", 2, log);
    HybridDiarizer hybrid(live, final);
    final->failPush = true;
    EXPECT_THROW(hybrid.push(std::vector<float>(3)), std::runtime_error);
    live->failFinish = true;
    EXPECT_THROW(hybrid.finish(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"final push 3", "live finish"}));
}

TEST(TrackDiarizerChoice, HybridChoice) {
    std::vector<std::string> log;
    auto others = std::make_shared<FakeDiarizer>("others", 1, log);
    auto mic = std::make_shared<FakeDiarizer>("mic", 1, log);
    const std::function<std::shared_ptr<Diarizer>()> makeOthers = [&] { return others; };
    const std::function<std::shared_ptr<Diarizer>()> makeMic = [&] { return mic; };
    // An empty function stands for a diarizer that is not available, and the choice must answer
    // null instead of calling it.
    const std::function<std::shared_ptr<Diarizer>()> none;
    EXPECT_EQ(hybridTrackDiarizer(Track::others, false, makeOthers, makeMic), others);
    // A missing diarizer for the others track is not replaced by the mic one, even with the flag
    // set.
    EXPECT_EQ(hybridTrackDiarizer(Track::others, true, none, makeMic), nullptr);
    EXPECT_EQ(hybridTrackDiarizer(Track::me, false, makeOthers, makeMic), nullptr);
    EXPECT_EQ(hybridTrackDiarizer(Track::me, true, makeOthers, makeMic), mic);
    EXPECT_EQ(hybridTrackDiarizer(Track::me, true, makeOthers, none), nullptr);
    // The return type has to be spelled out: a body that only throws would deduce void, which does
    // not convert to this function type.
    const std::function<std::shared_ptr<Diarizer>()> failing = []() -> std::shared_ptr<Diarizer> {
        throw std::runtime_error("no model");
    };
    // A factory that throws is not treated like an absent one; its error reaches the caller.
    EXPECT_THROW(hybridTrackDiarizer(Track::others, false, failing, none), std::runtime_error);
}

TEST(TrackDiarizerChoice, UsableVoiceprint) {
    const OrvoDomain::Voiceprint v1{{1, 0}, "a", 1, 10, 0.9};
    // A copy that differs in version alone, so its rejection below can have no other cause.
    OrvoDomain::Voiceprint v2 = v1;
    v2.version = 2;
    EXPECT_EQ(usableVoiceprint(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(usableVoiceprint(v2, std::nullopt), std::nullopt);
    // The match is case sensitive: "A" does not accept a print made with "a". Passing no string,
    // as in the next line, skips this check.
    EXPECT_EQ(usableVoiceprint(v1, std::string("A")), std::nullopt);
    EXPECT_EQ(usableVoiceprint(v1, std::nullopt), v1);
    EXPECT_EQ(usableVoiceprint(v1, std::string("a")), v1);
}
