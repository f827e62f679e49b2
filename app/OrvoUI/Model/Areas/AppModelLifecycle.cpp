// Starting a recording now, after the speech models, or not at all; stopping,
// toggling and resuming it; and finishing it into a stored meeting that opens
// on its summary tab.

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/TemplateSuggestion.h"

#include "Error/Error.h"

#include <variant>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// The disk banners, and the one of a recording that gets no audio at all,
// have no kind of their own in the events.
std::optional<Event::CaptureConditionKind> conditionOf(LiveBannerKind banner) {
    switch (banner) {
        case LiveBannerKind::echo:
            return Event::CaptureConditionKind::echo;
        case LiveBannerKind::silent:
            return Event::CaptureConditionKind::silent;
        case LiveBannerKind::memory:
            return Event::CaptureConditionKind::memory;
        case LiveBannerKind::long_:
            return Event::CaptureConditionKind::long_;
        case LiveBannerKind::offline:
            return Event::CaptureConditionKind::offline;
        case LiveBannerKind::modelMissing:
            return Event::CaptureConditionKind::modelMissing;
        case LiveBannerKind::micDenied:
            return Event::CaptureConditionKind::micDenied;
        case LiveBannerKind::lowDiskSpace:
        case LiveBannerKind::writeFailed:
        case LiveBannerKind::nothingRecorded:
            return std::nullopt;
    }
    return Event::CaptureConditionKind::echo;
}

constexpr std::string_view defaultTemplate = "General";

bool isRecordingTarget(const AIAccessTarget& target) {
    return std::holds_alternative<AIAccessTarget::Live>(target.kind) ||
           std::holds_alternative<AIAccessTarget::NextRecording>(target.kind);
}

}  // namespace

AppModelRecording::AppModelRecording(AppModel& model, AppModelToasts& toasts,
                                     AppModelNavigation& navigation, AppModelLibrary& library,
                                     AppModelWorkspaces& workspaces, AppModelAIAccess& aiAccess,
                                     AppModelAnalytics& analytics)
    : AppModelArea(model),
      toasts_(toasts),
      navigation_(navigation),
      library_(library),
      workspaces_(workspaces),
      aiAccess_(aiAccess),
      analytics_(analytics) {}

void AppModelRecording::installHooks() {
    pendingStart.setHook([this](const std::optional<PendingStart>&) {
        if (pendingStart.get()) return;
        if (pendingStartPoll_) pendingStartPoll_->request_stop();
        pendingStartPoll_.reset();
    });
}

bool AppModelRecording::isSampleData() const {
    assertMainThread();
    return store().isSampleStore();
}

bool AppModelRecording::isRecordingActive() const {
    assertMainThread();
    return live().state() != LiveState::idle;
}

StartAvailability AppModelRecording::startAvailability() const {
    assertMainThread();
    if (isRecordingActive()) return StartAvailability::now();
    return StartAvailability::evaluate(live().speechModels(),
                                       isSampleData() && !enforcesModelReadiness.get());
}

void AppModelRecording::startRecording(RecordingTrigger trigger) {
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
                pendingStart.set(PendingStart{trigger, availability.reason});
                live().loadSpeechModels();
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
    if (navigation_.screen.get().kind == Screen::Kind::onboarding)
        navigation_.go(Screen{Screen::Kind::home});
}

void AppModelRecording::cancelPendingStart() {
    assertMainThread();
    pendingStart.set(std::nullopt);
}

void AppModelRecording::refuseStart(const std::string& reason) {
    pendingStart.set(std::nullopt);
    startBlockedReason.set(reason);
    toasts_.showFailureToast(std::string(startRefusedPrefix) + reason);
}

void AppModelRecording::watchPendingStart() {
    armPendingStartWatch();
    if (pendingStartPoll_) pendingStartPoll_->request_stop();
    pendingStartPoll_.emplace();
    OrvoRuntime::spawn(pendingStartPollTask(environment().executor, weakOf(model_),
                                            pendingStartPoll_->get_token()),
                       "pending start poll");
}

