// Navigation on the application model: the history of go, back and forward,
// settings and detail tabs, the sheets, the persisted screen fields, and the
// value types that name screens, sections, tabs and layouts.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using NavTopic = AppModel::Topic;

namespace {

Screen shownAs(Screen::Kind kind) {
    return Screen{kind};
}

// A history of one screen each way: home was left for meetings, and ask was
// left by going back.
void walkHomeMeetingsAsk(AppModel& model) {
    model.navigation().go(shownAs(Screen::Kind::meetings));
    model.navigation().go(shownAs(Screen::Kind::ask));
    model.navigation().back();
}

}  // namespace

TEST(AppModelNavigation, StartsFromTheInitialValuesOfEveryScreenAndLayoutField) {
    AppModelTesting rig({.screen = shownAs(Screen::Kind::onboarding)});
    AppModel& m = *rig;
    EXPECT_EQ(m.navigation().screen.get(), shownAs(Screen::Kind::onboarding));
    EXPECT_TRUE(m.navigation().backStack().empty());
    EXPECT_TRUE(m.navigation().forwardStack().empty());
    EXPECT_FALSE(m.navigation().canGoBack());
    EXPECT_FALSE(m.navigation().canGoForward());
    EXPECT_EQ(m.navigation().sheet.get(), std::nullopt);
    EXPECT_EQ(m.navigation().overlay.get(), std::nullopt);
    EXPECT_EQ(m.navigation().settingsTab.get(), SettingsTab::general);
    EXPECT_EQ(m.speakers().renamePopoverGroup.get(), std::nullopt);
    EXPECT_EQ(m.navigation().liveSegment.get(), 0);
    EXPECT_EQ(m.navigation().actionView.get(), ActionView::list);
    EXPECT_FALSE(m.navigation().homeEmpty.get());
    EXPECT_FALSE(m.navigation().templatePreview.get());
    EXPECT_FALSE(m.navigation().splitDetail.get());
    EXPECT_EQ(m.searchFilters.get(), SearchFilters::none());
    // No sample query leaks into a real library.
    EXPECT_EQ(m.navigation().searchQuery.get(), "");
    EXPECT_EQ(m.navigation().editingTemplate.get(), std::nullopt);
    EXPECT_FALSE(m.navigation().permissionDenied.get());
    EXPECT_FALSE(m.hooks.onOnboardingFinished);
    EXPECT_TRUE(m.navigation().workspaceExpanded.get());
    EXPECT_FALSE(m.hooks.onWorkspaceExpandedChange);
    EXPECT_EQ(m.navigation().meetingsLayout.get(), MeetingsLayout::list);
    EXPECT_FALSE(m.hooks.onMeetingsLayoutChange);
    EXPECT_EQ(m.navigation().currentMeetingID(), std::nullopt);

    EXPECT_EQ(m.layout().sizeClass.get(), SizeClass::m);
    EXPECT_EQ(m.layout().sidebarOverride.get(), std::nullopt);
    EXPECT_FALSE(m.layout().sidebarOverlay.get());
    EXPECT_FALSE(m.layout().summaryTranscriptVisible.get());
    EXPECT_EQ(
        m.layout().openInspectors.get(),
        (std::set<Panel>{Panel::liveInspector, Panel::transcriptInspector, Panel::askSources}));
    EXPECT_TRUE(m.layout().panelWidths.get().empty());
    EXPECT_FALSE(m.hooks.onPanelWidthsChange);
    EXPECT_EQ(m.layout().uiScale.get(), 1.0);
    EXPECT_EQ(m.layout().uiScalePercent(), 100);
    EXPECT_FALSE(m.hooks.onUIScaleChange);
    EXPECT_EQ(m.layout().transcriptViewport.get(), std::nullopt);
    EXPECT_FALSE(m.layout().transcriptReveal.get().has_value());
    EXPECT_EQ(AppModelTesting::transcriptRevealCount(m), 0);
    EXPECT_EQ(m.layout().scrollRequest.get(), std::nullopt);
    EXPECT_EQ(AppModelTesting::scrollRequestCount(m), 0);

    EXPECT_EQ(AppModelNavigation::workspaceExpandedKey, "OrvoSidebarWorkspaceExpanded");
    EXPECT_EQ(AppModelNavigation::meetingsLayoutKey, "OrvoMeetingsLayout");
    EXPECT_EQ(AppModelLayout::uiScaleKey, "OrvoUIScale");
    EXPECT_EQ(AppModelLayout::panelWidthsKey, "OrvoPanelWidths");
    EXPECT_EQ(AppModelLayout::uiScaleMinimum, 0.8);
    EXPECT_EQ(AppModelLayout::uiScaleMaximum, 1.3);
    EXPECT_EQ(AppModelLayout::uiScaleStep, 0.1);
}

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
        std::function<void(AppModel&)> before;  // history and state to begin with
        std::function<void(AppModel&)> act;
        Screen screen;
        std::vector<Screen> back;
        std::vector<Screen> forward;
        bool overlayAndPopoverKept;
    };
    const auto none = [](AppModel&) {};
    const auto floating = [&](AppModel& m) {
        walkHomeMeetingsAsk(m);
        Staging::set(m.layout().sidebarOverlay, true);
        Staging::set(m.speakers().renamePopoverGroup, "t.l1");
    };
    const Case cases[] = {
        {"go to the shown screen",
         home,
         floating,
         [&](AppModel& m) { m.navigation().go(meetings); },
         meetings,
         {home},
         {ask},
         true},
        {"go elsewhere",
         home,
         floating,
         [&](AppModel& m) { m.navigation().go(ask); },
         ask,
         {home, meetings},
         {},
         false},
        {"back",
         home,
         floating,
         [](AppModel& m) { m.navigation().back(); },
         home,
         {},
         {ask, meetings},
         true},
        {"forward",
         home,
         floating,
         [](AppModel& m) { m.navigation().forward(); },
         ask,
         {home, meetings},
         {},
         true},
        {"another tab is another screen",
         summaryOfA,
         none,
         [&](AppModel& m) { m.navigation().go(transcriptOfA); },
         transcriptOfA,
         {summaryOfA},
         {},
         false},
        {"the tab switched in place",
         summaryOfA,
         none,
         [](AppModel& m) { m.navigation().setDetailTab(DetailTab::transcript); },
         transcriptOfA,
         {},
         {},
         true},
        {"a tab away from a meeting",
         home,
         none,
         [](AppModel& m) { m.navigation().setDetailTab(DetailTab::chat); },
         home,
         {},
         {},
         true},
        {"back with no history",
         home,
         [](AppModel& m) {
             walkHomeMeetingsAsk(m);
             m.navigation().back();
         },
         [](AppModel& m) { m.navigation().back(); },
         home,
         {},
         {ask, meetings},
         true},
        {"forward with no history",
         ask,
         none,
         [](AppModel& m) { m.navigation().forward(); },
         ask,
         {},
         {},
         true},
        {"ask, back, forward",
         meetings,
         [&](AppModel& m) { m.navigation().go(home); },
         [&](AppModel& m) {
             m.navigation().go(ask);
             m.navigation().back();
             m.navigation().forward();
         },
         ask,
         {meetings, home},
         {},
         false},
        {"close settings away from it",
         home,
         floating,
         [](AppModel& m) { m.navigation().closeSettings(); },
         meetings,
         {home},
         {ask},
         true},
        {"close settings with no history",
         settings,
         none,
         [](AppModel& m) { m.navigation().closeSettings(); },
         home,
         {},
         {},
         true},
        {"close settings goes back, and forward reopens",
         meetings,
         [](AppModel& m) { m.navigation().openSettings(std::nullopt); },
         [](AppModel& m) { m.navigation().closeSettings(); },
         meetings,
         {},
         {settings},
         true},
        {"open a meeting",
         home,
         none,
         [](AppModel& m) { m.navigation().openMeeting("a", DetailTab::summary); },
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
        const bool overlay = m.layout().sidebarOverlay.get();
        const auto popover = m.speakers().renamePopoverGroup.get();
        c.act(m);
        EXPECT_EQ(m.navigation().screen.get(), c.screen);
        EXPECT_EQ(m.navigation().backStack(), c.back);
        EXPECT_EQ(m.navigation().forwardStack(), c.forward);
        EXPECT_EQ(m.navigation().canGoBack(), !c.back.empty());
        EXPECT_EQ(m.navigation().canGoForward(), !c.forward.empty());
        if (c.overlayAndPopoverKept) {
            EXPECT_EQ(m.layout().sidebarOverlay.get(), overlay);
            EXPECT_EQ(m.speakers().renamePopoverGroup.get(), popover);
        } else {
            EXPECT_FALSE(m.layout().sidebarOverlay.get());
            EXPECT_EQ(m.speakers().renamePopoverGroup.get(), std::nullopt);
        }
    }
}

