// Navigation on the application model: the history of go, back and forward,
// settings and detail tabs, the sheets, the persisted screen fields, and the
// value types that name screens, sections, tabs and layouts.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using NavTopic = AppModelTopic;

namespace {

// For screens that need nothing beyond their kind. Those with an id or a tab are made by
// Screen::detail and Screen::people.
Screen shownAs(Screen::Kind kind) {
    return Screen{kind};
}

// A history of one screen each way: home was left for meetings, and ask was
// left by going back.
void walkHomeMeetingsAsk(AppModel& model) {
    // Starting at home, the back list grows to home, then to home and meetings. Going back from
    // ask leaves meetings on show, with home in the back list and ask in the forward list.
    navigationOf(model).go(shownAs(Screen::Kind::meetings));
    navigationOf(model).go(shownAs(Screen::Kind::ask));
    navigationOf(model).back();
}

}  // namespace

// Starts on onboarding, not on the rig's usual home, so the first check shows that the given
// screen is used. The other checks pin what a fresh model holds, and a changed default has to be
// changed here as well.
TEST(AppModelNavigation, StartsFromTheInitialValuesOfEveryScreenAndLayoutField) {
    AppModelTesting rig({.screen = shownAs(Screen::Kind::onboarding)});
    AppModel& m = *rig;
    EXPECT_EQ(navigationOf(m).screen.get(), shownAs(Screen::Kind::onboarding));
    EXPECT_TRUE(navigationOf(m).backStack().empty());
    EXPECT_TRUE(navigationOf(m).forwardStack().empty());
    EXPECT_FALSE(navigationOf(m).canGoBack());
    EXPECT_FALSE(navigationOf(m).canGoForward());
    EXPECT_EQ(navigationOf(m).sheet.get(), std::nullopt);
    EXPECT_EQ(navigationOf(m).overlay.get(), std::nullopt);
    EXPECT_EQ(navigationOf(m).settingsTab.get(), SettingsTab::general);
    EXPECT_EQ(speakersOf(m).renamePopoverGroup.get(), std::nullopt);
    EXPECT_EQ(navigationOf(m).liveSegment.get(), 0);
    EXPECT_EQ(navigationOf(m).actionView.get(), ActionView::list);
    EXPECT_FALSE(navigationOf(m).homeEmpty.get());
    EXPECT_FALSE(navigationOf(m).templatePreview.get());
    EXPECT_FALSE(navigationOf(m).splitDetail.get());
    EXPECT_EQ(searchFiltersOf(m), SearchFilters::none());
    // No sample query leaks into a real library.
    EXPECT_EQ(navigationOf(m).searchQuery.get(), "");
    EXPECT_EQ(navigationOf(m).editingTemplate.get(), std::nullopt);
    EXPECT_FALSE(navigationOf(m).permissionDenied.get());
    // An empty hook converts to false: a new model reports to nobody until someone installs a
    // callback.
    EXPECT_FALSE(hooksOf(m).onOnboardingFinished);
    EXPECT_TRUE(navigationOf(m).workspaceExpanded.get());
    EXPECT_FALSE(hooksOf(m).onWorkspaceExpandedChange);
    EXPECT_EQ(navigationOf(m).meetingsLayout.get(), MeetingsLayout::list);
    EXPECT_FALSE(hooksOf(m).onMeetingsLayoutChange);
    EXPECT_EQ(navigationOf(m).currentMeetingID(), std::nullopt);

    EXPECT_EQ(layoutOf(m).sizeClass.get(), SizeClass::m);
    EXPECT_EQ(layoutOf(m).sidebarOverride.get(), std::nullopt);
    EXPECT_FALSE(layoutOf(m).sidebarOverlay.get());
    EXPECT_FALSE(layoutOf(m).summaryTranscriptVisible.get());
    // Three panels start open although no widths are stored, so being open does not depend on an
    // entry in the width map.
    EXPECT_EQ(
        layoutOf(m).openInspectors.get(),
        (std::set<Panel>{Panel::liveInspector, Panel::transcriptInspector, Panel::askSources}));
    EXPECT_TRUE(layoutOf(m).panelWidths.get().empty());
    EXPECT_FALSE(hooksOf(m).onPanelWidthsChange);
    // The scale is a factor and the percentage is derived from it, so 1.0 reads as 100.
    EXPECT_EQ(layoutOf(m).uiScale.get(), 1.0);
    EXPECT_EQ(layoutOf(m).uiScalePercent(), 100);
    EXPECT_FALSE(hooksOf(m).onUIScaleChange);
    EXPECT_EQ(layoutOf(m).transcriptViewport.get(), std::nullopt);
    EXPECT_FALSE(layoutOf(m).transcriptReveal.get().has_value());
    EXPECT_EQ(AppModelTesting::transcriptRevealCount(m), 0);
    EXPECT_EQ(layoutOf(m).scrollRequest.get(), std::nullopt);
    EXPECT_EQ(AppModelTesting::scrollRequestCount(m), 0);

    // The keys are spelled out so that renaming one fails here. A value saved under the old key
    // would not be found under a new one.
    EXPECT_EQ(AppModelNavigation::workspaceExpandedKey, "OrvoSidebarWorkspaceExpanded");
    EXPECT_EQ(AppModelNavigation::meetingsLayoutKey, "OrvoMeetingsLayout");
    EXPECT_EQ(AppModelLayout::uiScaleKey, "OrvoUIScale");
    EXPECT_EQ(AppModelLayout::panelWidthsKey, "OrvoPanelWidths");
    EXPECT_EQ(AppModelLayout::uiScaleMinimum, 0.8);
    EXPECT_EQ(AppModelLayout::uiScaleMaximum, 1.3);
    EXPECT_EQ(AppModelLayout::uiScaleStep, 0.1);
}

