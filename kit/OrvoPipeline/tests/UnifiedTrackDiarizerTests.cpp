// The unified track diarizer with the real live tracker, speaker registry
// and windowed final pass; the window analyser and the block diarizer are
// scripted.

#include "Error/Error.h"
#include "FinalPassTestSupport.h"
#include "OrvoPipeline/AudioSpoolError.h"
#include "OrvoPipeline/UnifiedTrackDiarizer.h"
#include "RNNoiseTestFiles.h"
#include "ScriptedAnalyzer.h"
#include "UnitVoices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

using namespace OrvoPipeline;
using namespace ScriptedAnalysis;
using FinalPassTest::BlockFailed;
using FinalPassTest::inf;
using FinalPassTest::smallBlocks;
using orvo_test::voice;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;
using OrvoPipeline::synthetic::TemporaryFolder;
using Report = std::map<std::string, std::any>;

namespace {

// A visible speaker of `track` with a long history.
std::int64_t visibleSpeaker(SpeakerRegistry& registry, const std::vector<float>& v, Track track) {
    // Shared by all calls, so each speaker gets a slot of its own. The slot is just the key for
    // reading the new id from the link result, so tests use the returned id and never the slot.
    static std::int64_t slot = 100;
    const auto link = registry.linkFinal({{++slot, v, 60, 0, {}}}, track, 2.0, 0.2, 0.15, 0.6);
    // Linking alone does not count speech on the track: a test below reads back 60 s, not 120. The
    // amount therefore has to be added here.
    registry.addSpeech({{link.at(slot), 60}}, track, {});
    return link.at(slot);
}

// A speaker without an entry for the track is left out, not listed with 0. An empty map therefore
// means that nobody has speech on this track.
std::map<std::int64_t, double> speechOn(const SpeakerRegistry& registry, Track track) {
    std::map<std::int64_t, double> out;
    for (const auto& identity : registry.identities()) {
        if (auto it = identity.speechSeconds.find(track); it != identity.speechSeconds.end()) {
            out[identity.id] = it->second;
        }
    }
    return out;
}

// The defaults give a silent live tracker, a final pass and the speech gate. A test names just
// what it changes.
struct Options {
    Script script = fixedScript({});
    bool withFinal = true;
    // With the gate on, finish() skips the final pass unless enough ended speech was observed, so
    // tests that send no speech events turn it off.
    bool speechGated = true;
    double mergeThreshold = 0.6;
    // Zero switches the evidence-based pair threshold off and leaves mergeThreshold in charge.
    double mergeScale = 0;
    WindowedDiarizer::Config final{};
};

// The diarizer of the others track. The block diarizer answers by call.
struct DiarizerHarness {
    // Registry and analyzer are shared with the tracker, so a test can inspect or disturb them
    // while the diarizer runs. Both must exist before the tracker is built.
    explicit DiarizerHarness(Options options = {}) {
        registry = std::make_shared<SpeakerRegistry>();
        analyzer = std::make_shared<ScriptedAnalyzer>(options.script);
        StreamingSpeakerTracker::Config trackerConfig;
        trackerConfig.speechPadSeconds = 0.25;  // binary-exact padded edges
        auto tracker = std::make_unique<StreamingSpeakerTracker>(Track::others, analyzer, registry,
                                                                 trackerConfig);
        if (options.withFinal) {
            // The callback holds its own shared pointers to the counter and to the answer
            // function. A test can therefore replace the answer after construction, and the
            // callback does not depend on the harness itself.
            final = std::make_shared<WindowedDiarizer>(
                options.final,
                [calls = calls, blocks = blocks](const std::vector<float>&) {
                    const std::size_t call = (*calls)++;
                    return (*blocks)(call);
                },
                cache.path());
            // Remembered now, because tests check that this file is gone once the pass no longer
            // exists to be asked.
            spool = final->spool().url();
        }
        // Takes over the tracker but shares the final pass, which is null when a test runs without
        // one.
        diarizer = std::make_unique<UnifiedTrackDiarizer>(Track::others, std::move(tracker), final,
                                                          registry, 0.6, options.mergeThreshold,
                                                          options.speechGated, options.mergeScale);
        // Captures `this`, so the harness must stay where it was built; a moved one would still
        // write to the old object.
        diarizer->setDebug([this](const Report& r) { reports.push_back(r); });
    }

