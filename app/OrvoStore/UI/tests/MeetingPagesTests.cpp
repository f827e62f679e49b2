// The meetings read in pages at start: the first snapshot holds the top of
// each workspace's list in library order, the rest waits for the work the
// app runs after its first frame, then comes in pages at its places without
// moving what is shown, and changes applied meanwhile are never undone.
#include "ObservableFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OrvoStore::UI {
namespace {

class MeetingPages : public ObservableStore {
  public:
    // Library order: u1, f1, u2, f2, u3, f3, u4, f4, u5, then m1 and m2 of
    // the fixture; the f meetings are in workspace F.
    void SetUp() override {
        ObservableStore::SetUp();
        store->createFolder("F", "Folder", std::nullopt, std::nullopt);
        store->upsertPerson({"p", "Phuong", "P", "", 2, VoiceProfile::none});
        for (int k = 1; k <= 5; ++k) add("u" + std::to_string(k), clock - 100.0 * k, std::nullopt);
        for (int k = 1; k <= 4; ++k) add("f" + std::to_string(k), clock - 100.0 * k - 50, "F");
    }

    void add(const std::string& id, double startedAt, const std::optional<std::string>& folder) {
        MeetingRecord m;
        m.id = id;
        m.title = "Title " + id;
        m.startedAt = startedAt;
        m.lifecycle = MeetingLifecycle::finished;
        m.folderID = folder;
        m.participantIDs = {"me", "p"};
        store->createMeeting(m);
    }

    // The store's later work is held here, as the app holds it until its
    // first frame.
    std::unique_ptr<PersistentMeetingStore> paged(std::size_t firstPage, std::size_t restPage,
                                                  std::function<void()> whole = {}) {
        MeetingPaging paging{firstPage, restPage,
                             [this](std::function<void()> work) { later.push_back(work); },
                             std::move(whole)};
        auto made = std::make_unique<PersistentMeetingStore>(
            store, executor, true, [this] { return clock; },
            PersistentMeetingStore::PersonFallback{}, OrvoUI::Model::Calendar{"UTC", "en_GB"},
            std::move(paging));
        QObject::connect(made.get(), &PersistentMeetingStore::changed,
                         [this, s = made.get()](Topic t) {
                             if (t != Topic::meetings) return;
                             steps.push_back({s->changedMeetings(), ids(*s)});
                         });
        return made;
    }

    static std::vector<std::string> ids(const PersistentMeetingStore& s) {
        std::vector<std::string> out;
        for (const auto& m : s.meetings()) out.push_back(m.id);
        return out;
    }
    std::vector<std::string> libraryOrder() const {
        std::vector<std::string> out;
        for (const auto& m : store->meetings()) out.push_back(m.id);
        return out;
    }
    // Starts the rest as the app does after its first frame and reads it.
    void startRest() {
        ASSERT_EQ(later.size(), 1u);
        auto work = std::move(later.front());
        later.clear();
        work();
        executor.releaseBackground();
    }
    bool whole(const PersistentMeetingStore& s) {
        return settle([&] { return s.hasWholeList() && !s.hasUnappliedChanges(); });
    }

