// The live speaker tracker with the real speaker registry, driven by a
// scripted window analyser.

#include "OrvoPipeline/StreamingSpeakerTracker.h"
#include "ScriptedAnalyzer.h"
#include "UnitVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OrvoPipeline;
using namespace ScriptedAnalysis;
using orvo_test::voice;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;

namespace {

// A visible speaker of `track` with a long history, as after a minute of speech.
std::int64_t knownSpeaker(SpeakerRegistry& registry, const std::vector<float>& v,
                          Track track = Track::others) {
    static std::int64_t slot = 100;
    const auto link = registry.linkFinal({{++slot, v, 60, 0, {}}}, track, 2.0, 0.2, 0.15, 0.6);
    registry.addSpeech({{link.at(slot), 60}}, track, {});
    return link.at(slot);
}

struct Harness {
    explicit Harness(Script script, double firstFrameCenter = 0.05)
        : registry(std::make_shared<SpeakerRegistry>()),
          analyzer(
              std::make_shared<ScriptedAnalyzer>(std::move(script), 5.0, 0.1, firstFrameCenter)),
          tracker(Track::others, analyzer, registry) {}

    DiarizationSnapshot push(double seconds) {
        const auto samples = audio(pushed, seconds);
        pushed += static_cast<long>(samples.size());
        return tracker.push(samples);
    }

    std::shared_ptr<SpeakerRegistry> registry;
    std::shared_ptr<ScriptedAnalyzer> analyzer;
    StreamingSpeakerTracker tracker;
    long pushed = 0;
};

// Frame edges come from sums of 0.1 s steps; compare within a nanosecond.
void expectSpans(const std::vector<DiarizedSpan>& actual, const std::vector<DiarizedSpan>& expected,
                 const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].slot, expected[i].slot) << what << " #" << i;
        EXPECT_NEAR(actual[i].span.start, expected[i].span.start, 1e-9) << what << " #" << i;
        EXPECT_NEAR(actual[i].span.end, expected[i].span.end, 1e-9) << what << " #" << i;
    }
}

using Report = std::map<std::string, std::any>;

}  // namespace

TEST(StreamingSpeakerTracker, NothingIsConfirmedBeforeTheWindowEndPassesTheLatency) {
    Harness h(fixedScript({{0, 0, 100, voice(0)}}));
    const auto a = knownSpeaker(*h.registry, voice(0));
    for (int second = 1; second <= 2; ++second) {
        const auto shown = h.push(1.0);
        EXPECT_EQ(shown.confirmedUntil, 0.0);
        EXPECT_TRUE(shown.spans.empty());
    }
    EXPECT_TRUE(h.analyzer->windowEnds.empty());

    const auto shown = h.push(1.0);  // window end 3.0 s confirms 0.5 s
    EXPECT_EQ(shown.confirmedUntil, 0.5);
    expectSpans(shown.spans, {{{0, 0.5}, a}}, "first window");
    EXPECT_EQ(shown.numSpeakers, 1);

    // Less than a hop runs no analysis and changes nothing.
    const auto same = h.push(0.5);
    EXPECT_EQ(same, shown);
    EXPECT_EQ(h.tracker.windows(), 1);
}

TEST(StreamingSpeakerTracker, OnePushOfFiveHopsRunsFiveAnalyses) {
    Harness h(fixedScript({{0, 0, 100, voice(0)}}));
    knownSpeaker(*h.registry, voice(0));
    std::vector<std::pair<double, double>> ranges;
    h.tracker.setDebug([&](const Report& report) {
        EXPECT_EQ(std::any_cast<std::string>(report.at("kind")), "window");
        EXPECT_EQ(std::any_cast<std::string>(report.at("track")), "others");
        ranges.emplace_back(std::any_cast<double>(report.at("from")),
                            std::any_cast<double>(report.at("to")));
    });
    h.push(3.0);
    h.push(5.0);
    EXPECT_EQ(h.analyzer->windowEnds,
              (std::vector<long>{48000, 64000, 80000, 96000, 112000, 128000}));
    EXPECT_EQ(ranges, (std::vector<std::pair<double, double>>{
                          {0, 0.5}, {0.5, 1.5}, {1.5, 2.5}, {2.5, 3.5}, {3.5, 4.5}, {4.5, 5.5}}));
    EXPECT_EQ(h.tracker.windows(), 6);
    EXPECT_EQ(h.tracker.confirmedUntil(), 5.5);
}

