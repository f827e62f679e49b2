// The onboarding page number with its step events, and the watch that
// reports capture conditions and a recording that stopped by itself.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelNavigation.h"

#include <algorithm>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// The disk banners have no kind of their own in the events.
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
            return std::nullopt;
    }
    // Each case above returns, so only a value not listed there gets here.
    return Event::CaptureConditionKind::echo;
}

}  // namespace

// The page numbers have gaps: 7 is in neither list, and 4 and 5 are shown only with the sample
// store. Moving between pages therefore has to go through onboardingStepAfter rather than add or
// subtract one.
std::vector<std::int64_t> AppModel::onboardingSteps() const {
    assertMainThread();
    if (store_->isSampleStore()) return {1, 2, 3, 4, 5, 6, 8};
    return {1, 2, 3, 6, 8};
}

std::int64_t AppModel::onboardingStepAfter(std::int64_t step, std::int64_t offset) const {
    assertMainThread();
    const auto steps = onboardingSteps();
    const auto last = static_cast<std::int64_t>(steps.size()) - 1;
    std::int64_t index = 0;
    if (const auto found = std::find(steps.begin(), steps.end(), step); found != steps.end()) {
        index = found - steps.begin();
    } else {
        // A step that is not in the list takes the place of the last listed one below it, or the
        // first place if there is none. From 4 in {1, 2, 3, 6, 8} the index is 2, so an offset of
        // 1 leads to 6 and one of -1 to 2.
        for (std::int64_t i = 0; i <= last; ++i) {
            if (steps[static_cast<std::size_t>(i)] < step) index = i;
        }
    }
    // Clamping keeps the first and last pages in place: 8 with an offset of 1 stays 8. It needs a
    // list with at least one step, which both lists above satisfy.
    return steps[static_cast<std::size_t>(std::clamp(index + offset, std::int64_t{0}, last))];
}

void AppModel::onboardingStepShown() {
    assertMainThread();
    const std::int64_t number = onboardingStep.get();
    const auto step = Event::onboardingStep(number);
    // The insert tells whether the number is new, so a page returned to is not reported as viewed
    // again. A number with no event step is not remembered either.
    if (step && analyticsViewedSteps.insert(number).second) {
        sendEvent(Event::OnboardingStepViewed{*step});
    }
}

void AppModel::continueOnboarding() {
    assertMainThread();
    // Sent before the number changes, because the event names the page being left.
    if (const auto step = Event::onboardingStep(onboardingStep.get())) {
        sendEvent(Event::OnboardingStepCompleted{*step});
    }
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), 1));
}

void AppModel::skipOnboardingStep() {
    assertMainThread();
    if (const auto step = Event::onboardingStep(onboardingStep.get())) {
        sendEvent(Event::OnboardingStepSkipped{*step});
    }
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), 1));
}

void AppModel::previousOnboardingStep() {
    assertMainThread();
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), -1));
}

void AppModel::finishOnboarding(bool startRecording) {
    assertMainThread();
    // Reports the ready step whatever page number is current, as finishing does not go through
    // continueOnboarding.
    sendEvent(Event::OnboardingStepCompleted{Event::OnboardingStep::ready});
    if (hooks.onOnboardingFinished) hooks.onOnboardingFinished();
    if (startRecording) {
        this->startRecording(RecordingTrigger::manual);
    } else {
        navigation().go(Screen{Screen::Kind::home});
    }
}

// Both topics lead to the same reaction, which is not told what changed and so compares the
// session with what it saw last.
void AppModel::watchLive() {
    // Each reaction reads the session as it is then, so a burst is one.
    startWatchLoop(
        {.live = {LiveSession::Topic::banner, LiveSession::Topic::state}}, [](AppModel&) {},
        [](AppModel& model) { model.liveDidChange(); });
}

void AppModel::liveDidChange() {
    const auto banner = live_->banner();
    // A banner is reported when it appears, not on each wake-up. Its disappearance is remembered
    // as well, so the same banner coming back later is reported again.
    if (banner != analyticsLastBanner) {
        analyticsLastBanner = banner;
        if (const auto kind = banner ? conditionOf(*banner) : std::nullopt)
            sendEvent(Event::CaptureCondition{*kind});
    }
    // An idle session with a recording still open means it ended by itself; isFinishing keeps an
    // ending already under way from being reported as an error.
    if (live_->state() != LiveState::idle || !analyticsRecording || isFinishing.get()) return;
    recordingDidEnd(Event::EndReason::error);
    live_->setAIEnabled(newMeetingsAIOn.get());
}

}  // namespace OrvoUI::Model
