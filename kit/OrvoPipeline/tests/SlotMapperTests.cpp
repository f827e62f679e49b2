#include "OrvoPipeline/SlotMapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace OrvoPipeline;
using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;

namespace {

DiarizationSnapshot snapshotOf(std::vector<DiarizedSpan> spans) {
    return DiarizationSnapshot{std::move(spans), 0, 0};
}

std::vector<std::int64_t> displays(const std::vector<MappedSpan>& mapped) {
    std::vector<std::int64_t> out;
    for (const auto& m : mapped) out.push_back(m.display);
    return out;
}

}  // namespace

TEST(SlotMapper, FirstSnapshotNumbersSlotsByFirstStart) {
    SlotMapper mapper;
    const auto mapped = mapper.map(snapshotOf({{{0, 2}, 3}, {{2, 5}, 0}, {{5, 6}, 3}}));
    EXPECT_EQ(mapped, (std::vector<MappedSpan>{{{0, 2}, 1}, {{2, 5}, 2}, {{5, 6}, 1}}));
    EXPECT_EQ(mapper.nextDisplay, 3);
    EXPECT_EQ(mapper.previous, mapped);
}

// Each case maps `first`, then `second`; the expected displays are those of
// the second call's spans, in order.
TEST(SlotMapper, StableNumbersAndTieBreaks) {
    struct Case {
        const char* name;
        std::vector<DiarizedSpan> first;
        std::vector<DiarizedSpan> second;
        std::vector<std::int64_t> expected;
        std::int64_t nextDisplay;
    };
    const Case cases[] = {
        {"slots swapped by the diarizer",
         {{{0, 5}, 0}, {{5, 10}, 1}},
         {{{0, 5}, 1}, {{5, 10}, 0}},
         {1, 2},
         3},
        {"the larger overlap keeps the display, the other takes its next best",
         // displays 1: [0,6], 2: [6,10]; slots 5 and 6 both overlap display 1
         // most (4 s and 2 s), slot 6 also overlaps display 2 by 1 s
         {{{0, 6}, 0}, {{6, 10}, 1}},
         {{{0, 4}, 5}, {{4, 6}, 6}, {{6, 7}, 6}},
         {1, 2, 2},
         3},
        {"a loser without a free display gets a new one",
         {{{0, 10}, 0}},
         {{{0, 6}, 1}, {{6, 10}, 2}},
         {1, 2},
         3},
        {"equal totals: the lower slot wins", {{{0, 4}, 0}}, {{{2, 4}, 7}, {{0, 2}, 3}}, {2, 1}, 3},
        {"equal totals for one slot: the lower display wins",
         {{{0, 2}, 0}, {{2, 4}, 1}},
         {{{1, 3}, 9}},
         {1},
         3},
        {"touching spans create no candidate", {{{0, 5}, 0}}, {{{5, 8}, 0}}, {2}, 3},
        {"new slots with equal starts are numbered by slot",
         {{{0, 1}, 0}},
         {{{4, 5}, 8}, {{4, 6}, 2}},
         {3, 2},
         4},
        {"an empty snapshot forgets every display", {{{0, 5}, 0}, {{5, 10}, 1}}, {}, {}, 3},
    };
    for (const auto& c : cases) {
        SlotMapper mapper;
        mapper.map(snapshotOf(c.first));
        const auto mapped = mapper.map(snapshotOf(c.second));
        EXPECT_EQ(displays(mapped), c.expected) << c.name;
        EXPECT_EQ(mapper.nextDisplay, c.nextDisplay) << c.name;
        ASSERT_EQ(mapped.size(), c.second.size()) << c.name;
        for (std::size_t i = 0; i < mapped.size(); ++i)
            EXPECT_EQ(mapped[i].span, c.second[i].span) << c.name;
    }
}

TEST(SlotMapper, OverlapIsSummedOverTheWholePreviousMapping) {
    SlotMapper mapper;
    // display 1 speaks twice for 1 s, display 2 once for 1.5 s between.
    mapper.map(snapshotOf({{{0, 1}, 0}, {{1, 2.5}, 1}, {{2.5, 3.5}, 0}}));
    // One slot over all of it: 2 s with display 1 beat 1.5 s with display 2,
    // though no single pair of display 1 beats display 2's.
    const auto mapped = mapper.map(snapshotOf({{{0, 3.5}, 4}}));
    EXPECT_EQ(displays(mapped), (std::vector<std::int64_t>{1}));
}

TEST(SlotMapper, DisplayNumbersAreNeverReused) {
    SlotMapper mapper;
    mapper.map(snapshotOf({{{0, 5}, 0}, {{5, 10}, 1}}));
    mapper.map(snapshotOf({}));
    const auto mapped = mapper.map(snapshotOf({{{0, 5}, 0}, {{5, 10}, 1}}));
    EXPECT_EQ(displays(mapped), (std::vector<std::int64_t>{3, 4}));
    // Display 3 vanishes when no slot claims it, and is not handed out again.
    const auto later = mapper.map(snapshotOf({{{5, 10}, 0}, {{20, 21}, 1}}));
    EXPECT_EQ(displays(later), (std::vector<std::int64_t>{4, 5}));
    EXPECT_EQ(mapper.nextDisplay, 6);
}
