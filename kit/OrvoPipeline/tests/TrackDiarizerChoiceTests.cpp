// The unified branch of the track diarizer choice, with the real tracker,
// registry and final pass behind scripted models.

#include "FinalPassTestSupport.h"
#include "OrvoPipeline/TrackDiarizerChoice.h"
#include "RNNoiseTestFiles.h"
#include "ScriptedAnalyzer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace OrvoPipeline;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;
using OrvoPipeline::synthetic::TemporaryFolder;
using Report = std::map<std::string, std::any>;

namespace {

// Components whose factories record what they were asked for and made.
struct Factories {
    // Every final pass made here is given this one folder as its cache path, so this object has to
    // outlive the diarizers built from it.
    TemporaryFolder cache;
    // One entry per factory call, in call order, so a test can check which tracks were asked for,
    // how often and in what sequence.
    std::vector<Track> analyzersFor, finalsFor;
    // Shares ownership with the diarizer under test, which lets a test read the final pass's
    // settings after the choice has been made.
    std::map<Track, std::shared_ptr<WindowedDiarizer>> finals;
    std::vector<std::string> reports;
    bool finalsStartIncremental = true;

    // The lambdas capture `this`, so they write to this very object: keep it alive, and don't copy
    // or move it, while the components are in use.
    UnifiedDiarizationComponents components(bool withFinal = true) {
        UnifiedDiarizationComponents c;
        c.makeAnalyzer = [this](Track track) {
            // One voice speaks from 0 to 100 s, longer than any audio pushed here, so each
            // analysed window has speech in it.
            analyzersFor.push_back(track);
            return std::make_shared<ScriptedAnalysis::ScriptedAnalyzer>(
                ScriptedAnalysis::fixedScript({{0, 0, 100, {1, 0, 0}}}));
        };
        // Without this the makeFinal member stays unset, which is how a test describes a setup
        // that has no final pass at all.
        if (withFinal) {
            c.makeFinal = [this](Track track) {
                finalsFor.push_back(track);
                WindowedDiarizer::Config config;
                config.incremental = finalsStartIncremental;
                // The block model finds nobody, whatever the audio, so the real final pass runs
                // without a trained model.
                auto final = std::make_shared<WindowedDiarizer>(
                    config, [](const std::vector<float>&) { return BlockDiarization{}; },
                    cache.path());
                finals[track] = final;
                return final;
            };
        }
        // The hook keeps only the kind of each report. A report without a "kind" string would
        // throw here rather than go unnoticed.
        c.debug = [this](const Report& r) {
            reports.push_back(std::any_cast<std::string>(r.at("kind")));
        };
        return c;
    }
};

// With the defaults both fallback factories return null, so a non-null diarizer can only have come
// from the unified branch.
TrackDiarizer choose(Track track, const UnifiedDiarization::Config* config,
                     const std::shared_ptr<SpeakerRegistry>& registry,
                     const UnifiedDiarizationComponents* components, bool diarizeMic = false,
                     std::shared_ptr<Diarizer> hybrid = nullptr,
                     std::shared_ptr<Diarizer> mic = nullptr) {
    return chooseTrackDiarizer(
        track, config, registry, components, diarizeMic, [hybrid] { return hybrid; },
        [mic] { return mic; });
}

// Serves only as a distinguishable object: tests compare its pointer to see which fallback was
// picked.
class NullDiarizer final : public Diarizer {
  public:
    OrvoDomain::DiarizationSnapshot push(std::span<const float>) override { return {}; }
    OrvoDomain::DiarizationSnapshot finish() override { return {}; }
};

}  // namespace

