#pragma once
// The recording lifecycle of the application model: a start that begins now,
// waits for the speech models or is refused; stop, toggle, pause and resume;
// and one finish that waits for the session to store the meeting and then
// opens it on its summary tab with its template and, with AI on, the
// summary. Every screen that records calls these, never the session itself.
// Refusals are toasts; nothing here throws. With it, what the recording
// screens also show: the meetings recorded without their speech models, the
// global start key, the downloaded files and the end-of-meeting names.
// Reached as `model.recording()`; main thread only, as the model is.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelRecordingTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/EndOfMeetingSpeaker.h"
#include "OrvoUI/Model/GlobalStartKey.h"
#include "OrvoUI/Model/StartAvailability.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Model {

class AppModel;
class AppModelAIAccess;
class AppModelAnalytics;
class AppModelLibrary;
class AppModelNavigation;
class AppModelToasts;
class AppModelWorkspaces;

namespace ContractKit {
class AppModelTesting;
}

class AppModelRecording final : public AppModelArea {
  public:
    using Topic = AppModelRecordingTopic;

    AppModelRecording(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                      AppModelLibrary& library, AppModelWorkspaces& workspaces,
                      AppModelAIAccess& aiAccess, AppModelAnalytics& analytics);

    // Meetings recorded without their speech models, waiting for their
    // transcript: how far each has got, 0 to 1. The composition root keeps
    // it in step with the work.
    Observed<AppModelRecording, std::map<std::string, double>> transcriptProgress{
        *this, Topic::transcriptProgress};
    // Whether the start/stop key works from any app here, and what to bind
    // where it does not; the composition root keeps it as the desktop says.
    Observed<AppModelRecording, GlobalStartKey> globalStartKey{*this, Topic::globalStartKey};

    // The start waiting for the speech models; none cancels its poll.
    Observed<AppModelRecording, std::optional<PendingStart>> pendingStart{*this,
                                                                          Topic::pendingStart};
    // Why the last start was refused, for the screens.
    Observed<AppModelRecording, std::optional<std::string>> startBlockedReason{
        *this, Topic::startBlockedReason};
    // Wall-clock seconds since 1970 at which finishing began, exactly while
    // the model's isFinishing.
    Observed<AppModelRecording, std::optional<double>> finishingSince{*this, Topic::finishingSince};
    // The meeting the last recording finished into, which the user lands
    // on. Set just before isFinishing ends, which the gate follows; none
    // until one finished, and again once the next one starts. Not observed.
    const std::optional<std::string>& finishedMeetingID() const { return finishedMeetingID_; }
    // Sample data waits for the speech models like a real library; set by
    // the root.
    Observed<AppModelRecording, bool> enforcesModelReadiness{*this, Topic::enforcesModelReadiness,
                                                             false};
    // Chosen on the end-of-meeting sheet; none follows the suggestion.
    Observed<AppModelRecording, std::optional<std::string>> endOfMeetingTemplate{
        *this, Topic::endOfMeetingTemplate};
    static constexpr double pendingStartPollSeconds = 0.5;
    static constexpr std::string_view startRefusedPrefix = "Can\u2019t start recording: ";

    // The library is the demo one.
    bool isSampleData() const;
    // The session is recording or paused.
    bool isRecordingActive() const;
    // Cheap, and evaluated on every call: an active recording is `now` (it
    // is only shown); sample data starts whatever the models unless
    // readiness is enforced.
    StartAvailability startAvailability() const;
    // Begins now, waits (a second press keeps the first trigger and asks the
    // models nothing more) or refuses with a toast. A refused or waiting
    // start made from onboarding goes home.
    void startRecording(RecordingTrigger trigger);
    void cancelPendingStart();
    // Pauses capture and finishes; nothing while finishing.
    void stopRecording();
    // Starts (or shows a paused recording) unless recording; a recording
    // stops and finishes unless it is finishing already.
    void toggleRecording(RecordingTrigger trigger);
    // Resumes a paused recording, else pauses it (the session ignores a
    // pause with nothing recording).
    void togglePause();
    void resumeRecording();
    // Returns at once; the completion runs as a task that holds the model.
    // The template is the one chosen or suggested now, before the session
    // resets. Nothing while finishing.
    void finishMeeting(bool summarize);
    // The end-of-meeting sheet's rows and template.
    std::vector<EndOfMeetingSpeaker> endOfMeetingSpeakers() const;
    // From the session's title, the stored meeting's template ("General"
    // without one) and the library's templates.
    std::optional<std::string> suggestedEndTemplate() const;
    std::optional<std::string> chosenEndTemplate() const;

    // Downloaded files and the end-of-meeting names (AppModelRecording.cpp;
    // deleteFiles with the housekeeping); the speech model setup is with the
    // account gate.
    enum class DownloadedFiles { speech, translation };
    // The bytes freed; may throw.
    std::function<std::int64_t(DownloadedFiles)> deleteDownloadedFiles;
    // Refused while a recording is active; the outcome is a toast.
    void deleteFiles(DownloadedFiles kind);
    // "me" and "pending" are never named; a blank name clears it. The
    // recording's stored meeting follows.
    void nameSpeakerAtEnd(const std::string& speakerKey, const std::optional<std::string>& name);

    // The template the meeting on its way to the end sheet is summarised with.
    void chooseEndOfMeetingTemplate(std::optional<std::string> name) {
        endOfMeetingTemplate.set(std::move(name));
    }

    // What the composition root keeps in step with the work and the desktop.
    void reportTranscriptProgress(std::map<std::string, double> progress) {
        transcriptProgress.set(std::move(progress));
    }
    void describeGlobalStartKey(GlobalStartKey key) { globalStartKey.set(std::move(key)); }
    void enforceModelReadiness(bool enforce) { enforcesModelReadiness.set(enforce); }

  private:
    // When the model's finish began; none once it ended.
    void markFinishingSince(std::optional<double> since) { finishingSince.set(since); }

    friend class AppModel;
    friend class ContractKit::AppModelTesting;

    // A pending start that ends stops its poll.
    void installHooks();
    // Finishing while the session ends a recording that stopped by itself,
    // which no finishMeeting began.
    void followSessionEndingByItself();
    void beginRecording(RecordingTrigger trigger);
    void watchPendingStart();
    void armPendingStartWatch();
    void pendingStartCheck();
    // Ends the start: a toast and startBlockedReason.
    void refuseStart(const std::string& reason);
    static QCoro::Task<void> pendingStartPollTask(OrvoRuntime::MainExecutor& executor,
                                                  std::weak_ptr<AppModel> model,
                                                  std::stop_token stop);
    bool finishingForSession_ = false;
    static QCoro::Task<void> completeMeeting(std::shared_ptr<AppModel> model, bool summarize,
                                             std::optional<std::string> chosenTemplate);

    std::optional<std::string> finishedMeetingID_;
    // The running poll of the pending start.
    std::optional<std::stop_source> pendingStartPoll_;
    // A change of the session's speech models is awaited: one watch at a
    // time, however often the poll re-arms it.
    bool pendingStartWatchArmed_ = false;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelLibrary& library_;
    AppModelWorkspaces& workspaces_;
    AppModelAIAccess& aiAccess_;
    AppModelAnalytics& analytics_;
};

// The model's recording area, reached with the model only declared.
AppModelRecording& recordingOf(const AppModel& model);

}  // namespace OrvoUI::Model