TEST(StreamingSpeakerTracker, SpeechGatedWindowsWithoutSpeechAreSkipped) {
    Harness h(fixedScript({{0, 0, 100, voice(0)}}));
    const auto a = knownSpeaker(*h.registry, voice(0));
    h.tracker.setSpeechGated(true);
    h.push(6.0);
    EXPECT_EQ(h.tracker.skippedWindows(), 4);
    EXPECT_EQ(h.tracker.windows(), 0);
    EXPECT_TRUE(h.analyzer->windowEnds.empty());
    EXPECT_EQ(h.tracker.confirmedUntil(), 3.5);

    // Speech from 6.0 s: padded by 0.2 s it reaches the window confirming
    // 5.5 ... 6.5, which labels only the frames inside padded speech.
    h.tracker.observeSpeech({VADEvent::speechStarted(6.0)});
    h.push(1.0);
    EXPECT_EQ(h.tracker.skippedWindows(), 5);
    const auto shown = h.push(2.0);
    EXPECT_EQ(h.tracker.skippedWindows(), 6);
    EXPECT_EQ(h.tracker.windows(), 1);
    expectSpans(shown.spans, {{{5.8, 6.5}, a}}, "gated");
    EXPECT_EQ(h.tracker.speech().openSince, 6.0);
}

TEST(StreamingSpeakerTracker, ShortPausesAreBridgedAndLongerOnesSplit) {
    struct Case {
        double resume, firstFrameCenter;
        std::vector<DiarizedSpan> expected;
    };
    // Inside one window's stretch (2.5 ... 3.5 s), and across the boundary
    // between two windows (pause from 3.5 s) on a frame grid that leaves the
    // last 0.03 s before each confirmed time uncovered.
    const Case cases[] = {
        {3.2, 0.05, {{{0, 5.5}, 1}}},
        {3.4, 0.05, {{{0, 3.0}, 1}, {{3.4, 5.5}, 1}}},
        {3.7, 0.02, {{{0, 5.47}, 1}}},
        {3.9, 0.02, {{{0, 3.47}, 1}, {{3.87, 5.47}, 1}}},
    };
    for (const auto& c : cases) {
        const double pauseStart = c.firstFrameCenter == 0.05 ? 3.0 : 3.5;
        Harness h(fixedScript({{0, 0, pauseStart, voice(0)}, {0, c.resume, 100, voice(0)}}),
                  c.firstFrameCenter);
        knownSpeaker(*h.registry, voice(0));
        const auto shown = h.push(8.0);
        expectSpans(shown.spans, c.expected, "pause");
    }
}

TEST(StreamingSpeakerTracker, ContinuousSpeechStaysOneSpanAcrossHops) {
    // The grid (centres at .02 + k * .1) never covers the last 0.03 s before
    // a window's confirmed time; one speaker talking throughout is still one
    // span, with the reported times as the windows confirm them.
    Harness h(fixedScript({{0, 0, 100, voice(0)}}), 0.02);
    const auto a = knownSpeaker(*h.registry, voice(0));
    const auto shown = h.push(20.0);
    expectSpans(shown.spans, {{{0, 17.47}, a}}, "continuous");
    EXPECT_EQ(shown.confirmedUntil, 17.5);
}

TEST(StreamingSpeakerTracker, PendingSpeakerIsHeldUntilPromoted) {
    // A new voice from 1.0 s: founded as pending in the first window, its
    // spans stay hidden until it has 4 s of labelled speech.
    Harness h(fixedScript({{0, 1.0, 100, voice(1)}}));
    double last = 0;
    std::vector<double> reported;
    for (int second = 1; second <= 9; ++second) {
        const auto shown = h.push(1.0);
        EXPECT_GE(shown.confirmedUntil, last);
        last = shown.confirmedUntil;
        reported.push_back(shown.confirmedUntil);
        if (second < 8) {
            EXPECT_TRUE(shown.spans.empty()) << second;
            EXPECT_TRUE(h.registry->identities().empty()) << second;
        } else {
            ASSERT_EQ(shown.spans.size(), 1u) << second;
            EXPECT_EQ(shown.spans[0].slot, 1) << second;
        }
    }
    EXPECT_EQ(reported, (std::vector<double>{0, 0, 0.5, 1.0, 1.0, 1.0, 1.0, 5.5, 6.5}));
    EXPECT_EQ(h.registry->resolve(1'000'001), 1);
    EXPECT_EQ(h.registry->pendingOutcomes().promoted, 1);
    expectSpans(h.tracker.spans(), {{{1.0, 6.5}, 1}}, "promoted");
}