// The three thresholds differ from one another, so settings passed on in the wrong order would
// fail the comparisons below.
TEST(TrackDiarizerChoice, UnifiedRunsGiveEveryTrackAUnifiedDiarizerWithItsSettings) {
    Factories f;
    auto registry = std::make_shared<SpeakerRegistry>();
    UnifiedDiarization::Config config;
    config.finalLinkThreshold = 0.55;
    config.finalMergeThreshold = 0.65;
    config.finalMergeScale = 0.4;
    config.speechGated = false;
    const auto components = f.components();
    // This takes effect although components() has already run, because makeFinal reads the flag
    // through `this` at the moment it is called.
    f.finalsStartIncremental = false;  // the factory's choice is kept
    for (Track track : OrvoDomain::allTracks) {
        const auto chosen = choose(track, &config, registry, &components);
        ASSERT_TRUE(chosen.unified);
        // Both members must point to one object: callers push audio through the first and reach
        // unified-only features through the second.
        EXPECT_EQ(chosen.diarizer, chosen.unified);
        EXPECT_EQ(chosen.unified->track(), track);
        EXPECT_TRUE(chosen.unified->hasFinalPass());
        EXPECT_EQ(chosen.unified->linkThreshold(), 0.55);
        EXPECT_EQ(chosen.unified->mergeThreshold(), 0.65);
        EXPECT_EQ(chosen.unified->mergeScale(), 0.4);
        EXPECT_FALSE(chosen.unified->tracker().speechGated());
        EXPECT_EQ(chosen.unified->tracker().config(), config.tracker);
        // The final pass was made non-incremental and the default settings must not switch that
        // on. The second half of the test covers the opposite start.
        EXPECT_FALSE(f.finals.at(track)->incremental());
    }
    EXPECT_EQ(f.analyzersFor, (std::vector<Track>{Track::me, Track::others}));
    EXPECT_EQ(f.finalsFor, (std::vector<Track>{Track::me, Track::others}));

    // With the defaults, a final pass stays as incremental as it was made.
    Factories g;
    const UnifiedDiarization::Config defaults;
    const auto fresh = g.components();
    const auto chosen = choose(Track::others, &defaults, registry, &fresh);
    EXPECT_TRUE(g.finals.at(Track::others)->incremental());
    EXPECT_TRUE(chosen.unified->tracker().speechGated());
}

TEST(TrackDiarizerChoice, FinalPassFollowsRefineTracksBackgroundAndTheFactory) {
    struct Case {
        const char* name;
        std::set<Track> refine;
        bool inBackground;
        bool withFactory;
        // Read with at(), so every case has to list both tracks.
        std::map<Track, bool> hasFinal;
    };
    const Case cases[] = {
        {"only others", {Track::others}, true, true, {{Track::me, false}, {Track::others, true}}},
        {"none", {}, true, true, {{Track::me, false}, {Track::others, false}}},
        {"no factory",
         {Track::me, Track::others},
         true,
         false,
         {{Track::me, false}, {Track::others, false}}},
        {"at the end only",
         {Track::me, Track::others},
         false,
         true,
         {{Track::me, true}, {Track::others, true}}},
    };
    for (const auto& c : cases) {
        Factories f;
        auto registry = std::make_shared<SpeakerRegistry>();
        UnifiedDiarization::Config config;
        config.refineTracks = c.refine;
        config.finalInBackground = c.inBackground;
        const auto components = f.components(c.withFactory);
        for (Track track : OrvoDomain::allTracks) {
            const auto chosen = choose(track, &config, registry, &components);
            ASSERT_TRUE(chosen.unified) << c.name;
            EXPECT_EQ(chosen.unified->hasFinalPass(), c.hasFinal.at(track)) << c.name;
            if (chosen.unified->hasFinalPass()) {
                // Each final pass starts incremental, so in the "at the end only" case the
                // expected false shows that the choice itself turned it off.
                EXPECT_EQ(f.finals.at(track)->incremental(), c.inBackground) << c.name;
            }
        }
        // The vector grows with every call while the map holds one entry per track, so a second
        // request for the same track would make the sizes differ.
        EXPECT_EQ(f.finalsFor.size(), f.finals.size()) << c.name;
    }
}

TEST(TrackDiarizerChoice, WithoutRegistryOrComponentsTheHybridChoiceStands) {
    Factories f;
    auto registry = std::make_shared<SpeakerRegistry>();
    const UnifiedDiarization::Config config;
    const auto components = f.components();
    auto hybrid = std::make_shared<NullDiarizer>();
    auto mic = std::make_shared<NullDiarizer>();
    struct Case {
        const char* name;
        const UnifiedDiarization::Config* config;
        std::shared_ptr<SpeakerRegistry> registry;
        const UnifiedDiarizationComponents* components;
    };
    // Each row takes away exactly one of the three things the unified branch needs and leaves the
    // other two in place.
    const Case cases[] = {
        {"hybrid plan", nullptr, registry, &components},
        {"no registry", &config, nullptr, &components},
        {"no components", &config, registry, nullptr},
    };
    for (const auto& c : cases) {
        for (bool diarizeMic : {false, true}) {
            const auto others =
                choose(Track::others, c.config, c.registry, c.components, diarizeMic, hybrid, mic);
            // The others track gets the hybrid diarizer whatever diarizeMic says; the flag matters
            // only for the me track below.
            EXPECT_EQ(others.diarizer, hybrid) << c.name;
            EXPECT_FALSE(others.unified) << c.name;
            const auto me =
                choose(Track::me, c.config, c.registry, c.components, diarizeMic, hybrid, mic);
            // With diarizeMic off the me track ends up with no diarizer, even though the mic
            // factory could have supplied one.
            EXPECT_EQ(me.diarizer, diarizeMic ? std::shared_ptr<Diarizer>(mic) : nullptr) << c.name;
        }
    }
    EXPECT_TRUE(f.analyzersFor.empty());
}

