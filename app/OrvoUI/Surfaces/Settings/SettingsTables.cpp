/*
 * Turns the current SettingsFacts into the row groups of a settings tab. Two entry points at the
 * end switch on the tab: real() builds its rows from the facts, while design() shows a fixed
 * picture and swaps in fact-based rows on some tabs when there is a model. The two share builders
 * such as preloadRow, transcriptGroup and diagnosticsRows, so an edit to one of those shows in
 * both tables. Nothing is cached here: each call builds its groups anew, and a changed fact shows
 * once the table is built again.
 */
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/ModelThreads.h"
#include "OrvoUI/Surfaces/Settings/SettingsCredits.h"
#include "OrvoUI/Surfaces/Settings/SettingsTableRows.h"

#include <cstdint>
#include <utility>

namespace OrvoUI::Surfaces::SettingsTables {

namespace {

// --- general, audio -------------------------------------------------------

std::string sourcesText(const Model::CaptureSources& sources) {
    // The microphone is tested first, and without it systemAudio is not looked at. With it,
    // systemAudio true gives "Mic + System" and false gives "Mic only".
    if (!sources.microphone) return "System only";
    return sources.systemAudio ? "Mic + System" : "Mic only";
}

// The audio sources are read from the facts, but the title pattern is fixed text, so a change in
// how new meetings are named has to be repeated here by hand.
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

// Three outcomes: granted gives "Allowed" with tone 1, denied gives "Off" with tone 2 and a button
// title, and every other value falls through to "Asked at first recording" with tone 0. A new
// permission value would therefore read as not yet asked.
SettingsRow microphoneAccessRow(const SettingsFacts& facts) {
    using P = Model::MicrophonePermission;
    const bool denied = facts.microphone == P::denied;
    SettingsRow r = row(
        "Microphone access", {},
        facts.microphone == P::granted
            ? status("Allowed", 1)
            : (denied ? status("Off", 2, "Open Settings") : status("Asked at first recording", 0)),
        "settings.microphone");
    // The row was built without a sub line, so the hint and its danger mark appear for a denied
    // microphone and the other states stay a single line.
    if (denied) {
        r.sub = "Check that the microphone is on and not muted in Settings › Sound.";
        r.subDanger = true;
    }
    // The action is attached in every state, while the button title comes with the denied status
    // alone. The argument names the pane to open; the system audio row uses the same action with a
    // different one.
    return withAction(std::move(r), SettingsActionID::openPrivacyPane, "Privacy_Microphone");
}

// value_or replaces a missing device name only; a name that is present but empty is shown as it
// is. The system audio status is fixed text with tone 0, because no fact read here says whether
// that capture works.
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
    // Starts without a sub line, and each branch below sets one. The transcription and models tabs
    // both show this row, so its id occurs in both of those tables.
    SettingsRow r =
        row("Speech bundle", {}, plain<K::speechFiles>(), "settings.speechModels", Icon::memory);
    // The order of these tests matters. An empty speechModels means the result is not in yet, and
    // the later branches dereference it, so this case has to be ruled out first.
    if (!facts.speechModels) {
        r.sub = "Checking…";
    } else if (!facts.speechModels->missing.empty()) {
        // Required files are missing. The facts decide which way out the text offers: signing in,
        // or downloading and using a folder.
        r.sub = facts.speechDownloadNeedsAccount
                    ? "Some speech files are missing. Orvo downloads them when you are signed in."
                    : "Some speech files are missing. Download them, or use the models you "
                      "have from a folder.";
        r.subDanger = true;
    } else {
        // Reached when no required file is missing, so the size on disk is shown and the row is
        // not marked as danger. The text is put together in a plain string because r.sub is an
        // optional.
        std::string sub = Model::CountFormat::bytes(facts.speechModels->bytesOnDisk) +
                          " on disk · speech recognition, voice activity and speaker detection "
                          "run on this computer";
        // Missing optional files leave the bundle usable and just add a sentence. With two entries
        // X and Y it ends "so that step is skipped: X, Y."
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

// Shared by transcriptionReal and the branch of transcriptionDesign that has a model.
SettingsRowGroup transcriptGroup() {
    return {"Transcript",
            {row("Group lines into paragraphs",
                 "Joins a speaker’s lines into paragraphs in the transcript and in Markdown and "
                 "text exports. Each line can still be played, bookmarked and cited.",
                 toggle("groupParagraphs"))}};
}

// Mixes rows built here with groups that come from other builders. The description of the computer
// is passed on as it stands, so an empty one gives an empty value; the design's about tab puts
// fixed text in its place instead.
Groups transcriptionReal(const SettingsFacts& facts) {
    return {{"Speech model",
             {speechBundleRow(facts), preloadRow(),
              row("This computer", {}, value(facts.systemDescription))}},
            microphoneGroup(),
            languagesGroup(facts),
            transcriptGroup()};
}

// --- ai -----------------------------------------------------------------------

// --- privacy, storage -----------------------------------------------------------

Groups privacyReal(const SettingsFacts& facts) {
    // The order of these groups is relied on: privacyDesign picks the "Keep audio" row out of this
    // table by position. In the "Start in" segment the flag becomes an index, so newMeetingsAIOn
    // true gives 1, "AI on", and false gives 0, "AI off".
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

// A part that has not been measured counts as 0. With 2000 bytes of storage and 500 bytes of
// speech models the total is 2500; with the speech models unknown it is 2000 and rises once they
// are counted.
std::int64_t totalStorage(const SettingsFacts& facts) {
    std::int64_t total = facts.storage ? facts.storage->totalBytes() : 0;
    if (facts.speechModels) total += facts.speechModels->bytesOnDisk;
    return total;
}

// The figure is the row's label, not its value. It waits for facts.storage alone: until that is
// there the row reads "Measuring…", even if the size of the speech models is already known, so a
// partial sum of just the models is not shown.
SettingsRow storageUsedRow(const SettingsFacts& facts) {
    return row(
        facts.storage ? Model::CountFormat::bytes(totalStorage(facts)) + " used" : "Measuring…", {},
        plain<K::realStack>(), "settings.storageUsed");
}

// The action needs no argument. Both storage tables add this row behind offersSampleMeetings, and
// a new caller should keep that check.
SettingsRow sampleMeetingsRow() {
    return withAction(row("Sample meetings",
                          "Adds the six demo meetings with a transcript and summary. Nothing is "
                          "added automatically.",
                          button("Load sample meetings"), "settings.storage.loadSampleMeetings"),
                      SettingsActionID::importSampleMeetings);
}

// The row needs a model to add to, a loader to read from and an empty library, so the offer goes
// away once the library holds a meeting.
bool offersSampleMeetings(const SettingsFacts& facts) {
    return facts.hasModel && facts.hasSampleLoader && facts.libraryEmpty;
}

Groups storageReal(const SettingsFacts& facts) {
    // Built as a named group, not inside the returned list, because the sample row below is
    // optional. It has to be complete before it is moved into the result.
    SettingsRowGroup first{
        {},
        {row("Location", {}, value(facts.storageLocation.value_or("This computer")),
             "settings.storageLocation"),
         storageUsedRow(facts)}};
    if (offersSampleMeetings(facts)) first.rows.push_back(sampleMeetingsRow());
    return {std::move(first),
            downloadedFilesGroup(facts),
            {"Clean up", {cleanUpRow(facts), cleanUpModelsRow(facts)}}};
}

// --- models, shortcuts, advanced -------------------------------------------------

SettingsRow memoryUsedRow(const std::string& label, std::int64_t bytes) {
    // Takes a plain number, so callers test memoryUsedBytes before they dereference it. The label
    // is a parameter because the models and advanced tabs word it differently.
    return row(label, {}, value(Model::CountFormat::bytes(bytes), true));
}

Groups modelsReal(const SettingsFacts& facts) {
    // The "Now" group is present only when the memory figure is known. This shifts what follows:
    // "Speech models" is at index 1 without it and at index 2 with it, so don't address these
    // groups by position.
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

// Writes a range from its two ends, home and people. It reads correctly only while the sidebar
// sections between them have keys that run on from one to the next.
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
    // The same string goes into the control and into the copy action, so what is copied is what is
    // shown. The reference points into facts, which outlives this call, and the returned row is
    // built before the function ends.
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
    // The trailing true sets the same group flag as the main shortcut list does;
    // startKeyCommandGroup leaves that flag at its default.
    return {"From any app",
            {row("Start / stop recording",
                 "The desktop binds this key for Orvo in every app. Change it in the desktop's "
                 "settings.",
                 value(facts.globalStartKey.trigger, true))},
            true};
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
    // reach holds one value, so at most one of the two start key groups is added. If the desktop
    // bound a key but did not say which, trigger is empty and neither appears, since there would
    // be no key to show.
    if (facts.globalStartKey.reach == Model::GlobalStartKey::Reach::anyApp &&
        !facts.globalStartKey.trigger.empty())
        groups.push_back(startKeyBoundGroup(facts));
    // Added after the optional start key group, so this list is at index 0 or 1. Key texts are
    // looked up at each build, but the labels are fixed: the "10 s" in "Skip 10 s" has to be kept
    // in step with the commands by hand.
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
          shortcutRow("Settings", keysOf(C::settings))},
         true});
    return groups;
}

// Returns one group, not a finished table, so that callers can append to it: advancedReal adds the
// memory row, and advancedDesign adds three rows of the fixed picture.
SettingsRowGroup diagnosticsRows(const SettingsFacts& facts) {
    SettingsRowGroup group{
        "Diagnostics",
        {speakerDiagnosticsRow(facts), filteredLinesRow(facts), frontEndNotesRow(facts)}};
    return group;
}

Groups advancedReal(const SettingsFacts& facts) {
    // Kept as a changeable local because the memory row may still be added. It is moved into the
    // result last and must not be used after that.
    auto diagnostics = diagnosticsRows(facts);
    if (facts.memoryUsedBytes)
        diagnostics.rows.push_back(memoryUsedRow("Memory used by Orvo", *facts.memoryUsedBytes));
    return {{"Capture",
             {row("Data", {}, value(facts.dataModeDescription), "settings.advanced.dataMode")}},
            speakersGroup(facts),
            std::move(diagnostics)};
}

// Both about tables use this row. The version comes from the facts in each, and the caller picks
// the description.
SettingsRow aboutRow(const SettingsFacts& facts, std::string description) {
    return row("Orvo", std::move(description), value("Version " + facts.versionDescription, true));
}

// Reads no facts and offers no control, since the row just tells where the appearance is changed.
Groups appearanceReal() {
    return {{{},
             {row("Appearance",
                  "Orvo uses the system’s Light or Dark appearance. Change it in Settings › "
                  "Appearance.",
                  value("Follows the system"))}}};
}

// The empty braces fill the id parameter so that the icon reaches the one after it.
Groups integrationsReal() {
    return {{{},
             {row("No integrations yet",
                  "Calendar, Jira, Notion, Slack and the MCP server aren’t available in this "
                  "version.",
                  plain<K::none>(), {}, Icon::extensionIcon)}}};
}

// --- the mock table -------------------------------------------------------------

// A switch of a control this version does not have: shown, never usable.
SettingsRow unbuilt(SettingsRow r) {
    r.disabled = true;
    return r;
}

// Every row here comes from mock(), so none has an id. The braces in the meeting title format are
// plain text to show; nothing here fills them in.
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

// A segment's key repeats the label of its row, here and in the other tables of this file. The two
// are written out separately, so look at both when you change either.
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

// The hints row is for the table without a model. With one, transcriptionDesign shows
// languagesGroup and passes false, so language choices don't appear twice.
SettingsRowGroup recognitionGroup(bool withLanguageHints) {
    SettingsRowGroup group{"Recognition", {}};
    if (withLanguageHints)
        group.rows.push_back(mock("Language hints", {}, popup("English, Vietnamese")));
    group.rows.push_back(mock("Maximum segment length", {}, popup("30 seconds")));
    // The slider's position and its text are two independent values: "0.8 s" is not worked out
    // from 0.45, so both have to be edited together.
    group.rows.push_back(mock("Pause sensitivity", {}, Slider{0.45, "0.8 s"}));
    group.rows.push_back(
        mock("Remove filler words (um, uh, à, ờ) by default", {}, toggle("fillerDef")));
    return group;
}

SettingsRow memoryAvailableMock() {
    return mock("Memory available", {}, value("5.1 GB of 8 GB", true));
}

Groups transcriptionDesign(const SettingsFacts& facts) {
    // Two separate tables. With a model the page is mostly live groups, with the memory row and
    // the recognition group from the picture; without one, the speech models themselves are
    // picture rows too.
    if (facts.hasModel) {
        // Borrows the sub line from the first row of downloadedFilesGroup, so both places give the
        // same text. front() requires that group to have at least one row, and the row that
        // describes the speech files has to stay first. The text is copied before the temporary
        // group is gone.
        SettingsRow speech = row("Speech files", downloadedFilesGroup(facts).rows.front().sub,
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
            translationGroup(facts),
            recognitionGroup(true)};
}

Groups privacyDesign(const SettingsFacts& facts) {
    // With a model this is the live row: index 1 of privacyReal is "Retention", and its first row
    // is "Keep audio". Adding a group before it or a row above it would put a different row here.
    // The row is copied out of the temporary table, which is destroyed at the end of this
    // statement.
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
    // Has to come before the group is moved into groups on the next line. The check itself asks
    // for a model, so the offer does not appear in the picture without one.
    if (offersSampleMeetings(facts)) first.rows.push_back(sampleMeetingsRow());
    Groups groups{std::move(first)};
    if (facts.hasModel) groups.push_back(downloadedFilesGroup(facts));
    // cleanUpRow is shown with or without a model, unlike the downloaded files above. The backup
    // row beside it belongs to the picture and has no action.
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
    // The data row is built with row(), not mock(), so it keeps the same id as in advancedReal.
    // Without a model it reads "Sample data" in place of the description from the facts.
    Groups groups{
        {"Capture",
         {row("Data", {}, value(facts.hasModel ? facts.dataModeDescription : "Sample data"),
              "settings.advanced.dataMode")}}};
    if (facts.hasModel) groups.push_back(speakersGroup(facts));
    // Starts as an empty titled group and is replaced whole when there is a model. The three
    // picture rows follow in both cases, so the group ends with three rows without a model and six
    // with one.
    SettingsRowGroup diagnostics{"Diagnostics", {}};
    if (facts.hasModel) diagnostics = diagnosticsRows(facts);
    diagnostics.rows.push_back(mock("Transcription latency", {}, value("420 ms", true)));
    diagnostics.rows.push_back(mock("Real-time factor", {}, value("0.38×", true)));
    diagnostics.rows.push_back(mock("Memory used by Orvo", {}, value("1.9 GB", true)));
    groups.push_back(std::move(diagnostics));
    // This group has no title. The true on the reset button marks it as dangerous; neither button
    // row carries an action.
    groups.push_back({{},
                      {mock("Logs", {}, button("Export logs…")),
                       mock("Reset Orvo",
                            "Removes settings, models and voice profiles. Meetings are kept "
                            "unless you choose otherwise.",
                            button("Reset…", true))}});
    return groups;
}

// Only the description falls back to fixed text, when systemDescription is empty. The version
// still comes from the facts.
Groups aboutDesign(const SettingsFacts& facts) {
    return {{{},
             {aboutRow(facts, facts.systemDescription.empty() ? "Debian GNU/Linux 12 · 8 GB"
                                                              : facts.systemDescription),
              mock("Acknowledgements", {}, button("Licenses…"))}}};
}

// The last argument of each segment is an index from 0: 2 picks "System", and the 1s pick
// "Comfortable" and "Medium".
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

// The accounts, project and channel are fixed text, and no connection state is read. unbuilt()
// disables just the switch it wraps; the port and client rows below it are plain values.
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

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new tab that lacks a case here. signInFormOpen matters to the ai tab alone.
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
            return {translationGroup(facts)};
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
        // The braces give the locals their own scope; without them, the jump to a later case would
        // cross their initialisation, which C++ does not allow. The app's own row comes first, and
        // the credits are copied in after it, leaving the built-in list unchanged.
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
    // Reached when tab holds a value that matches no case; the caller then gets an empty table.
    return {};
}

// Has the same cases as real(), so a new tab needs an entry in both. Translation, ai and updates
// call the very same builders as real() does, and shortcuts ends up in shortcutsReal, so for the
// same arguments those tabs do not differ between the two tables.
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
            return {translationGroup(facts)};
        case Tab::ai:
            return aiGroups(facts, signInFormOpen);
        case Tab::privacy:
            return privacyDesign(facts);
        case Tab::storage:
            return storageDesign(facts);
        // Shows the memory group alone, without the current memory use and the speech bundle row
        // that modelsReal adds.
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
