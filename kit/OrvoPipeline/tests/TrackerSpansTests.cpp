// The tracker's held spans: surroundings, refresh after the registry
// settled, nearest-neighbour folding and snapshots.

#include "OrvoPipeline/TrackerSpans.h"

#include "UnitVoices.h"

#include <gtest/gtest.h>

using namespace OrvoPipeline;
using orvo_test::voice;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;

namespace {

// An id of the pending kind: in the refresh test the registry gives 1'000'001 and 1'000'002 to
// voices it has not settled yet.
constexpr std::int64_t pendingID = 1'000'001;

}  // namespace

// The limit of 0.5 s is inclusive on both sides. A gap may also be slightly negative: -0.05 still
// counts as touching, -0.1 does not. The spans on both sides must carry the same speaker.
TEST(TrackerSpans, HeldVoiceIsSurroundedWhenOneSpeakerIsCloseOnBothSides) {
    struct Case {
        double gapBefore, gapAfter;
        std::int64_t slotAfter;
        bool surrounded;
    };
    const Case cases[] = {
        {0.4, 0.5, 7, true},     {0.5, 0.4, 7, true},  {0.6, 0.4, 7, false},
        {0.4, 0.6, 7, false},    {0.4, 0.5, 8, false},  // a different speaker after it
        {-0.05, -0.05, 7, true},                        // touching within the slack
        {-0.1, 0.0, 7, false},
    };
    for (const auto& c : cases) {
        TrackerSpans table;
        // The held voice covers 10 to 11 s in two spans, so the gap before runs to its first start
        // and the gap after from its last end. With 0.4 and 0.5 the outer spans end at 9.6 and
        // begin at 11.5.
        table.spans = {{{0, 10 - c.gapBefore}, 7},
                       {{10, 10.5}, pendingID},
                       {{10.5, 11}, pendingID},
                       {{11 + c.gapAfter, 15}, c.slotAfter}};
        // `held` stores positions in `spans`, not speaker ids.
        table.held = {1, 2};
        const auto around = table.surroundings(0.5);
        if (c.surrounded) {
            EXPECT_EQ(around, (std::map<std::int64_t, std::int64_t>{{pendingID, 7}}))
                << c.gapBefore << " " << c.gapAfter;
        } else {
            EXPECT_TRUE(around.empty()) << c.gapBefore << " " << c.gapAfter;
        }
    }
    EXPECT_TRUE(TrackerSpans{}.surroundings(0.5).empty());
}

// Distance is the time between two spans: in the first case speaker 1 is 0.5 s away and speaker 2
// is 0.2 s away. On a tie the entry later in the list wins unless it starts after the folded span.
// In the case beyond two seconds both gaps are 2.1 s.
TEST(TrackerSpans, NeighbourIsTheNearestLabelledSpanWithinTwoSeconds) {
    struct Case {
        const char* name;
        std::vector<DiarizedSpan> spans;  // span 1 is the one folded
        // Positions in `spans`, like the first argument of neighbour().
        std::set<std::size_t> excluding;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"nearest wins", {{{3, 4.5}, 1}, {{5, 6}, 0}, {{6.2, 7}, 2}}, {}, 2},
        {"tie: the later one starts after it", {{{3, 4.5}, 1}, {{5, 6}, 0}, {{6.5, 7}, 2}}, {}, 1},
        {"tie: the later one starts before it", {{{3, 4.5}, 1}, {{5, 6}, 0}, {{4, 4.5}, 2}}, {}, 2},
        {"overlap is distance 0", {{{0, 1}, 1}, {{5, 6}, 0}, {{5.5, 9}, 3}}, {}, 3},
        {"beyond two seconds", {{{0, 2.9}, 1}, {{5, 6}, 0}, {{8.1, 9}, 2}}, {}, std::nullopt},
        {"unlabelled and excluded spans do not count",
         {{{4, 4.9}, 0}, {{5, 6}, 0}, {{6.1, 7}, 2}},
         {2},
         std::nullopt},
    };
    for (const auto& c : cases) {
        TrackerSpans table;
        table.spans = c.spans;
        EXPECT_EQ(table.neighbour(1, c.excluding), c.expected) << c.name;
    }

    // Only the 64 spans on either side are looked at.
    TrackerSpans far;
    far.spans.push_back({{99.5, 100}, 5});
    for (int i = 0; i < 64; ++i) far.spans.push_back({{200.0 + i, 200.5 + i}, 6});
    // This span sits at position 65, with 64 fillers between it and speaker 5, who is just 0.5 s
    // away in time. The window counts positions, so speaker 5 is out of reach.
    far.spans.push_back({{100.5, 101}, 0});
    EXPECT_EQ(far.neighbour(65, {}), std::nullopt);
    // One filler fewer puts speaker 5 exactly 64 positions away, which is still inside the window.
    // The folded span itself moves to position 64.
    far.spans.erase(far.spans.begin() + 1);
    EXPECT_EQ(far.neighbour(64, {}), 5);
}

