// The row groups the settings tables share between the real table and the
// design's fixed picture: languages, microphone, translation, the AI tab's
// account and allowance, knowledge, diagnostics, downloads and clean-up,
// memory, speakers and updates, with the texts and indexes they show.

#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/ModelThreads.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"
#include "OrvoUI/Surfaces/Settings/SettingsTableRows.h"

#include <cstdint>
#include <utility>

namespace OrvoUI::Surfaces::SettingsTables {

namespace {

// Builds one row for three states: signed in, signing in and signed out. All share one id, and the
// control is a status in each, so moving between them changes the row in place instead of
// replacing its delegate.
SettingsRow accountRow(const SettingsFacts& facts, bool signInFormOpen) {
    const auto& state = facts.account;
    if (state.isSignedIn()) {
        // The name falls back to the email, then to a fixed text, so the label is never left with
        // nothing after "as" just because both are unset.
        const std::string who = state.name ? *state.name : state.email.value_or("Orvo user");
        // Collects only what is known: an email and a plan called Pro give the email followed by "
        // · Pro plan", the plan alone gives "Pro plan", and with neither the sub text is left as
        // it was.
        std::vector<std::string> parts;
        if (state.email) parts.push_back(*state.email);
        if (facts.plan) parts.push_back(*facts.plan + " plan");
        SettingsRow r = row("Signed in as " + who, {}, status("Connected", 1, "Sign out"),
                            "settings.ai.account", Icon::key);
        if (!parts.empty()) r.sub = join(parts, " · ");
        return withAction(std::move(r), SettingsActionID::signOut);
    }
    // While signing in the status has no button. Otherwise the button's title tells whether a
    // press opens the form or closes it.
    const bool signingIn = state.kind == Model::AccountState::Kind::signingIn;
    SettingsRow r =
        row("Orvo account",
            "Sign in to use summaries, action items and Ask. Only transcript text is "
            "sent, never audio, and only when AI is on.",
            signingIn ? status("Signing in…", 0)
                      : status("Not signed in", 0, signInFormOpen ? "Cancel" : "Sign in"),
            "settings.ai.account", Icon::key);
    // The form stays shown while signing in, even if the caller says it is closed. aiGroups reads
    // this flag back to decide whether to show the last problem.
    r.signInForm = signingIn || signInFormOpen;
    return withAction(std::move(r), SettingsActionID::toggleSignInForm);
}

std::string layoutDescription(Model::WebSummaryLayout layout) {
    using L = Model::WebSummaryLayout;
    // Has no default case, so compilers that check enum switches can point here when a layout is
    // added. A value outside the enum gives an empty string.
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

}  // namespace

// The age in days that the clean-up row names. Keeping audio forever still gives 30, because a
// clean-up started by hand needs some age to go by; a value outside the enum gives 30 as well.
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

// Snaps a cadence in seconds to the nearest of the 5, 10 and 20 minute options, whose order in
// aiGroups these indexes must match. 300 gives 0, 600 gives 1 and 1200 gives 2. The halfway points
// go to the shorter option: 450 is still 0 and 451 is 1, 900 is still 1 and 901 is 2. An unset
// cadence counts as 5 minutes.
int cadenceIndex(std::optional<std::int64_t> seconds) {
    if (!seconds || *seconds < 451) return 0;
    return *seconds <= 900 ? 1 : 2;
}

SettingsRowGroup languagesGroup(const SettingsFacts& facts) {
    std::vector<Model::SpokenLanguage> allowed = facts.allowedLanguages;
    // Without a model the list in the facts is ignored and the default languages decide the
    // wording.
    if (!facts.hasModel) {
        const auto defaults = Model::defaultAllowedSpokenLanguages();
        allowed.assign(defaults.begin(), defaults.end());
    }
    std::string sub =
        "Lines in other languages, like conversations at nearby tables, are dropped: not shown, "
        "not saved and not sent to AI. ";
    // Exactly one language gets its name in the sentence. Several, or none, get the general
    // advice, so front() is never called on an empty list.
    if (allowed.size() == 1)
        sub += "With one language, the speech model is told to expect " +
               std::string(Model::name(allowed.front())) + ".";
    else
        sub += "Choose one language to also tell the speech model what to expect.";
    return {"Languages",
            {row("Allowed languages", std::move(sub), plain<K::allowedLanguages>(), {},
                 Icon::translate)}};
}

// Takes no facts because its texts never vary. The toggle keys are what ties these rows to their
// settings, so renaming one here alone would cut that tie.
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

namespace {

// Shared by the translation group and the downloaded files group, which pass their own description
// and id. The reason for a blocked button is thus worded the same in both places.
SettingsRow translationFilesRow(const SettingsFacts& facts, std::string description,
                                std::string id) {
    SettingsRow r = row("Translation files", std::move(description), plain<K::translationFiles>(),
                        std::move(id));
    // A button that cannot be pressed says why beside it.
    if (!facts.hasModel) return r;
    // The reason takes the place of the description, and only a block marked as a problem is shown
    // as a danger. With no block the caller's description stays.
    if (const auto block = SettingsDetails::translationFilesBlock(facts.translationEngine,
                                                                  facts.storage, facts.liveState)) {
        r.sub = block->reason;
        r.subDanger = block->problem;
    }
    return r;
}

}  // namespace

// Only the translation files row depends on the facts. The others have fixed texts, and their
// controls name just a kind, so the current choices have to come from whatever draws that kind.
SettingsRowGroup translationGroup(const SettingsFacts& facts) {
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
         translationFilesRow(facts, "Download them here, or delete them to free the space.",
                             "settings.translation.files"),
         row("Stored translations",
             "Kept with each meeting and reused for the same sentences. Deleting a meeting "
             "deletes its translations.",
             plain<K::translationStorage>(), "settings.translation.storage")}};
}

