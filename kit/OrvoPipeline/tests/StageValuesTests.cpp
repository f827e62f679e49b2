/*
 * Guards the small value types that configure the pipeline and pass between its stages: events,
 * contexts, errors, front-end choices and diarization settings. Most checks concern equality,
 * default values and the conversion between enum values and their text form. The tests are
 * independent of each other, and the expected literals are the contract, so changing a default or
 * a raw name means changing them here too.
 */
#include "OrvoPipeline/FrontEnd.h"
#include "OrvoPipeline/FrontEndComponents.h"
#include "OrvoPipeline/PipelineError.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/TranscriptionContext.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/VADEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;

TEST(VADEvent, EqualityComparesCaseAndTimes) {
    EXPECT_EQ(VADEvent::speechStarted(1.5), VADEvent::speechStarted(1.5));
    EXPECT_NE(VADEvent::speechStarted(1.5), VADEvent::speechStarted(1.6));
    // The times agree, so only the kind of event can tell these two apart.
    EXPECT_NE(VADEvent::speechStarted(1.5), VADEvent::speechEnded(TimeSpan{1.5, 1.5}));
    EXPECT_EQ(VADEvent::speechEnded(TimeSpan{1, 2}), VADEvent::speechEnded(TimeSpan{1, 2}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, and the event passes that on, so an event with a NaN time never
    // matches even an identical one.
    EXPECT_NE(VADEvent::speechStarted(nan), VADEvent::speechStarted(nan));
}

TEST(TranscriptionContext, EmptyGlossaryIsNotAbsent) {
    EXPECT_EQ(TranscriptionContext{}, TranscriptionContext{std::nullopt});
    // An empty string is a glossary that was given but holds nothing; equality keeps it apart from
    // a missing one.
    EXPECT_NE(TranscriptionContext{std::string()}, TranscriptionContext{});
}

TEST(PipelineError, Descriptions) {
    // The dash is written as its three UTF-8 bytes, so the text must match byte for byte whatever
    // encoding the compiler assumes for the source.
    EXPECT_EQ(PipelineError::replayMissing("abc").description(),
              "no recorded output for abc \xE2\x80\x94 re-record with --record-dir");
    // An empty payload still leaves the prefix with its trailing space.
    EXPECT_EQ(PipelineError::invalidCase("").description(), "invalid case: ");
    const auto e = PipelineError::invalidCase("missing track");
    EXPECT_EQ(e.kind(), PipelineError::Kind::invalidCase);
    EXPECT_EQ(e.payload(), "missing track");
}

TEST(Transcriber, DefaultReleaseDoesNothing) {
    // Echo overrides only the two functions it needs, so the release call below runs the default
    // from the base class.
    struct Echo : Transcriber {
        std::string identifier() const override { return "echo"; }
        std::string transcribe(const OrvoDomain::AudioSegment&, const TranscriptionContext& c,
                               std::stop_token) override {
            return c.glossary.value_or("");
        }
    } echo;
    echo.release();
    EXPECT_EQ(echo.transcribe({}, TranscriptionContext{"x"}, {}), "x");
}

TEST(FrontEnd, PresetsAndEquality) {
    EXPECT_NE(FrontEnd::off(), FrontEnd::recommended());
    FrontEnd off = FrontEnd::off();
    // Changing this one field turns the off preset into the recommended one, which proves that the
    // two agree in the others.
    off.echoCancellation = FrontEnd::EchoCancellerKind::ambrel;
    EXPECT_EQ(off, FrontEnd::recommended());
    const FrontEnd a{FrontEnd::DenoiserKind::rnnoise,
                     {Track::me, Track::others},
                     FrontEnd::DenoiseTarget::all,
                     FrontEnd::EchoCancellerKind::off};
    // The tracks are listed in the opposite order, but they are held in a sorted set, so the order
    // of insertion cannot affect equality.
    const FrontEnd b{FrontEnd::DenoiserKind::rnnoise,
                     {Track::others, Track::me},
                     FrontEnd::DenoiseTarget::all,
                     FrontEnd::EchoCancellerKind::off};
    EXPECT_EQ(a, b);
    EXPECT_EQ(FrontEnd::recommended().denoiser, FrontEnd::DenoiserKind::off);
    // The track set and target are filled in although the denoiser is off, so switching on the
    // denoiser alone already gives a complete setup.
    EXPECT_EQ(FrontEnd::recommended().denoiseTracks, std::set<Track>{Track::me});
    EXPECT_EQ(FrontEnd::recommended().denoiseTarget, FrontEnd::DenoiseTarget::vad);
}

TEST(FrontEnd, RawValues) {
    // Each listed value must survive the trip to text and back, which also catches two values that
    // share a name.
    for (auto kind : allDenoiserKinds) EXPECT_EQ(denoiserKindFromRawValue(rawValue(kind)), kind);
    for (auto kind : allEchoCancellerKinds)
        EXPECT_EQ(echoCancellerKindFromRawValue(rawValue(kind)), kind);
    for (auto t : allDenoiseTargets) EXPECT_EQ(denoiseTargetFromRawValue(rawValue(t)), t);
    EXPECT_EQ(rawValue(FrontEnd::DenoiserKind::deepFilterNet), "deepfilternet");
    // Parsing is case-sensitive: the enumerator's own spelling is rejected, and only the
    // lower-case raw value is accepted.
    EXPECT_EQ(denoiserKindFromRawValue("deepFilterNet"), std::nullopt);
    EXPECT_EQ(echoCancellerKindFromRawValue("off"), FrontEnd::EchoCancellerKind::off);
    EXPECT_EQ(echoCancellerKindFromRawValue("ambrel"), FrontEnd::EchoCancellerKind::ambrel);
    // Unknown text, including an empty string, yields no value instead of falling back to off.
    EXPECT_EQ(echoCancellerKindFromRawValue(""), std::nullopt);
}

TEST(FrontEndComponents, NoneHoldsNoFactory) {
    const FrontEndComponents none = FrontEndComponents::none();
    const FrontEndComponents fresh;
    // A default-constructed object must behave like the named preset, with factories that test
    // false, so callers can check for one before calling it.
    for (const auto* c : {&none, &fresh}) {
        EXPECT_FALSE(c->makeDenoiser);
        EXPECT_FALSE(c->makeEchoCanceller);
        EXPECT_FALSE(c->makeMicDiarizer);
    }
}

TEST(UnifiedDiarizationConfig, DefaultsAndFieldByFieldEquality) {
    const UnifiedDiarization::Config base;
    EXPECT_EQ(base, UnifiedDiarization::Config());
    EXPECT_EQ(base.refineTracks, (std::set<Track>{Track::me, Track::others}));
    EXPECT_EQ(base.registry.crossTrackThreshold, 1.1);
    EXPECT_EQ(base.tracker.latencySeconds, 2.5);
    EXPECT_EQ(base.me.aboveFloorDB, 30.0);

    using Mutation = std::function<void(UnifiedDiarization::Config&)>;
    // Each row moves one field away from its default. A field left out of the comparison would
    // make its row fail, so a new field needs a row of its own.
    const std::vector<std::pair<const char*, Mutation>> mutations = {
        {"tracker", [](auto& c) { c.tracker.neighbourGapSeconds = 0.6; }},
        {"registry", [](auto& c) { c.registry.continuityVeto = 0.5; }},
        {"registry flag", [](auto& c) { c.registry.rankByEvidence = false; }},
        {"me", [](auto& c) { c.me.absorbCloseVoices = false; }},
        {"voiceprint",
         [](auto& c) {
             c.voiceprint = OrvoDomain::Voiceprint{{1}, "m", 1, 1, 1};
         }},
        {"refineTracks", [](auto& c) { c.refineTracks = {Track::me}; }},
        {"finalInBackground", [](auto& c) { c.finalInBackground = false; }},
        {"finalLinkThreshold", [](auto& c) { c.finalLinkThreshold = 0.5; }},
        {"finalMergeThreshold", [](auto& c) { c.finalMergeThreshold = 0.5; }},
        {"finalMergeScale", [](auto& c) { c.finalMergeScale = 0.1; }},
        {"speechGated", [](auto& c) { c.speechGated = false; }},
        {"crossTrackMergeThreshold", [](auto& c) { c.crossTrackMergeThreshold = 0.8; }},
        {"crossTrackMinSeconds", [](auto& c) { c.crossTrackMinSeconds = 10; }},
        {"dropBackground", [](auto& c) { c.dropBackground = true; }},
        {"backgroundDropDB", [](auto& c) { c.backgroundDropDB = 10; }},
    };
    for (const auto& [name, mutate] : mutations) {
        // A fresh config for each row keeps earlier mutations from hiding a field that is not
        // compared.
        UnifiedDiarization::Config changed;
        mutate(changed);
        EXPECT_NE(changed, base) << name;
    }

    UnifiedDiarization::Config a, b;
    // The voiceprints differ only in their last value, 0.5 against 0.6, so equality has to look
    // inside them and not just at whether one is present. Aligning that value makes the configs
    // equal again.
    a.voiceprint = OrvoDomain::Voiceprint{{1}, "m", 1, 1, 0.5};
    b.voiceprint = OrvoDomain::Voiceprint{{1}, "m", 1, 1, 0.6};
    EXPECT_NE(a, b);
    b.voiceprint->consistency = 0.5;
    EXPECT_EQ(a, b);
}

TEST(SpeakerRegistryConfig, FixedThresholdsPreset) {
    const auto fixed = OrvoDomain::SpeakerRegistryConfig::fixedThresholds();
    // Starting from the defaults and setting three fields also pins the rest: the preset may not
    // differ from the defaults anywhere else.
    OrvoDomain::SpeakerRegistryConfig expected;
    expected.evidenceScaled = false;
    expected.newSpeakerMinSeconds = 2.5;
    expected.minVisibleSeconds = 0;
    EXPECT_EQ(fixed, expected);
    EXPECT_NE(fixed, OrvoDomain::SpeakerRegistryConfig());
}

TEST(DiarizationMode, HybridAndUnified) {
    EXPECT_EQ(DiarizationMode(), DiarizationMode::hybrid());
    EXPECT_FALSE(DiarizationMode::hybrid().isUnified());
    // Hybrid mode carries no settings, so callers must test this pointer before reading through
    // it.
    EXPECT_EQ(DiarizationMode::hybrid().unifiedConfig(), nullptr);
    const auto unified = DiarizationMode::unified({});
    EXPECT_TRUE(unified.isUnified());
    EXPECT_NE(unified, DiarizationMode::hybrid());
    // The two modes are built separately, so they can be equal only by the contents of their
    // configs; the altered config below confirms it.
    EXPECT_EQ(unified, DiarizationMode::unified({}));
    UnifiedDiarization::Config other;
    other.dropBackground = true;
    EXPECT_NE(unified, DiarizationMode::unified(other));
}