    // The position advances before the diarizer is called. If push() throws, the next call still
    // continues with the following samples.
    DiarizationSnapshot push(double seconds) {
        const auto samples = audio(pushed, seconds);
        pushed += static_cast<long>(samples.size());
        return diarizer->push(samples);
    }

    // Sends the start and the end of one region together, so the region is already closed when the
    // diarizer sees it.
    void speech(double start, double end) {
        diarizer->observeSpeech(
            {VADEvent::speechStarted(start), VADEvent::speechEnded({start, end})});
    }

    // The slots of the final pass's spans before they became registry ids.
    std::vector<double> reportedSlots() const {
        std::vector<double> out;
        // There is no report when no final pass ran, and back() on an empty vector would be
        // undefined.
        if (reports.empty()) return out;
        // Reads the latest report. Each row describes one span and holds the slot at index 2.
        for (const auto& span :
             std::any_cast<std::vector<std::vector<double>>>(reports.back().at("spans"))) {
            out.push_back(span[2]);
        }
        return out;
    }

    // Declared first and so destroyed last: the folder outlives the final pass that keeps its
    // audio in it.
    TemporaryFolder cache;
    // Atomic because blocks can run in the background while the test reads the count.
    std::shared_ptr<std::atomic<std::size_t>> calls = std::make_shared<std::atomic<std::size_t>>(0);
    // By default a block finds no speakers at all. Tests about a final pass without speech use
    // this as it is.
    std::shared_ptr<std::function<BlockDiarization(std::size_t)>> blocks =
        std::make_shared<std::function<BlockDiarization(std::size_t)>>(
            [](std::size_t) { return BlockDiarization{}; });
    std::shared_ptr<SpeakerRegistry> registry;
    std::shared_ptr<ScriptedAnalyzer> analyzer;
    // A second owner beside the diarizer. Tests that expect the audio file to vanish have to reset
    // this pointer too.
    std::shared_ptr<WindowedDiarizer> final;
    std::filesystem::path spool;
    std::unique_ptr<UnifiedTrackDiarizer> diarizer;
    std::vector<Report> reports;
    long pushed = 0;
};

// Gives the same block to every call, whatever its number. It has to be set before the block runs,
// in most tests before the audio is pushed.
void answerOnce(DiarizerHarness& h, BlockDiarization block) {
    *h.blocks = [block](std::size_t) { return block; };
}

std::set<std::int64_t> distinctSlots(const std::vector<DiarizedSpan>& spans) {
    std::set<std::int64_t> out;
    for (const auto& s : spans) out.insert(s.slot);
    return out;
}

}  // namespace

TEST(UnifiedTrackDiarizer, PhantomIsASpeakerHeardMostlyOutsideSpeech) {
    struct Case {
        double speechEnd;
        std::int64_t phantoms;
        std::int64_t speakers;
    };
    // Slot 0 talks for 10 s; speech (padded by 0.25 s) covers 2.9 s or 3.0 s
    // of it. Slot 1 lies wholly inside speech.
    for (const Case c : {Case{3.65, 1, 1}, Case{3.75, 0, 2}}) {
        DiarizerHarness h;
        answerOnce(h, {{{{0, 10}, 0}, {{1.5, 3}, 1}}, {{0, voice(0)}, {1, voice(1)}}});
        // Even without padding the shorter region lasts 2.4 s, above the 2 s the gate asks for, so
        // the final pass runs in both cases.
        h.speech(1.25, c.speechEnd);
        h.push(12);
        const auto result = h.diarizer->finish();
        EXPECT_EQ(h.diarizer->droppedPhantoms(), c.phantoms) << c.speechEnd;
        EXPECT_EQ(result.numSpeakers, c.speakers) << c.speechEnd;
        EXPECT_FALSE(h.diarizer->skippedFinalPass());
        // The kept spans are the unclipped ones.
        EXPECT_EQ(result.spans.front().span,
                  (c.phantoms ? OrvoDomain::TimeSpan{1.5, 3} : OrvoDomain::TimeSpan{0, 10}))
            << c.speechEnd;
    }
}

