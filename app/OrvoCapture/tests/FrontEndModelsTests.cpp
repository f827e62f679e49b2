/*
 * Checks how the user's front-end choice becomes loaded components and then pipeline settings. The
 * loader tests replace the real load step with FakeLoads and put one-byte files in a temporary
 * cache, so they see which features are tried, with what configuration, and what is noted or
 * logged when one is skipped. The settings tests pass the choice and the loaded components to
 * CaptureFrontEndConfig, where a feature whose factory is missing is turned off. One test joins
 * both halves.
 */
#include "OrvoCapture/CaptureFrontEndConfig.h"
#include "OrvoCapture/FrontEndModels.h"

#include "AudioCommon/ConversionManifest.h"

#include "Log/Log.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace OrvoCapture {
namespace {

namespace fs = std::filesystem;
using OrvoDomain::Track;
using OrvoPipeline::FrontEnd;
using OrvoPipeline::FrontEndComponents;
using OrvoPipeline::PipelineRunnerConfig;
using OrvoPipeline::MicSpeakers::Mode;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::NoiseFilter;
using OrvoUI::Model::RoomVoices;
using OrvoUI::Model::SpeakerEngine;

// A model converted here gets the manifest a conversion would leave.
void install(const SpeechModels::Model& model, const fs::path& cache) {
    // Fills the model's folder with placeholder files so that it counts as installed; nothing here
    // ever parses them.
    AudioCommon::ConversionManifest manifest;
    for (const auto& file : model.files) {
        // The manifest is written last, over what it lists.
        if (file == AudioCommon::ConversionManifest::fileName) continue;
        const fs::path path = SpeechModels::folder(model, cache) / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        // The 1 is the size of the "x" just written, so the two must change together.
        manifest.files.push_back({file, 1});
    }
    // A model without a source gets its files but no manifest.
    if (!model.source) return;
    manifest.sourceRepository = model.source->repository;
    manifest.converterVersion = AudioCommon::converterVersion(model.source->kind);
    AudioCommon::writeConversionManifest(SpeechModels::folder(model, cache), manifest);
}

// Carries a private path in its message, so a test can tell whether the log holds the message or
// only the class name.
class SecretPathError : public std::runtime_error {
  public:
    SecretPathError() : std::runtime_error("cannot open /home/ann/private/model.bin") {}
};

// A load step that records what it was asked and gives every factory, so a
// test sees which one the loader keeps.
struct FakeLoads {
    struct Call {
        PipelineRunnerConfig config;
        std::set<Track> tracks;
    };
    // Calls in the order they came, including those that then threw, so the size counts attempts
    // and not successes.
    std::vector<Call> calls;
    // Echo canceller kinds whose load throws; empty means that none fails.
    std::set<FrontEnd::EchoCancellerKind> failEcho;
    bool failDenoiser = false;