// Each row builds a model, prepares its history, performs one act and compares the screen, both
// lists and the floating parts. A new kind of move needs only a new row.
TEST(AppModelNavigation, HistoryScenarios) {
    const Screen home = shownAs(Screen::Kind::home);
    const Screen meetings = shownAs(Screen::Kind::meetings);
    const Screen ask = shownAs(Screen::Kind::ask);
    const Screen settings = shownAs(Screen::Kind::settings);
    const Screen summaryOfA = Screen::detail("a", DetailTab::summary);
    const Screen transcriptOfA = Screen::detail("a", DetailTab::transcript);
    struct Case {
        const char* what;
        Screen start;
        // Runs before the overlay and the popover are noted, so whatever it does to them counts as
        // the starting point and not as an effect of the act.
        std::function<void(AppModel&)> before;  // history and state to begin with
        std::function<void(AppModel&)> act;
        Screen screen;
        // Oldest first: the last element is the screen that back would show next.
        std::vector<Screen> back;
        // Also read from its end: after going back from ask and then from meetings it holds ask,
        // meetings, and forward shows meetings first.
        std::vector<Screen> forward;
        // True means that both are as they were before the act, whatever that was; false means
        // that both are closed afterwards.
        bool overlayAndPopoverKept;
    };
    const auto none = [](AppModel&) {};
    // The walk comes first because going to another screen closes the overlay and the popover.
    // Staged before it, they would be gone by the time the act runs.
    const auto floating = [&](AppModel& m) {
        walkHomeMeetingsAsk(m);
        Staging::set(layoutOf(m).sidebarOverlay, true);
        Staging::set(speakersOf(m).renamePopoverGroup, "t.l1");
    };
    // Going to a different screen records the one left behind, drops the forward list and closes
    // the floating parts. Going to the shown screen, moving back or forward and switching a tab in
    // place leave the floating parts alone. Closing settings acts like back, falls back to home
    // when there is no history, and does nothing on other screens.
    const Case cases[] = {
        {"go to the shown screen",
         home,
         floating,
         [&](AppModel& m) { navigationOf(m).go(meetings); },
         meetings,
         {home},
         {ask},
         true},
        {"go elsewhere",
         home,
         floating,
         [&](AppModel& m) { navigationOf(m).go(ask); },
         ask,
         {home, meetings},
         {},
         false},
        {"back",
         home,
         floating,
         [](AppModel& m) { navigationOf(m).back(); },
         home,
         {},
         {ask, meetings},
         true},
        {"forward",
         home,
         floating,
         [](AppModel& m) { navigationOf(m).forward(); },
         ask,
         {home, meetings},
         {},
         true},
        {"another tab is another screen",
         summaryOfA,
         none,
         [&](AppModel& m) { navigationOf(m).go(transcriptOfA); },
         transcriptOfA,
         {summaryOfA},
         {},
         false},
        {"the tab switched in place",
         summaryOfA,
         none,
         [](AppModel& m) { navigationOf(m).setDetailTab(DetailTab::transcript); },
         transcriptOfA,
         {},
         {},
         true},
        {"a tab away from a meeting",
         home,
         none,
         [](AppModel& m) { navigationOf(m).setDetailTab(DetailTab::chat); },
         home,
         {},
         {},
         true},
        {"back with no history",
         home,
         [](AppModel& m) {
             // The walk ends on meetings with home behind it. One more step back shows home and
             // leaves the back list empty, so the act that follows has nothing to pop and the
             // forward list stays at ask, meetings.
             walkHomeMeetingsAsk(m);
             navigationOf(m).back();
         },
         [](AppModel& m) { navigationOf(m).back(); },
         home,
         {},
         {ask, meetings},
         true},
        {"forward with no history",
         ask,
         none,
         [](AppModel& m) { navigationOf(m).forward(); },
         ask,
         {},
         {},
         true},
        {"ask, back, forward",
         meetings,
         [&](AppModel& m) { navigationOf(m).go(home); },
         [&](AppModel& m) {
             // Going to ask makes the back list meetings, home. Back shows home again and puts ask
             // in the forward list; forward takes it out and restores the back list, so the pair
             // cancels out.
             navigationOf(m).go(ask);
             navigationOf(m).back();
             navigationOf(m).forward();
         },
         ask,
         {meetings, home},
         {},
         false},
        {"close settings away from it",
         home,
         floating,
         [](AppModel& m) { navigationOf(m).closeSettings(); },
         meetings,
         {home},
         {ask},
         true},
        {"close settings with no history",
         settings,
         none,
         [](AppModel& m) { navigationOf(m).closeSettings(); },
         home,
         {},
         {},
         true},
        {"close settings goes back, and forward reopens",
         meetings,
         [](AppModel& m) { navigationOf(m).openSettings(std::nullopt); },
         [](AppModel& m) { navigationOf(m).closeSettings(); },
         meetings,
         {},
         {settings},
         true},
        {"open a meeting",
         home,
         none,
         [](AppModel& m) { navigationOf(m).openMeeting("a", DetailTab::summary); },
         summaryOfA,
         {home},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppModelTesting rig({.screen = c.start});
        AppModel& m = *rig;
        c.before(m);
        // Noted after the preparation and before the act, because "kept" is judged against these
        // values and not against fixed ones.
        const bool overlay = layoutOf(m).sidebarOverlay.get();
        const auto popover = speakersOf(m).renamePopoverGroup.get();
        c.act(m);
        EXPECT_EQ(navigationOf(m).screen.get(), c.screen);
        EXPECT_EQ(navigationOf(m).backStack(), c.back);
        EXPECT_EQ(navigationOf(m).forwardStack(), c.forward);
        // The two flags must agree with the lists in each row, since buttons that follow them
        // would otherwise offer a move that leads nowhere.
        EXPECT_EQ(navigationOf(m).canGoBack(), !c.back.empty());
        EXPECT_EQ(navigationOf(m).canGoForward(), !c.forward.empty());
        if (c.overlayAndPopoverKept) {
            EXPECT_EQ(layoutOf(m).sidebarOverlay.get(), overlay);
            EXPECT_EQ(speakersOf(m).renamePopoverGroup.get(), popover);
        } else {
            EXPECT_FALSE(layoutOf(m).sidebarOverlay.get());
            EXPECT_EQ(speakersOf(m).renamePopoverGroup.get(), std::nullopt);
        }
    }
}

// Observers are told per field. A go to the screen already shown touches no field, while a back
// without history leaves the screen alone and still announces the back list once.
TEST(AppModelNavigation, TheShownScreenAnnouncesNothingAndAnEmptyPopStillAnnouncesItsList) {
    AppModelTesting rig;
    ContractKit::ChangeCounter<AppModel> changes(*rig);
    Staging::set(layoutOf(*rig).sidebarOverlay, true);
    // Staging the overlay is a change in itself and has to be dropped from the count. The overlay
    // stays open, so a go that closed it would show up in the total.
    changes.reset();
    navigationOf(*rig).go(shownAs(Screen::Kind::home));
    EXPECT_EQ(changes.total(), 0u);

    navigationOf(*rig).back();
    EXPECT_EQ(changes.of(AppModelNavigationTopic::backStack), 1u);
    EXPECT_EQ(changes.total(), 1u);

    // From here a real move is counted: the screen, the back list and the closing overlay are
    // announced once each.
    changes.reset();
    navigationOf(*rig).go(shownAs(Screen::Kind::ask));
    EXPECT_EQ(changes.of(AppModelNavigationTopic::screen), 1u);
    EXPECT_EQ(changes.of(AppModelNavigationTopic::backStack), 1u);
    EXPECT_EQ(changes.of(AppModelLayoutTopic::sidebarOverlay), 1u);
    EXPECT_EQ(changes.of(AppModelSpeakersTopic::renamePopoverGroup), 0u);  // already none
}

// A request such as editing the title belongs to one visit. The number tells two equal requests
// apart, and what goes into the history is the bare place, so returning there does not ask again.
TEST(AppModelNavigation, ARequestRidesOneNavigationAndTheHistoryKeepsOnlyThePlace) {
    AppModelTesting rig;
    AppModelNavigation& nav = navigationOf(*rig);
    const Screen::Request editTitle{.editTitle = true};
    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    EXPECT_TRUE(nav.screen.get().request.editTitle);
    // Kept for comparison: asking again has to give a larger number, otherwise a view could not
    // tell the second request from the first.
    const std::uint64_t first = nav.screen.get().request.number;
    EXPECT_NE(first, 0u);

    // Asked of the screen on show: a new request in place, nothing else.
    ContractKit::ChangeCounter<AppModel> changes(*rig);
    // The open overlay serves as a detector. A full navigation would close it and announce a
    // second change, so a total of one proves that the request was replaced in place.
    Staging::set(layoutOf(*rig).sidebarOverlay, true);
    changes.reset();
    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    EXPECT_EQ(changes.of(AppModelNavigationTopic::screen), 1u);
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_GT(nav.screen.get().request.number, first);
    changes.reset();
    // Neither call carries a request, and both name the place already shown. They announce nothing
    // and also leave the earlier request standing, as the last check of this block shows.
    nav.go(Screen::detail("a", DetailTab::info));
    nav.setDetailTab(DetailTab::info);
    EXPECT_EQ(changes.total(), 0u) << "the same place asks nothing";
    EXPECT_TRUE(nav.screen.get().request.editTitle);

    // Leaving for another screen is what strips the request: the entry in the back list equals a
    // detail screen made without one.
    nav.go(Screen::people("p1"));
    EXPECT_EQ(nav.backStack().back(), Screen::detail("a", DetailTab::info));
    nav.back();
    EXPECT_EQ(nav.screen.get(), Screen::detail("a", DetailTab::info)) << "asked once only";
    EXPECT_EQ(nav.forwardStack(), std::vector<Screen>{Screen::people("p1")});

    // The screen already shows this meeting and tab, so this only attaches a new request. The
    // switch to the chat tab then drops it, and the result equals a plain chat screen.
    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    nav.setDetailTab(DetailTab::chat);
    EXPECT_EQ(nav.screen.get(), Screen::detail("a", DetailTab::chat)) << "another tab asks nothing";
}

// An empty argument keeps the tab that was last used, here storage, and a given one replaces it.
// In both cases an open sheet is closed, since it would otherwise cover the settings.
TEST(AppModelNavigation, OpeningSettingsKeepsOrSwitchesTheTabAndClosesTheSheet) {
    AppModelTesting rig;
    AppModel& m = *rig;
    Staging::set(navigationOf(m).settingsTab, SettingsTab::storage);
    Staging::set(navigationOf(m).sheet, SheetKind::of(SheetKind::Kind::palette));
    navigationOf(m).openSettings(std::nullopt);
    EXPECT_EQ(navigationOf(m).settingsTab.get(), SettingsTab::storage);
    EXPECT_EQ(navigationOf(m).sheet.get(), std::nullopt);
    EXPECT_EQ(navigationOf(m).screen.get(), shownAs(Screen::Kind::settings));
    EXPECT_EQ(navigationOf(m).backStack(), std::vector<Screen>{shownAs(Screen::Kind::home)});

    Staging::set(navigationOf(m).sheet, SheetKind::of(SheetKind::Kind::signIn));
    // Settings is already on show, so only the tab and the sheet change. The back list still holds
    // just home; a second entry would make closing settings lead back to settings.
    navigationOf(m).openSettings(SettingsTab::models);
    EXPECT_EQ(navigationOf(m).settingsTab.get(), SettingsTab::models);
    EXPECT_EQ(navigationOf(m).sheet.get(), std::nullopt);
    EXPECT_EQ(navigationOf(m).screen.get(), shownAs(Screen::Kind::settings));
    EXPECT_EQ(navigationOf(m).backStack(), std::vector<Screen>{shownAs(Screen::Kind::home)});
}

// A people screen carries an id too, "p1", but it is not a meeting's and must not be reported as
// one.
TEST(AppModelNavigation, TheCurrentMeetingIsTheDetailScreens) {
    AppModelTesting rig;
    EXPECT_EQ(navigationOf(*rig).currentMeetingID(), std::nullopt);
    navigationOf(*rig).openMeeting("m7", DetailTab::info);
    EXPECT_EQ(navigationOf(*rig).currentMeetingID(), "m7");
    navigationOf(*rig).go(Screen::people("p1"));
    EXPECT_EQ(navigationOf(*rig).currentMeetingID(), std::nullopt);
}

// The three steps add one source at a time. With neither source the sheet still opens, without a
// meeting; then the recorded "m2" is used; then the detail screen's "m1" wins although "m2" is
// still recorded.
TEST(AppModelNavigation, TheExportCommandOpensForTheDetailMeetingElseTheRecordedOneElseNone) {
    AppModelTesting rig;
    navigationOf(*rig).openExport();
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::exportMeeting(std::nullopt));
    rig.live->setRecordedMeetingID("m2");
    navigationOf(*rig).openExport();
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::exportMeeting("m2"));
    navigationOf(*rig).openMeeting("m1", DetailTab::info);
    navigationOf(*rig).openExport();
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::exportMeeting("m1"));
    EXPECT_NE(SheetKind::exportMeeting("m1"), SheetKind::exportMeeting("m2"));
}

