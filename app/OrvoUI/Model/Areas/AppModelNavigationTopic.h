/*
 * Gives each observed navigation field its own topic, ties the topics to the navigation area and
 * pairs each with a text name.
 */
#pragma once
// The topics of the model's navigation area (AppModelNavigation.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

// The two history stacks have topics apart from the screen, so a view can follow one without the
// others. The remembered dialog folders have none, because they are not observed.
enum class AppModelNavigationTopic {
    screen,
    backStack,
    forwardStack,
    sheet,
    overlay,
    settingsTab,
    liveSegment,
    actionView,
    homeEmpty,
    templatePreview,
    splitDetail,
    searchQuery,
    editingTemplate,
    permissionDenied,
    workspaceExpanded,
    meetingsLayout,
};

template <>
struct AppModelTopicOf<AppModelNavigationTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::navigation;
};

// The parameter is unnamed because only its type matters: it selects this overload for the enum. A
// topic added above needs a row here too, or this table holds no name for it.
constexpr auto rawValueTable(AppModelNavigationTopic) {
    using T = AppModelNavigationTopic;
    return platform::rawValues<T>({
        {T::screen, "screen"},
        {T::backStack, "backStack"},
        {T::forwardStack, "forwardStack"},
        {T::sheet, "sheet"},
        {T::overlay, "overlay"},
        {T::settingsTab, "settingsTab"},
        {T::liveSegment, "liveSegment"},
        {T::actionView, "actionView"},
        {T::homeEmpty, "homeEmpty"},
        {T::templatePreview, "templatePreview"},
        {T::splitDetail, "splitDetail"},
        {T::searchQuery, "searchQuery"},
        {T::editingTemplate, "editingTemplate"},
        {T::permissionDenied, "permissionDenied"},
        {T::workspaceExpanded, "workspaceExpanded"},
        {T::meetingsLayout, "meetingsLayout"},
    });
}

}  // namespace OrvoUI::Model
