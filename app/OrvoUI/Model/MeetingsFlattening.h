#pragma once
// The meetings screen's content as one flat list of items: group headers,
// the list layout's column header, meeting rows and card rows (one grid
// row's meetings each), so one scroller can show a grouped library whose
// collapsed groups keep their header and lose their rows. Every item has a
// key that stays with what it shows (a meeting's row keeps its key when the
// meeting moves to another group), so a new list can be applied to a view as
// a keyed diff. Also the card grid's maths and the empty note's texts. Plain
// values; `read` takes what it needs from the application model on the main
// thread.

#include "OrvoUI/Model/FolderMeetingGroup.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/SmartFolder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class AppModel;

struct MeetingsItem {
    enum class Kind { groupHeader, columnHeader, meeting, cardRow };

    Kind kind = Kind::meeting;
    // Unique in a list: "group:" and the group key, "columns", "meeting:" and
    // the meeting id, "cards:", the group key (empty when flat), ":" and the
    // row's number in its group.
    std::string key{};
    // The group's key ("unfiled" or the workspace id) for a header and the
    // items under it; empty in the flat form.
    std::string groupKey{};
    // The key of the header this item scrolls under (its group's header, or
    // the column header in the flat list); empty when there is none.
    std::string headerKey{};
    // A group header's scope, name, meeting count and whether it is open.
    FolderScope scope{};
    std::string name{};
    std::int64_t count = 0;
    bool expanded = true;
    // One meeting for a row, a grid row's meetings for a card row.
    std::vector<Meeting> meetings{};

    bool operator==(const MeetingsItem&) const = default;
};

// The group key of a scope: the workspace id, or "unfiled".
std::string groupKey(const FolderScope& scope);
// The key of a group's card row by its number (the group key empty when
// flat).
std::string cardRowKey(const std::string& groupKey, std::size_t row);

struct MeetingsFlattening {
    // What the screen shows now.
    struct Input {
        // The meetings after both filters, in library order, while the
        // library shows one scope; grouped, they are the groups' meetings.
        std::vector<Meeting> shown{};
        // Present while the library shows every workspace.
        std::optional<std::vector<FolderMeetingGroup>> groups{};
        std::vector<MeetingFolder> folders{};
        MeetingsLayout layout = MeetingsLayout::list;
        std::set<std::string> collapsed{};
        // Cards in one grid row; at least 1.
        int cardColumns = 1;

        // The number of meetings shown, grouped or not.
        std::size_t shownCount() const;
    };

    // The model's shown meetings, groups and workspaces; the caller adds the
    // screen's own layout facts.
    static Input read(const AppModel& model);

    // Nothing when no meeting is shown. Grouped: per group its header and,
    // unless collapsed, its rows; flat: the column header in the list layout,
    // then the rows.
    static std::vector<MeetingsItem> flatten(Input input);
};

// Where the library shows one meeting under the model's filters now, so a
// change of a few meetings can be placed without reading the whole library:
// none when it is not shown (gone, hidden by a pending deletion, outside
// the workspace scope or the smart workspace), else its group's key while
// the library shows every workspace, "" while it shows one list. Agrees
// with `AppModel::folderMeetings` and `folderMeetingGroups` meeting by
// meeting. Reads the model's filters once; main thread only.
class MeetingPlaces {
  public:
    explicit MeetingPlaces(const AppModel& model);

    std::optional<std::string> of(const std::optional<Meeting>& meeting) const;

  private:
    const AppModel& model_;
    std::vector<MeetingFolder> folders_;
    double now_ = 0;
};

// The card grid of a width: how many cards a row holds and how wide each is.
struct MeetingsGrid {
    static constexpr double spacing = 12;
    static constexpr double maximumCardWidth = 420;
    static constexpr double minimumRowHeight = 138;

    int columns = 1;
    double cardWidth = 0;

    bool operator==(const MeetingsGrid&) const = default;

    // 240 at XS and S, 290 wider.
    static double minimumCardWidth(SizeClass sizeClass);
    // For the screen's whole width: less the page padding of both sides.
    static MeetingsGrid of(double width, SizeClass sizeClass);
    // A row is as high as its tallest card, and never lower than 138.
    static double rowHeight(const std::vector<double>& cardHeights);
};

// The layout a stored raw value names: "cards" and "compact" those, anything
// else (or nothing) the list.
MeetingsLayout storedMeetingsLayout(const std::optional<std::string>& stored);

// The note shown instead of an empty list, by the filters in force.
struct MeetingsEmptyNote {
    std::string title{};
    std::string detail{};

    bool operator==(const MeetingsEmptyNote&) const = default;

    // `scopeLabel` names the workspace scope (AppModel::folderLabel).
    static MeetingsEmptyNote of(const std::optional<FolderScope>& scope,
                                const std::optional<SmartFolder>& smart,
                                const std::string& scopeLabel);
};

}  // namespace OrvoUI::Model
