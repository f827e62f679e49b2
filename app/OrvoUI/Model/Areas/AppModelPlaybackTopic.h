#pragma once
// The topics of the model's playback area (AppModelPlayback.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelPlaybackTopic {
    playbackMeetingID,
    playPosition,
    playingLineID,
};

template <>
struct AppModelTopicOf<AppModelPlaybackTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::playback;
};

constexpr auto rawValueTable(AppModelPlaybackTopic) {
    using T = AppModelPlaybackTopic;
    return platform::rawValues<T>({
        {T::playbackMeetingID, "playbackMeetingID"},
        {T::playPosition, "playPosition"},
        {T::playingLineID, "playingLineID"},
    });
}

}  // namespace OrvoUI::Model
