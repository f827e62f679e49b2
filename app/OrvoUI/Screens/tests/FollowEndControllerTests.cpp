// The follow-the-end rule of the live transcript on geometry values: pins
// on growth, leaving and coming back, content laid out anew under the
// view, the requests, the jump label and the popover's room.

#include "OrvoUI/Screens/Live/FollowEndController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Action = FollowEndController::Action;

// A `view`-point view over `height` points of content, `fromEnd` above its
// end.
FollowEndInput followGeometry(double height, double fromEnd, std::int64_t lines,
                              bool scrolling = false, double room = 0, double view = 400) {
    return {.contentHeight = height + room,
            .visibleEnd = height - fromEnd,
            .viewHeight = view,
            .popoverRoom = room,
            .userScrolling = scrolling,
            .lineCount = lines};
}

TEST(FollowEndController, ReducesToAwayAndRoundedHeight) {
    EXPECT_EQ(FollowEndController::reduce(followGeometry(1000.5, 8, 0)),
              (FollowEndGeometry{false, 1001, 400}));
    EXPECT_EQ(FollowEndController::reduce(followGeometry(1000.4, 8.5, 0)),
              (FollowEndGeometry{true, 1000, 400}));
    EXPECT_EQ(FollowEndController::reduce(followGeometry(1000, 20, 0, false, 320)),
              (FollowEndGeometry{true, 1000, 400}));
    EXPECT_EQ(FollowEndController::reduce(followGeometry(1000, 20, 0, false, 0, 399.5)),
              (FollowEndGeometry{true, 1000, 400}));
}

TEST(FollowEndController, FollowsGrowthAndStopsWhenTheUserLeaves) {
    FollowEndController follow;
    EXPECT_EQ(follow.update(followGeometry(1000, 0, 12)), Action::none);
    // A new line: the end moved away without the user; pinned.
    EXPECT_EQ(follow.update(followGeometry(1040, 40, 13)), Action::pinToEnd);
    EXPECT_EQ(follow.update(followGeometry(1040, 0, 13)), Action::none);
    // The same geometry again acts no more.
    EXPECT_EQ(follow.update(followGeometry(1040, 0, 13)), Action::none);
    // Growth during a drag is not pinned; the user left the end.
    EXPECT_EQ(follow.update(followGeometry(1080, 40, 14, true)), Action::none);
    EXPECT_TRUE(follow.scrolledUp());
    EXPECT_EQ(follow.linesWhenScrolledUp(), 14);
    // Lines go on arriving: nothing moves.
    EXPECT_EQ(follow.update(followGeometry(1200, 160, 17)), Action::none);
    EXPECT_EQ(follow.jumpLabel(17, false), "Jump to live · 3 new lines");
    EXPECT_EQ(follow.jumpLabel(15, false), "Jump to live · 1 new line");
    EXPECT_EQ(follow.jumpLabel(14, false), "Jump to live");
    EXPECT_EQ(follow.jumpLabel(10, false), "Jump to live");
    EXPECT_EQ(follow.jumpLabel(10, true), "Jump to live · 3 new lines");
    // Back within 8 points by scrolling: following again, pinned next time.
    EXPECT_EQ(follow.update(followGeometry(1200, 6, 17, true)), Action::none);
    EXPECT_FALSE(follow.scrolledUp());
    EXPECT_EQ(follow.update(followGeometry(1240, 46, 18)), Action::pinToEnd);
}

TEST(FollowEndController, ScrollingUpWithTheHeightKeptLeavesTheEnd) {
    FollowEndController follow;
    follow.update(followGeometry(1000, 0, 12));
    EXPECT_EQ(follow.update(followGeometry(1000, 100, 12)), Action::none);
    EXPECT_TRUE(follow.scrolledUp());
    // Growth while scrolled up, not by the user, does not follow.
    EXPECT_EQ(follow.update(followGeometry(1040, 4, 13)), Action::none);
    EXPECT_TRUE(follow.scrolledUp());
}

// A banner or hint taking room from the view moves the view's end up over
// the same content, as a scroll would.
TEST(FollowEndController, AViewItsLayoutResizesLeavesTheEndForNoUser) {
    FollowEndController follow;
    follow.update(followGeometry(1000, 0, 12));
    EXPECT_EQ(follow.update(followGeometry(1000, 60, 12, false, 0, 340)), Action::pinToEnd);
    EXPECT_FALSE(follow.scrolledUp());
    EXPECT_EQ(follow.update(followGeometry(1000, 0, 12, false, 0, 340)), Action::none);
    // A scroll over the resized view does leave.
    EXPECT_EQ(follow.update(followGeometry(1000, 100, 12, false, 0, 340)), Action::none);
    EXPECT_TRUE(follow.scrolledUp());
    // The view grown back over its end follows again.
    EXPECT_EQ(follow.update(followGeometry(1000, 0, 12, false, 0, 440)), Action::none);
    EXPECT_FALSE(follow.scrolledUp());
}