TEST(AppModelNavigation, TheShownScreenAnnouncesNothingAndAnEmptyPopStillAnnouncesItsList) {
    AppModelTesting rig;
    ContractKit::ChangeCounter<AppModel> changes(*rig);
    Staging::set(rig->layout().sidebarOverlay, true);
    changes.reset();
    rig->navigation().go(shownAs(Screen::Kind::home));
    EXPECT_EQ(changes.total(), 0u);

    rig->navigation().back();
    EXPECT_EQ(changes.of(AppModelNavigationTopic::backStack), 1u);
    EXPECT_EQ(changes.total(), 1u);

    changes.reset();
    rig->navigation().go(shownAs(Screen::Kind::ask));
    EXPECT_EQ(changes.of(AppModelNavigationTopic::screen), 1u);
    EXPECT_EQ(changes.of(AppModelNavigationTopic::backStack), 1u);
    EXPECT_EQ(changes.of(AppModelLayoutTopic::sidebarOverlay), 1u);
    EXPECT_EQ(changes.of(AppModelSpeakersTopic::renamePopoverGroup), 0u);  // already none
}

TEST(AppModelNavigation, ARequestRidesOneNavigationAndTheHistoryKeepsOnlyThePlace) {
    AppModelTesting rig;
    AppModelNavigation& nav = rig->navigation();
    const Screen::Request editTitle{.editTitle = true};
    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    EXPECT_TRUE(nav.screen.get().request.editTitle);
    const std::uint64_t first = nav.screen.get().request.number;
    EXPECT_NE(first, 0u);

    // Asked of the screen on show: a new request in place, nothing else.
    ContractKit::ChangeCounter<AppModel> changes(*rig);
    Staging::set(rig->layout().sidebarOverlay, true);
    changes.reset();
    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    EXPECT_EQ(changes.of(AppModelNavigationTopic::screen), 1u);
    EXPECT_EQ(changes.total(), 1u);
    EXPECT_GT(nav.screen.get().request.number, first);
    changes.reset();
    nav.go(Screen::detail("a", DetailTab::info));
    nav.setDetailTab(DetailTab::info);
    EXPECT_EQ(changes.total(), 0u) << "the same place asks nothing";
    EXPECT_TRUE(nav.screen.get().request.editTitle);

    nav.go(Screen::people("p1"));
    EXPECT_EQ(nav.backStack().back(), Screen::detail("a", DetailTab::info));
    nav.back();
    EXPECT_EQ(nav.screen.get(), Screen::detail("a", DetailTab::info)) << "asked once only";
    EXPECT_EQ(nav.forwardStack(), std::vector<Screen>{Screen::people("p1")});

    nav.go(Screen::detail("a", DetailTab::info, editTitle));
    nav.setDetailTab(DetailTab::chat);
    EXPECT_EQ(nav.screen.get(), Screen::detail("a", DetailTab::chat)) << "another tab asks nothing";
}