// Returns bare rows rather than a group, so that a caller can append them to a group of its own,
// as aiGroups does with the account.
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

// Without usage figures the group shrinks to one row that asks for a sign-in, and the plan row is
// left out. That row has the same id as the metered one, so it can be found in either state.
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

// Without usage figures this is a fixed example text, so a caption that is not empty does not mean
// usage is known.
std::string usageCaption(const SettingsFacts& facts) {
    if (!facts.usage) return "6.7M of 10M tokens this week";
    return Model::CountFormat::compact(facts.usage->weeklyUsed) + " of " +
           Model::CountFormat::compact(facts.usage->weeklyLimit) + " tokens this week";
}

// The groups come in a fixed order, with the summary group present only when there is a model.
// SettingsRowsModel matches groups by position, so when that group appears or goes, each later
// group is compared with its neighbour and takes over its place.
std::vector<SettingsRowGroup> aiGroups(const SettingsFacts& facts, bool signInFormOpen) {
    const bool full = fullModel(facts);
    SettingsRowGroup account{"Account", {accountRow(facts, signInFormOpen)}};
    // Read from the finished row instead of being worked out again, so it also covers the form
    // shown during signing in. It has to come before `account` is moved into the list.
    const bool formShown = account.rows.front().signInForm;
    // The problem is held back only while the user is signed out with the form on show. Signed in,
    // or signed out with the form closed, it gets a row of its own.
    if (facts.lastError && !(!facts.account.isSignedIn() && formShown)) {
        SettingsRow problem =
            row("Last problem", *facts.lastError, plain<K::none>(), {}, Icon::error);
        problem.subDanger = true;
        account.rows.push_back(std::move(problem));
    }
    // With a single region there is nothing to choose, so the row is left out.
    if (full && facts.serverRegionCount > 1)
        for (auto& server : serverRows()) account.rows.push_back(std::move(server));
    // `account` is moved from here on, so any further account row has to be added above this line.
    Groups groups{std::move(account)};
    if (facts.hasModel) {
        const auto layout = facts.webSummaryLayout;
        // The enum's number is used directly as the selected index, so the four option titles must
        // stay in the order of the enum's values. Reordering either one alone would highlight the
        // wrong layout.
        groups.push_back({"Summary",
                          {row("Web page layout",
                               "For new pages. A meeting opens on its Web page when it has one, "
                               "else on Text. " +
                                   layoutDescription(layout),
                               segment("webLayout", {"Brief", "Report", "Dashboard", "Free layout"},
                                       static_cast<int>(layout)))}});
    }
    // Signing in changes only the sub text here. The segment shows the stored cadence either way,
    // and 5 minutes when none is known.
    SettingsRowGroup live{
        "Live summary",
        {row("Live summary cadence",
             facts.account.isSignedIn() ? "Synced with your account" : "Sign in to change",
             segment("cadence", {"5 min", "10 min", "20 min"},
                     cadenceIndex(facts.liveSummaryIntervalSeconds)))}};
    // Added only when the facts do not make up a full model, and it has to happen before the group
    // is moved into the list below.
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

// Fixed texts that state what is and is not collected, so they need to change together with what
// the app really sends. The middle row has no control and is there only to be read.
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

// Covers the same translation files as the translation group, under a different id, so the two
// rows can be told apart.
SettingsRowGroup downloadedFilesGroup(const SettingsFacts& facts) {
    return {"Downloaded files",
            {row("Speech files",
                 "What Orvo needs to transcribe on this computer. Delete them to free the space; "
                 "download them again here when you want to record.",
                 plain<K::speechFiles>(), "settings.storage.speechFiles"),
             translationFilesRow(
                 facts,
                 "Only used to translate meetings. Delete them to free the space; download them "
                 "again from Settings › Translation or the first time you translate.",
                 "settings.storage.translationFiles")}};
}

// With a model and audio to clean up, the label follows the retention setting: a quarter gives
// "older than 90 days", a week gives 7. Only this form has an id and an action.
SettingsRow cleanUpRow(const SettingsFacts& facts) {
    if (facts.hasModel && facts.canCleanUpAudio)
        return withAction(row("Delete audio older than " +
                                  std::to_string(cleanUpDays(facts.audioRetention)) + " days",
                              "Transcripts, summaries and action items are kept",
                              button("Clean up…"), "settings.storage.cleanUpAudio"),
                          SettingsActionID::askCleanUpAudio);
    // The days and the size here are constant text, not measured, and the button has no action
    // attached.
    return row("Delete audio older than 30 days", "Frees about 1.1 GB · transcripts are kept",
               button("Clean up…"));
}

// Adds the unused model folders and the setup files. Storage that has not been measured counts as
// 0 and reads "Nothing to clean up"; a single byte is enough to show the amount instead.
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
    // The action depends on the model alone, not on the amount, so the button keeps it even when
    // the row says there is nothing to clean up.
    if (facts.hasModel) r = withAction(std::move(r), SettingsActionID::cleanUpModels);
    return r;
}