// Content shrunk under a view at its end (rows wrapped wider, rows left
// out in xs): the list moves the view onto the new end first, still
// reporting the old height, then reports the new height there.
TEST(FollowEndController, ShrunkContentLaidOutAnewUnderTheViewKeepsFollowing) {
    FollowEndController follow;
    follow.update(followGeometry(1000, 0, 12));
    follow.update(followGeometry(1000, 196, 12));
    EXPECT_EQ(follow.update(followGeometry(804, 0, 12)), Action::none);
    EXPECT_FALSE(follow.scrolledUp());
    EXPECT_EQ(follow.update(followGeometry(844, 40, 13)), Action::pinToEnd);
}

// Content that shrank under a view the list had just moved, leaving the
// view past the new end (a merge regrouping the rows as its popover
// closed): following, the view goes back to the end. Past the end of the
// same content, or while scrolling, nothing moves.
TEST(FollowEndController, ContentShrunkUnderAViewLeftPastItsEndIsFollowed) {
    FollowEndController follow;
    follow.update(followGeometry(1131, 0, 20));
    EXPECT_EQ(follow.update(followGeometry(756, -375, 20)), Action::pinToEnd);
    EXPECT_FALSE(follow.scrolledUp());
    EXPECT_EQ(follow.update(followGeometry(756, 0, 20)), Action::none);
    EXPECT_EQ(follow.update(followGeometry(700, -56, 20, true)), Action::none);
}

// Only the update right after a leave with no one scrolling, bringing the
// content's end to where the view already ended, undoes it.
TEST(FollowEndController, OtherShrinksAfterLeavingStayScrolledUp) {
    struct Case {
        const char* name;
        std::vector<FollowEndInput> after;
    };
    const std::vector<Case> cases = {
        {"left by a drag", {followGeometry(1000, 196, 12, true), followGeometry(804, 0, 12)}},
        {"the view moved too", {followGeometry(1000, 196, 12), followGeometry(700, 0, 12)}},
        {"scrolled on first",
         {followGeometry(1000, 196, 12), followGeometry(1000, 250, 12),
          followGeometry(750, 0, 12)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowEndController follow;
        follow.update(followGeometry(1000, 0, 12));
        for (const FollowEndInput& input : c.after) follow.update(input);
        EXPECT_TRUE(follow.scrolledUp());
    }
    // A request for the top right after such a leave is kept.
    FollowEndController follow;
    follow.update(followGeometry(1000, 0, 12));
    follow.update(followGeometry(1000, 196, 12));
    follow.scrollToTop(12);
    follow.update(followGeometry(804, 0, 12));
    EXPECT_TRUE(follow.scrolledUp());
}

TEST(FollowEndController, RequestsAndThePopoverRoom) {
    FollowEndController follow;
    follow.update(followGeometry(1000, 0, 5));
    // The popover's room below the last turn changes nothing.
    EXPECT_EQ(follow.update(followGeometry(1000, 0, 5, false, 320)), Action::none);
    EXPECT_FALSE(follow.scrolledUp());
    // The top while following counts from now, not from the start.
    follow.scrollToTop(20);
    EXPECT_TRUE(follow.scrolledUp());
    EXPECT_EQ(follow.jumpLabel(22, false), "Jump to live · 2 new lines");
    // A second top request keeps the first count.
    follow.scrollToTop(22);
    EXPECT_EQ(follow.linesWhenScrolledUp(), 20);
    follow.followEnd();
    EXPECT_FALSE(follow.scrolledUp());
}

// A popover opened on a turn, pinned to the top, then closed: the list
// moves the view as the room goes, over the same content, and that is no
// leaving. Following, the view goes back to the end; scrolled up, it stays
// so with its count.
TEST(FollowEndController, ClosingThePopoverNeverLeavesTheEnd) {
    struct Case {
        const char* name;
        bool scrolledUp;
        double openFromEnd;    // with the turn at the top
        double closedFromEnd;  // where the list left the view
        Action action;
    };
    const Case cases[] = {
        {"following, the end in view", false, -60, 40, Action::pinToEnd},
        {"following, the turn far up", false, 900, 860, Action::pinToEnd},
        {"scrolled up", true, 900, 860, Action::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowEndController follow;
        follow.update(followGeometry(1000, 0, 12));
        if (c.scrolledUp) follow.update(followGeometry(1000, 300, 12, true));
        follow.update(followGeometry(1000, c.openFromEnd, 12, false, 320));
        EXPECT_EQ(follow.scrolledUp(), c.scrolledUp);
        EXPECT_EQ(follow.update(followGeometry(1000, c.closedFromEnd, 14)), c.action);
        EXPECT_EQ(follow.scrolledUp(), c.scrolledUp);
        if (c.scrolledUp) {
            EXPECT_EQ(follow.jumpLabel(14, false), "Jump to live · 2 new lines");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