TEST(UnifiedTrackDiarizer, SplitVoicesAreMergedBeforeLinking) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::vector<float>>> slots;  // seconds, voice
        std::vector<double> mergedSlots;
    };
    // Unit vectors with cosines of about 0.95 (u1, u2) and 0.9 (u1, u3 and u2, u3), all above the
    // merge threshold of 0.6. The closest pair, u1 and u2, joins first.
    const std::vector<float> u1 = {1, 0, 0};
    const std::vector<float> u2 = {0.95f, 0.31225f, 0};
    const std::vector<float> u3 = {0.9f, 0.14412f, 0.41137f};
    const Case cases[] = {
        // 1 absorbs 2 (5 s > 4 s), then 3 (9 s > 8 s).
        {"chain 5/4/8", {{5, u1}, {4, u2}, {8, u3}}, {0, 0, 0}},
        {"equal speech", {{3, u1}, {3, u1}}, {0, 0}},
        {"more speech wins", {{2, u1}, {3, u1}}, {1, 1}},
    };
    for (const auto& c : cases) {
        DiarizerHarness h(Options{.speechGated = false});
        BlockDiarization block;
        double t = 0;
        for (std::size_t slot = 0; slot < c.slots.size(); ++slot) {
            // Spans follow each other without overlap, so `t` ends as the total speech, 17 s in
            // the chain case.
            block.spans.push_back({{t, t + c.slots[slot].first}, std::int64_t(slot)});
            block.embeddings[std::int64_t(slot)] = c.slots[slot].second;
            t += c.slots[slot].first;
        }
        answerOnce(h, block);
        h.push(t);
        const auto result = h.diarizer->finish();
        EXPECT_EQ(h.reportedSlots(), c.mergedSlots) << c.name;
        EXPECT_EQ(result.numSpeakers, 1) << c.name;
        // Merging changes labels and does not join spans, so their number stays the same.
        EXPECT_EQ(result.spans.size(), c.slots.size()) << c.name;
        ASSERT_EQ(h.diarizer->finalVoices().size(), 1u) << c.name;
        // The single remaining voice carries the speech of all slots merged into it.
        EXPECT_DOUBLE_EQ(h.diarizer->finalVoices().begin()->second.seconds, t) << c.name;
    }
}

