#pragma once
// Which meetings a list or a filter covers: one workspace, or the meetings in
// no workspace ("unfiled"). Where a scope is optional, no scope means all
// meetings.

#include <optional>
#include <string>

namespace OrvoUI::Model {

struct FolderScope {
    std::optional<std::string> folderID{};  // none: unfiled

    static FolderScope folder(std::string id) { return FolderScope{std::move(id)}; }
    static FolderScope unfiled() { return FolderScope{}; }

    bool isUnfiled() const { return !folderID.has_value(); }

    // Two unfiled scopes are equal; folder scopes by id; never across cases.
    bool operator==(const FolderScope&) const = default;
};

}  // namespace OrvoUI::Model
