// The sidebar's lists in their manual order, and the library's groups.

#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"

#include <string_view>
#include <unordered_map>

namespace OrvoUI::Model {

// The library's meetings are first cut down to the scope, then put in the manual order kept under
// that scope's key.
std::vector<Meeting> AppModelWorkspaces::sidebarMeetings(const FolderScope& scope) const {
    assertMainThread();
    return sidebarOutline.get().ordered(inFolder(library_.libraryMeetings(), scope, folders()),
                                        outlineKey(scope));
}

void AppModelWorkspaces::moveSidebarMeeting(const std::string& meetingID,
                                            const std::optional<std::string>& before,
                                            const FolderScope& scope) {
    assertMainThread();
    // The ids as the sidebar shows them now, read before the outline is touched, so the move is
    // made against the order the user sees.
    std::vector<std::string> shown;
    for (const Meeting& m : sidebarMeetings(scope)) shown.push_back(m.id);
    // Changed as a copy and set whole, so observers meet only the finished order.
    SidebarOutlineState outline = sidebarOutline.get();
    outline.move(meetingID, before, std::move(shown), outlineKey(scope));
    sidebarOutline.set(std::move(outline));
}

std::optional<std::vector<FolderMeetingGroup>> AppModelWorkspaces::folderMeetingGroups() const {
    assertMainThread();
    // No value means that one folder is chosen and grouping does not apply; an empty list means
    // that there are no meetings to group.
    if (library_.libraryFolder.get()) return std::nullopt;
    // One group per workspace in the stored order, then the unfiled one
    // (meetings of no workspace or of one that is gone); one pass.
    const std::vector<MeetingFolder> known = folders();
    std::vector<FolderMeetingGroup> groups;
    groups.reserve(known.size() + 1);
    // Maps a workspace id to its index in `groups`. The keys are views into the ids in `known`,
    // which must stay unchanged while this map is used.
    std::unordered_map<std::string_view, std::size_t> place;
    for (const MeetingFolder& f : known) {
        // If an id occurs twice, only its first entry makes a group.
        if (place.emplace(f.id, groups.size()).second)
            groups.push_back({FolderScope::folder(f.id), {}});
    }
    // With two workspaces, these have the indexes 0 and 1 and the unfiled group has 2.
    const std::size_t unfiled = groups.size();
    groups.push_back({FolderScope::unfiled(), {}});
    for (Meeting& m : library_.folderMeetings()) {
        const auto found = m.folderID ? place.find(*m.folderID) : place.end();
        groups[found == place.end() ? unfiled : found->second].meetings.push_back(std::move(m));
    }
    // Empty groups go last of all: `place` and `unfiled` hold indexes, which an earlier removal
    // would shift.
    std::erase_if(groups, [](const FolderMeetingGroup& g) { return g.meetings.empty(); });
    return groups;
}

}  // namespace OrvoUI::Model
