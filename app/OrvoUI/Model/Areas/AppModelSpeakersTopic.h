#pragma once
// The topics of the model's speakers area (AppModelSpeakers.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelSpeakersTopic {
    renamePopoverGroup,
};

template <>
struct AppModelTopicOf<AppModelSpeakersTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::speakers;
};

constexpr auto rawValueTable(AppModelSpeakersTopic) {
    using T = AppModelSpeakersTopic;
    return platform::rawValues<T>({
        {T::renamePopoverGroup, "renamePopoverGroup"},
    });
}

}  // namespace OrvoUI::Model
