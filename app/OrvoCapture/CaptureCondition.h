#pragma once
// A problem a recording can run into, with its title and message, the banner
// it raises on the live screen and whether it stops the recording; and the
// error that carries one out of a backend's preparation.

#include "Error/Error.h"
#include "OrvoUI/Model/Services/LiveRecords.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoCapture {

struct CaptureCondition {
    enum class Kind {
        modelMissing,           // items: repository ids, plus "mlx.metallib"
        microphoneFailed,       // text: a complete description
        microphoneUnavailable,  // text: a sentence about the microphone
        pipelineFailed,         // text: a complete description
        microphoneDenied,
        systemAudioUnavailable,
        echo,
        transcriptionBehind,  // text: a complete description; one track stops
        // text: why, in a few words ("the disk is full"); items: the lines
        // shown that the library could not store, as "mm:ss text".
        writeFailed,
        lowDiskSpace,  // text: how much is free, as a sentence
        noDiskSpace,   // text: how much is free, as a sentence
        // text: why, in a few words ("the drive is not available")
        cannotSave,
        // One source could not start and the other one records.
        microphoneMissing,       // text: why the microphone could not start
        systemAudioMissing,      // text: why the system audio could not be recorded
        soundServerUnavailable,  // text: why the sound server could not be reached
        // The running microphone stopped sending audio; the system audio goes on.
        microphoneLost,
        // Neither source sends audio while the recording runs.
        nothingRecorded,
        // The microphone delivers again after a problem was told.
        microphoneRestored,
    };

    Kind kind = Kind::pipelineFailed;
    std::vector<std::string> items;  // modelMissing, writeFailed
    // microphoneFailed, microphoneUnavailable, pipelineFailed, transcriptionBehind,
    // writeFailed, lowDiskSpace, noDiskSpace, cannotSave, microphoneMissing,
    // systemAudioMissing, soundServerUnavailable
    std::string text;
    // writeFailed: the meeting's finish could not be written, so the next
    // launch completes it.
    bool unfinished = false;

    static CaptureCondition modelMissing(std::vector<std::string> items) {
        return {Kind::modelMissing, std::move(items), {}};
    }
    static CaptureCondition microphoneFailed(std::string text) {
        return {Kind::microphoneFailed, {}, std::move(text)};
    }
    static CaptureCondition microphoneUnavailable(std::string text) {
        return {Kind::microphoneUnavailable, {}, std::move(text)};
    }
    static CaptureCondition pipelineFailed(std::string text) {
        return {Kind::pipelineFailed, {}, std::move(text)};
    }
    static CaptureCondition microphoneDenied() { return {Kind::microphoneDenied, {}, {}}; }
    static CaptureCondition systemAudioUnavailable() {
        return {Kind::systemAudioUnavailable, {}, {}};
    }
    static CaptureCondition echo() { return {Kind::echo, {}, {}}; }
    // One track's live transcription fell too far behind and stopped; its
    // audio and the other track go on.
    static CaptureCondition transcriptionBehind(std::string text) {
        return {Kind::transcriptionBehind, {}, std::move(text)};
    }

    // A write of the recording failed (its audio or the library), or the
    // disk is too full to go on: the recording stops, and what was stored
    // until then is kept.
    static CaptureCondition writeFailed(std::string reason, std::vector<std::string> unstored = {},
                                        bool unfinished = false) {
        return {Kind::writeFailed, std::move(unstored), std::move(reason), unfinished};
    }
    // The library's disk has less room than a recording should keep free.
    static CaptureCondition lowDiskSpace(std::string text) {
        return {Kind::lowDiskSpace, {}, std::move(text)};
    }
    // Too little room to start a recording that could be closed cleanly.
    static CaptureCondition noDiskSpace(std::string text) {
        return {Kind::noDiskSpace, {}, std::move(text)};
    }
    // The recording could not start because the library cannot keep it:
    // its folder could not be made, or its drive failed as it started.
    static CaptureCondition cannotSave(std::string reason) {
        return {Kind::cannotSave, {}, std::move(reason)};
    }

    // The recording started on the system audio alone: the microphone
    // could not (no input device, only monitors of the outputs).
    static CaptureCondition microphoneMissing(std::string reason) {
        return {Kind::microphoneMissing, {}, std::move(reason)};
    }
    // The recording started on the microphone alone.
    static CaptureCondition systemAudioMissing(std::string reason) {
        return {Kind::systemAudioMissing, {}, std::move(reason)};
    }
    // Nothing can be recorded: no sound server answers.
    static CaptureCondition soundServerUnavailable(std::string reason) {
        return {Kind::soundServerUnavailable, {}, std::move(reason)};
    }

    // The microphone went away mid-recording (unplugged, its device
    // removed): it started, so it is no start that failed.
    static CaptureCondition microphoneLost() { return {Kind::microphoneLost, {}, {}}; }

    // The microphone is away and the system audio too (lost, or not
    // chosen): the recording goes on, holding silence until either is back.
    static CaptureCondition nothingRecorded() { return {Kind::nothingRecorded, {}, {}}; }

    // The microphone records again (it came back, or was switched on again
    // after it could not start): its banner goes.
    static CaptureCondition microphoneRestored() { return {Kind::microphoneRestored, {}, {}}; }

    std::string title() const;
    std::string message() const;
    std::optional<OrvoUI::Model::LiveBannerKind> banner() const;
    // The banner this condition takes down: what it told is over.
    std::optional<OrvoUI::Model::LiveBannerKind> clearedBanner() const;
    bool isFatal() const;

    bool operator==(const CaptureCondition&) const = default;
};

// How a backend tells the session which condition ended its preparation.
class CaptureFailure : public platform::Error {
  public:
    explicit CaptureFailure(CaptureCondition condition);

    const CaptureCondition& condition() const { return condition_; }

    bool operator==(const CaptureFailure& other) const { return condition_ == other.condition_; }

  private:
    CaptureCondition condition_;
};

}  // namespace OrvoCapture
