#pragma once
// The topics of the model's service area (AppModelService.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelServiceTopic {
    requiresAccount,
    signInTrigger,
    serverRegions,
    serverPreference,
    serverRegionInUse,
};

template <>
struct AppModelTopicOf<AppModelServiceTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::service;
};

constexpr auto rawValueTable(AppModelServiceTopic) {
    using T = AppModelServiceTopic;
    return platform::rawValues<T>({
        {T::requiresAccount, "requiresAccount"},
        {T::signInTrigger, "signInTrigger"},
        {T::serverRegions, "serverRegions"},
        {T::serverPreference, "serverPreference"},
        {T::serverRegionInUse, "serverRegionInUse"},
    });
}

}  // namespace OrvoUI::Model
