/*
 * Pins the behaviour of the small value records that the rest of the domain passes around: span
 * arithmetic, raw string values, JSON form, speaker texts, equality and hashing. The JSON tests go
 * through the library's conversion hooks, so they cover both writing a record and reading it back,
 * and they require bad input to surface as DecodingError. Raw values and key names are spelled out
 * because stored or exchanged data depends on them.
 */
#include "OrvoDomain/DecodingError.h"
#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerLabel.h"
#include "OrvoDomain/SplitReason.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/TranscriptLine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

using namespace OrvoDomain;
using nlohmann::json;
using nlohmann::ordered_json;

TEST(TimeSpan, DurationAndOverlapAreFlooredAtZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TimeSpan a, b;
        double duration, overlap;
    };
    // Overlap is the earlier end minus the later start, floored at zero. For 1-4 and 3-10 that is
    // 4 - 3 = 1; for the reversed 5-3 against 0-10 it is 3 - 5 = -2, hence 0.
    const Case cases[] = {
        {{5, 3}, {0, 10}, 0, 0},  // reversed span: no duration, overlaps nothing
        {{1, 4}, {3, 10}, 3, 1},
        {{0, 2}, {2, 5}, 2, 0},    // touching spans
        {{0, 10}, {2, 3}, 10, 1},  // containment
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.duration(), c.duration) << c.a.start << "-" << c.a.end;
        EXPECT_EQ(c.a.overlap(c.b), c.overlap) << c.a.start << "-" << c.a.end;
        EXPECT_EQ(c.b.overlap(c.a), c.overlap);
    }
    // A NaN bound must give 0 and not spread into later sums. Take care when changing the
    // flooring: std::max(0.0, x) returns 0 for a NaN x, but std::max(x, 0.0) returns the NaN.
    EXPECT_EQ((TimeSpan{nan, 1}).duration(), 0);
    EXPECT_EQ((TimeSpan{0, nan}).duration(), 0);
}

TEST(TimeSpan, NegativeZeroHashesLikeZero) {
    // 0.0 and -0.0 compare equal but have different bits. A hash taken from the raw bits would put
    // equal spans in different buckets and the lookup would miss.
    std::unordered_set<TimeSpan> set{TimeSpan{0.0, 1}};
    EXPECT_TRUE(set.count(TimeSpan{-0.0, 1}));
}

TEST(RawValues, AreExactAndCaseSensitive) {
    EXPECT_EQ(trackFromRawValue("me"), Track::me);
    EXPECT_EQ(trackFromRawValue("others"), Track::others);
    EXPECT_EQ(trackFromRawValue("Me"), std::nullopt);
    // The order of the tracks is part of the contract, so code may index or iterate them in this
    // order.
    EXPECT_EQ(allTracks[0], Track::me);
    EXPECT_EQ(allTracks[1], Track::others);
    EXPECT_EQ(rawValue(SplitReason::maxLength), "max_length");
    EXPECT_EQ(splitReasonFromRawValue("max_length"), SplitReason::maxLength);
    EXPECT_EQ(splitReasonFromRawValue("maxLength"), std::nullopt);
    EXPECT_EQ(splitReasonFromRawValue("vad"), SplitReason::vad);
    EXPECT_EQ(splitReasonFromRawValue("flush"), SplitReason::flush);
}

