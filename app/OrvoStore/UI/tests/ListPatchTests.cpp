// A change of the action items or of the people is applied by reading the
// rows it names alone: after each kind of change the lists equal a full
// reload of the library, and rows it does not name are not read again.
#include "ObservableFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvoStore::UI {
namespace {

// Gives both meetings participants and action items, so that one write can touch the items, the
// people and the directory's counts.
class ListPatch : public ObservableStore {
  public:
    void SetUp() override {
        ObservableStore::SetUp();
        store->upsertPerson({"p", "Phuong", "P", "", 2, VoiceProfile::none});
        store->upsertPerson({"q", "Quang", "Q", "", 3, VoiceProfile::none});
        for (const auto* id : {"m1", "m2"}) {
            auto m = *store->meeting(id);
            // Phuong takes part in both meetings and Quang in neither, so the directory starts
            // with different counts for them.
            m.participantIDs = {"me", "p"};
            store->updateMeeting(m);
        }
        // m1 gets two items, so t3 stays behind when t1 moves to m2, and the old meeting's list
        // can still be changed afterwards.
        store->upsertActionItems({task("t1", "m1"), task("t2", "m2"), task("t3", "m1")});
    }

    static ActionItemRecord task(const char* id, const char* meetingID,
                                 SuggestionState suggestion = SuggestionState::none) {
        ActionItemRecord item;
        item.id = id;
        item.meetingID = meetingID;
        item.task = std::string("Task ") + id;
        item.suggestion = suggestion;
        return item;
    }

