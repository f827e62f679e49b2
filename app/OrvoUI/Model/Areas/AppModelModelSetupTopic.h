#pragma once
// The topics of the model's modelSetup area (AppModelModelSetup.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelModelSetupTopic {
    modelSetup,
    modelsRequired,
    modelsSetupDone,
    missingModelsBannerDismissed,
    speechModelSources,
};

template <>
struct AppModelTopicOf<AppModelModelSetupTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::modelSetup;
};

constexpr auto rawValueTable(AppModelModelSetupTopic) {
    using T = AppModelModelSetupTopic;
    return platform::rawValues<T>({
        {T::modelSetup, "modelSetup"},
        {T::modelsRequired, "modelsRequired"},
        {T::modelsSetupDone, "modelsSetupDone"},
        {T::missingModelsBannerDismissed, "missingModelsBannerDismissed"},
        {T::speechModelSources, "speechModelSources"},
    });
}

}  // namespace OrvoUI::Model
