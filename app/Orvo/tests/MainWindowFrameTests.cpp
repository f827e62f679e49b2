/*
 * Checks how the main window's frame is stored as text, where a launch opens the window, and when
 * a live window's frame is written. The first tests need no window: they encode, decode and load
 * values, then feed saved frames and screen areas to openingMainWindowFrame. The keeper tests
 * move, maximize and hide a real QWindow and read the result back from in-memory settings. Some of
 * them use openingMainWindowFrame as the expected value, so its own table of numbers is what they
 * rest on.
 */
#include "Orvo/MainWindowFrame.h"

#include "OrvoUI/Testing/QmlHarness.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace Orvo {
namespace {

TEST(SavedMainWindow, ReadsBackWhatItWritesAndNothingElse) {
    const SavedMainWindow plain{{-1280, 40, 1400, 900}, false};
    EXPECT_EQ(plain.encoded(), "-1280 40 1400 900");
    EXPECT_EQ(SavedMainWindow::decoded(plain.encoded()), plain);
    const SavedMainWindow maximized{{10, 20, 1200, 780}, true};
    EXPECT_EQ(maximized.encoded(), "10 20 1200 780 maximized");
    EXPECT_EQ(SavedMainWindow::decoded(maximized.encoded()), maximized);
    // Refused here are too few numbers, a zero width, a negative height, a fifth number, an
    // unknown word, a fraction, letters, a word run into the last number, and a number too large
    // to hold. Each gives no frame at all, not a partly read one.
    for (const char* text :
         {"", "1 2 3", "1 2 0 4", "1 2 3 -4", "1 2 3 4 5", "1 2 3 4 minimized", "1.5 2 3 4",
          "a b c d", "1 2 3 4maximized", "1 2 3 99999999999999999999"}) {
        EXPECT_EQ(SavedMainWindow::decoded(text), std::nullopt) << text;
    }
}

TEST(SavedMainWindow, AValueThatIsNotAFrameLoadsAsNone) {
    OrvoUI::Model::MemorySettings settings;
    EXPECT_EQ(SavedMainWindow::load(settings), std::nullopt);
    // A value of another type under the same key must read as no frame, and the save below must be
    // able to replace it.
    settings.setInteger(SavedMainWindow::defaultsKey, 3);
    EXPECT_EQ(SavedMainWindow::load(settings), std::nullopt);
    SavedMainWindow{{5, 6, 700, 500}, false}.save(settings);
    // The key is written out here because settings already on disk are found by it: changing it
    // would lose the saved frames.
    EXPECT_EQ(settings.string("OrvoWindowFrame main"), "5 6 700 500");
    EXPECT_EQ(SavedMainWindow::load(settings), (SavedMainWindow{{5, 6, 700, 500}, false}));
}

TEST(MainWindowOpening, GoesBackWhereAScreenStillShowsItAndFitsTheScreen) {
    // A laptop with its panel on top, and a larger monitor to its right.
    const WindowFrame laptop{0, 32, 1920, 1048};
    const WindowFrame monitor{1920, 0, 2560, 1440};
    // Only the size matters for a first launch. On the laptop, x is (1920 - 1200) / 2 = 360 and y
    // is 32 + (1048 - 780) / 2 = 166.
    const WindowFrame preferred{0, 0, 1200, 780};
    struct Case {
        const char* what;
        std::optional<WindowFrame> saved;
        std::vector<WindowFrame> areas;
        // False where the window system gives windows no place: the saved position is then ignored
        // and only the saved size counts.
        bool placeable;
        WindowFrame opens;
        // Wins over the room on the screen. With 500 high and a margin of 24 on both sides 452 are
        // left, yet a minimum of 480 is kept and the window starts at the top margin.
        OrvoUI::Model::LayoutSize minimum{};
        // Space drawn around the content, which the result leaves room for. On a 1400 by 900
        // screen with margins 3, 30, 3, 3 the content starts at 24 + 3 = 27 and 24 + 30 = 54, and
        // its size is 1400 - 48 - 6 = 1346 by 900 - 48 - 33 = 819.
        FrameMargins decoration{};
    };
    // The title bar and borders Qt draws on Wayland.
    const FrameMargins drawn{3, 30, 3, 3};
    // A frame hanging over an edge is pushed back by the least that restores the 24 margin: on the
    // laptop the right limit is 1920 - 24 = 1896, so a width of 1000 moves to x 896, and the
    // bottom limit of 1056 puts a height of 600 at y 456. A frame that shows too little is centred
    // instead: at 1880, 1060 only 40 by 20 of it is on the laptop, so 800 by 600 opens at 560,
    // 256.
    const Case cases[] = {
        {"a first launch fits the primary screen, centred",
         std::nullopt,
         {laptop, monitor},
         true,
         {360, 166, 1200, 780}},
        {"a first launch on a small screen keeps a margin",
         std::nullopt,
         {{0, 0, 1024, 600}},
         true,
         {24, 24, 976, 552}},
        {"left on the monitor",
         WindowFrame{2200, 100, 1400, 900},
         {laptop, monitor},
         true,
         {2200, 100, 1400, 900}},
        // The numbers are the window's content: a frame that has to be cut
        // or moved keeps the margin, so the title bar above it and the
        // border below stay on the screen.
        {"larger than the screen it is on",
         WindowFrame{2000, 100, 3000, 2000},
         {laptop, monitor},
         true,
         {1944, 24, 2512, 1392}},
        {"taller than the screen it is partly on",
         WindowFrame{1500, 50, 1300, 1100},
         {laptop},
         true,
         {596, 56, 1300, 1000}},
        {"hanging off the bottom right",
         WindowFrame{1500, 900, 1000, 600},
         {laptop},
         true,
         {896, 456, 1000, 600}},
        {"its monitor gone",
         WindowFrame{2200, 100, 1400, 900},
         {laptop},
         true,
         {260, 106, 1400, 900}},
        {"its monitor gone, larger than the screen left",
         WindowFrame{2200, 100, 2400, 1300},
         {laptop},
         true,
         {24, 56, 1872, 1000}},
        {"only a corner showing",
         WindowFrame{1880, 1060, 800, 600},
         {laptop},
         true,
         {560, 256, 800, 600}},
        {"no place where the window system gives none",
         WindowFrame{2200, 100, 1400, 900},
         {laptop, monitor},
         false,
         {260, 106, 1400, 900}},
        {"no screen told", WindowFrame{2200, 100, 1400, 900}, {}, true, {0, 0, 1400, 900}},
        // Saved on a screen of twice the density, where the window kept its
        // pixels: it opens at its minimum, still on the screen.
        {"under its minimum at the screen's bottom",
         WindowFrame{100, 620, 700, 440},
         {laptop},
         true,
         {100, 576, 700, 480},
         {420, 480}},
        {"under its minimum, fitting",
         WindowFrame{100, 200, 300, 300},
         {laptop},
         true,
         {100, 200, 420, 480},
         {420, 480}},
        {"a minimum larger than the screen's room",
         WindowFrame{100, 200, 700, 500},
         {{0, 0, 1024, 500}},
         true,
         {100, 24, 700, 480},
         {420, 480}},
        {"a first launch on a screen smaller than the minimum",
         std::nullopt,
         {{0, 0, 400, 400}},
         true,
         {24, 24, 420, 480},
         {420, 480}},
        // Wayland's visible area is the whole screen, panels and all, and
        // the title bar is drawn around the content: the whole window keeps
        // the margin.
        {"as large as the screen, its title bar drawn around it",
         WindowFrame{0, 0, 1400, 900},
         {{0, 0, 1400, 900}},
         false,
         {27, 54, 1346, 819},
         {},
         drawn},
        {"fitting with its title bar drawn around it",
         WindowFrame{2200, 100, 1400, 900},
         {laptop},
         false,
         {260, 120, 1400, 900},
         {},
         drawn},
        {"a first launch, its title bar drawn around it",
         std::nullopt,
         {{0, 0, 1024, 768}},
         false,
         {27, 54, 970, 687},
         {},
         drawn},
        {"a minimum with the title bar larger than the screen's room",
         WindowFrame{100, 200, 700, 500},
         {{0, 0, 1024, 500}},
         false,
         {162, 54, 700, 480},
         {420, 480},
         drawn},
        {"placed, a frame told around it",
         WindowFrame{1500, 900, 1000, 600},
         {laptop},
         true,
         {895, 451, 1000, 600},
         {},
         {1, 20, 1, 5}},
    };
    for (const Case& c : cases) {
        const auto saved = c.saved
                               ? std::optional<SavedMainWindow>(SavedMainWindow{*c.saved, false})
                               : std::nullopt;
        EXPECT_EQ(
            openingMainWindowFrame(saved, preferred, c.areas, c.placeable, c.minimum, c.decoration),
            c.opens)
            << c.what;
    }
}

// A shown window with a keeper on it and settings in memory. Members are built in the order
// declared and destroyed in reverse, so the application exists before the QWindow and outlives it.
struct KeptWindow {
    OrvoUI::Testing::QmlHarness harness;  // the application, first
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    QWindow window;
    MainWindowFrameKeeper* keeper = nullptr;

