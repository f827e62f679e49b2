// The home screen's rules: the day line and greeting in a given zone, the
// rows' widths, which meetings and items the page shows and the texts
// that follow from them, and the start card's small rules.

#include "OrvoUI/Screens/Home/HomeScreenRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::ActionItem;
using Model::Calendar;
using Model::CaptureSources;
using Model::FolderScope;
using Model::GlobalStartKey;
using Model::LiveState;
using Model::Meeting;
using Model::MeetingList;
using Model::SizeClass;
using Model::SpeechModelState;
using Model::Track;

// Turns a wall-clock time in a named zone into the moment the rules take, with seconds fixed at 0.
// A date that can't be resolved fails the test through a non-fatal EXPECT that names the zone, and
// the caller then goes on with moment 0, so later mismatches in the same test may only be
// follow-on failures.
double homeMoment(const char* zone, int year, int month, int day, int hour, int minute) {
    const auto at = dateAt(Calendar{zone, "en_GB"}, year, month, day, hour, minute, 0);
    EXPECT_TRUE(at.has_value()) << zone;
    return at.value_or(0);
}

// Builds an item whose owner and overdue flag are the parts the tests vary; the due text is "Fri"
// for each one. The task is made from item.id rather than id, because id has already been moved
// from by then.
ActionItem homeItem(std::string id, std::string owner, bool overdue = false) {
    ActionItem item;
    item.id = std::move(id);
    item.task = "Task " + item.id;
    item.ownerID = std::move(owner);
    item.due = "Fri";
    item.overdue = overdue;
    return item;
}

TEST(HomeScreenRules, TodayIsTheDayOfTheCalendarsZoneWithEnglishNames) {
    // 23:30 on 15 December in London is already the 16th in Tokyo; 00:30 on
    // the 15th in London is still the 14th in New York.
    const double lateOn15th = homeMoment("Europe/London", 2026, 12, 15, 23, 30);
    // London is on UTC in December, so 00:30 there is 19:30 on the 14th in New York, and the 23:30
    // above is 08:30 on the 16th in Tokyo.
    const double earlyOn15th = homeMoment("Europe/London", 2026, 12, 15, 0, 30);
    struct Case {
        double at;
        const char* zone;
        const char* locale;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {lateOn15th, "Europe/London", "en_GB", "Tuesday, 15 December"},
        {lateOn15th, "Asia/Tokyo", "en_GB", "Wednesday, 16 December"},
        {earlyOn15th, "Europe/London", "en_GB", "Tuesday, 15 December"},
        {earlyOn15th, "America/New_York", "en_GB", "Monday, 14 December"},
        // The calendar's locale does not change the words.
        {homeMoment("Europe/Berlin", 2026, 3, 5, 9, 0), "Europe/Berlin", "de_DE",
         "Thursday, 5 March"},
    };
    for (const Case& c : cases) {
        // The expectations sit in a shared loop, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.zone) + " " + c.expected);
        EXPECT_EQ(HomeScreen::today(c.at, Calendar{c.zone, c.locale}), c.expected);
        // Without the demo flag the day line is just the day, with nothing appended, so it must
        // equal today() for the same moment and calendar.
        EXPECT_EQ(HomeScreen::dayLine(c.at, Calendar{c.zone, c.locale}, false), c.expected);
    }
    // With the flag set the line is a fixed text: the moment passed in is 15 December, yet the
    // answer names 7 October and two meetings.
    EXPECT_EQ(HomeScreen::dayLine(lateOn15th, Calendar{"UTC", "en_GB"}, true),
              "Wednesday, 7 October \u00b7 2 meetings on your calendar");
}

