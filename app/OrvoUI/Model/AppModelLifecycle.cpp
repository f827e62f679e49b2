// Starting a recording now, after the speech models, or not at all; stopping,
// toggling and resuming it; and finishing it into a stored meeting that opens
// on its summary tab.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelAnalytics.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/TemplateSuggestion.h"

#include "Error/Error.h"

#include <variant>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// Taken as the current template when the live session has no stored meeting yet.
constexpr std::string_view defaultTemplate = "General";

// Tells the requests that end with the recording, which completeMeeting cancels, from those about
// something else, which it leaves open.
bool isRecordingTarget(const AIAccessTarget& target) {
    return std::holds_alternative<AIAccessTarget::Live>(target.kind) ||
           std::holds_alternative<AIAccessTarget::NextRecording>(target.kind);
}

}  // namespace

// The hooks receive the old value and read the new one from the field. They tie the poll and the
// finishing time to their fields, so code that sets a field need not remember either.
void AppModel::installRecordingHooks() {
    pendingStart.setHook([this](const std::optional<PendingStart>&) {
        if (pendingStart.get()) return;
        // The stop is requested before the source is dropped. The poll's token shares the stop
        // state, so it still sees the request after the reset.
        if (pendingStartPoll_) pendingStartPoll_->request_stop();
        pendingStartPoll_.reset();
    });
    isFinishing.setHook([this](const bool& old) {
        // Setting the same value again must not move the time at which finishing began.
        if (old == isFinishing.get()) return;
        finishingSince.set(isFinishing.get() ? std::optional<double>(environment_.wallClock())
                                             : std::nullopt);
    });
}

bool AppModel::isSampleData() const {
    assertMainThread();
    return store_->isSampleStore();
}

// Paused counts as active, like every state other than idle.
bool AppModel::isRecordingActive() const {
    assertMainThread();
    return live_->state() != LiveState::idle;
}

// An active session can always go on, whatever its models are doing. Otherwise the models decide,
// and a sample library is let off that unless readiness is enforced for it too.
StartAvailability AppModel::startAvailability() const {
    assertMainThread();
    if (isRecordingActive()) return StartAvailability::now();
    return StartAvailability::evaluate(live_->speechModels(),
                                       isSampleData() && !enforcesModelReadiness.get());
}

// Begins at once, refuses with a reason, or remembers the start until the models are ready. The
// first case returns early because beginRecording does its own navigation; the other two go on to
// leave onboarding, if that is the screen.
void AppModel::startRecording(RecordingTrigger trigger) {
    assertMainThread();
    const auto availability = startAvailability();
    switch (availability.kind) {
        case StartAvailability::Kind::now:
            beginRecording(trigger);
            return;
        case StartAvailability::Kind::blocked:
            refuseStart(availability.reason);
            break;
        case StartAvailability::Kind::whenReady:
            startBlockedReason.set(std::nullopt);
            // A second press keeps the first one's trigger and asks nothing
            // more of the models.
            if (!pendingStart.get()) {
                // Recorded before the models are asked for, since the check below finds nothing to
                // begin without it.
                pendingStart.set(PendingStart{trigger, availability.reason});
                live_->loadSpeechModels();
                // Asking may settle it at once (model files found missing):
                // the recording then starts now, before any model set-up
                // screen comes over the window.
                if (startAvailability().kind == StartAvailability::Kind::now) {
                    pendingStartCheck();
                    return;
                }
                watchPendingStart();
            }
            break;
    }
    if (navigation().screen.get().kind == Screen::Kind::onboarding)
        navigation().go(Screen{Screen::Kind::home});
}

// Clearing the field is enough: its hook stops the poll, and a watch that fires later finds
// nothing pending.
void AppModel::cancelPendingStart() {
    assertMainThread();
    pendingStart.set(std::nullopt);
}

// Drops any waiting start as well, so a refused recording cannot begin by itself later.
void AppModel::refuseStart(const std::string& reason) {
    pendingStart.set(std::nullopt);
    startBlockedReason.set(reason);
    toasts().showFailureToast(std::string(startRefusedPrefix) + reason);
}

// A waiting start is followed in two ways, by a watch on the speech models and by a timed poll.
// Both end in pendingStartCheck, which copes with being called by either at any time.
void AppModel::watchPendingStart() {
    armPendingStartWatch();
    // The poll of an earlier start is stopped before its source is replaced, so only the newest
    // one goes on.
    if (pendingStartPoll_) pendingStartPoll_->request_stop();
    pendingStartPoll_.emplace();
    OrvoRuntime::spawn(pendingStartPollTask(environment_.executor, weak_from_this(),
                                            pendingStartPoll_->get_token()),
                       "pending start poll");
}

