#pragma once
// The onboarding pages of the application model: the page number and its
// step events. Step 7 is never shown; the sample library also shows the
// languages and glossary pages. Reached as `model.onboarding()`; main thread
// only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelOnboardingTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"

#include <cstdint>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelAnalytics;
class AppModelNavigation;
class AppModelRecording;
class AppModelService;

class AppModelOnboarding final : public AppModelArea {
  public:
    using Topic = AppModelOnboardingTopic;

    AppModelOnboarding(AppModel& model, AppModelNavigation& navigation,
                       AppModelRecording& recording, AppModelAnalytics& analytics,
                       AppModelService& service);

    Observed<AppModelOnboarding, std::int64_t> onboardingStep{*this, Topic::onboardingStep, 1};
    // 1, 2, 3, 6, 8; over the demo library 4 and 5 too; without a service
    // no 6, the AI features page with its sign-in.
    std::vector<std::int64_t> onboardingSteps() const;
    // The listed step `offset` places from `step`, clamped to the list; a
    // step not listed counts from the last listed one below it.
    std::int64_t onboardingStepAfter(std::int64_t step, std::int64_t offset) const;
    // Once per page per run.
    void onboardingStepShown();
    void continueOnboarding();
    void skipOnboardingStep();
    void previousOnboardingStep();
    // Completes the last page, then starts a manual recording or goes home.
    void finishOnboarding(bool startRecording);

    // Shows the page without the step events the other operations send.
    void jumpToOnboardingStep(std::int64_t step) { onboardingStep.set(step); }

  private:
    // The areas it works with, given by the model that makes them all.
    AppModelNavigation& navigation_;
    AppModelRecording& recording_;
    AppModelAnalytics& analytics_;
    AppModelService& service_;
};

// The model's onboarding area, reached with the model only declared.
AppModelOnboarding& onboardingOf(const AppModel& model);

}  // namespace OrvoUI::Model