TEST(HomeScreenRules, GreetingFollowsTheHourInTheZoneAndIsFixedForTheDemoLibrary) {
    // Each turn is tested by its last minute before and its first minute after: 4:59 and 5:00,
    // 11:59 and 12:00, 17:59 and 18:00. The rows at 0:00 and 23:59 show that evening runs on
    // through midnight until 5.
    const std::vector<std::pair<std::pair<int, int>, const char*>> cases = {
        {{4, 59}, "Good evening"},   {{5, 0}, "Good morning"},     {{11, 59}, "Good morning"},
        {{12, 0}, "Good afternoon"}, {{17, 59}, "Good afternoon"}, {{18, 0}, "Good evening"},
        {{0, 0}, "Good evening"},    {{23, 59}, "Good evening"},
    };
    const Calendar tokyo{"Asia/Tokyo", "en_GB"};
    for (const auto& [time, expected] : cases) {
        SCOPED_TRACE(std::to_string(time.first) + ":" + std::to_string(time.second));
        const double at = homeMoment("Asia/Tokyo", 2026, 12, 15, time.first, time.second);
        EXPECT_EQ(HomeScreen::greeting(at, tokyo, false), expected);
        // The flag overrides the clock, so even the rows at 18:00 and 23:59 must greet with the
        // morning text.
        EXPECT_EQ(HomeScreen::greeting(at, tokyo, true), std::string("Good morning"));
    }
    // The same moment in another zone is another hour.
    const double nineInTokyo = homeMoment("Asia/Tokyo", 2026, 12, 15, 9, 0);
    // Tokyo is nine hours ahead of UTC, so 9:00 there is 0:00 in UTC, which still counts as
    // evening.
    EXPECT_EQ(HomeScreen::greeting(nineInTokyo, Calendar{"UTC", "en_GB"}, false), "Good evening");
}

