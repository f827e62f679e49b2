/*
 * Checks the scoring of speaker diarization: reading and writing RTTM text, counting missed, false
 * and confused speech on a grid of short frames, and pairing hypothesis speakers with reference
 * speakers. Small hand-made timelines give error times that can be added up on paper, both with
 * the speaker ids as they stand and after the best pairing. Input outside the accepted range must
 * raise a typed error with an exact text. The pairing itself is compared with an exhaustive search
 * over small random matrices.
 */
#include "ZadidiRIR/DiarizationErrorRate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

namespace ZadidiRIR {
namespace {

using AudioCommon::DiarizedSegment;
using Segments = std::vector<DiarizedSegment>;

TEST(RTTM, ParseAndFormatAreByteExact) {
    const std::string text =
        "SPEAKER rec 1 0.50 1.25 <NA> <NA> alice <NA> <NA>\n"
        "\n"
        "  SPEAKER rec 1 3.0 1.0 <NA> <NA> bob <NA> <NA>\t\r\n"
        "SPEAKER rec 1 2.0 0.5 <NA> <NA> alice <NA> <NA>\n"
        "SPEAKER rec 1 2.0 0.5 <NA> alice\n"                 // 7 fields
        "SPEAKER rec 1 x 0.5 <NA> <NA> carol <NA> <NA>\n"    // onset not a number
        "SPEAKER rec 1 nan 0.5 <NA> <NA> carol <NA> <NA>\n"  // not a plain decimal
        "SPEAKER rec 1 1.0 inf <NA> <NA> carol <NA> <NA>\n"
        "SPEAKER rec 1 0x1p1 0.5 <NA> <NA> carol <NA> <NA>\n"
        "SPEAKER rec 1 1.0 0.5s <NA> <NA> carol <NA> <NA>\n"
        "LEXEME rec 1 1.0 0.5 <NA> <NA> dave <NA> <NA>\n"
        "SPEAKER rec 1 2.0 1e-1 <NA> <NA> erin <NA> <NA>";
    // Four lines survive, and the rest are skipped without an error. Ids follow the first
    // appearance in the text (alice 0, bob 1, erin 2), and skipped lines use none up, or erin
    // would not be 2. The result is sorted by start time; alice and erin both start at 2.0 and
    // stay in text order.
    const Segments segments = parseRTTM(text);
    ASSERT_EQ(segments.size(), 4u);
    const std::vector<std::tuple<float, float, std::int64_t>> expected{
        {0.5f, 1.75f, 0}, {2.0f, 2.5f, 0}, {2.0f, 2.1f, 2}, {3.0f, 4.0f, 1}};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].startTime, std::get<0>(expected[i])) << i;
        // The end is computed as onset plus duration, so it is compared with a tolerance of a few
        // float steps, while the onset is compared exactly.
        EXPECT_FLOAT_EQ(segments[i].endTime, std::get<1>(expected[i])) << i;
        EXPECT_EQ(segments[i].speakerId, std::get<2>(expected[i])) << i;
    }
    EXPECT_TRUE(parseRTTM("").empty());

    const auto lines = toRTTM({{1.0f, 2.5f, 3}, {0.0004f, 10.0006f, 12}}, "x");
    // RTTM stores a duration, not an end: 2.5 - 1.0 gives 1.5.
    EXPECT_EQ(lines[0], (RTTMSegment{"x", 1.0f, 1.5f, "speaker_3"}));
    EXPECT_EQ(formatRTTM(lines),
              "SPEAKER x 1 1.000 1.500 <NA> <NA> speaker_3 <NA> <NA>\n"
              "SPEAKER x 1 0.000 10.000 <NA> <NA> speaker_12 <NA> <NA>");
    EXPECT_EQ(formatRTTM({}), "");
    // What is written reads back.
    const Segments again = parseRTTM(formatRTTM(lines));
    ASSERT_EQ(again.size(), 2u);
    // Reading sorts by start, so the segment written first comes back second, after the one whose
    // start of 0.0004 was rounded to 0.000.
    EXPECT_EQ(again[1].startTime, 1.0f);
    EXPECT_EQ(again[1].endTime, 2.5f);
}