    // The returned step captures this object by pointer, so FakeLoads has to outlive the
    // FrontEndModels that holds the step and must not be moved meanwhile.
    FrontEndModels::LoadStep step() {
        return [this](const PipelineRunnerConfig& config, const std::set<Track>& tracks) {
            // Recorded before either throw, so that a failed load still leaves its call.
            calls.push_back({config, tracks});
            if (config.frontEnd.echoCancellation != FrontEnd::EchoCancellerKind::off &&
                failEcho.count(config.frontEnd.echoCancellation)) {
                throw SecretPathError();
            }
            if (config.frontEnd.denoiser != FrontEnd::DenoiserKind::off && failDenoiser) {
                // An int can only be caught by a catch-all handler, so this checks that the loader
                // does not rely on std::exception.
                throw 42;  // not even an exception class
            }
            // Gives all three factories whatever was asked, which leaves it to the loader to pick
            // the one that belongs to the step. The factories return null because these tests only
            // check whether a factory is set.
            FrontEndComponents all;
            all.makeDenoiser = [](Track) { return nullptr; };
            all.makeEchoCanceller = [] { return nullptr; };
            all.makeMicDiarizer = [] { return nullptr; };
            return all;
        };
    }
};

// An engine is always chosen, so hybrid alone must not cause a load while the background drop is
// off.
TEST(FrontEndModels, EverythingOffLoadsNothing) {
    platform::testing::TemporaryFolder cache("orvo-frontend");
    FakeLoads loads;
    const FrontEndModels models{cache.path(), loads.step()};
    const FrontEndLoad load = models.load({.echoCancellation = false,
                                           .dropBackground = false,
                                           .noiseFilter = NoiseFilter::off,
                                           .speakerEngine = SpeakerEngine::hybrid});
    EXPECT_TRUE(loads.calls.empty());
    EXPECT_TRUE(load.notes.empty());
    EXPECT_FALSE(load.components.makeDenoiser || load.components.makeEchoCanceller ||
                 load.components.makeMicDiarizer);
}

TEST(FrontEndModels, EachStepLoadsOneFeatureAndKeepsOnlyItsFactory) {
    platform::testing::TemporaryFolder cache("orvo-frontend");
    // Echo removal reads no files: nothing of it is installed.
    install(SpeechModels::rnnoise(), cache.path());
    // With the hybrid engine, dropping background voices depends on these files; without them the
    // third step would be skipped with a note.
    install(SpeechModels::finalDiarizer(), cache.path());
    FakeLoads loads;
    const FrontEndModels models{cache.path(), loads.step()};
    const FrontEndLoad load = models.load({.echoCancellation = true,
                                           .dropBackground = true,
                                           .noiseFilter = NoiseFilter::rnnoise,
                                           .speakerEngine = SpeakerEngine::hybrid});

    EXPECT_TRUE(load.notes.empty());
    // One call for each feature, in the order echo removal, noise filter, background voices; the
    // indexes below rely on that order.
    ASSERT_EQ(loads.calls.size(), 3U);
    EXPECT_TRUE(load.components.makeDenoiser && load.components.makeEchoCanceller &&
                load.components.makeMicDiarizer);

    // The expected configuration starts from everything off and changes one field, so a step that
    // also asked for another feature would not compare equal.
    PipelineRunnerConfig off;
    off.frontEnd = FrontEnd::off();
    PipelineRunnerConfig echo = off;
    echo.frontEnd.echoCancellation = FrontEnd::EchoCancellerKind::ambrel;
    EXPECT_EQ(loads.calls[0].config.frontEnd, echo.frontEnd);
    EXPECT_EQ(loads.calls[0].config.micSpeakers.mode, Mode::meOnly);
    // Echo removal is loaded for both tracks, while the other two steps ask for the microphone
    // track alone.
    EXPECT_EQ(loads.calls[0].tracks, (std::set{Track::me, Track::others}));

    EXPECT_EQ(loads.calls[1].config.frontEnd, (FrontEnd{FrontEnd::DenoiserKind::rnnoise,
                                                        {Track::me},
                                                        FrontEnd::DenoiseTarget::vad,
                                                        FrontEnd::EchoCancellerKind::off}));
    EXPECT_EQ(loads.calls[1].tracks, std::set{Track::me});

    // The background drop is set through the microphone speaker mode and not through the front
    // end, which stays fully off in this step.
    EXPECT_EQ(loads.calls[2].config.frontEnd, FrontEnd::off());
    EXPECT_EQ(loads.calls[2].config.micSpeakers.mode, Mode::dropBackground);
    EXPECT_EQ(loads.calls[2].tracks, std::set{Track::me});
}

// Covers both reasons for a skip. In the first load echo removal throws and the other two features
// lack their files; in the second the DeepFilterNet files are there but their load throws. The log
// is compared only after both loads.
TEST(FrontEndModels, SkippedFeaturesLeaveNotesAndOnlyTheErrorsClassInTheLog) {
    platform::testing::TemporaryFolder cache("orvo-frontend");
    // Echo removal reads no files: nothing of it is installed.
    install(SpeechModels::denoiser(), cache.path());
    // RNNoise chosen: the DeepFilterNet files do not count for it.
    FakeLoads loads;
    loads.failEcho = {FrontEnd::EchoCancellerKind::ambrel};
    // Starts before the first load so that the messages of both are captured.
    platform::testing::LogCapture log;
    const FrontEndModels models{cache.path(), loads.step()};

    const FrontEndLoad rnnoise = models.load({.echoCancellation = true,
                                              .dropBackground = true,
                                              .noiseFilter = NoiseFilter::rnnoise,
                                              .speakerEngine = SpeakerEngine::hybrid});
    // The notes follow the order of the steps and tell missing files apart from a failed load.
    EXPECT_EQ(rnnoise.notes, (std::vector<std::string>{
                                 "Echo cancellation skipped: it could not load",
                                 "Noise filter skipped: its speech files are not installed",
                                 "Background voices skipped: its speech files are not installed"}));
    EXPECT_FALSE(rnnoise.components.makeEchoCanceller || rnnoise.components.makeDenoiser ||
                 rnnoise.components.makeMicDiarizer);
    // Only echo removal reached the load step; a feature without its files is skipped before it.
    ASSERT_EQ(loads.calls.size(), 1U);

    loads.failDenoiser = true;
    // The background drop is off here, so two notes are expected and not three.
    const FrontEndLoad both = models.load({.echoCancellation = true,
                                           .dropBackground = false,
                                           .noiseFilter = NoiseFilter::deepFilterNet,
                                           .speakerEngine = SpeakerEngine::unified});
    EXPECT_EQ(both.notes, (std::vector<std::string>{"Echo cancellation skipped: it could not load",
                                                    "Noise filter skipped: it could not load"}));

    const std::vector<std::string> lines = log.messages(platform::appSubsystem, "capture");
    // The log names the thrown type with its full namespace, so moving or renaming SecretPathError
    // means changing this text too.
    const std::string echoLine =
        "front-end model did not load (Echo cancellation): "
        "OrvoCapture::(anonymous namespace)::SecretPathError";
    // Echo removal failed in both loads and is logged twice; the int is logged by its type name.
    // The two skips for missing files wrote nothing here.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         echoLine, echoLine, "front-end model did not load (Noise filter): int"}));
    for (const auto& line : lines) EXPECT_EQ(line.find("/home/ann"), std::string::npos);
}

TEST(CaptureFrontEndConfig, PipelineConfigTable) {
    // Starts with every factory set; the three copies below each lose one, so a row can show that
    // a missing factory turns off its own feature and leaves the others on.
    FrontEndComponents all;
    all.makeDenoiser = [](Track) { return nullptr; };
    all.makeEchoCanceller = [] { return nullptr; };
    all.makeMicDiarizer = [] { return nullptr; };
    FrontEndComponents noDenoiser = all;
    noDenoiser.makeDenoiser = nullptr;
    FrontEndComponents noEcho = all;
    noEcho.makeEchoCanceller = nullptr;
    FrontEndComponents noMic = all;
    noMic.makeMicDiarizer = nullptr;
    // Differs from a null pointer: this says that a load ran and gave nothing, whereas null says
    // nothing about loading.
    const FrontEndComponents none;

    struct Case {
        const char* name;
        CaptureFrontEnd frontEnd;
        // Null means that no load result is known, and the choice is then taken as it stands.
        const FrontEndComponents* loaded;
        FrontEnd::DenoiserKind denoiser;
        FrontEnd::EchoCancellerKind echo;
        Mode mic;
    };
    const CaptureFrontEnd full{.echoCancellation = true,
                               .dropBackground = true,
                               .noiseFilter = NoiseFilter::deepFilterNet,
                               .speakerEngine = SpeakerEngine::hybrid};
    // Loading can take a feature away but not add one. With the full choice, a null result keeps
    // all three features and an empty one turns all three off. In the last row every factory is
    // present, yet echo removal and the background drop stay off because they were not chosen.
    const Case cases[] = {
        {"nothing told", full, nullptr, FrontEnd::DenoiserKind::deepFilterNet,
         FrontEnd::EchoCancellerKind::ambrel, Mode::dropBackground},
        {"all loaded", full, &all, FrontEnd::DenoiserKind::deepFilterNet,
         FrontEnd::EchoCancellerKind::ambrel, Mode::dropBackground},
        {"loaded none", full, &none, FrontEnd::DenoiserKind::off, FrontEnd::EchoCancellerKind::off,
         Mode::meOnly},
        {"no denoiser", full, &noDenoiser, FrontEnd::DenoiserKind::off,
         FrontEnd::EchoCancellerKind::ambrel, Mode::dropBackground},
        {"no echo", full, &noEcho, FrontEnd::DenoiserKind::deepFilterNet,
         FrontEnd::EchoCancellerKind::off, Mode::dropBackground},
        {"no mic diarizer", full, &noMic, FrontEnd::DenoiserKind::deepFilterNet,
         FrontEnd::EchoCancellerKind::ambrel, Mode::meOnly},
        {"rnnoise",
         {.echoCancellation = false,
          .dropBackground = false,
          .noiseFilter = NoiseFilter::rnnoise,
          .speakerEngine = SpeakerEngine::hybrid},
         &all,
         FrontEnd::DenoiserKind::rnnoise,
         FrontEnd::EchoCancellerKind::off,
         Mode::meOnly},
    };
    // The first two values must come through unchanged, which shows that the settings are laid
    // over the base. The live partials are cleared to show the opposite: they come out as 1.0 and
    // 0.8 whatever the base says.
    PipelineRunnerConfig base;
    base.maxQueuedSegments = 3;
    base.micSpeakers.minMeShare = 0.25;
    base.livePartials = std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto config = CaptureFrontEndConfig::pipelineConfig(c.frontEnd, c.loaded, {}, base);
        // The track and the target stay the same even in the row where the denoiser is off, so
        // they do not depend on the choice.
        EXPECT_EQ(config.frontEnd,
                  (FrontEnd{c.denoiser, {Track::me}, FrontEnd::DenoiseTarget::vad, c.echo}));
        EXPECT_EQ(config.micSpeakers.mode, c.mic);
        EXPECT_EQ(config.micSpeakers.minMeShare, 0.25);
        EXPECT_EQ(config.maxQueuedSegments, 3);
        EXPECT_EQ(config.livePartials, (OrvoPipeline::LivePartials{1.0, 0.8}));
        EXPECT_FALSE(config.diarization.isUnified());
    }
}

