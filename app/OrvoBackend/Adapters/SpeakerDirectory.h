#pragma once
// Finds a meeting's speaker key from a display name as the service writes
// it (an action item's owner), ignoring case and surrounding spaces.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OrvoBackend::Adapters {

struct SpeakerDirectory {
    // Lower-cased display name (root locale, not trimmed) → speaker key.
    std::unordered_map<std::string, std::string> idsByName;

    SpeakerDirectory() = default;
    // A later key with the same lower-cased name replaces an earlier one.
    SpeakerDirectory(const std::vector<std::string>& speakerIDs,
                     const std::function<std::string(const std::string&)>& speakerName);

    // None for "unassigned" (any case), an empty owner or an unknown name.
    std::optional<std::string> speakerID(std::string_view owner) const;
};

}  // namespace OrvoBackend::Adapters
