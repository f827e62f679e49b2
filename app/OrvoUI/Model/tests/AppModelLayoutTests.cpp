// The main window's layout on the application model: the sidebar per width
// class, panel widths and their keys, inspectors, the interface scale and the
// transcript's scroll and reveal requests.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using LayoutTopic = AppModelTopic;

namespace {

// This and the next screen show the same meeting and differ only in the tab. On the summary the
// transcript is an extra beside the text and cannot be scrolled by request; on the transcript tab
// it can.
const Screen summaryScreen = Screen::detail("a", DetailTab::summary);
const Screen transcriptScreen = Screen::detail("a", DetailTab::transcript);
const Screen liveScreen{Screen::Kind::live};
const Screen homeScreen{Screen::Kind::home};

}  // namespace

// Two inputs compete, and the width class decides which one counts. In xs and s the overlay flag
// alone chooses between full and hidden. From m upwards the override wins and the overlay is
// ignored; with no override m shows the rail, l and xl the full sidebar.
TEST(AppModelLayout, SidebarModeFollowsTheClassTheOverlayAndTheOverride) {
    using M = SidebarMode;
    struct Case {
        SizeClass sizeClass;
        bool overlay;
        // With no override, then with full, rail and hidden chosen.
        std::array<SidebarMode, 4> modes;
    };
    const Case cases[] = {
        {SizeClass::xs, false, {M::hidden, M::hidden, M::hidden, M::hidden}},
        {SizeClass::xs, true, {M::full, M::full, M::full, M::full}},
        {SizeClass::s, false, {M::hidden, M::hidden, M::hidden, M::hidden}},
        {SizeClass::s, true, {M::full, M::full, M::full, M::full}},
        {SizeClass::m, false, {M::rail, M::full, M::rail, M::hidden}},
        {SizeClass::m, true, {M::rail, M::full, M::rail, M::hidden}},
        {SizeClass::l, false, {M::full, M::full, M::rail, M::hidden}},
        {SizeClass::l, true, {M::full, M::full, M::rail, M::hidden}},
        {SizeClass::xl, false, {M::full, M::full, M::rail, M::hidden}},
        {SizeClass::xl, true, {M::full, M::full, M::rail, M::hidden}},
    };
    // Same order as the four entries of modes, since one index reads both. A change of order here
    // needs the same change in the table.
    const std::optional<SidebarMode> overrides[] = {std::nullopt, M::full, M::rail, M::hidden};
    // One model serves all the cases, which works because each pass stages both the overlay and
    // the override before it reads the mode.
    AppModelTesting rig;
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < std::size(overrides); ++i) {
            SCOPED_TRACE(std::string(label(c.sizeClass)) + (c.overlay ? " floating " : " ") +
                         std::to_string(i));
            Staging::set(layoutOf(*rig).sidebarOverlay, c.overlay);
            Staging::set(layoutOf(*rig).sidebarOverride, overrides[i]);
            EXPECT_EQ(layoutOf(*rig).sidebarMode(c.sizeClass), c.modes[i]);
        }
    }
}

