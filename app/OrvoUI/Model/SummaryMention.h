#pragma once
// Material the user points the summary assistant at with "@": another
// meeting, a workspace or a plain-text file.

#include "OrvoUI/Model/Icon.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace OrvoUI::Model {

struct SummaryMention {
    enum class Kind { meeting, folder, file };

    Kind kind = Kind::meeting;
    std::string target;  // the meeting id, the workspace id, or the file's path
    std::string name;    // the meeting title or the workspace name; empty for a file

    static SummaryMention meeting(std::string id, std::string title) {
        return {Kind::meeting, std::move(id), std::move(title)};
    }
    static SummaryMention folder(std::string id, std::string name) {
        return {Kind::folder, std::move(id), std::move(name)};
    }
    static SummaryMention file(const std::filesystem::path& path) {
        return {Kind::file, path.string(), {}};
    }

    // "meeting:<id>", "folder:<id>" or "file:<path>".
    std::string id() const;
    // The title, the name, or the file's last path component.
    std::string label() const;
    Icon icon() const;

    bool operator==(const SummaryMention&) const = default;
};

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::SummaryMention> {
    std::size_t operator()(const OrvoUI::Model::SummaryMention& m) const noexcept {
        const std::size_t h =
            std::hash<std::string>()(m.target) ^ (std::hash<std::string>()(m.name) << 1);
        return h ^ (static_cast<std::size_t>(m.kind) << 2);
    }
};
