/*
 * Exposes the model's navigation state to QML: the screen, sheet, overlay, settings tab, search
 * and view choices. Getters read the model on each call and setters only pass a request to it, so
 * this class keeps no copy that could fall out of step. A setter emits nothing itself; the signal
 * follows from the table in the constructor when the model reports the matching topic. Enums are
 * converted at this border, and optional model values become plain ones, with separate open flags
 * for the sheet and the overlay.
 */
#include "OrvoUI/App/Areas/NavigationArea.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <optional>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using NavigationTopic = Model::AppModelNavigationTopic;

}  // namespace

// The table is the only link between model topics and this area's signals. A property whose topic
// is missing from it would still read correctly, but its QML bindings would not update. Two
// entries come from outside the navigation topics, the speakers' rename popover and the search
// filters, because their getters read those parts of the model.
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
    return read<Screen>([](const AppModel& m) { return Screen(navigationOf(m).screen.get()); });
}

// The meeting id is optional in the model and a QString holds no such state, so qmlText makes the
// conversion.
QString NavigationArea::currentMeetingID() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(navigationOf(m).currentMeetingID()); });
}

bool NavigationArea::canGoBack() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).canGoBack(); });
}

bool NavigationArea::canGoForward() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).canGoForward(); });
}

// Tells an open sheet from a closed one, which sheet() alone cannot do, since it returns a default
// SheetKind when none is open.
bool NavigationArea::sheetOpen() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).sheet.get().has_value(); });
}

SheetKind NavigationArea::sheet() const {
    return read<SheetKind>([](const AppModel& m) {
        // Both uses of the field happen inside one read, so the value tested is the value
        // dereferenced.
        return navigationOf(m).sheet.get() ? SheetKind(*navigationOf(m).sheet.get()) : SheetKind();
    });
}

bool NavigationArea::overlayOpen() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).overlay.get().has_value(); });
}

// A closed overlay reads as compact, the same as an open compact one. Callers that need the
// difference must check overlayOpen first.
AppEnums::OverlayMode NavigationArea::overlay() const {
    return read<AppEnums::OverlayMode>([](const AppModel& m) {
        return convertEnum<AppEnums::OverlayMode>(
            navigationOf(m).overlay.get().value_or(Model::OverlayMode::compact));
    });
}

AppEnums::SettingsTab NavigationArea::settingsTab() const {
    return read<AppEnums::SettingsTab>([](const AppModel& m) {
        return convertEnum<AppEnums::SettingsTab>(navigationOf(m).settingsTab.get());
    });
}

// Asks the model to show the tab within the settings; openSettingsTab is the separate request that
// opens the settings at a tab.
void NavigationArea::setSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) {
        navigationOf(m).showSettingsTab(convertEnum<Model::SettingsTab>(tab));
    });
}

QString NavigationArea::renamePopoverGroup() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(speakersOf(m).renamePopoverGroup.get()); });
}

// The popover belongs to the speakers part of the model, not to navigation. The group goes through
// modelText because the model takes an optional one.
void NavigationArea::setRenamePopoverGroup(const QString& group) {
    act([&group](AppModel& m) { speakersOf(m).showRenamePopover(modelText(group)); });
}

int NavigationArea::liveSegment() const {
    return read<int>([](const AppModel& m) { return navigationOf(m).liveSegment.get(); });
}

void NavigationArea::setLiveSegment(int segment) {
    // The braces allow only a widening conversion, so a change of the parameter to a type that
    // might not fit would fail to compile.
    act([segment](AppModel& m) { navigationOf(m).showLiveSegment(std::int64_t{segment}); });
}

AppEnums::ActionView NavigationArea::actionView() const {
    return read<AppEnums::ActionView>([](const AppModel& m) {
        return convertEnum<AppEnums::ActionView>(navigationOf(m).actionView.get());
    });
}

void NavigationArea::setActionView(AppEnums::ActionView view) {
    act([view](AppModel& m) {
        navigationOf(m).showActionView(convertEnum<Model::ActionView>(view));
    });
}

bool NavigationArea::homeEmpty() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).homeEmpty.get(); });
}

void NavigationArea::setHomeEmpty(bool empty) {
    act([empty](AppModel& m) { navigationOf(m).showHomeEmpty(empty); });
}

bool NavigationArea::templatePreview() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).templatePreview.get(); });
}

void NavigationArea::setTemplatePreview(bool preview) {
    act([preview](AppModel& m) { navigationOf(m).showTemplatePreview(preview); });
}

bool NavigationArea::splitDetail() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).splitDetail.get(); });
}

void NavigationArea::setSplitDetail(bool split) {
    act([split](AppModel& m) { navigationOf(m).showSplitDetail(split); });
}

// The filters are read through a free function over the whole model instead of a navigation field,
// in line with their topic being one of the model's own.
SearchFilters NavigationArea::searchFilters() const {
    return read<SearchFilters>(
        [](const AppModel& m) { return SearchFilters(Model::searchFiltersOf(m)); });
}

QString NavigationArea::searchQuery() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(navigationOf(m).searchQuery.get());
    });
}

// Forwards the text exactly as typed, with no trimming, so the query read back can match what the
// field shows.
void NavigationArea::setSearchQuery(const QString& query) {
    act([&query](AppModel& m) { navigationOf(m).editSearchQuery(query.toStdString()); });
}

QString NavigationArea::editingTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(navigationOf(m).editingTemplate.get()); });
}

