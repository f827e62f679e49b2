/*
 * Drives the observable store against a real library and checks what its lists show, which topics
 * it signals and how its revision moves. Writes go into the library through `store` or the
 * observable itself; announcements wait on the manual executor until a test runs it, so a test
 * decides when a change is applied. Stores built with `make(false)` do not follow announcements
 * and show outside writes after a refresh or a new load. The `topics`, log mark and `clock` of the
 * fixture are shared state, so tests clear or advance them before the step they measure.
 */
#include "ObservableFixture.h"

#include "OrvoStore/ChangeStream.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace OrvoStore::UI {
namespace {

TEST_F(ObservableStore, OwnWritesSignalOnceAndTheEchoIsSilent) {
    auto observable = make();
    EXPECT_EQ(observable->meetings().size(), 2u);
    EXPECT_EQ(observable->revision(), 1);
    topics.clear();
    observable->setStarred("m1", true);
    // The signal comes from inside the setter: nothing has run on the executor yet.
    EXPECT_EQ(topics, std::vector{Topic::meetings});
    // The store's own announcement arrives and finds an equal list.
    std::size_t ran = 0;
    // Counts the jobs that ran instead of using `settle`, which drops that number. Without proof
    // that a job ran, the next check could pass merely because the echo had not arrived.
    ASSERT_TRUE(platform::testing::eventually([&] {
        ran += executor.runQueued();
        return ran > 0;
    }));
    EXPECT_EQ(topics, std::vector{Topic::meetings});
    EXPECT_TRUE(observable->meeting("m1")->starred);
}

TEST_F(ObservableStore, WritesFromAnotherThreadAreSeenInOrder) {
    auto observable = make();
    std::thread([&] {
        store->setTitle("m2", "Renamed");
        store->notify({StoreChange::transcript("m1")});
        store->notify({StoreChange::summary("m2")});
    }).join();
    // Waits for exactly 3, starting from the 1 of the first load; a revision that jumped past 3
    // would let the wait run out and fail the test.
    ASSERT_TRUE(settle([&] { return observable->revision() == 3; }));
    EXPECT_EQ(observable->meeting("m2")->title, "Renamed");
    EXPECT_EQ(std::count(topics.begin(), topics.end(), Topic::meetingData), 2);
}

TEST_F(ObservableStore, ABacklogTheMainThreadNeverTookBecomesOneFullReload) {
    auto observable = make();
    // Changed without an announcement: only a full reload shows it.
    store->write(
        [](Connection& c) { c.run("UPDATE meetings SET title = 'Quiet' WHERE id = 'm1'"); });
    constexpr int burst = 300;
    // The executor is not run inside this loop, so nothing is applied to the lists while the
    // backlog builds up.
    for (int i = 0; i < burst; ++i) store->notify({StoreChange::transcript("m1")});
    // How many changes are applied one by one depends on when the listener
    // first woke, so the test waits until everything is applied and then
    // bounds the count: the backlog became one reload, not `burst` changes.
    ASSERT_TRUE(
        settle([&] { return !observable->hasUnappliedChanges() && executor.queuedCount() == 0; }));
    // The leading `::` is needed because inside this namespace plain `OrvoStore` finds the class
    // of that name. The cast to a signed type keeps `burst - limit` from wrapping around.
    const auto limit = static_cast<std::int64_t>(::OrvoStore::ChangeStream::bufferLimit);
    EXPECT_GE(observable->revision(), 2);
    // One for the first load, one for the reload, and at most `burst - limit` changes applied
    // singly before the backlog overflowed. `burst` must not be below the limit, or this bound
    // drops under the 2 required above.
    EXPECT_LE(observable->revision(), 1 + 1 + (burst - limit));
    EXPECT_EQ(observable->meeting("m1")->title, "Quiet");
}

TEST_F(ObservableStore, FailedReadsKeepWhatTheListsHad) {
    auto observable = make();
    const auto people = observable->people();
    // Renames the participants table, so the write to people below still succeeds while the read
    // it triggers fails.
    breakDirectory();
    store->upsertPerson(PersonRecord::make("p9", "New", std::nullopt, "", 2, VoiceProfile::none));
    ASSERT_TRUE(settle([&] { return logged(); }));
    EXPECT_EQ(observable->people(), people);
    observable->reload();
    EXPECT_EQ(observable->meetings().size(), 2u);
    // One line comes from the announced person and one from `reload()`. Taking them here also
    // moves the log mark, so the count at the end covers the new store's failure alone.
    EXPECT_EQ(storeLog(), std::vector<std::string>(2, "store access failed: SQLite error 1"));

    // Only the first load can leave the lists empty: the snapshot is all or
    // nothing.
    auto fresh = make(false);
    EXPECT_TRUE(fresh->meetings().empty());
    EXPECT_TRUE(fresh->people().empty());
    // A failed first load still gives revision 1, so that number does not prove that anything was
    // read.
    EXPECT_EQ(fresh->revision(), 1);
    EXPECT_EQ(storeLog().size(), 1u);
}

TEST_F(ObservableStore, RefreshReadsOnAWorkerAndKeepsTheListsWhenItFails) {
    auto observable = make(false);
    executor.setBackgroundMode(OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate);
    store->write(
        [](Connection& c) { c.run("UPDATE meetings SET title = 'Quiet' WHERE id = 'm1'"); });
    executor.runUntilDone(observable->refresh());
    EXPECT_EQ(observable->meeting("m1")->title, "Quiet");
    EXPECT_EQ(observable->revision(), 2);
    breakDirectory();
    executor.runUntilDone(observable->refresh());
    // A failed refresh leaves the revision alone as well as the lists, so it stays at the 2
    // reached by the good one.
    EXPECT_EQ(observable->revision(), 2);
    EXPECT_EQ(observable->meetings().size(), 2u);
    EXPECT_EQ(storeLog(), std::vector<std::string>{"store access failed: SQLite error 1"});
}

// The date texts are made when the lists are read; once the store follows
// the days, another day (midnight, or a wall clock set to another day) makes
// them again and tells its listeners, and a clock set within the day tells
// nothing. Fri 15 Jan 2027 in UTC: m1 at 06:30 that day, m2 the day before.
TEST_F(ObservableStore, TheDateTextsMoveOnAtMidnightAndWhenTheClockIsSet) {
    // Midnight UTC at the start of that Friday; the offsets below count seconds from it.
    constexpr double friday = 1'799'971'200;
    constexpr double at0630 = 6.5 * 3600;
    for (const auto& [id, start] :
         {std::pair{"m1", friday + at0630}, std::pair{"m2", friday - 86'400 + at0630}}) {
        auto meeting = *store->meeting(id);
        meeting.startedAt = start;
        store->updateMeeting(meeting);
    }
    // Must be set before the store is made, because the first load already writes the date texts.
    // 86,375 is 25 seconds short of a full day.
    clock = friday + 86'375;  // 23:59:35
    auto observable = make();
    observable->followDays();
    executor.runQueued();
    const auto whens = [&] {
        std::vector<std::string> out;
        for (const auto& m : observable->meetings()) out.push_back(m.when);
        return out;
    };
    using Texts = std::vector<std::string>;
    ASSERT_EQ(whens(), (Texts{"Today, 06:30", "Yesterday, 06:30"}));
    topics.clear();
    struct Step {
        const char* what;
        double seconds;  // how far the clock moves
        bool setClock;   // by being set, not by running on
        Texts shown;
        std::vector<Topic> told;
    };
    // The clock runs 23:59:35, 23:59:45, 00:00:00, then 00:00:01 on Saturday, where the texts
    // first move. Two days on is Monday 00:00:01; going back two days, twelve hours and one second
    // gives Friday 12:00:00. Twelve hours later it is exactly midnight and still nothing changes;
    // one more second brings the new day.
    const std::vector<Step> steps = {
        {"set forward within the day", 10, true, {"Today, 06:30", "Yesterday, 06:30"}, {}},
        {"on to midnight itself", 15, false, {"Today, 06:30", "Yesterday, 06:30"}, {}},
        {"a second past midnight",
         1,
         false,
         {"Yesterday, 06:30", "Thu 14 Jan, 06:30"},
         {Topic::meetings, Topic::today}},
        {"set two days on",
         2 * 86'400,
         true,
         {"Fri 15 Jan, 06:30", "Thu 14 Jan, 06:30"},
         {Topic::meetings, Topic::today}},
        {"set back to Friday noon",
         -(2 * 86'400 + 12 * 3600 + 1),
         true,
         {"Today, 06:30", "Yesterday, 06:30"},
         {Topic::meetings, Topic::today}},
        {"the next midnight waits from the clock as set",
         12 * 3600,
         false,
         {"Today, 06:30", "Yesterday, 06:30"},
         {}},
        {"and comes on time",
         1,
         false,
         {"Yesterday, 06:30", "Thu 14 Jan, 06:30"},
         {Topic::meetings, Topic::today}},
    };
    for (const auto& step : steps) {
        // The clock moves before the executor is told, since the store reads the time through it
        // when it is woken.
        clock += step.seconds;
        if (step.setClock) {
            executor.setWallClock();
        } else {
            executor.advance(step.seconds);
        }
        EXPECT_EQ(whens(), step.shown) << step.what;
        EXPECT_EQ(topics, step.told) << step.what;
        // One timer after each step means that a clock set to another time replaces the pending
        // wait and does not add a second one.
        EXPECT_EQ(executor.timerCount(), 1u) << step.what;
        topics.clear();
    }
    observable.reset();
    executor.runQueued();
    EXPECT_EQ(executor.timerCount(), 0u);
}

TEST_F(ObservableStore, DestructionLeavesNoListener) {
    {
        auto observable = make();
        EXPECT_EQ(store->listenerCount(), 1u);
    }
    EXPECT_EQ(store->listenerCount(), 0u);
    // A change announced after the store is gone, followed by a run of the queue, must find
    // nothing that still refers to it.
    store->notify({StoreChange::meetings()});
    executor.runQueued();
}

TEST_F(ObservableStore, PeopleByStoreThenFallbackThenPlaceholder) {
    store->upsertPerson(PersonRecord::make("s7", "s7", std::nullopt, "", 3, VoiceProfile::none));
    store->upsertPerson(PersonRecord::make("p1", "Ann", std::nullopt, "", 2, VoiceProfile::none));
    // The fallback knows p1 too, yet the stored "Ann" wins. For s7, stored with its own id as its
    // name, the fallback's name is shown; s8 is not stored and comes from the fallback, and s9,
    // known to neither, gets the placeholder.
    const auto fallback = [](const std::string& key) -> std::optional<OrvoUI::Model::Person> {
        if (key == "s7" || key == "p1" || key == "s8")
            return OrvoUI::Model::Person{key, "Live " + key, "L", "", 4};
        return std::nullopt;
    };
    auto with = make(false, fallback);
    EXPECT_EQ(with->person("p1").name, "Ann");
    EXPECT_EQ(with->person("s7").name, "Live s7");
    EXPECT_EQ(with->person("s8").name, "Live s8");
    EXPECT_EQ(with->person("s9").name, OrvoStore::placeholderPerson("s9").name);
    auto without = make(false);
    EXPECT_EQ(without->person("s7").name, "s7");
    EXPECT_EQ(without->person("s8").name, OrvoStore::placeholderPerson("s8").name);
}

TEST_F(ObservableStore, AIPermissionCountsRealFlips) {
    auto observable = make(false);
    EXPECT_TRUE(observable->isAIAllowed("m1"));
    EXPECT_FALSE(observable->isAIAllowed("ghost"));
    EXPECT_FALSE(observable->setAIEnabled(true, "ghost"));
    // True although m1 was already allowed: the result does not tell whether anything changed, and
    // the AI revision stays 0.
    EXPECT_TRUE(observable->setAIEnabled(true, "m1"));
    EXPECT_EQ(observable->aiRevision("m1"), 0);
    store->setAIState("m1", AIState::generating);
    topics.clear();
    EXPECT_TRUE(observable->setAIEnabled(false, "m1"));
    EXPECT_EQ(topics, std::vector{Topic::meetings});
    EXPECT_FALSE(observable->isAIAllowed("m1"));
    EXPECT_EQ(observable->meeting("m1")->status, "AI off");
    EXPECT_TRUE(observable->setAIEnabled(true, "m1"));
    EXPECT_TRUE(observable->setAIEnabled(false, "m1"));
    // Off, on and off again make three flips; the earlier call that changed nothing is not
    // counted.
    EXPECT_EQ(observable->aiRevision("m1"), 3);
    EXPECT_EQ(store->meeting("m1")->privacy, PrivacyState::localOnly);
    // Switching the permission changes the privacy and the shown status but leaves the stored AI
    // state as it was, even in the middle of generating.
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::generating);
}

TEST_F(ObservableStore, AWriteRightAfterTheFirstReadIsNotMissed) {
    // The clock is first read once the first snapshot is in: a write made
    // there is in no snapshot, and only the store's announcement brings it.
    bool wrote = false;
    // Built by hand because the clock itself has to make the write, which happens while the
    // constructor is still running.
    auto observable = std::make_unique<PersistentMeetingStore>(
        store, executor, true,
        [&] {
            // The clock is read again later, so the flag limits this to a single write.
            if (!wrote) {
                wrote = true;
                store->setTitle("m1", "Changed meanwhile");
            }
            return clock;
        },
        PersistentMeetingStore::PersonFallback{}, OrvoUI::Model::Calendar{"UTC", "en_GB"});
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(settle([&] { return observable->meeting("m1")->title == "Changed meanwhile"; }));
}

TEST_F(ObservableStore, StoresMadeWhileAnotherThreadWritesAllEndWithTheLastWrite) {
    std::atomic<bool> stop{false};
    // Every store reloads on every write, so the writes are paced and
    // bounded: a writer in a tight loop made the stores' reloads grow with
    // writes times stores and took minutes on a loaded machine.
    std::thread writer([&] {
        for (int n = 0; !stop && n < 400; ++n) {
            store->setTitle("m2", "Title " + std::to_string(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::unique_ptr<PersistentMeetingStore>> observers;
    for (int i = 0; i < 30; ++i) {
        observers.push_back(make());
        // Running the queue between constructions mixes reloads of the earlier stores with first
        // loads of the new ones while the writer is active.
        executor.runQueued();
    }
    stop = true;
    writer.join();
    // Read after the join, so no later write can replace it, however many titles the writer got
    // through.
    const std::string last = store->meeting("m2")->title;
    for (const auto& observer : observers)
        EXPECT_TRUE(settle([&] { return observer->meeting("m2")->title == last; }));
}

TEST_F(ObservableStore, DecliningAHintOfAnUnknownMeetingSaysNotFound) {
    auto observable = make(false);
    const auto revision = observable->revision();
    OrvoUI::Model::SpeakerHint hint;
    hint.pair = {1, 2};
    observable->declineSpeakerHint("ghost", hint);
    EXPECT_EQ(storeLog(), std::vector<std::string>{"store access failed: Not found: meeting"});
    // The revision moves by one even though the decline failed and was logged.
    EXPECT_EQ(observable->revision(), revision + 1);
}

TEST_F(ObservableStore, ListReadsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    // The statements below start threads, and this style runs the death test in a freshly started
    // copy of the program instead of a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto observable = make(false);
    // The death happens in the child process, so `observable` is still usable here for the second
    // check. The join keeps the child waiting until its thread has made the call.
    EXPECT_DEATH(std::thread([&] { (void)observable->meeting("m1"); }).join(),
                 "off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)observable->person("me"); }).join(),
                 "off the main thread");
#endif
}

}  // namespace
}  // namespace OrvoStore::UI
