/*
 * Builds the palette's rows as plain values from the application model, narrows them by a typed
 * query, and carries out the row the user picks. No state is kept here between calls: normal() or
 * folderCommands() reads the model, filtered() copies the matching entries, and run() switches on
 * an entry's action and calls the model operation for it. The ids run() needs travel inside the
 * entry, so the builders and the switch must agree on whether an action reads target or meeting.
 * moveToFolder links the two lists: run() hands its meeting back, and the caller then asks for
 * folderCommands().
 */
#include "OrvoUI/Sheets/Palette/PaletteCommands.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/UnicodeText.h"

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

// Searched as one text, folded as the library's search folds it: case and
// accents go, so that "reunion" finds "Réunion", and a decomposed title and
// a composed query meet.
std::string searchable(std::string_view text) {
    return platform::text::foldCaseAndDiacritics(text);
}

}  // namespace

namespace PaletteCommands {

std::string captureSummary(const AppModel& model) {
    const Model::CaptureSources& sources = settingsOf(model).captureSources();
    // The microphone is tested first, so systemAudio decides between "Mic + System" and "Mic only"
    // just when the microphone is on.
    std::string capture = !sources.microphone   ? "System only"
                          : sources.systemAudio ? "Mic + System"
                                                : "Mic only";
    const auto& chosen = recordingOf(model).endOfMeetingTemplate.get();
    return capture + " \u00B7 " + (chosen ? *chosen + " template" : "Auto-detect template");
}

std::vector<PaletteCommand> normal(const AppModel& model) {
    // This state is tested in two ways: the first row says "Stop recording" just for recording,
    // while the ask row appears for any state but idle. A state that is neither therefore shows
    // "Start recording" together with the ask row.
    const LiveState state = liveOf(model).state();
    const bool recording = state == LiveState::recording;
    const bool sample = storeOf(model).isSampleStore();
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
    const auto meetings = libraryOf(model).libraryMeetings();
    // The explicit size_t is needed because the literal 3 is an int and std::min wants both
    // arguments of one type. Two meetings give two rows, an empty library none. Typing a title
    // finds just these meetings, as filtered() sees nothing but this list.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, meetings.size()); ++i) {
        const Model::Meeting& meeting = meetings[i];
        list.push_back({"meeting:" + meeting.id, Icon::description, meeting.title,
                        "Meeting \u00B7 " + meeting.when, "", Action::openMeeting, meeting.id});
    }
    list.push_back({"ov", Icon::pictureInPicture, "Toggle floating overlay", "Mini mode",
                    keysOf(App::CommandID::toggleOverlay), Action::toggleOverlay});
    const bool aiOn = aiAccessOf(model).aiEnabled(aiAccessOf(model).currentAITarget());
    list.push_back({"ai", aiOn ? Icon::lock : Icon::cloud, aiOn ? "Switch to AI off" : "Turn AI on",
                    "Privacy", "", Action::toggleAI});
    // The id stays "tpl" in both cases while label and action change together, so run() need not
    // ask about the sample store again.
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
    const Screen& screen = navigationOf(model).screen.get();
    // Being on a detail screen is not enough: the store must also still know the meeting, or there
    // would be nothing to move.
    if (screen.kind == Screen::Kind::detail && storeOf(model).meeting(screen.meetingID)) {
        const auto folder =
            workspacesOf(model).folder(workspacesOf(model).folderID(screen.meetingID));
        list.push_back({"moveToFolder", Icon::folder, "Move to workspace\u2026",
                        "Now in " + (folder ? folder->name : std::string("Unfiled")), "",
                        Action::moveToFolder, screen.meetingID});
    }
    // Offered when the library is narrowed to a workspace that still resolves; a scope without a
    // folderID adds no row.
    if (const auto& scope = libraryOf(model).libraryFolder.get(); scope && scope->folderID) {
        if (const auto folder = workspacesOf(model).folder(scope->folderID)) {
            list.push_back({"askFolder", Icon::autoAwesome, "Ask across this workspace",
                            folder->name, "", Action::askAcrossFolder, folder->id});
        }
    }
    return list;
}