// Ended regions are added up, so two of 1 s each reach the limit of 2.0 s. A region that has
// started but not ended counts as nothing, even with 8 s of audio pushed.
TEST(UnifiedTrackDiarizer, TooLittleSpeechSkipsTheFinalPass) {
    struct Case {
        const char* name;
        std::vector<VADEvent> events;
        bool skipped;
    };
    const Case cases[] = {
        {"1.9 s", {VADEvent::speechEnded({1, 2.9})}, true},
        {"2.0 s", {VADEvent::speechEnded({1, 2}), VADEvent::speechEnded({4, 5})}, false},
        {"open region only", {VADEvent::speechStarted(1)}, true},
    };
    for (const auto& c : cases) {
        DiarizerHarness h;
        answerOnce(h, {{{{1, 2}, 0}}, {{0, voice(0)}}});
        h.diarizer->observeSpeech(c.events);
        h.push(8);
        const auto result = h.diarizer->finish();
        EXPECT_EQ(h.diarizer->skippedFinalPass(), c.skipped) << c.name;
        // A skipped pass must not have called the block diarizer at all.
        EXPECT_EQ(*h.calls, c.skipped ? 0u : 1u) << c.name;
        EXPECT_FALSE(h.diarizer->finalPassError()) << c.name;
        EXPECT_EQ(result.numSpeakers, c.skipped ? 0 : 1) << c.name;
        // Nothing more can change after finish(), so the result is confirmed without limit even
        // when the final pass was skipped.
        EXPECT_EQ(result.confirmedUntil, inf) << c.name;
        if (c.skipped) {
            // The unused pass is released with its audio.
            EXPECT_FALSE(h.diarizer->hasFinalPass()) << c.name;
            // The diarizer has let go of the pass already. This is the last owner, and releasing
            // it removes the audio file.
            h.final.reset();
            EXPECT_FALSE(std::filesystem::exists(h.spool)) << c.name;
        }
    }
    // Without the gate the pass runs whatever the speech.
    DiarizerHarness ungated(Options{.speechGated = false});
    // No speech events are sent at all; with the gate on, this would skip the pass.
    ungated.push(8);
    ungated.diarizer->finish();
    EXPECT_FALSE(ungated.diarizer->skippedFinalPass());
    EXPECT_EQ(*ungated.calls, 1u);
}

TEST(UnifiedTrackDiarizer, FinalPassWithoutSpeechEmptiesTheTracksSpeech) {
    DiarizerHarness h(Options{.speechGated = false});
    // Starts with 60 s on this track. The final pass finds nobody, and its result replaces that
    // amount instead of adding to it.
    const auto known = visibleSpeaker(*h.registry, voice(3), Track::others);
    const auto elsewhere = visibleSpeaker(*h.registry, voice(4), Track::me);
    h.push(6);
    const auto result = h.diarizer->finish();
    EXPECT_TRUE(result.spans.empty());
    EXPECT_EQ(result.numSpeakers, 0);
    EXPECT_EQ(result.confirmedUntil, inf);
    EXPECT_TRUE(h.diarizer->finalVoices().empty());
    EXPECT_TRUE(speechOn(*h.registry, Track::others).empty());
    // Just the diarizer's own track is cleared; speech on the microphone track stays as it was.
    EXPECT_EQ(speechOn(*h.registry, Track::me), (std::map<std::int64_t, double>{{elsewhere, 60}}));
    EXPECT_NE(known, elsewhere);
}

TEST(UnifiedTrackDiarizer, WithoutAFinalPassTheLiveResultStands) {
    DiarizerHarness h(Options{
        .script = fixedScript({{0, 0, 100, voice(0)}}), .withFinal = false, .speechGated = false});
    const auto id = visibleSpeaker(*h.registry, voice(0), Track::others);
    const auto before = speechOn(*h.registry, Track::others);
    h.push(8);
    const auto live = h.diarizer->finish();
    EXPECT_EQ(live.confirmedUntil, inf);
    EXPECT_EQ(distinctSlots(live.spans), std::set<std::int64_t>{id});
    EXPECT_EQ(h.diarizer->liveSpans(), live.spans);
    EXPECT_TRUE(h.diarizer->finalVoices().empty());
    // Not having a final pass is different from skipping one, so the flag stays false.
    EXPECT_FALSE(h.diarizer->skippedFinalPass());
    // The debug report describes the final pass, so there is none without it.
    EXPECT_TRUE(h.reports.empty());
    // The tracker added the live speech; nothing replaced it.
    EXPECT_GT(speechOn(*h.registry, Track::others).at(id), before.at(id));
}

