#pragma once
// The home screen's rules as plain functions: the greeting and the day line,
// the two rows' column widths, the recent meetings and the user's own action
// items it shows, the texts that depend on them, and when each part of the
// page, the start card and the empty state is shown.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/GlobalStartKey.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Track.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens::HomeScreen {

// "Tuesday, 15 December": the weekday, day and month of `at` in the
// calendar's zone, with English names.
std::string today(double at, const Model::Calendar& calendar);
// "Good morning" from 5 to 11, "Good afternoon" from 12 to 17, else "Good
// evening", by the hour of `at` in the calendar's zone; always "Good
// morning" for the demo library.
std::string greeting(double at, const Model::Calendar& calendar, bool sample);
// Seconds from `at` until the greeting's next change (5:00, 12:00 or 18:00
// in the calendar's zone); none when ICU cannot say.
std::optional<double> secondsToNextGreeting(double at, const Model::Calendar& calendar);
// The start card's line under the greeting.
std::string dayLine(double at, const Model::Calendar& calendar, bool sample);

struct PagePadding {
    double top = 0;
    double horizontal = 0;
    double bottom = 0;
    bool operator==(const PagePadding&) const = default;
};
PagePadding pagePadding(Model::SizeClass sizeClass);

// The width the two rows share: the content width less both paddings.
double rowWidth(double contentWidth, Model::SizeClass sizeClass);
// Start card and upcoming card, 16 apart, 1.3 to 1.
std::vector<double> topRowWidths(double width);
// Recent meetings and my action items, 22 apart, 1.45 to 1.
std::vector<double> bottomRowWidths(double width);
inline constexpr double topRowSpacing = 16;
inline constexpr double bottomRowSpacing = 22;

// The upcoming card shares the top row only from m on, and only with entries.
bool showsUpcoming(Model::SizeClass sizeClass, std::size_t upcomingCount);
// The two sections sit side by side from l on.
bool bottomRowSideBySide(Model::SizeClass sizeClass);
// 1 below m, 2 in m and l, 4 in xl.
int recentColumns(Model::SizeClass sizeClass);

// The first four in library order.
std::vector<Model::Meeting> recents(const Model::MeetingList& libraryMeetings);
inline constexpr std::size_t recentLimit = 4;

// Owned by "me", in library order, done ones included; the first five.
std::vector<Model::ActionItem> myItems(const std::vector<Model::ActionItem>& libraryItems);
inline constexpr std::size_t myItemsLimit = 5;
// The text shown without any item of the user's; none while there are some.
std::optional<std::string> myItemsEmptyText(const std::vector<Model::ActionItem>& libraryItems);
// "All " and the count; "All 9" for the demo library, whatever it holds.
std::string actionsLinkTitle(std::size_t itemCount, bool sample);
// The due text, with " · overdue" when the item is overdue.
std::string dueText(const Model::ActionItem& item);

// The empty state instead of the page.
bool showsEmptyState(bool homeEmpty, std::size_t libraryMeetingCount);
// Only with a loader and while the store itself holds no meeting.
bool showsSampleButton(bool hasLoader, std::size_t storeMeetingCount);
// The empty state's hint under its controls; `startKeys` from the command
// table, "" when the table binds none. The demo library's hint says where
// the key works as `reach` has it: in every app where the desktop bound it,
// in Orvo (pointing to the command in Settings › Shortcuts) where it did
// not, and neither before the desktop has answered.
std::string emptyHint(bool sample, const std::string& startKeys,
                      Model::GlobalStartKey::Reach reach);

// The start card's speech-model readiness: only while idle and nothing
// waits to start.
bool showsReadiness(Model::LiveState state, bool startPending);
// Only with templates and AI on.
bool showsTemplateRow(std::size_t templateCount, bool aiEnabled);
std::string templateHint(bool sample);

// "At least one source stays on" on the box of the only source on.
std::optional<std::string> sourceTooltip(const Model::CaptureSources& sources, Model::Track track);
// The sources with the clicked box's source flipped from what the box
// showed; none when no source would be left on.
std::optional<Model::CaptureSources> toggledSources(const Model::CaptureSources& sources,
                                                    Model::Track track, bool shownOn);
// "Changes apply to this recording now" while live, else none.
std::optional<std::string> sourceNote(Model::LiveState state);

struct AIBoxText {
    std::string detail;
    std::string tooltip;
    bool operator==(const AIBoxText&) const = default;
};
AIBoxText aiBoxText(bool aiEnabled);

// The note beside the workspace chip.
std::string workspaceNote(Model::LiveState state, const std::optional<Model::FolderScope>& choice,
                          const std::optional<std::string>& recordingFolderID);

struct ReadinessLook {
    bool shown = false;
    // "spinner", or an icon's raw name.
    std::string indicator{};
    std::string text{};
    // A `Tok` token's name, for the icon and the text.
    std::string color{};
    bool operator==(const ReadinessLook&) const = default;
};
ReadinessLook readinessLook(const Model::SpeechModelState& state);

}  // namespace OrvoUI::Screens::HomeScreen
