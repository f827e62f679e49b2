/*
 * Changes the outline in memory and carries it to and from the settings. Moving a meeting or
 * toggling a workspace touches only this object; the change lasts beyond it once save has written
 * it, and saved reads the same four keys back.
 */
#include "OrvoUI/Model/SidebarOutlineState.h"

#include "OrvoUI/Model/Settings.h"

namespace OrvoUI::Model {

void SidebarOutlineState::move(const std::string& meetingID,
                               const std::optional<std::string>& before,
                               std::vector<std::string> shown, const std::string& key) {
    if (std::find(shown.begin(), shown.end(), meetingID) == shown.end()) return;
    if (before && *before == meetingID) return;
    // The removal comes before the search for the target, because erasing would invalidate the
    // iterator. With A, B, C shown, moving C before A leaves A, B and then gives C, A, B.
    std::erase(shown, meetingID);
    const auto target = before ? std::find(shown.begin(), shown.end(), *before) : shown.end();
    shown.insert(target, meetingID);
    // Replaces the former order of this list, so ids missing from `shown` lose their rank.
    meetingOrder[key] = std::move(shown);
}

void SidebarOutlineState::toggleFolder(const std::string& folderID) {
    // erase returns 0 when the id was not in the set, meaning the workspace was closed.
    if (expandedFolderIDs.erase(folderID) == 0) expandedFolderIDs.insert(folderID);
}

SidebarOutlineState SidebarOutlineState::saved(const Settings& settings) {
    SidebarOutlineState state;
    state.meetingsExpanded = settings.boolean(meetingsKey).value_or(true);
    state.foldersExpanded = settings.boolean(foldersKey).value_or(true);
    if (auto ids = settings.stringArray(expandedFoldersKey))
        state.expandedFolderIDs = std::set<std::string>(ids->begin(), ids->end());
    if (auto order = settings.stringListMap(meetingOrderKey))
        state.meetingOrder = std::move(*order);
    return state;
}

void SidebarOutlineState::save(Settings& settings) const {
    settings.setBoolean(meetingsKey, meetingsExpanded);
    settings.setBoolean(foldersKey, foldersExpanded);
    // A set of std::string iterates in unsigned byte order, which for UTF-8
    // is the order of the code points.
    settings.setStringArray(expandedFoldersKey, std::vector<std::string>(expandedFolderIDs.begin(),
                                                                         expandedFolderIDs.end()));
    settings.setStringListMap(meetingOrderKey, meetingOrder);
}

}  // namespace OrvoUI::Model