void AppModelRecording::armPendingStartWatch() {
    if (pendingStartWatchArmed_) return;
    pendingStartWatchArmed_ = true;
    model_.watchOnce({.live = {LiveSession::Topic::speechModels}}, [](AppModel& model) {
        recordingOf(model).pendingStartWatchArmed_ = false;
        recordingOf(model).pendingStartCheck();
    });
}

QCoro::Task<void> AppModelRecording::pendingStartPollTask(OrvoRuntime::MainExecutor& executor,
                                                          std::weak_ptr<AppModel> model,
                                                          std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            co_await executor.sleep(pendingStartPollSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        const auto self = model.lock();
        if (!self || !recordingOf(*self).pendingStart.get() || stop.stop_requested()) co_return;
        recordingOf(*self).pendingStartCheck();
    }
}

void AppModelRecording::pendingStartCheck() {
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
            if (live().speechModels().kind == SpeechModelState::Kind::notLoaded) {
                // Nothing loads the models for this start any more: a
                // shortage of memory freed them while they loaded, or they
                // were let go. The recording starts now and loads its own,
                // keeping the audio alone when they cannot load.
                pendingStart.set(std::nullopt);
                beginRecording(pending->trigger);
                return;
            }
            if (pending->reason != availability.reason) {
                pendingStart.set(PendingStart{pending->trigger, availability.reason});
            }
            armPendingStartWatch();
            return;
    }
}

void AppModelRecording::beginRecording(RecordingTrigger trigger) {
    assertMainThread();
    pendingStart.set(std::nullopt);
    startBlockedReason.set(std::nullopt);
    const bool wasActive = isRecordingActive();
    // A start refused for the same reason as the last one is told again.
    model_.toldLiveFailure_.reset();
    if (wasActive) {
        live().start();
    } else {
        aiAccess_.passRecordingBoundary();
        aiAccess_.cancelAIConsent();
        // The last recording's catch-up answer is about that meeting.
        askOf(model_).dismissCatchUp();
        finishedMeetingID_.reset();
        const auto folderID = workspaces_.recordingFolderID();
        library_.chooseRecordingFolder(folderID ? FolderScope::folder(*folderID)
                                                : FolderScope::unfiled());
        // The session may name a meeting before it starts: the last
        // recording's, or the demo session's own, which it names
        // throughout. Only a meeting this start made is filed.
        const auto namedBefore = live().recordedMeetingID();
        live().start();
        workspaces_.applyRecordingFolder(live().recordedMeetingID() != namedBefore);
    }
    navigation_.closeSheet();
    navigation_.go(Screen{Screen::Kind::live});
    if (!wasActive) analytics_.recordingDidStart(trigger);
}

void AppModelRecording::stopRecording() {
    assertMainThread();
    if (isFinishingOf(model_)) return;
    live().stop();
    finishMeeting(true);
}

void AppModelRecording::togglePause() {
    assertMainThread();
    if (live().state() == LiveState::paused)
        live().resume();
    else
        live().pause();
}

void AppModelRecording::toggleRecording(RecordingTrigger trigger) {
    assertMainThread();
    if (live().state() != LiveState::recording) {
        startRecording(trigger);
        return;
    }
    stopRecording();
}

void AppModelRecording::resumeRecording() {
    assertMainThread();
    navigation_.closeSheet();
    live().resume();
}

void AppModelRecording::finishMeeting(bool summarize) {
    assertMainThread();
    if (isFinishingOf(model_)) return;
    navigation_.closeSheet();
    model_.markFinishing(true);
    // Taken now: once the session has stored the meeting and reset, its
    // title and meeting no longer suggest what the user saw.
    auto chosen = chosenEndTemplate();
    OrvoRuntime::spawn(completeMeeting(sharedOf(model_), summarize, std::move(chosen)),
                       "meeting completion");
}

