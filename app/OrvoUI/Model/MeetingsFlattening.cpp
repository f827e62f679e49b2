/*
 * Turns the meetings on display into one flat list of headers, rows and card rows, and works out
 * the card grid and the notes for empty lists. read collects the input from the model, and flatten
 * consumes it, handing each list or group to appendRows. MeetingPlaces answers for a single
 * meeting which group it would stand in, using the same keys as flatten, so the two must change
 * together.
 */
#include "OrvoUI/Model/MeetingsFlattening.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingsLayout.h"

#include "Text/Text.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

namespace {

constexpr const char* unfiledKey = "unfiled";
constexpr const char* unfiledName = "Unfiled";
constexpr const char* columnsKey = "columns";

// A workspace missing from the list gets the unfiled name, though its group keeps its own key.
std::string groupName(const FolderScope& scope, const std::vector<MeetingFolder>& folders) {
    if (scope.folderID) {
        for (const MeetingFolder& folder : folders) {
            if (folder.id == *scope.folderID) return folder.name;
        }
    }
    return unfiledName;
}

// The rows of one list or group in the layout, under the header `headerKey`.
void appendRows(std::vector<MeetingsItem>& items, std::vector<Meeting>& meetings,
                const MeetingsFlattening::Input& input, const std::string& group,
                const std::string& headerKey) {
    // The meetings are moved out of the input, so the caller must be done with them; their number
    // is still right afterwards, but their contents are not.
    if (input.layout != MeetingsLayout::cards) {
        for (Meeting& meeting : meetings) {
            MeetingsItem item;
            item.kind = MeetingsItem::Kind::meeting;
            // The id has to be read before the meeting is moved into the item below.
            item.key = "meeting:" + meeting.id;
            item.groupKey = group;
            item.headerKey = headerKey;
            item.meetings.push_back(std::move(meeting));
            items.push_back(std::move(item));
        }
        return;
    }
    // At least one column, as a step of 0 would keep the loop below from ever advancing.
    const std::size_t columns = static_cast<std::size_t>(std::max(1, input.cardColumns));
    // Seven meetings in three columns make rows 0, 1 and 2 with 3, 3 and 1 meetings.
    for (std::size_t first = 0, row = 0; first < meetings.size(); first += columns, ++row) {
        MeetingsItem item;
        item.kind = MeetingsItem::Kind::cardRow;
        item.key = cardRowKey(group, row);
        item.groupKey = group;
        item.headerKey = headerKey;
        const auto begin = meetings.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = meetings.begin() +
                         static_cast<std::ptrdiff_t>(std::min(first + columns, meetings.size()));
        item.meetings.assign(std::make_move_iterator(begin), std::make_move_iterator(end));
        items.push_back(std::move(item));
    }
}

}  // namespace

std::string groupKey(const FolderScope& scope) {
    return scope.folderID ? *scope.folderID : std::string(unfiledKey);
}

// The key names a position, not the meetings in it, so a row keeps its key when its meetings
// change. The ungrouped list has an empty group key, which gives "cards::0".
std::string cardRowKey(const std::string& groupKey, std::size_t row) {
    return "cards:" + groupKey + ":" + std::to_string(row);
}

// Fills shown only when there are no groups, as flatten reads one or the other. The collapsed keys
// and the number of card columns are not set here and are up to the caller.
MeetingsFlattening::Input MeetingsFlattening::read(const AppModel& model) {
    Input input;
    input.groups = workspacesOf(model).folderMeetingGroups();
    if (!input.groups) input.shown = libraryOf(model).folderMeetings();
    input.folders = workspacesOf(model).folders();
    input.layout = navigationOf(model).meetingsLayout.get();
    return input;
}

// Takes the input by value because its meetings are moved into the items.
std::vector<MeetingsItem> MeetingsFlattening::flatten(Input input) {
    std::vector<MeetingsItem> items;
    // Nothing to show means no items at all, not even the column header.
    if (input.shownCount() == 0) return items;
    if (!input.groups) {
        items.reserve(input.shown.size() + 1);
        std::string header;
        if (input.layout == MeetingsLayout::list) {
            MeetingsItem columns;
            columns.kind = MeetingsItem::Kind::columnHeader;
            columns.key = columnsKey;
            items.push_back(std::move(columns));
            header = columnsKey;
        }
        appendRows(items, input.shown, input, std::string{}, header);
        return items;
    }
    // An upper bound: one row for each meeting and one header for each group. Collapsed groups and
    // card rows need fewer.
    items.reserve(input.shownCount() + input.groups->size());
    for (FolderMeetingGroup& group : *input.groups) {
        if (group.meetings.empty()) continue;
        const std::string key = groupKey(group.scope);
        MeetingsItem header;
        header.kind = MeetingsItem::Kind::groupHeader;
        header.key = "group:" + key;
        header.groupKey = key;
        header.headerKey = header.key;
        header.scope = group.scope;
        header.name = groupName(group.scope, input.folders);
        // Counted before appendRows moves the meetings out, and for collapsed groups too.
        header.count = static_cast<std::int64_t>(group.meetings.size());
        header.expanded = !input.collapsed.contains(key);
        // Copied, like the key below, because the header is moved into the list before its rows
        // are added.
        const bool expanded = header.expanded;
        std::string headerKey = header.key;
        items.push_back(std::move(header));
        if (expanded) appendRows(items, group.meetings, input, key, headerKey);
    }
    return items;
}

