#include "OrvoUI/App/Areas/NavigationArea.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;
using NavigationTopic = Model::AppModelNavigationTopic;

}  // namespace

NavigationArea::NavigationArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("navigation", std::move(model), parent) {
    static constexpr Entry<NavigationArea> table[] = {
        {NavigationTopic::screen, &NavigationArea::screenChanged},
        {NavigationTopic::backStack, &NavigationArea::backStackChanged},
        {NavigationTopic::forwardStack, &NavigationArea::forwardStackChanged},
        {NavigationTopic::sheet, &NavigationArea::sheetChanged},
        {NavigationTopic::overlay, &NavigationArea::overlayChanged},
        {NavigationTopic::settingsTab, &NavigationArea::settingsTabChanged},
        {Model::AppModelSpeakersTopic::renamePopoverGroup,
         &NavigationArea::renamePopoverGroupChanged},
        {NavigationTopic::liveSegment, &NavigationArea::liveSegmentChanged},
        {NavigationTopic::actionView, &NavigationArea::actionViewChanged},
        {NavigationTopic::homeEmpty, &NavigationArea::homeEmptyChanged},
        {NavigationTopic::templatePreview, &NavigationArea::templatePreviewChanged},
        {NavigationTopic::splitDetail, &NavigationArea::splitDetailChanged},
        {Model::AppModelOwnTopic::searchFilters, &NavigationArea::searchFiltersChanged},
        {NavigationTopic::searchQuery, &NavigationArea::searchQueryChanged},
        {NavigationTopic::editingTemplate, &NavigationArea::editingTemplateChanged},
        {NavigationTopic::permissionDenied, &NavigationArea::permissionDeniedChanged},
        {NavigationTopic::workspaceExpanded, &NavigationArea::workspaceExpandedChanged},
        {NavigationTopic::meetingsLayout, &NavigationArea::meetingsLayoutChanged},
    };
    setTable(table);
}

Screen NavigationArea::screen() const {
    return read<Screen>([](const AppModel& m) { return Screen(m.navigation().screen.get()); });
}

QString NavigationArea::currentMeetingID() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.navigation().currentMeetingID()); });
}

bool NavigationArea::canGoBack() const {
    return read<bool>([](const AppModel& m) { return m.navigation().canGoBack(); });
}

bool NavigationArea::canGoForward() const {
    return read<bool>([](const AppModel& m) { return m.navigation().canGoForward(); });
}

bool NavigationArea::sheetOpen() const {
    return read<bool>([](const AppModel& m) { return m.navigation().sheet.get().has_value(); });
}

SheetKind NavigationArea::sheet() const {
    return read<SheetKind>([](const AppModel& m) {
        return m.navigation().sheet.get() ? SheetKind(*m.navigation().sheet.get()) : SheetKind();
    });
}

bool NavigationArea::overlayOpen() const {
    return read<bool>([](const AppModel& m) { return m.navigation().overlay.get().has_value(); });
}

AppEnums::OverlayMode NavigationArea::overlay() const {
    return read<AppEnums::OverlayMode>([](const AppModel& m) {
        return convertEnum<AppEnums::OverlayMode>(
            m.navigation().overlay.get().value_or(Model::OverlayMode::compact));
    });
}

AppEnums::SettingsTab NavigationArea::settingsTab() const {
    return read<AppEnums::SettingsTab>([](const AppModel& m) {
        return convertEnum<AppEnums::SettingsTab>(m.navigation().settingsTab.get());
    });
}

void NavigationArea::setSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) {
        m.navigation().showSettingsTab(convertEnum<Model::SettingsTab>(tab));
    });
}

QString NavigationArea::renamePopoverGroup() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.speakers().renamePopoverGroup.get()); });
}

void NavigationArea::setRenamePopoverGroup(const QString& group) {
    act([&group](AppModel& m) { m.speakers().showRenamePopover(modelText(group)); });
}

int NavigationArea::liveSegment() const {
    return read<int>([](const AppModel& m) { return m.navigation().liveSegment.get(); });
}

void NavigationArea::setLiveSegment(int segment) {
    act([segment](AppModel& m) { m.navigation().showLiveSegment(std::int64_t{segment}); });
}

AppEnums::ActionView NavigationArea::actionView() const {
    return read<AppEnums::ActionView>([](const AppModel& m) {
        return convertEnum<AppEnums::ActionView>(m.navigation().actionView.get());
    });
}

void NavigationArea::setActionView(AppEnums::ActionView view) {
    act([view](AppModel& m) {
        m.navigation().showActionView(convertEnum<Model::ActionView>(view));
    });
}

