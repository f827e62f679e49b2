#pragma once
// Workspaces (folders of meetings): the record the library keeps, meeting
// counts and filters by scope, the naming rules and the drag payload of a
// meeting. A meeting whose workspace is not among the known ones is unfiled
// everywhere: in counts, filters and scope membership alike.

#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct MeetingFolder {
    std::string id;  // the Meeting::folderID of its meetings
    std::string name;
    std::optional<std::string> color;
    std::optional<std::string> icon;
    std::int64_t position = 0;  // place in the user's order

    bool operator==(const MeetingFolder&) const = default;
};

// The key of a scope's outline state in the sidebar: the workspace id, or "unfiled".
std::string outlineKey(const FolderScope& scope);

// Whether the meeting is in the scope, given the known workspaces.
bool contains(const FolderScope& scope, const Meeting& meeting,
              const std::vector<MeetingFolder>& folders);

// The meetings of a scope (all for no scope), in the order given.
std::vector<Meeting> inFolder(const std::vector<Meeting>& meetings,
                              const std::optional<FolderScope>& scope,
                              const std::vector<MeetingFolder>& folders);
// The same, narrowing a list the caller gives up, without copying meetings.
std::vector<Meeting> inFolder(std::vector<Meeting>&& meetings,
                              const std::optional<FolderScope>& scope,
                              const std::vector<MeetingFolder>& folders);

struct FolderCounts {
    std::int64_t all = 0;
    std::int64_t unfiled = 0;                      // no workspace, or one that is not known
    std::map<std::string, std::int64_t> byFolder;  // known workspaces with meetings

    FolderCounts() = default;
    FolderCounts(const std::vector<Meeting>& meetings, const std::vector<MeetingFolder>& folders);

    std::int64_t count(const std::optional<FolderScope>& scope) const;

    bool operator==(const FolderCounts&) const = default;
};

namespace FolderName {

inline constexpr std::size_t maxLength = 60;
inline constexpr std::string_view defaultName = "New workspace";
inline constexpr std::string_view unfiled = "Unfiled";
inline constexpr std::string_view allMeetings = "All meetings";

// White space collapsed, cut to 60 characters and trimmed, direction controls
// without their partner dropped; nothing when empty.
std::optional<std::string> normalized(std::string_view name);
// Equal ignoring letter case and diacritics ("Café" and "cafe").
bool same(std::string_view a, std::string_view b);
// The base, or the base followed by " 2", " 3", ... until no existing name is the same.
std::string unique(std::string_view base, const std::vector<std::string>& existing);
// Why a name cannot be used, or nothing; `except` is the workspace being renamed.
std::optional<std::string> problem(std::string_view name, const std::vector<MeetingFolder>& folders,
                                   const std::optional<std::string>& except);

}  // namespace FolderName

namespace MeetingDrag {

inline constexpr std::string_view prefix = "orvo-meeting:";

std::string payload(std::string_view meetingID);
std::optional<std::string> meetingID(std::string_view payload);

}  // namespace MeetingDrag

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::MeetingFolder> {
    std::size_t operator()(const OrvoUI::Model::MeetingFolder& f) const noexcept;
};