TEST(AppModelLayout, TheToggleFloatsTheNarrowSidebarAndMovesTheWideOneBetweenFullAndRail) {
    AppModelTesting rig;
    AppModel& m = *rig;
    // An override is staged first to show that the narrow toggle neither uses nor changes it.
    Staging::set(layoutOf(m).sidebarOverride, SidebarMode::full);
    layoutOf(m).toggleSidebar(SizeClass::s);
    EXPECT_TRUE(layoutOf(m).sidebarOverlay.get());
    EXPECT_EQ(layoutOf(m).sidebarMode(SizeClass::s), SidebarMode::full);
    EXPECT_EQ(layoutOf(m).sidebarOverride.get(), SidebarMode::full);  // untouched
    // The overlay flag is shared by both narrow classes: opened in s, it is closed by a toggle in
    // xs.
    layoutOf(m).toggleSidebar(SizeClass::xs);
    EXPECT_FALSE(layoutOf(m).sidebarOverlay.get());

    struct Case {
        SizeClass sizeClass;
        std::optional<SidebarMode> before;
        SidebarMode after;
    };
    // The toggle starts from the mode now shown, not from the stored override: full becomes rail,
    // anything else becomes full. With no override m shows the rail and goes to full, while l
    // shows full and goes to rail.
    const Case cases[] = {
        {SizeClass::m, std::nullopt, SidebarMode::full},  // rail by default
        {SizeClass::m, SidebarMode::full, SidebarMode::rail},
        {SizeClass::m, SidebarMode::hidden, SidebarMode::full},
        {SizeClass::l, std::nullopt, SidebarMode::rail},
        {SizeClass::xl, SidebarMode::rail, SidebarMode::full},
    };
    for (const Case& c : cases) {
        Staging::set(layoutOf(m).sidebarOverride, c.before);
        layoutOf(m).toggleSidebar(c.sizeClass);
        EXPECT_EQ(layoutOf(m).sidebarOverride.get(), c.after) << label(c.sizeClass);
        EXPECT_FALSE(layoutOf(m).sidebarOverlay.get());
    }

    // An override chosen in one wide class holds in the others.
    Staging::set(layoutOf(m).sidebarOverride, std::nullopt);
    // The full sidebar of xl turns into a stored rail. There is one override for all wide classes,
    // so l, full by default, now shows the rail too.
    layoutOf(m).toggleSidebar(SizeClass::xl);
    EXPECT_EQ(layoutOf(m).sidebarMode(SizeClass::l), SidebarMode::rail);
    EXPECT_EQ(layoutOf(m).sidebarMode(SizeClass::m), SidebarMode::rail);

    // Collapsing the sidebar is its toggle.
    layoutOf(m).collapsePanel(Panel::sidebar, SizeClass::l);
    // The sidebar was showing the rail, so this call widens it to full. Collapsing it does not
    // force a smaller mode, as it is the same switch as the toggle.
    EXPECT_EQ(layoutOf(m).sidebarOverride.get(), SidebarMode::full);
}

TEST(AppModelLayout, PanelsHaveDefaultWidthsRangesAndKeysPerClass) {
    struct Case {
        Panel panel;
        std::array<double, 5> widths;  // xs ... xl
        ClosedRange range;
    };
    const Case cases[] = {
        {Panel::sidebar, {220, 220, 220, 220, 220}, {180, 320}},
        {Panel::liveInspector, {300, 300, 300, 340, 380}, {260, 560}},
        {Panel::transcriptInspector, {360, 360, 360, 360, 420}, {260, 560}},
        {Panel::askSources, {300, 300, 300, 300, 300}, {260, 560}},
    };
    // Stops the test when a panel is added without a row here, so a new panel cannot go unchecked.
    ASSERT_EQ(std::size(cases), allCases<Panel>().size());
    AppModelTesting rig;
    for (const Case& c : cases) {
        for (SizeClass sizeClass : allSizeClasses) {
            // The class's raw value is the index into widths, which holds only while the raw
            // values run from 0 for xs to 4 for xl.
            EXPECT_EQ(defaultWidth(c.panel, sizeClass), c.widths[rawValue(sizeClass)])
                << rawValue(c.panel) << " " << label(sizeClass);
            // Nothing is stored yet, so the model's width has to fall back to the default of the
            // panel and class.
            EXPECT_EQ(layoutOf(*rig).panelWidth(c.panel, sizeClass), c.widths[rawValue(sizeClass)]);
        }
        EXPECT_EQ(range(c.panel), c.range);
    }
    // The key joins the panel's raw name and the class label with a dot. Stored widths are found
    // by this text, so renaming a panel or relabelling a class would leave them unread.
    EXPECT_EQ(key(Panel::sidebar, SizeClass::m), "sidebar.M");
    EXPECT_EQ(key(Panel::transcriptInspector, SizeClass::xl), "transcriptInspector.XL");
    EXPECT_EQ(key(Panel::askSources, SizeClass::xs), "askSources.XS");
}

