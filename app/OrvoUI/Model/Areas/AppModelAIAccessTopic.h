#pragma once
// The topics of the model's aiAccess area (AppModelAIAccess.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelAIAccessTopic {
    aiAccessRequest,
    aiConsentProgress,
    aiConsentProblem,
    aiEnabled,
};

template <>
struct AppModelTopicOf<AppModelAIAccessTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::aiAccess;
};

constexpr auto rawValueTable(AppModelAIAccessTopic) {
    using T = AppModelAIAccessTopic;
    return platform::rawValues<T>({
        {T::aiAccessRequest, "aiAccessRequest"},
        {T::aiConsentProgress, "aiConsentProgress"},
        {T::aiConsentProblem, "aiConsentProblem"},
        {T::aiEnabled, "aiEnabled"},
    });
}

}  // namespace OrvoUI::Model