TEST(AppModelNavigation, OpeningSettingsKeepsOrSwitchesTheTabAndClosesTheSheet) {
    AppModelTesting rig;
    AppModel& m = *rig;
    Staging::set(m.navigation().settingsTab, SettingsTab::storage);
    Staging::set(m.navigation().sheet, SheetKind::of(SheetKind::Kind::palette));
    m.navigation().openSettings(std::nullopt);
    EXPECT_EQ(m.navigation().settingsTab.get(), SettingsTab::storage);
    EXPECT_EQ(m.navigation().sheet.get(), std::nullopt);
    EXPECT_EQ(m.navigation().screen.get(), shownAs(Screen::Kind::settings));
    EXPECT_EQ(m.navigation().backStack(), std::vector<Screen>{shownAs(Screen::Kind::home)});

    Staging::set(m.navigation().sheet, SheetKind::of(SheetKind::Kind::signIn));
    m.navigation().openSettings(SettingsTab::models);
    EXPECT_EQ(m.navigation().settingsTab.get(), SettingsTab::models);
    EXPECT_EQ(m.navigation().sheet.get(), std::nullopt);
    EXPECT_EQ(m.navigation().screen.get(), shownAs(Screen::Kind::settings));
    EXPECT_EQ(m.navigation().backStack(), std::vector<Screen>{shownAs(Screen::Kind::home)});
}

