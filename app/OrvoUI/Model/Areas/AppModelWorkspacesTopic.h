#pragma once
// The topics of the model's workspaces area (AppModelWorkspaces.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelWorkspacesTopic {
    sidebarOutline,
};

template <>
struct AppModelTopicOf<AppModelWorkspacesTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::workspaces;
};

constexpr auto rawValueTable(AppModelWorkspacesTopic) {
    using T = AppModelWorkspacesTopic;
    return platform::rawValues<T>({
        {T::sidebarOutline, "sidebarOutline"},
    });
}

}  // namespace OrvoUI::Model
