/*
 * Gives the summaries area's observed fields a type of their own, so that a topic of this area
 * cannot be mixed up with another area's. Each field in AppModelSummaries is built with its
 * enumerator; the trait below leads from the enum type back to the area, and the table pairs each
 * enumerator with a text name.
 */
#pragma once
// The topics of the model's summaries area (AppModelSummaries.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelSummariesTopic {
    summaryJobs,
    summaryJobStarted,
    summaryGenerationRequest,
    webRewriteRequest,
    webPartBusy,
    summaryCompare,
    summarySourceScope,
    summarySourcesVisible,
    summaryStyleChoice,
    webLayoutChoice,
    webSummaryLayout,
    summaryViewMode,
    showWebCitations,
};

template <>
struct AppModelTopicOf<AppModelSummariesTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::summaries;
};

// A new enumerator needs its own row here too. The rows follow the enum's order and spell each
// name exactly as the enumerator.
constexpr auto rawValueTable(AppModelSummariesTopic) {
    using T = AppModelSummariesTopic;
    return platform::rawValues<T>({
        {T::summaryJobs, "summaryJobs"},
        {T::summaryJobStarted, "summaryJobStarted"},
        {T::summaryGenerationRequest, "summaryGenerationRequest"},
        {T::webRewriteRequest, "webRewriteRequest"},
        {T::webPartBusy, "webPartBusy"},
        {T::summaryCompare, "summaryCompare"},
        {T::summarySourceScope, "summarySourceScope"},
        {T::summarySourcesVisible, "summarySourcesVisible"},
        {T::summaryStyleChoice, "summaryStyleChoice"},
        {T::webLayoutChoice, "webLayoutChoice"},
        {T::webSummaryLayout, "webSummaryLayout"},
        {T::summaryViewMode, "summaryViewMode"},
        {T::showWebCitations, "showWebCitations"},
    });
}

}  // namespace OrvoUI::Model
