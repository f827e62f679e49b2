#pragma once
// The topics of the model's onboarding area (AppModelOnboarding.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelOnboardingTopic {
    onboardingStep,
};

template <>
struct AppModelTopicOf<AppModelOnboardingTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::onboarding;
};

constexpr auto rawValueTable(AppModelOnboardingTopic) {
    using T = AppModelOnboardingTopic;
    return platform::rawValues<T>({
        {T::onboardingStep, "onboardingStep"},
    });
}

}  // namespace OrvoUI::Model
