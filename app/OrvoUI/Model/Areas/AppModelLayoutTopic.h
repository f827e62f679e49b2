/*
 * Names the layout area's observed fields as enumerators, so that a change can be told for one
 * field alone. The specialisation ties the enum to its area at compile time, and the table gives
 * each enumerator its text.
 */
#pragma once
// The topics of the model's layout area (AppModelLayout.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelLayoutTopic {
    transcriptReveal,
    sizeClass,
    sidebarOverride,
    sidebarOverlay,
    summaryTranscriptVisible,
    openInspectors,
    panelWidths,
    uiScale,
    transcriptViewport,
    scrollRequest,
    findRequest,
};

template <>
struct AppModelTopicOf<AppModelLayoutTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::layout;
};

// The argument only selects this overload by its type, its value is unused. A topic added to the
// enum needs its own row here too.
constexpr auto rawValueTable(AppModelLayoutTopic) {
    using T = AppModelLayoutTopic;
    return platform::rawValues<T>({
        {T::transcriptReveal, "transcriptReveal"},
        {T::sizeClass, "sizeClass"},
        {T::sidebarOverride, "sidebarOverride"},
        {T::sidebarOverlay, "sidebarOverlay"},
        {T::summaryTranscriptVisible, "summaryTranscriptVisible"},
        {T::openInspectors, "openInspectors"},
        {T::panelWidths, "panelWidths"},
        {T::uiScale, "uiScale"},
        {T::transcriptViewport, "transcriptViewport"},
        {T::scrollRequest, "scrollRequest"},
        {T::findRequest, "findRequest"},
    });
}

}  // namespace OrvoUI::Model