// Both confirmations follow the same rule, so the loop runs the body once for each factory. The id
// is fixed when the sheet is made and not looked up when it is confirmed, which matters because
// the deletion concerns that meeting.
TEST(AppModelNavigation, DeleteConfirmationsKeepTheMeetingTheyWereOpenedFor) {
    for (const auto make : {&SheetKind::deleteMeeting, &SheetKind::deleteAudio}) {
        AppModelTesting rig;
        AppModel& m = *rig;
        navigationOf(m).openMeeting("a", DetailTab::info);
        const SheetKind forA = make("a");
        const SheetKind forB = make("b");
        EXPECT_NE(forA, forB);
        EXPECT_EQ(forA, make("a"));
        // The same id under another kind is a different sheet, so equality has to compare the kind
        // as well.
        EXPECT_NE(forA, SheetKind::deleteFolder("a"));

        Staging::set(navigationOf(m).sheet, forA);
        // Moving to another meeting neither closes the sheet nor redirects it: it still names "a"
        // while the screen shows "b".
        navigationOf(m).openMeeting("b", DetailTab::info);
        EXPECT_EQ(navigationOf(m).sheet.get(), forA);
        EXPECT_EQ(navigationOf(m).sheet.get()->id, "a");
        EXPECT_EQ(forB.id, "b");
    }
}

