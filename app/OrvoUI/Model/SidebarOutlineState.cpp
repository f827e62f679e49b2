#include "OrvoUI/Model/SidebarOutlineState.h"

namespace OrvoUI::Model {

void SidebarOutlineState::move(const std::string& meetingID,
                               const std::optional<std::string>& before,
                               std::vector<std::string> shown, const std::string& key) {
    if (std::find(shown.begin(), shown.end(), meetingID) == shown.end()) return;
    if (before && *before == meetingID) return;
    std::erase(shown, meetingID);
    const auto target = before ? std::find(shown.begin(), shown.end(), *before) : shown.end();
    shown.insert(target, meetingID);
    meetingOrder[key] = std::move(shown);
}

}  // namespace OrvoUI::Model