bool NavigationArea::homeEmpty() const {
    return read<bool>([](const AppModel& m) { return m.navigation().homeEmpty.get(); });
}

void NavigationArea::setHomeEmpty(bool empty) {
    act([empty](AppModel& m) { m.navigation().showHomeEmpty(empty); });
}

bool NavigationArea::templatePreview() const {
    return read<bool>([](const AppModel& m) { return m.navigation().templatePreview.get(); });
}

void NavigationArea::setTemplatePreview(bool preview) {
    act([preview](AppModel& m) { m.navigation().showTemplatePreview(preview); });
}

bool NavigationArea::splitDetail() const {
    return read<bool>([](const AppModel& m) { return m.navigation().splitDetail.get(); });
}

void NavigationArea::setSplitDetail(bool split) {
    act([split](AppModel& m) { m.navigation().showSplitDetail(split); });
}

SearchFilters NavigationArea::searchFilters() const {
    return read<SearchFilters>(
        [](const AppModel& m) { return SearchFilters(m.searchFilters.get()); });
}

QString NavigationArea::searchQuery() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(m.navigation().searchQuery.get()); });
}

void NavigationArea::setSearchQuery(const QString& query) {
    act([&query](AppModel& m) { m.navigation().editSearchQuery(query.toStdString()); });
}

QString NavigationArea::editingTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.navigation().editingTemplate.get()); });
}

bool NavigationArea::permissionDenied() const {
    return read<bool>([](const AppModel& m) { return m.navigation().permissionDenied.get(); });
}

void NavigationArea::setPermissionDenied(bool denied) {
    act([denied](AppModel& m) { m.navigation().showPermissionDenied(denied); });
}

bool NavigationArea::workspaceExpanded() const {
    return read<bool>([](const AppModel& m) { return m.navigation().workspaceExpanded.get(); },
                      true);
}

void NavigationArea::setWorkspaceExpanded(bool expanded) {
    act([expanded](AppModel& m) { m.navigation().expandWorkspaces(expanded); });
}

AppEnums::MeetingsLayout NavigationArea::meetingsLayout() const {
    return read<AppEnums::MeetingsLayout>([](const AppModel& m) {
        return convertEnum<AppEnums::MeetingsLayout>(m.navigation().meetingsLayout.get());
    });
}

void NavigationArea::setMeetingsLayout(AppEnums::MeetingsLayout layout) {
    act([layout](AppModel& m) {
        m.navigation().showMeetingsAs(convertEnum<Model::MeetingsLayout>(layout));
    });
}

void NavigationArea::go(AppEnums::Screen kind) {
    act([kind](AppModel& m) {
        m.navigation().go(Model::Screen{convertEnum<Model::Screen::Kind>(kind)});
    });
}

void NavigationArea::goToSection(AppEnums::NavSection section) {
    act([section](AppModel& m) {
        m.navigation().go(Model::screen(convertEnum<Model::NavSection>(section)));
    });
}

void NavigationArea::openMeeting(const QString& meetingID, AppEnums::DetailTab tab) {
    act([&](AppModel& m) {
        m.navigation().openMeeting(meetingID.toStdString(), convertEnum<Model::DetailTab>(tab));
    });
}

void NavigationArea::openPerson(const QString& personID) {
    act([&](AppModel& m) { m.navigation().go(Model::Screen::people(personID.toStdString())); });
}

void NavigationArea::back() {
    act([](AppModel& m) { m.navigation().back(); });
}

void NavigationArea::forward() {
    act([](AppModel& m) { m.navigation().forward(); });
}

void NavigationArea::openSettings() {
    act([](AppModel& m) { m.navigation().openSettings(std::nullopt); });
}

void NavigationArea::openSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) { m.navigation().openSettings(convertEnum<Model::SettingsTab>(tab)); });
}

void NavigationArea::closeSettings() {
    act([](AppModel& m) { m.navigation().closeSettings(); });
}

void NavigationArea::setDetailTab(AppEnums::DetailTab tab) {
    act([tab](AppModel& m) { m.navigation().setDetailTab(convertEnum<Model::DetailTab>(tab)); });
}

void NavigationArea::openSheet(AppEnums::Sheet kind) {
    act([kind](AppModel& m) {
        m.navigation().openSheet(Model::SheetKind::of(convertEnum<Model::SheetKind::Kind>(kind)));
    });
}

void NavigationArea::closeSheet() {
    act([](AppModel& m) { m.navigation().closeSheet(); });
}

void NavigationArea::clearSearchFilters() {
    act([](AppModel& m) { m.filterSearch(Model::SearchFilters::none()); });
}

}  // namespace OrvoUI::App