TEST(UnifiedTrackDiarizer, FinalSpeakersAreTiedToTheLiveRegistryIds) {
    // The live tracker hears voice 0 from 0 to 12 s; the final pass finds
    // the same voice in two slots (kept apart by a high merge threshold)
    // and a new voice.
    DiarizerHarness h(Options{.script = fixedScript({{0, 0, 12, voice(0)}}),
                              .speechGated = false,
                              .mergeThreshold = 0.95});
    const auto id = visibleSpeaker(*h.registry, voice(0), Track::others);
    std::vector<float> close = voice(0);
    // The vector (1, 0.75) has length 1.25, which gives 1 / 1.25 = 0.8. That is enough to link to
    // the live speaker but below the merge threshold of 0.95, so slots 0 and 1 reach the linking
    // step separately.
    close[1] = 0.75f;  // cosine 0.8 to voice 0
    answerOnce(h, {{{{0, 6}, 0}, {{6, 10}, 1}, {{12, 14}, 2}},
                   {{0, voice(0)}, {1, close}, {2, voice(5)}}});
    h.push(15);
    const auto result = h.diarizer->finish();

    ASSERT_EQ(result.spans.size(), 3u);
    // Two final slots may be tied to the same registry id. They then count as one speaker, which
    // leaves two speakers for three spans.
    EXPECT_EQ(result.spans[0].slot, id);
    EXPECT_EQ(result.spans[1].slot, id);
    const auto newcomer = result.spans[2].slot;
    EXPECT_NE(newcomer, id);
    EXPECT_EQ(result.numSpeakers, 2);

    // One voice for the id, weighted by both slots' speech.
    ASSERT_EQ(h.diarizer->finalVoices().count(id), 1u);
    const auto& joined = h.diarizer->finalVoices().at(id);
    EXPECT_DOUBLE_EQ(joined.seconds, 10);
    // The voices are normalised before weighting: 6 * (1, 0) + 4 * (0.8, 0.6) = (9.2, 2.4), scaled
    // back to length 1. That gives about 0.968 and 0.252.
    const double norm = std::hypot(6 + 4 * 0.8, 4 * 0.6);
    EXPECT_NEAR(joined.voice[0], (6 + 4 * 0.8) / norm, 1e-5);
    EXPECT_NEAR(joined.voice[1], 4 * 0.6 / norm, 1e-5);

    // The registry's speech on this track is the final pass's.
    EXPECT_EQ(speechOn(*h.registry, Track::others),
              (std::map<std::int64_t, double>{{id, 10}, {newcomer, 2}}));

    ASSERT_EQ(h.reports.size(), 1u);
    const Report& report = h.reports[0];
    EXPECT_EQ(std::any_cast<std::string>(report.at("kind")), "final");
    EXPECT_EQ(std::any_cast<std::string>(report.at("track")), "others");
    const auto speakers =
        std::any_cast<std::vector<std::map<std::string, std::any>>>(report.at("speakers"));
    // The report lists the slots as the final pass left them, so slots 0 and 1 appear separately
    // although they share an id.
    ASSERT_EQ(speakers.size(), 3u);
    EXPECT_EQ(std::any_cast<std::int64_t>(speakers[0].at("id")), id);
    EXPECT_DOUBLE_EQ(std::any_cast<double>(speakers[1].at("speech")), 4);
    const auto overlap = std::any_cast<std::map<std::string, double>>(speakers[0].at("overlap"));
    // A lower bound is enough here, because the live tracker's span edges need not match the 6 s
    // of slot 0 exactly.
    EXPECT_GT(overlap.at(std::to_string(id)), 5);
    const auto live =
        std::any_cast<std::map<std::string, std::vector<double>>>(speakers[0].at("live_centroids"));
    EXPECT_EQ(live.at(std::to_string(id))[0], 1.0);
    EXPECT_EQ(std::any_cast<std::vector<double>>(speakers[2].at("centroid"))[5], 1.0);
    EXPECT_EQ(h.reportedSlots(), (std::vector<double>{0, 1, 2}));
}