TEST(CaptureFrontEndConfig, UnifiedEngineCarriesTheBackgroundDropInItsOwnSettings) {
    OrvoPipeline::UnifiedDiarization::Config unified;
    // An arbitrary value that must survive while the background flag is set beside it.
    unified.finalLinkThreshold = 0.42;
    const auto config =
        CaptureFrontEndConfig::pipelineConfig({.echoCancellation = false,
                                               .dropBackground = true,
                                               .noiseFilter = NoiseFilter::off,
                                               .speakerEngine = SpeakerEngine::unified},
                                              nullptr, unified, {});
    // The choice asks for the background drop, but the unified engine does it itself, so the
    // microphone mode stays at meOnly and the flag appears in the engine's settings.
    EXPECT_EQ(config.micSpeakers.mode, Mode::meOnly);
    // An ASSERT, because the next lines dereference the unified settings.
    ASSERT_TRUE(config.diarization.isUnified());
    EXPECT_TRUE(config.diarization.unifiedConfig()->dropBackground);
    EXPECT_EQ(config.diarization.unifiedConfig()->finalLinkThreshold, 0.42);

    // Hybrid with the Community-1 files missing: the load's note, then the
    // settings without the microphone diarizer.
    platform::testing::TemporaryFolder cache("orvo-frontend");
    FakeLoads loads;
    const CaptureFrontEnd hybrid{.echoCancellation = false,
                                 .dropBackground = true,
                                 .noiseFilter = NoiseFilter::off,
                                 .speakerEngine = SpeakerEngine::hybrid};
    // Nothing is installed in this cache, so the feature is skipped before the fake step could
    // supply its factory.
    const FrontEndLoad load = FrontEndModels{cache.path(), loads.step()}.load(hybrid);
    EXPECT_EQ(load.notes, (std::vector<std::string>{
                              "Background voices skipped: its speech files are not installed"}));
    // The loaded components have to be passed on. With null in their place the mode would be
    // dropBackground, as in the first row of the table above, although no diarizer was loaded.
    const auto skipped = CaptureFrontEndConfig::pipelineConfig(hybrid, &load.components, {}, {});
    EXPECT_EQ(skipped.micSpeakers.mode, Mode::meOnly);
    EXPECT_FALSE(skipped.diarization.isUnified());
}

