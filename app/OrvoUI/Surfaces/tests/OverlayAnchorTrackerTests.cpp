/*
 * Drives the tracker that places the overlay window and remembers where it was left, on fake
 * windows, displays, buttons and settings and a clock advanced by hand. Attaching restores the
 * window from the anchor stored for its display, or from a standard one. A move the tracker did
 * not make arms a settle, which waits for a quiet moment and a released button, then snaps the
 * window and saves. Resizes and display changes re-place the window without saving, unless a
 * settle is pending. Rectangles are x, y, width and height, with y growing upwards.
 */
#include "OverlayFakes.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using Fakes::FakeWindow;
using H = OverlayAnchor::Horizontal;
using V = OverlayAnchor::Vertical;

// A key joins the display's name with its full size, not its visible one, so the same screen at
// another resolution has an anchor of its own.
const std::string primaryKey = "Primary-800x600";
const std::string wideKey = "Wide-1920x1080";

class OverlayTracker : public ::testing::Test {
  protected:
    void makeTracker(const std::string& platform = "xcb") {
        tracker =
            std::make_unique<OverlayAnchorTracker>(settings, executor, displays, buttons, platform);
    }

    // Builds a tracker only when there is none, so a test that swaps the settings or the platform
    // has to reset or rebuild the tracker first. Late notices and queued work are run off before
    // returning, which leaves the restoring complete.
    std::shared_ptr<FakeWindow> openWindow(FakeWindow::Echo echo = FakeWindow::Echo::synchronous,
                                           ScreenRect frame = {100, 100, 200, 80}) {
        window = std::make_shared<FakeWindow>(frame, Fakes::primaryDisplay, echo);
        if (!tracker) makeTracker();
        tracker->attach(window);
        window->deliverLateNotices();
        executor.runQueued();
        return window;
    }

    // Loads the saved positions, replaces one entry and writes them back, so other displays keep
    // theirs. It writes to the stored data directly, and the tests still expect a save count of
    // zero afterwards.
    void storeAnchor(const std::string& key, OverlayAnchor anchor) {
        OverlayPositions positions = settings->positions();
        positions.byDisplay[key] = anchor;
        positions.save(settings->stored);
    }

    // A drag by the user that ends at (x, y), the button still held.
    void dragTo(double x, double y) {
        buttons->held = true;
        window->moveTo(x, y);
    }

    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<Fakes::CountingSettings> settings = std::make_shared<Fakes::CountingSettings>();
    std::shared_ptr<Fakes::FakeDisplays> displays = std::make_shared<Fakes::FakeDisplays>();
    std::shared_ptr<Fakes::FakeButtons> buttons = std::make_shared<Fakes::FakeButtons>();
    std::shared_ptr<FakeWindow> window;
    // Declared last so that it is destroyed first, while the executor it was given still exists.
    std::unique_ptr<OverlayAnchorTracker> tracker;
};

// The visible frame is 800 wide and 575 high, so the margin of 12 gives x = 800 - 12 - 200 = 588
// and y = 575 - 12 - 80 = 483.
TEST_F(OverlayTracker, RestoresTwelveBelowTheTopAndLeftOfTheRightWithoutASavedAnchor) {
    openWindow();
    EXPECT_EQ(window->current, (ScreenRect{588, 483, 200, 80}));
    EXPECT_EQ(tracker->anchor(), OverlayAnchor::standard());
    EXPECT_EQ(tracker->screenKey(), primaryKey);
    EXPECT_EQ(settings->saves, 0);
    EXPECT_FALSE(tracker->settlePending());
    EXPECT_TRUE(window->watched());
}

