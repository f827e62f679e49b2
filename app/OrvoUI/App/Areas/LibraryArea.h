#pragma once
// `AppBridge.library`: the library's choices (the workspace and smart
// workspace shown, the sidebar's outline, meetings hidden by a pending
// deletion) and its long lists: the meetings of the workspace shown, the
// transcript of the meeting on screen, the action items, the glossary and
// the hits of a search. The lists follow the store and the model fields they
// are made from; the search hits are filled by showSearchResults until the
// model holds a search of its own. The workspace menus read the workspaces;
// the drafts and look-ups of the workspace sheets and chips (FolderDrafts.h)
// read the model through the area. The library operations (swipe deletions
// with undo, confirmed deletions, rename, star, export, moving an item,
// opening a smart workspace, glossary edits) forward to the model; the
// sidebar's badge and smart workspaces notify only when their values move.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Areas/FolderFaces.h"
#include "OrvoUI/App/Lists/LibraryOrder.h"
#include "OrvoUI/App/Lists/ListModels.h"
#include "OrvoUI/App/SearchValues.h"
#include "OrvoUI/Model/GlossaryImport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::App {

class LibraryArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(QStringList pendingMeetingDeletions READ pendingMeetingDeletions NOTIFY
                   pendingMeetingDeletionsChanged)
    Q_PROPERTY(QStringList pendingActionDeletions READ pendingActionDeletions NOTIFY
                   pendingActionDeletionsChanged)
    // The sidebar's badge: open action items, 0 for no badge.
    Q_PROPERTY(int openActionItemCount READ openActionItemCount NOTIFY openActionItemCountChanged)
    // The sidebar's smart workspaces.
    Q_PROPERTY(QList<OrvoUI::App::SmartFolderFace> smartFolders READ smartFolders NOTIFY
                   smartFoldersChanged)
    // The smart workspace selected, "" for none.
    Q_PROPERTY(QString meetingsFolderID READ meetingsFolderID NOTIFY meetingsFolderChanged)
    Q_PROPERTY(QString meetingsFolderLabel READ meetingsFolderLabel NOTIFY meetingsFolderChanged)
    Q_PROPERTY(
        OrvoUI::App::FolderChoice libraryFolder READ libraryFolder NOTIFY libraryFolderChanged)
    Q_PROPERTY(QStringList expandedFolderIDs READ expandedFolderIDs NOTIFY sidebarOutlineChanged)
    // The name of the meetings in no workspace, "Unfiled".
    Q_PROPERTY(QString unfiledName READ unfiledName CONSTANT)
    // The workspaces in their stored order.
    Q_PROPERTY(QList<OrvoUI::App::FolderNameFace> folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(OrvoUI::App::MeetingListModel* meetings READ meetings CONSTANT)
    // The meeting on screen's lines; empty away from a detail screen.
    Q_PROPERTY(OrvoUI::App::TranscriptLineListModel* transcript READ transcript CONSTANT)
    Q_PROPERTY(OrvoUI::App::ActionItemListModel* actionItems READ actionItems CONSTANT)
    Q_PROPERTY(OrvoUI::App::GlossaryTermListModel* glossary READ glossary CONSTANT)
    Q_PROPERTY(OrvoUI::App::SearchHitListModel* searchHits READ searchHits CONSTANT)

  public:
    explicit LibraryArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QStringList pendingMeetingDeletions() const;
    QStringList pendingActionDeletions() const;
    int openActionItemCount() const;
    QList<SmartFolderFace> smartFolders() const;
    QString meetingsFolderID() const;
    QString meetingsFolderLabel() const;
    FolderChoice libraryFolder() const;
    QStringList expandedFolderIDs() const;
    QString unfiledName() const;
    QList<FolderNameFace> folders() const;
    // The meetings and the action items lists are filled when first asked
    // for, and kept in step from then on: a large library is not copied
    // into lists nothing has shown.
    MeetingListModel* meetings();
    TranscriptLineListModel* transcript() { return &transcript_; }
    ActionItemListModel* actionItems();
    GlossaryTermListModel* glossary() { return &glossary_; }
    SearchHitListModel* searchHits() { return &searchHits_; }

    // The workspace the library shows: all meetings, the unfiled ones, or
    // one workspace's.
    Q_INVOKABLE void showAllMeetings();
    Q_INVOKABLE void showUnfiled();
    Q_INVOKABLE void showFolder(const QString& folderID);
    // The sheets that rename and delete a workspace.
    Q_INVOKABLE void requestRenameFolder(const QString& folderID);
    Q_INVOKABLE void requestDeleteFolder(const QString& folderID);
    // The text the name sheet shows, or "" once done.
    Q_INVOKABLE QString createFolder(const QString& name, const QString& movingMeetingID,
                                     bool forRecording);
    Q_INVOKABLE QString renameFolder(const QString& folderID, const QString& name);
    Q_INVOKABLE void deleteFolder(const QString& folderID);
    // Whether the drag text named a known meeting and the target exists.
    Q_INVOKABLE bool dropMeeting(const QString& dragged, const QString& folderID);

    // Library operations: a swipe hides at once behind a toast with undo;
    // the confirmed deletions come from their alerts. A meeting row's own
    // commands are its entries' (MeetingEntries).
    Q_INVOKABLE void swipeDeleteActionItem(const QString& itemID);
    Q_INVOKABLE void deleteMeeting(const QString& meetingID);
    Q_INVOKABLE void deleteAudio(const QString& meetingID);
    Q_INVOKABLE void renameMeeting(const QString& meetingID, const QString& title);
    Q_INVOKABLE void moveActionItem(const QString& itemID,
                                    OrvoUI::App::AppEnums::ActionStatus status);
    // One of smartFolders by id; "" or an id not listed shows all meetings.
    Q_INVOKABLE void openFolder(const QString& smartFolderID);
    // The text the term sheet shows, or "" once saved; "" edits nothing.
    Q_INVOKABLE QString saveGlossaryTerm(const QString& term, const QString& aliases,
                                         const QString& definition, const QString& language,
                                         const QString& replacing);
    Q_INVOKABLE void deleteGlossaryTerm(const QString& term);
    // For the import sheet's draft, which holds the plan.
    int importGlossary(const Model::GlossaryImport::Plan& plan, const QString& defaultLanguage);

    // For the drafts and look-ups made over this area.
    std::weak_ptr<Model::AppModel> heldModel() const { return model(); }

    // The hits of one query's results; another query replaces every row.
    void showSearchResults(const std::string& query,
                           const std::vector<Model::SearchResultGroup>& groups);

  signals:
    void pendingMeetingDeletionsChanged();
    void pendingActionDeletionsChanged();
    void openActionItemCountChanged();
    void smartFoldersChanged();
    void meetingsFolderChanged();
    void libraryFolderChanged();
    void sidebarOutlineChanged();
    void foldersChanged();
    // The workspaces, the meetings or the meetings hidden changed: what the
    // drafts and look-ups show may have.
    void contentChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    void refreshMeetings();
    void refreshTranscript();
    void refreshActionItems();
    void refreshGlossary();
    // Emits the two derived properties' signals when their values moved.
    void refreshDerived();
    // Updates the rows of the meetings a change named, when each stays in
    // the list, stays out of it or leaves it; false, changing nothing, when
    // one joins it.
    bool patchMeetings(const std::vector<std::string>& meetingIDs);
    // The row of the meeting in `meetings_`, found by its place in library
    // order; none when the list does not show it.
    std::optional<std::size_t> meetingRow(const std::string& meetingID) const;

    MeetingListModel meetings_;
    bool meetingsAsked_ = false;
    TranscriptLineListModel transcript_;
    ActionItemListModel actionItems_;
    bool actionItemsAsked_ = false;
    GlossaryTermListModel glossary_;
    SearchHitListModel searchHits_;
    int shownOpenActionItemCount_ = 0;
    QList<SmartFolderFace> shownSmartFolders_;
    // The library order `meetings_` keeps.
    LibraryOrder meetingOrder_;
    // The pending deletions the list last followed.
    std::set<std::string> pendingSeen_;
};

}  // namespace OrvoUI::App