TEST(DiarizationErrorRate, ScoresTheFrameGrid) {
    const float r = 0.01f;
    const Segments two{{0.0f, 1.0f, 0}, {1.0f, 2.0f, 1}};
    {
        const DERResult same = computeDER(two, two, 0.0f, r);
        EXPECT_NEAR(same.totalSpeech, 2.0f, 1e-4);
        EXPECT_EQ(same.der(), 0.0f);
    }
    {
        const DERResult none = computeDER(two, {}, 0.0f, r);
        // Without a hypothesis all the reference speech is missed, which makes the rate exactly 1.
        EXPECT_FLOAT_EQ(none.missedSpeech, none.totalSpeech);
        EXPECT_FLOAT_EQ(none.der(), 1.0f);
        EXPECT_FLOAT_EQ(none.derPercent(), 100.0f);
    }
    {
        // No reference: seconds of hypothesis, off the grid, no collar.
        const DERResult noReference = computeDER({}, {{0.0f, 0.004f, 1}, {1.0f, 1.5f, 2}}, 1.0f, r);
        EXPECT_EQ(noReference.totalSpeech, 0.0f);
        // 0.004 + 0.5 seconds. The first segment is shorter than one 0.01 s frame, and the collar
        // of 1 s passed in has no effect here.
        EXPECT_FLOAT_EQ(noReference.falseAlarm, 0.504f);
        // The rate divides by the reference speech; with none it is defined as 0, even though
        // there is false alarm.
        EXPECT_EQ(noReference.der(), 0.0f);
    }
    {
        // Two reference speakers in one frame against one hypothesis speaker
        // matching neither: one frame of confusion, one missed.
        const DERResult pair =
            computeDER({{0.0f, 0.01f, 0}, {0.0f, 0.01f, 1}}, {{0.0f, 0.01f, 7}}, 0.0f, r);
        // With two reference speakers and one in the hypothesis, one speaker is missing and the
        // remaining one is wrong. Time counts per speaker, so this single 0.01 s frame holds 0.02
        // s of speech.
        EXPECT_FLOAT_EQ(pair.confusion, 0.01f);
        EXPECT_FLOAT_EQ(pair.missedSpeech, 0.01f);
        EXPECT_EQ(pair.falseAlarm, 0.0f);
        EXPECT_FLOAT_EQ(pair.totalSpeech, 0.02f);
    }
    {
        // Relabelled turns: full confusion as they are, none after mapping.
        const Segments relabelled{{0.0f, 1.0f, 5}, {1.0f, 2.0f, 4}};
        // Plain scoring compares the ids as numbers, so 5 against 0 and 4 against 1 are wrong for
        // the full 2 s. The mapping pairs them by shared time, which leaves no error.
        EXPECT_NEAR(computeDER(two, relabelled, 0.0f, r).confusion, 2.0f, 1e-4);
        EXPECT_EQ(computeDERWithOptimalMapping(two, relabelled, 0.0f, r).der(), 0.0f);
    }
    {
        // Extra hypothesis speakers keep fresh ids: confusion where they
        // replace a speaker, false alarm where they add one.
        const Segments extra{{0.0f, 1.0f, 0}, {1.0f, 1.5f, 1}, {1.5f, 2.0f, 2}, {0.0f, 0.5f, 3}};
        const DERResult mapped = computeDERWithOptimalMapping(two, extra, 0.0f, r);
        // Speakers 1 and 2 each share 0.5 s with reference speaker 1. Only one of them can be
        // paired with it, so the other leaves 0.5 s of confusion whichever is chosen. Speaker 3
        // talks over speaker 0 for 0.5 s, which is the false alarm.
        EXPECT_NEAR(mapped.confusion, 0.5f, 1e-4);
        EXPECT_NEAR(mapped.falseAlarm, 0.5f, 1e-4);
        EXPECT_EQ(mapped.missedSpeech, 0.0f);
    }
    {
        // The collar hides c frames around reference boundaries only.
        const Segments reference{{1.0f, 2.0f, 0}};
        const Segments late{{1.05f, 2.0f, 0}, {3.0f, 3.5f, 0}};
        const DERResult plain = computeDER(reference, late, 0.0f, r);
        EXPECT_NEAR(plain.missedSpeech, 0.05f, 1e-4);
        EXPECT_NEAR(plain.falseAlarm, 0.5f, 1e-4);
        const DERResult collared = computeDER(reference, late, 0.1f, r);
        // A collar of 0.1 s removes 10 frames on either side of 1.0 and 2.0, which hides the start
        // that is 0.05 s late. The extra turn from 3.0 to 3.5 keeps its full length because
        // hypothesis boundaries get no collar. Scored speech runs from 1.1 to 1.9, hence 0.8 s.
        EXPECT_EQ(collared.missedSpeech, 0.0f);
        EXPECT_NEAR(collared.falseAlarm, 0.5f, 1e-4);
        EXPECT_NEAR(collared.totalSpeech, 0.8f, 1e-4);
    }
    {
        // 200 000 frames of 1 ms: summed in float, the turn came out 0.45 s long.
        const DERResult missed = computeDER({{0.0f, 200.0f, 0}}, {}, 0.0f, 0.001f);
        EXPECT_NEAR(missed.totalSpeech, 200.0f, 1e-3);
        EXPECT_NEAR(missed.missedSpeech, 200.0f, 1e-3);
        EXPECT_FLOAT_EQ(missed.der(), 1.0f);
    }
}

