/*
 * Decides what the home screen shows and in which words, from a time, a size class, counts or
 * model values passed in by the caller. Nothing is stored between calls, so each result depends on
 * the arguments alone. Times are turned into text with the calendar given, and one such text is
 * parsed back into a number to choose the greeting. A `sample` flag swaps in fixed texts for
 * several of the results, which then depend on neither the clock nor the library.
 */
#include "OrvoUI/Screens/Home/HomeScreenRules.h"

#include "OrvoUI/Model/Icon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace OrvoUI::Screens::HomeScreen {

using Model::ActionItem;
using Model::Calendar;
using Model::CaptureSources;
using Model::FolderScope;
using Model::GlobalStartKey;
using Model::Icon;
using Model::LayoutContext;
using Model::LiveState;
using Model::Meeting;
using Model::MeetingList;
using Model::SizeClass;
using Model::SpeechModelState;
using Model::Track;

namespace {

constexpr std::string_view dayPattern = "EEEE, d MMMM";
// The day line's words are English whatever the user's locale.
constexpr std::string_view namesLocale = "en_GB";
// The hours at which the morning, the afternoon and the evening begin.
constexpr std::array<int, 3> greetingHours = {5, 12, 18};

// Gets the hour by formatting `at` and parsing the text back, so the calendar decides the zone.
// The whole text has to be a number: "17" gives 17, while an empty text or "17h" gives none.
std::optional<int> hourOf(double at, const Calendar& calendar) {
    const std::string text = formatDate(at, calendar, "H", namesLocale);
    int hour = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hour);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return hour;
}

// Every state but idle counts as live, so a state added to LiveState is live here unless this test
// changes.
bool isLive(LiveState state) {
    return state != LiveState::idle;
}

}  // namespace

std::string today(double at, const Calendar& calendar) {
    return formatDate(at, calendar, dayPattern, namesLocale);
}

std::string greeting(double at, const Calendar& calendar, bool sample) {
    if (sample) return "Good morning";
    // Without an hour neither range below matches, and the evening text is returned just as for
    // hours 0 to 4 and 18 to 23.
    const std::optional<int> hour = hourOf(at, calendar);
    if (hour && *hour >= greetingHours[0] && *hour < greetingHours[1]) return "Good morning";
    if (hour && *hour >= greetingHours[1] && *hour < greetingHours[2]) return "Good afternoon";
    return "Good evening";
}

// Takes the first of today's greeting hours still ahead, else tomorrow's first. At 13:30 the hours
// 5 and 12 have passed, so 18:00 gives 16200 seconds. At 20:00 none is left, and 5:00 tomorrow
// gives 32400 if the clocks do not change overnight.
std::optional<double> secondsToNextGreeting(double at, const Calendar& calendar) {
    int year = 0, month = 0, day = 0;
    const std::string date = formatDate(at, calendar, "y M d", namesLocale);
    if (std::sscanf(date.c_str(), "%d %d %d", &year, &month, &day) != 3) return std::nullopt;
    const auto hourToday = [&](int hour) { return dateAt(calendar, year, month, day, hour, 0, 0); };
    for (const int hour : greetingHours) {
        // The test is strict: at exactly 12:00 the noon change is already in force, and the search
        // goes on to 18:00 instead of returning 0. An hour that yields no instant is skipped.
        if (const auto change = hourToday(hour); change && *change > at) return *change - at;
    }
    const auto firstToday = hourToday(greetingHours.front());
    // Goes through addingDays with the calendar instead of adding 86400 seconds, because a day on
    // which the clocks change has another length.
    const auto firstTomorrow = firstToday ? addingDays(*firstToday, 1, calendar) : std::nullopt;
    // Together with the strict test in the loop this keeps every returned value above zero, so a
    // timer set from it does not fire at once.
    if (!firstTomorrow || *firstTomorrow <= at) return std::nullopt;
    return *firstTomorrow - at;
}

// The real line holds the date alone; a meeting count appears only in the fixed sample text.
std::string dayLine(double at, const Calendar& calendar, bool sample) {
    if (sample) return "Wednesday, 7 October \u00b7 2 meetings on your calendar";
    return today(at, calendar);
}

// The values are top, horizontal and bottom, in the field order of PagePadding. The switch names
// each case without a default, and a value outside them gets zero padding.
PagePadding pagePadding(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
        case SizeClass::s:
            return {16, 16, 24};
        case SizeClass::m:
            return {20, 20, 28};
        case SizeClass::l:
        case SizeClass::xl:
            return {22, 24, 32};
    }
    return {};
}

// The horizontal padding counts once for each side: a content width of 1000 at m leaves 1000 - 2 *
// 20 = 960.
double rowWidth(double contentWidth, SizeClass sizeClass) {
    return contentWidth - 2 * pagePadding(sizeClass).horizontal;
}

std::vector<double> topRowWidths(double width) {
    return LayoutContext::columns({1.3, 1.0}, width, topRowSpacing);
}

std::vector<double> bottomRowWidths(double width) {
    return LayoutContext::columns({1.45, 1.0}, width, bottomRowSpacing);
}

// The comparison relies on SizeClass being declared from small to large, as do bottomRowSideBySide
// and recentColumns.
bool showsUpcoming(SizeClass sizeClass, std::size_t upcomingCount) {
    return sizeClass >= SizeClass::m && upcomingCount > 0;
}

bool bottomRowSideBySide(SizeClass sizeClass) {
    return sizeClass >= SizeClass::l;
}

int recentColumns(SizeClass sizeClass) {
    // Tested first because xl also satisfies the comparison below and would otherwise get 2
    // columns.
    if (sizeClass == SizeClass::xl) return 4;
    return sizeClass >= SizeClass::m ? 2 : 1;
}