    struct Step {
        std::optional<std::vector<std::string>> named;
        std::vector<std::string> after;
    };
    std::vector<Step> steps;
    std::vector<std::function<void()>> later;
};

// Whether `part` is `whole` with some of its items left out.
bool keepsOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto at = whole.begin();
    for (const auto& id : part) {
        at = std::find(at, whole.end(), id);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

TEST_F(MeetingPages, TheFirstSnapshotHoldsEachWorkspacesNewestAndTheRestWaitsForTheFirstFrame) {
    auto observable = paged(2, 3);
    EXPECT_EQ(ids(*observable), (std::vector<std::string>{"u1", "f1", "u2", "f2"}));
    EXPECT_FALSE(observable->hasWholeList());
    // Each with its participants, read for these meetings alone.
    for (const auto& m : observable->meetings())
        EXPECT_EQ(m.speakerIDs, (std::vector<std::string>{"me", "p"})) << m.id;
    // Nothing reads the rest before the app's later work runs.
    executor.runQueued();
    EXPECT_EQ(executor.heldCount(), 0u);
    EXPECT_EQ(ids(*observable), (std::vector<std::string>{"u1", "f1", "u2", "f2"}));
    EXPECT_EQ(later.size(), 1u);

    // A library whose workspaces fit in their first pages is whole at once.
    auto roomy = paged(10, 3);
    EXPECT_TRUE(roomy->hasWholeList());
    EXPECT_EQ(ids(*roomy), libraryOrder());
    EXPECT_EQ(later.size(), 1u);
}

TEST_F(MeetingPages, TheRestComesInPagesAtItsPlacesWithoutMovingWhatIsShown) {
    auto observable = paged(2, 3);
    std::vector<std::string> shown = ids(*observable);
    // A list handed out before the pages keeps what it held.
    const auto held = observable->sharedMeetings();
    const auto heldBefore = held->values();
    startRest();
    ASSERT_TRUE(whole(*observable));
    EXPECT_EQ(ids(*observable), libraryOrder());
    EXPECT_EQ(*held, heldBefore);
    EXPECT_EQ(*observable->sharedMeetings(), observable->meetings());
    // Seven meetings left, three a page; each page names what it added and
    // keeps the order of what was shown before.
    ASSERT_EQ(steps.size(), 3u);
    for (const Step& step : steps) {
        ASSERT_TRUE(step.named);
        EXPECT_LE(step.named->size(), 3u);
        for (const auto& id : *step.named)
            EXPECT_EQ(std::count(shown.begin(), shown.end(), id), 0) << id;
        EXPECT_TRUE(keepsOrder(shown, step.after));
        EXPECT_EQ(step.after.size(), shown.size() + step.named->size());
        shown = step.after;
    }
    // Equal to what a full reading shows.
    const auto fresh = make(false);
    EXPECT_EQ(observable->meetings(), fresh->meetings());
}

TEST_F(MeetingPages, ChangesAppliedWhileTheRestIsUnderWayAreNotUndone) {
    auto observable = paged(2, 2);
    startRest();
    // Read already: u5 and m1 make its third page. Deleted now, and the
    // deletion applied before that page is put in.
    store->deleteMeeting("u5");
    ASSERT_TRUE(platform::testing::eventually([&] { return executor.queuedCount() >= 2; }));
    executor.runQueued();
    store->setTitle("u4", "Renamed");
    ASSERT_TRUE(whole(*observable));
    EXPECT_EQ(ids(*observable), libraryOrder());
    EXPECT_EQ(observable->meeting("u5"), std::nullopt);
    EXPECT_EQ(observable->meeting("u4")->title, "Renamed");
    const auto fresh = make(false);
    EXPECT_EQ(observable->meetings(), fresh->meetings());
}

TEST_F(MeetingPages, TheRestsActionItemsComeAfterItsMeetingsAndYieldToChangesMeanwhile) {
    const auto task = [](const char* id, const char* meetingID) {
        ActionItemRecord item;
        item.id = id;
        item.meetingID = meetingID;
        item.task = std::string("Task ") + id;
        return item;
    };
    store->upsertActionItems({task("a1", "u1"), task("a5", "u5"), task("am", "m2")});
    auto observable = paged(2, 3);
    const auto itemIDs = [&] {
        std::vector<std::string> out;
        for (const auto& item : observable->actionItems()) out.push_back(item.id);
        return out;
    };
    // Only the first pages' meetings' items at first.
    EXPECT_EQ(itemIDs(), std::vector<std::string>{"a1"});
    startRest();
    // Read already; changed now, and applied before the rest is put in.
    store->setStatus("a5", ActionStatus::inProgress);
    ASSERT_TRUE(platform::testing::eventually([&] { return executor.queuedCount() >= 2; }));
    ASSERT_TRUE(whole(*observable));
    EXPECT_EQ(itemIDs(), (std::vector<std::string>{"a1", "a5", "am"}));
    const auto fresh = make(false);
    EXPECT_EQ(observable->actionItems(), fresh->actionItems());
}

TEST_F(MeetingPages, TheWholeHookRunsOnceOnATurnAfterTheRestsLastPageAndItsItems) {
    ActionItemRecord item;
    item.id = "a5";
    item.meetingID = "u5";
    item.task = "Task a5";
    store->upsertActionItems({item});
    // What the store holds each time the hook runs.
    struct Seen {
        std::size_t meetings = 0;
        std::size_t items = 0;
        bool whole = false;
    };
    std::vector<Seen> seen;
    PersistentMeetingStore* observed = nullptr;
    auto observable = paged(2, 3, [&] {
        seen.push_back({observed->meetings().size(), observed->actionItems().size(),
                        observed->hasWholeList()});
    });
    observed = observable.get();
    startRest();
    ASSERT_TRUE(whole(*observable));
    ASSERT_TRUE(settle([&] { return !seen.empty(); }));
    executor.runQueued();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].meetings, libraryOrder().size());
    EXPECT_EQ(seen[0].items, 1u);
    EXPECT_TRUE(seen[0].whole);

