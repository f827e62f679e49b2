#pragma once
// The topics of the model's summaryTranslation area (AppModelSummaryTranslation.h), one per
// observed field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelSummaryTranslationTopic {
    summaryTranslationDrafts,
    summaryDocuments,
    summaryTranslations,
    summaryTranslationBusy,
};

template <>
struct AppModelTopicOf<AppModelSummaryTranslationTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::summaryTranslation;
};

constexpr auto rawValueTable(AppModelSummaryTranslationTopic) {
    using T = AppModelSummaryTranslationTopic;
    return platform::rawValues<T>({
        {T::summaryTranslationDrafts, "summaryTranslationDrafts"},
        {T::summaryDocuments, "summaryDocuments"},
        {T::summaryTranslations, "summaryTranslations"},
        {T::summaryTranslationBusy, "summaryTranslationBusy"},
    });
}

}  // namespace OrvoUI::Model
