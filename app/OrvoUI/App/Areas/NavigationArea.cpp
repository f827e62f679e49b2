#include "OrvoUI/App/Areas/NavigationArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

NavigationArea::NavigationArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("navigation", std::move(model), parent) {
    static constexpr Entry<NavigationArea> table[] = {
        {Topic::screen, &NavigationArea::screenChanged},
        {Topic::backStack, &NavigationArea::backStackChanged},
        {Topic::forwardStack, &NavigationArea::forwardStackChanged},
        {Topic::sheet, &NavigationArea::sheetChanged},
        {Topic::overlay, &NavigationArea::overlayChanged},
        {Topic::settingsTab, &NavigationArea::settingsTabChanged},
        {Topic::renamePopoverGroup, &NavigationArea::renamePopoverGroupChanged},
        {Topic::liveSegment, &NavigationArea::liveSegmentChanged},
        {Topic::actionView, &NavigationArea::actionViewChanged},
        {Topic::homeEmpty, &NavigationArea::homeEmptyChanged},
        {Topic::templatePreview, &NavigationArea::templatePreviewChanged},
        {Topic::splitDetail, &NavigationArea::splitDetailChanged},
        {Topic::searchFilters, &NavigationArea::searchFiltersChanged},
        {Topic::searchQuery, &NavigationArea::searchQueryChanged},
        {Topic::editingTemplate, &NavigationArea::editingTemplateChanged},
        {Topic::titleEditRequest, &NavigationArea::titleEditRequestChanged},
        {Topic::permissionDenied, &NavigationArea::permissionDeniedChanged},
        {Topic::workspaceExpanded, &NavigationArea::workspaceExpandedChanged},
        {Topic::meetingsLayout, &NavigationArea::meetingsLayoutChanged},
    };
    setTable(table);
}

Screen NavigationArea::screen() const {
    return read<Screen>([](const AppModel& m) { return Screen(m.screen.get()); });
}

QString NavigationArea::currentMeetingID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.currentMeetingID()); });
}

bool NavigationArea::canGoBack() const {
    return read<bool>([](const AppModel& m) { return m.canGoBack(); });
}

bool NavigationArea::canGoForward() const {
    return read<bool>([](const AppModel& m) { return m.canGoForward(); });
}

bool NavigationArea::sheetOpen() const {
    return read<bool>([](const AppModel& m) { return m.sheet.get().has_value(); });
}

SheetKind NavigationArea::sheet() const {
    return read<SheetKind>(
        [](const AppModel& m) { return m.sheet.get() ? SheetKind(*m.sheet.get()) : SheetKind(); });
}

bool NavigationArea::overlayOpen() const {
    return read<bool>([](const AppModel& m) { return m.overlay.get().has_value(); });
}

AppEnums::OverlayMode NavigationArea::overlay() const {
    return read<AppEnums::OverlayMode>([](const AppModel& m) {
        return convertEnum<AppEnums::OverlayMode>(
            m.overlay.get().value_or(Model::OverlayMode::compact));
    });
}

AppEnums::SettingsTab NavigationArea::settingsTab() const {
    return read<AppEnums::SettingsTab>(
        [](const AppModel& m) { return convertEnum<AppEnums::SettingsTab>(m.settingsTab.get()); });
}

void NavigationArea::setSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) { m.settingsTab.set(convertEnum<Model::SettingsTab>(tab)); });
}

QString NavigationArea::renamePopoverGroup() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.renamePopoverGroup.get()); });
}

void NavigationArea::setRenamePopoverGroup(const QString& group) {
    act([&group](AppModel& m) { m.renamePopoverGroup.set(modelText(group)); });
}

int NavigationArea::liveSegment() const {
    return read<int>([](const AppModel& m) { return m.liveSegment.get(); });
}

void NavigationArea::setLiveSegment(int segment) {
    act([segment](AppModel& m) { m.liveSegment.set(std::int64_t{segment}); });
}

AppEnums::ActionView NavigationArea::actionView() const {
    return read<AppEnums::ActionView>(
        [](const AppModel& m) { return convertEnum<AppEnums::ActionView>(m.actionView.get()); });
}

void NavigationArea::setActionView(AppEnums::ActionView view) {
    act([view](AppModel& m) { m.actionView.set(convertEnum<Model::ActionView>(view)); });
}

bool NavigationArea::homeEmpty() const {
    return read<bool>([](const AppModel& m) { return m.homeEmpty.get(); });
}

