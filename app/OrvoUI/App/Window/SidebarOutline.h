#pragma once
// The sidebar's library outline as its QML sections read it. `SidebarOutline`,
// over `AppBridge` (its library and navigation) and held by the sidebar's
// presenter for both sections, gives them their state (open sections and
// workspaces, counts, which entry is the screen on show, the workspaces in
// their order) and the operations of their rows: opening an entry, its disclosure, the spring-
// loaded opening of a drag, the workspace menu and the drops. Its
// `revision` moves with everything the outline shows. `SidebarMeetingList`
// is one open entry's meetings in the sidebar's order as a keyed list, with
// the stretch of them whose rows are made (`shown`: a library may hold tens
// of thousands), the place a drag over it would land (`dropBefore`) and the
// drop that files and orders what landed. Main thread only; once the model
// is gone reads give their defaults and operations do nothing.
//
//     SidebarMeetingList { outline: sidebar.outline; folderID: "f1" }

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Areas/NavigationArea.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OrvoUI::App {

class AppBridge;

// A workspace as its outline entry shows it.
struct SidebarFolderEntry {
    std::string id{};
    std::string name{};
    std::int64_t count = 0;

    bool operator==(const SidebarFolderEntry&) const = default;
};

// Roles: folderID, name, count.
class SidebarFolderListModel : public RecordListModel<SidebarFolderEntry> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarOutline")

  public:
    explicit SidebarFolderListModel(QObject* parent = nullptr);
};

// One open entry's meetings. Roles: meetingID, title, when.
class SidebarMeetingListModel : public RecordListModel<Model::Meeting> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarMeetingList")

  public:
    explicit SidebarMeetingListModel(QObject* parent = nullptr);
};

class SidebarOutline : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY revisionChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool meetingsExpanded READ meetingsExpanded NOTIFY revisionChanged)
    Q_PROPERTY(bool foldersExpanded READ foldersExpanded NOTIFY revisionChanged)
    // Every meeting of the library, in a workspace or not.
    Q_PROPERTY(int allCount READ allCount NOTIFY revisionChanged)
    // The meetings screen shows every meeting, with no smart workspace.
    Q_PROPERTY(bool meetingsSelected READ meetingsSelected NOTIFY revisionChanged)
    // The workspaces in their stored order.
    Q_PROPERTY(OrvoUI::App::SidebarFolderListModel* folders READ folders CONSTANT)

  public:
    explicit SidebarOutline(QObject* parent = nullptr);

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    NavigationArea* navigation() const { return navigation_; }
    int revision() const { return revision_; }

    bool meetingsExpanded() const;
    bool foldersExpanded() const;
    int allCount() const;
    bool meetingsSelected() const;
    SidebarFolderListModel* folders() { return &folders_; }

    Q_INVOKABLE bool folderExpanded(const QString& folderID) const;
    // The meetings screen shows this workspace (a smart one may narrow it).
    Q_INVOKABLE bool folderSelected(const QString& folderID) const;
    Q_INVOKABLE bool canMoveFolder(const QString& folderID, int offset) const;
    // The detail screen of this meeting is on show, on any tab.
    Q_INVOKABLE bool meetingSelected(const QString& meetingID) const;

    Q_INVOKABLE void toggleMeetings();
    Q_INVOKABLE void expandMeetings();
    Q_INVOKABLE void toggleFolders();
    Q_INVOKABLE void expandFolders();
    Q_INVOKABLE void toggleFolder(const QString& folderID);
    Q_INVOKABLE void expandFolder(const QString& folderID);
    // The meetings screen over every meeting, or over one workspace.
    Q_INVOKABLE void openMeetings();
    Q_INVOKABLE void openFolder(const QString& folderID);
    Q_INVOKABLE void openMeeting(const QString& meetingID);
    Q_INVOKABLE void newFolder();
    Q_INVOKABLE void askAcrossFolder(const QString& folderID);
    Q_INVOKABLE void renameFolder(const QString& folderID);
    Q_INVOKABLE void moveFolder(const QString& folderID, int offset);
    Q_INVOKABLE void deleteFolder(const QString& folderID);
    // Every dropped text, in order, filed into the workspace ("" for none);
    // whether any named a meeting.
    Q_INVOKABLE bool dropOn(const QStringList& dragged, const QString& folderID);

    std::shared_ptr<Model::AppModel> model() const;

  signals:
    void revisionChanged();
    // The library changed: the meetings listed under the entries may have
    // (a move to another screen alone leaves them).
    void meetingsChanged();

  private:
    void setLibrary(LibraryArea* library);
    void setNavigation(NavigationArea* navigation);

    QPointer<AppBridge> bridge_;
    void follow();
    void changed();
    void moved();

    QPointer<LibraryArea> library_;
    QPointer<NavigationArea> navigation_;
    std::vector<QMetaObject::Connection> following_;
    int revision_ = 0;
    // Counted with each change: counting goes over the whole library, and
    // every binding on the count reads it again.
    int allCount_ = 0;
    SidebarFolderListModel folders_;
};

