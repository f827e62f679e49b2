// What the first run's acting pages show: the microphone card per
// permission, the speech files card per setup and device report, the
// translation prompt and model row per engine state, the account card.

#include "OrvoUI/Screens/Onboarding/OnboardingPages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::OnboardingPages;

namespace {

// Each row gives one permission and the whole card expected for it. The Allow button belongs to
// notDetermined alone and a settings pane to denied alone, so no row expects both: a permission
// still open is asked for, a refused one is changed in the sound settings.
TEST(OnboardingPages, TheMicrophoneCardFollowsThePermission) {
    struct Case {
        MicrophonePermission permission;
        std::string status;
        std::string color;
        // Only a fragment of the note, looked up with find, so the sentence around it can be
        // reworded without touching the table.
        std::string notePart;
        std::string pane;
        bool allow;
    };
    const std::vector<Case> cases = {
        {MicrophonePermission::granted, "Granted", "localText", "shows the level", "", false},
        {MicrophonePermission::denied, "Denied", "danger", "it may be muted or blocked",
         "Privacy_Microphone", false},
        {MicrophonePermission::notDetermined, "Not allowed yet", "t2", "shows the level", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto card = microphoneCard(c.permission);
        EXPECT_EQ(card.status, c.status);
        EXPECT_EQ(card.color, c.color);
        EXPECT_NE(card.note.find(c.notePart), std::string::npos) << card.note;
        EXPECT_EQ(card.pane, c.pane);
        EXPECT_EQ(card.allowButton, c.allow);
    }
}

// The rows fix an order of precedence. A running setup wins whatever the report says; with an idle
// setup no report means checking, a non-empty list of missing files means missing, and an empty
// list means installed, even after a failed setup.
TEST(OnboardingPages, TheSpeechCardRunsOverChecksOverMissingOverInstalled) {
    using State = SpeechCard::State;
    // The second member is what separates missing from installed: one entry in the list is enough.
    // The byte count after it plays no part in the state, as emptyDisk with 0 bytes shows.
    const SpeechModelStatus missing{"Standard", {"asr"}, 418'000'000, {}};
    const SpeechModelStatus present{"Standard", {}, 1'100'000'000, {}};
    const SpeechModelStatus emptyDisk{"Standard", {"asr"}, 0, {}};
    // Stands for a fraction that cannot be drawn. The card has to treat it as unknown, showing
    // "Preparing" and a bar without a measure, rather than print it as a percentage.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // What a cut download listed and kept, and a list still being checked.
    SpeechModelSources listed;
    // The rest still to fetch is 1'100'000'000 - 418'000'000 = 682'000'000 bytes, which the
    // "missing, listed" row expects as "682 MB".
    listed.totalBytes = 1'100'000'000;
    listed.bytesWritten = 418'000'000;
    // Copies the counts of the listed download and changes only the activity, so the empty size in
    // its row can come from nothing but the list still being checked.
    SpeechModelSources checking = listed;
    checking.activity = SpeechModelSources::Activity::measuring;
    // Everything listed is written, so 0 bytes are left. The card then shows no size at all
    // instead of a zero beside Download.
    SpeechModelSources complete = listed;
    complete.bytesWritten = 1'100'000'000;
    struct Case {
        const char* name;
        ModelSetup setup;
        std::optional<SpeechModelStatus> models;
        SpeechModelSources sources;
        State state;
        std::string header;
        bool determinate;
        std::string byteLine;
        std::string size;
        bool download;
        bool prompt;
    };
    // In the downloading rows the byte counts win over the fraction: 0.38 with 418'000'000 of
    // 1'100'000'000 reads "418 MB / 1.1 GB". A total of 0 makes the counts useless, so 0.385 is
    // rounded to "39%" and the byte line stays empty. The bar is determinate only with a usable
    // fraction; counts alone, such as 1 of 10'000, give text but no measure. Units are decimal, so
    // 10'000 bytes are 10 KB.
    const std::vector<Case> cases = {
        {"running with no report",
         ModelSetup::starting(),
         std::nullopt,
         {},
         State::running,
         "Connecting",
         false,
         "",
         "",
         false,
         false},
        {"running with nothing missing",
         ModelSetup::finishing(),
         present,
         {},
         State::running,
         "Finishing",
         false,
         "",
         "",
         false,
         true},
        {"downloading with both counts",
         ModelSetup::downloading({0.38, 418'000'000, 1'100'000'000}),
         missing,
         {},
         State::running,
         "418 MB / 1.1 GB",
         true,
         "418 MB / 1.1 GB",
         "",
         false,
         false},
        {"downloading with counts only",
         ModelSetup::downloading({std::nullopt, 1, 10'000}),
         missing,
         {},
         State::running,
         "0 KB / 10 KB",
         false,
         "0 KB / 10 KB",
         "",
         false,
         false},
        {"downloading with a total of 0",
         ModelSetup::downloading({0.385, 5, 0}),
         missing,
         {},
         State::running,
         "39%",
         true,
         "",
         "",
         false,
         false},
        {"downloading, fraction not a number",
         ModelSetup::downloading({nan, std::nullopt, 0}),
         missing,
         {},
         State::running,
         "Preparing",
         false,
         "",
         "",
         false,
         false},
        {"checking",
         ModelSetup::idle(),
         std::nullopt,
         {},
         State::checking,
         "",
         false,
         "",
         "",
         false,
         false},
        // Beside Download a size is the download's, never the bytes already
        // on disk.
        {"missing, not listed yet",
         ModelSetup::idle(),
         missing,
         {},
         State::missing,
         "",
         false,
         "",
         "",
         true,
         false},
        {"missing, listed", ModelSetup::idle(), missing, listed, State::missing, "", false, "",
         "682 MB", true, false},
        {"missing, the list being checked", ModelSetup::idle(), missing, checking, State::missing,
         "", false, "", "", true, false},
        {"missing, nothing left of the list", ModelSetup::idle(), missing, complete, State::missing,
         "", false, "", "", true, false},
        {"missing, nothing on disk",
         ModelSetup::idle(),
         emptyDisk,
         {},
         State::missing,
         "",
         false,
         "",
         "",
         true,
         false},
        {"failed with all present", ModelSetup::failed("disk full"), present, listed,
         State::installed, "", false, "", "1.1 GB", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = speechCard(c.setup, c.models, c.sources);
        EXPECT_EQ(card.state, c.state);
        EXPECT_EQ(card.header, c.header);
        // The bar has no column of its own because it follows from the state: shown while running,
        // hidden in the other three states.
        EXPECT_EQ(card.bar, c.state == State::running);
        EXPECT_EQ(card.determinate, c.determinate);
        EXPECT_EQ(card.byteLine, c.byteLine);
        // The size changes meaning with the state. For missing files it is what is left to
        // download; for installed ones it is what the report counts on disk, so the last row reads
        // "1.1 GB" although its listing would leave 682 MB.
        EXPECT_EQ(card.size, c.size);
        EXPECT_EQ(card.download, c.download);
        // The translation prompt needs a report with nothing missing. It is therefore expected
        // both while such a setup is finishing and after one failed, and in no other row.
        EXPECT_EQ(card.prompt, c.prompt);
    }
}

// Feeds one engine state to translationPrompt and translationModelRow and checks both in the same
// pass, so the two views cannot drift apart. The row is shown whenever the prompt has a card, and
// offers a download exactly where the prompt does.
TEST(OnboardingPages, ThePromptAndTheModelRowFollowTheEngine) {
    using Card = TranslationPrompt::Card;
    struct Case {
        const char* name;
        TranslationEngineState engine;
        Card card;
        std::string button;
        std::string progress;
        bool determinate;
        bool rowShown;
        bool rowDownload;
    };
    // Progress text follows the same rules as the speech card: a total of 0 leaves the fraction,
    // so {0.5, 3, 0} reads "50%", while 500'000 of 2'000'000 without a fraction reads "500 KB / 2
    // MB" over an indeterminate bar. A failure keeps the offer and only renames its button.
    const std::vector<Case> cases = {
        {"needs download", TranslationEngineState::needsDownload(), Card::offer, "Download", "",
         false, true, true},
        {"failed", TranslationEngineState::failed("no"), Card::offer, "Try again", "", false, true,
         true},
        {"downloading, nothing known", TranslationEngineState::downloading({}), Card::download, "",
         "Preparing", false, true, false},
        {"downloading, total 0", TranslationEngineState::downloading({0.5, 3, 0}), Card::download,
         "", "50%", true, true, false},
        {"downloading, counts only",
         TranslationEngineState::downloading({std::nullopt, 500'000, 2'000'000}), Card::download,
         "", "500 KB / 2 MB", false, true, false},
        {"ready", TranslationEngineState::ready(), Card::none, "", "", false, false, false},
        {"unavailable", TranslationEngineState::unavailable("cpu"), Card::none, "", "", false,
         false, false},
        {"not loaded", TranslationEngineState::notLoaded(), Card::none, "", "", false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto prompt = translationPrompt(c.engine);
        EXPECT_EQ(prompt.card, c.card);
        EXPECT_EQ(prompt.button, c.button);
        EXPECT_EQ(prompt.progress, c.progress);
        EXPECT_EQ(prompt.determinate, c.determinate);
        const auto row = translationModelRow(c.engine);
        EXPECT_EQ(row.shown, c.rowShown);
        EXPECT_EQ(row.download, c.rowDownload);
        // Compared with the same column as the prompt, since both bars must agree on whether the
        // fraction is known.
        EXPECT_EQ(row.determinate, c.determinate);
    }
}

// The status line depends on all three inputs. Signed in, an error replaces the connected text and
// turns it to danger. Signed out with an account required, there is no status, and the stale error
// passed in that row must not appear.
TEST(OnboardingPages, TheAccountCardFollowsStateErrorAndTheAccountRule) {
    struct Case {
        const char* name;
        AccountState state;
        std::optional<std::string> error;
        bool requiresAccount;
        std::string title;
        std::string subtitle;
        bool signOut;
        bool form;
        std::string status;  // "" for none
        std::string color;
    };
    const std::string hint = "Sign in with your Orvo username or email and password.";
    // Promises that the page can be skipped, so it is expected only in rows where no account is
    // required.
    const std::string notSignedIn = "Not signed in \u00b7 you can skip and stay on this computer";
    const std::string connected = "Connected \u00b7 AI features are ready when you turn AI on";
    // The three signed-in rows walk the title's fallback: the name, then the e-mail address, then
    // "Orvo user" when neither is known. The subtitle has no such fallback and is empty without an
    // address.
    const std::vector<Case> cases = {
        {"unknown", AccountState::unknown(), std::nullopt, false, "Orvo account", hint, false, true,
         notSignedIn, "t2"},
        {"signed out, account required", AccountState::signedOut(), std::string("stale"), true,
         "Orvo account", hint, false, true, "", ""},
        {"signing in", AccountState::signingIn(), std::nullopt, false, "Orvo account",
         "Signing in\u2026", false, true, notSignedIn, "t2"},
        {"signed in with a name", AccountState::signedIn("Ann", "ann@example.com"), std::nullopt,
         true, "Signed in as Ann", "ann@example.com", true, false, connected, "localText"},
        {"signed in with an e-mail only", AccountState::signedIn(std::nullopt, "a@example.com"),
         std::nullopt, false, "Signed in as a@example.com", "a@example.com", true, false, connected,
         "localText"},
        {"signed in with neither", AccountState::signedIn(std::nullopt, std::nullopt),
         std::string("Session expired"), false, "Signed in as Orvo user", "", true, false,
         "Session expired", "danger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = accountCard(c.state, c.error, c.requiresAccount);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.subtitle, c.subtitle);
        EXPECT_EQ(card.signOut, c.signOut);
        // In each row the form is the opposite of the sign-out button. It stays while signing in,
        // where only the subtitle changes.
        EXPECT_EQ(card.form, c.form);
        // An empty expected text doubles as "no status", so this checks the flag and the next line
        // checks that the text agrees with it.
        EXPECT_EQ(card.status, !c.status.empty());
        EXPECT_EQ(card.statusText, c.status);
        EXPECT_EQ(card.statusColor, c.color);
    }
}

}  // namespace
