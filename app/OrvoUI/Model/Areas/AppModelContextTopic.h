#pragma once
// The topics of the model's context area (AppModelContext.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelContextTopic {
    pendingContext,
    contextDiscovery,
    contextProposal,
    contextProblem,
    contextReading,
    contextPictureOffers,
    contextDescribing,
    contextItems,
};

template <>
struct AppModelTopicOf<AppModelContextTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::context;
};

constexpr auto rawValueTable(AppModelContextTopic) {
    using T = AppModelContextTopic;
    return platform::rawValues<T>({
        {T::pendingContext, "pendingContext"},
        {T::contextDiscovery, "contextDiscovery"},
        {T::contextProposal, "contextProposal"},
        {T::contextProblem, "contextProblem"},
        {T::contextReading, "contextReading"},
        {T::contextPictureOffers, "contextPictureOffers"},
        {T::contextDescribing, "contextDescribing"},
        {T::contextItems, "contextItems"},
    });
}

}  // namespace OrvoUI::Model
