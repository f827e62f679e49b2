// A change of the meetings is applied by reading the meetings it names
// alone: after each kind of change the list equals a full reload of the
// library, and only the meetings that changed are named to listeners.
#include "ObservableFixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore::UI {
namespace {

class MeetingPatch : public ObservableStore {
  public:
    void SetUp() override {
        ObservableStore::SetUp();
        store->createFolder("f", "Work", std::nullopt, std::nullopt);
        store->upsertPerson({"p", "Phuong", "P", "", 2, VoiceProfile::none});
        // Newest first: a1, then a2 and a3 starting together (by id), a4, a5;
        // the fixture's m1 and m2 come before them all.
        const std::vector<std::pair<const char*, double>> starts = {
            {"a1", 7200}, {"a3", 10800}, {"a2", 10800}, {"a4", 14400}, {"a5", 18000}};
        for (const auto& [id, before] : starts) {
            MeetingRecord m;
            m.id = id;
            m.title = std::string("Meeting ") + id;
            m.startedAt = clock - before;
            m.durationSeconds = 600;
            m.lifecycle = MeetingLifecycle::finished;
            m.participantIDs = {"me"};
            if (std::string(id) != "a5") m.participantIDs.push_back("p");
            if (std::string(id) == "a4") m.folderID = "f";
            store->createMeeting(m);
        }
        store->write([](Connection& c) {
            for (const auto* id : {"a2", "a3"})
                c.run(
                    "INSERT INTO action_items (id, meeting_id, task, position, created_at, "
                    "updated_at) VALUES (?, ?, 'Follow up', 0, 1, 1)",
                    {std::string("task-") + id, id});
        });
    }

    // The meetings named by the `meetings` emissions since the last call;
    // none once one named none.
    std::optional<std::vector<std::string>> takeNamed() {
        auto out = std::move(named);
        named = std::vector<std::string>{};
        return out;
    }

    void follow(PersistentMeetingStore& observable) {
        QObject::connect(&observable, &PersistentMeetingStore::changed,
                         [this, &observable](Topic t) {
                             if (t != Topic::meetings) return;
                             const auto ids = observable.changedMeetings();
                             if (!ids) {
                                 named.reset();
                             } else if (named) {
                                 named->insert(named->end(), ids->begin(), ids->end());
                             }
                         });
    }

    // Until every change announced so far has been applied.
    bool applied(const PersistentMeetingStore& observable) {
        return settle([&] { return !observable.hasUnappliedChanges(); });
    }