std::vector<Meeting> recents(const MeetingList& libraryMeetings) {
    // Keeps the end iterator inside the list when it is shorter than the limit: with 2 meetings
    // both are copied.
    const auto count = std::min(libraryMeetings.size(), recentLimit);
    return {libraryMeetings.begin(), libraryMeetings.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<ActionItem> myItems(const std::vector<ActionItem>& libraryItems) {
    std::vector<ActionItem> mine;
    for (const ActionItem& item : libraryItems) {
        // The limit counts the user's own items, not the ones looked at, so an own item far down
        // the library can still be among the five.
        if (mine.size() == myItemsLimit) break;
        if (item.ownerID == "me") mine.push_back(item);
    }
    return mine;
}

std::optional<std::string> myItemsEmptyText(const std::vector<ActionItem>& libraryItems) {
    // An empty library gets its own text, since the later one would suggest that items exist for
    // somebody else.
    if (libraryItems.empty()) {
        return "No action items yet. Summaries suggest them from the transcript.";
    }
    const bool anyMine = std::any_of(libraryItems.begin(), libraryItems.end(),
                                     [](const ActionItem& item) { return item.ownerID == "me"; });
    if (anyMine) return std::nullopt;
    return "Nothing assigned to you.";
}

std::string actionsLinkTitle(std::size_t itemCount, bool sample) {
    if (sample) return "All 9";
    return "All " + std::to_string(itemCount);
}

std::string dueText(const ActionItem& item) {
    return item.overdue ? item.due + " \u00b7 overdue" : item.due;
}

bool showsEmptyState(bool homeEmpty, std::size_t libraryMeetingCount) {
    return homeEmpty || libraryMeetingCount == 0;
}

// Takes the store's count, while showsEmptyState takes the library's, so the empty state can
// appear without this button.
bool showsSampleButton(bool hasLoader, std::size_t storeMeetingCount) {
    return hasLoader && storeMeetingCount == 0;
}

// `reach` matters only for the sample library with a key bound. With "Ctrl+R" and anyApp the
// result starts "or press Ctrl+R from any app"; outside the sample it is just "or press Ctrl+R",
// and "" without keys.
std::string emptyHint(bool sample, const std::string& startKeys, GlobalStartKey::Reach reach) {
    const std::string press = startKeys.empty() ? std::string() : "or press " + startKeys;
    if (!sample) return press;
    const std::string tail = "Connect a calendar to record meetings automatically";
    if (press.empty()) return tail;
    using Reach = GlobalStartKey::Reach;
    switch (reach) {
        case Reach::anyApp:
            return press + " from any app \u00b7 " + tail;
        case Reach::insideOrvo:
            return press +
                   " in Orvo (to use it from any app, see Settings \u203a Shortcuts) \u00b7 " +
                   tail;
        // Leaves the switch for the plain joined text at the end, which makes no claim about where
        // the key works.
        case Reach::unknown:
            break;
    }
    return press + " \u00b7 " + tail;
}

bool showsReadiness(LiveState state, bool startPending) {
    return state == LiveState::idle && !startPending;
}

bool showsTemplateRow(std::size_t templateCount, bool aiEnabled) {
    return templateCount > 0 && aiEnabled;
}

std::string templateHint(bool sample) {
    return sample ? "from title, calendar and first minutes"
                  : "or chosen from the title when the meeting ends";
}

// Looks at both tracks: the text comes back only when this one is on and the other off. With both
// on or both off there is none.
std::optional<std::string> sourceTooltip(const CaptureSources& sources, Track track) {
    const Track other = track == Track::me ? Track::others : Track::me;
    if (sources.isOn(track) && !sources.isOn(other))
        return std::string(CaptureSources::lastSourceRefusal);
    return std::nullopt;
}

std::optional<CaptureSources> toggledSources(const CaptureSources& sources, Track track,
                                             bool shownOn) {
    // Flips what the box showed, not what `sources` holds now. If the two differ, the user still
    // gets the opposite of what they saw: a box shown on asks for off.
    return sources.setting(track, !shownOn);
}

std::optional<std::string> sourceNote(LiveState state) {
    if (isLive(state)) return "Changes apply to this recording now";
    return std::nullopt;
}

AIBoxText aiBoxText(bool aiEnabled) {
    if (aiEnabled) {
        return {"Summaries and Ask", "Transcript text, never audio, is sent for summaries and Ask"};
    }
    return {"On this computer only", "Nothing leaves this computer"};
}

// A live recording wins over any choice. The Meetings text needs both no choice and a recording
// folder; the remaining cases get the last text.
std::string workspaceNote(LiveState state, const std::optional<FolderScope>& choice,
                          const std::optional<std::string>& recordingFolderID) {
    if (isLive(state)) return "This recording is filed here";
    if (!choice && recordingFolderID) return "the workspace open in Meetings";
    return "where the new meeting is saved";
}

// A default ReadinessLook has `shown` false, so a model that is not loaded takes up no place on
// the card. The unavailable case shows the state's own message.
ReadinessLook readinessLook(const SpeechModelState& state) {
    using K = SpeechModelState::Kind;
    switch (state.kind) {
        case K::notLoaded:
            return {};
        case K::preparing:
            return {true, "spinner", "Preparing models\u2026", "t2"};
        case K::ready:
            return {true, std::string(rawValue(Icon::checkCircle)), "Ready", "localText"};
        case K::unavailable:
            return {true, std::string(rawValue(Icon::info)), state.message, "t3"};
    }
    return {};
}

}  // namespace OrvoUI::Screens::HomeScreen