bool NavigationArea::permissionDenied() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).permissionDenied.get(); });
}

void NavigationArea::setPermissionDenied(bool denied) {
    act([denied](AppModel& m) { navigationOf(m).showPermissionDenied(denied); });
}

bool NavigationArea::workspaceExpanded() const {
    return read<bool>([](const AppModel& m) { return navigationOf(m).workspaceExpanded.get(); },
                      true);
}

void NavigationArea::setWorkspaceExpanded(bool expanded) {
    act([expanded](AppModel& m) { navigationOf(m).expandWorkspaces(expanded); });
}

AppEnums::MeetingsLayout NavigationArea::meetingsLayout() const {
    return read<AppEnums::MeetingsLayout>([](const AppModel& m) {
        return convertEnum<AppEnums::MeetingsLayout>(navigationOf(m).meetingsLayout.get());
    });
}

void NavigationArea::setMeetingsLayout(AppEnums::MeetingsLayout layout) {
    act([layout](AppModel& m) {
        navigationOf(m).showMeetingsAs(convertEnum<Model::MeetingsLayout>(layout));
    });
}

// Builds the screen from its kind alone. A screen that needs to know which meeting or person to
// show goes through openMeeting or openPerson, which carry the id.
void NavigationArea::go(AppEnums::Screen kind) {
    act([kind](AppModel& m) {
        navigationOf(m).go(Model::Screen{convertEnum<Model::Screen::Kind>(kind)});
    });
}

// Leaves the choice of screen for a section to Model::screen, so the mapping is not repeated on
// the QML side.
void NavigationArea::goToSection(AppEnums::NavSection section) {
    act([section](AppModel& m) {
        navigationOf(m).go(Model::screen(convertEnum<Model::NavSection>(section)));
    });
}

// The meeting and its tab travel in one request. Calling go and then setDetailTab would make two
// changes, with a moment between them on another tab.
void NavigationArea::openMeeting(const QString& meetingID, AppEnums::DetailTab tab) {
    act([&](AppModel& m) {
        navigationOf(m).openMeeting(meetingID.toStdString(), convertEnum<Model::DetailTab>(tab));
    });
}

void NavigationArea::openPerson(const QString& personID) {
    act([&](AppModel& m) { navigationOf(m).go(Model::Screen::people(personID.toStdString())); });
}

void NavigationArea::back() {
    act([](AppModel& m) { navigationOf(m).back(); });
}

void NavigationArea::forward() {
    act([](AppModel& m) { navigationOf(m).forward(); });
}

// Passing no tab leaves it to the model which one to show, whereas openSettingsTab names one.
void NavigationArea::openSettings() {
    act([](AppModel& m) { navigationOf(m).openSettings(std::nullopt); });
}

void NavigationArea::openSettingsTab(AppEnums::SettingsTab tab) {
    act([tab](AppModel& m) { navigationOf(m).openSettings(convertEnum<Model::SettingsTab>(tab)); });
}

void NavigationArea::closeSettings() {
    act([](AppModel& m) { navigationOf(m).closeSettings(); });
}

void NavigationArea::setDetailTab(AppEnums::DetailTab tab) {
    act([tab](AppModel& m) { navigationOf(m).setDetailTab(convertEnum<Model::DetailTab>(tab)); });
}

// Only the kind crosses here, so a sheet that needs further data, such as the workspace to rename,
// has to be opened by a command that carries it.
void NavigationArea::openSheet(AppEnums::Sheet kind) {
    act([kind](AppModel& m) {
        navigationOf(m).openSheet(Model::SheetKind::of(convertEnum<Model::SheetKind::Kind>(kind)));
    });
}

void NavigationArea::closeSheet() {
    act([](AppModel& m) { navigationOf(m).closeSheet(); });
}

// Replaces the filters with the empty set and hands over nothing else; the query text is not part
// of this request.
void NavigationArea::clearSearchFilters() {
    act([](AppModel& m) { Model::filterSearch(m, Model::SearchFilters::none()); });
}

// Finds the folder a file dialog should start in, kept separately for each dialog name. When the
// model has none for that name, the user's home folder is used, so the dialog gets a starting
// point either way.
QUrl NavigationArea::dialogFolder(const QString& dialog) const {
    const auto folder = read<std::optional<std::filesystem::path>>(
        [&](const AppModel& m) { return navigationOf(m).dialogFolder(dialog.toStdString()); });
    // decodeName turns the path's bytes into text by Qt's file name rules, the reverse of
    // encodeName in rememberDialogChoice; a different conversion on one side could spoil names
    // with non-ASCII letters. Passing c_str() needs a platform where std::filesystem::path stores
    // plain char.
    return QUrl::fromLocalFile(folder ? QFile::decodeName(folder->c_str()) : QDir::homePath());
}

// Counterpart of dialogFolder and must be given the same dialog name. The chosen path is handed
// over whole, whether it is a file or a folder; nothing here cuts it down to its folder.
void NavigationArea::rememberDialogChoice(const QString& dialog, const QUrl& chosen) {
    // A URL that is not a local file has no path to remember: toLocalFile would give an empty
    // string. An empty URL stops here too, so the earlier choice is kept.
    if (!chosen.isLocalFile()) return;
    act([&](AppModel& m) {
        navigationOf(m).rememberDialogChoice(dialog.toStdString(),
                                             QFile::encodeName(chosen.toLocalFile()).toStdString());
    });
}

}  // namespace OrvoUI::App
