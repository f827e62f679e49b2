/*
 * Ties each translation topic to two things at compile time: the area it belongs to, through the
 * AppModelTopicOf specialization, and a text name, through the rawValueTable overload. An Observed
 * field holds one of these values and hands it to its owner's announce when it has a change to
 * tell.
 */
#pragma once
// The topics of the model's translation area (AppModelTranslation.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelTranslationTopic {
    translationEngine,
    translationPlan,
    translationDestination,
    autoTranslateTranscript,
    translatedParagraphs,
    translatingParagraphs,
    failedParagraphs,
    translatedSelections,
    translationDisplayMode,
    refineParagraphTranslations,
    enabledTranslationLanguages,
};

template <>
struct AppModelTopicOf<AppModelTranslationTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::translation;
};

// The parameter has no name because its value is not used: its type alone selects this overload. A
// new enumerator needs a row here as well.
constexpr auto rawValueTable(AppModelTranslationTopic) {
    using T = AppModelTranslationTopic;
    return platform::rawValues<T>({
        {T::translationEngine, "translationEngine"},
        {T::translationPlan, "translationPlan"},
        {T::translationDestination, "translationDestination"},
        {T::autoTranslateTranscript, "autoTranslateTranscript"},
        {T::translatedParagraphs, "translatedParagraphs"},
        {T::translatingParagraphs, "translatingParagraphs"},
        {T::failedParagraphs, "failedParagraphs"},
        {T::translatedSelections, "translatedSelections"},
        {T::translationDisplayMode, "translationDisplayMode"},
        {T::refineParagraphTranslations, "refineParagraphTranslations"},
        {T::enabledTranslationLanguages, "enabledTranslationLanguages"},
    });
}

}  // namespace OrvoUI::Model