TEST(UnifiedTrackDiarizer, FailingBackgroundBlockFallsBackToTheLiveSpeakers) {
    DiarizerHarness h(Options{.script = fixedScript({{0, 0, 100, voice(0)}}),
                              .speechGated = false,
                              .final = smallBlocks()});
    const auto id = visibleSpeaker(*h.registry, voice(0), Track::others);
    *h.blocks = [](std::size_t call) -> BlockDiarization {
        // Calls count from 0, so the first block succeeds and the second one fails.
        if (call == 1) throw BlockFailed();
        return {};
    };
    h.push(50);
    // Four blocks are started, yet just two are ever run: the failure of the second stops the
    // rest.
    ASSERT_EQ(h.final->startedBlocks(), 4u);
    const auto result = h.diarizer->finish();

    EXPECT_TRUE(h.diarizer->skippedFinalPass());
    // An ASSERT, because rethrowing an empty exception pointer is undefined.
    ASSERT_TRUE(h.diarizer->finalPassError());
    EXPECT_THROW(std::rethrow_exception(h.diarizer->finalPassError()), BlockFailed);
    // Block 3 never ran, and the live speakers are the result.
    EXPECT_EQ(*h.calls, 2u);
    // An error in the final pass is kept for the caller to read and is not thrown from finish();
    // the live spans are returned in its place.
    EXPECT_EQ(result.spans, h.diarizer->liveSpans());
    EXPECT_EQ(distinctSlots(result.spans), std::set<std::int64_t>{id});
    EXPECT_EQ(result.confirmedUntil, inf);
    EXPECT_TRUE(h.diarizer->finalVoices().empty());
}

TEST(UnifiedTrackDiarizer, FailingSpoolDropsTheFinalPassButNotTheTrack) {
    DiarizerHarness h(Options{.speechGated = false});
    h.push(4);
    // The window count shows whether the tracker keeps receiving audio after the spool has failed.
    const auto windowsBefore = h.diarizer->windows().first;
    {
        // 4 s * 16000 samples * 4 bytes = 256000 bytes, exactly what is stored so far, so the next
        // write fails. The braces end the limit before the checks below.
        FinalPassTest::FileSizeLimit limit(4 * 16000 * 4);  // the four seconds spooled
        EXPECT_NO_THROW(h.push(2));
    }

    // The tracker still got the audio; the pass and its audio are gone.
    EXPECT_EQ(h.diarizer->windows().first, windowsBefore + 2);
    EXPECT_FALSE(h.diarizer->hasFinalPass());
    EXPECT_TRUE(h.diarizer->skippedFinalPass());
    EXPECT_THROW(std::rethrow_exception(h.diarizer->finalPassError()), AudioSpoolError);
    h.final.reset();
    EXPECT_FALSE(std::filesystem::exists(h.spool));
    // finish() has to work after the pass was dropped, and the block diarizer is never asked.
    EXPECT_EQ(h.diarizer->finish().confirmedUntil, inf);
    EXPECT_EQ(*h.calls, 0u);
}

TEST(UnifiedTrackDiarizer, TrackerErrorsPassThroughAfterTheFinalPassHasTheAudio) {
    DiarizerHarness h(Options{.speechGated = false});
    h.push(2);
    h.analyzer->failNext = true;
    EXPECT_THROW(h.push(1), std::runtime_error);
    // The count includes the second that made the tracker throw: 2 s + 1 s. The audio has to be
    // spooled before the tracker sees it, or the final pass would miss that second and its later
    // times would shift.
    EXPECT_EQ(h.final->spool().count(), 3 * 16000);
}

TEST(UnifiedTrackDiarizer, SpeechGateSettingGoesToTheTracker) {
    for (bool gated : {true, false}) {
        DiarizerHarness h(Options{.speechGated = gated});
        EXPECT_EQ(h.diarizer->tracker().speechGated(), gated);
    }
}