// The sheet carries a page number, and the question is answered by kind alone, so pages 0 and 3
// both count. No sheet at all is an ordinary case and gives false.
TEST(AppModelNavigation, TheEndOfMeetingSheetShowsOnEveryPage) {
    struct Case {
        std::optional<SheetKind> sheet;
        bool showing;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {SheetKind::endOfMeeting(0), true},
        {SheetKind::endOfMeeting(3), true},
        {SheetKind::of(SheetKind::Kind::palette), false},
        {SheetKind::deleteMeeting("a"), false},
    };
    for (const Case& c : cases) {
        AppModelTesting rig;
        Staging::set(navigationOf(*rig).sheet, c.sheet);
        EXPECT_EQ(speakersOf(*rig).isShowingEndOfMeeting(), c.showing);
    }
}

// The hooks are installed first and then the fields are set to the values they already have. A
// callback at that point would save a value that nobody changed.
TEST(AppModelNavigation, PersistedFieldsTellTheirCallbackOnlyOfAChange) {
    AppModelTesting rig;
    AppModel& m = *rig;
    std::vector<bool> expanded;
    std::vector<MeetingsLayout> layouts;
    std::vector<double> scales;
    hooksOf(m).onWorkspaceExpandedChange = [&](bool value) { expanded.push_back(value); };
    hooksOf(m).onMeetingsLayoutChange = [&](MeetingsLayout value) { layouts.push_back(value); };
    hooksOf(m).onUIScaleChange = [&](double value) { scales.push_back(value); };

    Staging::set(navigationOf(m).workspaceExpanded, true);
    Staging::set(navigationOf(m).meetingsLayout, MeetingsLayout::list);
    Staging::set(layoutOf(m).uiScale, 1.0);
    EXPECT_TRUE(expanded.empty());
    EXPECT_TRUE(layouts.empty());
    EXPECT_TRUE(scales.empty());

    Staging::set(navigationOf(m).workspaceExpanded, false);
    Staging::set(navigationOf(m).meetingsLayout, MeetingsLayout::cards);
    // The second assignment repeats the first, so just one 1.2 is expected in the list: each value
    // is compared with the current one and not with the initial one.
    Staging::set(layoutOf(m).uiScale, 1.2);
    Staging::set(layoutOf(m).uiScale, 1.2);
    EXPECT_EQ(expanded, std::vector<bool>{false});
    EXPECT_EQ(layouts, std::vector<MeetingsLayout>{MeetingsLayout::cards});
    EXPECT_EQ(scales, std::vector<double>{1.2});
}