TEST(TrackDiarizerChoice, FailingFactoriesStopTheChoice) {
    auto registry = std::make_shared<SpeakerRegistry>();
    const UnifiedDiarization::Config config;
    bool finalAsked = false;
    UnifiedDiarizationComponents failingAnalyzer;
    // The return type must be spelled out: a lambda that only throws would otherwise be deduced to
    // return void and not fit the factory's signature.
    failingAnalyzer.makeAnalyzer = [](Track) -> std::shared_ptr<SpeakerWindowAnalyzer> {
        throw std::runtime_error("no analyser");
    };
    failingAnalyzer.makeFinal = [&](Track) -> std::shared_ptr<WindowedDiarizer> {
        finalAsked = true;
        return nullptr;
    };
    EXPECT_THROW(choose(Track::me, &config, registry, &failingAnalyzer), std::runtime_error);
    // The analyser is made first, so its exception leaves before any final pass is requested.
    EXPECT_FALSE(finalAsked);

    Factories f;
    auto failingFinal = f.components();
    failingFinal.makeFinal = [](Track) -> std::shared_ptr<WindowedDiarizer> {
        throw FinalPassTest::BlockFailed();
    };
    EXPECT_THROW(choose(Track::others, &config, registry, &failingFinal),
                 FinalPassTest::BlockFailed);
    // One analyser had already been made when the final factory threw, which confirms the order
    // from the other side.
    EXPECT_EQ(f.analyzersFor.size(), 1u);
}

TEST(TrackDiarizerChoice, TrackerAndDiarizerReportToTheComponentsHook) {
    Factories f;
    auto registry = std::make_shared<SpeakerRegistry>();
    UnifiedDiarization::Config config;
    // No speech events are fed in here, and a gated tracker skips windows without observed speech,
    // so gating has to be off for a window to be analysed.
    config.speechGated = false;
    const auto components = f.components();
    const auto chosen = choose(Track::others, &config, registry, &components);
    // Six seconds is enough for the tracker to analyse windows before finish() is called.
    chosen.diarizer->push(ScriptedAnalysis::audio(0, 6));
    chosen.diarizer->finish();
    ASSERT_FALSE(f.reports.empty());
    // Only the first and last kinds are fixed, so the number of window reports in between may
    // change without breaking the test.
    EXPECT_EQ(f.reports.front(), "window");
    EXPECT_EQ(f.reports.back(), "final");
}

TEST(TrackDiarizerChoice, FactoriesThatGiveNothingLeaveTheTrackWithoutADiarizer) {
    auto registry = std::make_shared<SpeakerRegistry>();
    const UnifiedDiarization::Config config;
    bool finalAsked = false;
    UnifiedDiarizationComponents noAnalyzer;
    // The factory is set but returns null, unlike a factory that throws: the choice must come back
    // empty instead of failing.
    noAnalyzer.makeAnalyzer = [](Track) { return std::shared_ptr<SpeakerWindowAnalyzer>(); };
    noAnalyzer.makeFinal = [&](Track) {
        finalAsked = true;
        return std::shared_ptr<WindowedDiarizer>();
    };
    for (Track track : OrvoDomain::allTracks) {
        const auto unified = choose(track, &config, registry, &noAnalyzer);
        EXPECT_FALSE(unified.diarizer);
        EXPECT_FALSE(unified.unified);
        // With no config the fallbacks decide. Passing true for diarizeMic makes the me track
        // consult its mic factory too, and both factories return null.
        const auto hybrid = choose(track, nullptr, registry, nullptr, true, nullptr, nullptr);
        EXPECT_FALSE(hybrid.diarizer);
    }
    // The flag is shared by both passes of the loop, so this covers both tracks: without an
    // analyser no final pass is built.
    EXPECT_FALSE(finalAsked);
}
