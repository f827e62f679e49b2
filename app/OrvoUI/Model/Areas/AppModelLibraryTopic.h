#pragma once
// The topics of the model's library area (AppModelLibrary.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelLibraryTopic {
    pendingMeetingDeletions,
    pendingActionDeletions,
    meetingsFolder,
    libraryFolder,
    recordingFolderChoice,
};

template <>
struct AppModelTopicOf<AppModelLibraryTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::library;
};

constexpr auto rawValueTable(AppModelLibraryTopic) {
    using T = AppModelLibraryTopic;
    return platform::rawValues<T>({
        {T::pendingMeetingDeletions, "pendingMeetingDeletions"},
        {T::pendingActionDeletions, "pendingActionDeletions"},
        {T::meetingsFolder, "meetingsFolder"},
        {T::libraryFolder, "libraryFolder"},
        {T::recordingFolderChoice, "recordingFolderChoice"},
    });
}

}  // namespace OrvoUI::Model
