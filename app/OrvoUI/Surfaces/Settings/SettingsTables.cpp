#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/ModelThreads.h"
#include "OrvoUI/Surfaces/Settings/SettingsCredits.h"

#include <cstdint>
#include <utility>

namespace OrvoUI::Surfaces::SettingsTables {

namespace {

using Model::Icon;
using namespace SettingsControls;
using K = SettingsControlKind;
using Tab = SettingsTab;
using Groups = std::vector<SettingsRowGroup>;

template <K Kind>
SettingsControl plain() {
    return Plain<Kind>{};
}

SettingsRow row(std::string label, std::optional<std::string> sub, SettingsControl control,
                std::optional<std::string> id = {}, std::optional<Icon> icon = {}) {
    SettingsRow r;
    r.label = std::move(label);
    r.sub = std::move(sub);
    r.control = std::move(control);
    r.id = std::move(id);
    r.icon = icon;
    return r;
}

SettingsRow withAction(SettingsRow r, SettingsActionID id, std::string argument = {}) {
    r.action = SettingsAction{id, std::move(argument)};
    return r;
}

SettingsControl value(std::string text, bool mono = false) {
    return Value{std::move(text), mono};
}

SettingsControl toggle(std::string key) {
    return Toggle{std::move(key)};
}

SettingsControl popup(std::string current) {
    return Popup{std::move(current)};
}

SettingsControl button(std::string title, bool danger = false) {
    return Button{std::move(title), danger};
}

SettingsControl segment(std::string key, std::vector<std::string> options, int selected) {
    return Segment{std::move(key), std::move(options), selected};
}

SettingsControl status(std::string text, int tone, std::optional<std::string> buttonTitle = {}) {
    return Status{std::move(text), tone, std::move(buttonTitle)};
}

std::string keysOf(App::CommandID id) {
    return App::OrvoCommands::keyText(id).toStdString();
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

bool fullModel(const SettingsFacts& facts) {
    return facts.hasModel && !facts.sampleStore;
}

// --- general, audio -------------------------------------------------------

std::string sourcesText(const Model::CaptureSources& sources) {
    if (!sources.microphone) return "System only";
    return sources.systemAudio ? "Mic + System" : "Mic only";
}

Groups generalReal(const SettingsFacts& facts) {
    return {{"Recording",
             {row("UI scale", "Adjust with the buttons or Ctrl+ / Ctrl−.", plain<K::uiScale>(),
                  "settings.uiScale"),
              row("Audio sources",
                  "Your mic is “Me” and the call or system audio “Others”, both on this computer. "
                  "Choose them on Home, before or during a recording.",
                  value(sourcesText(facts.captureSources))),
              row("New meeting title", "Rename it while recording or when it ends.",
                  value("Untitled meeting – day, time"))}}};
}

SettingsRow microphoneAccessRow(const SettingsFacts& facts) {
    using P = Model::MicrophonePermission;
    const bool denied = facts.microphone == P::denied;
    SettingsRow r = row(
        "Microphone access", {},
        facts.microphone == P::granted
            ? status("Allowed", 1)
            : (denied ? status("Off", 2, "Open Settings") : status("Asked at first recording", 0)),
        "settings.microphone");
    if (denied) {
        r.sub = "Check that the microphone is on and not muted in Settings › Sound.";
        r.subDanger = true;
    }
    return withAction(std::move(r), SettingsActionID::openPrivacyPane, "Privacy_Microphone");
}

Groups audioReal(const SettingsFacts& facts) {
    return {{"Microphone · “Me”",
             {row("Input device", "The computer’s default input. Change it in Settings › Sound.",
                  value(facts.inputDeviceName.value_or("No input found")), "settings.inputDevice"),
              microphoneAccessRow(facts)}},
            {"System audio · “Others”",
             {withAction(row("Status",
                             "Captured from the sound server, no virtual driver. If nothing "
                             "arrives while you record, Orvo shows a banner.",
                             status("Checked when you record", 0, "Open Settings")),
                         SettingsActionID::openPrivacyPane, "Privacy_ScreenCapture")}}};
}

// --- transcription, translation ---------------------------------------------

SettingsRow speechBundleRow(const SettingsFacts& facts) {
    SettingsRow r =
        row("Speech bundle", {}, plain<K::speechFiles>(), "settings.speechModels", Icon::memory);
    if (!facts.speechModels) {
        r.sub = "Checking…";
    } else if (!facts.speechModels->missing.empty()) {
        r.sub = facts.speechDownloadNeedsAccount
                    ? "Some speech files are missing. Orvo downloads them when you are signed in."
                    : "Some speech files are missing. Download them, or use the models you "
                      "have from a folder.";
        r.subDanger = true;
    } else {
        std::string sub = Model::CountFormat::bytes(facts.speechModels->bytesOnDisk) +
                          " on disk · speech recognition, voice activity and speaker detection "
                          "run on this computer";
        if (!facts.speechModels->optionalMissing.empty())
            sub += ". Not installed, so that step is skipped: " +
                   join(facts.speechModels->optionalMissing, ", ") + ".";
        r.sub = std::move(sub);
    }
    return r;
}

SettingsRow preloadRow() {
    return row("Preload speech models when Orvo launches",
               "Loads models while Orvo opens and keeps them between recordings. Recording stays "
               "disabled until models are ready. Uses about 1.5 GB of memory while Orvo is open.",
               toggle("keepModelsLoaded"));
}

SettingsRowGroup transcriptGroup() {
    return {"Transcript",
            {row("Group lines into paragraphs",
                 "Joins a speaker’s lines into paragraphs in the transcript and in Markdown and "
                 "text exports. Each line can still be played, bookmarked and cited.",
                 toggle("groupParagraphs"))}};
}

Groups transcriptionReal(const SettingsFacts& facts) {
    return {{"Speech model",
             {speechBundleRow(facts), preloadRow(),
              row("This computer", {}, value(facts.systemDescription))}},
            microphoneGroup(),
            languagesGroup(facts),
            transcriptGroup()};
}

// --- ai -----------------------------------------------------------------------

SettingsRow accountRow(const SettingsFacts& facts, bool signInFormOpen) {
    const auto& state = facts.account;
    if (state.isSignedIn()) {
        const std::string who = state.name ? *state.name : state.email.value_or("Orvo user");
        std::vector<std::string> parts;
        if (state.email) parts.push_back(*state.email);
        if (facts.plan) parts.push_back(*facts.plan + " plan");
        SettingsRow r = row("Signed in as " + who, {}, status("Connected", 1, "Sign out"),
                            "settings.ai.account", Icon::key);
        if (!parts.empty()) r.sub = join(parts, " · ");
        return withAction(std::move(r), SettingsActionID::signOut);
    }
    const bool signingIn = state.kind == Model::AccountState::Kind::signingIn;
    SettingsRow r =
        row("Orvo account",
            "Sign in to use summaries, action items and Ask. Only transcript text is "
            "sent, never audio, and only when AI is on.",
            signingIn ? status("Signing in…", 0)
                      : status("Not signed in", 0, signInFormOpen ? "Cancel" : "Sign in"),
            "settings.ai.account", Icon::key);
    r.signInForm = signingIn || signInFormOpen;
    return withAction(std::move(r), SettingsActionID::toggleSignInForm);
}

std::string layoutDescription(Model::WebSummaryLayout layout) {
    using L = Model::WebSummaryLayout;
    switch (layout) {
        case L::brief:
            return "One screen: the outcome, decisions, actions and questions";
        case L::report:
            return "By subject, with decisions and an action table";
        case L::dashboard:
            return "Key numbers first, then cards and a timeline";
        case L::free:
            return "The AI picks the structure that fits the meeting";
    }
    return {};
}

// --- privacy, storage -----------------------------------------------------------

Groups privacyReal(const SettingsFacts& facts) {
    return {
        {"New meetings",
         {row("Start in",
              "AI off sends nothing. AI on sends transcript text, never audio, for summaries "
              "and Ask.",
              segment("Start in", {"AI off", "AI on"}, facts.newMeetingsAIOn ? 1 : 0),
              "settings.startIn")}},
        {"Retention",
         {row("Keep audio", "Older audio is deleted when Orvo opens. Transcripts are kept.",
              plain<K::keepAudio>(), "settings.privacy.keepAudio"),
          row("Keep transcripts", "Delete a meeting to remove its transcript.", value("Forever"))}},
        diagnosticsGroup()};
}

std::int64_t totalStorage(const SettingsFacts& facts) {
    std::int64_t total = facts.storage ? facts.storage->totalBytes() : 0;
    if (facts.speechModels) total += facts.speechModels->bytesOnDisk;
    return total;
}

SettingsRow storageUsedRow(const SettingsFacts& facts) {
    return row(
        facts.storage ? Model::CountFormat::bytes(totalStorage(facts)) + " used" : "Measuring…", {},
        plain<K::realStack>(), "settings.storageUsed");
}

SettingsRow sampleMeetingsRow() {
    return withAction(row("Sample meetings",
                          "Adds the six demo meetings with a transcript and summary. Nothing is "
                          "added automatically.",
                          button("Load sample meetings"), "settings.storage.loadSampleMeetings"),
                      SettingsActionID::importSampleMeetings);
}

bool offersSampleMeetings(const SettingsFacts& facts) {
    return facts.hasModel && facts.hasSampleLoader && facts.libraryEmpty;
}

Groups storageReal(const SettingsFacts& facts) {
    SettingsRowGroup first{
        {},
        {row("Location", {}, value(facts.storageLocation.value_or("This computer")),
             "settings.storageLocation"),
         storageUsedRow(facts)}};
    if (offersSampleMeetings(facts)) first.rows.push_back(sampleMeetingsRow());
    return {std::move(first),
            downloadedFilesGroup(),
            {"Clean up", {cleanUpRow(facts), cleanUpModelsRow(facts)}}};
}

// --- models, shortcuts, advanced -------------------------------------------------

SettingsRow memoryUsedRow(const std::string& label, std::int64_t bytes) {
    return row(label, {}, value(Model::CountFormat::bytes(bytes), true));
}

Groups modelsReal(const SettingsFacts& facts) {
    Groups groups{memoryGroup(facts)};
    if (facts.memoryUsedBytes)
        groups.push_back(
            {"Now", {memoryUsedRow("Memory used by Orvo now", *facts.memoryUsedBytes)}});
    // Where the speech models come from: downloaded, or from a folder.
    groups.push_back({"Speech models", {speechBundleRow(facts)}});
    return groups;
}

SettingsRow shortcutRow(std::string label, std::string keys) {
    return row(std::move(label), {}, value(std::move(keys), true));
}

std::string sectionKeys() {
    return keysOf(App::CommandID::home) + " – " + keysOf(App::CommandID::people);
}

std::string backForwardKeys() {
    return keysOf(App::CommandID::back) + " / " + keysOf(App::CommandID::forward);
}

// Where the desktop did not bind the start key for Orvo: the command a
// custom shortcut in the desktop's keyboard settings runs instead, to copy.
SettingsRowGroup startKeyCommandGroup(const SettingsFacts& facts) {
    const std::string keys = keysOf(App::CommandID::toggleRecording);
    const std::string& command = facts.globalStartKey.command;
    return {"From any app",
            {withAction(row("Start / stop recording",
                            "The desktop has not bound " + keys +
                                " for Orvo, so it works only in Orvo. To start or stop a "
                                "recording from any app, add a custom shortcut in Settings "
                                "\u203a Keyboard that runs this command.",
                            Command{command}, "settings.shortcuts.command"),
                        SettingsActionID::copyText, command)}};
}

// Where the desktop bound the start key for Orvo and said which key it is:
// that key, which may differ from Orvo's own, works in every app.
SettingsRowGroup startKeyBoundGroup(const SettingsFacts& facts) {
    return {"From any app",
            {row("Start / stop recording",
                 "The desktop binds this key for Orvo in every app. Change it in the desktop's "
                 "settings.",
                 value(facts.globalStartKey.trigger, true))}};
}

// Every row names keys the command table binds, so each works; the design's
// "Highlight" and "Ask / catch me up" rows have no command and are not
// listed. Where the key reaches Orvo only in its own windows, the command
// to bind comes first; where the desktop bound it, the key it names.
Groups shortcutsReal(const SettingsFacts& facts) {
    using C = App::CommandID;
    Groups groups;
    if (facts.globalStartKey.reach == Model::GlobalStartKey::Reach::insideOrvo)
        groups.push_back(startKeyCommandGroup(facts));
    if (facts.globalStartKey.reach == Model::GlobalStartKey::Reach::anyApp &&
        !facts.globalStartKey.trigger.empty())
        groups.push_back(startKeyBoundGroup(facts));
    groups.push_back(
        {{},
         {shortcutRow("Start / stop recording", keysOf(C::toggleRecording)),
          shortcutRow("Pause", keysOf(C::pauseResume)),
          shortcutRow("Bookmark", keysOf(C::bookmark)),
          shortcutRow("Command palette", keysOf(C::commandPalette)),
          shortcutRow("Find in transcript", keysOf(C::find)),
          shortcutRow("Global search", keysOf(C::search)),
          shortcutRow("Toggle overlay", keysOf(C::toggleOverlay)),
          shortcutRow("Export", keysOf(C::exportMeeting)),
          shortcutRow("Sidebar sections", sectionKeys()),
          shortcutRow("Toggle sidebar", keysOf(C::toggleSidebar)),
          shortcutRow("Toggle inspector", keysOf(C::toggleInspector)),
          shortcutRow("Back / forward", backForwardKeys()),
          shortcutRow("Play / pause audio", keysOf(C::playPause)),
          shortcutRow("Skip 10 s", keysOf(C::skipBack) + " / " + keysOf(C::skipForward)),
          shortcutRow("Settings", keysOf(C::settings))}});
    return groups;
}

SettingsRowGroup diagnosticsRows(const SettingsFacts& facts) {
    SettingsRowGroup group{
        "Diagnostics",
        {speakerDiagnosticsRow(facts), filteredLinesRow(facts), frontEndNotesRow(facts)}};
    return group;
}

Groups advancedReal(const SettingsFacts& facts) {
    auto diagnostics = diagnosticsRows(facts);
    if (facts.memoryUsedBytes)
        diagnostics.rows.push_back(memoryUsedRow("Memory used by Orvo", *facts.memoryUsedBytes));
    return {{"Capture",
             {row("Data", {}, value(facts.dataModeDescription), "settings.advanced.dataMode")}},
            speakersGroup(facts),
            std::move(diagnostics)};
}

std::string channelName(Model::UpdateChannel channel) {
    using C = Model::UpdateChannel;
    switch (channel) {
        case C::release:
            return "Release";
        case C::beta:
            return "Beta";
        case C::dev:
            return "Dev";
    }
    return {};
}

SettingsRow aboutRow(const SettingsFacts& facts, std::string description) {
    return row("Orvo", std::move(description), value("Version " + facts.versionDescription, true));
}

Groups appearanceReal() {
    return {{{},
             {row("Appearance",
                  "Orvo uses the system’s Light or Dark appearance. Change it in Settings › "
                  "Appearance.",
                  value("Follows the system"))}}};
}

Groups integrationsReal() {
    return {{{},
             {row("No integrations yet",
                  "Calendar, Jira, Notion, Slack and the MCP server aren’t available in this "
                  "version.",
                  plain<K::none>(), {}, Icon::extensionIcon)}}};
}

// --- the mock table -------------------------------------------------------------

SettingsRow mock(std::string label, std::optional<std::string> sub, SettingsControl control,
                 std::optional<Icon> icon = {}) {
    return row(std::move(label), std::move(sub), std::move(control), {}, icon);
}

// A switch of a control this version does not have: shown, never usable.
SettingsRow unbuilt(SettingsRow r) {
    r.disabled = true;
    return r;
}

Groups generalDesign() {
    return {{"Startup", {mock("Launch at login", {}, toggle("launch"))}},
            {"Recording",
             {mock("Default source", {}, popup("Mic + System")),
              mock("Default template", {}, popup("Auto-detect")),
              mock("Auto-start with calendar meetings",
                   "Starts when an event with a video link begins", toggle("autoCal")),
              mock("Meeting title format", {}, value("{event_title} – {date}", true))}},
            {"Notifications",
             {mock("Summary ready", {}, toggle("notif")),
              mock("Meeting reminders", {}, popup("1 min before"))}}};
}

Groups audioDesign() {
    return {{"Microphone · “Me”",
             {mock("Input device", {}, popup("Studio Microphone")),
              mock("Input level", "Speak to test", plain<K::meter>()),
              mock("Noise suppression", {}, toggle("noise"))}},
            {"System audio · “Others”",
             {mock("Status", "Captured from the sound server, no virtual driver",
                   status("Receiving from Zoom", 1, "Play test sound"))}},
            {"Echo handling",
             {mock("I usually use",
                   "With speakers, Orvo removes your mic’s copy of the call to avoid duplicate "
                   "lines",
                   segment("I usually use", {"Headphones", "Speakers"}, 0))}}};
}

SettingsRowGroup recognitionGroup(bool withLanguageHints) {
    SettingsRowGroup group{"Recognition", {}};
    if (withLanguageHints)
        group.rows.push_back(mock("Language hints", {}, popup("English, Vietnamese")));
    group.rows.push_back(mock("Maximum segment length", {}, popup("30 seconds")));
    group.rows.push_back(mock("Pause sensitivity", {}, Slider{0.45, "0.8 s"}));
    group.rows.push_back(
        mock("Remove filler words (um, uh, à, ờ) by default", {}, toggle("fillerDef")));
    return group;
}

SettingsRow memoryAvailableMock() {
    return mock("Memory available", {}, value("5.1 GB of 8 GB", true));
}

Groups transcriptionDesign(const SettingsFacts& facts) {
    if (facts.hasModel) {
        SettingsRow speech = row("Speech files", downloadedFilesGroup().rows.front().sub,
                                 plain<K::speechFiles>(), "settings.speechModels", Icon::memory);
        return {{"Speech model", {std::move(speech), memoryAvailableMock(), preloadRow()}},
                microphoneGroup(),
                languagesGroup(facts),
                transcriptGroup(),
                recognitionGroup(false)};
    }
    return {{"Speech model",
             {mock("Standard · v2.1", "1.1 GB on disk · ~1.4 GB RAM · recommended for 8 GB",
                   status("Installed", 1, "Delete"), Icon::memory),
              mock("High accuracy · v2.1", "3.1 GB download · ~3.2 GB RAM",
                   status("Not downloaded", 0, "Download"), Icon::memory),
              mock("Use", {}, segment("Use", {"Standard", "High accuracy"}, 0)),
              memoryAvailableMock()}},
            translationGroup(),
            recognitionGroup(true)};
}

Groups privacyDesign(const SettingsFacts& facts) {
    SettingsRow keepAudio = facts.hasModel ? privacyReal(facts)[1].rows.front()
                                           : mock("Keep audio", {}, popup("30 days"));
    return {{"New meetings", {mock("Start in", {}, segment("Start in", {"AI off", "AI on"}, 1))}},
            {"Retention & lock",
             {std::move(keepAudio), mock("Keep transcripts", {}, popup("Forever")),
              unbuilt(mock("Require fingerprint to open Orvo", {}, toggle("touchId")))}},
            diagnosticsGroup()};
}

Groups storageDesign(const SettingsFacts& facts) {
    SettingsRowGroup first{{},
                           {mock("Location", {}, popup("~/.local/share/Orvo")),
                            mock("5.9 GB used", {}, plain<K::stack>())}};
    if (offersSampleMeetings(facts)) first.rows.push_back(sampleMeetingsRow());
    Groups groups{std::move(first)};
    if (facts.hasModel) groups.push_back(downloadedFilesGroup());
    groups.push_back(
        {"Clean up",
         {cleanUpRow(facts), mock("Back up everything",
                                  "Audio, transcripts, summaries, glossary and templates as a "
                                  ".orvobackup",
                                  button("Export all data…"))}});
    return groups;
}

// The same rows in sample mode: a listed key works there too.
Groups shortcutsDesign(const SettingsFacts& facts) {
    return shortcutsReal(facts);
}

Groups advancedDesign(const SettingsFacts& facts) {
    Groups groups{
        {"Capture",
         {row("Data", {}, value(facts.hasModel ? facts.dataModeDescription : "Sample data"),
              "settings.advanced.dataMode")}}};
    if (facts.hasModel) groups.push_back(speakersGroup(facts));
    SettingsRowGroup diagnostics{"Diagnostics", {}};
    if (facts.hasModel) diagnostics = diagnosticsRows(facts);
    diagnostics.rows.push_back(mock("Transcription latency", {}, value("420 ms", true)));
    diagnostics.rows.push_back(mock("Real-time factor", {}, value("0.38×", true)));
    diagnostics.rows.push_back(mock("Memory used by Orvo", {}, value("1.9 GB", true)));
    groups.push_back(std::move(diagnostics));
    groups.push_back({{},
                      {mock("Logs", {}, button("Export logs…")),
                       mock("Reset Orvo",
                            "Removes settings, models and voice profiles. Meetings are kept "
                            "unless you choose otherwise.",
                            button("Reset…", true))}});
    return groups;
}

Groups aboutDesign(const SettingsFacts& facts) {
    return {{{},
             {aboutRow(facts, facts.systemDescription.empty() ? "Debian GNU/Linux 12 · 8 GB"
                                                              : facts.systemDescription),
              mock("Acknowledgements", {}, button("Licenses…"))}}};
}

Groups appearanceDesign() {
    return {{{},
             {mock("Appearance", {}, segment("Appearance", {"Light", "Dark", "System"}, 2)),
              mock("Accent color", {}, plain<K::swatches>())}},
            {"Transcript",
             {mock("Font size", {}, Slider{0.4, "15 pt"}),
              mock("Line spacing", {}, Slider{0.55, "1.6"}),
              mock("Show timestamps", {}, toggle("showTs")),
              mock("Show language tags", {}, toggle("showLang")),
              mock("Density", {}, segment("Density", {"Compact", "Comfortable"}, 1))}},
            {"Overlay",
             {mock("Opacity", {}, Slider{0.85, "85%"}),
              mock("Size", {}, segment("Size", {"Small", "Medium", "Large"}, 1)),
              mock("Hide when no one is speaking", {}, toggle("ovAutoHide"))}}};
}

Groups integrationsDesign() {
    return {{{},
             {mock("Calendar", "Reads events to name meetings and auto-record",
                   status("anna@example.com", 1, "Disconnect"), Icon::calendarToday),
              mock("Jira", "Action items → Task · owner → Assignee · due → Due date",
                   status("ORVO project", 1, "Field mapping…"), Icon::confirmationNumber),
              mock("Notion", {}, status("Not connected", 0, "Connect"), Icon::article),
              mock("Slack", {}, status("#product-team", 1, "Disconnect"), Icon::tag),
              mock("Email", {}, status("Default mail app", 1, "Change"), Icon::mail)}},
            {"MCP server",
             {unbuilt(mock("Let other AI tools on this computer read meetings",
                           "On this computer · read-only access to transcripts and summaries",
                           toggle("mcp"))),
              mock("Port", {}, value("127.0.0.1:7345", true)),
              mock("Allowed clients", {}, value("Your own tools"))}}};
}

}  // namespace

int cleanUpDays(Model::AudioRetention retention) {
    using R = Model::AudioRetention;
    switch (retention) {
        case R::week:
            return 7;
        case R::quarter:
            return 90;
        case R::month:
        case R::forever_:
            return 30;
    }
    return 30;
}

int cadenceIndex(std::optional<std::int64_t> seconds) {
    if (!seconds || *seconds < 451) return 0;
    return *seconds <= 900 ? 1 : 2;
}

SettingsRowGroup languagesGroup(const SettingsFacts& facts) {
    std::vector<Model::SpokenLanguage> allowed = facts.allowedLanguages;
    if (!facts.hasModel) {
        const auto defaults = Model::defaultAllowedSpokenLanguages();
        allowed.assign(defaults.begin(), defaults.end());
    }
    std::string sub =
        "Lines in other languages, like conversations at nearby tables, are dropped: not shown, "
        "not saved and not sent to AI. ";
    if (allowed.size() == 1)
        sub += "With one language, the speech model is told to expect " +
               std::string(Model::name(allowed.front())) + ".";
    else
        sub += "Choose one language to also tell the speech model what to expect.";
    return {"Languages",
            {row("Allowed languages", std::move(sub), plain<K::allowedLanguages>(), {},
                 Icon::translate)}};
}

SettingsRowGroup microphoneGroup() {
    return {"Microphone",
            {row("Echo cancellation (remove speaker sound from the mic)",
                 "Uses the system audio as the reference, so it needs System audio on. While "
                 "System audio is off it pauses, and it comes back when System audio does. "
                 "Echo removal uses Orvo's own adaptive filter; the learned filter that could "
                 "add to it has no public weights, so there is nothing to download.",
                 toggle("echoCancellation")),
             row("Drop background voices",
                 "When the meeting ends, lines of voices near your mic much quieter than yours "
                 "are removed: not shown, not saved, not sent to AI. For cafes and open offices. "
                 "Needs Orvo to know which voice is you.",
                 toggle("dropBackground")),
             row("Noise filter",
                 "Can reduce accuracy; try it in very noisy rooms. Only speech detection hears "
                 "the filtered audio, the speech model hears your mic as captured.",
                 plain<K::noiseFilter>(), "settings.transcription.noiseFilter")}};
}

SettingsRowGroup translationGroup() {
    return {
        "Translation",
        {row("Live translation",
             "Translates each line on this computer as soon as it is final, while you "
             "record. The original is always kept.",
             toggle("autoTranslate")),
         row("Display",
             "Inline under each line, side by side, or the translation only (hover a line "
             "for the original).",
             plain<K::translationDisplay>(), "settings.transcription.translationDisplay"),
         row("Translate to", "The language translations are made into.",
             plain<K::translationDestination>(), "settings.transcription.translationDestination"),
         row("Languages",
             "Choose which languages Translate to offers. Translation runs on this computer "
             "for every one of them.",
             plain<K::translationLanguages>()),
         row("Refine paragraphs",
             "When a paragraph ends, translate it again as a whole for smoother wording. "
             "Uses more time on this computer.",
             toggle("refineParagraphs")),
         row("Translation model",
             "Runs on this computer. Nothing you say is sent anywhere to be translated.",
             plain<K::translationEngine>(), "settings.translation.engine"),
         row("Translation files", "Download them here, or delete them to free the space.",
             plain<K::translationFiles>(), "settings.translation.files"),
         row("Stored translations",
             "Kept with each meeting and reused for the same sentences. Deleting a meeting "
             "deletes its translations.",
             plain<K::translationStorage>(), "settings.translation.storage")}};
}

std::vector<SettingsRow> serverRows() {
    return {row("Server",
                "Where your account and meetings' text are processed. Auto stays with your "
                "account's region. A change applies the next time Orvo opens.",
                plain<K::serverRegion>(), "settings.server", Icon::cloud)};
}

SettingsRowGroup knowledgeGroup() {
    return {"Knowledge",
            {row("Suggest answers",
                 "When a meeting did not cover a question, Orvo may suggest a general answer "
                 "(such as what an acronym means). It is marked as not from the meeting, and you "
                 "confirm it before it is kept.",
                 toggle("suggestAnswers")),
             row("Your notes",
                 "Answers you confirmed. They stay on this computer, are used first for the "
                 "meeting they were confirmed in, and help other meetings only when a question "
                 "matches. Their text goes with a question only when AI is on.",
                 plain<K::knowledgeNotes>())}};
}

SettingsRowGroup tokensGroup(const SettingsFacts& facts) {
    if (!facts.usage)
        return {"Tokens",
                {row("This week", {}, value("Sign in to see your tokens"), "settings.usage")}};
    return {"Tokens",
            {row("Plan", {}, value(facts.usage->planName), "settings.plan"),
             row("This week",
                 "Comes back every week · next " +
                     resetDayText(facts.usage->weeklyResetsAt, facts.calendar),
                 plain<K::tokenMeter>(), "settings.usage")}};
}

std::string usageCaption(const SettingsFacts& facts) {
    if (!facts.usage) return "6.7M of 10M tokens this week";
    return Model::CountFormat::compact(facts.usage->weeklyUsed) + " of " +
           Model::CountFormat::compact(facts.usage->weeklyLimit) + " tokens this week";
}

std::vector<SettingsRowGroup> aiGroups(const SettingsFacts& facts, bool signInFormOpen) {
    const bool full = fullModel(facts);
    SettingsRowGroup account{"Account", {accountRow(facts, signInFormOpen)}};
    const bool formShown = account.rows.front().signInForm;
    if (facts.lastError && !(!facts.account.isSignedIn() && formShown)) {
        SettingsRow problem =
            row("Last problem", *facts.lastError, plain<K::none>(), {}, Icon::error);
        problem.subDanger = true;
        account.rows.push_back(std::move(problem));
    }
    if (full && facts.serverRegionCount > 1)
        for (auto& server : serverRows()) account.rows.push_back(std::move(server));
    Groups groups{std::move(account)};
    if (facts.hasModel) {
        const auto layout = facts.webSummaryLayout;
        groups.push_back({"Summary",
                          {row("Web page layout",
                               "For new pages. A meeting opens on its Web page when it has one, "
                               "else on Text. " +
                                   layoutDescription(layout),
                               segment("webLayout", {"Brief", "Report", "Dashboard", "Free layout"},
                                       static_cast<int>(layout)))}});
    }
    SettingsRowGroup live{
        "Live summary",
        {row("Live summary cadence",
             facts.account.isSignedIn() ? "Synced with your account" : "Sign in to change",
             segment("cadence", {"5 min", "10 min", "20 min"},
                     cadenceIndex(facts.liveSummaryIntervalSeconds)))}};
    if (!full) live.rows.push_back(mock("Summary language", {}, popup("Same as meeting")));
    groups.push_back(std::move(live));
    groups.push_back(knowledgeGroup());
    groups.push_back(tokensGroup(facts));
    groups.push_back({"Agent",
                      {row("Agent mode",
                           "Adds an Agent mode to Ask. It works in steps: searches your meetings "
                           "and reads files you allow, asking first (Manual) or acting on what "
                           "you already allowed (Auto). It runs on this computer and sends only "
                           "redacted text.",
                           toggle("agentEnabled"))}});
    return groups;
}

SettingsRowGroup diagnosticsGroup() {
    return {"Anonymous diagnostics",
            {row("Share anonymous diagnostics",
                 "Helps improve Orvo with usage counts: which features are used, recording "
                 "length and error codes, in ranges, with a random ID for this installation and "
                 "the app and system versions.",
                 toggle("shareDiagnostics")),
             row("Never collected",
                 "Audio, transcripts, summaries, questions and answers, meeting titles, names, "
                 "emails, file names, search text, error messages, your account or your IP "
                 "address. Turning this off deletes events not sent yet.",
                 plain<K::none>()),
             withAction(row("Analytics ID",
                            "Random, never linked to your Orvo account. Reset it to start a new "
                            "one; unsent events are deleted.",
                            button("Reset analytics ID"), "settings.privacy.resetAnalyticsID"),
                        SettingsActionID::resetAnalyticsID)}};
}

SettingsRowGroup downloadedFilesGroup() {
    return {"Downloaded files",
            {row("Speech files",
                 "What Orvo needs to transcribe on this computer. Delete them to free the space; "
                 "download them again here when you want to record.",
                 plain<K::speechFiles>(), "settings.storage.speechFiles"),
             row("Translation files",
                 "Only used to translate meetings. Delete them to free the space; download them "
                 "again from Settings › Translation or the first time you translate.",
                 plain<K::translationFiles>(), "settings.storage.translationFiles")}};
}

SettingsRow cleanUpRow(const SettingsFacts& facts) {
    if (facts.hasModel && facts.canCleanUpAudio)
        return withAction(row("Delete audio older than " +
                                  std::to_string(cleanUpDays(facts.audioRetention)) + " days",
                              "Transcripts, summaries and action items are kept",
                              button("Clean up…"), "settings.storage.cleanUpAudio"),
                          SettingsActionID::askCleanUpAudio);
    return row("Delete audio older than 30 days", "Frees about 1.1 GB · transcripts are kept",
               button("Clean up…"));
}

SettingsRow cleanUpModelsRow(const SettingsFacts& facts) {
    const std::int64_t reclaimable =
        facts.storage ? facts.storage->unusedModelBytes + facts.storage->downloadBytes : 0;
    SettingsRow r =
        row("Clean up unused models",
            reclaimable >= 1 ? "Frees " + Model::CountFormat::bytes(reclaimable) +
                                   " · unused model folders and setup files. The models Orvo "
                                   "uses stay."
                             : std::string("Nothing to clean up"),
            button("Clean up…"), "settings.storage.cleanUpModels");
    if (facts.hasModel) r = withAction(std::move(r), SettingsActionID::cleanUpModels);
    return r;
}

std::string threadCount(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

SettingsRowGroup memoryGroup(const SettingsFacts& facts) {
    return {"Models & memory",
            {row("Memory for models",
                 "Speech recognition (about 1.9 GB) and translation (1 to 2.3 GB) share this. "
                 "Automatic uses a quarter of this computer’s memory, at least 3 GB. With 2 GB, "
                 "translation waits for the meeting to end.",
                 plain<K::modelBudget>(), "settings.models.budget"),
             row("Translation while recording",
                 "Unused translation leaves memory after 10 minutes, and first when the computer "
                 "runs low.",
                 plain<K::translationPlan>(), "settings.models.translationPlan"),
             row("Threads for models",
                 "Speech recognition and speaker detection share these. Automatic is this "
                 "computer’s cores less one for the window and the audio, at most 8: " +
                     threadCount(Model::automaticModelThreads(facts.physicalCores)) + " here.",
                 plain<K::modelThreads>(), "settings.models.threads")}};
}

SettingsRowGroup speakersGroup(const SettingsFacts& facts) {
    const bool hybrid = facts.hasModel && facts.speakerEngine == Model::SpeakerEngine::hybrid;
    return {"Speakers",
            {row("Speaker detection",
                 hybrid ? std::string("The earlier engine: everything your mic hears is “Me”, "
                                      "only the system audio is split into speakers. Its live "
                                      "speaker network does not run on Linux, so recordings "
                                      "here use the standard mode.")
                        : std::string("Tells every voice apart on the mic and the system audio "
                                      "alike, and finds you by your voice. Labels settle a few "
                                      "seconds after the words."),
                 plain<K::speakerEngine>(), "settings.advanced.speakerEngine")}};
}

SettingsRow speakerDiagnosticsRow(const SettingsFacts& facts) {
    if (!facts.hasModel || !facts.speakerDiagnostics)
        return row("Speakers in the last recording",
                   "Shown after a recording: the engine, your voiceprint, who was taken as Me "
                   "and why, speakers found and background lines dropped.",
                   value("No recording yet"), "settings.advanced.speakerDiagnostics");
    const auto& diagnostics = *facts.speakerDiagnostics;
    return row("Speakers in the last recording",
               diagnostics.skipped.empty() ? std::string("Nothing skipped.")
                                           : "Skipped: " + join(diagnostics.skipped, " · "),
               value(diagnostics.summary()), "settings.advanced.speakerDiagnostics");
}

SettingsRow filteredLinesRow(const SettingsFacts& facts) {
    const auto count = [&](std::int64_t n) { return std::to_string(facts.hasModel ? n : 0); };
    return row("Lines dropped in the last recording",
               "Other languages, mic echoes of the call and background voices near the mic. "
               "Only the count is kept, never the text.",
               value(count(facts.filteredLineCount) + " language · " + count(facts.echoLineCount) +
                         " echo · " + count(facts.backgroundLineCount) + " background",
                     true),
               "settings.advanced.filteredLines");
}

SettingsRow frontEndNotesRow(const SettingsFacts& facts) {
    if (!facts.hasModel || facts.frontEndNotes.empty())
        return row("Microphone clean-up in the last recording",
                   "Echo cancellation, background voices and the noise filter ran as set (or "
                   "nothing was recorded yet).",
                   value("As set"), "settings.advanced.frontEndNotes");
    const auto n = facts.frontEndNotes.size();
    return row("Microphone clean-up in the last recording", join(facts.frontEndNotes, " · "),
               value(std::to_string(n) + " note" + (n == 1 ? "" : "s")),
               "settings.advanced.frontEndNotes");
}

std::vector<SettingsRowGroup> updatesGroups(const SettingsFacts& facts) {
    using S = Model::AppUpdateStatus::Kind;
    const bool failed = facts.updateStatus.kind == S::failed;
    SettingsRow statusRow = withAction(
        row("Status",
            failed ? facts.updateStatus.message
                   : std::string("Orvo checks quietly now and then. Nothing is downloaded until "
                                 "you press Update."),
            plain<K::updateStatus>()),
        SettingsActionID::checkForUpdates);
    statusRow.subDanger = failed;
    SettingsRowGroup versions{
        "New versions",
        {std::move(statusRow),
         row("Last checked", {}, value(lastCheckedText(facts.lastChecked, facts.calendar)),
             "settings.updates.lastChecked")}};
    if (facts.updateStatus.kind == S::available && !facts.installBlockedReason) {
        const auto& version = facts.updateStatus.version;
        versions.rows.push_back(withAction(
            row("Orvo " + version,
                "Downloads and installs it, then Orvo restarts. Also in the sidebar.",
                button("Update to " + version), "settings.updates.install", Icon::download),
            SettingsActionID::installUpdate));
    }
    if (facts.installBlockedReason) {
        SettingsRow blocked = row("Installing updates", *facts.installBlockedReason, value("Off"),
                                  "settings.updates.blocked");
        blocked.subDanger = true;
        versions.rows.push_back(std::move(blocked));
    }
    return {{{},
             {row("Version", {}, value(facts.versionDescription, true), "settings.updates.version"),
              row("Channel", "Set when Orvo is built. Updates come from this channel only.",
                  value(channelName(facts.channel)), "settings.updates.channel")}},
            std::move(versions)};
}

std::vector<SettingsRowGroup> real(SettingsTab tab, const SettingsFacts& facts,
                                   bool signInFormOpen) {
    switch (tab) {
        case Tab::general:
            return generalReal(facts);
        case Tab::audio:
            return audioReal(facts);
        case Tab::transcription:
            return transcriptionReal(facts);
        case Tab::translation:
            return {translationGroup()};
        case Tab::ai:
            return aiGroups(facts, signInFormOpen);
        case Tab::privacy:
            return privacyReal(facts);
        case Tab::storage:
            return storageReal(facts);
        case Tab::models:
            return modelsReal(facts);
        case Tab::shortcuts:
            return shortcutsReal(facts);
        case Tab::advanced:
            return advancedReal(facts);
        case Tab::updates:
            return updatesGroups(facts);
        case Tab::about: {
            Groups groups{{{}, {aboutRow(facts, facts.systemDescription)}}};
            const auto& credits = SettingsCredits::builtIn();
            groups.insert(groups.end(), credits.begin(), credits.end());
            return groups;
        }
        case Tab::appearance:
            return appearanceReal();
        case Tab::integrations:
            return integrationsReal();
    }
    return {};
}

std::vector<SettingsRowGroup> design(SettingsTab tab, const SettingsFacts& facts,
                                     bool signInFormOpen) {
    switch (tab) {
        case Tab::general:
            return generalDesign();
        case Tab::audio:
            return audioDesign();
        case Tab::transcription:
            return transcriptionDesign(facts);
        case Tab::translation:
            return {translationGroup()};
        case Tab::ai:
            return aiGroups(facts, signInFormOpen);
        case Tab::privacy:
            return privacyDesign(facts);
        case Tab::storage:
            return storageDesign(facts);
        case Tab::models:
            return {memoryGroup(facts)};
        case Tab::shortcuts:
            return shortcutsDesign(facts);
        case Tab::advanced:
            return advancedDesign(facts);
        case Tab::updates:
            return updatesGroups(facts);
        case Tab::about:
            return aboutDesign(facts);
        case Tab::appearance:
            return appearanceDesign();
        case Tab::integrations:
            return integrationsDesign();
    }
    return {};
}

}  // namespace OrvoUI::Surfaces::SettingsTables