// The rows stand in the order of allCases, because the loop pairs them by index. Live and search
// have no digit; the others are numbered 1 to 7 in that order. People is the one section whose
// screen needs an id, and it opens on "me".
TEST(NavigationValues, SectionsHaveTheirLabelsIconsShortcutsAndScreens) {
    struct Case {
        NavSection section;
        std::string_view raw;
        std::string_view label;
        Icon icon;
        std::optional<int> digit;
        Screen screen;
    };
    using K = Screen::Kind;
    const Case cases[] = {
        {NavSection::home, "home", "Home", Icon::home, 1, shownAs(K::home)},
        {NavSection::live, "live", "Live", Icon::recordDot, std::nullopt, shownAs(K::live)},
        {NavSection::meetings, "meetings", "Meetings", Icon::folderOpen, 2, shownAs(K::meetings)},
        {NavSection::actions, "actions", "Action Items", Icon::taskAlt, 3, shownAs(K::actions)},
        {NavSection::ask, "ask", "Ask", Icon::autoAwesome, 4, shownAs(K::ask)},
        {NavSection::templates, "templates", "Templates", Icon::article, 5, shownAs(K::templates)},
        {NavSection::glossary, "glossary", "Glossary", Icon::menuBook, 6, shownAs(K::glossary)},
        {NavSection::people, "people", "People", Icon::group, 7, Screen::people("me")},
        {NavSection::search, "search", "Search", Icon::search, std::nullopt, shownAs(K::search)},
    };
    // A section added without a row stops the test here, which also keeps the index within both
    // lists.
    ASSERT_EQ(std::size(cases), allCases<NavSection>().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allCases<NavSection>()[i], c.section);
        EXPECT_EQ(rawValue(c.section), c.raw);
        EXPECT_EQ(label(c.section), c.label);
        EXPECT_EQ(icon(c.section), c.icon);
        EXPECT_EQ(shortcutDigit(c.section), c.digit);
        EXPECT_EQ(screen(c.section), c.screen);
        // Every section's screen lies in that section.
        EXPECT_EQ(screen(c.section).section(), c.section);
    }
    // The three lists have to be changed together: the sidebar order is the primary list with live
    // put in after home, followed by the workspace list. Search stands in none of them.
    EXPECT_EQ(NavSections::primary, (std::array{NavSection::home, NavSection::meetings,
                                                NavSection::ask, NavSection::actions}));
    EXPECT_EQ(NavSections::workspace,
              (std::array{NavSection::people, NavSection::templates, NavSection::glossary}));
    EXPECT_EQ(NavSections::sidebarOrder,
              (std::array{NavSection::home, NavSection::live, NavSection::meetings, NavSection::ask,
                          NavSection::actions, NavSection::people, NavSection::templates,
                          NavSection::glossary}));
}