TEST(CaptureFrontEndConfig, DenoiserAndRoomVoices) {
    EXPECT_EQ(CaptureFrontEndConfig::denoiser(NoiseFilter::off), FrontEnd::DenoiserKind::off);
    EXPECT_EQ(CaptureFrontEndConfig::denoiser(NoiseFilter::deepFilterNet),
              FrontEnd::DenoiserKind::deepFilterNet);
    EXPECT_EQ(CaptureFrontEndConfig::denoiser(NoiseFilter::rnnoise),
              FrontEnd::DenoiserKind::rnnoise);
    using CaptureFrontEndConfig::roomVoices;
    // When the first argument is true the last one decides and the mode is ignored: dropBackground
    // with a false flag still gives separate. When it is false the mode decides and the flag is
    // ignored: meOnly with a true flag stays meOnly.
    EXPECT_EQ(roomVoices(true, Mode::meOnly, true), RoomVoices::dropBackground);
    EXPECT_EQ(roomVoices(true, Mode::dropBackground, false), RoomVoices::separate);
    EXPECT_EQ(roomVoices(false, Mode::meOnly, true), RoomVoices::meOnly);
    EXPECT_EQ(roomVoices(false, Mode::diarize, false), RoomVoices::separate);
    EXPECT_EQ(roomVoices(false, Mode::dropBackground, false), RoomVoices::dropBackground);
}

}  // namespace
}  // namespace OrvoCapture
