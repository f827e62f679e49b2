#pragma once
// The topics of the model's settings area (AppModelSettings.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelSettingsTopic {
    captureSources,
    allowedLanguages,
    keepSpeechModelsLoaded,
    captureFrontEnd,
    groupTranscriptParagraphs,
};

template <>
struct AppModelTopicOf<AppModelSettingsTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::settings;
};

constexpr auto rawValueTable(AppModelSettingsTopic) {
    using T = AppModelSettingsTopic;
    return platform::rawValues<T>({
        {T::captureSources, "captureSources"},
        {T::allowedLanguages, "allowedLanguages"},
        {T::keepSpeechModelsLoaded, "keepSpeechModelsLoaded"},
        {T::captureFrontEnd, "captureFrontEnd"},
        {T::groupTranscriptParagraphs, "groupTranscriptParagraphs"},
    });
}

}  // namespace OrvoUI::Model
