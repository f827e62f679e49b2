#pragma once
// The kit's fake store with workspaces: kept in their stored order
// (position, then the order they were made), with the real store's
// normalising of names, and every workspace write logged. The model's
// workspace operations are tested on it; the plain fake keeps the contract's
// defaults for workspaces.

#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class FakeWorkspaceStore : public FakeMeetingStore {
  public:
    // Seeding, outside the contract; announces nothing.
    void addFolder(MeetingFolder folder);
    // Every workspace write in order, whether or not it changed anything:
    // "create <name>", "rename <id> <name>", "delete <id>", "reorder
    // <id>,<id>", "move <meeting> <id or ->", "newMeetingFolder <id or ->".
    // New workspaces are "folder-1", "folder-2", ...
    std::vector<std::string> folderCalls;

    std::vector<MeetingFolder> folders() const override;
    std::optional<MeetingFolder> createFolder(const std::string& name) override;
    void renameFolder(const std::string& folderID, const std::string& name) override;
    void deleteFolder(const std::string& folderID) override;
    void reorderFolders(const std::vector<std::string>& folderIDs) override;
    void moveMeeting(const std::string& meetingID,
                     const std::optional<std::string>& folderID) override;
    std::optional<std::string> newMeetingFolderID() const override;
    void setNewMeetingFolderID(const std::optional<std::string>& folderID) override;

  private:
    void sortFolders();

    std::vector<MeetingFolder> folders_;
    std::optional<std::string> newMeetingFolderID_;
    std::int64_t foldersMade_ = 0;
};

}  // namespace OrvoUI::Model::ContractKit