TEST(RecordJson, EncodesWithExactKeysInOrder) {
    struct Case {
        // The ordered flavour keeps keys as they were inserted, which makes the order chosen by
        // each conversion visible; plain json would sort them and put "end" before "start".
        ordered_json value;
        std::string text;
    };
    const Case cases[] = {
        {ordered_json(Track::me), R"("me")"},
        {ordered_json(Track::others), R"("others")"},
        {ordered_json(SplitReason::maxLength), R"("max_length")"},
        {ordered_json(TimeSpan{1.5, 2.25}), R"({"start":1.5,"end":2.25})"},
        {ordered_json(DiarizedSpan{{0.5, 1}, 3}), R"({"span":{"start":0.5,"end":1.0},"slot":3})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

TEST(RecordJson, RoundTripsThroughBothJsonFlavours) {
    // Negative values show that neither the start nor the slot is clamped or range-checked on the
    // way, and 7.125 is exact in binary, so plain equality is enough.
    const DiarizedSpan span{{-1, 7.125}, -4};
    EXPECT_EQ(json(span).get<DiarizedSpan>(), span);
    EXPECT_EQ(ordered_json(span).get<DiarizedSpan>(), span);
    EXPECT_EQ(json(Track::others).get<Track>(), Track::others);
    EXPECT_EQ(json(SplitReason::flush).get<SplitReason>(), SplitReason::flush);
}

TEST(RecordJson, MalformedInputThrowsDecodingError) {
    EXPECT_THROW(json("Me").get<Track>(), DecodingError);
    EXPECT_THROW(json(3).get<Track>(), DecodingError);
    EXPECT_THROW(json("maxLength").get<SplitReason>(), DecodingError);
    EXPECT_THROW(json::parse(R"({"start":1})").get<TimeSpan>(), DecodingError);
    EXPECT_THROW(json::parse(R"({"start":1,"end":"2"})").get<TimeSpan>(), DecodingError);
    EXPECT_THROW(json::parse(R"([1,2])").get<TimeSpan>(), DecodingError);
    // A fractional slot is an error; reading it leniently would cut 1.5 down to slot 1 and credit
    // the speech to the wrong speaker.
    EXPECT_THROW(json::parse(R"({"span":{"start":0,"end":1},"slot":1.5})").get<DiarizedSpan>(),
                 DecodingError);
    EXPECT_THROW(json::parse(R"({"slot":1})").get<DiarizedSpan>(), DecodingError);
}

TEST(SpeakerLabel, WireValues) {
    EXPECT_EQ(SpeakerLabel::me().wireValue(), "me");
    EXPECT_EQ(SpeakerLabel::unknown().wireValue(), "unknown");
    EXPECT_EQ(SpeakerLabel::speaker(3).wireValue(), "spk_3");
    EXPECT_EQ(SpeakerLabel::speaker(0).wireValue(), "spk_0");
    // Slot 0 must not collapse into the label for the user, although both could look like a
    // default value.
    EXPECT_NE(SpeakerLabel::speaker(0), SpeakerLabel::me());
    EXPECT_NE(SpeakerLabel::speaker(1), SpeakerLabel::speaker(2));
    std::unordered_set<SpeakerLabel> labels{SpeakerLabel::speaker(2), SpeakerLabel::me()};
    EXPECT_TRUE(labels.count(SpeakerLabel::speaker(2)));
    EXPECT_FALSE(labels.count(SpeakerLabel::unknown()));
}

TEST(TranscriptLine, WireSpeakerPrefersTheRoomSpeaker) {
    TranscriptLine line;
    line.speaker = SpeakerLabel::me();
    EXPECT_EQ(line.wireSpeaker(), "me");
    // The room number replaces the text even when the label is "me", and the label itself is left
    // untouched.
    line.roomSpeaker = 2;
    EXPECT_EQ(line.wireSpeaker(), "room_2");
}

TEST(TranscriptLine, EqualityComparesEveryField) {
    // The values are positional, so reordering the members of the struct changes what this line
    // means. The four empty optionals at the end are latency, settle latency, room speaker and
    // speaker id, in some order.
    const TranscriptLine base{"H0001",      Track::others, SpeakerLabel::speaker(1),
                              {1, 2},       "hello",       SplitReason::vad,
                              0.25,         std::nullopt,  std::nullopt,
                              std::nullopt, std::nullopt};
    EXPECT_EQ(base, base);
    // Works on a fresh copy each time, so each check below differs from the base in one member
    // alone. A member added to the struct needs a check of its own here.
    auto changed = [&](auto mutate) {
        TranscriptLine copy = base;
        mutate(copy);
        return copy;
    };
    EXPECT_NE(base, changed([](auto& l) { l.speakerSettleLatencySeconds = 0.5; }));
    // Zero is not the same as absent: the base has no latency, and a measured 0.0 must compare
    // unequal to it.
    EXPECT_NE(base, changed([](auto& l) { l.latencySeconds = 0.0; }));
    EXPECT_NE(base, changed([](auto& l) { l.roomSpeaker = 1; }));
    EXPECT_NE(base, changed([](auto& l) { l.speakerId = 1; }));
    EXPECT_NE(base, changed([](auto& l) { l.text = "hello "; }));
    EXPECT_NE(base, changed([](auto& l) { l.speaker = SpeakerLabel::speaker(2); }));
    EXPECT_NE(base, changed([](auto& l) { l.span.end = 2.5; }));
    EXPECT_NE(base, changed([](auto& l) { l.splitReason = SplitReason::flush; }));
    EXPECT_NE(base, changed([](auto& l) { l.asrComputeSeconds = 0.3; }));
    EXPECT_NE(base, changed([](auto& l) { l.track = Track::me; }));
    EXPECT_NE(base, changed([](auto& l) { l.id = "H0002"; }));
}

TEST(DiarizationSnapshot, EmptyEqualsAFreshSnapshot) {
    EXPECT_EQ(DiarizationSnapshot::empty(), (DiarizationSnapshot{{}, 0, 0.0}));
    DiarizationSnapshot other{{DiarizedSpan{{0, 1}, 1}}, 1, 0};
    EXPECT_NE(DiarizationSnapshot::empty(), other);
    // Both snapshots hold one span and the same totals and differ only in the slot, so comparing
    // list sizes would not be enough.
    EXPECT_NE(other, (DiarizationSnapshot{{DiarizedSpan{{0, 1}, 2}}, 1, 0}));
}
