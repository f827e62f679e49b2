/*
 * Supplies the agent panel's wording, step looks, root list changes and scroll key as functions of
 * their arguments alone, touching neither the session nor the disk. AgentPanelModel passes in the
 * session's current values and applies what comes back. For the root lists, an empty result or
 * nullopt means there is nothing to apply.
 */
#include "OrvoUI/Screens/Ask/AgentPanelRules.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace OrvoUI::Screens::AgentPanelRules {

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

}  // namespace

// Whatever isn't a directory counts as a file. Two folders and one file give "2 folders, 1 file";
// a kind with no entries is left out.
std::string accessText(const std::vector<Root>& roots) {
    const auto folders = static_cast<std::size_t>(
        std::count_if(roots.begin(), roots.end(), [](const Root& r) { return r.isDirectory; }));
    const std::size_t files = roots.size() - folders;
    if (folders == 0 && files == 0) return "No files";
    if (files == 0) return counted(folders, "folder", "folders");
    if (folders == 0) return counted(files, "file", "files");
    return counted(folders, "folder", "folders") + ", " + counted(files, "file", "files");
}

std::string_view modeHelp(Model::AgentApprovalMode mode) {
    switch (mode) {
        case Model::AgentApprovalMode::manual:
            return "Manual: asks before every action";
        case Model::AgentApprovalMode::auto_:
            return "Auto: acts on what is already allowed; still asks for AI-off meetings and "
                   "files outside your folders";
    }
    // Reached only by a value outside the enumerators. Having no default case lets the compiler
    // warn when a new mode lacks its text.
    return {};
}

// Built on first use and kept until the program ends, so the returned reference stays valid.
const std::vector<std::string>& sampleGoals() {
    static const std::vector<std::string> goals = {
        "What did we decide about refunds across all meetings?",
        "Compare the roadmap file with what the client asked for",
        "List open questions from this week",
    };
    return goals;
}

// An empty draft fails too. A line break isn't in the set, so it counts as content.
bool sendable(std::string_view draft) {
    return draft.find_first_not_of(" \t") != std::string_view::npos;
}

StepLook stepLook(const Model::AgentEvent& event) {
    using Event = Model::AgentEvent;
    if (const auto* thought = std::get_if<Event::Thought>(&event.kind))
        return {"lightbulb", "t3", thought->text, true};
    if (const auto* tool = std::get_if<Event::Tool>(&event.kind)) {
        // Denial is tested before failure, so a step marked as both reads as not allowed.
        if (tool->denied) return {"block", "warnText", "Not allowed: " + tool->detail, false};
        if (tool->failure)
            return {"error", "danger", "Failed: " + tool->detail + " \u2014 " + *tool->failure,
                    false};
        return {"check", "localText", tool->detail, false};
    }
    // A turn keeps its answer and failure apart from its steps; should one
    // reach a row, it reads as what it is.
    if (const auto* answer = std::get_if<Event::Final>(&event.kind))
        return {"auto_awesome", "accentText", answer->markdown, false};
    // std::get throws for another alternative, so a new event kind needs its own branch above.
    const auto& failed = std::get<Event::Failed>(event.kind);
    return {"error", "danger", failed.text, false};
}

// Each step holds the full list so far: roots [a] with picked [b, a, b, c] give [a, b] and [a, b,
// c]. Searching the growing list, not the original roots, catches the repeated b.
std::vector<std::vector<std::filesystem::path>> appended(
    const std::vector<std::filesystem::path>& roots,
    const std::vector<std::filesystem::path>& picked) {
    std::vector<std::vector<std::filesystem::path>> steps;
    std::vector<std::filesystem::path> current = roots;
    for (const auto& path : picked) {
        if (path.empty() || std::find(current.begin(), current.end(), path) != current.end())
            continue;
        current.push_back(path);
        steps.push_back(current);
    }
    return steps;
}

// Compares paths as written, without consulting the disk. Equal length means nothing matched, and
// nullopt spares the caller a needless change.
std::optional<std::vector<std::filesystem::path>> removed(
    const std::vector<std::filesystem::path>& roots, const std::filesystem::path& path) {
    std::vector<std::filesystem::path> kept;
    std::copy_if(roots.begin(), roots.end(), std::back_inserter(kept),
                 [&](const std::filesystem::path& root) { return root != path; });
    if (kept.size() == roots.size()) return std::nullopt;
    return kept;
}

// Only the last turn's steps count, so a new turn without steps after one with 3 moves the count
// from 3 to 0. With no turns or no pending step, that part keeps its default.
FollowKey followKey(const std::vector<Model::AgentSession::Turn>& turns,
                    const std::optional<Model::AgentAction>& pending) {
    FollowKey key;
    if (!turns.empty()) key.lastEventCount = turns.back().events.size();
    if (pending) key.pendingID = pending->id;
    return key;
}

}  // namespace OrvoUI::Screens::AgentPanelRules