    explicit KeptWindow(bool placeable = true) {
        window.setGeometry(100, 120, 900, 700);
        window.show();
        // The keeper is attached only once the window is exposed, so that the first show is over
        // before it starts to watch.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        keeper = new MainWindowFrameKeeper(&window, settings, placeable);
    }
    std::optional<SavedMainWindow> saved() const { return SavedMainWindow::load(*settings); }
};

TEST(MainWindowFrameKeeper, WritesOnceTheWindowIsHiddenAndNotBeforeAChange) {
    KeptWindow kept;
    // A flush with nothing changed must leave the settings untouched; otherwise merely opening the
    // window would store a frame.
    kept.keeper->flush();
    EXPECT_EQ(kept.saved(), std::nullopt) << "nothing changed yet";
    kept.window.setGeometry(140, 160, 1000, 720);
    kept.harness.settle();
    EXPECT_EQ(kept.saved(), std::nullopt) << "a drag or resize writes once it rests";
    kept.window.hide();
    EXPECT_EQ(kept.saved(), (SavedMainWindow{{140, 160, 1000, 720}, false}));
}

TEST(MainWindowFrameKeeper, AMaximizedWindowKeepsTheFrameToComeBackTo) {
    KeptWindow kept;
    kept.window.setGeometry(140, 160, 1000, 720);
    kept.harness.settle();
    // Stores the normal frame first, which the maximized one must not overwrite below.
    kept.keeper->flush();  // as after a rest
    kept.window.showMaximized();
    // The window system may apply the state later, so this waits for it; hiding earlier could save
    // a window that is not yet maximized.
    QTRY_COMPARE(kept.window.visibility(), QWindow::Maximized);
    kept.window.hide();
    const auto saved = kept.saved();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->maximized);
    EXPECT_EQ(saved->frame, (WindowFrame{140, 160, 1000, 720}));
}

