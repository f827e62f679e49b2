/*
 * Turns the store's directory of people into rows for a Qt list view, and one chosen person into
 * the values of a detail view. Both PeopleDirectoryModel and PersonDetail build rows through rowOf
 * and reach the store through the library's weakly held model, which each refresh locks anew.
 * followStore ties store changes to the target's refresh. The list then tells its view only what
 * differs, while the detail clears and refills everything and sends one signal. With no library,
 * or a model that is gone, both come out empty.
 */
#include "OrvoUI/App/PeopleDirectory.h"

#include "OrvoUI/Model/PeopleDirectory.h"
#include "OrvoUI/Model/SampleDataScreens.h"

#include <algorithm>
#include <array>

namespace OrvoUI::App {

namespace {

using Model::MeetingStore;
namespace People = Model::People;

// Numbering starts above Qt::UserRole, so these do not collide with Qt's built-in roles. A new
// role also needs its line in changedRoles, data and roleNames.
enum Role {
    personIDRole = Qt::UserRole + 1,
    nameRole,
    initialsRole,
    slotRole,
    roleRole,
    subtitleRole,
    voiceRole,
    voiceIconRole,
    voiceTokenRole,
    meetingCountRole,
};

PeopleRow rowOf(const Model::Person& person, const Model::PersonSummary& summary) {
    const People::VoiceLook look = People::voiceLook(summary.voice);
    return PeopleRow{summary.personID,
                     person.name,
                     person.initials,
                     person.slot,
                     person.role,
                     People::subtitle(person.role, summary.meetingCount),
                     std::string(Model::rawValue(summary.voice)),
                     std::string(Model::rawValue(look.icon)),
                     std::string(look.token),
                     summary.meetingCount};
}

// The roles whose values differ between two rows.
QList<int> changedRoles(const PeopleRow& a, const PeopleRow& b) {
    // A field left out here could go stale in the view, since refresh skips a row when this list
    // comes back empty.
    QList<int> roles;
    const auto note = [&roles](bool differs, int role) {
        if (differs) roles.push_back(role);
    };
    note(a.personID != b.personID, personIDRole);
    note(a.name != b.name, nameRole);
    note(a.initials != b.initials, initialsRole);
    note(a.slot != b.slot, slotRole);
    note(a.role != b.role, roleRole);
    note(a.subtitle != b.subtitle, subtitleRole);
    note(a.voice != b.voice, voiceRole);
    note(a.voiceIcon != b.voiceIcon, voiceIconRole);
    note(a.voiceToken != b.voiceToken, voiceTokenRole);
    note(a.meetingCount != b.meetingCount, meetingCountRole);
    return roles;
}

bool aboutPeople(MeetingStore::Topic topic) {
    return topic == MeetingStore::Topic::people || topic == MeetingStore::Topic::directory;
}

// Calls `refresh` on the store's people and directory changes, while the
// model of `library` lives.
template <class Target>
void followStore(QMetaObject::Connection& connection, LibraryArea* library, Target* target) {
    // Dropped first, even when nothing replaces it, so a library that was swapped out no longer
    // triggers refreshes.
    QObject::disconnect(connection);
    // The lock lasts only for this call, so following does not keep the model alive. Qt drops the
    // connection by itself when the store or the target is destroyed.
    const auto held = library ? library->heldModel().lock() : nullptr;
    if (!held) return;
    connection = QObject::connect(&held->store(), &MeetingStore::changed, target,
                                  [target](MeetingStore::Topic topic) {
                                      if (aboutPeople(topic)) target->refresh();
                                  });
}

}  // namespace

std::vector<PeopleRow> peopleRows(const MeetingStore& store) {
    std::vector<PeopleRow> rows;
    for (const Model::PersonSummary& summary : store.directory())
        rows.push_back(rowOf(store.person(summary.personID), summary));
    return rows;
}

PeopleDirectoryModel::PeopleDirectoryModel(QObject* parent) : QAbstractListModel(parent) {}

void PeopleDirectoryModel::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    // Set before refresh, which reads through it; libraryChanged goes out last, so its listeners
    // find the new rows.
    library_ = library;
    followStore(following_, library, this);
    refresh();
    emit libraryChanged();
}

