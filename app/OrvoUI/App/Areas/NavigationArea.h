#pragma once
// `AppBridge.navigation`: the screen on show and its history, the one sheet,
// the overlay's form and the small fields the screens keep in the model
// (segments, layouts, the search query and filters, editing requests).
// Writable properties go through the model's setters, so their hooks and
// callbacks run; an equal write changes nothing and notifies nobody.
// Absent texts read as "".

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/NavigationValues.h"
#include "OrvoUI/App/SearchValues.h"
#include "OrvoUI/Model/MeetingsLayout.h"

#include <QString>
#include <QUrl>

namespace OrvoUI::App {

class NavigationArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::Screen screen READ screen NOTIFY screenChanged)
    // The meeting of a detail screen, else "".
    Q_PROPERTY(QString currentMeetingID READ currentMeetingID NOTIFY screenChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY backStackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY forwardStackChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(OrvoUI::App::SheetKind sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(bool overlayOpen READ overlayOpen NOTIFY overlayChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::OverlayMode overlay READ overlay NOTIFY overlayChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::SettingsTab settingsTab READ settingsTab WRITE setSettingsTab
                   NOTIFY settingsTabChanged)
    // The turn whose rename popover is open; "" closes it.
    Q_PROPERTY(QString renamePopoverGroup READ renamePopoverGroup WRITE setRenamePopoverGroup NOTIFY
                   renamePopoverGroupChanged)
    Q_PROPERTY(int liveSegment READ liveSegment WRITE setLiveSegment NOTIFY liveSegmentChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::ActionView actionView READ actionView WRITE setActionView
                   NOTIFY actionViewChanged)
    Q_PROPERTY(bool homeEmpty READ homeEmpty WRITE setHomeEmpty NOTIFY homeEmptyChanged)
    Q_PROPERTY(bool templatePreview READ templatePreview WRITE setTemplatePreview NOTIFY
                   templatePreviewChanged)
    Q_PROPERTY(bool splitDetail READ splitDetail WRITE setSplitDetail NOTIFY splitDetailChanged)
    Q_PROPERTY(
        OrvoUI::App::SearchFilters searchFilters READ searchFilters NOTIFY searchFiltersChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // "" for a new template.
    Q_PROPERTY(QString editingTemplate READ editingTemplate NOTIFY editingTemplateChanged)
    Q_PROPERTY(bool permissionDenied READ permissionDenied WRITE setPermissionDenied NOTIFY
                   permissionDeniedChanged)
    Q_PROPERTY(bool workspaceExpanded READ workspaceExpanded WRITE setWorkspaceExpanded NOTIFY
                   workspaceExpandedChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::MeetingsLayout meetingsLayout READ meetingsLayout WRITE
                   setMeetingsLayout NOTIFY meetingsLayoutChanged)

  public:
    explicit NavigationArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    Screen screen() const;
    QString currentMeetingID() const;
    bool canGoBack() const;
    bool canGoForward() const;
    bool sheetOpen() const;
    SheetKind sheet() const;
    bool overlayOpen() const;
    AppEnums::OverlayMode overlay() const;
    AppEnums::SettingsTab settingsTab() const;
    void setSettingsTab(AppEnums::SettingsTab tab);
    QString renamePopoverGroup() const;
    void setRenamePopoverGroup(const QString& group);
    int liveSegment() const;
    void setLiveSegment(int segment);
    AppEnums::ActionView actionView() const;
    void setActionView(AppEnums::ActionView view);
    bool homeEmpty() const;
    void setHomeEmpty(bool empty);
    bool templatePreview() const;
    void setTemplatePreview(bool preview);
    bool splitDetail() const;
    void setSplitDetail(bool split);
    SearchFilters searchFilters() const;
    QString searchQuery() const;
    void setSearchQuery(const QString& query);
    QString editingTemplate() const;
    bool permissionDenied() const;
    void setPermissionDenied(bool denied);
    bool workspaceExpanded() const;
    void setWorkspaceExpanded(bool expanded);
    AppEnums::MeetingsLayout meetingsLayout() const;
    void setMeetingsLayout(AppEnums::MeetingsLayout layout);

    // A screen without a payload; detail and people take theirs below.
    Q_INVOKABLE void go(OrvoUI::App::AppEnums::Screen kind);
    Q_INVOKABLE void goToSection(OrvoUI::App::AppEnums::NavSection section);
    Q_INVOKABLE void openMeeting(const QString& meetingID, OrvoUI::App::AppEnums::DetailTab tab);
    Q_INVOKABLE void openPerson(const QString& personID);
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    // On the tab last shown.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openSettingsTab(OrvoUI::App::AppEnums::SettingsTab tab);
    Q_INVOKABLE void closeSettings();
    Q_INVOKABLE void setDetailTab(OrvoUI::App::AppEnums::DetailTab tab);
    // A sheet without a payload (export, palette, sign-in, ...).
    Q_INVOKABLE void openSheet(OrvoUI::App::AppEnums::Sheet kind);
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void clearSearchFilters();
    // The folder URL the file or folder dialog named `dialog` opens in: the
    // one last chosen in it during this run, else the home folder.
    Q_INVOKABLE QUrl dialogFolder(const QString& dialog) const;
    // A folder, or a file whose folder, the user chose in that dialog.
    Q_INVOKABLE void rememberDialogChoice(const QString& dialog, const QUrl& chosen);

  signals:
    void screenChanged();
    void backStackChanged();
    void forwardStackChanged();
    void sheetChanged();
    void overlayChanged();
    void settingsTabChanged();
    void renamePopoverGroupChanged();
    void liveSegmentChanged();
    void actionViewChanged();
    void homeEmptyChanged();
    void templatePreviewChanged();
    void splitDetailChanged();
    void searchFiltersChanged();
    void searchQueryChanged();
    void editingTemplateChanged();
    void permissionDeniedChanged();
    void workspaceExpandedChanged();
    void meetingsLayoutChanged();
};

}  // namespace OrvoUI::App