// Only 1 takes the singular: 1 gives "1 thread", while 0 and 8 give "0 threads" and "8 threads".
std::string threadCount(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

// The texts repeat in words the rules by which memory and threads are shared out. The thread count
// is worked out from this computer's cores, but the limits around it are plain text and have to be
// edited by hand if automaticModelThreads changes.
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
    // Without a model the engine in the facts is ignored, and the text for telling every voice
    // apart is used.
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

// Both forms have the same label, id and kind of control, so the first recording's result updates
// the row in place.
SettingsRow speakerDiagnosticsRow(const SettingsFacts& facts) {
    if (!facts.hasModel || !facts.speakerDiagnostics)
        return row("Speakers in the last recording",
                   "Shown after a recording: the engine, your voiceprint, who was taken as Me "
                   "and why, speakers found and background lines dropped.",
                   value("No recording yet"), "settings.advanced.speakerDiagnostics");
    // Needs the check above: the optional is read without another test.
    const auto& diagnostics = *facts.speakerDiagnostics;
    return row("Speakers in the last recording",
               diagnostics.skipped.empty() ? std::string("Nothing skipped.")
                                           : "Skipped: " + join(diagnostics.skipped, " · "),
               value(diagnostics.summary()), "settings.advanced.speakerDiagnostics");
}

// Puts three counts into one value: 3, 1 and 0 read "3 language · 1 echo · 0 background". Zeros
// are kept, so the text always has the same three parts.
SettingsRow filteredLinesRow(const SettingsFacts& facts) {
    // Without a model every count reads 0, whatever the facts hold.
    const auto count = [&](std::int64_t n) { return std::to_string(facts.hasModel ? n : 0); };
    return row("Lines dropped in the last recording",
               "Other languages, mic echoes of the call and background voices near the mic. "
               "Only the count is kept, never the text.",
               value(count(facts.filteredLineCount) + " language · " + count(facts.echoLineCount) +
                         " echo · " + count(facts.backgroundLineCount) + " background",
                     true),
               "settings.advanced.filteredLines");
}

// No model and no notes give the same "As set" row, which is why its text also allows for nothing
// having been recorded yet.
SettingsRow frontEndNotesRow(const SettingsFacts& facts) {
    if (!facts.hasModel || facts.frontEndNotes.empty())
        return row("Microphone clean-up in the last recording",
                   "Echo cancellation, background voices and the noise filter ran as set (or "
                   "nothing was recorded yet).",
                   value("As set"), "settings.advanced.frontEndNotes");
    // At least 1 here, because the empty list has already returned: one note reads "1 note", two
    // read "2 notes".
    const auto n = facts.frontEndNotes.size();
    return row("Microphone clean-up in the last recording", join(facts.frontEndNotes, " · "),
               value(std::to_string(n) + " note" + (n == 1 ? "" : "s")),
               "settings.advanced.frontEndNotes");
}

// Returns two groups: the version and channel, then the update status with the rows that depend on
// it. The optional install or blocked row goes at the end, so the rows before it keep their
// positions as the status changes.
std::vector<SettingsRowGroup> updatesGroups(const SettingsFacts& facts) {
    using S = Model::AppUpdateStatus::Kind;
    const bool failed = facts.updateStatus.kind == S::failed;
    // A failed check puts its message in place of the usual sentence and marks it as a danger. The
    // check action is attached in every state, so a failed check can be tried again from the same
    // row.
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
    // Offered only when an update is available and nothing blocks installing. The next condition
    // needs a block, so the install row and the blocked row never appear together.
    if (facts.updateStatus.kind == S::available && !facts.installBlockedReason) {
        const auto& version = facts.updateStatus.version;
        versions.rows.push_back(withAction(
            row("Orvo " + version,
                "Downloads and installs it, then Orvo restarts. Also in the sidebar.",
                button("Update to " + version), "settings.updates.install", Icon::download),
            SettingsActionID::installUpdate));
    }
    // Shown whenever installing is blocked, even if no update has been found, so the reason is
    // known beforehand.
    if (facts.installBlockedReason) {
        SettingsRow blocked = row("Installing updates", *facts.installBlockedReason, value("Off"),
                                  "settings.updates.blocked");
        blocked.subDanger = true;
        versions.rows.push_back(std::move(blocked));
    }
    // The first group's empty braces leave its title unset, which SettingsRowsModel reports as
    // hasTitle false.
    return {{{},
             {row("Version", {}, value(facts.versionDescription, true), "settings.updates.version"),
              row("Channel", "Set when Orvo is built. Updates come from this channel only.",
                  value(channelName(facts.channel)), "settings.updates.channel")}},
            std::move(versions)};
}

}  // namespace OrvoUI::Surfaces::SettingsTables