// The wait for the greeting's next change counts real seconds: across a
// daylight-saving night the wall clock's hours and the real ones part.
TEST(HomeScreenRules, TheGreetingsNextChangeIsTheNextOfItsHoursInTheZone) {
    // Waits are in seconds, so the table can state them as multiples of an hour; the 11:59 row is
    // the plain 60 seconds left until noon.
    constexpr double hour = 60 * 60;
    struct Case {
        const char* what;
        const char* zone;
        int month, day, hour, minute;
        double expected;
    };
    // The turns are 5:00, 12:00 and 18:00. A moment exactly on a turn waits for the following one,
    // so 5:00 gives 7 hours, not 0. Berlin's clocks change on 28 March and 31 October 2027: from
    // 19:00 the evening before to 5:00 is ten hours on the wall clock, but 9 real hours in spring
    // and 11 in autumn. The row at 1:00 on 28 March skips the missing hour too, giving 3 instead
    // of 4.
    const std::vector<Case> cases = {
        {"night to morning", "Asia/Tokyo", 12, 15, 0, 0, 5 * hour},
        {"on the turn, the next one", "Asia/Tokyo", 12, 15, 5, 0, 7 * hour},
        {"morning to afternoon", "Asia/Tokyo", 12, 15, 11, 59, 60},
        {"afternoon to evening", "Asia/Tokyo", 12, 15, 12, 30, 5.5 * hour},
        {"evening to the next morning", "Asia/Tokyo", 12, 15, 18, 0, 11 * hour},
        {"last day of the year", "Asia/Tokyo", 12, 31, 23, 0, 6 * hour},
        {"the spring night is an hour short", "Europe/Berlin", 3, 27, 19, 0, 9 * hour},
        {"within that night", "Europe/Berlin", 3, 28, 1, 0, 3 * hour},
        {"the autumn night is an hour long", "Europe/Berlin", 10, 30, 19, 0, 11 * hour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double at = homeMoment(c.zone, 2027, c.month, c.day, c.hour, c.minute);
        const auto wait = HomeScreen::secondsToNextGreeting(at, Calendar{c.zone, "en_GB"});
        // This has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(wait.has_value());
        EXPECT_DOUBLE_EQ(*wait, c.expected);
        const Calendar calendar{c.zone, "en_GB"};
        // Ties the wait to greeting() itself: one second before it runs out the old greeting still
        // holds, and at its end the new one does. If the turn hours changed in only one of the two
        // functions, this would catch it.
        EXPECT_NE(HomeScreen::greeting(at + *wait - 1, calendar, false),
                  HomeScreen::greeting(at + *wait, calendar, false));
    }
    // A moment that is not a number has no next change, so the result is empty rather than a NaN
    // wait.
    EXPECT_FALSE(HomeScreen::secondsToNextGreeting(std::nan(""), Calendar{"UTC", "en_GB"}));
}

TEST(HomeScreenRules, RowWidthsShareWhatIsLeftAfterTheSpacingRoundedDown) {
    struct Case {
        double width;
        std::vector<double> top;
        std::vector<double> bottom;
    };
    // For W = 1000 the top row shares 984: 984 · 1.3 / 2.3 = 556.2 and 984 / 2.3 = 427.8, giving
    // 556 and 427. The bottom row shares 978 in the ratio 1.45 to 1, giving 578 and 399. Rounding
    // down keeps the pair plus its gap from exceeding W. Widths at or below the gap give zeros,
    // never negative numbers.
    const std::vector<Case> cases = {
        // floor((W − 16) · 1.3 / 2.3), floor((W − 16) / 2.3); 22 and 1.45 below
        {1000, {556, 427}, {578, 399}}, {652, {359, 276}, {372, 257}}, {16, {0, 0}, {0, 0}},
        {10, {0, 0}, {0, 0}},           {-40, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("W " + std::to_string(c.width));
        EXPECT_EQ(HomeScreen::topRowWidths(c.width), c.top);
        EXPECT_EQ(HomeScreen::bottomRowWidths(c.width), c.bottom);
    }
    // The row is the page less its horizontal padding on both sides: 1100 − 2 · 20, 1440 − 2 · 24
    // and 560 − 2 · 16.
    EXPECT_EQ(HomeScreen::rowWidth(1100, SizeClass::m), 1060);
    EXPECT_EQ(HomeScreen::rowWidth(1440, SizeClass::l), 1392);
    EXPECT_EQ(HomeScreen::rowWidth(560, SizeClass::xs), 528);
}

TEST(HomeScreenRules, PaddingsColumnsAndRowsFollowTheWidthClass) {
    struct Case {
        SizeClass sizeClass;
        HomeScreen::PagePadding padding;
        int columns;
        bool upcoming;
        bool sideBySide;
    };
    // The columns change at different classes: upcoming meetings appear from m, the bottom row
    // goes side by side from l, and recents reach four columns only at xl.
    const std::vector<Case> cases = {
        {SizeClass::xs, {16, 16, 24}, 1, false, false},
        {SizeClass::s, {16, 16, 24}, 1, false, false},
        {SizeClass::m, {20, 20, 28}, 2, true, false},
        {SizeClass::l, {22, 24, 32}, 2, true, true},
        {SizeClass::xl, {22, 24, 32}, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(label(c.sizeClass)));
        EXPECT_EQ(HomeScreen::pagePadding(c.sizeClass), c.padding);
        // The page's horizontal padding must agree with the shared padX for the same class, so
        // changing one without the other fails here.
        EXPECT_EQ(HomeScreen::pagePadding(c.sizeClass).horizontal, padX(c.sizeClass));
        EXPECT_EQ(HomeScreen::recentColumns(c.sizeClass), c.columns);
        EXPECT_EQ(HomeScreen::showsUpcoming(c.sizeClass, 2), c.upcoming);
        // With nothing upcoming the section stays hidden, however wide the page is.
        EXPECT_FALSE(HomeScreen::showsUpcoming(c.sizeClass, 0));
        EXPECT_EQ(HomeScreen::bottomRowSideBySide(c.sizeClass), c.sideBySide);
    }
}

TEST(HomeScreenRules, RecentsAreTheFirstFourInLibraryOrder) {
    std::vector<Meeting> library;
    // The ids are deliberately out of order, so sorting by id would give a different first four
    // than keeping the library's order.
    for (const char* id : {"m5", "m1", "m4", "m2", "m3"}) {
        Meeting m;
        m.id = id;
        library.push_back(m);
    }
    std::vector<std::string> ids;
    for (const Meeting& m : HomeScreen::recents(MeetingList(library))) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m5", "m1", "m4", "m2"}));
    // Fewer than four meetings come back as they are, without filling up, and an empty list gives
    // an empty result.
    library.resize(3);
    EXPECT_EQ(HomeScreen::recents(MeetingList(library)).size(), 3u);
    EXPECT_TRUE(HomeScreen::recents({}).empty());
}

TEST(HomeScreenRules, MyItemsAreTheFirstFiveOwnedByMeAndTheTextsFollow) {
    std::vector<ActionItem> library;
    // Mine and other people's items alternate, with seven of mine so that the limit of five cuts
    // some off. The owner "me-too" on b3 makes sure the owner is compared whole and not by its
    // beginning.
    for (int n = 1; n <= 7; ++n) {
        library.push_back(homeItem("a" + std::to_string(n), "me"));
        library.push_back(homeItem("b" + std::to_string(n), n == 3 ? "me-too" : "p1"));
    }
    std::vector<std::string> ids;
    for (const ActionItem& item : HomeScreen::myItems(library)) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}));
    // No empty text is given once at least one item is mine.
    EXPECT_EQ(HomeScreen::myItemsEmptyText(library), std::nullopt);

    EXPECT_EQ(HomeScreen::myItemsEmptyText({}),
              "No action items yet. Summaries suggest them from the transcript.");
    // A library that has items, but none of mine, gets a different text from an empty one. An item
    // with an empty owner does not count as mine.
    EXPECT_EQ(HomeScreen::myItemsEmptyText({homeItem("x", "p1"), homeItem("y", "")}),
              "Nothing assigned to you.");

    EXPECT_EQ(HomeScreen::actionsLinkTitle(0, false), "All 0");
    EXPECT_EQ(HomeScreen::actionsLinkTitle(14, false), "All 14");
    // With the flag set the number is fixed at 9 and the count passed in is ignored, whether it is
    // 0 or 14.
    EXPECT_EQ(HomeScreen::actionsLinkTitle(0, true), "All 9");
    EXPECT_EQ(HomeScreen::actionsLinkTitle(14, true), "All 9");

    EXPECT_EQ(HomeScreen::dueText(homeItem("o", "me", true)), "Fri \u00b7 overdue");
    EXPECT_EQ(HomeScreen::dueText(homeItem("o", "me", false)), "Fri");
}

