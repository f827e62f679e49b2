/*
 * Turns permission, setup, engine and account facts into plain card records for the first-run
 * pages. The functions keep no state and don't call the model: what a card says depends on the
 * arguments alone, so a caller has to ask again after a fact changes. Each starts from a record
 * whose defaults mean "not shown" and fills in what the current case needs. Both progress
 * displays, speech files and translation model, take their fraction through one shared check.
 */
#include "OrvoUI/Screens/Onboarding/OnboardingPages.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/OnboardingController.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model::OnboardingPages {

namespace {

// A fraction that is not a finite number is as good as none.
std::optional<double> knownFraction(const DownloadProgress& progress) {
    // The test is on presence, not on the value: a fraction of 0.0 counts as known and gives a
    // determinate bar at its start, while NaN or infinity gives an indeterminate one.
    if (progress.fraction && std::isfinite(*progress.fraction)) return progress.fraction;
    return std::nullopt;
}

}  // namespace

// The last return also catches a value outside the enum, so an unexpected permission looks like
// one not asked for yet. That case alone offers the allow button, and denied alone names a
// settings pane.
MicrophoneCard microphoneCard(MicrophonePermission permission) {
    const std::string levelNote = "Orvo shows the level while you record.";
    switch (permission) {
        case MicrophonePermission::granted:
            return {"check_circle", "Granted", "localText", levelNote, {}, false};
        case MicrophonePermission::denied:
            return {"block",
                    "Denied",
                    "danger",
                    "Check the microphone in your sound settings: it may be muted or blocked.",
                    "Privacy_Microphone",
                    false};
        case MicrophonePermission::notDetermined:
            break;
    }
    return {"radio_button_unchecked", "Not allowed yet", "t2", levelNote, {}, true};
}

// The order of the checks sets the precedence: a running setup hides what the device report says,
// then an absent report means checking, and after that the list of missing files decides.
SpeechCard speechCard(const ModelSetup& setup, const std::optional<SpeechModelStatus>& models,
                      const SpeechModelSources& sources) {
    SpeechCard card;
    // Set before the early returns, so the prompt can also stand under a running card. With no
    // report yet it stays false.
    card.prompt = models && models->missing.empty();
    if (setup.isRunning()) {
        card.state = SpeechCard::State::running;
        card.header = OnboardingRules::speechProgressText(setup);
        card.bar = true;
        // Other running kinds keep an indeterminate bar and no byte line.
        if (setup.kind == ModelSetup::Kind::downloading) {
            if (const auto fraction = knownFraction(setup.progress)) {
                card.determinate = true;
                card.fraction = *fraction;
            }
            card.byteLine =
                CountFormat::byteProgress(setup.progress.bytesWritten, setup.progress.totalBytes)
                    .value_or(std::string{});
        }
        return card;
    }
    if (!models) {
        card.state = SpeechCard::State::checking;
        return card;
    }
    card.state =
        models->missing.empty() ? SpeechCard::State::installed : SpeechCard::State::missing;
    card.download = card.state == SpeechCard::State::missing;
    // With 500 bytes listed and 200 written, the missing card shows 300. A written count of -1 is
    // raised to 0, so it shows 500 and not 501. When nothing is left, the total is unknown or the
    // sources are still running, the size stays empty.
    if (!card.download) {
        if (models->bytesOnDisk >= 1) card.size = CountFormat::bytes(models->bytesOnDisk);
    } else if (!sources.isRunning() && sources.totalBytes &&
               *sources.totalBytes > sources.bytesWritten) {
        // Beside Download a size reads as the download's: what is left of
        // the listed files, once they were listed; the installed models'
        // bytes on disk would read as that.
        card.size = CountFormat::bytes(*sources.totalBytes -
                                       std::max<std::int64_t>(sources.bytesWritten, 0));
    }
    return card;
}

TranslationPrompt translationPrompt(const TranslationEngineState& engine) {
    using Kind = TranslationEngineState::Kind;
    TranslationPrompt prompt;
    switch (engine.kind) {
        case Kind::needsDownload:
            prompt.card = TranslationPrompt::Card::offer;
            prompt.button = "Download";
            break;
        case Kind::failed:
            prompt.card = TranslationPrompt::Card::offer;
            prompt.button = "Try again";
            break;
        case Kind::downloading:
            prompt.card = TranslationPrompt::Card::download;
            prompt.progress = OnboardingRules::downloadProgressText(engine.progress);
            if (const auto fraction = knownFraction(engine.progress)) {
                prompt.determinate = true;
                prompt.fraction = *fraction;
            }
            break;
        // These kinds leave Card::none. With no default label, a compiler that warns about
        // unhandled enumerators will point here when a Kind is added.
        case Kind::notLoaded:
        case Kind::loading:
        case Kind::ready:
        case Kind::unavailable:
            break;
    }
    return prompt;
}

// Unlike the prompt, this row looks the same for a failed download as for one not started. Kinds
// outside the two branches leave it hidden.
TranslationModelRow translationModelRow(const TranslationEngineState& engine) {
    using Kind = TranslationEngineState::Kind;
    TranslationModelRow row;
    if (engine.kind == Kind::needsDownload || engine.kind == Kind::failed) {
        row.shown = true;
        row.icon = "download";
        // The size is fixed text, not read from the engine, so it has to be edited by hand if the
        // model changes.
        row.title = "Translation model \u00b7 1.7 GB";
        row.download = true;
    } else if (engine.kind == Kind::downloading) {
        row.shown = true;
        row.icon = "downloading";
        row.title = "Downloading the translation model\u2026";
        if (const auto fraction = knownFraction(engine.progress)) {
            row.determinate = true;
            row.fraction = *fraction;
        }
    }
    return row;
}

// Signed in, the card ends with the early return and requiresAccount plays no part; otherwise
// lastError is not read.
AccountCard accountCard(const AccountState& state, const std::optional<std::string>& lastError,
                        bool requiresAccount) {
    AccountCard card;
    if (state.isSignedIn()) {
        // The name comes first, then the email, then the fixed text. Only an absent value falls
        // through; a present but empty name is used as it is.
        card.title = "Signed in as " + state.name.value_or(state.email.value_or("Orvo user"));
        card.subtitle = state.email.value_or(std::string{});
        card.signOut = true;
        card.status = true;
        if (lastError) {
            card.statusIcon = "error";
            card.statusText = *lastError;
            card.statusColor = "danger";
        } else {
            card.statusIcon = "check_circle";
            card.statusText = "Connected \u00b7 AI features are ready when you turn AI on";
            card.statusColor = "localText";
        }
        return card;
    }
    // Signing in changes the subtitle alone; the form stays up meanwhile.
    card.title = "Orvo account";
    card.subtitle = state.kind == AccountState::Kind::signingIn
                        ? "Signing in\u2026"
                        : "Sign in with your Orvo username or email and password.";
    card.form = true;
    // The line says that the page can be skipped, so it is left out when an account is required.
    if (!requiresAccount) {
        card.status = true;
        card.statusIcon = "lock";
        card.statusText = "Not signed in \u00b7 you can skip and stay on this computer";
        card.statusColor = "t2";
    }
    return card;
}

}  // namespace OrvoUI::Model::OnboardingPages