// Compares old and new rows by position, not by person. If someone joins ahead of three others,
// rows 0 to 2 are reported as changed and one row is inserted at index 3; the view is updated in
// place instead of being reset.
void PeopleDirectoryModel::refresh() {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    std::vector<PeopleRow> fresh = held ? peopleRows(held->store()) : std::vector<PeopleRow>{};
    const std::size_t before = rows_.size();
    const std::size_t common = std::min(before, fresh.size());
    for (std::size_t i = 0; i < common; ++i) {
        const QList<int> roles = changedRoles(rows_[i], fresh[i]);
        if (roles.isEmpty()) continue;
        rows_[i] = fresh[i];
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, roles);
    }
    if (fresh.size() > before) {
        // Both ends are inclusive: growing from 3 rows to 5 inserts 3 to 4. rows_ may change size
        // only between the begin and end calls, as attached views rely on that pairing.
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(fresh.size()) - 1);
        rows_.insert(rows_.end(), fresh.begin() + static_cast<std::ptrdiff_t>(before), fresh.end());
        endInsertRows();
    } else if (fresh.size() < before) {
        // Shrinking from 5 rows to 3 removes 3 to 4, the tail that the loop above had nothing to
        // compare with.
        beginRemoveRows({}, static_cast<int>(fresh.size()), static_cast<int>(before) - 1);
        rows_.resize(fresh.size());
        endRemoveRows();
    }
    // The old size was kept in before, so a refresh that only alters values does not announce a
    // new count.
    if (rows_.size() != before) emit countChanged();
}

int PeopleDirectoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PeopleDirectoryModel::data(const QModelIndex& index, int role) const {
    // Turns away an index that is invalid, outside rowCount, from another model or below a row,
    // before its row number is used as a subscript.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PeopleRow& row = rows_[static_cast<std::size_t>(index.row())];
    const auto text = [](const std::string& s) { return QVariant(QString::fromStdString(s)); };
    switch (role) {
        case personIDRole:
            return text(row.personID);
        case nameRole:
            return text(row.name);
        case initialsRole:
            return text(row.initials);
        case slotRole:
            return static_cast<int>(row.slot);
        case roleRole:
            return text(row.role);
        case subtitleRole:
            return text(row.subtitle);
        case voiceRole:
            return text(row.voice);
        case voiceIconRole:
            return text(row.voiceIcon);
        case voiceTokenRole:
            return text(row.voiceToken);
        case meetingCountRole:
            return static_cast<qlonglong>(row.meetingCount);
        default:
            return {};
    }
}

QHash<int, QByteArray> PeopleDirectoryModel::roleNames() const {
    // QML delegates bind to these names, so renaming one breaks them at run time, not when this
    // compiles.
    return {{personIDRole, "personID"},
            {nameRole, "name"},
            {initialsRole, "initials"},
            {slotRole, "slot"},
            {roleRole, "role"},
            {subtitleRole, "subtitle"},
            {voiceRole, "voice"},
            {voiceIconRole, "voiceIcon"},
            {voiceTokenRole, "voiceToken"},
            {meetingCountRole, "meetingCount"}};
}

void PersonDetail::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    followStore(followingStore_, library, this);
    // The store connection reacts to people topics only, while the meetings are read from the
    // library's model, so the library's own signal is followed as well.
    QObject::disconnect(followingLibrary_);
    if (library)
        followingLibrary_ =
            connect(library, &LibraryArea::contentChanged, this, &PersonDetail::refresh);
    refresh();
}

void PersonDetail::setPersonID(const QString& personID) {
    std::string id = personID.toStdString();
    if (id == personID_) return;
    personID_ = std::move(id);
    refresh();
}

void PersonDetail::refresh() {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    // Everything is emptied first, so without a model or an ID nothing of the previous person
    // remains.
    row_ = {};
    description_.clear();
    sampleStore_ = false;
    clips_.clear();
    meetings_.clear();
    if (held && !personID_.empty()) {
        const MeetingStore& store = held->store();
        const Model::PersonSummary summary = People::summary(store.directory(), personID_);
        row_ = rowOf(store.person(personID_), summary);
        sampleStore_ = store.isSampleStore();
        description_ = People::voiceDescription(summary.voice, sampleStore_);
        if (sampleStore_) {
            // The clips are not filtered by person: whoever is shown gets the same list, and
            // outside a sample store it stays empty.
            for (const Model::SampleData::VoiceClip& clip : Model::SampleData::voiceClips()) {
                clips_.push_back(
                    QVariantMap{{QStringLiteral("quote"), QString::fromStdString(clip.quote)},
                                {QStringLiteral("source"), QString::fromStdString(clip.source)}});
            }
        }
        for (const Model::Meeting& meeting :
             People::meetingsOf(held->libraryMeetings(), personID_)) {
            meetings_.push_back(
                QVariantMap{{QStringLiteral("id"), QString::fromStdString(meeting.id)},
                            {QStringLiteral("title"), QString::fromStdString(meeting.title)},
                            {QStringLiteral("when"), QString::fromStdString(meeting.when)}});
        }
    }
    // Sent on every refresh, even when the values came out the same, and only once all fields are
    // filled, so readers never see two people mixed.
    emit changed();
}

}  // namespace OrvoUI::App
