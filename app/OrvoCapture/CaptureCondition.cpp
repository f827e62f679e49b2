/*
 * Turns a capture problem into what the user sees and what the session does about it. Each method
 * switches on the kind alone, while text and items only fill in wording. The switches name every
 * kind and have no default, so a compiler that warns about unhandled enumerators points to each
 * place a new kind must be added. CaptureFailure derives its title and message from the condition
 * before storing it, so a caught error and its condition agree.
 */
#include "OrvoCapture/CaptureCondition.h"

#include "OrvoCapture/SpeechModels.h"

namespace OrvoCapture {

using OrvoUI::Model::LiveBannerKind;

namespace {

// A reason as a sentence of its own: capitalised, with its full stop.
std::string conditionSentence(std::string reason) {
    // Must come first, as front() and back() are undefined on an empty string.
    if (reason.empty()) return reason;
    // Only ASCII letters are raised, independent of locale; a reason that starts with a multi-byte
    // UTF-8 character is left as it is. "the drive is not available" becomes "The drive is not
    // available."
    if (reason.front() >= 'a' && reason.front() <= 'z')
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    if (reason.back() != '.') reason += '.';
    return reason;
}

}  // namespace

std::string CaptureCondition::title() const {
    switch (kind) {
        case Kind::modelMissing:
            return "Speech model not installed";
        // Both kinds share a title, though one ends the recording and the other lets it go on; the
        // message and isFatal tell them apart.
        case Kind::microphoneFailed:
        case Kind::microphoneUnavailable:
            return "The microphone could not start";
        case Kind::pipelineFailed:
            return "Transcription stopped";
        case Kind::microphoneDenied:
            return "Microphone access is off";
        case Kind::systemAudioUnavailable:
            return "No system audio";
        case Kind::echo:
            return "Echo detected";
        case Kind::transcriptionBehind:
            return "Live transcription stopped";
        case Kind::writeFailed:
            // The reason follows a colon, so it is used as the short lower-case phrase it arrives
            // as, without conditionSentence: "Recording stopped: the disk is full".
            return "Recording stopped: " + text;
        case Kind::lowDiskSpace:
            return "The disk is almost full";
        case Kind::noDiskSpace:
            return "Not enough disk space to record";
        case Kind::cannotSave:
            return "The recording could not be saved";
        case Kind::microphoneMissing:
            return "No microphone \u2014 recording the call audio only";
        case Kind::systemAudioMissing:
            return "No system audio \u2014 recording the microphone only";
        case Kind::soundServerUnavailable:
            return "No sound server";
        case Kind::microphoneLost:
            return "The microphone stopped";
        case Kind::nothingRecorded:
            return "Nothing is being recorded";
        case Kind::microphoneRestored:
            return "The microphone records again";
    }
    // Reached only if kind holds a value outside the enumeration. It reads like pipelineFailed,
    // which is also the default kind.
    return "Transcription stopped";
}

std::string CaptureCondition::message() const {
    switch (kind) {
        case Kind::modelMissing: {
            std::string names;
            // The repository ids are mapped to display names before they are joined, so the user
            // never sees the raw items.
            for (const std::string& name : SpeechModels::displayNames(items)) {
                if (!names.empty()) names += ", ";
                names += name;
            }
            return "Orvo transcribes on this computer and needs its speech files (" + names +
                   "). Download them in Settings \u203A Storage.";
        }
        case Kind::microphoneFailed:
        case Kind::pipelineFailed:
        // These texts are already complete descriptions and are shown unchanged.
        case Kind::transcriptionBehind:
            return text;
        case Kind::microphoneUnavailable:
            // The text must be a sentence with its own full stop, since another sentence is
            // appended directly. The low and no disk space messages rely on the same.
            return text + " Orvo keeps recording the system audio.";
        case Kind::microphoneDenied:
            return "Allow Orvo to use the microphone in your system's sound settings, then start "
                   "again.";
        case Kind::systemAudioUnavailable:
            return "Orvo could not record the system audio. Check the output device in your "
                   "system's sound settings.";
        case Kind::echo:
            return "Your mic is picking up the call audio. Use headphones to avoid duplicate "
                   "lines.";
        case Kind::writeFailed: {
            // Only what is true of this stop: whether every line reached the
            // library, and whether the meeting itself could be finished.
            const std::string later =
                unfinished ? " The meeting could not be finished now; Orvo completes it the next "
                             "time it opens."
                           : "";
            // No items means every line was stored, so the message can promise that all lines are
            // kept. With items it promises only the stored ones and lists the rest.
            if (items.empty())
                return "Both tracks stopped at once. Every line and all the audio recorded until "
                       "then are kept." +
                       later;
            // The later part brings its own leading space and may be empty. One item with
            // unfinished set gives the kept sentence, the one about the next opening, then "This
            // line was shown but could not be stored:" and the item on a line below.
            std::string listed =
                "Both tracks stopped at once, and the audio and the lines stored until then are "
                "kept." +
                later + " " +
                std::string(items.size() == 1 ? "This line was" : "These lines were") +
                " shown but could not be stored:";
            for (const auto& item : items) listed += "\n" + item;
            return listed;
        }
        case Kind::lowDiskSpace:
            return text + " Orvo stops the recording before the disk is full.";
        case Kind::noDiskSpace:
            return text + " Free some space on it, then start again.";
        case Kind::cannotSave:
            // The reason arrives as a fragment, so it is made a sentence before the advice
            // follows. The two missing-source messages do the same.
            return conditionSentence(text) + " Check the library\u2019s drive, then start again.";
        case Kind::microphoneMissing:
            return conditionSentence(text) +
                   " Connect a microphone or choose one in your system's sound settings.";
        case Kind::systemAudioMissing:
            return conditionSentence(text) +
                   " Check the output device in your system's sound settings.";
        case Kind::soundServerUnavailable:
            // Here the reason sits inside parentheses, so it keeps its own case and gets no full
            // stop.
            return "Orvo can't record: no sound server answers (" + text +
                   "). Start the sound server (PipeWire or PulseAudio), then start again.";
        case Kind::microphoneLost:
            return "The microphone stopped sending audio. Orvo keeps recording the system audio.";
        case Kind::nothingRecorded:
            return "Neither the microphone nor the system audio is sending audio, so the recording "
                   "holds only silence. Orvo records again as soon as either one is back.";
        case Kind::microphoneRestored:
            return "Orvo records your microphone again.";
    }
    return text;
}

std::optional<LiveBannerKind> CaptureCondition::banner() const {
    // Several kinds share a banner, so the banner alone doesn't tell which condition raised it.
    switch (kind) {
        case Kind::modelMissing:
            return LiveBannerKind::modelMissing;
        case Kind::microphoneUnavailable:
        case Kind::microphoneDenied:
            return LiveBannerKind::micDenied;
        case Kind::systemAudioUnavailable:
            return LiveBannerKind::silent;
        case Kind::echo:
            return LiveBannerKind::echo;
        case Kind::writeFailed:
        case Kind::cannotSave:
            return LiveBannerKind::writeFailed;
        case Kind::lowDiskSpace:
        case Kind::noDiskSpace:
            return LiveBannerKind::lowDiskSpace;
        // Uses the banner of a denied microphone, which is why microphoneRestored can take down
        // any of these microphone problems through one banner kind.
        case Kind::microphoneMissing:
        case Kind::microphoneLost:
            return LiveBannerKind::micDenied;
        case Kind::systemAudioMissing:
            return LiveBannerKind::silent;
        case Kind::nothingRecorded:
            return LiveBannerKind::nothingRecorded;
        // No banner is raised for these. That is independent of severity: the first three are
        // fatal, the last two are not.
        case Kind::soundServerUnavailable:
        case Kind::microphoneFailed:
        case Kind::pipelineFailed:
        case Kind::transcriptionBehind:
        case Kind::microphoneRestored:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<LiveBannerKind> CaptureCondition::clearedBanner() const {
    // Must stay the banner that the non-fatal microphone problems raise in banner(). If one of
    // them moved to another banner, its warning would stay up after the microphone came back.
    if (kind == Kind::microphoneRestored) return LiveBannerKind::micDenied;
    return std::nullopt;
}

// True means the recording can't start or must stop. The non-fatal kinds are those where a source
// or the audio files can carry on, or where there is only a warning or good news to tell.
bool CaptureCondition::isFatal() const {
    switch (kind) {
        case Kind::modelMissing:
        case Kind::microphoneFailed:
        case Kind::pipelineFailed:
        case Kind::microphoneDenied:
        case Kind::writeFailed:
        case Kind::noDiskSpace:
        case Kind::cannotSave:
        case Kind::soundServerUnavailable:
            return true;
        case Kind::microphoneMissing:
        case Kind::systemAudioMissing:
        case Kind::microphoneUnavailable:
        case Kind::microphoneLost:
        // Not fatal although only silence is recorded, because either source may return and the
        // recording then picks it up.
        case Kind::nothingRecorded:
        case Kind::systemAudioUnavailable:
        case Kind::echo:
        case Kind::transcriptionBehind:
        // Only warns; noDiskSpace and writeFailed are the disk problems that prevent or end a
        // recording.
        case Kind::lowDiskSpace:
        case Kind::microphoneRestored:
            return false;
    }
    // An unknown kind counts as fatal, the cautious choice for a value the switch doesn't cover.
    return true;
}

// The log sees the title only: the message may quote a system error.
CaptureFailure::CaptureFailure(CaptureCondition condition)
    : platform::Error(condition.title(), condition.message()), condition_(std::move(condition)) {}

}  // namespace OrvoCapture
