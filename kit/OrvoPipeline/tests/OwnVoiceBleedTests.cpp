/*
 * Checks OwnVoiceBleed::speakers(), which names the diarized speakers whose speech lies, to at
 * least a given fraction, inside the user's own speech. A speaker that some transcript line
 * carries is left out, however large the share. Each case supplies the diarization, the own
 * speech, the lines and the fraction, and expects a set of ids. The second test repeats the sum
 * over many separate bursts.
 */
#include "OrvoPipeline/OwnVoiceBleed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

namespace {

// Just the track and the label vary. The id and the span are fixed, since the cases turn on whom a
// line names and not on when it was spoken.
TranscriptLine lineOf(Track track, SpeakerLabel label) {
    TranscriptLine l;
    l.id = "H0001";
    l.track = track;
    l.speaker = label;
    l.span = {0, 1};
    return l;
}

using Ids = std::set<std::int64_t>;

}  // namespace

TEST(OwnVoiceBleed, Speakers) {
    // Speaker 3: 8 s of which 6 s lie inside the user's speech (0.75).
    const std::vector<MappedSpan> three = {{{0, 4}, 3}, {{10, 14}, 3}};
    // The spans are out of order on purpose. Speaker 3 has 2 s inside the one from 0 to 2 and 4 s
    // inside the one from 10 to 14, which makes 6 of 8 s.
    const std::vector<TimeSpan> own = {{10, 14}, {0, 2}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<MappedSpan> spans;
        std::vector<TimeSpan> ownSpeech;
        std::vector<TranscriptLine> lines;
        // The share must reach this value, so 0.75 passes for a share of exactly 0.75. Values
        // above 1 and not-a-number match nobody.
        double minFraction;
        Ids expected;
    };
    // An empty list of own speech reports nobody, even with a minimum of -1. A list holding just
    // an empty span is treated differently: each share is then 0, which meets a minimum of 0.
    // Overlapping own speech is joined before it is measured, so 0 to 4, 1 to 5 and 2 to 3 make 5
    // s, half of a 10 s span.
    const Case cases[] = {
        {"share above the minimum", three, own, {}, 0.5, {3}},
        {"share exactly the minimum", three, own, {}, 0.75, {3}},
        {"share below the minimum", three, own, {}, 0.8, {}},
        {"a call line carries the speaker",
         three,
         own,
         {lineOf(Track::others, SpeakerLabel::speaker(3))},
         0.5,
         {}},
        {"a microphone line carries the speaker",
         three,
         own,
         {lineOf(Track::me, SpeakerLabel::speaker(3))},
         0.5,
         {}},
        {"lines labelled me or unknown carry nobody",
         three,
         own,
         {lineOf(Track::me, SpeakerLabel::me()), lineOf(Track::others, SpeakerLabel::unknown())},
         0.5,
         {3}},
        {"touching own speech is merged", {{{5, 15}, 1}}, {{10, 20}, {0, 10}}, {}, 1.0, {1}},
        {"empty and reversed own speech are ignored",
         {{{5, 7}, 1}},
         {{5, 5}, {7, 6}, {0, 1}},
         {},
         0.01,
         {}},
        {"spans only touching the own speech are not covered",
         {{{3, 8}, 1}},
         {{0, 3}, {8, 9}},
         {},
         0.01,
         {}},
        {"zero-length spans are never reported", {{{2, 2}, 4}}, own, {}, 0.0, {}},
        {"1.0 needs every span inside", {{{0, 2}, 1}, {{2, 3}, 2}}, own, {}, 1.0, {1}},
        {"above 1 reports nobody", {{{0, 2}, 1}}, own, {}, 1.01, {}},
        {"not a number reports nobody", {{{0, 2}, 1}}, own, {}, nan, {}},
        {"no own speech reports nobody", {{{0, 2}, 1}}, {}, {}, -1, {}},
        {"only empty own speech: a fraction of 0 reports everyone without lines",
         {{{0, 2}, 1}, {{3, 4}, 2}},
         {{1, 1}},
         {lineOf(Track::others, SpeakerLabel::speaker(2))},
         0.0,
         {1}},
        {"only empty own speech covers nothing", {{{0, 2}, 1}}, {{1, 1}}, {}, 0.01, {}},
        {"overlapping own speech is counted once",
         {{{0, 10}, 5}},
         {{0, 4}, {1, 5}, {2, 3}},
         {},
         0.5,
         {5}},
        {"each speaker is judged on its own",
         {{{0, 2}, 1}, {{20, 30}, 2}, {{10, 11}, 6}},
         own,
         {},
         0.5,
         {1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnVoiceBleed::speakers(c.spans, c.ownSpeech, c.lines, c.minFraction), c.expected)
            << c.name;
}

TEST(OwnVoiceBleed, CoverageAcrossManyMergedSpans) {
    // 100 one-second bursts of own speech every two seconds cover half of a
    // 200 s span and all of one inside a burst.
    std::vector<TimeSpan> own;
    // Counting down gives the bursts in reverse order, so the result also depends on their being
    // sorted.
    for (int i = 99; i >= 0; --i) own.push_back({2.0 * i, 2.0 * i + 1});
    const std::vector<MappedSpan> spans = {{{0, 200}, 1}, {{150.25, 150.75}, 2}};
    // Speaker 1 has 100 of 200 s covered, exactly 0.5, and drops out at 0.51. Speaker 2 lies
    // wholly inside the burst from 150 to 151 and stays.
    EXPECT_EQ(OwnVoiceBleed::speakers(spans, own, {}, 0.5), (Ids{1, 2}));
    EXPECT_EQ(OwnVoiceBleed::speakers(spans, own, {}, 0.51), (Ids{2}));
}