// Each row removes the display that decided an earlier one, which shows the order of the
// fallbacks. With no display at all the tracker has no key and asks for no move.
TEST_F(OverlayTracker, RestoresOnTheMainWindowsDisplayElseTheWindowsElseTheMainOne) {
    struct Case {
        const char* name;
        std::optional<OverlayDisplay> mainWindow;
        std::optional<OverlayDisplay> windowDisplay;
        std::optional<OverlayDisplay> main;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases = {
        {"main window's", Fakes::wideDisplay, Fakes::primaryDisplay, Fakes::primaryDisplay,
         wideKey},
        {"window's own", std::nullopt, Fakes::wideDisplay, Fakes::primaryDisplay, wideKey},
        {"main display", std::nullopt, std::nullopt, Fakes::wideDisplay, wideKey},
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        displays->mainWindow = c.mainWindow;
        displays->main = c.main;
        makeTracker();
        window = std::make_shared<FakeWindow>(ScreenRect{100, 100, 200, 80}, c.windowDisplay,
                                              FakeWindow::Echo::synchronous);
        tracker->attach(window);
        EXPECT_EQ(tracker->screenKey(), c.key) << c.name;
        EXPECT_EQ(window->requested.size(), c.key ? 1u : 0u) << c.name;
        // Watched even when no display was found.
        EXPECT_TRUE(window->watched()) << c.name;
    }
}

// The anchor is changed while the tracker is detached, so one kept in memory from the first attach
// would put the window in the wrong place.
TEST_F(OverlayTracker, EveryReentryRestoresWithAFreshlyLoadedAnchor) {
    openWindow();
    tracker->detach();
    EXPECT_FALSE(window->watched());
    storeAnchor(primaryKey, {H::leading, V::bottom, 40, 30});
    tracker->attach(window);
    EXPECT_EQ(window->current, (ScreenRect{40, 30, 200, 80}));
    // A stored anchor too far for this display is clamped into it.
    tracker->detach();
    // A leading distance of 1500 would put the window outside the display, so x stops at 800 - 200
    // = 600, while the top distance of 12 still fits and gives 483.
    storeAnchor(primaryKey, {H::leading, V::top, 1500, 12});
    tracker->attach(window);
    EXPECT_EQ(window->current, (ScreenRect{600, 483, 200, 80}));
    EXPECT_EQ(settings->saves, 0) << "restoring saves nothing";
}

TEST_F(OverlayTracker, HoldingTheButtonNeverSettlesAndTheReleaseSavesOnce) {
    openWindow();
    dragTo(31, 300);
    // Far longer than the settle delay, yet the held button keeps the settle waiting instead of
    // dropping it or snapping the window under the pointer.
    executor.advance(1.0);
    EXPECT_EQ(settings->saves, 0);
    EXPECT_TRUE(tracker->settlePending());
    EXPECT_EQ(window->current, (ScreenRect{31, 300, 200, 80}));

    buttons->held = false;
    executor.advance(OverlayAnchorTracker::settleDelay);
    EXPECT_EQ(settings->saves, 1);
    // The left edge at 31 is near enough to snap to the margin of 12. The height stays: the
    // window's top is at 380, which is 195 below 575 and closer than the 300 to the bottom, so the
    // anchor is taken from the top.
    EXPECT_EQ(window->current, (ScreenRect{12, 300, 200, 80}));
    const OverlayAnchor dropped{H::leading, V::top, 12, 195};
    EXPECT_EQ(tracker->anchor(), dropped);
    EXPECT_EQ(settings->positions().byDisplay.at(primaryKey), dropped);

    executor.advance(5);
    EXPECT_EQ(settings->saves, 1);
    EXPECT_FALSE(tracker->settlePending());
}

TEST_F(OverlayTracker, SettlesAQuarterSecondAfterTheLastMove) {
    openWindow();
    window->moveTo(300, 200);
    executor.advance(0.125);
    window->moveTo(310, 210);
    executor.advance(0.125);
    EXPECT_EQ(settings->saves, 0) << "the first move's timer was replaced";
    executor.advance(0.125);
    EXPECT_EQ(settings->saves, 1);
}

TEST_F(OverlayTracker, SavesUnderTheDropDisplaysKeyAndKeepsTheOthers) {
    storeAnchor(primaryKey, {H::leading, V::bottom, 40, 30});
    openWindow();
    window->on = Fakes::wideDisplay;
    // The wide display starts at x = 800 and is 1080 high, so this drop is 30 from its left edge
    // and touches its top. Both distances become 12, which gives x = 812 and y = 1080 - 12 - 80 =
    // 988.
    window->moveTo(830, 1000);
    executor.advance(OverlayAnchorTracker::settleDelay);
    const OverlayPositions saved = settings->positions();
    EXPECT_EQ(saved.byDisplay.at(wideKey), (OverlayAnchor{H::leading, V::top, 12, 12}));
    EXPECT_EQ(saved.byDisplay.at(primaryKey), (OverlayAnchor{H::leading, V::bottom, 40, 30}));
    EXPECT_EQ(tracker->screenKey(), wideKey);
    EXPECT_EQ(window->current, (ScreenRect{812, 988, 200, 80}));
}

TEST_F(OverlayTracker, AChangedDisplayTakesItsOwnAnchorInsideItsVisibleFrame) {
    const OverlayDisplay smaller{"Primary", {0, 0, 640, 480}, {0, 0, 640, 455}};
    struct Case {
        const char* name;
        OverlayDisplay display;
        std::optional<OverlayAnchor> saved;
        ScreenRect expected;
        std::string key;
    };
    // On the smaller display the standard anchor gives 640 - 12 - 200 = 428 and 455 - 12 - 80 =
    // 363. Distances of 900 and 700 would make both coordinates negative, so they stop at 0. On
    // the wide display a leading distance of 40 counts from its left edge at 800 and gives 840.
    const std::vector<Case> cases = {
        {"a smaller resolution, no anchor of its own",
         smaller,
         std::nullopt,
         {428, 363, 200, 80},
         "Primary-640x480"},
        {"a smaller resolution, its anchor too far out",
         smaller,
         OverlayAnchor{H::trailing, V::top, 900, 700},
         {0, 0, 200, 80},
         "Primary-640x480"},
        {"another screen with its anchor",
         Fakes::wideDisplay,
         OverlayAnchor{H::leading, V::bottom, 40, 30},
         {840, 30, 200, 80},
         wideKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New settings for each row keep an anchor stored by one row from being found by the next,
        // and the tracker is rebuilt because it holds the settings it was made with.
        settings = std::make_shared<Fakes::CountingSettings>();
        if (c.saved) storeAnchor(OverlayPositions::key(c.display), *c.saved);
        makeTracker();
        openWindow();
        ASSERT_EQ(window->current, (ScreenRect{588, 483, 200, 80}));
        window->on = c.display;
        tracker->displayChanged();
        EXPECT_EQ(window->current, c.expected);
        EXPECT_EQ(tracker->screenKey(), c.key);
        EXPECT_EQ(settings->saves, 0) << "re-placing saves nothing";
        EXPECT_FALSE(tracker->settlePending()) << "its own move";
    }
}

// Re-placing now would pull the window away from the user's hand, so the tracker leaves it where
// it is and the pending settle deals with the new display.
TEST_F(OverlayTracker, ADisplayChangeDuringADragIsLeftToTheSettle) {
    openWindow();
    dragTo(300, 200);
    window->on = Fakes::wideDisplay;
    tracker->displayChanged();
    EXPECT_EQ(window->current, (ScreenRect{300, 200, 200, 80}));
    EXPECT_TRUE(tracker->settlePending());
}

// The window reports the tracker's own moves as it does the user's, either at once or later. If
// one were taken for a drag, each settle would arm the next and save again.
TEST_F(OverlayTracker, ItsOwnMovesNeverRearmTheSettle) {
    for (const FakeWindow::Echo echo : {FakeWindow::Echo::synchronous, FakeWindow::Echo::late}) {
        SCOPED_TRACE(echo == FakeWindow::Echo::late ? "late notices" : "notices at once");
        tracker.reset();
        settings = std::make_shared<Fakes::CountingSettings>();
        openWindow(echo);
        EXPECT_FALSE(tracker->settlePending()) << "after restoring";
        EXPECT_EQ(executor.timerCount(), 0u);

        window->moveTo(31, 300);
        window->deliverLateNotices();
        executor.advance(OverlayAnchorTracker::settleDelay);
        ASSERT_EQ(settings->saves, 1);
        // These are the notices of the snap itself, arriving after the settle has finished, when
        // they are easiest to mistake for a new move.
        window->deliverLateNotices();
        executor.runQueued();
        EXPECT_EQ(window->current, (ScreenRect{12, 300, 200, 80}));
        EXPECT_FALSE(tracker->settlePending()) << "after settling";
        executor.advance(5);
        EXPECT_EQ(settings->saves, 1);

        // Re-placing after a resize, too.
        window->resizeTo(200, 160);
        window->deliverLateNotices();
        executor.runQueued();
        EXPECT_FALSE(tracker->settlePending()) << "after a resize";
    }
}

TEST_F(OverlayTracker, AWindowGrowingInStepsStaysAtItsAnchorAndSavesNothing) {
    // X11 tells of each frame asked for after later ones were asked for,
    // while the content grows its window step by step.
    storeAnchor(primaryKey, {H::leading, V::bottom, 40, 30});
    openWindow(FakeWindow::Echo::late);
    ASSERT_EQ(window->current, (ScreenRect{40, 30, 200, 80}));
    // Two steps asked for before the first is told of, each time.
    for (const double height : {100.0, 120.0, 140.0, 160.0}) {
        // Each round asks for two sizes but delivers one notice, so the notices fall behind and
        // describe frames that the window has already left. The last size is 160 + 10 = 170, with
        // the bottom edge still at 30.
        window->resizeTo(200, height);
        window->resizeTo(200, height + 10);
        window->deliverLateNotice();
        executor.runQueued();
    }
    window->deliverLateNotices();
    executor.advance(1);
    window->deliverLateNotices();
    executor.advance(1);
    EXPECT_EQ(window->current, (ScreenRect{40, 30, 200, 170}));
    EXPECT_EQ(settings->saves, 0) << "no one dragged it";
    EXPECT_FALSE(tracker->settlePending());
}

// The window was moved but its new anchor is not saved yet, so re-placing it on the old anchor
// would undo the move. The fake keeps the top edge at 380 while growing, hence y = 380 - 400 = -20
// until the settle runs.
TEST_F(OverlayTracker, AResizeWhileASettleIsPendingIsLeftToTheSettle) {
    openWindow();
    window->moveTo(300, 300);
    const auto requests = window->requested.size();
    window->resizeTo(200, 400);
    EXPECT_EQ(window->requested.size(), requests);
    EXPECT_EQ(window->current, (ScreenRect{300, -20, 200, 400}));
    executor.advance(OverlayAnchorTracker::settleDelay);
    // The settle snaps the new size: pulled up into the frame, then to the bottom margin.
    EXPECT_EQ(window->current, (ScreenRect{300, 12, 200, 400}));
    EXPECT_EQ(settings->saves, 1);
}

TEST_F(OverlayTracker, AResizeKeepsTheAnchoredEdgeWithoutSaving) {
    struct Case {
        const char* name;
        std::optional<OverlayAnchor> stored;
        ScreenRect grown;
    };
    // With the top edge held at 563, a height of 160 gives y = 403. In the last row a bottom
    // distance of 500 would put the top at 660, above the visible 575, so y becomes 575 - 160 =
    // 415.
    const std::vector<Case> cases = {
        // Top-anchored grows downwards: the top edge stays at 563.
        {"top-trailing", std::nullopt, {588, 403, 200, 160}},
        // Bottom-anchored grows upwards: the bottom edge stays at 30.
        {"bottom-leading", OverlayAnchor{H::leading, V::bottom, 40, 30}, {40, 30, 200, 160}},
        // Too tall to keep its margin: pushed back inside.
        {"pushed inside", OverlayAnchor{H::leading, V::bottom, 40, 500}, {40, 415, 200, 160}},
    };
    for (const Case& c : cases) {
        tracker.reset();
        settings = std::make_shared<Fakes::CountingSettings>();
        if (c.stored) storeAnchor(primaryKey, *c.stored);
        const int saves = settings->saves;
        openWindow();
        window->resizeTo(200, 160);
        executor.runQueued();
        EXPECT_EQ(window->current, c.grown) << c.name;
        EXPECT_EQ(settings->saves, saves) << c.name;
        EXPECT_FALSE(tracker->settlePending()) << c.name;
    }
}

// The timer was armed before the tracker went away, so its callback must neither save nor ask the
// window for a move. The window is no longer watched either.
TEST_F(OverlayTracker, ADestroyedTrackerWithAPendingSettleRunsNothing) {
    openWindow();
    window->moveTo(31, 300);
    ASSERT_TRUE(tracker->settlePending());
    const auto requests = window->requested.size();
    tracker.reset();
    EXPECT_FALSE(window->watched());
    executor.advance(1);
    EXPECT_EQ(settings->saves, 0);
    EXPECT_EQ(window->requested.size(), requests);
}

TEST_F(OverlayTracker, OnWaylandNothingIsRestoredOrSaved) {
    for (const char* platform : {"wayland", "wayland-egl"}) {
        SCOPED_TRACE(platform);
        // Made before the window is opened, since opening would otherwise build a tracker for the
        // default platform, which does place windows.
        makeTracker(platform);
        openWindow();
        EXPECT_TRUE(window->requested.empty());
        window->moveTo(31, 300);
        executor.advance(1);
        window->resizeTo(200, 160);
        executor.advance(1);
        EXPECT_TRUE(window->requested.empty());
        EXPECT_EQ(settings->saves, 0);
        EXPECT_EQ(executor.timerCount(), 0u);
    }
    EXPECT_TRUE(OverlayAnchorTracker::placesWindows("xcb"));
    EXPECT_TRUE(OverlayAnchorTracker::placesWindows("offscreen"));
}

// The value turns the upward y into one measured down from the primary display's top at 600: a
// visible top of 575 gives 25, and the wide display's top of 1080 gives -480.
TEST_F(OverlayTracker, TheAutomationValueIsTheWindowsVisibleFrameFromThePrimaryTopLeft) {
    openWindow();
    EXPECT_EQ(tracker->automationDisplayValue(), "0,25,800,575");
    window->on = Fakes::wideDisplay;
    EXPECT_EQ(tracker->automationDisplayValue(), "800,-480,1920,1080");
    window->on.reset();
    displays->main = Fakes::wideDisplay;
    EXPECT_EQ(tracker->automationDisplayValue(), "800,-480,1920,1080") << "the main display";
    // The main display is still known here, but without a primary one there is no corner to
    // measure from.
    displays->primary.reset();
    EXPECT_EQ(tracker->automationDisplayValue(), "");
}

}  // namespace
}  // namespace OrvoUI::Surfaces
