#pragma once
// The topics of the model's housekeeping area (AppModelHousekeeping.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelHousekeepingTopic {
    audioRetention,
    dataModeDescription,
    libraryIsTemporary,
};

template <>
struct AppModelTopicOf<AppModelHousekeepingTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::housekeeping;
};

constexpr auto rawValueTable(AppModelHousekeepingTopic) {
    using T = AppModelHousekeepingTopic;
    return platform::rawValues<T>({
        {T::audioRetention, "audioRetention"},
        {T::dataModeDescription, "dataModeDescription"},
        {T::libraryIsTemporary, "libraryIsTemporary"},
    });
}

}  // namespace OrvoUI::Model