    std::optional<std::vector<std::string>> named = std::vector<std::string>{};
};

TEST_F(MeetingPatch, EachKindOfChangeLeavesTheListAFullReloadWouldRead) {
    auto observable = make();
    follow(*observable);
    using Ids = std::vector<std::string>;
    MeetingRecord newer;
    newer.id = "x";
    newer.title = "Added elsewhere";
    newer.startedAt = clock - 12000;  // between a2 and a4
    newer.lifecycle = MeetingLifecycle::finished;
    struct Case {
        const char* change;
        std::function<void()> make;
        std::optional<Ids> named;
    };
    const std::vector<Case> cases = {
        {"star", [&] { observable->setStarred("a3", true); }, Ids{"a3"}},
        {"rename", [&] { observable->setTitle("a2", "Renamed"); }, Ids{"a2"}},
        {"move", [&] { observable->moveMeeting("a1", "f"); }, Ids{"a1"}},
        {"template", [&] { observable->setTemplate("a5", "Stand-up"); }, Ids{"a5"}},
        {"AI allowed", [&] { observable->setAIEnabled(true, "a3"); }, Ids{"a3"}},
        {"AI allowed again, which shows nothing new", [&] { observable->setAIEnabled(true, "a3"); },
         Ids{}},
        {"star by another writer", [&] { store->setStarred("a4", true); }, Ids{"a4"}},
        {"new by another writer", [&] { store->createMeeting(newer); }, Ids{"x"}},
        {"new starting with others, placed by id",
         [&] {
             auto tied = newer;
             tied.id = "a25";
             tied.startedAt = clock - 10800;
             store->createMeeting(tied);
         },
         Ids{"a25"}},
        {"started later, so moved in the order",
         [&] {
             auto moved = *store->meeting("a5");
             moved.startedAt = clock - 9000;
             store->updateMeeting(moved);
         },
         Ids{"a5"}},
        {"deleted",
         [&] {
             observable->deleteMeeting("a2");
             // Its action item goes at once, before the store's announcement.
             EXPECT_EQ(observable->actionItems().size(), 1u);
         },
         Ids{"a2"}},
        {"deleted by another writer", [&] { store->deleteMeeting("x"); }, Ids{"x"}},
        {"person deleted", [&] { store->deletePerson("p"); }, Ids{"a1", "a3", "a4"}},
        {"workspace deleted", [&] { observable->deleteFolder("f"); }, Ids{"a1", "a4"}},
        {"on the next day, every date is made again",
         [&] {
             clock += 86'400;
             observable->setStarred("a3", false);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        // The list handed out before the change, which it must leave as it
        // was: its meetings kept as values, so that one changed where it is
        // held shows too.
        const auto held = observable->sharedMeetings();
        const auto heldBefore = held->values();
        c.make();
        ASSERT_TRUE(applied(*observable)) << c.change;
        EXPECT_EQ(takeNamed(), c.named) << c.change;
        auto reloaded = make(false);
        const auto meetings = reloaded->meetings();
        EXPECT_EQ(observable->meetings(), meetings) << c.change;
        EXPECT_EQ(*held, heldBefore) << c.change;
        EXPECT_EQ(*observable->sharedMeetings(), meetings) << c.change;
        for (std::size_t at = 0; at < meetings.size(); ++at) {
            const auto& id = meetings[at].id;
            EXPECT_EQ(observable->meetingPosition(id), at) << c.change << " " << id;
            EXPECT_EQ(observable->isAIAllowed(id), reloaded->isAIAllowed(id)) << c.change;
        }
        EXPECT_EQ(observable->directory(), reloaded->directory()) << c.change;
        EXPECT_EQ(observable->actionItems(), reloaded->actionItems()) << c.change;
        EXPECT_EQ(observable->meetingPosition("gone"), std::nullopt);
    }
}

TEST_F(MeetingPatch, ANamedChangeReadsOnlyTheMeetingsItNames) {
    auto observable = make();
    // A write that announces nothing, so only a read of that row shows it.
    store->write(
        [](Connection& c) { c.run("UPDATE meetings SET title = 'Quiet' WHERE id = 'a1'"); });
    store->setStarred("a2", true);
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    EXPECT_TRUE(observable->meeting("a2")->starred);
    EXPECT_EQ(observable->meeting("a1")->title, "Meeting a1");
    // A change that names no meeting still reads the whole list.
    store->notify({StoreChange::meetings()});
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    EXPECT_EQ(observable->meeting("a1")->title, "Quiet");
}

// A deletion's change of the per-meeting data names the meeting it took, so
// a listener following named meetings (the AI flags) reads that one alone.
TEST_F(MeetingPatch, ADeletionNamesTheMeetingWhoseDataWent) {
    auto observable = make();
    std::vector<std::optional<std::vector<std::string>>> data;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic t) {
        if (t == Topic::meetingData) data.push_back(observable->changedMeetingData());
    });
    observable->deleteMeeting("a3");
    ASSERT_TRUE(applied(*observable));
    EXPECT_EQ(
        data,
        (std::vector<std::optional<std::vector<std::string>>>{std::vector<std::string>{"a3"}}));
    EXPECT_EQ(observable->changedMeetingData(), std::nullopt);
}

// The echo of the object's own edit names what the edit showed already, so
// it is not read again: a write that announces nothing, made before the echo
// comes, stays unseen. Another writer's change of the same rows is read.
TEST_F(MeetingPatch, TheEchoOfItsOwnEditIsNotReadAgainButAnotherWritersChangeIs) {
    auto observable = make();
    const auto quietTitle = [&](const std::string& id) {
        store->write([&](Connection& c) {
            c.run("UPDATE meetings SET title = 'Quiet' WHERE id = ?", {id});
        });
    };
    struct Case {
        const char* edit;
        std::string meetingID;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"star", "a3", [&] { observable->setStarred("a3", true); }},
        {"rename", "a2", [&] { observable->setTitle("a2", "Renamed"); }},
        {"move", "a1", [&] { observable->moveMeeting("a1", "f"); }},
        {"template", "a5", [&] { observable->setTemplate("a5", "Stand-up"); }},
    };
    for (const auto& c : cases) {
        c.make();
        const auto shown = observable->meeting(c.meetingID)->title;
        quietTitle(c.meetingID);
        ASSERT_TRUE(applied(*observable)) << c.edit;
        EXPECT_EQ(observable->meeting(c.meetingID)->title, shown) << c.edit;
        store->notify({StoreChange::meetings({c.meetingID})});
        ASSERT_TRUE(applied(*observable)) << c.edit;
        EXPECT_EQ(observable->meeting(c.meetingID)->title, "Quiet") << c.edit;
    }
    // A deletion's echo names its attendees too; they were read at once.
    observable->deleteMeeting("a4");
    store->write([](Connection& c) { c.run("UPDATE people SET name = 'Quiet' WHERE id = 'p'"); });
    ASSERT_TRUE(applied(*observable));
    EXPECT_EQ(observable->person("p").name, "Phuong");
    EXPECT_FALSE(observable->meeting("a4"));
    store->notify({StoreChange::people({"p"})});
    ASSERT_TRUE(applied(*observable));
    EXPECT_EQ(observable->person("p").name, "Quiet");
}

// Another writer's change of one meeting's data names that meeting, so a
// listener following named meetings (the AI flags) reads it alone.
TEST_F(MeetingPatch, AnotherWritersChangeOfOneMeetingsDataNamesIt) {
    auto observable = make();
    std::vector<std::optional<std::vector<std::string>>> data;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic t) {
        if (t == Topic::meetingData) data.push_back(observable->changedMeetingData());
    });
    const std::vector<StoreChange> changes = {
        StoreChange::transcript("a1"),    StoreChange::summary("a1"),
        StoreChange::translations("a1"),  StoreChange::marks("a1"),
        StoreChange::audio("a1"),         StoreChange::cloudLog("a1"),
        StoreChange::meetingContext("a1")};
    for (const auto& change : changes) {
        data.clear();
        store->notify({change});
        ASSERT_TRUE(applied(*observable));
        EXPECT_EQ(
            data,
            (std::vector<std::optional<std::vector<std::string>>>{std::vector<std::string>{"a1"}}))
            << static_cast<int>(change.kind);
    }
}

}  // namespace
}  // namespace OrvoStore::UI
