/*
 * Checks how a transcript line gets a speaker label from the diarized spans that overlap it.
 * Overlap is added up per display number, the largest total wins, and the winner must still reach
 * a minimum share of the line. A table drives one static call, so the cases share no state.
 */
#include "OrvoPipeline/SpeakerMatcher.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::TimeSpan;

TEST(SpeakerMatcher, Labels) {
    struct Case {
        const char* name;
        TimeSpan line;
        std::vector<MappedSpan> mapped;
        double minFraction;
        SpeakerLabel expected;
    };
    // For a 2 s line at fraction 0.2 the bar is 0.4 s: 0.4 passes and 0.25 fails. In the summed
    // case display 2 wins with 1 + 1 = 2 s over 1.5 s.
    const Case cases[] = {
        {"no mapped spans", {0, 2}, {}, 0.2, SpeakerLabel::unknown()},
        {"equal totals: lower display wins",
         {0, 3},
         {{{1.5, 3}, 5}, {{0, 1.5}, 2}},
         0.2,
         SpeakerLabel::speaker(2)},
        {"totals summed per display",
         {0, 4},
         {{{0, 1.5}, 1}, {{1.5, 2.5}, 2}, {{2.5, 3.5}, 2}},
         0.2,
         SpeakerLabel::speaker(2)},
        {"enough overlap", {0, 2}, {{{0, 0.5}, 3}}, 0.2, SpeakerLabel::speaker(3)},
        {"exactly the required overlap", {0, 2}, {{{0, 0.4}, 3}}, 0.2, SpeakerLabel::speaker(3)},
        {"too little overlap", {0, 2}, {{{0, 0.25}, 3}}, 0.2, SpeakerLabel::unknown()},
        {"zero-length line", {4, 4}, {{{3, 5}, 1}}, 0.2, SpeakerLabel::unknown()},
        {"no overlap at all", {0, 2}, {{{2, 4}, 1}}, 0.0, SpeakerLabel::unknown()},
        {"zero fraction takes any positive overlap",
         {0, 2},
         {{{1.999, 3}, 7}},
         0.0,
         SpeakerLabel::speaker(7)},
        {"a short line needs at least the 1 ms floor",
         {1, 1.0001},
         {{{0, 2}, 4}},
         0.5,
         SpeakerLabel::unknown()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeakerMatcher::speaker(c.line, c.mapped, c.minFraction), c.expected) << c.name;
}
