#include "OrvoPipeline/Oracles.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OrvoPipeline;
using OrvoDomain::AudioSegment;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;

namespace {

// The samples are loud on purpose: the detector still reports nothing before its span starts,
// which shows that the length of a block counts and not its content.
std::vector<float> constantBlock(std::size_t n) {
    return std::vector<float>(n, 0.5f);
}

std::vector<VADEvent> drain(OracleVAD& vad) {
    return vad.flush();
}

ReferenceCase::Line referenceLine(const char* text, Track track, double start, double end) {
    return {text, track, "x", start, end, "en", text};
}

std::string heard(const OracleTranscriber& oracle, Track track, double start, double end) {
    // The segment carries no samples; its track and span are enough to find the text.
    AudioSegment segment{track, {start, end}, {}, OrvoDomain::SplitReason::vad};
    return const_cast<OracleTranscriber&>(oracle).transcribe(segment, {}, {});
}

}  // namespace

TEST(OracleVAD, MergesSpansCloserThanFiftyMilliseconds) {
    // A gap of 0.04 s is closed and one of 0.06 s is kept. Spans may come unsorted, and one that
    // lies inside another must not shorten it: 0 to 3 with 1 to 2 still ends at 3.
    struct Case {
        std::vector<TimeSpan> spans;
        std::vector<VADEvent> events;
    } cases[] = {
        {{{0, 1}, {1.04, 2}}, {VADEvent::speechStarted(0), VADEvent::speechEnded({0, 2})}},
        {{{1.06, 2}, {0, 1}},
         {VADEvent::speechStarted(0), VADEvent::speechEnded({0, 1}), VADEvent::speechStarted(1.06),
          VADEvent::speechEnded({1.06, 2})}},
        {{{0, 3}, {1, 2}}, {VADEvent::speechStarted(0), VADEvent::speechEnded({0, 3})}},
    };
    for (auto& c : cases) {
        OracleVAD vad(c.spans, 16000);
        EXPECT_EQ(drain(vad), c.events);
        EXPECT_TRUE(vad.flush().empty());
    }
}

TEST(OracleVAD, ReportsEventsWhenTheAudioReachesThem) {
    // Each block of 1600 samples at 16000 Hz moves time on by 0.1 s. The start at 0.25 is
    // therefore due in the third block and the end at 0.35 in the fourth.
    OracleVAD vad({{0.25, 0.35}}, 16000);
    EXPECT_TRUE(vad.process(constantBlock(1600)).empty());
    EXPECT_TRUE(vad.process(constantBlock(1600)).empty());
    EXPECT_EQ(vad.process(constantBlock(1600)),
              std::vector<VADEvent>{VADEvent::speechStarted(0.25)});
    EXPECT_EQ(vad.process(constantBlock(1600)),
              std::vector<VADEvent>{VADEvent::speechEnded({0.25, 0.35})});

    OracleVAD atZero({{0, 1}, {2, 3}, {4, 5}}, 16000);
    // An event is due as soon as time has reached it, so a start at 0 is reported before there is
    // any audio.
    EXPECT_EQ(atZero.process({}), std::vector<VADEvent>{VADEvent::speechStarted(0)});
    EXPECT_EQ(atZero.flush(),
              (std::vector<VADEvent>{VADEvent::speechEnded({0, 1}), VADEvent::speechStarted(2),
                                     VADEvent::speechEnded({2, 3}), VADEvent::speechStarted(4),
                                     VADEvent::speechEnded({4, 5})}));

    // A block may close one region and open and close another.
    OracleVAD many({{0.1, 0.2}, {0.3, 0.4}}, 16000);
    EXPECT_EQ(many.process(constantBlock(8000)).size(), 4u);
}

TEST(OracleTranscriber, GivesTheLinesASegmentCoversByHalf) {
    const OracleTranscriber oracle(
        {referenceLine("two", Track::me, 0, 2), referenceLine("zero", Track::me, 5, 5),
         referenceLine("other", Track::others, 0, 2), referenceLine("late", Track::me, 3.0, 3.5),
         referenceLine("early", Track::me, 1.0, 1.2)});
    EXPECT_EQ(oracle.identifier(), "oracle");
    // The segment covers 1 s of the 2 s line, and exactly half is enough. Starting at 1.01 it
    // covers 0.99 s, and the line drops out.
    EXPECT_EQ(heard(oracle, Track::me, 1.0, 2.0), "two early");
    EXPECT_EQ(heard(oracle, Track::me, 1.01, 2.0), "early");
    EXPECT_EQ(heard(oracle, Track::me, 0.0, 4.0), "two early late");  // in time order
    EXPECT_EQ(heard(oracle, Track::me, 4.0, 6.0), "");                // zero length never
    EXPECT_EQ(heard(oracle, Track::others, 0.0, 2.0), "other");
}

TEST(OracleDiarizer, ReportsFinishedTurnsInFixedSlots) {
    OracleDiarizer diarizer({{{1.0, 1.5}, "A"}, {{0.5, 3.0}, "B"}, {{4.0, 5.0}, "A"}}, 16000);
    // Slots follow who starts first, not the order of the list: B starts at 0.5 and gets slot 0.
    EXPECT_EQ(diarizer.slots(), (std::map<std::string, std::int64_t>{{"A", 1}, {"B", 0}}));

    const auto first = diarizer.push(std::vector<float>(24000));  // 1.5 s
    // B has been speaking since 0.5 s but ends at 3.0, so it is neither listed nor counted yet.
    ASSERT_EQ(first.spans.size(), 1u);
    EXPECT_EQ(first.spans[0].slot, 1);
    EXPECT_EQ(first.numSpeakers, 1);
    EXPECT_EQ(first.confirmedUntil, 1.5);

    const auto second = diarizer.push(std::vector<float>(24000));  // 3.0 s, turn of B included
    EXPECT_EQ(second.spans.size(), 2u);
    EXPECT_EQ(second.numSpeakers, 2);

    const auto last = diarizer.finish();
    // The turn from 4 to 5 s is given out although just 3 s were pushed. A second finish() returns
    // the same result.
    EXPECT_EQ(last.spans.size(), 3u);
    EXPECT_EQ(last.confirmedUntil, std::numeric_limits<double>::infinity());
    EXPECT_EQ(diarizer.finish(), last);
}