TEST(StreamingSpeakerTracker, DroppedVoiceIsFoldedIntoTheSpeakerAroundIt) {
    // In the window ending at 6 s alone, the analyser hears a different voice
    // in A's speech from 1.0 to 3.2 s: enough clean speech to found a
    // pending voice, of which only 0.7 s (2.5 ... 3.2) gets labelled. It
    // expires 6 s after founding (at 8.5 s), unlike A, and is dropped; its
    // span goes to the nearest visible speaker.
    const auto a = voice(0);
    Harness h([a](double, double end) {
        if (end == 6.0) {
            return std::vector<Turn>{{0, 0, 1.0, a}, {1, 1.0, 3.2, voice(1)}, {0, 3.2, 100, a}};
        }
        return std::vector<Turn>{{0, 0, 100, a}};
    });
    const auto known = knownSpeaker(*h.registry, a);

    auto shown = h.push(6.0);
    ASSERT_TRUE(h.registry->isPending(1'000'001));
    EXPECT_EQ(shown.confirmedUntil, 2.5);  // held at the pending span's start
    expectSpans(shown.spans, {{{0, 2.5}, known}, {{3.2, 3.5}, known}}, "while held");

    shown = h.push(4.0);  // up to the window ending at 10 s: still pending
    EXPECT_TRUE(h.registry->isPending(1'000'001));
    EXPECT_EQ(shown.confirmedUntil, 2.5);

    shown = h.push(1.0);
    EXPECT_EQ(h.registry->resolve(1'000'001), 0);
    EXPECT_EQ(h.registry->pendingOutcomes().dropped, 1);
    EXPECT_EQ(shown.confirmedUntil, 8.5);
    expectSpans(shown.spans, {{{0, 2.5}, known}, {{2.5, 3.2}, known}, {{3.2, 8.5}, known}},
                "folded");
    EXPECT_EQ(shown.numSpeakers, 1);
}