// The flag allows one outstanding watch at a time; without it, each check from the poll would add
// another.
void AppModel::armPendingStartWatch() {
    if (pendingStartWatchArmed_) return;
    pendingStartWatchArmed_ = true;
    watchOnce({.live = {LiveSession::Topic::speechModels}}, [](AppModel& model) {
        // Cleared before the check, because the check may need to arm the next watch.
        model.pendingStartWatchArmed_ = false;
        model.pendingStartCheck();
    });
}

// Gets the model as a weak pointer and locks it only after each sleep, so a waiting poll does not
// keep a closed model alive. The executor can be a reference because it outlives the model.
QCoro::Task<void> AppModel::pendingStartPollTask(OrvoRuntime::MainExecutor& executor,
                                                 std::weak_ptr<AppModel> model,
                                                 std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            co_await executor.sleep(pendingStartPollSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        const auto self = model.lock();
        // The token is tested again after the sleep: a newer start may have set the field anew and
        // begun its own poll, and this one must not act for it.
        if (!self || !self->pendingStart.get() || stop.stop_requested()) co_return;
        self->pendingStartCheck();
    }
}

// Evaluates the availability afresh on each call, then refuses, begins or goes on waiting. Without
// a pending start it does nothing, so late calls are harmless.
void AppModel::pendingStartCheck() {
    assertMainThread();
    const auto pending = pendingStart.get();
    if (!pending) return;
    const auto availability = startAvailability();
    switch (availability.kind) {
        case StartAvailability::Kind::blocked:
            refuseStart(availability.reason);
            return;
        case StartAvailability::Kind::now:
            // Cleared before the start, so that whichever of the watch and
            // the poll comes second finds nothing to begin.
            pendingStart.set(std::nullopt);
            beginRecording(pending->trigger);
            return;
        case StartAvailability::Kind::whenReady:
            if (live_->speechModels().kind == SpeechModelState::Kind::notLoaded) {
                // Nothing loads the models for this start any more: a
                // shortage of memory freed them while they loaded, or they
                // were let go. The recording starts now and loads its own,
                // keeping the audio alone when they cannot load.
                pendingStart.set(std::nullopt);
                beginRecording(pending->trigger);
                return;
            }
            // Only the reason is replaced, and only when it differs; the trigger stays that of the
            // first press.
            if (pending->reason != availability.reason) {
                pendingStart.set(PendingStart{pending->trigger, availability.reason});
            }
            // The watch fires once, so it is armed again for as long as the start waits.
            armPendingStartWatch();
            return;
    }
}

// Serves both a new recording and one already under way. The latter only gets start() and the live
// screen; consent, folder and analytics belong to a new session.
void AppModel::beginRecording(RecordingTrigger trigger) {
    assertMainThread();
    pendingStart.set(std::nullopt);
    startBlockedReason.set(std::nullopt);
    // Read before start(), which may change the state; the analytics decision at the end depends
    // on the earlier value.
    const bool wasActive = isRecordingActive();
    if (wasActive) {
        live_->start();
    } else {
        ++liveAIConsentGeneration;
        bumpAIRevision("live");
        cancelAIConsent();
        // The id of the previous meeting holds back the account gate while the live screen shows,
        // so it must not carry over into a new recording.
        finishedMeetingID.reset();
        // The folder is settled before the session starts and applied to it afterwards. No folder
        // becomes an explicit choice of unfiled.
        const auto folderID = recordingFolderID();
        recordingFolderChoice.set(folderID ? FolderScope::folder(*folderID)
                                           : FolderScope::unfiled());
        live_->start();
        applyRecordingFolder();
    }
    navigation().sheet.set(std::nullopt);
    navigation().go(Screen{Screen::Kind::live});
    if (!wasActive) analytics().recordingDidStart(trigger);
}

// Ignored while a meeting is being finished, so the session is not stopped a second time.
void AppModel::stopRecording() {
    assertMainThread();
    if (isFinishing.get()) return;
    live_->stop();
    finishMeeting(true);
}

void AppModel::togglePause() {
    assertMainThread();
    if (live_->state() == LiveState::paused)
        live_->resume();
    else
        live_->pause();
}

// Only a running recording is stopped. A paused one goes through startRecording, which finds it
// active and lets beginRecording call start() on it.
void AppModel::toggleRecording(RecordingTrigger trigger) {
    assertMainThread();
    if (live_->state() != LiveState::recording) {
        startRecording(trigger);
        return;
    }
    stopRecording();
}