// Not each screen is the main one of its section: a meeting's detail belongs to meetings, the
// template editor to templates and onboarding to home. Settings belongs to no section, so callers
// have to cope with an empty result.
TEST(NavigationValues, ScreensBelongToTheirSections) {
    using K = Screen::Kind;
    struct Case {
        Screen screen;
        std::optional<NavSection> section;
    };
    const Case cases[] = {
        {shownAs(K::home), NavSection::home},
        {shownAs(K::live), NavSection::live},
        {shownAs(K::meetings), NavSection::meetings},
        {Screen::detail("a", DetailTab::chat), NavSection::meetings},
        {shownAs(K::search), NavSection::search},
        {shownAs(K::ask), NavSection::ask},
        {shownAs(K::actions), NavSection::actions},
        {Screen::people("p1"), NavSection::people},
        {shownAs(K::templates), NavSection::templates},
        {shownAs(K::templateEditor), NavSection::templates},
        {shownAs(K::glossary), NavSection::glossary},
        {shownAs(K::onboarding), NavSection::home},
        {shownAs(K::settings), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.screen.section(), c.section);

    // The id takes part in equality. Otherwise going from one person or meeting to the next would
    // count as the screen already shown and do nothing.
    EXPECT_NE(Screen::people("p1"), Screen::people("p2"));
    EXPECT_NE(Screen::detail("a", DetailTab::chat), Screen::detail("b", DetailTab::chat));
}

// The second argument of label asks for the compact form. It makes a difference for the actions
// tab alone, "Actions" against "Action Items"; the other rows pin that both forms agree.
TEST(NavigationValues, TabAndLayoutLabels) {
    struct Case {
        DetailTab tab;
        std::string_view compact;
        std::string_view full;
    };
    const Case cases[] = {
        {DetailTab::summary, "Summary", "Summary"},
        {DetailTab::transcript, "Transcript", "Transcript"},
        {DetailTab::actions, "Actions", "Action Items"},
        {DetailTab::chat, "Chat", "Chat"},
        {DetailTab::info, "Info", "Info"},
    };
    ASSERT_EQ(std::size(cases), allCases<DetailTab>().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allCases<DetailTab>()[i], cases[i].tab);
        EXPECT_EQ(label(cases[i].tab, true), cases[i].compact);
        EXPECT_EQ(label(cases[i].tab, false), cases[i].full);
    }
    EXPECT_EQ(label(MeetingsLayout::list), "List");
    EXPECT_EQ(label(MeetingsLayout::cards), "Cards");
    EXPECT_EQ(label(MeetingsLayout::compact), "Compact");
}