TEST(AppModelNavigation, TheCurrentMeetingIsTheDetailScreens) {
    AppModelTesting rig;
    EXPECT_EQ(rig->navigation().currentMeetingID(), std::nullopt);
    rig->navigation().openMeeting("m7", DetailTab::info);
    EXPECT_EQ(rig->navigation().currentMeetingID(), "m7");
    rig->navigation().go(Screen::people("p1"));
    EXPECT_EQ(rig->navigation().currentMeetingID(), std::nullopt);
}

TEST(AppModelNavigation, TheExportCommandOpensForTheDetailMeetingElseTheRecordedOneElseNone) {
    AppModelTesting rig;
    rig->navigation().openExport();
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::exportMeeting(std::nullopt));
    rig.live->setRecordedMeetingID("m2");
    rig->navigation().openExport();
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::exportMeeting("m2"));
    rig->navigation().openMeeting("m1", DetailTab::info);
    rig->navigation().openExport();
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::exportMeeting("m1"));
    EXPECT_NE(SheetKind::exportMeeting("m1"), SheetKind::exportMeeting("m2"));
}

TEST(AppModelNavigation, DeleteConfirmationsKeepTheMeetingTheyWereOpenedFor) {
    for (const auto make : {&SheetKind::deleteMeeting, &SheetKind::deleteAudio}) {
        AppModelTesting rig;
        AppModel& m = *rig;
        m.navigation().openMeeting("a", DetailTab::info);
        const SheetKind forA = make("a");
        const SheetKind forB = make("b");
        EXPECT_NE(forA, forB);
        EXPECT_EQ(forA, make("a"));
        EXPECT_NE(forA, SheetKind::deleteFolder("a"));

        Staging::set(m.navigation().sheet, forA);
        m.navigation().openMeeting("b", DetailTab::info);
        EXPECT_EQ(m.navigation().sheet.get(), forA);
        EXPECT_EQ(m.navigation().sheet.get()->id, "a");
        EXPECT_EQ(forB.id, "b");
    }
}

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
        Staging::set(rig->navigation().sheet, c.sheet);
        EXPECT_EQ(rig->speakers().isShowingEndOfMeeting(), c.showing);
    }
}