    // Waits until the observable has taken in the announced changes. Lists compared before that
    // could still be the old ones.
    bool applied(const PersistentMeetingStore& observable) {
        return settle([&] { return !observable.hasUnappliedChanges(); });
    }
};

TEST_F(ListPatch, EachKindOfChangeLeavesTheListsAFullReloadWouldRead) {
    // One observable lives through all the cases, so patches build on each other and an error left
    // by one shows in those after it.
    auto observable = make();
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    // The order is part of the test: t4 is added before it is deleted, s1 is suggested, rejected
    // and suggested again, and r exists before joining m2. The meetings go last because the other
    // cases need them. Writes through the observable and straight to the store are mixed, as both
    // must end in the same lists.
    const std::vector<Case> cases = {
        {"done", [&] { observable->setDone("t3", true); }},
        {"status by another writer", [&] { store->setStatus("t2", ActionStatus::inProgress); }},
        {"new item between others' positions", [&] { store->upsertActionItem(task("t4", "m2")); }},
        {"moved to another meeting", [&] { store->upsertActionItem(task("t1", "m2")); }},
        {"done where it moved to", [&] { observable->setDone("t1", true); }},
        {"its old meeting's other item done", [&] { store->setDone("t3", false); }},
        {"suggested", [&] { store->upsertActionItem(task("s1", "m1", SuggestionState::pending)); }},
        {"rejected", [&] { observable->rejectSuggestion("s1"); }},
        {"a rejected one suggested again at its old place",
         [&] { store->upsertActionItem(task("s1", "m1", SuggestionState::pending)); }},
        {"summary replaces the suggestions",
         [&] {
             store->attachSummary("m1", "General", {},
                                  {task("s2", "m1", SuggestionState::pending)});
         }},
        {"deleted", [&] { store->deleteActionItem("t4"); }},
        {"new person",
         [&] {
             store->upsertPerson({"r", "Rin", "R", "", 4, VoiceProfile::none});
         }},
        {"renamed",
         [&] {
             store->upsertPerson({"p", "Phương", "P", "", 2, VoiceProfile::none});
         }},
        {"becomes the user's slot, so moves first",
         [&] {
             store->upsertPerson({"q", "Quang", "Q", "", 0, VoiceProfile::none});
         }},
        {"joins a meeting, so its count grows",
         [&] {
             auto m = *store->meeting("m2");
             m.participantIDs = {"me", "p", "r", "new person"};
             store->updateMeeting(m);
         }},
        {"person deleted", [&] { store->deletePerson("p"); }},
        {"meeting deleted by another writer", [&] { store->deleteMeeting("m2"); }},
        {"meeting deleted", [&] { observable->deleteMeeting("m1"); }},
    };
    for (const auto& c : cases) {
        c.make();
        // Stops at the first change that is not taken in, since the later cases start from its
        // result.
        ASSERT_TRUE(applied(*observable)) << c.change;
        // A new observable reads the library from the beginning and so serves as the reference for
        // the patched one.
        auto reloaded = make(false);
        EXPECT_EQ(observable->actionItems(), reloaded->actionItems()) << c.change;
        EXPECT_EQ(observable->people(), reloaded->people()) << c.change;
        EXPECT_EQ(observable->directory(), reloaded->directory()) << c.change;
        // Status and pending state are asked for through their own calls, so an answer that
        // differs from the patched list would show up here.
        for (const auto& item : reloaded->actionItems()) {
            EXPECT_EQ(observable->status(item), reloaded->status(item)) << c.change;
            EXPECT_EQ(observable->isPendingSuggestion(item), reloaded->isPendingSuggestion(item))
                << c.change;
        }
        // The items' hits show what the patched list holds of each.
        EXPECT_EQ(observable->search("Task"), reloaded->search("Task")) << c.change;
        for (const auto& person : reloaded->people())
            EXPECT_EQ(observable->person(person.id), reloaded->person(person.id)) << c.change;
    }
}

TEST_F(ListPatch, AnItemsSearchHitShowsWhatTheListHoldsOfItsOwnerDueDayAndSync) {
    auto observable = make();
    // Returns the first hit that carries the item's id, or nothing. Both returns must have the
    // same optional type, or the lambda's return type cannot be deduced.
    const auto hitOf = [&](const std::string& itemID) {
        for (const auto& group : observable->search("Task"))
            for (const auto& hit : group.hits)
                if (hit.actionItemID == itemID) return std::optional(hit);
        return std::optional<OrvoUI::Model::SearchHit>();
    };
    // Checked before the change as well, so that the new text below is known to come from the
    // patch.
    ASSERT_TRUE(hitOf("t2"));
    EXPECT_EQ(hitOf("t2")->meta, "Not sent");
    auto sent = task("t2", "m2");
    sent.ownerID = "p";
    sent.dueLabel = "Friday";
    sent.sourceTime = "04:10";
    sent.sync = SyncState::sent;
    sent.externalKey = "K-7";
    store->upsertActionItem(sent);
    ASSERT_TRUE(applied(*observable));
    const auto hit = hitOf("t2");
    ASSERT_TRUE(hit);
    // Compares only the end of the text, leaving what comes before the owner open. The length is
    // counted in bytes, where each middle dot takes two, so the tail is 20 bytes long.
    EXPECT_EQ(hit->after.substr(hit->after.size() - std::string(" · Phuong · Friday").size()),
              " · Phuong · Friday");
    EXPECT_EQ(hit->time, "04:10");
    EXPECT_EQ(hit->meta, "K-7 · Sent");
}

// Rows changed without notice act as markers: an old value proves that the row was not read again,
// a new one that it was.
TEST_F(ListPatch, ANamedChangeReadsOnlyTheRowsItNames) {
    auto observable = make();
    // Writes that announce nothing, so only a read of those rows shows them.
    store->write([](Connection& c) {
        c.run("UPDATE action_items SET task = 'Quiet' WHERE id = 't2'");
        c.run("UPDATE people SET name = 'Quiet' WHERE id = 'q'");
    });
    // These two writes do announce themselves, and they name t1 and p, not the silently changed t2
    // and q.
    store->setStatus("t1", ActionStatus::done);
    store->upsertPerson({"p", "Phương", "P", "", 2, VoiceProfile::none});
    ASSERT_TRUE(applied(*observable));
    const auto taskOf = [&](const std::string& id) {
        for (const auto& item : observable->actionItems())
            if (item.id == id) return item.task;
        return std::string();
    };
    EXPECT_EQ(taskOf("t2"), "Task t2");
    EXPECT_EQ(observable->person("q").name, "Quang");
    EXPECT_EQ(observable->person("p").name, "Phương");
    // The patched item keeps its place: t1 is still at the front after being marked done.
    const auto done = observable->actionItems().front();
    ASSERT_EQ(done.id, "t1");
    EXPECT_TRUE(observable->isDone(done));
    // Changes that name nothing still read the whole lists.
    store->notify({StoreChange::actionItems(), StoreChange::people()});
    // The same silent edits now appear, which also shows that they had reached the database and
    // that the old values above came from memory.
    ASSERT_TRUE(applied(*observable));
    EXPECT_EQ(taskOf("t2"), "Quiet");
    EXPECT_EQ(observable->person("q").name, "Quiet");
}

}  // namespace
}  // namespace OrvoStore::UI