TEST(DiarizationErrorRate, InputOutsideTheContractIsATypedError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Segments good{{0.0f, 1.0f, 0}};
    // The text names the side and the position counted from 0, so the faulty second reference
    // segment is number 1. In the last case 3e7 s at 0.01 s per frame would be 3e9 frames, above
    // 2^31 = 2147483648.
    const struct {
        Segments reference, hypothesis;
        float collar, resolution;
        std::string text;
    } cases[] = {
        {good, {{0.5f, 0.2f, 1}}, 0, 0.01f, "hypothesis segment 0: ends before it starts"},
        {{{0.0f, 1.0f, 0}, {-0.1f, 1.0f, 0}},
         good,
         0,
         0.01f,
         "reference segment 1: start is negative"},
        {good, {{0.0f, nan, 1}}, 0, 0.01f, "hypothesis segment 0: time is not finite"},
        {good, {{0.0f, inf, 1}}, 0, 0.01f, "hypothesis segment 0: time is not finite"},
        {good, good, 0, 0.0f, "resolution must be finite and positive"},
        {good, good, 0, nan, "resolution must be finite and positive"},
        {good, good, inf, 0.01f, "collar must be finite"},
        {{{0.0f, 3e7f, 0}}, good, 0, 0.01f, "the frame grid would have more than 2^31 frames"},
    };
    for (const auto& c : cases) {
        // Both functions must have the same signature, or this list would not compile. Both have
        // to refuse the input with the same text.
        for (auto score : {&computeDER, &computeDERWithOptimalMapping}) {
            try {
                score(c.reference, c.hypothesis, c.collar, c.resolution);
                ADD_FAILURE() << c.text;
            } catch (const DiarizationScoringError& error) {
                EXPECT_EQ(std::string(error.what()), c.text);
            }
        }
    }
    // Under 2^31 frames, but some 235 GB of grid, or 4.5 GB, just over the
    // budget whatever the machine: refused before any of it is allocated.
    const struct {
        // 2.1e6 s at 1 ms is about 2.1e9 frames, just under 2^31. As a float, 0.001 is slightly
        // more than 0.001, so the count falls a little short of 2.1e9 and the expected text stops
        // after 2099999. Both sizes come to about 112 bytes per frame.
        float end;
        std::string frames, needed;
    } beyondBudget[] = {
        {2.1e6f, "the frame grid of 2099999", "would need about 235."},
        {4e4f, "the frame grid of 40000000 frames", "would need about 4.5 GB, more than the"}};
    for (const auto& c : beyondBudget) {
        for (auto score : {&computeDER, &computeDERWithOptimalMapping}) {
            try {
                score({{0.0f, c.end, 0}}, good, 0, 0.001f);
                ADD_FAILURE() << "a grid beyond the budget was accepted: " << c.end;
            } catch (const DiarizationScoringError& error) {
                // `rfind` with position 0 can match only at the start, so this checks the
                // beginning of the message.
                EXPECT_EQ(std::string(error.what()).rfind(c.frames, 0), 0u) << error.what();
                EXPECT_NE(std::string(error.what()).find(c.needed), std::string::npos)
                    << error.what();
            }
        }
    }
}

