// The sidebar's lists in their manual order, and the library's groups.

#include "OrvoUI/Model/AppModel.h"

namespace OrvoUI::Model {

// Orders the sidebar's meetings and groups the library's by workspace. The manual order lives in
// the outline state under a key for each scope, apart from the meetings, so a move rewrites only
// that state. Reading and moving must use the same scope key, or the new order would not show.
std::vector<Meeting> AppModel::sidebarMeetings(const FolderScope& scope) const {
    assertMainThread("AppModel::sidebarMeetings");
    return sidebarOutline.get().ordered(inFolder(libraryMeetings(), scope, folders()),
                                        outlineKey(scope));
}

void AppModel::moveSidebarMeeting(const std::string& meetingID,
                                  const std::optional<std::string>& before,
                                  const FolderScope& scope) {
    assertMainThread("AppModel::moveSidebarMeeting");
    std::vector<std::string> shown;
    for (const Meeting& m : sidebarMeetings(scope)) shown.push_back(m.id);
    SidebarOutlineState outline = sidebarOutline.get();
    // The move is given the list as it was on screen, so `before` refers to the order the user
    // saw.
    outline.move(meetingID, before, std::move(shown), outlineKey(scope));
    sidebarOutline.set(std::move(outline));
}

std::optional<std::vector<FolderMeetingGroup>> AppModel::folderMeetingGroups() const {
    assertMainThread("AppModel::folderMeetingGroups");
    // No value means one scope is already chosen and grouping does not apply; an empty list means
    // there was nothing to group.
    if (libraryFolder.get()) return std::nullopt;
    const std::vector<Meeting> meetings = folderMeetings();
    const std::vector<MeetingFolder> known = folders();
    std::vector<FolderScope> scopes;
    scopes.reserve(known.size() + 1);
    for (const MeetingFolder& f : known) scopes.push_back(FolderScope::folder(f.id));
    // Unfiled meetings form the last group, after the workspaces in their own order.
    scopes.push_back(FolderScope::unfiled());

    std::vector<FolderMeetingGroup> groups;
    for (FolderScope& scope : scopes) {
        std::vector<Meeting> in = inFolder(meetings, scope, known);
        if (!in.empty()) groups.push_back({std::move(scope), std::move(in)});
    }
    return groups;
}

}  // namespace OrvoUI::Model