void NavigationArea::setHomeEmpty(bool empty) {
    act([empty](AppModel& m) { m.homeEmpty.set(empty); });
}

bool NavigationArea::templatePreview() const {
    return read<bool>([](const AppModel& m) { return m.templatePreview.get(); });
}

void NavigationArea::setTemplatePreview(bool preview) {
    act([preview](AppModel& m) { m.templatePreview.set(preview); });
}

bool NavigationArea::splitDetail() const {
    return read<bool>([](const AppModel& m) { return m.splitDetail.get(); });
}

void NavigationArea::setSplitDetail(bool split) {
    act([split](AppModel& m) { m.splitDetail.set(split); });
}

SearchFilters NavigationArea::searchFilters() const {
    return read<SearchFilters>(
        [](const AppModel& m) { return SearchFilters(m.searchFilters.get()); });
}

QString NavigationArea::searchQuery() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(m.searchQuery.get()); });
}

void NavigationArea::setSearchQuery(const QString& query) {
    act([&query](AppModel& m) { m.searchQuery.set(query.toStdString()); });
}

QString NavigationArea::editingTemplate() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.editingTemplate.get()); });
}

QString NavigationArea::titleEditRequest() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.titleEditRequest.get()); });
}

bool NavigationArea::permissionDenied() const {
    return read<bool>([](const AppModel& m) { return m.permissionDenied.get(); });
}

void NavigationArea::setPermissionDenied(bool denied) {
    act([denied](AppModel& m) { m.permissionDenied.set(denied); });
}

bool NavigationArea::workspaceExpanded() const {
    return read<bool>([](const AppModel& m) { return m.workspaceExpanded.get(); }, true);
}

void NavigationArea::setWorkspaceExpanded(bool expanded) {
    act([expanded](AppModel& m) { m.workspaceExpanded.set(expanded); });
}

AppEnums::MeetingsLayout NavigationArea::meetingsLayout() const {
    return read<AppEnums::MeetingsLayout>([](const AppModel& m) {
        return convertEnum<AppEnums::MeetingsLayout>(m.meetingsLayout.get());
    });
}

void NavigationArea::setMeetingsLayout(AppEnums::MeetingsLayout layout) {
    act([layout](AppModel& m) {
        m.meetingsLayout.set(convertEnum<Model::MeetingsLayout>(layout));
    });
}

void NavigationArea::go(AppEnums::Screen kind) {
    act([kind](AppModel& m) { m.go(Model::Screen{convertEnum<Model::Screen::Kind>(kind)}); });
}

void NavigationArea::goToSection(AppEnums::NavSection section) {
    act([section](AppModel& m) { m.go(Model::screen(convertEnum<Model::NavSection>(section))); });
}

void NavigationArea::openMeeting(const QString& meetingID, AppEnums::DetailTab tab) {
    act([&](AppModel& m) {
        m.openMeeting(meetingID.toStdString(), convertEnum<Model::DetailTab>(tab));
    });
}

void NavigationArea::openPerson(const QString& personID) {
    act([&](AppModel& m) { m.go(Model::Screen::people(personID.toStdString())); });
}

void NavigationArea::back() {
    act([](AppModel& m) { m.back(); });
}

void NavigationArea::forward() {
    act([](AppModel& m) { m.forward(); });
}

void NavigationArea::openSettings() {
    act([](AppModel& m) { m.openSettings(std::nullopt); });
}

void NavigationArea::openSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) { m.openSettings(convertEnum<Model::SettingsTab>(tab)); });
}

void NavigationArea::closeSettings() {
    act([](AppModel& m) { m.closeSettings(); });
}

void NavigationArea::setDetailTab(AppEnums::DetailTab tab) {
    act([tab](AppModel& m) { m.setDetailTab(convertEnum<Model::DetailTab>(tab)); });
}

void NavigationArea::openSheet(AppEnums::Sheet kind) {
    act([kind](AppModel& m) {
        m.openSheet(Model::SheetKind::of(convertEnum<Model::SheetKind::Kind>(kind)));
    });
}

void NavigationArea::closeSheet() {
    act([](AppModel& m) { m.closeSheet(); });
}

void NavigationArea::clearSearchFilters() {
    act([](AppModel& m) { m.searchFilters.set(Model::SearchFilters::none()); });
}

}  // namespace OrvoUI::App