// Includes the meetings of collapsed groups, so a list with every group collapsed still gets its
// headers.
std::size_t MeetingsFlattening::Input::shownCount() const {
    if (!groups) return shown.size();
    std::size_t count = 0;
    for (const FolderMeetingGroup& group : *groups) count += group.meetings.size();
    return count;
}

// The folders and the time are taken once, so a run of calls to of is judged against the same
// workspaces and moment. The scope, smart workspace and pending deletions are read afresh on each
// call.
MeetingPlaces::MeetingPlaces(const AppModel& model)
    : model_(model),
      folders_(workspacesOf(model).folders()),
      now_(environmentOf(model).wallClock()) {}

// Nothing means the meeting is not on display; an empty string means it stands in the single list
// without groups; otherwise the result is its group's key, as groupKey would give it.
std::optional<std::string> MeetingPlaces::of(const std::optional<Meeting>& meeting) const {
    if (!meeting || libraryOf(model_).pendingMeetingDeletions.get().contains(meeting->id))
        return std::nullopt;
    const std::optional<FolderScope>& scope = libraryOf(model_).libraryFolder.get();
    if (scope && !contains(*scope, *meeting, folders_)) return std::nullopt;
    if (const auto& smart = libraryOf(model_).meetingsFolder.get();
        smart && !smart->matches(*meeting, now_, environmentOf(model_).calendar))
        return std::nullopt;
    if (scope) return std::string{};
    for (const MeetingFolder& folder : folders_) {
        if (meeting->folderID && folder.id == *meeting->folderID) return folder.id;
    }
    // Reached without a workspace or with one that is not known, which counts as unfiled here as
    // it does in contains.
    return std::string(unfiledKey);
}

double MeetingsGrid::minimumCardWidth(SizeClass sizeClass) {
    return sizeClass == SizeClass::xs || sizeClass == SizeClass::s ? 240 : 290;
}

MeetingsGrid MeetingsGrid::of(double width, SizeClass sizeClass) {
    // A width smaller than the padding counts as 0, which ends as one column of width 0 and not a
    // negative one.
    const double available = std::max(0.0, width - 2 * padX(sizeClass));
    const double minimum = minimumCardWidth(sizeClass);
    MeetingsGrid grid;
    // n cards need n minimum widths and n - 1 spacings. Adding one spacing to both sides makes
    // that n × (minimum + spacing), so the division gives the most cards that fit.
    grid.columns =
        std::max(1, static_cast<int>(std::floor((available + spacing) / (minimum + spacing))));
    // Shares out what is left after the spacings; beyond the maximum card width the rest of the
    // row stays empty.
    grid.cardWidth =
        std::min(maximumCardWidth, (available - spacing * (grid.columns - 1)) / grid.columns);
    return grid;
}

// The tallest card sets the height of the row, and an empty list gives the minimum.
double MeetingsGrid::rowHeight(const std::vector<double>& cardHeights) {
    double height = minimumRowHeight;
    for (const double card : cardHeights) height = std::max(height, card);
    return height;
}

// A stored value that matches no layout falls back to the list, just as a missing one does.
MeetingsLayout storedMeetingsLayout(const std::optional<std::string>& stored) {
    if (!stored) return MeetingsLayout::list;
    return fromRawValue<MeetingsLayout>(*stored).value_or(MeetingsLayout::list);
}

MeetingsEmptyNote MeetingsEmptyNote::of(const std::optional<FolderScope>& scope,
                                        const std::optional<SmartFolder>& smart,
                                        const std::string& scopeLabel) {
    // The smart workspace is checked first, so its note wins when a scope is set as well.
    if (smart) {
        return {"No meetings in " + platform::text::directionIsolated(smart->label),
                "Meetings move in and out of smart workspaces as you record, star and tag them."};
    }
    if (!scope) {
        return {"No meetings yet",
                "Recorded meetings appear here, with their transcript, summary and action items."};
    }
    if (scope->isUnfiled()) return {"No unfiled meetings", "Every meeting is in a workspace."};
    // The name isolated as the sidebar and toasts show it, so a
    // right-to-left one or an override in it cannot turn the sentence.
    return {"No meetings in " + platform::text::directionIsolated(scopeLabel),
            "Move a meeting here from its menu (right-click a row), drag a row onto the "
            "workspace, or pick the workspace on Home before you record."};
}

}  // namespace OrvoUI::Model