TEST(HomeScreenRules, EmptyStateAndSampleButton) {
    EXPECT_TRUE(HomeScreen::showsEmptyState(false, 0));
    EXPECT_TRUE(HomeScreen::showsEmptyState(true, 0));
    // The flag alone is enough to show the empty state, even with three meetings present; without
    // it, only a count of zero does.
    EXPECT_TRUE(HomeScreen::showsEmptyState(true, 3));
    EXPECT_FALSE(HomeScreen::showsEmptyState(false, 3));

    EXPECT_TRUE(HomeScreen::showsSampleButton(true, 0));
    // Meetings that wait out a swipe deletion are still in the store.
    EXPECT_FALSE(HomeScreen::showsSampleButton(true, 2));
    // The button needs both the flag and a count of zero, so an empty store alone does not bring
    // it up.
    EXPECT_FALSE(HomeScreen::showsSampleButton(false, 0));
}

// The demo library's hint claims the key works from any app only where the
// desktop bound it, points to the command to bind where it did not, and
// claims neither before the desktop has answered.
TEST(HomeScreenRules, EmptyHintSaysWhereTheKeyWorks) {
    using Reach = GlobalStartKey::Reach;
    const std::string calendar = " \u00b7 Connect a calendar to record meetings automatically";
    struct Case {
        bool sample;
        std::string keys;
        Reach reach;
        std::string hint;
    };
    // Reach alters the wording only in the sample rows; the others give the same short hint for
    // anyApp and insideOrvo. Without a key the calendar sentence stands alone, with neither the
    // leading separator nor "or press", and without both the hint is empty.
    const std::vector<Case> cases{
        {true, "Ctrl+Shift+R", Reach::anyApp, "or press Ctrl+Shift+R from any app" + calendar},
        {true, "Ctrl+Shift+R", Reach::insideOrvo,
         "or press Ctrl+Shift+R in Orvo (to use it from any app, see Settings \u203a Shortcuts)" +
             calendar},
        {true, "Ctrl+Shift+R", Reach::unknown, "or press Ctrl+Shift+R" + calendar},
        {true, "", Reach::anyApp, "Connect a calendar to record meetings automatically"},
        {false, "Ctrl+Shift+R", Reach::anyApp, "or press Ctrl+Shift+R"},
        {false, "Ctrl+Shift+R", Reach::insideOrvo, "or press Ctrl+Shift+R"},
        {false, "", Reach::unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(HomeScreen::emptyHint(c.sample, c.keys, c.reach), c.hint);
    }
}

TEST(HomeScreenRules, StartCardRules) {
    // Readiness shows only while idle and with the second argument false; a recording hides it,
    // paused or not.
    EXPECT_TRUE(HomeScreen::showsReadiness(LiveState::idle, false));
    EXPECT_FALSE(HomeScreen::showsReadiness(LiveState::idle, true));
    EXPECT_FALSE(HomeScreen::showsReadiness(LiveState::recording, false));
    EXPECT_FALSE(HomeScreen::showsReadiness(LiveState::paused, false));

    EXPECT_TRUE(HomeScreen::showsTemplateRow(2, true));
    EXPECT_FALSE(HomeScreen::showsTemplateRow(0, true));
    EXPECT_FALSE(HomeScreen::showsTemplateRow(2, false));

    const std::string last = "At least one source stays on";
    // The tooltip explains why a box can't be turned off, so it appears only for the track that is
    // the sole source left. With microphoneOnly that is me, while the box for others can still be
    // turned on and gets none.
    EXPECT_EQ(HomeScreen::sourceTooltip(CaptureSources::both(), Track::me), std::nullopt);
    EXPECT_EQ(HomeScreen::sourceTooltip(CaptureSources::microphoneOnly(), Track::me), last);
    EXPECT_EQ(HomeScreen::sourceTooltip(CaptureSources::microphoneOnly(), Track::others),
              std::nullopt);
    EXPECT_EQ(HomeScreen::sourceTooltip(CaptureSources::systemAudioOnly(), Track::others), last);

    EXPECT_EQ(HomeScreen::toggledSources(CaptureSources::both(), Track::me, true),
              CaptureSources::systemAudioOnly());
    // Turning off the last remaining source is refused with an empty result, which keeps the rule
    // that at least one stays on.
    EXPECT_EQ(HomeScreen::toggledSources(CaptureSources::systemAudioOnly(), Track::others, true),
              std::nullopt);
    // The box's shown state decides, not a fresh flip of the stored one.
    EXPECT_EQ(HomeScreen::toggledSources(CaptureSources::both(), Track::me, false),
              CaptureSources::both());

    EXPECT_EQ(HomeScreen::sourceNote(LiveState::idle), std::nullopt);
    EXPECT_EQ(HomeScreen::sourceNote(LiveState::paused), "Changes apply to this recording now");

    EXPECT_EQ(HomeScreen::aiBoxText(false).detail, "On this computer only");
    EXPECT_EQ(HomeScreen::aiBoxText(true).tooltip,
              "Transcript text, never audio, is sent for summaries and Ask");
}

TEST(HomeScreenRules, WorkspaceNoteFirstMatchWins) {
    const auto inMeetings = std::optional<std::string>("f1");
    struct Case {
        LiveState state;
        std::optional<FolderScope> choice;
        std::optional<std::string> folder;
        const char* expected;
    };
    // The live state is looked at first: the first row has no choice and an open folder, just like
    // the third, but recording decides its text. When idle, the Meetings text needs an open folder
    // and no choice made; an explicit choice, as in the f2 row, falls back to the general text.
    const std::vector<Case> cases = {
        {LiveState::recording, std::nullopt, inMeetings, "This recording is filed here"},
        {LiveState::paused, FolderScope::unfiled(), std::nullopt, "This recording is filed here"},
        {LiveState::idle, std::nullopt, inMeetings, "the workspace open in Meetings"},
        {LiveState::idle, FolderScope::unfiled(), std::nullopt, "where the new meeting is saved"},
        {LiveState::idle, FolderScope::folder("f2"), "f2", "where the new meeting is saved"},
        {LiveState::idle, std::nullopt, std::nullopt, "where the new meeting is saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(HomeScreen::workspaceNote(c.state, c.choice, c.folder), c.expected);
    }
}

TEST(HomeScreenRules, ReadinessLookByState) {
    using L = HomeScreen::ReadinessLook;
    // A model that is not loaded gets the default look, so a change to the defaults of
    // ReadinessLook changes this state as well.
    EXPECT_EQ(HomeScreen::readinessLook(SpeechModelState::notLoaded()), L{});
    EXPECT_EQ(HomeScreen::readinessLook(SpeechModelState::preparing()),
              (L{true, "spinner", "Preparing models\u2026", "t2"}));
    EXPECT_EQ(HomeScreen::readinessLook(SpeechModelState::ready()),
              (L{true, "check_circle", "Ready", "localText"}));
    // The reason given with unavailable is passed through as the text, and an empty reason stays
    // empty instead of being replaced by a stock phrase.
    EXPECT_EQ(HomeScreen::readinessLook(SpeechModelState::unavailable("")),
              (L{true, "info", "", "t3"}));
    EXPECT_EQ(HomeScreen::readinessLook(SpeechModelState::unavailable("Not installed")).text,
              "Not installed");
}

}  // namespace
}  // namespace OrvoUI::Screens
