#pragma once
// The people screen's reads over `AppBridge` (its library): the directory as a
// list model, a keyed diff on the person's id like the app's other lists (a
// person coming or going is one insertion or removal where they are, an
// entry that changes is one `dataChanged` naming the roles that moved, and
// the list's current row stays with its person; never a reset), and one
// person's detail (header, voice card texts, the newest meetings they take
// part in). Both follow the store's people and directory and the library's
// meetings while they live, and read empty once the area or the model is
// gone. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::App {
class AppBridge;
}

namespace OrvoUI::Screens {

// A directory entry as a row shows it.
struct PeopleRow {
    std::string personID{};
    std::string name{};
    std::string initials{};
    std::int64_t slot = 0;
    std::string role{};
    std::string subtitle{};
    std::string voice{};       // the state's name, "Enrolled", ...
    std::string voiceIcon{};   // the icon's raw name
    std::string voiceToken{};  // the colour token's name
    std::int64_t meetingCount = 0;

    bool operator==(const PeopleRow&) const = default;
};

std::vector<PeopleRow> peopleRows(const Model::MeetingStore& store);

// Roles: personID, name, initials, slot, role, subtitle, voice, voiceIcon,
// voiceToken, meetingCount.
class PeopleDirectoryRows : public App::RecordListModel<PeopleRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by PeopleDirectoryModel")

  public:
    explicit PeopleDirectoryRows(QObject* parent = nullptr);
};

// A clip of the person's voice in the demo library.
class PersonClipFace {
    Q_GADGET
    QML_VALUE_TYPE(personClipFace)
    Q_PROPERTY(QString quote READ quote CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)

  public:
    PersonClipFace() = default;
    explicit PersonClipFace(Model::SampleData::VoiceClip clip) : value_(std::move(clip)) {}

    QString quote() const { return QString::fromStdString(value_.quote); }
    QString source() const { return QString::fromStdString(value_.source); }

    bool operator==(const PersonClipFace& other) const { return value_ == other.value_; }

  private:
    Model::SampleData::VoiceClip value_;
};

// A meeting the person takes part in, as its row names it.
class PersonMeetingFace {
    Q_GADGET
    QML_VALUE_TYPE(personMeetingFace)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString when READ when CONSTANT)

  public:
    PersonMeetingFace() = default;
    explicit PersonMeetingFace(const Model::Meeting& meeting)
        : id_(meeting.id), title_(meeting.title), when_(meeting.when) {}

    QString id() const { return QString::fromStdString(id_); }
    QString title() const { return QString::fromStdString(title_); }
    QString when() const { return QString::fromStdString(when_); }

    bool operator==(const PersonMeetingFace&) const = default;

  private:
    std::string id_;
    std::string title_;
    std::string when_;
};

class PersonDetail;

// The directory's rows (`rows`) over the library, read again on each change
// of the store's people or directory, and the detail of the person chosen
// (`detail`), which follows the same bridge.
class PeopleDirectoryModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY libraryChanged)
    Q_PROPERTY(OrvoUI::Screens::PeopleDirectoryRows* rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(OrvoUI::Screens::PersonDetail* detail READ detail CONSTANT)

  public:
    explicit PeopleDirectoryModel(QObject* parent = nullptr);

    App::LibraryArea* library() const { return library_; }
    App::AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(App::AppBridge* bridge);
    PeopleDirectoryRows* rows() { return &rows_; }
    int count() const { return rows_.count(); }
    PersonDetail* detail() const { return detail_; }

    // Reads the directory again and applies it as a keyed diff.
    void refresh();

  signals:
    void libraryChanged();
    void countChanged();

  private:
    void setLibrary(App::LibraryArea* library);

    QPointer<App::AppBridge> bridge_;
    QPointer<App::LibraryArea> library_;
    QMetaObject::Connection following_;
    PeopleDirectoryRows rows_;
    PersonDetail* const detail_;
};

// One person as the detail shows them; `personID` "" shows nobody.
class PersonDetail : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY changed)
    Q_PROPERTY(QString personID READ personID WRITE setPersonID NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(int slot READ slot NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString voice READ voice NOTIFY changed)
    Q_PROPERTY(QString voiceIcon READ voiceIcon NOTIFY changed)
    Q_PROPERTY(QString voiceToken READ voiceToken NOTIFY changed)
    Q_PROPERTY(QString voiceDescription READ voiceDescription NOTIFY changed)
    // Whether the store is the demo library's: its clips show.
    Q_PROPERTY(bool sampleStore READ sampleStore NOTIFY changed)
    // The demo library's clips; empty with any other store.
    Q_PROPERTY(QList<OrvoUI::Screens::PersonClipFace> clips READ clips NOTIFY changed)
    // The newest meetings the person takes part in, at most four.
    Q_PROPERTY(QList<OrvoUI::Screens::PersonMeetingFace> meetings READ meetings NOTIFY changed)

  public:
    explicit PersonDetail(QObject* parent = nullptr) : QObject(parent) {}

    App::LibraryArea* library() const { return library_; }
    App::AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(App::AppBridge* bridge);
    QString personID() const { return QString::fromStdString(personID_); }
    void setPersonID(const QString& personID);

    QString name() const { return text(&PeopleRow::name); }
    QString initials() const { return text(&PeopleRow::initials); }
    int slot() const { return static_cast<int>(row_.slot); }
    QString subtitle() const { return text(&PeopleRow::subtitle); }
    QString voice() const { return text(&PeopleRow::voice); }
    QString voiceIcon() const { return text(&PeopleRow::voiceIcon); }
    QString voiceToken() const { return text(&PeopleRow::voiceToken); }
    QString voiceDescription() const { return QString::fromStdString(description_); }
    bool sampleStore() const { return sampleStore_; }
    QList<PersonClipFace> clips() const { return clips_; }
    QList<PersonMeetingFace> meetings() const { return meetings_; }

    // Reads the person, their entry and meetings again.
    void refresh();

  signals:
    void changed();

  private:
    void setLibrary(App::LibraryArea* library);

    QPointer<App::AppBridge> bridge_;
    QString text(std::string PeopleRow::*field) const {
        return QString::fromStdString(row_.*field);
    }

    QPointer<App::LibraryArea> library_;
    QMetaObject::Connection followingStore_;
    QMetaObject::Connection followingLibrary_;
    std::string personID_;
    PeopleRow row_{};
    std::string description_;
    bool sampleStore_ = false;
    QList<PersonClipFace> clips_;
    QList<PersonMeetingFace> meetings_;
};

}  // namespace OrvoUI::Screens
