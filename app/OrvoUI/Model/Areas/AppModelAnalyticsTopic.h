#pragma once
// The topics of the model's analytics area (AppModelAnalytics.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelAnalyticsTopic {
    shareDiagnostics,
};

template <>
struct AppModelTopicOf<AppModelAnalyticsTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::analytics;
};

constexpr auto rawValueTable(AppModelAnalyticsTopic) {
    using T = AppModelAnalyticsTopic;
    return platform::rawValues<T>({
        {T::shareDiagnostics, "shareDiagnostics"},
    });
}

}  // namespace OrvoUI::Model
