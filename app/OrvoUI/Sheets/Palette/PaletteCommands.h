#pragma once
// The command palette's entries: the normal list (recording, a catch-up
// question, the library's first three meetings, the overlay, AI on or off,
// templates, two settings pages, export and the workspace actions) and, for
// one meeting, the workspaces it can move to; both built afresh from the
// application model, the query filter over them, and what each entry does.
//
// An entry names its action as a value, run here in C++. Every action but
// moveToFolder closes the palette first (or replaces it with another sheet)
// and then acts; refusals belong to the model's operations. Main thread.

#include "OrvoUI/Model/Icon.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Sheets {

struct PaletteCommand {
    enum class Action {
        toggleRecording,
        askCatchUp,
        openMeeting,  // target: the meeting
        toggleOverlay,
        toggleAI,
        openTemplates,
        newTemplate,
        aiSettings,
        privacySettings,
        exportMeeting,
        newFolder,
        moveToFolder,     // target: the meeting; the palette stays open
        askAcrossFolder,  // target: the workspace
        moveMeeting,      // target: the workspace, "" for unfiled; `meeting` moves
        newFolderMoving,  // `meeting` moves into the new workspace
    };

    std::string id;
    Model::Icon icon = Model::Icon::search;
    std::string label;
    std::string sub;
    // The table's key text ("Ctrl+Shift+R"); empty for none.
    std::string keys;
    Action action = Action::toggleRecording;
    std::string target{};
    std::string meeting{};

    bool operator==(const PaletteCommand&) const = default;
};

namespace PaletteCommands {

inline constexpr std::string_view normalPlaceholder = "Type a command, meeting or question\u2026";

// "Mic + System · Auto-detect template", "Mic only · Standup template", …
std::string captureSummary(const Model::AppModel& model);
std::vector<PaletteCommand> normal(const Model::AppModel& model);
// Unfiled, every workspace in order and a new one, for the meeting.
std::vector<PaletteCommand> folderCommands(const Model::AppModel& model,
                                           const std::string& meetingID);
// The entries whose label, a space and sub contain the query, both folded
// without case and accents as the library's search folds them; every other
// character counts literally. Those whose label alone contains it come
// first, each group in the list's order. A query that is empty once folded
// keeps them all.
std::vector<PaletteCommand> filtered(const std::vector<PaletteCommand>& commands,
                                     std::string_view query);
// The prompt of the empty field; in workspace mode it names the meeting by
// its short title ("meeting" once the store has none).
std::string placeholder(const Model::AppModel& model, const std::optional<std::string>& moving);

// Runs the entry. Its meeting when it switches the palette to workspace mode
// (moveToFolder), else none.
std::optional<std::string> run(Model::AppModel& model, const PaletteCommand& command);

// The card's width for a window's content width: 24 narrower, within
// 280…580.
double cardWidth(double contentWidth);

}  // namespace PaletteCommands

}  // namespace OrvoUI::Sheets