class SidebarMeetingList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        OrvoUI::App::SidebarOutline* outline READ outline WRITE setOutline NOTIFY outlineChanged)
    // The workspace listed; "" for the meetings in no workspace.
    Q_PROPERTY(QString folderID READ folderID WRITE setFolderID NOTIFY outlineChanged)
    Q_PROPERTY(QString outlineKey READ outlineKey NOTIFY outlineChanged)
    Q_PROPERTY(OrvoUI::App::SidebarMeetingListModel* meetings READ meetings CONSTANT)
    // The meetings whose rows are made: those of the rows last asked for
    // (`showRows`) and the one whose row has the keys, in the list's order.
    Q_PROPERTY(OrvoUI::App::SidebarMeetingListModel* shown READ shown CONSTANT)
    // Moves whenever a meeting's place in `meetings` may have changed.
    Q_PROPERTY(int places READ places NOTIFY placesChanged)
    // The number of meetings in the list.
    Q_PROPERTY(int count READ count NOTIFY placesChanged)
    // The meeting a drag would land before, `endMarker` for the end of the
    // list, "" while no drag is over the list.
    Q_PROPERTY(QString dropBefore READ dropBefore NOTIFY dropBeforeChanged)
    Q_PROPERTY(QString endMarker READ endMarker CONSTANT)
    Q_PROPERTY(double gapHeight READ gapHeight CONSTANT)

  public:
    // The height of the gap a drag opens.
    static constexpr double gap = 28;

    explicit SidebarMeetingList(QObject* parent = nullptr);

    SidebarOutline* outline() const { return outline_; }
    void setOutline(SidebarOutline* outline);
    QString folderID() const { return folderID_; }
    void setFolderID(const QString& folderID);
    QString outlineKey() const;
    SidebarMeetingListModel* meetings() { return &meetings_; }
    SidebarMeetingListModel* shown() { return &shown_; }
    int places() const { return places_; }
    int count() const { return meetings_.count(); }
    QString dropBefore() const { return dropBefore_; }
    static QString endMarker();
    double gapHeight() const { return gap; }

    // How far the row at `position` is pushed down by the gap.
    Q_INVOKABLE double gapOffset(int position) const;
    // The meeting's place in `meetings`, -1 when it is not there.
    Q_INVOKABLE int position(const QString& meetingID) const;
    // The meeting at `position` in `meetings`, "" past either end.
    Q_INVOKABLE QString meetingAt(int position) const;
    // Makes the rows from `first` to `last` (places in `meetings`, cut to
    // the list) the ones shown, besides the one with the keys.
    Q_INVOKABLE void showRows(int first, int last);
    // The row of the meeting has the keys (or no longer has them): it stays
    // made wherever the rows shown go, so that the keys are not lost; a
    // row about to take them is made at once. When its meeting leaves the
    // list, `keysHandedOn` names the row that takes its place.
    Q_INVOKABLE void keepRow(const QString& meetingID, bool kept);
    // The meeting came into the list with its last change (not with the
    // first filling, nor by a scroll of the rows shown): its row arrives
    // with the list's animation.
    Q_INVOKABLE bool arriving(const QString& meetingID) const;
    // A drag entering or leaving a row; leaving clears only the row's own
    // mark, whichever of the two calls of a move between rows comes first.
    Q_INVOKABLE void targetRow(const QString& meetingID, bool on);
    Q_INVOKABLE void targetEnd(bool on);
    // The texts dropped before the meeting ("" at the end): a meeting of
    // this list is moved there; others are filed into the list first, and
    // the first of them placed there. The gap closes in every case.
    Q_INVOKABLE void drop(const QStringList& dragged, const QString& before);

  signals:
    void outlineChanged();
    void dropBeforeChanged();
    void placesChanged();
    // The meeting whose row had the keys (`from`) left the list: the row
    // that took its place (`to`: the next one, or the one before when it
    // was last; "" when the list is now empty) is made and in its place,
    // and the row that goes is still there to hand its keys on.
    void keysHandedOn(const QString& from, const QString& to);

  private:
    Model::FolderScope scope() const;
    void refresh();
    void showWindow();
    void setDropBefore(const QString& value);

    QPointer<SidebarOutline> outline_;
    QMetaObject::Connection following_;
    QString folderID_;
    QString dropBefore_;
    SidebarMeetingListModel meetings_;
    SidebarMeetingListModel shown_;
    std::unordered_map<std::string, int> positions_;
    std::unordered_set<std::string> arriving_;
    bool filled_ = false;
    int places_ = 0;
    int first_ = 0;
    int last_ = -1;
    std::string kept_;
    // The kept meeting's row while it hands its keys on, after its meeting
    // left the list, and the place it stood at.
    std::optional<Model::Meeting> leaving_;
    int leavingAt_ = 0;
};

}  // namespace OrvoUI::App