// Lookup is exact: a capital letter or a trailing space is enough to find nothing. Text from
// elsewhere has to be brought into the raw form first, and the caller must handle the empty
// result.
TEST(NavigationValues, RawValuesMatchExactly) {
    EXPECT_EQ(fromRawValue<NavSection>("search"), NavSection::search);
    EXPECT_EQ(fromRawValue<NavSection>("Search"), std::nullopt);
    EXPECT_EQ(fromRawValue<NavSection>("search "), std::nullopt);
    EXPECT_EQ(fromRawValue<DetailTab>("transcript"), DetailTab::transcript);
    EXPECT_EQ(fromRawValue<DetailTab>("Transcript"), std::nullopt);
    EXPECT_EQ(fromRawValue<OverlayMode>("standard"), OverlayMode::standard);
    EXPECT_EQ(fromRawValue<OverlayMode>("Standard"), std::nullopt);
    EXPECT_EQ(fromRawValue<ActionView>("board"), ActionView::board);
    EXPECT_EQ(fromRawValue<ActionView>("Board"), std::nullopt);
    EXPECT_EQ(fromRawValue<MeetingsLayout>("cards"), MeetingsLayout::cards);
    EXPECT_EQ(fromRawValue<MeetingsLayout>("Cards"), std::nullopt);
    EXPECT_EQ(fromRawValue<SettingsTab>("models"), SettingsTab::models);
    EXPECT_EQ(fromRawValue<SettingsTab>("Models & Memory"), std::nullopt);

    // These arrays pin the order as well as the spelling, so reordering the cases fails here too.
    EXPECT_EQ(allRawValues<OverlayMode>(),
              (std::array<std::string_view, 3>{"compact", "standard", "ask"}));
    EXPECT_EQ(allRawValues<ActionView>(), (std::array<std::string_view, 2>{"list", "board"}));
    EXPECT_EQ(allRawValues<MeetingsLayout>(),
              (std::array<std::string_view, 3>{"list", "cards", "compact"}));
    // Only the number of tabs is pinned, with two names as samples. Adding or removing a tab means
    // changing this count.
    EXPECT_EQ(allRawValues<SettingsTab>().size(), 14u);
    EXPECT_EQ(rawValue(SettingsTab::general), "general");
    EXPECT_EQ(rawValue(SettingsTab::integrations), "integrations");
}