std::int64_t total(const std::vector<std::vector<std::int64_t>>& w,
                   const std::vector<std::optional<std::size_t>>& assignment) {
    std::int64_t sum = 0;
    for (std::size_t r = 0; r < assignment.size(); ++r) {
        // A row without a column adds nothing. Rows come first in `w`, and the assignment holds
        // the column for each row.
        if (assignment[r]) sum += w[r][*assignment[r]];
    }
    return sum;
}

// The best total over every way of giving rows distinct columns.
std::int64_t bruteForce(const std::vector<std::vector<std::int64_t>>& w) {
    const std::size_t rows = w.size(), columns = w[0].size();
    // Taking the larger dimension pads the problem to a square. With 3 rows and 2 columns, the row
    // that draws slot 2 has no column, so leaving a row out is tried as well. `w` needs at least
    // one row, since the line above reads the first.
    std::vector<std::size_t> slots(std::max(rows, columns));
    // `next_permutation` visits every order only when it starts from the ascending one. With at
    // most 5 slots that is 120 orders.
    std::iota(slots.begin(), slots.end(), 0);
    // Starting from 0 is right only because the weights used here are never negative.
    std::int64_t best = 0;
    do {
        std::int64_t sum = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            if (slots[r] < columns) sum += w[r][slots[r]];
        }
        best = std::max(best, sum);
    } while (std::next_permutation(slots.begin(), slots.end()));
    return best;
}

TEST(DiarizationErrorRate, AssignmentIsTheBestOfAllPermutations) {
    using Assignment = std::vector<std::optional<std::size_t>>;
    EXPECT_EQ(maximumWeightAssignment({{1, 5}, {4, 1}}), (Assignment{1, 0}));
    const Assignment tall = maximumWeightAssignment({{3, 0}, {0, 3}, {1, 1}});
    // The best total is 3 + 3 = 6, which leaves the third row without a column.
    EXPECT_EQ(tall, (Assignment{0, 1, std::nullopt}));
    EXPECT_EQ(maximumWeightAssignment({}), Assignment{});
    // Rows with no columns still get one entry each, all unassigned.
    EXPECT_EQ(maximumWeightAssignment({{}, {}}), (Assignment{std::nullopt, std::nullopt}));
    EXPECT_EQ(maximumWeightAssignment({{0, 0}}).size(), 1u);

    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round) {
        const std::size_t rows = 1 + random() % 5, columns = 1 + random() % 5;
        // In every third round the weights are only 0 or 1, so many assignments tie. That is why
        // the totals are compared below and not the columns themselves.
        const std::int64_t range = round % 3 == 0 ? 2 : 50;  // many repeated weights
        std::vector<std::vector<std::int64_t>> w(rows, std::vector<std::int64_t>(columns));
        for (auto& row : w) {
            for (auto& v : row) v = static_cast<std::int64_t>(random() % range);
        }
        const Assignment got = maximumWeightAssignment(w);
        ASSERT_EQ(got.size(), rows);
        std::vector<bool> taken(columns, false);
        std::size_t assigned = 0;
        for (const auto& column : got) {
            if (!column) continue;
            // These two have to stop the test on failure: the next line uses the column as an
            // index into `taken`.
            ASSERT_LT(*column, columns);
            ASSERT_FALSE(taken[*column]);
            taken[*column] = true;
            ++assigned;
        }
        // As many pairs as possible are made, even where the weight is 0.
        EXPECT_EQ(assigned, std::min(rows, columns));
        EXPECT_EQ(total(w, got), bruteForce(w)) << round;
    }
    // A unique optimum is found as it is.
    EXPECT_EQ(maximumWeightAssignment({{1, 9, 2}, {8, 1, 1}, {2, 2, 7}}), (Assignment{1, 0, 2}));
}

}  // namespace
}  // namespace ZadidiRIR