TEST(AppModelLayout, WidthsAreClampedAndRoundedAndOnlyAFinishedDragIsStored) {
    AppModelTesting rig;
    AppModel& m = *rig;
    std::vector<std::map<std::string, double>> told;
    hooksOf(m).onPanelWidthsChange = [&](const std::map<std::string, double>& widths) {
        told.push_back(widths);
    };
    ContractKit::ChangeCounter<AppModel> changes(m);
    struct Case {
        double width;
        double stored;
    };
    // 500 and 100 are held to the sidebar's range of 180 to 320. Within it widths go to whole
    // numbers: 250.5 becomes 251, 250.49 becomes 250.
    const Case cases[] = {{500, 320}, {100, 180}, {250.5, 251}, {250.49, 250}, {-1e9, 180}};
    for (const Case& c : cases) {
        // The last argument says whether the drag has finished. While it is false the model takes
        // the width and announces it, so the panel follows the pointer, but the hook is not told.
        layoutOf(m).setPanelWidth(Panel::sidebar, SizeClass::m, c.width, false);
        EXPECT_EQ(layoutOf(m).panelWidths.get().at("sidebar.M"), c.stored) << c.width;
        EXPECT_EQ(layoutOf(m).panelWidth(Panel::sidebar, SizeClass::m), c.stored);
    }
    EXPECT_EQ(changes.of(AppModelLayoutTopic::panelWidths), std::size(cases));
    EXPECT_TRUE(told.empty());
    // Each class keeps its own width.
    EXPECT_EQ(layoutOf(m).panelWidth(Panel::sidebar, SizeClass::l), 220);

    layoutOf(m).setPanelWidth(Panel::liveInspector, SizeClass::xl, 400, true);
    ASSERT_EQ(told.size(), 1u);
    // The hook gets the whole map, not just the changed panel. The sidebar's 180 comes along from
    // the last unfinished drag, which had not been told until now.
    EXPECT_EQ(told[0],
              (std::map<std::string, double>{{"sidebar.M", 180}, {"liveInspector.XL", 400}}));

    // A width that is no number is dropped: nothing stored, told or announced.
    changes.reset();
    // Infinity is not clamped to the limit of 560 but dropped like NaN, so the 400 set before
    // stays, and even a finished drag tells the hook nothing.
    for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        layoutOf(m).setPanelWidth(Panel::liveInspector, SizeClass::xl, odd, true);
    }
    EXPECT_EQ(layoutOf(m).panelWidth(Panel::liveInspector, SizeClass::xl), 400);
    EXPECT_EQ(changes.total(), 0u);
    EXPECT_EQ(told.size(), 1u);
}

// The widths are staged straight into the map, past the clamping in setPanelWidth, as restored
// values would be. Reading has to hold them to the range itself: 700 gives 560, -50 gives 180, and
// NaN, which cannot be clamped, gives the default of 220.
TEST(AppModelLayout, ARestoredWidthIsReadBackWithinItsRange) {
    AppModelTesting rig;
    Staging::set(layoutOf(*rig).panelWidths,
                 std::map<std::string, double>{{"transcriptInspector.L", 700},
                                               {"sidebar.M", 1000},
                                               {"sidebar.L", -50},
                                               {"sidebar.XL", std::nan("")},
                                               {"askSources.M", 301.5}});
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::transcriptInspector, SizeClass::l), 560);
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::transcriptInspector, SizeClass::m), 360);
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::sidebar, SizeClass::m), 320);
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::sidebar, SizeClass::l), 180);
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::sidebar, SizeClass::xl), 220);
    // Within range a stored width is read as stored.
    EXPECT_EQ(layoutOf(*rig).panelWidth(Panel::askSources, SizeClass::m), 301.5);
    // The stored values themselves stay until a resize replaces them.
    EXPECT_EQ(layoutOf(*rig).panelWidths.get().at("sidebar.M"), 1000);
}

TEST(AppModelLayout, TheScaleMovesInTenthsWithinItsBounds) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        double scale;
        double step;
        double after;
        int percent;
    };
    // The step is added, then the result is held to 0.8 to 1.3: 1.25 and 0.1 end at 1.3, and 1.0
    // with -5 ends at 0.8. A step that is not finite leaves the scale alone. A scale that is no
    // number counts as 1.0, so 0.1 takes it to 1.1.
    const Case cases[] = {
        {"at the top", 1.3, 0.1, 1.3, 130},
        {"up", 1.0, 0.1, 1.1, 110},
        {"down", 1.0, -0.1, 0.9, 90},
        {"a restored quarter", 1.25, 0.1, 1.3, 130},
        {"at the bottom", 0.8, -0.1, 0.8, 80},
        {"a restored scale beyond the top", 2.0, -0.1, 1.3, 130},
        {"a large step", 1.0, -5, 0.8, 80},
        {"no step", 1.2, nan, 1.2, 120},
        {"an infinite step", 1.2, std::numeric_limits<double>::infinity(), 1.2, 120},
        {"no scale", nan, 0.1, 1.1, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppModelTesting rig;
        AppModel& m = *rig;
        Staging::set(layoutOf(m).uiScale, c.scale);
        std::vector<double> told;
        // Installed after the scale is staged, so the list holds only what adjustUIScale tells.
        hooksOf(m).onUIScaleChange = [&](double value) { told.push_back(value); };
        layoutOf(m).adjustUIScale(c.step);
        // An exact comparison of doubles: the result must equal the written tenth, with no
        // remainder left over from the addition.
        EXPECT_EQ(layoutOf(m).uiScale.get(), c.after);
        EXPECT_EQ(layoutOf(m).uiScalePercent(), c.percent);
        // NaN equals nothing, not even itself, so the case without a scale counts as changed and
        // the hook must be told 1.1. At either bound the value stays the same and the hook hears
        // nothing.
        const bool changed = !(c.scale == c.after);
        EXPECT_EQ(told, changed ? std::vector<double>{c.after} : std::vector<double>{});
    }
}