TEST(TrackerSpans, RefreshRelabelsMergedAndFoldsDroppedVoices) {
    auto registry = std::make_shared<SpeakerRegistry>();
    // Visible 1 (axis 0), pending 1,000,001 (axis 1) and 1,000,002 (axis 2).
    registry->linkFinal({{9, voice(0), 30, 0, {}}}, Track::others, 2.0, 0.2, 0.15, 0.6);
    registry->addSpeech({{1, 30}}, Track::others, {});
    registry->assign({{0, voice(1), 2.0, {}}}, Track::others, 0);
    registry->assign({{0, voice(2), 2.0, {}}}, Track::others, 20);
    ASSERT_TRUE(registry->isPending(1'000'002));

    TrackerSpans table;
    table.spans = {{{0, 2}, 1}, {{2, 3}, 1'000'001},   {{3, 4}, 1'000'001},
                   {{4, 5}, 1}, {{30, 31}, 1'000'002}, {{40, 41}, 0}};
    table.held = {1, 2, 4, 5};
    // Values are positions in `spans`. After the merge both entries belong to id 1, so the refresh
    // has to choose between positions 0 and 2.
    table.openSpan = {{1, 0}, {1'000'001, 2}};

    registry->merge(1'000'001, 1);  // as a pending merge would
    // The merge changes the registry alone; the table keeps its old labels until this call looks
    // them up again.
    table.refreshHeld(*registry);
    // The merged spans show id 1; the latest of them is later than 1's open
    // span, so it becomes the open span. The unlabelled span leaves `held`.
    EXPECT_EQ(table.spans[1].slot, 1);
    EXPECT_EQ(table.spans[2].slot, 1);
    EXPECT_EQ(table.held, (std::vector<std::size_t>{4}));
    EXPECT_EQ(table.openSpan, (std::map<std::int64_t, std::size_t>{{1, 2}}));
    // Positions 0 to 3 are shown. Position 4 is still held and position 5 has no label.
    const auto shown = table.snapshot(5);
    EXPECT_EQ(shown.spans.size(), 4u);
    EXPECT_EQ(shown.numSpeakers, 1);
    EXPECT_EQ(table.earliestHeldStart(), 30.0);

    // Dropped with no one within 2 s: it keeps slot 0 and stays hidden.
    registry->resolvePending(Track::others, 26.0, false, {});
    ASSERT_EQ(registry->resolve(1'000'002), 0);
    table.refreshHeld(*registry);
    EXPECT_TRUE(table.held.empty());
    // Speaker 1's last span ends at 5 s, 25 s before this one starts, so there is no neighbour to
    // fold it into.
    EXPECT_EQ(table.spans[4].slot, 0);
    EXPECT_EQ(table.snapshot(50).spans.size(), 4u);
    EXPECT_EQ(table.earliestHeldStart(), std::nullopt);
}

TEST(TrackerSpans, SnapshotShowsOnlySettledLabelledSpans) {
    TrackerSpans table;
    table.spans = {{{0, 1}, 3}, {{1, 2}, 3}, {{2, 3}, pendingID}, {{3, 4}, 0}, {{4, 5}, 4}};
    table.held = {2};
    // The argument comes back as confirmedUntil and does not cut the list: the span from 4 to 5 s
    // is shown although it lies after 2.0.
    const auto shown = table.snapshot(2.0);
    EXPECT_EQ(shown.spans, (std::vector<DiarizedSpan>{{{0, 1}, 3}, {{1, 2}, 3}, {{4, 5}, 4}}));
    EXPECT_EQ(shown.numSpeakers, 2);
    EXPECT_EQ(shown.confirmedUntil, 2.0);
}
