/*
 * Exercises the record of where speech was detected, built from start and end events. An end event
 * stores a closed region, while a start without its end leaves one region open with no upper
 * limit. The overlap, containment and clipping queries widen the regions by a pad, and the tests
 * fix what happens exactly at the widened edges. Pads and times at those edges are mostly binary
 * fractions, so touching is exact.
 */
#include "OrvoPipeline/SpeechRegions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OrvoPipeline;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::TimeSpan;

namespace {

SpeechRegions regions(std::vector<VADEvent> events) {
    SpeechRegions r;
    r.observe(events);
    return r;
}

}  // namespace

TEST(SpeechRegions, ObserveKeepsTheEarliestOpenStart) {
    auto r = regions({VADEvent::speechStarted(1.0), VADEvent::speechStarted(2.0)});
    EXPECT_EQ(r.openSince, 1.0);
    // The second end event has no open start, yet its region is stored as given, reversed bounds
    // included. Only the total treats it as empty: 2 + 0 = 2 s.
    r.observe({VADEvent::speechEnded({1.0, 3.0}), VADEvent::speechEnded({4.0, 3.5})});
    EXPECT_EQ(r.openSince, std::nullopt);
    EXPECT_EQ(r.closed, (std::vector<TimeSpan>{{1.0, 3.0}, {4.0, 3.5}}));
    EXPECT_EQ(r.totalSeconds(), 2.0);  // a reversed region counts 0
    r.observe({VADEvent::speechStarted(5.0)});
    EXPECT_EQ(r.totalSeconds(), 2.0);  // the open region is not counted
    EXPECT_EQ(r, r);
    EXPECT_NE(r, SpeechRegions{});
}

TEST(SpeechRegions, OverlapsTouchingPaddedEdges) {
    const auto r = regions({VADEvent::speechEnded({2.0, 3.0}), VADEvent::speechEnded({5.0, 6.0})});
    struct Case {
        double a, b, pad;
        bool expected;
    };
    // Edges count as overlap: with a pad of 0.25 the gap between the regions runs from 3.25 to
    // 4.75, and a query with just those bounds still touches both. A query of zero length works as
    // a point.
    const Case cases[] = {
        {0.0, 1.75, 0.25, true},  // touches 2.0 - 0.25
        {0.0, 1.7, 0.25, false}, {3.25, 4.75, 0.25, true}, {3.3, 4.7, 0.25, false},
        {6.25, 9.0, 0.25, true}, {6.3, 9.0, 0.25, false},  {2.5, 2.5, 0.0, true},
        {4.0, 4.0, 0.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.overlaps(c.a, c.b, c.pad), c.expected) << c.a << "..." << c.b;
    }
    EXPECT_FALSE(SpeechRegions{}.overlaps(0, 100, 1));

    // An open region is padded at its start only, 10 - 0.25 = 9.75, and reaches any later time.
    const auto open = regions({VADEvent::speechStarted(10.0)});
    EXPECT_TRUE(open.overlaps(0, 9.75, 0.25));
    EXPECT_FALSE(open.overlaps(0, 9.7, 0.25));
    EXPECT_TRUE(open.contains(50, 0));
}

TEST(SpeechRegions, ClipKeepsThePartsInsidePaddedSpeech) {
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        SpeechRegions regions;
        std::vector<DiarizedSpan> spans;
        double pad;
        std::vector<DiarizedSpan> expected;
    };
    // Unlike overlaps, clip returns nothing for a mere touch, so no empty spans appear. Joining
    // happens on the padded regions: 1 to 2 and 2.25 to 3 widen to 0.75 to 2.25 and 2 to 3.25,
    // which merge into one piece. Spans are merged only within a slot.
    const Case cases[] = {
        {"no speech", {}, {{{0, 10}, 1}}, 0.2, {}},
        {"open region only",
         regions({VADEvent::speechStarted(4.0)}),
         {{{0, 10}, 1}},
         0.5,
         {{{3.5, 10}, 1}}},
        {"regions closer than twice the pad join",
         regions({VADEvent::speechEnded({1, 2}), VADEvent::speechEnded({2.25, 3})}),
         {{{0, 10}, 1}},
         0.25,
         {{{0.75, 3.25}, 1}}},
        {"regions far apart split",
         regions({VADEvent::speechEnded({1, 2}), VADEvent::speechEnded({3, 4})}),
         {{{0, 10}, 1}},
         0.25,
         {{{0.75, 2.25}, 1}, {{2.75, 4.25}, 1}}},
        {"a span starting at a padded end gets nothing from it",
         regions({VADEvent::speechEnded({1, 2})}),
         {{{2.25, 5}, 1}},
         0.25,
         {}},
        {"other slots stay apart",
         regions({VADEvent::speechEnded({0, 10})}),
         {{{1, 2}, 1}, {{2, 3}, 2}, {{3, 4}, 1}},
         0.0,
         {{{1, 2}, 1}, {{2, 3}, 2}, {{3, 4}, 1}}},
        {"a span inside an earlier one of its slot adds nothing",
         regions({VADEvent::speechEnded({0, 10})}),
         {{{1, 8}, 3}, {{2, 3}, 3}},
         0.0,
         {{{1, 8}, 3}}},
        {"open region runs to the end",
         regions({VADEvent::speechStarted(1.0)}),
         {{{0, inf}, 4}},
         0.0,
         {{{1.0, inf}, 4}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.regions.clip(c.spans, c.pad), c.expected) << c.name;
    }
}