TEST(AppModelLayout, ThePercentOfARestoredScaleIsRoundedAndNeverOverflows) {
    struct Case {
        double scale;
        int percent;
    };
    // 1.125 and 0.625 are exact in binary, so they test true halves: 112.5 gives 113 and 62.5
    // gives 63. The huge scales must be limited before the conversion, because turning a double
    // outside the range of int into an int is undefined in C++. NaN reads as 100 percent.
    const Case cases[] = {
        {1.125, 113},
        {0.625, 63},
        {std::nan(""), 100},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
    };
    AppModelTesting rig;
    for (const Case& c : cases) {
        Staging::set(layoutOf(*rig).uiScale, c.scale);
        EXPECT_EQ(layoutOf(*rig).uiScalePercent(), c.percent) << c.scale;
    }
}

// Two separate stores stand behind one toggle. On the summary tab it flips
// summaryTranscriptVisible and leaves the set of open inspectors alone; on the other screens it
// adds or removes that screen's panel in the set.
TEST(AppModelLayout, EachScreenHasItsInspector) {
    struct Case {
        Screen screen;
        std::optional<Panel> panel;  // none: the transcript beside the summary
    };
    const Case cases[] = {
        {summaryScreen, std::nullopt},
        {transcriptScreen, Panel::transcriptInspector},
        {Screen::detail("a", DetailTab::info), Panel::transcriptInspector},
        {homeScreen, Panel::transcriptInspector},
        {Screen::people("p1"), Panel::transcriptInspector},
        {liveScreen, Panel::liveInspector},
        {Screen{Screen::Kind::ask}, Panel::askSources},
    };
    // The state a new model starts in, with all three inspectors open. Two toggles must lead back
    // to exactly this set.
    const std::set<Panel> allOpen{Panel::liveInspector, Panel::transcriptInspector,
                                  Panel::askSources};
    for (const Case& c : cases) {
        AppModelTesting rig({.screen = c.screen});
        AppModel& m = *rig;
        ContractKit::ChangeCounter<AppModel> changes(m);
        // At the start the panels are open but the transcript beside the summary is hidden, so the
        // summary is the one screen here that begins with its inspector closed.
        EXPECT_EQ(layoutOf(m).inspectorOpen(), c.panel.has_value());
        layoutOf(m).toggleInspector();
        std::set<Panel> closed = allOpen;
        if (c.panel) closed.erase(*c.panel);
        EXPECT_EQ(layoutOf(m).openInspectors.get(), closed);
        EXPECT_EQ(layoutOf(m).summaryTranscriptVisible.get(), !c.panel);
        EXPECT_EQ(layoutOf(m).inspectorOpen(), !c.panel);
        layoutOf(m).toggleInspector();
        EXPECT_EQ(layoutOf(m).openInspectors.get(), allOpen);
        EXPECT_FALSE(layoutOf(m).summaryTranscriptVisible.get());
        EXPECT_EQ(changes.of(AppModelLayoutTopic::openInspectors), c.panel ? 2u : 0u);

        // The set announces even when opening what is open.
        layoutOf(m).setInspectorOpen(true);
        // The two toggles made 2 announcements and reopening adds a third. On the summary the
        // count stays 0, because setting it there does not touch the set.
        EXPECT_EQ(changes.of(AppModelLayoutTopic::openInspectors), c.panel ? 3u : 0u);
    }
}