    // A library whose first pages hold it all has no rest, and no hook runs.
    bool ran = false;
    auto roomy = paged(10, 3, [&] { ran = true; });
    ASSERT_TRUE(roomy->hasWholeList());
    executor.runQueued();
    EXPECT_FALSE(ran);
}

TEST_F(MeetingPages, AMeetingNotListedYetIsFoundAndEditedInItsPlace) {
    auto observable = paged(2, 3);
    ASSERT_TRUE(observable->meeting("m2"));
    EXPECT_EQ(observable->meeting("m2")->title, "Title m2");
    observable->setStarred("m2", true);
    EXPECT_TRUE(observable->meeting("m2")->starred);
    EXPECT_EQ(ids(*observable), (std::vector<std::string>{"u1", "f1", "u2", "f2", "m2"}));
    startRest();
    ASSERT_TRUE(whole(*observable));
    EXPECT_EQ(ids(*observable), libraryOrder());
    EXPECT_TRUE(observable->meeting("m2")->starred);
    // Once the list is whole, an unknown id is unknown without a read.
    hide("meetings");
    EXPECT_EQ(observable->meeting("nobody"), std::nullopt);
    EXPECT_FALSE(logged());
}

TEST_F(MeetingPages, TheDirectoryIsReadByItsFirstReaderWithTheCountsOfAFullReading) {
    auto observable = paged(2, 3);
    std::vector<Topic> told;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed,
                     [&](Topic t) { told.push_back(t); });
    const auto restore = [&] {
        store->write(
            [](Connection& c) { c.run("ALTER TABLE hidden RENAME TO meeting_participants"); });
    };
    // Not read at start: the first read finds the table gone, and the next
    // one reads again.
    breakDirectory();
    EXPECT_TRUE(observable->directory().empty());
    EXPECT_TRUE(logged());
    storeLog();
    restore();
    // Changes of people before the first read leave it to that read.
    add("u6", clock - 10, std::nullopt);
    store->upsertPerson({"q", "Quang", "Q", "", 3, VoiceProfile::none});
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    EXPECT_EQ(observable->directory(), make(false)->directory());
    // Once read, a change is told and patched in.
    told.clear();
    add("u7", clock - 5, std::nullopt);
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    EXPECT_NE(std::find(told.begin(), told.end(), Topic::directory), told.end());
    EXPECT_EQ(observable->directory(), make(false)->directory());
    startRest();
    ASSERT_TRUE(whole(*observable));
    EXPECT_EQ(observable->directory(), make(false)->directory());
    EXPECT_FALSE(logged());
}

}  // namespace
}  // namespace OrvoStore::UI