TEST(AppModelNavigation, PersistedFieldsTellTheirCallbackOnlyOfAChange) {
    AppModelTesting rig;
    AppModel& m = *rig;
    std::vector<bool> expanded;
    std::vector<MeetingsLayout> layouts;
    std::vector<double> scales;
    m.hooks.onWorkspaceExpandedChange = [&](bool value) { expanded.push_back(value); };
    m.hooks.onMeetingsLayoutChange = [&](MeetingsLayout value) { layouts.push_back(value); };
    m.hooks.onUIScaleChange = [&](double value) { scales.push_back(value); };

    Staging::set(m.navigation().workspaceExpanded, true);
    Staging::set(m.navigation().meetingsLayout, MeetingsLayout::list);
    Staging::set(m.layout().uiScale, 1.0);
    EXPECT_TRUE(expanded.empty());
    EXPECT_TRUE(layouts.empty());
    EXPECT_TRUE(scales.empty());

    Staging::set(m.navigation().workspaceExpanded, false);
    Staging::set(m.navigation().meetingsLayout, MeetingsLayout::cards);
    Staging::set(m.layout().uiScale, 1.2);
    Staging::set(m.layout().uiScale, 1.2);
    EXPECT_EQ(expanded, std::vector<bool>{false});
    EXPECT_EQ(layouts, std::vector<MeetingsLayout>{MeetingsLayout::cards});
    EXPECT_EQ(scales, std::vector<double>{1.2});
}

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
    EXPECT_EQ(NavSections::primary, (std::array{NavSection::home, NavSection::meetings,
                                                NavSection::ask, NavSection::actions}));
    EXPECT_EQ(NavSections::workspace,
              (std::array{NavSection::people, NavSection::templates, NavSection::glossary}));
    EXPECT_EQ(NavSections::sidebarOrder,
              (std::array{NavSection::home, NavSection::live, NavSection::meetings, NavSection::ask,
                          NavSection::actions, NavSection::people, NavSection::templates,
                          NavSection::glossary}));
}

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

    EXPECT_NE(Screen::people("p1"), Screen::people("p2"));
    EXPECT_NE(Screen::detail("a", DetailTab::chat), Screen::detail("b", DetailTab::chat));
}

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

    EXPECT_EQ(allRawValues<OverlayMode>(),
              (std::array<std::string_view, 3>{"compact", "standard", "ask"}));
    EXPECT_EQ(allRawValues<ActionView>(), (std::array<std::string_view, 2>{"list", "board"}));
    EXPECT_EQ(allRawValues<MeetingsLayout>(),
              (std::array<std::string_view, 3>{"list", "cards", "compact"}));
    EXPECT_EQ(allRawValues<SettingsTab>().size(), 14u);
    EXPECT_EQ(rawValue(SettingsTab::general), "general");
    EXPECT_EQ(rawValue(SettingsTab::integrations), "integrations");
}

TEST(AppModelNavigation, ThePaletteTogglesOnlyItselfAndEachSheetOperationOpensItsSheet) {
    const SheetKind palette = SheetKind::of(SheetKind::Kind::palette);
    const SheetKind exportSheet = SheetKind::of(SheetKind::Kind::export_);
    struct Toggle {
        std::optional<SheetKind> before, after;
    };
    for (const Toggle& c : {Toggle{std::nullopt, palette}, Toggle{palette, std::nullopt},
                            Toggle{exportSheet, palette}}) {
        AppModelTesting rig;
        if (c.before) rig->navigation().openSheet(*c.before);
        rig->navigation().togglePalette();
        EXPECT_EQ(rig->navigation().sheet.get(), c.after);
    }

    AppModelTesting rig;
    const Screen before = rig->navigation().screen.get();
    rig->navigation().openExport("m2");
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::exportMeeting("m2"));
    EXPECT_EQ(rig->navigation().screen.get(), before);
    rig->navigation().requestDeleteMeeting("m1");
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::deleteMeeting("m1"));
    rig->navigation().requestDeleteAudio("m1");
    EXPECT_EQ(rig->navigation().sheet.get(), SheetKind::deleteAudio("m1"));
    rig->navigation().openPalette();
    rig->navigation().openPalette();
    EXPECT_EQ(rig->navigation().sheet.get(), palette);
    rig->navigation().closeSheet();
    EXPECT_EQ(rig->navigation().sheet.get(), std::nullopt);
}