TEST(AppModelLayout, CollapsingTheTranscriptInspectorAlsoHidesItBesideTheSummary) {
    AppModelTesting rig;
    AppModel& m = *rig;
    // Staged as visible so that the collapse has something to hide; a new model starts with it
    // hidden.
    Staging::set(layoutOf(m).summaryTranscriptVisible, true);
    layoutOf(m).collapsePanel(Panel::transcriptInspector, SizeClass::m);
    EXPECT_FALSE(layoutOf(m).summaryTranscriptVisible.get());
    EXPECT_EQ(layoutOf(m).openInspectors.get(),
              (std::set<Panel>{Panel::liveInspector, Panel::askSources}));

    // Made visible once more to show the other side: collapsing the remaining two panels empties
    // the set but leaves the transcript beside the summary.
    Staging::set(layoutOf(m).summaryTranscriptVisible, true);
    layoutOf(m).collapsePanel(Panel::askSources, SizeClass::m);
    layoutOf(m).collapsePanel(Panel::liveInspector, SizeClass::m);
    EXPECT_TRUE(layoutOf(m).openInspectors.get().empty());
    EXPECT_TRUE(layoutOf(m).summaryTranscriptVisible.get());
}

TEST(AppModelLayout, ScrollRequestsNeedATranscriptAndEachGetsANewToken) {
    AppModelTesting rig;
    AppModel& m = *rig;
    ContractKit::ChangeCounter<AppModel> changes(m);
    // Refused requests must not use up a token either. The count stays 0 after three of them, so
    // the first accepted one below gets 1.
    for (const Screen& away : {homeScreen, summaryScreen, Screen{Screen::Kind::ask}}) {
        navigationOf(m).go(away);
        EXPECT_FALSE(layoutOf(m).canScrollTranscript());
        layoutOf(m).scrollTranscript(ScrollRequest::Edge::bottom);
    }
    EXPECT_EQ(layoutOf(m).scrollRequest.get(), std::nullopt);
    EXPECT_EQ(AppModelTesting::scrollRequestCount(m), 0);
    EXPECT_EQ(changes.of(AppModelLayoutTopic::scrollRequest), 0u);

    navigationOf(m).go(liveScreen);
    ASSERT_TRUE(layoutOf(m).canScrollTranscript());
    layoutOf(m).scrollTranscript(ScrollRequest::Edge::bottom);
    EXPECT_EQ(layoutOf(m).scrollRequest.get(), (ScrollRequest{ScrollRequest::Edge::bottom, 1}));
    // The same edge again. The new token alone makes this request differ from the last, so a
    // second jump to the bottom can still be noticed as a change.
    layoutOf(m).scrollTranscript(ScrollRequest::Edge::bottom);
    EXPECT_EQ(layoutOf(m).scrollRequest.get(), (ScrollRequest{ScrollRequest::Edge::bottom, 2}));
    EXPECT_EQ(changes.of(AppModelLayoutTopic::scrollRequest), 2u);

    navigationOf(m).go(transcriptScreen);
    ASSERT_TRUE(layoutOf(m).canScrollTranscript());
    // The count belongs to the model and not to the screen: after two requests on the live screen
    // the transcript tab continues with 3.
    layoutOf(m).scrollTranscript(ScrollRequest::Edge::top);
    EXPECT_EQ(layoutOf(m).scrollRequest.get(), (ScrollRequest{ScrollRequest::Edge::top, 3}));
    EXPECT_EQ(AppModelTesting::scrollRequestCount(m), 3);
}

TEST(AppModelLayout, RevealsWorkAnywhereWithConsecutiveTokens) {
    AppModelTesting rig;
    AppModel& m = *rig;
    ContractKit::ChangeCounter<AppModel> changes(m);
    // No screen is chosen first, unlike for scrolling: the request is kept whatever is on show.
    layoutOf(m).revealTranscriptLine("x");
    // Has to stop the test on failure, since the lines below look inside the optional.
    ASSERT_TRUE(layoutOf(m).transcriptReveal.get().has_value());
    EXPECT_EQ(layoutOf(m).transcriptReveal.get()->lineID, "x");
    EXPECT_EQ(layoutOf(m).transcriptReveal.get()->token, 1);
    // Asking for the same line again still gives a new token and a second announcement, so a line
    // can be revealed once more after the reader has moved away.
    layoutOf(m).revealTranscriptLine("x");
    EXPECT_EQ(layoutOf(m).transcriptReveal.get()->lineID, "x");
    EXPECT_EQ(layoutOf(m).transcriptReveal.get()->token, 2);
    EXPECT_EQ(AppModelTesting::transcriptRevealCount(m), 2);
    EXPECT_EQ(changes.of(AppModelLayoutTopic::transcriptReveal), 2u);
}
