// What keeps a recording safe while it runs and lands it in one piece: the
// meeting row made with the first line, progress saves, checkpoints, the
// ticker, the end of a recording, its finalisation and the closing of its
// audio files.

#include "OrvoCapture/CaptureLiveSession.h"
#include "OrvoCapture/CaptureLog.h"

#include "OrvoCapture/MeetingAudioWriter.h"

#include "Crypto/Crypto.h"
#include "Files/Files.h"
#include "Text/Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace OrvoCapture {

using namespace OrvoUI::Model;

namespace {

// 0 at −60 dBFS and below, 1 at 0 dBFS.
double displayLevel(float level) {
    if (!(level > 0)) return 0;
    return std::clamp((20 * std::log10(static_cast<double>(level)) + 60) / 60, 0.0, 1.0);
}

}  // namespace

QCoro::Task<void> CaptureLiveSession::tickLoop(OrvoRuntime::MainExecutor& executor,
                                               QPointer<CaptureLiveSession> self,
                                               std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            co_await executor.sleep(tickInterval, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (!self || stop.stop_requested()) co_return;
        self->tick();
    }
}

void CaptureLiveSession::startTicking() {
    stopTicking();
    ticks_ = std::stop_source();
    OrvoRuntime::spawn(tickLoop(executor_, QPointer(this), ticks_.get_token()), "capture ticker");
}

void CaptureLiveSession::stopTicking() {
    ticks_.request_stop();
}

void CaptureLiveSession::tick() {
    if (state_ != LiveState::recording || !backend_) return;
    if (recordingSince_) {
        const double running = std::max(0.0, now() - *recordingSince_);
        setElapsed(static_cast<std::int64_t>(recordedBefore_ + running));
    }
    if (now() - lastProgressSave_ >= progressInterval) saveProgress();
    if (now() - lastCheckpoint_ >= checkpointInterval) checkpoint();
    const auto levels = backend_->levels();
    setMeters({std::max(displayLevel(levels.me), meters_.me * meterDecay),
               std::max(displayLevel(levels.others), meters_.others * meterDecay)});
    if (partialSince_ && partial_ && now() - *partialSince_ > stalePartialSeconds)
        setPartial(std::nullopt);
    // A condition may end the recording; nothing below needs the backend.
    const auto problem = backend_->health();
    const auto kind = problem ? problem->banner() : std::nullopt;
    // Over, or another now: the system audio came back, or one of the two
    // sources that were both away did.
    if (healthBanner_ && healthBanner_ != kind) healthProblemOver();
    if (problem) {
        if (kind) healthBanner_ = kind;
        report(*problem);
    }
    if (state_ == LiveState::recording) watchWrites();
}

void CaptureLiveSession::healthProblemOver() {
    const bool shown = banner_ == healthBanner_;
    problemOver(*std::exchange(healthBanner_, std::nullopt));
    // A microphone still away is told again once the banner over it goes:
    // its own banner goes only when it records again.
    if (shown && !banner_ && shownBanners_.contains(LiveBannerKind::micDenied) &&
        bannerTexts_.contains(LiveBannerKind::micDenied))
        setBanner(LiveBannerKind::micDenied);
}

