#pragma once
// A meeting as its list row, compact row and card draw it: the library's
// record with its workspace's name and its speakers resolved, so the views
// never look anything up themselves; the status element's icon and colour
// by tone; the row's trailing columns by width class; and the private drag
// data of a dragged meeting. `MeetingEntries`, made by QML over
// `AppBridge` (its library), hands out entries (its `revision` moves with the
// library) and starts a meeting's drag. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/DesignSystem/Components/AvatarPersonFace.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

class AppBridge;

// The status element's look for a tone: an icon's raw name and a `Tok`
// token's name.
struct MeetingStatusLook {
    std::string icon;
    std::string color;
    bool operator==(const MeetingStatusLook&) const = default;
};
MeetingStatusLook meetingStatusLook(Model::MeetingTone tone);

// The widths of the list row's trailing columns at a width class and UI
// scale. The columns of text (template, date, duration; the date block at
// XS) grow with the scale their type grows by, to whole points, so a date
// keeps its gap before the next column and the title gives way; the
// speakers' and status columns, whose avatars and labels keep their size,
// do not.
std::vector<double> meetingRowColumns(Model::SizeClass sizeClass, double uiScale = 1);

// A dragged meeting: only the private meeting type, sealed with this
// process's token, holding the meeting's drag text.
std::unique_ptr<QMimeData> meetingDragData(const std::string& meetingID);

class MeetingEntry {
    Q_GADGET
    QML_VALUE_TYPE(meetingEntry)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString when READ when CONSTANT)
    Q_PROPERTY(QString duration READ duration CONSTANT)
    Q_PROPERTY(QString templateName READ templateName CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString statusIcon READ statusIcon CONSTANT)
    // The name of the status colour's token.
    Q_PROPERTY(QString statusColor READ statusColor CONSTANT)
    Q_PROPERTY(bool starred READ starred CONSTANT)
    Q_PROPERTY(QStringList tags READ tags CONSTANT)
    // The workspace's id and name while it exists, else "".
    Q_PROPERTY(QString folderID READ folderID CONSTANT)
    Q_PROPERTY(QString folderName READ folderName CONSTANT)
    // Each speaker, in the meeting's order.
    Q_PROPERTY(QList<OrvoUI::DesignSystem::AvatarPersonFace> people READ people CONSTANT)
    // What assistive technologies call the whole view: the title, date,
    // duration and status that are not empty, joined by ", ".
    Q_PROPERTY(QString spokenName READ spokenName CONSTANT)

  public:
    MeetingEntry() = default;
    MeetingEntry(const Model::AppModel& model, Model::Meeting meeting);
    // With the workspaces read once for many entries.
    MeetingEntry(const Model::AppModel& model, Model::Meeting meeting,
                 const std::vector<Model::MeetingFolder>& folders);

    const Model::Meeting& value() const { return meeting_; }
    QString id() const { return QString::fromStdString(meeting_.id); }
    QString title() const { return QString::fromStdString(meeting_.title); }
    QString when() const { return QString::fromStdString(meeting_.when); }
    QString duration() const { return QString::fromStdString(meeting_.duration); }
    QString templateName() const { return QString::fromStdString(meeting_.template_); }
    QString status() const { return QString::fromStdString(meeting_.status); }
    QString statusIcon() const;
    QString statusColor() const;
    bool starred() const { return meeting_.starred; }
    QStringList tags() const;
    QString folderID() const { return QString::fromStdString(folderID_); }
    QString folderName() const { return QString::fromStdString(folderName_); }
    QList<DesignSystem::AvatarPersonFace> people() const;
    QString spokenName() const;

    bool operator==(const MeetingEntry& other) const {
        return meeting_ == other.meeting_ && folderID_ == other.folderID_ &&
               folderName_ == other.folderName_ && people_ == other.people_;
    }

  private:
    // What a speaker shows. Kept as plain text, made into QML values only
    // when read: a long list holds many entries that are never drawn.
    struct Speaker {
        std::string id;
        std::string name;
        std::string initials;
        std::int64_t slot = 1;
        bool operator==(const Speaker&) const = default;
    };

    Model::Meeting meeting_;
    std::string folderID_;
    std::string folderName_;
    std::vector<Speaker> people_;
};

class MeetingEntries : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY revisionChanged)
    // Moves whenever what an entry shows may have: read it in a binding
    // that asks for an entry.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The library shows every workspace, none chosen.
    Q_PROPERTY(bool allFolders READ allFolders NOTIFY libraryFolderChanged)

  public:
    explicit MeetingEntries(QObject* parent = nullptr) : QObject(parent) {}

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    int revision() const { return revision_; }
    bool allFolders() const;

    // The meeting's entry; an empty one when there is no such meeting.
    Q_INVOKABLE OrvoUI::App::MeetingEntry entry(const QString& meetingID) const;
    // The list row's column widths at `sizeClass`, 0 for XS up to 4 for XL,
    // and the UI scale; a scale that is not a positive number counts as 1.
    Q_INVOKABLE static QVariantList columns(int sizeClass, qreal uiScale = 1);
    // Drags the meeting from `source` with `preview` under the pointer;
    // returns at once, the drag runs from the event loop.
    Q_INVOKABLE void startDrag(QQuickItem* source, const QString& meetingID,
                               const QImage& preview) const;
    // Whether AI is on for the meeting.
    Q_INVOKABLE bool aiOn(const QString& meetingID) const;
    // A row swiped away, or Delete in its menu: the meeting deleted behind
    // the undo toast.
    Q_INVOKABLE void swipeDelete(const QString& meetingID);
    // False for the meeting being recorded, which the library will not
    // delete; read when a menu opens.
    Q_INVOKABLE bool canDelete(const QString& meetingID) const;
    // A meeting's menu and star: each the library's operation of that name.
    Q_INVOKABLE void toggleStar(const QString& meetingID);
    Q_INVOKABLE void requestRename(const QString& meetingID);
    Q_INVOKABLE void moveMeeting(const QString& meetingID, const QString& folderID);
    Q_INVOKABLE void requestNewFolder(const QString& meetingID);
    Q_INVOKABLE void exportMeeting(const QString& meetingID);
    // Turns AI off at once, or opens the consent for the meeting.
    Q_INVOKABLE void requestAIChange(const QString& meetingID);

  signals:
    void revisionChanged();
    void libraryFolderChanged();

  private:
    void setLibrary(LibraryArea* library);

    QPointer<AppBridge> bridge_;
    std::shared_ptr<Model::AppModel> model() const;

    QPointer<LibraryArea> library_;
    QMetaObject::Connection following_;
    QMetaObject::Connection folderFollowing_;
    int revision_ = 0;
};

}  // namespace OrvoUI::App
