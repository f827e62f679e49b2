#pragma once
// The topics of the model's recording area (AppModelRecording.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelRecordingTopic {
    finishingSince,
    pendingStart,
    startBlockedReason,
    enforcesModelReadiness,
    endOfMeetingTemplate,
    transcriptProgress,
    globalStartKey,
};

template <>
struct AppModelTopicOf<AppModelRecordingTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::recording;
};

constexpr auto rawValueTable(AppModelRecordingTopic) {
    using T = AppModelRecordingTopic;
    return platform::rawValues<T>({
        {T::finishingSince, "finishingSince"},
        {T::pendingStart, "pendingStart"},
        {T::startBlockedReason, "startBlockedReason"},
        {T::enforcesModelReadiness, "enforcesModelReadiness"},
        {T::endOfMeetingTemplate, "endOfMeetingTemplate"},
        {T::transcriptProgress, "transcriptProgress"},
        {T::globalStartKey, "globalStartKey"},
    });
}

}  // namespace OrvoUI::Model