TEST(StreamingSpeakerTracker, FinishSettlesEverythingAndReportsAllConfirmed) {
    // A short voice, heard at length only by the first window: pending, then
    // dropped with nobody near, so its one span keeps no speaker.
    Harness h([](double, double end) {
        if (end == 3.0) return std::vector<Turn>{{0, 1.0, 3.0, voice(1)}};
        if (end == 4.0) return std::vector<Turn>{{0, 1.0, 1.5, voice(1)}};
        return std::vector<Turn>{};
    });
    h.push(9.0);
    EXPECT_EQ(h.registry->resolve(1'000'001), 0);
    ASSERT_EQ(h.tracker.spans().size(), 1u);
    EXPECT_EQ(h.tracker.spans()[0].slot, 0);
    // A voice founded at 10.5 s that the track's end settles by force.
    const auto b = h.registry->assign({{0, voice(2), 2.0, {}}}, Track::others, 10.5).at(0);
    h.registry->addSpeech({{b, 1.5}}, Track::others, {});
    const auto other = h.registry->assign({{0, voice(3), 2.0, {}}}, Track::me, 10.5).at(0);

    const auto shown = h.tracker.finish();
    EXPECT_EQ(shown.confirmedUntil, std::numeric_limits<double>::infinity());
    EXPECT_EQ(h.tracker.confirmedUntil(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(shown.spans.empty());
    EXPECT_TRUE(h.tracker.spans().empty());
    EXPECT_FALSE(h.registry->isPending(h.registry->resolve(b)));
    EXPECT_TRUE(h.registry->isPending(other));  // the other track's voice waits for its track
    // The last window ends at the last sample and confirms to the end.
    EXPECT_EQ(h.analyzer->windowEnds.back(), 9 * 16000);
}

TEST(StreamingSpeakerTracker, FinishRightAfterStartOnlySettlesPendingVoices) {
    Harness h(fixedScript({}));
    const auto b = h.registry->assign({{0, voice(2), 2.0, {}}}, Track::others, 0).at(0);
    const auto shown = h.tracker.finish();
    EXPECT_TRUE(h.analyzer->windowEnds.empty());
    EXPECT_EQ(shown, (DiarizationSnapshot{{}, 0, std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(h.registry->resolve(b), 0);  // no speech at all: dropped
}

TEST(StreamingSpeakerTracker, FinishHeldSpansAreSettledWithTheTrack) {
    // A voice still pending at the end with 2 s of speech is promoted.
    Harness h(fixedScript({{0, 2.0, 4.0, voice(1)}}));
    h.push(6.0);
    ASSERT_TRUE(h.registry->isPending(1'000'001));
    ASSERT_TRUE(h.tracker.push({}).spans.empty());
    const auto shown = h.tracker.finish();
    expectSpans(shown.spans, {{{2.0, 4.0}, 1}}, "finished");
}

TEST(StreamingSpeakerTracker, AnalyserErrorsLeaveTheWindowToBeRetried) {
    Harness h(fixedScript({{0, 0, 100, voice(0)}}));
    knownSpeaker(*h.registry, voice(0));
    h.push(2.0);
    h.analyzer->failNext = true;
    EXPECT_THROW(h.push(1.0), std::runtime_error);
    EXPECT_EQ(h.tracker.windows(), 0);
    EXPECT_EQ(h.tracker.confirmedUntil(), 0);
    EXPECT_TRUE(h.tracker.spans().empty());
    const auto shown = h.push(1.0);
    EXPECT_EQ(h.analyzer->windowEnds, (std::vector<long>{48000, 64000}));
    EXPECT_EQ(shown.confirmedUntil, 1.5);
}

TEST(StreamingSpeakerTracker, TwoLocalSpeakersWithOneIdMakeOneSpan) {
    Harness h(fixedScript({{0, 0, 100, voice(0)}, {1, 0, 100, voice(0)}}));
    const auto a = knownSpeaker(*h.registry, voice(0));
    const auto shown = h.push(5.0);
    expectSpans(shown.spans, {{{0, 2.5}, a}}, "shared id");
}

TEST(StreamingSpeakerTracker, CandidatesAndContinuityInTheReport) {
    // Slot 0 is A throughout; slot 1 talks over it until 1.0 s, so it never
    // has a clean frame.
    Harness h(fixedScript({{0, 0, 100, voice(0)}, {1, 0, 1.0, voice(2)}}));
    const auto a = knownSpeaker(*h.registry, voice(0));
    std::vector<Report> reports;
    h.tracker.setDebug([&](const Report& report) { reports.push_back(report); });
    h.push(5.0);
    ASSERT_EQ(reports.size(), 3u);  // windows ending at 3, 4 and 5 s

    auto candidates = [&](std::size_t w) {
        return std::any_cast<std::vector<Report>>(reports[w].at("candidates"));
    };
    auto continuity = [](const Report& c) {
        return std::any_cast<std::map<std::string, double>>(c.at("continuity"));
    };
    // Window 1 (0 ... 0.5): both speak in the new stretch; slot 1, never
    // alone and unlike anyone, is not placed.
    ASSERT_EQ(candidates(0).size(), 2u);
    EXPECT_EQ(std::any_cast<std::int64_t>(candidates(0)[0].at("id")), a);
    EXPECT_EQ(std::any_cast<std::int64_t>(candidates(0)[1].at("id")), 0);
    EXPECT_EQ(std::any_cast<double>(candidates(0)[1].at("clean")), 0.0);
    const auto runs =
        std::any_cast<std::vector<std::array<double, 2>>>(candidates(0)[0].at("runs"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0][0], 0.0, 1e-9);
    EXPECT_NEAR(runs[0][1], 3.0, 1e-9);
    EXPECT_EQ(std::any_cast<std::vector<double>>(candidates(0)[0].at("embedding")),
              (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
    // Window 2 (0.5 ... 1.5): 5 labelled frames say nothing of continuity.
    EXPECT_TRUE(continuity(candidates(1)[0]).empty());
    // Window 3 (1.5 ... 2.5): slot 1 only spoke before 1.5 s with no clean
    // frame, so it is no candidate; slot 0 continues A over 15 frames.
    ASSERT_EQ(candidates(2).size(), 1u);
    EXPECT_EQ(continuity(candidates(2)[0]),
              (std::map<std::string, double>{{std::to_string(a), 1.0}}));
    EXPECT_EQ(std::any_cast<double>(reports[2].at("start")), 0.0);
}

TEST(StreamingSpeakerTrackerDeathTest, RejectsAHopAndLatencyNotShorterThanTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto analyzer = std::make_shared<ScriptedAnalyzer>(fixedScript({}), 3.5);
    auto registry = std::make_shared<SpeakerRegistry>();
    EXPECT_DEATH({ StreamingSpeakerTracker tracker(Track::me, analyzer, registry); }, "window");
    StreamingSpeakerTracker::Config config;
    config.hopSeconds = 0;
    EXPECT_DEATH({ StreamingSpeakerTracker tracker(Track::me, analyzer, registry, config); },
                 "hop");
}
