#pragma once
// The agent panel's rules on plain values: the access button's count of
// folders and files, the approval mode's description, how a step row looks,
// when the goal may be sent, which picked folders and files join the list,
// and the two values whose change scrolls the panel. Pure functions.

#include "OrvoUI/Model/Services/AgentSession.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens::AgentPanelRules {

// One entry of the agent's roots as the panel lists it.
struct Root {
    std::filesystem::path path{};
    bool isDirectory = false;
    bool operator==(const Root&) const = default;
};

// "No files", "1 folder", "2 folders", "1 file", "2 folders, 1 file": an
// allowed file counts as a file, not as a folder.
std::string accessText(const std::vector<Root>& roots);

// The mode picker's tooltip.
std::string_view modeHelp(Model::AgentApprovalMode mode);

// The goals the empty panel offers, sent as written.
const std::vector<std::string>& sampleGoals();

// A draft may be sent once it holds more than spaces and tabs.
bool sendable(std::string_view draft);

// A step row: the badge's icon and colour token, the text, and whether the
// text is set in italics.
struct StepLook {
    std::string icon{};
    std::string tone{};
    std::string text{};
    bool italic = false;
    bool operator==(const StepLook&) const = default;
};
StepLook stepLook(const Model::AgentEvent& event);

// The roots after a pick: each picked path that is not listed yet, in the
// order picked, after the existing ones. One list per append, so that each
// append can be written as a change of its own.
std::vector<std::vector<std::filesystem::path>> appended(
    const std::vector<std::filesystem::path>& roots,
    const std::vector<std::filesystem::path>& picked);

// The roots without every entry equal to `path`; none when it is not listed.
std::optional<std::vector<std::filesystem::path>> removed(
    const std::vector<std::filesystem::path>& roots, const std::filesystem::path& path);

// What the panel follows: the last turn's number of steps and the pending
// step's id. A change of either scrolls; a new turn with as many steps as the
// one before does not.
struct FollowKey {
    std::optional<std::size_t> lastEventCount{};
    std::optional<std::string> pendingID{};
    bool operator==(const FollowKey&) const = default;
};
FollowKey followKey(const std::vector<Model::AgentSession::Turn>& turns,
                    const std::optional<Model::AgentAction>& pending);

}  // namespace OrvoUI::Screens::AgentPanelRules
