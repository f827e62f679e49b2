/*
 * Turns the store's people into directory rows and one chosen person's detail, and keeps both up
 * to date. A bridge set on the directory model goes on to its detail as well; each takes the
 * library from it, subscribes through `followStore` and then refreshes. A refresh locks the
 * library's model just for the read, and shows nothing when the model is gone. The directory hands
 * its new rows to the list model to be compared by person, while the detail clears its fields,
 * fills them again and signals once.
 */
#include "OrvoUI/Screens/People/PeopleDirectory.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/PeopleDirectory.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"

namespace OrvoUI::Screens {

namespace {

using Model::MeetingStore;
namespace People = Model::People;

// The values go in by position, so their order must match the fields of `PeopleRow`; two swapped
// strings would still compile. The row owns copies of its texts, so it stays valid after the model
// is released.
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

bool aboutPeople(MeetingStore::Topic topic) {
    return topic == MeetingStore::Topic::people || topic == MeetingStore::Topic::directory;
}

// Calls `refresh` on the store's people and directory changes, while the
// model of `library` lives.
template <class Target>
void followStore(QMetaObject::Connection& connection, App::LibraryArea* library, Target* target) {
    // Comes before the early return, so that a null library or a lost model also ends the old
    // subscription, and following again never leaves two.
    QObject::disconnect(connection);
    const auto held = library ? library->heldModel().lock() : nullptr;
    if (!held) return;
    // `target` is the connection's context object, so Qt drops the connection when it is destroyed
    // and the captured pointer is not used after that.
    connection = QObject::connect(&storeOf(*held), &MeetingStore::changed, target,
                                  [target](MeetingStore::Topic topic) {
                                      if (aboutPeople(topic)) target->refresh();
                                  });
}

}  // namespace

std::vector<PeopleRow> peopleRows(const MeetingStore& store) {
    std::vector<PeopleRow> rows;
    // Rows keep the order of the directory, and each entry's person is looked up by ID for the
    // name, initials, slot and role.
    for (const Model::PersonSummary& summary : store.directory())
        rows.push_back(rowOf(store.person(summary.personID), summary));
    return rows;
}

// The first function gives the key by which rows are matched between two reads. The quoted names
// are the ones QML delegates use, so renaming one breaks them without a compile error. The slot is
// narrowed to `int` for QML.
PeopleDirectoryRows::PeopleDirectoryRows(QObject* parent)
    : RecordListModel(
          [](const PeopleRow& row) { return row.personID; },
          {
              field("personID", &PeopleRow::personID),
              field("name", &PeopleRow::name),
              field("initials", &PeopleRow::initials),
              computed("slot", [](const PeopleRow& row) { return static_cast<int>(row.slot); }),
              field("role", &PeopleRow::role),
              field("subtitle", &PeopleRow::subtitle),
              field("voice", &PeopleRow::voice),
              field("voiceIcon", &PeopleRow::voiceIcon),
              field("voiceToken", &PeopleRow::voiceToken),
              field("meetingCount", &PeopleRow::meetingCount),
          },
          parent) {}

// The detail is a child of this object and is deleted with it.
PeopleDirectoryModel::PeopleDirectoryModel(QObject* parent)
    : QObject(parent), detail_(new PersonDetail(this)) {
    connect(&rows_, &App::KeyedListModel::countChanged, this, &PeopleDirectoryModel::countChanged);
}

// The detail gets the bridge first, so it has already read the new library when `libraryChanged`
// is emitted here.
void PeopleDirectoryModel::setBridge(App::AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    detail_->setBridge(bridge);
    setLibrary(bridge ? bridge->library() : nullptr);
}

void PeopleDirectoryModel::setLibrary(App::LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    followStore(following_, library, this);
    // Refreshes before signalling, so that handlers of `libraryChanged` find the new library's
    // rows.
    refresh();
    emit libraryChanged();
}

void PeopleDirectoryModel::refresh() {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    // Without a model an empty list is shown instead of returning early, which removes the rows of
    // the old library.
    rows_.show(held ? peopleRows(storeOf(*held)) : std::vector<PeopleRow>{});
}

void PersonDetail::setBridge(App::AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

// Keeps two connections: one to the store for people and directory changes, one to the library for
// its content, from which the meetings are read.
void PersonDetail::setLibrary(App::LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    followStore(followingStore_, library, this);
    QObject::disconnect(followingLibrary_);
    if (library)
        followingLibrary_ =
            connect(library, &App::LibraryArea::contentChanged, this, &PersonDetail::refresh);
    refresh();
}

// Setting the same ID again returns before any read or signal. Otherwise `refresh` emits
// `changed`, which also announces `personID`.
void PersonDetail::setPersonID(const QString& personID) {
    std::string id = personID.toStdString();
    if (id == personID_) return;
    personID_ = std::move(id);
    refresh();
}

void PersonDetail::refresh() {
    const auto held = library_ ? library_->heldModel().lock() : nullptr;
    // Everything is cleared before the check below, so that an empty ID or a lost model shows
    // nobody instead of the previous person.
    row_ = {};
    description_.clear();
    sampleStore_ = false;
    clips_.clear();
    meetings_.clear();
    if (held && !personID_.empty()) {
        const MeetingStore& store = storeOf(*held);
        const Model::PersonSummary summary = People::summary(store.directory(), personID_);
        row_ = rowOf(store.person(personID_), summary);
        sampleStore_ = store.isSampleStore();
        // Needs `sampleStore_` as set just above, since the text depends on it.
        description_ = People::voiceDescription(summary.voice, sampleStore_);
        if (sampleStore_) {
            for (const Model::SampleData::VoiceClip& clip : Model::SampleData::voiceClips())
                clips_.push_back(PersonClipFace(clip));
        }
        for (const Model::Meeting& meeting :
             People::meetingsOf(*libraryOf(*held).sharedLibraryMeetings(), personID_))
            meetings_.push_back(PersonMeetingFace(meeting));
    }
    // Emitted once, after the last field is filled, because all the properties share this signal
    // and a handler may read several of them.
    emit changed();
}

}  // namespace OrvoUI::Screens
