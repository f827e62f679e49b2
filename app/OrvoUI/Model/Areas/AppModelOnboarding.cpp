// The onboarding page number with its step events, and the watch that
// reports capture conditions and a recording that stopped by itself.

#include "OrvoUI/Model/Areas/AppModelOnboarding.h"

#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <algorithm>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

}  // namespace

// Binds references and calls none of the areas, so building it sends no event; the page starts at
// 1 from the header's default.
AppModelOnboarding::AppModelOnboarding(AppModel& model, AppModelNavigation& navigation,
                                       AppModelRecording& recording, AppModelAnalytics& analytics,
                                       AppModelService& service)
    : AppModelArea(model),
      navigation_(navigation),
      recording_(recording),
      analytics_(analytics),
      service_(service) {}

std::vector<std::int64_t> AppModelOnboarding::onboardingSteps() const {
    assertMainThread();
    // Tested before noService, so a sample library keeps page 6 even in a build without a service.
    if (store().isSampleStore()) return {1, 2, 3, 4, 5, 6, 8};
    // The AI features page signs in to the service; a build without one
    // has nothing to sign in to.
    if (service_.noService) return {1, 2, 3, 8};
    return {1, 2, 3, 6, 8};
}

// Works on positions in the list, not page numbers, so gaps are stepped over: with {1, 2, 3, 6,
// 8}, step 3 and offset 1 go from index 2 to 3, which is page 6.
std::int64_t AppModelOnboarding::onboardingStepAfter(std::int64_t step, std::int64_t offset) const {
    assertMainThread();
    const auto steps = onboardingSteps();
    const auto last = static_cast<std::int64_t>(steps.size()) - 1;
    std::int64_t index = 0;
    if (const auto found = std::find(steps.begin(), steps.end(), step); found != steps.end()) {
        index = found - steps.begin();
    } else {
        // The list ascends, so the last match is the nearest page below: 7 takes the index of 6,
        // and offset 1 then gives 8. A step below every page keeps index 0.
        for (std::int64_t i = 0; i <= last; ++i) {
            if (steps[static_cast<std::size_t>(i)] < step) index = i;
        }
    }
    // The ends hold: page 8 plus 1 stays 8, page 1 minus 1 stays 1. The list is never empty, so
    // last is at least 0.
    return steps[static_cast<std::size_t>(std::clamp(index + offset, std::int64_t{0}, last))];
}

void AppModelOnboarding::onboardingStepShown() {
    assertMainThread();
    const std::int64_t number = onboardingStep.get();
    const auto step = Event::onboardingStep(number);
    // The insert runs only for a number that has an event step, and its result is false for a page
    // already counted.
    if (step && analytics_.analyticsViewedSteps_.insert(number).second) {
        analytics_.sendEvent(Event::OnboardingStepViewed{*step});
    }
}

void AppModelOnboarding::continueOnboarding() {
    assertMainThread();
    // Sent before the page moves, since the event names the page being left.
    if (const auto step = Event::onboardingStep(onboardingStep.get())) {
        analytics_.sendEvent(Event::OnboardingStepCompleted{*step});
    }
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), 1));
}

void AppModelOnboarding::skipOnboardingStep() {
    assertMainThread();
    if (const auto step = Event::onboardingStep(onboardingStep.get())) {
        analytics_.sendEvent(Event::OnboardingStepSkipped{*step});
    }
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), 1));
}

void AppModelOnboarding::previousOnboardingStep() {
    assertMainThread();
    // Going back sends no step event from here.
    onboardingStep.set(onboardingStepAfter(onboardingStep.get(), -1));
}

void AppModelOnboarding::finishOnboarding(bool startRecording) {
    assertMainThread();
    analytics_.sendEvent(Event::OnboardingStepCompleted{Event::OnboardingStep::ready});
    // The hook may be unset, and it runs before the recording or the home screen starts.
    if (hooks().onOnboardingFinished) hooks().onOnboardingFinished();
    if (startRecording) {
        recording_.startRecording(RecordingTrigger::manual);
    } else {
        navigation_.go(Screen{Screen::Kind::home});
    }
}

}  // namespace OrvoUI::Model
