#pragma once
// What the workspace sheets and chips show, worked out from the library:
// the name sheet's draft (its texts by form, the prefilled name, whether it
// can be saved and the model's answer to saving) and one workspace looked up
// by id (the chip's name, the delete alert's name, count and message). QML
// makes them over `AppBridge` (its library); they follow the library while they
// live, read their defaults without an area or once the model is gone, and
// then save nothing. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/LibraryArea.h"

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::App {

class AppBridge;

// "The workspace is empty. ...", "Its meeting is kept ...", "Its 3 meetings
// are kept ...".
std::string folderDeletionMessage(std::int64_t meetingCount);

// A name sheet's state. `kind` is the sheet it serves: NewFolder (with the
// meeting to move as `targetID`, "" for none), RenameFolder (with the
// workspace) or NewRecordingFolder. Once the component is complete the name
// holds the workspace's (rename; empty once it is gone) or the default name
// made unique among the workspaces.
class FolderNameDraft : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY formChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::Sheet kind READ kind WRITE setKind NOTIFY formChanged)
    Q_PROPERTY(QString targetID READ targetID WRITE setTargetID NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Whether the name holds more than white space.
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
    // The model's answer to the last save, "" for none; an edit clears it.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Whether a save was accepted: the model has closed the sheet.
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)

  public:
    explicit FolderNameDraft(QObject* parent = nullptr);

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    AppEnums::Sheet kind() const { return kind_; }
    void setKind(AppEnums::Sheet kind);
    QString targetID() const { return targetID_; }
    void setTargetID(const QString& id);

    QString title() const;
    QString detail() const;
    QString saveLabel() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    bool canSave() const;
    QString problem() const { return problem_; }
    bool saved() const { return saved_; }

    // Hands the name as typed to the model; its answer becomes `problem`.
    Q_INVOKABLE void save();

    void classBegin() override {}
    // Fills the name.
    void componentComplete() override;

  signals:
    void formChanged();
    void detailChanged();
    void nameChanged();
    void problemChanged();
    void savedChanged();

  private:
    void setLibrary(LibraryArea* library);

    QPointer<AppBridge> bridge_;
    enum class Mode { create, rename, createForRecording };
    Mode mode() const;
    std::optional<std::string> target() const;
    void setProblem(const QString& problem);

    QPointer<LibraryArea> library_;
    QMetaObject::Connection following_;
    AppEnums::Sheet kind_ = AppEnums::Sheet::NewFolder;
    QString targetID_;
    QString name_;
    QString problem_;
    bool saved_ = false;
};

class FolderLookup : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY changed)
    // "" looks up nothing.
    Q_PROPERTY(QString folderID READ folderID WRITE setFolderID NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The workspace's id while it exists, else "".
    Q_PROPERTY(QString resolvedID READ resolvedID NOTIFY changed)
    // Its name, or "Unfiled" when there is none (the chip's label).
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    // Its name, or "this workspace" when there is none (the delete alert's).
    Q_PROPERTY(QString deletionName READ deletionName NOTIFY changed)
    // Its meetings among the library's, 0 when there is none.
    Q_PROPERTY(qint64 meetingCount READ meetingCount NOTIFY changed)
    Q_PROPERTY(QString deletionMessage READ deletionMessage NOTIFY changed)
    // Every workspace as the workspace menus list them, and the name of none.
    Q_PROPERTY(QList<OrvoUI::App::FolderNameFace> folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QString unfiledName READ unfiledName NOTIFY changed)
    // Moves whenever an answer may have: a binding that asks by id reads
    // it, so that it follows the library.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

  public:
    explicit FolderLookup(QObject* parent = nullptr) : QObject(parent) {}

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    QString folderID() const { return QString::fromStdString(folderID_); }
    void setFolderID(const QString& folderID);

    bool exists() const { return found().has_value(); }
    QString resolvedID() const;
    QString displayName() const;
    QString deletionName() const;
    qint64 meetingCount() const;
    QString deletionMessage() const;

    QList<FolderNameFace> folders() const;
    QString unfiledName() const;
    int revision() const { return revision_; }

    // `resolvedID` and `displayName` of the workspace `folderID` names,
    // whichever is looked up: for the rows and chips that share one lookup.
    Q_INVOKABLE QString resolvedIDOf(const QString& folderID) const;
    Q_INVOKABLE QString displayNameOf(const QString& folderID) const;

    // Deletes the workspace looked up, if it is still there; the model ends
    // the sheet.
    Q_INVOKABLE void deleteFolder();
    // Files the meeting a drag carries (its drag text) in the workspace
    // looked up, "" for Unfiled; whether the model took it.
    Q_INVOKABLE bool dropMeeting(const QString& dragged);
    // The same into the workspace `folderID` names, whichever is looked up:
    // for the rows that share one lookup.
    Q_INVOKABLE bool dropMeetingInto(const QString& folderID, const QString& dragged);

  signals:
    void changed();
    void foldersChanged();

  private:
    void setLibrary(LibraryArea* library);
    // Moves the revision, then says so.
    void announce();

    QPointer<AppBridge> bridge_;
    std::optional<Model::MeetingFolder> found() const { return found(folderID_); }
    std::optional<Model::MeetingFolder> found(const std::string& folderID) const;

    QPointer<LibraryArea> library_;
    QMetaObject::Connection following_;
    QMetaObject::Connection foldersFollowing_;
    std::string folderID_;
    int revision_ = 0;
};

}  // namespace OrvoUI::App