namespace {

// A few words for what stopped a track's file.
std::string audioFailureReason(int errorNumber) {
    if (auto reason = platform::files::failureReason(errorNumber)) return *std::move(reason);
    switch (errorNumber) {
        case ENOENT:
            return "the recording's folder was removed";
        case 0:
            return "its audio could not be written";
    }
    std::string text = std::strerror(errorNumber);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string freeText(std::uint64_t available) {
    return "Only " + DiskSpacePolicy::sizeText(available) + " is free on the library's disk.";
}

}  // namespace

void CaptureLiveSession::watchWrites() {
    if (audio_) {
        if (const auto failure = audio_->failure()) {
            stopOnWriteFailure(audioFailureReason(failure->errorNumber));
            return;
        }
    }
    // Before its row exists the meeting goes by its planned id.
    if (const auto& id = recordedMeetingID_ ? recordedMeetingID_ : plannedMeetingID_;
        recorder_ && id) {
        if (const auto failure = recorder_->liveWriteFailure(*id)) {
            stopOnWriteFailure(failure->reason);
            return;
        }
    }
    if (now() - lastSpaceCheck_ >= DiskSpacePolicy::checkInterval) checkDiskSpace();
}

void CaptureLiveSession::checkDiskSpace() {
    lastSpaceCheck_ = now();
    if (!audio_) return;
    // Files in a removed folder would still take samples, and be lost with
    // the folder when they close.
    std::error_code error;
    if (!std::filesystem::is_directory(audio_->directory(), error)) {
        // A drive that went away fails the look itself: the folder may
        // still be there on it.
        const auto reason = error ? platform::files::failureReason(error.value()) : std::nullopt;
        stopOnWriteFailure(reason.value_or("the recording's folder was removed"));
        return;
    }
    if (!freeSpace_) return;
    const auto available = freeSpace_->availableBytes(audio_->directory());
    if (!available) return;
    switch (spacePolicy_.verdict(*available, trackBytes())) {
        case DiskSpacePolicy::Verdict::exhausted:
            stopOnWriteFailure("the disk is almost full");
            return;
        case DiskSpacePolicy::Verdict::low:
            report(CaptureCondition::lowDiskSpace(freeText(*available)));
            return;
        case DiskSpacePolicy::Verdict::enough:
            return;
    }
}

bool CaptureLiveSession::roomToStart(const std::filesystem::path& folder) {
    lastSpaceCheck_ = now();
    if (!freeSpace_) return true;
    const auto available = freeSpace_->availableBytes(folder);
    if (!available) return true;
    switch (spacePolicy_.verdict(*available, 0)) {
        case DiskSpacePolicy::Verdict::exhausted:
            log_.error("recording not started: {} free on the library's disk",
                       platform::pub(DiskSpacePolicy::sizeText(*available)));
            report(CaptureCondition::noDiskSpace(freeText(*available)));
            return false;
        case DiskSpacePolicy::Verdict::low:
            report(CaptureCondition::lowDiskSpace(freeText(*available)));
            return true;
        case DiskSpacePolicy::Verdict::enough:
            return true;
    }
    return true;
}

std::uint64_t CaptureLiveSession::trackBytes() const {
    if (!audio_) return 0;
    std::uint64_t bytes = 0;
    for (const auto& writer : {audio_->me(), audio_->others()}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(writer->url(), error);
        if (!error) bytes += size;
    }
    return bytes;
}

void CaptureLiveSession::stopOnWriteFailure(const std::string& reason) {
    if (state_ == LiveState::idle || endingByItself_ || isFinishing_) return;
    log_.error("recording stopped: {}", platform::pub(reason));
    stopReason_ = reason;
    stopByItself();
}

// A recording that stops by itself finishes as a Stop does: the pipeline
// still holds lines of audio heard before the stop, and ending at once would
// show them and drop them. Its tracks drain, the final pass runs, and only
// then does the meeting finish and the condition say what was kept.
void CaptureLiveSession::stopByItself() {
    if (state_ == LiveState::idle || endingByItself_ || isFinishing_) return;
    endingByItself_ = true;
    OrvoRuntime::spawn(finish(), "recording stopped by itself");
}

void CaptureLiveSession::beginMeeting() {
    if (!recorder_ || recordedMeetingID_) return;
    const std::string id =
        plannedMeetingID_.value_or(platform::text::uppercased(platform::crypto::randomUUID()));
    setRecordedMeetingID(recorder_->beginLiveMeetingWithID(id, title_, aiEnabled_));
    if (recordedMeetingID_ && audio_)
        recorder_->updateLiveAudio(audio_->files(), *recordedMeetingID_);
    if (recordedMeetingID_ && !roster_.empty()) storedRosterDirty_ = true;
}

void CaptureLiveSession::persistLines() {
    if (!recorder_ || lines_.empty()) return;
    beginMeeting();
    if (recordedMeetingID_) recorder_->syncLiveLines(lines_, *recordedMeetingID_);
    saveProgress();
}

void CaptureLiveSession::keepAudioOnlyMeeting() {
    setAudioOnly(true);
    // Without lines there would be no meeting, and the audio would go.
    beginMeeting();
    if (!recorder_ || !recordedMeetingID_) return;
    recorder_->queueTranscription(*recordedMeetingID_);
    saveProgress();
    log_.info("recording audio only: the speech models are missing or did not load");
}

void CaptureLiveSession::checkpoint() {
    lastCheckpoint_ = now();
    if (!recorder_ || !recordedMeetingID_) return;
    persistLines();
    recorder_->checkpointLiveMeeting(*recordedMeetingID_);
    log_.info("recording checkpoint: {} lines, {} s", platform::pub(lines_.size()),
              platform::pub(elapsedSeconds_));
}

void CaptureLiveSession::finalizeRecording() {
    // A recording that never showed a line leaves no meeting, unless it
    // kept its audio for a later transcript.
    if (!recorder_ || !recordedMeetingID_) return;
    const std::string& id = *recordedMeetingID_;
    recorder_->setLiveRoomVoices(appliedRoomVoices_, transcript_.backgroundLineCount, id);
    recorder_->setLiveSpeakers(
        roster_, transcript_.unifiedRun ? SpeakerEngine::unified : SpeakerEngine::hybrid, id);
    recorder_->finishLiveMeeting(id, title_, lines_, effectiveNames(), bookmarks_, highlights_,
                                 elapsedSeconds_, aiEnabled_);
}

QCoro::Task<void> CaptureLiveSession::closeAudioFiles(OrvoRuntime::MainExecutor& executor,
                                                      std::shared_ptr<MeetingAudioRecording> audio,
                                                      std::optional<std::string> meetingID,
                                                      std::shared_ptr<LiveMeetingRecorder> recorder,
                                                      std::shared_ptr<QCoro::Task<void>> previous) {
    // Files of two recordings close in recording order. The task holds
    // what it is given for as long as the session keeps it (until the next
    // recording closes), so it lets go of each as soon as it is done with
    // it: a chain of earlier tasks, or a recording's writers with their
    // threads, would otherwise stay for the life of the app.
    if (previous) co_await *previous;
    previous.reset();
    std::vector<LiveAudioFile> files;
    auto finishFiles = [audio] { return audio->finish(); };
    try {
        files = co_await executor.runInBackground(std::move(finishFiles));
    } catch (const std::exception& error) {
        captureLog().error("closing the recording's audio files failed: {}", error.what());
    }
    if (meetingID && recorder) {
        audio.reset();
        recorder->updateLiveAudio(files, *meetingID);
        co_return;
    }
    // No meeting row: the audio of a recording without lines goes.
    auto discard = [audio] { audio->discard(); };
    try {
        co_await executor.runInBackground(std::move(discard));
    } catch (const std::exception& error) {
        captureLog().error("discarding the recording's audio files failed: {}", error.what());
    }
    audio.reset();
}

void CaptureLiveSession::closeAudio() {
    if (!audio_) return;
    auto audio = std::exchange(audio_, nullptr);
    audioClosing_ = std::make_shared<QCoro::Task<void>>(
        closeAudioFiles(executor_, std::move(audio), recordedMeetingID_, recorder_, audioClosing_));
}

void CaptureLiveSession::end() {
    endedRun_ = run_;
    endingByItself_ = false;
    setSettlingSpeakers(false);
    accumulate();
    setState(LiveState::idle);
    setPreparing(false);
    setPartial(std::nullopt);
    setMeters({});
    stopTicking();
    summaryTicks_.request_stop();
    backend_.reset();
    finalizeRecording();
    closeAudio();
    needsFreshTitle_ = true;
    reportWriteFailure();
}

void CaptureLiveSession::reportWriteFailure() {
    std::optional<std::string> reason = std::exchange(stopReason_, std::nullopt);
    std::vector<std::string> unstored;
    bool unfinished = false;
    const auto& id = recordedMeetingID_ ? recordedMeetingID_ : plannedMeetingID_;
    if (const auto failure = recorder_ && id ? recorder_->liveWriteFailure(*id) : std::nullopt) {
        if (!reason) reason = failure->reason;
        unfinished = failure->meetingUnfinished;
        // Without its row the meeting holds none of its lines.
        const std::set<std::string> ids(failure->unstoredLineIDs.begin(),
                                        failure->unstoredLineIDs.end());
        for (const auto& line : lines_) {
            if (!recordedMeetingID_ || ids.contains(line.id))
                unstored.push_back(line.shortTime() + " " + line.plainText(true));
        }
    }
    if (reason) report(CaptureCondition::writeFailed(*reason, std::move(unstored), unfinished));
}

}  // namespace OrvoCapture
