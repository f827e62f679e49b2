#include "OrvoUI/Sheets/Palette/PaletteCommands.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include "Text/Text.h"

#include <algorithm>
#include <cstddef>

namespace OrvoUI::Sheets {

namespace {

using Model::AppModel;
using Model::Icon;
using Model::LiveState;
using Model::Screen;
using Model::SheetKind;
using Action = PaletteCommand::Action;

std::string keysOf(App::CommandID id) {
    return App::OrvoCommands::keyText(id).toStdString();
}

// Searched as one text; NFC first, so that a decomposed title and a composed
// query meet.
std::string searchable(std::string_view text) {
    return platform::text::lowercased(platform::text::nfc(text));
}

}  // namespace

namespace PaletteCommands {

std::string captureSummary(const AppModel& model) {
    const Model::CaptureSources& sources = model.settings().captureSources();
    std::string capture = !sources.microphone   ? "System only"
                          : sources.systemAudio ? "Mic + System"
                                                : "Mic only";
    const auto& chosen = model.recording().endOfMeetingTemplate.get();
    return capture + " \u00B7 " + (chosen ? *chosen + " template" : "Auto-detect template");
}

std::vector<PaletteCommand> normal(const AppModel& model) {
    const LiveState state = model.live().state();
    const bool recording = state == LiveState::recording;
    const bool sample = model.store().isSampleStore();
    std::vector<PaletteCommand> list;
    list.push_back({"rec", recording ? Icon::stopCircle : Icon::recordDot,
                    recording ? "Stop recording" : "Start recording", captureSummary(model),
                    keysOf(App::CommandID::toggleRecording), Action::toggleRecording});
    if (state != LiveState::idle) {
        // Its key in the design is the window manager's menu key here, which
        // nothing in the app binds: no hint.
        list.push_back({"ask", Icon::autoAwesome, "Ask about this meeting\u2026", "Catch me up", "",
                        Action::askCatchUp});
    }
    const auto meetings = model.library().libraryMeetings();
    for (std::size_t i = 0; i < std::min<std::size_t>(3, meetings.size()); ++i) {
        const Model::Meeting& meeting = meetings[i];
        list.push_back({"meeting:" + meeting.id, Icon::description, meeting.title,
                        "Meeting \u00B7 " + meeting.when, "", Action::openMeeting, meeting.id});
    }
    list.push_back({"ov", Icon::pictureInPicture, "Toggle floating overlay", "Mini mode",
                    keysOf(App::CommandID::toggleOverlay), Action::toggleOverlay});
    const bool aiOn = model.aiAccess().aiEnabled(model.aiAccess().currentAITarget());
    list.push_back({"ai", aiOn ? Icon::lock : Icon::cloud, aiOn ? "Switch to AI off" : "Turn AI on",
                    "Privacy", "", Action::toggleAI});
    list.push_back({"tpl", Icon::article, sample ? "New template" : "Templates", "Templates", "",
                    sample ? Action::newTemplate : Action::openTemplates});
    list.push_back({"keys", Icon::key, "Settings \u203A AI & account", "Settings",
                    keysOf(App::CommandID::settings), Action::aiSettings});
    list.push_back({"privacy", Icon::shield, "Settings \u203A Privacy & redaction", "Settings", "",
                    Action::privacySettings});
    list.push_back({"export", Icon::iosShare, "Export meeting\u2026",
                    sample ? "Markdown, PDF, DOCX, SRT" : "Markdown, text, subtitles, JSON",
                    keysOf(App::CommandID::exportMeeting), Action::exportMeeting});
    list.push_back({"newFolder", Icon::createNewFolder, "New workspace\u2026", "Workspaces", "",
                    Action::newFolder});
    const Screen& screen = model.navigation().screen.get();
    if (screen.kind == Screen::Kind::detail && model.store().meeting(screen.meetingID)) {
        const auto folder =
            model.workspaces().folder(model.workspaces().folderID(screen.meetingID));
        list.push_back({"moveToFolder", Icon::folder, "Move to workspace\u2026",
                        "Now in " + (folder ? folder->name : std::string("Unfiled")), "",
                        Action::moveToFolder, screen.meetingID});
    }
    if (const auto& scope = model.library().libraryFolder.get(); scope && scope->folderID) {
        if (const auto folder = model.workspaces().folder(scope->folderID)) {
            list.push_back({"askFolder", Icon::autoAwesome, "Ask across this workspace",
                            folder->name, "", Action::askAcrossFolder, folder->id});
        }
    }
    return list;
}

std::vector<PaletteCommand> folderCommands(const AppModel& model, const std::string& meetingID) {
    const auto current = model.workspaces().folderID(meetingID);
    const auto sub = [](bool here) {
        return std::string(here ? "Current workspace" : "Move to workspace");
    };
    std::vector<PaletteCommand> list;
    list.push_back({"folder:unfiled", Icon::inbox, "Unfiled", sub(!current), "",
                    Action::moveMeeting, "", meetingID});
    for (const Model::MeetingFolder& folder : model.workspaces().folders()) {
        list.push_back({"folder:" + folder.id, Icon::folder, folder.name, sub(current == folder.id),
                        "", Action::moveMeeting, folder.id, meetingID});
    }
    list.push_back({"folder:new", Icon::createNewFolder, "New workspace\u2026",
                    "Move to a new workspace", "", Action::newFolderMoving, "", meetingID});
    return list;
}

std::vector<PaletteCommand> filtered(const std::vector<PaletteCommand>& commands,
                                     std::string_view query) {
    const std::string needle = searchable(query);
    if (needle.empty()) return commands;
    std::vector<PaletteCommand> kept;
    for (const PaletteCommand& command : commands) {
        if (searchable(command.label + " " + command.sub).find(needle) != std::string::npos)
            kept.push_back(command);
    }
    return kept;
}

std::string placeholder(const AppModel& model, const std::optional<std::string>& moving) {
    if (!moving) return std::string(normalPlaceholder);
    const auto meeting = model.store().meeting(*moving);
    return "Move \u201C" + (meeting ? meeting->short_ : std::string("meeting")) + "\u201D to\u2026";
}

std::optional<std::string> run(AppModel& model, const PaletteCommand& command) {
    const auto close = [&model] { model.navigation().closeSheet(); };
    switch (command.action) {
        case Action::toggleRecording:
            close();
            model.recording().toggleRecording(Model::RecordingTrigger::manual);
            break;
        case Action::askCatchUp:
            close();
            model.ask().askCatchUp(Model::CatchUpPrompt::miss);
            break;
        case Action::openMeeting:
            close();
            model.navigation().go(Screen::detail(command.target, Model::DetailTab::summary));
            break;
        case Action::toggleOverlay:
            close();
            model.navigation().toggleOverlay();
            break;
        case Action::toggleAI:
            close();
            model.aiAccess().requestAIChange(std::nullopt, "");
            break;
        case Action::openTemplates:
            close();
            model.navigation().go({Screen::Kind::templates});
            break;
        case Action::newTemplate:
            close();
            model.navigation().editTemplate(std::nullopt);
            model.navigation().go({Screen::Kind::templateEditor});
            break;
        case Action::aiSettings:
        case Action::privacySettings:
            model.navigation().showSettingsTab(command.action == Action::aiSettings
                                                   ? Model::SettingsTab::ai
                                                   : Model::SettingsTab::privacy);
            close();
            model.navigation().go({Screen::Kind::settings});
            break;
        case Action::exportMeeting:
            model.navigation().openExport();
            break;
        case Action::newFolder:
            model.workspaces().requestNewFolder(std::nullopt);
            break;
        case Action::moveToFolder:
            return command.target;
        case Action::askAcrossFolder:
            close();
            model.workspaces().askAcrossFolder(command.target);
            break;
        case Action::moveMeeting:
            close();
            model.workspaces().moveMeeting(
                command.meeting,
                command.target.empty() ? std::nullopt : std::optional<std::string>(command.target));
            break;
        case Action::newFolderMoving:
            model.workspaces().requestNewFolder(command.meeting);
            break;
    }
    return std::nullopt;
}

double cardWidth(double contentWidth) {
    return std::clamp(contentWidth - 24, 280.0, 580.0);
}

}  // namespace PaletteCommands

}  // namespace OrvoUI::Sheets
