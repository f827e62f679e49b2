#pragma once
// The topics of the model's toasts area (AppModelToasts.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelToastsTopic {
    toast,
    toastCountdown,
    undoSeconds,
};

template <>
struct AppModelTopicOf<AppModelToastsTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::toasts;
};

constexpr auto rawValueTable(AppModelToastsTopic) {
    using T = AppModelToastsTopic;
    return platform::rawValues<T>({
        {T::toast, "toast"},
        {T::toastCountdown, "toastCountdown"},
        {T::undoSeconds, "undoSeconds"},
    });
}

}  // namespace OrvoUI::Model