// The toggle looks for the palette and not for just any sheet: it closes the palette, but an open
// export sheet is replaced by the palette instead of being closed.
TEST(AppModelNavigation, ThePaletteTogglesOnlyItselfAndEachSheetOperationOpensItsSheet) {
    const SheetKind palette = SheetKind::of(SheetKind::Kind::palette);
    const SheetKind exportSheet = SheetKind::of(SheetKind::Kind::export_);
    struct Toggle {
        std::optional<SheetKind> before, after;
    };
    for (const Toggle& c : {Toggle{std::nullopt, palette}, Toggle{palette, std::nullopt},
                            Toggle{exportSheet, palette}}) {
        AppModelTesting rig;
        // With no sheet to begin with, the model is left as it was built, so that row starts from
        // nothing open.
        if (c.before) navigationOf(*rig).openSheet(*c.before);
        navigationOf(*rig).togglePalette();
        EXPECT_EQ(navigationOf(*rig).sheet.get(), c.after);
    }

    AppModelTesting rig;
    // Kept to show that opening a sheet is no navigation: the screen below it stays the same.
    const Screen before = navigationOf(*rig).screen.get();
    navigationOf(*rig).openExport("m2");
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::exportMeeting("m2"));
    EXPECT_EQ(navigationOf(*rig).screen.get(), before);
    // Nothing closes the sheets in between. There is one place for a sheet, and each operation
    // puts its own there in place of the last.
    navigationOf(*rig).requestDeleteMeeting("m1");
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::deleteMeeting("m1"));
    navigationOf(*rig).requestDeleteAudio("m1");
    EXPECT_EQ(navigationOf(*rig).sheet.get(), SheetKind::deleteAudio("m1"));
    // Opening twice leaves the palette open, unlike toggling, which would have closed it the
    // second time.
    navigationOf(*rig).openPalette();
    navigationOf(*rig).openPalette();
    EXPECT_EQ(navigationOf(*rig).sheet.get(), palette);
    navigationOf(*rig).closeSheet();
    EXPECT_EQ(navigationOf(*rig).sheet.get(), std::nullopt);
}

// The steps run on one model and build on each other, so each row's expectations include what the
// earlier rows left behind. The two dialogs are keyed by name and keep separate memories.
TEST(AppModelNavigation, EachDialogOpensWhereItsLastChoiceWasWhileThatFolderLasts) {
    AppModelTesting rig;
    AppModel& m = *rig;
    // Real files and folders are needed, because a remembered folder is only offered while it
    // exists on disk.
    platform::testing::TemporaryFolder tmp("orvo-dialogs");
    tmp.write("docs/a.txt", "a");
    tmp.write("other/b.txt", "b");
    std::filesystem::create_directories(tmp / "docs/sub");
    std::filesystem::create_directories(tmp / "gone");
    using Folder = std::optional<std::filesystem::path>;
    // Each step chooses in one dialog, then looks where both dialogs open.
    struct Step {
        // The key under which the choice is remembered. Using another dialog's key would overwrite
        // that dialog's folder.
        std::string dialog;
        std::filesystem::path chosen;
        // What each dialog should offer after the step, empty when nothing usable is remembered.
        Folder files, folder;
    };
    const std::vector<Step> steps = {
        // A file is remembered by its folder; the other dialog is left alone.
        {"files", tmp / "docs/a.txt", tmp / "docs", std::nullopt},
        // A chosen folder is itself where its dialog opens next.
        {"folder", tmp / "docs/sub", tmp / "docs", tmp / "docs/sub"},
        // The latest choice wins.
        {"files", tmp / "other/b.txt", tmp / "other", tmp / "docs/sub"},
        // A relative path names no folder and changes nothing.
        {"files", "docs/a.txt", tmp / "other", tmp / "docs/sub"},
        {"folder", tmp / "gone", tmp / "other", tmp / "gone"},
    };
    EXPECT_EQ(navigationOf(m).dialogFolder("files"), std::nullopt);
    EXPECT_EQ(navigationOf(m).dialogFolder("folder"), std::nullopt);
    for (const Step& step : steps) {
        navigationOf(m).rememberDialogChoice(step.dialog, step.chosen);
        EXPECT_EQ(navigationOf(m).dialogFolder("files"), step.files) << step.chosen;
        EXPECT_EQ(navigationOf(m).dialogFolder("folder"), step.folder) << step.chosen;
    }
    // A folder removed since is nowhere to open in.
    std::filesystem::remove(tmp / "gone");
    // Existence is checked when the folder is asked for and not only when it was chosen. The
    // result is empty and does not fall back to the earlier "docs/sub", because only the latest
    // choice is kept. The other dialog is unaffected.
    EXPECT_EQ(navigationOf(m).dialogFolder("folder"), std::nullopt);
    EXPECT_EQ(navigationOf(m).dialogFolder("files"), tmp / "other");
}