QCoro::Task<void> AppModelRecording::completeMeeting(std::shared_ptr<AppModel> model,
                                                     bool summarize,
                                                     std::optional<std::string> chosenTemplate) {
    AppModel& m = *model;
    aiAccessOf(m).passRecordingBoundary();
    if (const auto& request = aiAccessOf(m).aiAccessRequest.get();
        request && isRecordingTarget(request->target))
        aiAccessOf(m).cancelAIConsent();
    navigationOf(m).closeSheet();
    const bool aiWasOn = liveOf(m).aiEnabled();
    analyticsOf(m).recordingDidEnd(Event::EndReason::user);
    const auto live = m.live_;
    co_await live->finish();

    const auto meetingID = liveOf(m).recordedMeetingID();
    const auto meeting = meetingID ? storeOf(m).meeting(*meetingID) : std::nullopt;
    // Before finishing ends, so that no gate comes between the recording and
    // the meeting it became.
    if (meeting) recordingOf(m).finishedMeetingID_ = meeting->id;
    m.markFinishing(false);
    liveOf(m).setAIEnabled(newMeetingsAIOnOf(m));
    if (!newMeetingsAIOnOf(m)) contextOf(m).discardContext();
    recordingOf(m).endOfMeetingTemplate.set(std::nullopt);
    libraryOf(m).chooseRecordingFolder(std::nullopt);
    deviceOf(m).refresh();

    if (!meeting) {
        navigationOf(m).go(Screen{Screen::Kind::meetings});
        co_return;
    }
    if (chosenTemplate && meeting->template_ != *chosenTemplate)
        storeOf(m).setTemplate(meeting->id, *chosenTemplate);
    navigationOf(m).go(Screen::detail(meeting->id, DetailTab::summary));
    if (summarize && aiWasOn && storeOf(m).isAIAllowed(meeting->id))
        OrvoRuntime::spawn(summariesOf(m).generateSummary(meeting->id, ""),
                           "summary after recording");
}

std::vector<EndOfMeetingSpeaker> AppModelRecording::endOfMeetingSpeakers() const {
    assertMainThread();
    const LiveSession& live = this->live();
    return EndOfMeetingSpeaker::from(
        live.lines(), [&live](const std::string& id) { return live.displayName(id); },
        [&live](const std::string& id) { return live.isUnnamed(id); },
        [&live](const std::string& id) { return live.presence(id); });
}

std::optional<std::string> AppModelRecording::suggestedEndTemplate() const {
    assertMainThread();
    std::string current(defaultTemplate);
    if (const auto meetingID = live().recordedMeetingID()) {
        if (const auto meeting = store().meeting(*meetingID)) current = meeting->template_;
    }
    return TemplateSuggestion::suggest(live().title(), current, store().templates());
}

std::optional<std::string> AppModelRecording::chosenEndTemplate() const {
    assertMainThread();
    if (endOfMeetingTemplate.get()) return endOfMeetingTemplate.get();
    return suggestedEndTemplate();
}

void AppModel::watchLive() {
    // Each reaction reads the session as it is then, so a burst is one.
    startWatchLoop(
        {.live = {LiveSession::Topic::banner, LiveSession::Topic::state,
                  LiveSession::Topic::failure}},
        [](AppModel&) {}, [](AppModel& model) { model.liveDidChange(); });
}

void AppModelRecording::followSessionEndingByItself() {
    if (live().isEndingByItself()) {
        if (finishingForSession_ || isFinishingOf(model_)) return;
        finishingForSession_ = true;
        model_.markFinishing(true);
        return;
    }
    if (!finishingForSession_ || live().state() != LiveState::idle) return;
    finishingForSession_ = false;
    model_.markFinishing(false);
}

void AppModel::liveDidChange() {
    recording().followSessionEndingByItself();
    const auto banner = live_->banner();
    if (banner != analytics().analyticsLastBanner_) {
        analytics().analyticsLastBanner_ = banner;
        if (const auto kind = banner ? conditionOf(*banner) : std::nullopt)
            analytics().sendEvent(Event::CaptureCondition{*kind});
    }
    if (auto failure = live_->failure(); failure != toldLiveFailure_) {
        toldLiveFailure_ = failure;
        if (failure) toasts().showFailureToast(*failure);
    }
    if (live_->state() != LiveState::idle || !analytics().analyticsRecording_ || isFinishing.get())
        return;
    // A recording that ended by itself: counted as ended in error, and the
    // next one starts with the default AI flag, as after a finish.
    analytics().recordingDidEnd(Event::EndReason::error);
    live_->setAIEnabled(newMeetingsAIOn.get());
}

}  // namespace OrvoUI::Model