TEST(UnifiedTrackDiarizer, FinalSpeakersCountSpeechFirstAppearanceAndLiveOverlap) {
    // The last span ends before it starts. It adds nothing to the speech of slot 1, which stays at
    // 38 - 35 = 3 s.
    const std::vector<DiarizedSpan> finalSpans = {
        {{40, 50}, 2}, {{35, 38}, 1}, {{60, 61}, 2}, {{70, 69}, 1}};
    // Unsorted live spans; the first starts 30 s before the final span at 40
    // and lasts 40 s, the longest, so the search must reach back that far.
    const std::vector<DiarizedSpan> live = {
        {{45, 47}, 8}, {{10, 50}, 7}, {{36, 37}, 8}, {{49, 62}, 9}, {{80, 90}, 7}};
    // Just slot 2 is given a voice, so slot 1 has to come out without a centroid.
    const auto speakers = UnifiedTrackDiarizer::finalSpeakers(finalSpans, live, {{2, {0, 1}}});
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].slot, 1);
    EXPECT_DOUBLE_EQ(speakers[0].speechSeconds, 3);
    EXPECT_DOUBLE_EQ(speakers[0].firstSeen, 35);
    EXPECT_FALSE(speakers[0].centroid);
    // The span from 35 to 38 lies wholly inside live speaker 7 and shares 36 to 37 with speaker 8.
    EXPECT_EQ(speakers[0].overlap, (std::map<std::int64_t, double>{{7, 3}, {8, 1}}));
    EXPECT_EQ(speakers[1].slot, 2);
    EXPECT_DOUBLE_EQ(speakers[1].speechSeconds, 11);
    EXPECT_DOUBLE_EQ(speakers[1].firstSeen, 40);
    EXPECT_EQ(speakers[1].centroid, (std::vector<float>{0, 1}));
    // Overlap is summed over all spans of a slot. Speaker 9 shares 49 to 50 with the first span
    // and 60 to 61 with the second, which makes 2 s.
    EXPECT_EQ(speakers[1].overlap, (std::map<std::int64_t, double>{{7, 10}, {8, 2}, {9, 2}}));
}

TEST(UnifiedTrackDiarizer, EvidencePairThresholdGrowsWithBothSpeakersSpeech) {
    // A scale of zero or less gives an empty function, which callers have to test before calling
    // it.
    EXPECT_FALSE(UnifiedTrackDiarizer::evidencePairThreshold(0, {}));
    EXPECT_FALSE(UnifiedTrackDiarizer::evidencePairThreshold(-1, {}));
    const auto f = UnifiedTrackDiarizer::evidencePairThreshold(0.8, {});
    ASSERT_TRUE(f);
    // 0.05 s counts as 0.1 s.
    EXPECT_DOUBLE_EQ(f(0.05, 10), 0.8 * (0.93 * 0.1 / 0.7) * (0.93 * 10 / 10.6));
    EXPECT_DOUBLE_EQ(f(0.05, 10), f(0.1, 10));
    // With 1 s each the threshold is about 0.27, with 5 s each about 0.55.
    EXPECT_LT(f(1, 1), f(5, 5));

    // Through finish: two slots at cosine 0.5 with 10 s each merge under a
    // scale that brings the pair threshold below 0.5, not without it.
    const std::vector<float> a = {1, 0, 0};
    const std::vector<float> b = {0.5f, std::sqrt(0.75f), 0};
    // At 10 s each the factor is about 0.877, so a scale of 0.5 gives 0.5 * 0.877 * 0.877, about
    // 0.385, and the cosine of 0.5 is enough. At scale 0 the fixed threshold of 0.6 applies and
    // the slots stay apart.
    for (double scale : {0.0, 0.5}) {
        DiarizerHarness h(Options{.speechGated = false, .mergeScale = scale});
        answerOnce(h, {{{{0, 10}, 0}, {{10, 20}, 1}}, {{0, a}, {1, b}}});
        h.push(21);
        EXPECT_EQ(h.diarizer->finish().numSpeakers, scale > 0 ? 1 : 2) << scale;
    }
}
