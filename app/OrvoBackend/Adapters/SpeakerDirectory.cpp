/*
 * Turns display names into speaker keys: the constructor indexes the keys by lower-cased name, and
 * a lookup folds the owner's name before it searches.
 */
#include "OrvoBackend/Adapters/SpeakerDirectory.h"

#include "Text/Text.h"

namespace OrvoBackend::Adapters {

SpeakerDirectory::SpeakerDirectory(
    const std::vector<std::string>& speakerIDs,
    const std::function<std::string(const std::string&)>& speakerName) {
    for (const auto& id : speakerIDs) {
        idsByName.insert_or_assign(platform::text::lowercased(speakerName(id)), id);
    }
}

std::optional<std::string> SpeakerDirectory::speakerID(std::string_view owner) const {
    const std::string name =
        platform::text::lowercased(platform::text::trimmedHorizontalSpace(owner));
    // " UNASSIGNED " has become "unassigned" by now, so it means no owner even if a speaker has
    // that name.
    if (name.empty() || name == "unassigned" || idsByName.empty()) return std::nullopt;
    const auto found = idsByName.find(name);
    if (found == idsByName.end()) return std::nullopt;
    return found->second;
}

}  // namespace OrvoBackend::Adapters