TEST(MainWindowFrameKeeper, WhereNoPlaceIsToldOnlyTheSizeIsKept) {
    KeptWindow kept(false);
    // Stored after the keeper was made, as an earlier session that knew its place would have left
    // it. The expected value below takes 300, 200 from here and 1000 by 720 from the window.
    SavedMainWindow{{300, 200, 800, 600}, false}.save(*kept.settings);
    kept.window.setGeometry(140, 160, 1000, 720);
    kept.harness.settle();
    kept.window.hide();
    EXPECT_EQ(kept.saved(), (SavedMainWindow{{300, 200, 1000, 720}, false}));
}

// A desktop's X11 session reads what its Wayland session wrote: without an
// earlier place the window opens there as a first window of its size would,
// not in the screen's corner under its own title bar.
TEST(MainWindowFrameKeeper, ASizeKeptWithoutAPlaceOpensWhereAFirstWindowWould) {
    KeptWindow kept(false);
    kept.window.setGeometry(140, 160, 500, 400);
    kept.harness.settle();
    kept.window.hide();
    const auto saved = kept.saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->frame.width, 500);
    EXPECT_EQ(saved->frame.height, 400);
    const auto areas = visibleScreenAreas();
    ASSERT_FALSE(areas.empty());
    // The saved size is passed as the preferred one, which gives the place a first window of that
    // size would get. The next call prefers 900 by 680 instead, so the two agree only if the saved
    // size is used and its missing place is noticed.
    const WindowFrame first = openingMainWindowFrame(std::nullopt, saved->frame, areas, true, {});
    EXPECT_EQ(openingMainWindowFrame(saved, {0, 0, 900, 680}, areas, true, {}), first);
    EXPECT_GT(first.y, areas.front().y) << "a title bar above the window stays on the screen";
}

// A monitor unplugged while the window was hidden in the tray: shown again,
// the window comes where a launch would open it, not where that monitor was.
TEST(MainWindowFrameKeeper, AHiddenWindowOffEveryScreenIsFittedBeforeItShowsAgain) {
    // Hides the window before moving it, since the fit under test is the one made for a hidden
    // window, and returns the geometry it ends with.
    const auto moveHiddenAndFit = [](KeptWindow& kept, const WindowFrame& frame) {
        kept.window.hide();
        kept.window.setGeometry(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
        kept.keeper->fitToScreens();
        return windowFrame(kept.window.geometry());
    };
    KeptWindow kept;
    const auto areas = visibleScreenAreas();
    ASSERT_FALSE(areas.empty());
    const WindowFrame& area = areas.front();
    // Starts 400 to the right of the first area's right edge, so no part of it shows there.
    const WindowFrame gone{area.x + area.width + 400, area.y + 100, 500, 400};
    const WindowFrame fitted = moveHiddenAndFit(kept, gone);
    EXPECT_EQ(fitted, openingMainWindowFrame(SavedMainWindow{gone, false}, gone, areas, true, {}));
    EXPECT_GE(fitted.x, area.x);
    EXPECT_LE(fitted.x + fitted.width, area.x + area.width);

    // Only 10 from the left edge, less than the margin of 24: the margin is for frames that have
    // to be cut or moved, and this one already fits.
    const WindowFrame reachable{area.x + 10, area.y + 20, 300, 200};
    EXPECT_EQ(moveHiddenAndFit(kept, reachable), reachable) << "a window a screen shows stays";

    KeptWindow unplaceable(false);
    EXPECT_EQ(moveHiddenAndFit(unplaceable, gone), gone) << "a window system that places itself";
}

}  // namespace
}  // namespace Orvo