void AppModel::resumeRecording() {
    assertMainThread();
    navigation().sheet.set(std::nullopt);
    live_->resume();
}

// The flag is set before the task is spawned, so a second call returns at the guard and a meeting
// is finished only once.
void AppModel::finishMeeting(bool summarize) {
    assertMainThread();
    if (isFinishing.get()) return;
    navigation().sheet.set(std::nullopt);
    isFinishing.set(true);
    // Taken now: once the session has stored the meeting and reset, its
    // title and meeting no longer suggest what the user saw.
    auto chosen = chosenEndTemplate();
    // A strong pointer, unlike the poll's weak one: the model has to live until the meeting is
    // stored and shown.
    OrvoRuntime::spawn(completeMeeting(shared_from_this(), summarize, std::move(chosen)),
                       "meeting completion");
}

// Waits for the session to finish, looks up the meeting it stored, resets the per-recording state,
// and only then navigates and perhaps starts a summary.
QCoro::Task<void> AppModel::completeMeeting(std::shared_ptr<AppModel> model, bool summarize,
                                            std::optional<std::string> chosenTemplate) {
    AppModel& m = *model;
    ++m.liveAIConsentGeneration;
    m.bumpAIRevision("live");
    if (const auto& request = m.aiAccessRequest.get();
        request && isRecordingTarget(request->target))
        m.cancelAIConsent();
    m.navigation().sheet.set(std::nullopt);
    // Read before the wait because the setting is put back to the default for new meetings below,
    // while the summary depends on what applied to this one.
    const bool aiWasOn = m.live_->aiEnabled();
    m.analytics().recordingDidEnd(Event::EndReason::user);
    const auto live = m.live_;
    co_await live->finish();

    // Both steps can come up empty: no recorded id, or an id the store does not know. Either way
    // the state is still reset, and the meetings list opens instead of a detail screen.
    const auto meetingID = m.live_->recordedMeetingID();
    const auto meeting = meetingID ? m.store_->meeting(*meetingID) : std::nullopt;
    // Before finishing ends, so that no gate comes between the recording and
    // the meeting it became.
    if (meeting) m.finishedMeetingID = meeting->id;
    m.isFinishing.set(false);
    // From here to the folder choice, what belonged to this recording returns to its starting
    // values for the next one.
    m.live_->setAIEnabled(m.newMeetingsAIOn.get());
    if (!m.newMeetingsAIOn.get()) m.discardContext();
    m.endOfMeetingTemplate.set(std::nullopt);
    m.recordingFolderChoice.set(std::nullopt);
    m.device_->refresh();

    if (!meeting) {
        m.navigation().go(Screen{Screen::Kind::meetings});
        co_return;
    }
    // Written before the summary is started, and only when it differs from the template the
    // meeting already has.
    if (chosenTemplate && meeting->template_ != *chosenTemplate)
        m.store_->setTemplate(meeting->id, *chosenTemplate);
    m.navigation().go(Screen::detail(meeting->id, DetailTab::summary));
    // All three must hold: the caller asked for a summary, AI was on during the recording, and the
    // store allows it for this meeting. The summary runs as its own task, so completion does not
    // wait for it.
    if (summarize && aiWasOn && m.store_->isAIAllowed(meeting->id))
        OrvoRuntime::spawn(m.summaries().generateSummary(meeting->id, ""),
                           "summary after recording");
}

std::vector<EndOfMeetingSpeaker> AppModel::endOfMeetingSpeakers() const {
    assertMainThread();
    const LiveSession& live = *live_;
    return EndOfMeetingSpeaker::from(
        live.lines(), [&live](const std::string& id) { return live.displayName(id); },
        [&live](const std::string& id) { return live.isUnnamed(id); },
        [&live](const std::string& id) { return live.presence(id); });
}

// Prefers the stored meeting's template as the current one, then suggests from the live title.
// finishMeeting calls this before the session resets, as the title comes from there.
std::optional<std::string> AppModel::suggestedEndTemplate() const {
    assertMainThread();
    std::string current(defaultTemplate);
    if (const auto meetingID = live_->recordedMeetingID()) {
        if (const auto meeting = store_->meeting(*meetingID)) current = meeting->template_;
    }
    return TemplateSuggestion::suggest(live_->title(), current, store_->templates());
}

// What the user picked wins over the suggestion. With neither, nullopt leaves the meeting's
// template unchanged.
std::optional<std::string> AppModel::chosenEndTemplate() const {
    assertMainThread();
    if (endOfMeetingTemplate.get()) return endOfMeetingTemplate.get();
    return suggestedEndTemplate();
}

}  // namespace OrvoUI::Model