std::vector<PaletteCommand> folderCommands(const AppModel& model, const std::string& meetingID) {
    // Empty when the meeting has no workspace; !current then marks the Unfiled row, and an empty
    // optional equals no folder id. With "f2" as current and folders f1 and f2, Unfiled and f1
    // read "Move to workspace" and f2 reads "Current workspace". The current row is still a
    // moveMeeting entry like the others.
    const auto current = workspacesOf(model).folderID(meetingID);
    const auto sub = [](bool here) {
        return std::string(here ? "Current workspace" : "Move to workspace");
    };
    std::vector<PaletteCommand> list;
    list.push_back({"folder:unfiled", Icon::inbox, "Unfiled", sub(!current), "",
                    Action::moveMeeting, "", meetingID});
    for (const Model::MeetingFolder& folder : workspacesOf(model).folders()) {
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
    // Entries named by the query come before those it meets only in their
    // sub text, so that Return on "templ" or "privacy" runs what was asked
    // for rather than the recording or the AI switch above it.
    std::vector<PaletteCommand> named;
    std::vector<PaletteCommand> described;
    for (const PaletteCommand& command : commands) {
        // Label and sub are joined by a space, so a query may run across the two: "overlay mini"
        // is not in "toggle floating overlay" but is in "toggle floating overlay mini mode", which
        // puts that entry in the second group. The else keeps an entry that matches by its label
        // from being listed twice.
        if (searchable(command.label).find(needle) != std::string::npos)
            named.push_back(command);
        else if (searchable(command.label + " " + command.sub).find(needle) != std::string::npos)
            described.push_back(command);
    }
    named.insert(named.end(), described.begin(), described.end());
    return named;
}

std::string placeholder(const AppModel& model, const std::optional<std::string>& moving) {
    if (!moving) return std::string(normalPlaceholder);
    const auto meeting = storeOf(model).meeting(*moving);
    return "Move " + Model::unicode::quoted(meeting ? meeting->short_ : std::string("meeting")) +
           " to\u2026";
}

// Several cases read command.target or command.meeting after close(), and closing can rebuild the
// list the entry came from. Pass an entry that outlives this, as PaletteState::activate() does.
// The switch has no default, so an Action without a case would do nothing and return none.
std::optional<std::string> run(AppModel& model, const PaletteCommand& command) {
    const auto close = [&model] { navigationOf(model).closeSheet(); };
    switch (command.action) {
        case Action::toggleRecording:
            close();
            recordingOf(model).toggleRecording(Model::RecordingTrigger::manual);
            break;
        case Action::askCatchUp:
            close();
            askOf(model).askCatchUp(Model::CatchUpPrompt::miss);
            break;
        case Action::openMeeting:
            close();
            navigationOf(model).go(Screen::detail(command.target, Model::DetailTab::summary));
            break;
        case Action::toggleOverlay:
            close();
            navigationOf(model).toggleOverlay();
            break;
        case Action::toggleAI:
            close();
            aiAccessOf(model).requestAIChange(std::nullopt, "");
            break;
        case Action::openTemplates:
            close();
            navigationOf(model).go({Screen::Kind::templates});
            break;
        case Action::newTemplate:
            close();
            navigationOf(model).editTemplate(std::nullopt);
            navigationOf(model).go({Screen::Kind::templateEditor});
            break;
        case Action::aiSettings:
        case Action::privacySettings:
            // The tab is picked before the settings screen is opened, so the screen comes up on
            // the requested page.
            navigationOf(model).showSettingsTab(command.action == Action::aiSettings
                                                    ? Model::SettingsTab::ai
                                                    : Model::SettingsTab::privacy);
            close();
            navigationOf(model).go({Screen::Kind::settings});
            break;
        case Action::exportMeeting:
            // There is no close() here nor in the two new-workspace cases: another sheet takes the
            // palette's place, and closing afterwards would dismiss that one.
            navigationOf(model).openExport();
            break;
        case Action::newFolder:
            workspacesOf(model).requestNewFolder(std::nullopt);
            break;
        case Action::moveToFolder:
            // Changes nothing in the model: the id goes back to the caller, which switches the
            // palette to the workspace list.
            return command.target;
        case Action::askAcrossFolder:
            close();
            workspacesOf(model).askAcrossFolder(command.target);
            break;
        case Action::moveMeeting:
            close();
            // An empty target is how folderCommands() writes Unfiled; it becomes nullopt here, so
            // moveMeeting is not handed a workspace with an empty id.
            workspacesOf(model).moveMeeting(
                command.meeting,
                command.target.empty() ? std::nullopt : std::optional<std::string>(command.target));
            break;
        case Action::newFolderMoving:
            workspacesOf(model).requestNewFolder(command.meeting);
            break;
    }
    return std::nullopt;
}

double cardWidth(double contentWidth) {
    // A content width of 500 gives 476; 300 gives 276, raised to 280; 1000 gives 976, cut to 580.
    return std::clamp(contentWidth - 24, 280.0, 580.0);
}

}  // namespace PaletteCommands

}  // namespace OrvoUI::Sheets
