#pragma once
// The sidebar's reads of the library for QML: the smart workspaces' rows,
// which of them the meetings screen shows, the open action items' count on
// the Action Items row, and opening a smart workspace or all meetings. A
// part of the window's `RootPresenter`, which hands it to the sidebar; its
// rows take what they show from it, and its outline sections their outline,
// meeting entries and workspaces. Main thread only; once the model is gone
// reads give their defaults and opening does nothing.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/FolderDrafts.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/Window/SidebarOutline.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::App {

class SidebarPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<OrvoUI::App::SmartFolderFace> smartFolders READ smartFolders NOTIFY
                   smartFoldersChanged)
    // The smart workspace the meetings screen shows, "" for none.
    Q_PROPERTY(QString meetingsFolderID READ meetingsFolderID NOTIFY meetingsFolderChanged)
    Q_PROPERTY(int openActionItemCount READ openActionItemCount NOTIFY openActionItemCountChanged)
    // The outline sections' state and operations, what their meeting rows
    // ask of their meetings, and the workspaces the rows' menus list, by
    // key: one each for both sections of both sidebars.
    Q_PROPERTY(OrvoUI::App::SidebarOutline* outline READ outline CONSTANT)
    Q_PROPERTY(OrvoUI::App::MeetingEntries* entries READ entries CONSTANT)
    Q_PROPERTY(OrvoUI::App::FolderLookup* folders READ folders CONSTANT)

  public:
    explicit SidebarPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    QList<SmartFolderFace> smartFolders() const;
    QString meetingsFolderID() const;
    int openActionItemCount() const;
    SidebarOutline* outline() const { return outline_; }
    MeetingEntries* entries() const { return entries_; }
    FolderLookup* folders() const { return folders_; }

    // One of smartFolders by id; "" shows all meetings.
    Q_INVOKABLE void openFolder(const QString& smartFolderID);

  signals:
    void smartFoldersChanged();
    void meetingsFolderChanged();
    void openActionItemCountChanged();

  private:
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    SidebarOutline* const outline_ = makeHeld<SidebarOutline>();
    MeetingEntries* const entries_ = makeHeld<MeetingEntries>();
    FolderLookup* const folders_ = makeHeld<FolderLookup>();
};

}  // namespace OrvoUI::App
