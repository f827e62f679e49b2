/*
 * Exercises the store against real files in fresh folders: opening and migrating a library,
 * transactions on the writer and the reader, changes announced to listeners, and checkpoints of
 * the write-ahead log. Tests on the fixture share its `store` and `clock`, while the plain ones
 * make a store themselves because the state of the folder before opening matters. Writing and
 * announcing are separate steps here, so a test that wants a change on a stream calls `notify`
 * itself. A stream keeps what was announced until it is taken, which lets many stream checks
 * notify first and read afterwards on a single thread.
 */
#include "OrvoStore/OrvoStore.h"

#include "Files/Files.h"

#include "FileMode.h"
#include "StoreFixture.h"
#include "testing/Deadline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace OrvoStore {
namespace {

using test::modeOf;

// One time serves as start, creation and update. Inserting the same id twice raises StoreError,
// which the rollback test uses as its constraint failure.
void insertMeeting(Connection& c, const std::string& id, double at = 1) {
    c.run(
        "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, ?, ?, ?, "
        "?)",
        {id, "Meeting " + id, at, at, at});
}

class OrvoStoreTest : public test::StoreTest {};

}  // namespace

TEST(OrvoStoreOpen, EmptyFolderIsLaidOutMigratedAndSeeded) {
    // Set up before the store is made, since the migration is logged while it opens.
    test::LogCapture logs;
    const auto root = test::freshDir("stores", "open-empty") / "Library";
    // Under this mask a folder asked for with the usual 0777 comes out 0755 and a file asked for
    // with 0666 comes out 0644, so the private modes below must be the store's own doing. The mask
    // belongs to the whole process, so the old one is put back after the block.
    const mode_t old = ::umask(022);
    {
        // The store takes its time from this function; the fixed 1234.5 comes back as both times
        // of the seeded person.
        OrvoStore store(root, [] { return 1234.5; });
        EXPECT_EQ(store.databaseURL(), root / "orvo.sqlite");
        EXPECT_EQ(store.audioRoot(), root / "Audio");
        EXPECT_EQ(store.schemaVersion(), 19);
        for (const fs::path& folder : {root, root / "Audio", root / "Trash"})
            EXPECT_EQ(modeOf(folder), 0700u) << folder;
        // SQLite normally removes the -wal and -shm files when the last connection closes, so the
        // modes are read while the store is still open.
        for (const char* file : {"orvo.sqlite", "orvo.sqlite-wal", "orvo.sqlite-shm"})
            EXPECT_EQ(modeOf(root / file), 0600u) << file;

        struct Person {
            std::string id, name, initials, role, voice;
            std::int64_t slot;
            double created, updated;
        };
        const auto people = store.read([](Connection& c) {
            return c.query(
                "SELECT id, name, initials, role, voice_profile, slot, created_at, "
                "updated_at FROM people",
                {}, [](const Row& r) {
                    return Person{r.text(0), r.text(1), r.text(2),    r.text(3),
                                  r.text(4), r.int_(5), r.double_(6), r.double_(7)};
                });
        });
        ASSERT_EQ(people.size(), 1u);
        EXPECT_EQ(people[0].id, "me");
        EXPECT_EQ(people[0].name, "Me");
        EXPECT_EQ(people[0].initials, "ME");
        EXPECT_EQ(people[0].role, "");
        EXPECT_EQ(people[0].voice, "No profile");
        EXPECT_EQ(people[0].slot, 0);
        EXPECT_EQ(people[0].created, 1234.5);
        EXPECT_EQ(people[0].updated, 1234.5);
    }
    ::umask(old);
    // The climb through all versions is logged as one message, from 0 straight to 19.
    EXPECT_EQ(logs.messages("store"), std::vector<std::string>{"schema migrated v0 → v19"});
}

TEST(OrvoStoreOpen, LooseExistingPermissionsAreTightened) {
    const auto root = test::freshDir("stores", "tighten");
    { OrvoStore store(root); }
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "orvo.sqlite").c_str(), 0644);
    // Both modes were loosened while no store was open, so it is opening an existing library, not
    // making one, that must set them again.
    OrvoStore store(root);
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(root / "orvo.sqlite"), 0600u);
}

TEST(OrvoStoreOpen, FolderThatCannotBeMadeThrows) {
    const auto base = test::freshDir("stores", "blocked");
    fs::create_directories(base);
    // A plain file stands where a parent folder is needed, so making the library below it fails
    // whatever rights the user has.
    platform::files::writeAtomically(base / "file", "x");
    EXPECT_THROW(OrvoStore(base / "file" / "Library"), platform::files::FileError);
}

TEST(OrvoStoreOpen, NewerLibraryIsRefusedAndLeftUntouched) {
    const auto root = test::freshDir("stores", "newer");
    { OrvoStore store(root); }
    {
        Connection c((root / "orvo.sqlite").string(), false);
        // Version 20 is one past the 19 the store knows. The truncating checkpoint moves the
        // change out of the log into orvo.sqlite, so the bytes read next already hold it.
        c.execute("PRAGMA user_version = 20; PRAGMA wal_checkpoint(TRUNCATE);");
    }
    const auto before = platform::files::readFile(root / "orvo.sqlite");
    // Nor are its folders made, or any mode changed.
    fs::remove_all(root / "Audio");
    fs::remove_all(root / "Trash");
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "orvo.sqlite").c_str(), 0644);
    // With the folders gone and the modes loose, an open that began its layout before looking at
    // the version would leave traces here.
    try {
        OrvoStore store(root);
        FAIL() << "a newer library must not open";
    } catch (const StoreError& error) {
        // The version found comes first, then the newest one supported.
        EXPECT_EQ(error, StoreError::newerSchema(20, 19));
    }
    EXPECT_EQ(platform::files::readFile(root / "orvo.sqlite"), before);
    EXPECT_FALSE(fs::exists(root / "Audio"));
    EXPECT_FALSE(fs::exists(root / "Trash"));
    EXPECT_EQ(modeOf(root), 0755u);
    EXPECT_EQ(modeOf(root / "orvo.sqlite"), 0644u);
}

TEST(OrvoStoreOpen, DefaultRootFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setting the variable may invalidate what getenv returned. Afterwards
    // the pointer only tells whether the variable was set at all.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/tmp/orvo-data", 1);
    EXPECT_EQ(OrvoStore::defaultRoot(), fs::path("/tmp/orvo-data/Orvo"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative value counts as if the variable were not set, as the XDG rules ask, so the folder
    // under HOME is used.
    EXPECT_EQ(OrvoStore::defaultRoot(),
              fs::path(std::getenv("HOME")) / ".local" / "share" / "Orvo");
    if (saved) {
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(OrvoStoreTest, ReopeningLogsNoMigrationAndKeepsTheRenamedMe) {
    store->write([](Connection& c) { c.run("UPDATE people SET name = 'Linh' WHERE id = 'me'"); });
    test::LogCapture logs;
    // Moved on so that a person seeded again on reopening would carry a later time than the
    // 1700000000 looked for below.
    clock += 100;
    reopen();
    EXPECT_TRUE(logs.messages("store").empty());
    EXPECT_EQ(count("SELECT count(*) FROM people WHERE name = 'Linh' AND created_at = 1700000000"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM people"), 1);
}

TEST_F(OrvoStoreTest, ThrowingWriteLeavesNoTraceAndAnnouncesNothing) {
    auto stream = store->changes();
    // The body's own exception comes out of `write`, and both rows inserted before it are gone.
    EXPECT_THROW(store->write([](Connection& c) {
        insertMeeting(c, "m1");
        insertMeeting(c, "m2");
        throw std::runtime_error("interrupted");
    }),
                 std::runtime_error);
    EXPECT_EQ(count("SELECT count(*) FROM meetings"), 0);
    EXPECT_EQ(stream->pending(), 0u);
    // A constraint failure rolls back the rows before it as well.
    EXPECT_THROW(store->write([](Connection& c) {
        insertMeeting(c, "m1");
        insertMeeting(c, "m1");
    }),
                 StoreError);
    EXPECT_EQ(count("SELECT count(*) FROM meetings"), 0);
    // The writer is usable afterwards.
    store->write([](Connection& c) { insertMeeting(c, "m3"); });
    EXPECT_EQ(count("SELECT count(*) FROM meetings"), 1);
}

TEST_F(OrvoStoreTest, WriteReturnsTheBodysValue) {
    const auto rowid = store->write([](Connection& c) {
        insertMeeting(c, "m1");
        c.run(
            "INSERT INTO audio_files (meeting_id, track, relative_path, created_at) VALUES ('m1', "
            "'me', 'a', 1)");
        // SQLite keeps this value per connection, so it is read inside the body, right after the
        // insert it belongs to. The audio file is the first row of its table, hence 1.
        return c.lastInsertRowID();
    });
    EXPECT_EQ(rowid, 1);
}

TEST_F(OrvoStoreTest, ReaderRefusesEveryWrite) {
    store->write([](Connection& c) { insertMeeting(c, "m1"); });
    // Rows added, changed and deleted, and a change of the schema: the refusal does not depend on
    // the kind of statement.
    for (const std::string sql :
         {"INSERT INTO folders (id, name, created_at, updated_at) VALUES ('f', 'F', 1, 1)",
          "UPDATE meetings SET title = 'x'", "DELETE FROM meetings", "CREATE TABLE scratch (x)"}) {
        try {
            store->read([&](Connection& c) { c.run(sql); });
            ADD_FAILURE() << "reader accepted: " << sql;
        } catch (const StoreError& error) {
            // Extended result codes keep the primary code in their low byte, so the mask accepts
            // every variant of the read-only error.
            EXPECT_EQ(error.code() & 0xff, 8 /* SQLITE_READONLY */) << sql;
        }
    }
    EXPECT_EQ(count("SELECT count(*) FROM meetings WHERE title = 'Meeting m1'"), 1);
}

TEST_F(OrvoStoreTest, ReadsSeeOnlyCommittedDataWithoutWaitingForTheWriter) {
    // `inserted` tells that the writer is inside its transaction with the row in place; `release`
    // lets it commit. The read happens between the two.
    std::promise<void> inserted, release;
    auto released = release.get_future().share();
    auto writer = std::async(std::launch::async, [&] {
        store->write([&](Connection& c) {
            insertMeeting(c, "m1");
            inserted.set_value();
            // The limit matters when an assertion below returns early: the future made by
            // std::async waits for its thread when destroyed, and without a limit that thread
            // would wait for a release that no longer comes.
            released.wait_for(10s);
        });
    });
    ASSERT_EQ(inserted.get_future().wait_for(10s), std::future_status::ready);
    auto reading =
        std::async(std::launch::async, [&] { return count("SELECT count(*) FROM meetings"); });
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready) << "read waited for the writer";
    // The row is inserted but not committed, so the reader still counts none.
    EXPECT_EQ(reading.get(), 0);
    release.set_value();
    ASSERT_EQ(writer.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(count("SELECT count(*) FROM meetings"), 1);
}

TEST_F(OrvoStoreTest, NotifyDeliversInOrderToEveryStream) {
    auto a = store->changes();
    auto b = store->changes();
    store->notify({StoreChange::transcript("m1"), StoreChange::meetings()});
    for (auto* s : {a.get(), b.get()}) {
        EXPECT_EQ(s->tryNext(), StoreChange::transcript("m1"));
        EXPECT_EQ(s->tryNext(), StoreChange::meetings());
        EXPECT_EQ(s->tryNext(), std::nullopt);
    }
    // A stream made later does not see earlier changes.
    auto c = store->changes();
    // A stream starts empty and receives what is announced from its making on.
    EXPECT_EQ(c->tryNext(), std::nullopt);
}

TEST_F(OrvoStoreTest, ChangesAnnouncedByTheListenersOwnThreadInItsScopeAreMarkedOwn) {
    auto stream = store->changes();
    auto other = store->changes();
    {
        // A change is own when two things hold: the thread that made the scope announces it, and
        // the stream is the one the scope names. So m1 is own, m2 is not although the scope is
        // alive, and m3 comes after its end.
        ChangeStream::OwnWrites own(stream.get());
        store->notify({StoreChange::transcript("m1")});
        // Joined inside the scope, so that only the thread, not the time, sets this change apart.
        std::thread([&] { store->notify({StoreChange::marks("m2")}); }).join();
    }
    store->notify({StoreChange::summary("m3")});
    // Changes are already waiting, so this returns at once; it takes none of them, as the full
    // list below shows.
    EXPECT_TRUE(stream->waitForChange());
    const auto taken = [](ChangeStream& s) {
        std::vector<std::pair<StoreChange, bool>> out;
        while (auto d = s.tryNextDelivered()) out.emplace_back(d->change, d->own);
        return out;
    };
    using Marked = std::vector<std::pair<StoreChange, bool>>;
    EXPECT_EQ(taken(*stream), (Marked{{StoreChange::transcript("m1"), true},
                                      {StoreChange::marks("m2"), false},
                                      {StoreChange::summary("m3"), false}}));
    // Another listener's stream is not the scope's.
    EXPECT_EQ(taken(*other), (Marked{{StoreChange::transcript("m1"), false},
                                     {StoreChange::marks("m2"), false},
                                     {StoreChange::summary("m3"), false}}));
}

// Every change announced while one outermost scope lives carries that
// scope's serial, a nested scope's too; the next scope's is another.
TEST_F(OrvoStoreTest, OwnChangesCarryTheSerialOfTheirOutermostScope) {
    auto stream = store->changes();
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    {
        ChangeStream::OwnWrites own(stream.get());
        first = own.serial();
        store->notify({StoreChange::transcript("m1")});
        {
            ChangeStream::OwnWrites nested(stream.get());
            // A nested scope opens no new group: it reports the serial of the one around it.
            EXPECT_EQ(nested.serial(), first);
            store->notify({StoreChange::marks("m1")});
        }
    }
    store->notify({StoreChange::summary("m2")});
    {
        ChangeStream::OwnWrites own(stream.get());
        second = own.serial();
        store->notify({StoreChange::audio("m3")});
    }
    // Zero stands for no scope, so a real serial has to differ from it.
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    std::vector<std::uint64_t> writes;
    while (auto d = stream->tryNextDelivered()) writes.push_back(d->write);
    // In the order announced: the outer scope, the nested one with the same serial, the change
    // outside any scope with 0, then the second scope.
    EXPECT_EQ(writes, (std::vector<std::uint64_t>{first, first, 0, second}));
    // A scope for no stream is allowed and has no serial.
    EXPECT_EQ(ChangeStream::OwnWrites(nullptr).serial(), 0u);
}

TEST_F(OrvoStoreTest, SlowListenerIsToldToReloadInsteadOfLosingChanges) {
    auto stream = store->changes();
    for (int i = 0; i < 256; ++i) store->notify({StoreChange::transcript("m" + std::to_string(i))});
    EXPECT_EQ(stream->pending(), 256u);
    EXPECT_EQ(stream->tryNext(), StoreChange::transcript("m0"));
    // A stream holds 256 changes. Taking one left 255, so "x" fits and fills it again. The "y"
    // that follows is one too many: the whole backlog, "y" included, collapses into a single
    // `all`, and `people` from the same call queues behind it.
    store->notify({StoreChange::marks("x")});
    EXPECT_EQ(stream->pending(), 256u);
    store->notify({StoreChange::marks("y"), StoreChange::people()});
    // The backlog became one `all`; what came after it follows.
    EXPECT_EQ(stream->tryNext(), StoreChange::all());
    EXPECT_EQ(stream->tryNext(), StoreChange::people());
    EXPECT_EQ(stream->tryNext(), std::nullopt);
}

TEST_F(OrvoStoreTest, EndingAStreamForgetsItsListener) {
    auto a = store->changes();
    auto b = store->changes();
    EXPECT_EQ(store->listenerCount(), 2u);
    // Finishing takes the listener off the store's list at once, while the stream object lives on
    // and can still be asked.
    a->finish();
    EXPECT_EQ(store->listenerCount(), 1u);
    store->notify({StoreChange::folders()});
    EXPECT_EQ(a->tryNext(), std::nullopt);
    EXPECT_EQ(a->next(), std::nullopt) << "a finished stream does not block";
    // Destroying a stream that was not finished removes its listener as well.
    b.reset();
    EXPECT_EQ(store->listenerCount(), 0u);
    store->notify({StoreChange::folders()});  // nobody listening
}

TEST_F(OrvoStoreTest, BlockedListenerWakesForChangesStopAndStoreEnd) {
    auto stream = store->changes();
    auto waiting = std::async(std::launch::async, [&] { return stream->next(); });
    // This may run before or after the other thread starts to wait. Both orders give the same
    // result, because the change is kept until taken.
    store->notify({StoreChange::glossary()});
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), StoreChange::glossary());

    std::stop_source stop;
    auto stopped = std::async(std::launch::async, [&] { return stream->next(stop.get_token()); });
    // A stop ends this one wait with no value but does not finish the stream, which takes further
    // changes below.
    stop.request_stop();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(stopped.get(), std::nullopt);

    store->notify({StoreChange::knowledge()});
    auto ending = std::async(std::launch::async, [&] {
        auto first = stream->next();
        auto second = stream->next();
        return std::make_pair(first, second);
    });
    // Only makes it likelier that the listener already waits when the store goes. Whichever comes
    // first, the change announced before the end is still delivered, and the next call then
    // reports the end.
    std::this_thread::yield();
    store.reset();
    ASSERT_EQ(ending.wait_for(10s), std::future_status::ready) << "listener hung after store end";
    const auto [first, second] = ending.get();
    EXPECT_EQ(first, StoreChange::knowledge());
    EXPECT_EQ(second, std::nullopt);
}

TEST_F(OrvoStoreTest, CheckpointRunsWhileAReadIsOpen) {
    store->write([](Connection& c) { insertMeeting(c, "m1"); });
    const bool ran = store->read([&](Connection& c) {
        // The query makes sure that the read has its snapshot before the checkpoint is asked for
        // from inside the same read.
        c.scalarInt("SELECT count(*) FROM meetings");
        return store->checkpoint();
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(store->checkpoint());
}

// Commits leave the write-ahead log to the upkeep, which copies it into the
// database on its own thread; held up, it leaves that to the committing
// writer at the writer's bound. Either way the log keeps its size, and
// every commit is in the files a crash would leave.
TEST_F(OrvoStoreTest, LogIsCheckpointedOffTheWriterAndStaysBounded) {
    // Closed, the store copied the log whole: it starts empty.
    reopen();
    constexpr int upkeepPages = 20;
    constexpr int writerPages = 80;
    constexpr int blobsPerWrite = 25;  // a page each, so one write passes the upkeep's mark
    constexpr int writePages = blobsPerWrite + 4;  // with the tree above them
    // A write puts at least 25 pages into the log: past the upkeep's mark of 20, yet well below
    // the writer's 80. While the upkeep keeps pace, the writer therefore has no cause to
    // checkpoint.
    store->setLogCheckpoints({.upkeepPages = upkeepPages, .writerPages = writerPages});
    const auto pageSize = count("PRAGMA page_size");
    const fs::path database = store->databaseURL();
    const fs::path log = database.string() + "-wal";
    const auto logPages = [&] {
        std::error_code ec;
        const auto bytes = fs::file_size(log, ec);
        // The log is a 32-byte header followed by frames of a 24-byte header and a page each. With
        // pages of 4096 bytes, 29 frames take 32 + 29 * 4120 = 119512 bytes. A size that cannot be
        // read counts as 0 pages.
        return ec ? 0 : static_cast<std::int64_t>((bytes - 32) / (pageSize + 24));
    };

    struct Checkpoint {
        OrvoStore::Checkpointer by;
        std::thread::id thread;
        bool complete;
    };
    // Guards `checkpoints` and `holdUpkeep`, which the test's thread and the upkeep's thread
    // share.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Checkpoint> checkpoints;
    bool holdUpkeep = false;
    // The trace is called with no result before a checkpoint starts, and again with whether it was
    // complete once it has ended.
    store->traceCheckpoints([&](OrvoStore::Checkpointer by, std::optional<bool> complete) {
        std::unique_lock lock(mutex);
        if (complete) {
            checkpoints.push_back({by, std::this_thread::get_id(), *complete});
            return;
        }
        // Held before it starts, the upkeep holds up nothing of the writer's.
        changed.wait(lock, [&] { return !holdUpkeep || by != OrvoStore::Checkpointer::upkeep; });
    });
    // Whatever fails below, the upkeep is let go and the store closed
    // before what the trace uses goes.
    struct Release {
        std::unique_ptr<OrvoStore>& store;
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& hold;
        // The order counts: the trace is taken off, then a waiting upkeep is let go, and the store
        // is closed last. The guard is declared after the mutex, the condition and the list, so it
        // is destroyed before them.
        ~Release() {
            store->traceCheckpoints({});
            {
                std::lock_guard lock(mutex);
                hold = false;
            }
            changed.notify_all();
            store.reset();
        }
    } release{store, mutex, changed, holdUpkeep};
    const auto checkpointsBy = [&](OrvoStore::Checkpointer by) {
        // Gives a copy made under the lock, so callers can go through it while the upkeep adds
        // more.
        std::lock_guard lock(mutex);
        std::vector<Checkpoint> out;
        for (const auto& checkpoint : checkpoints)
            if (checkpoint.by == by) out.push_back(checkpoint);
        return out;
    };

    exec("CREATE TABLE filler (data BLOB)");
    std::int64_t written = 0;
    const auto fill = [&] {
        store->write([&](Connection& c) {
            for (int i = 0; i < blobsPerWrite; ++i)
                c.run("INSERT INTO filler VALUES (randomblob(3000))");
        });
        written += blobsPerWrite;
    };

    constexpr std::size_t rounds = 10;
    for (std::size_t round = 0; round < rounds; ++round) {
        fill();
        // Waiting for the upkeep after each write keeps rounds from running together: round 0
        // waits for the first result, round 9 for the tenth. That is why the exact count can be
        // checked below.
        ASSERT_TRUE(platform::testing::eventually([&] {
            return checkpointsBy(OrvoStore::Checkpointer::upkeep).size() > round;
        })) << "round "
            << round;
    }
    EXPECT_TRUE(checkpointsBy(OrvoStore::Checkpointer::writer).empty());
    const auto upkeep = checkpointsBy(OrvoStore::Checkpointer::upkeep);
    ASSERT_EQ(upkeep.size(), rounds);
    for (const auto& checkpoint : upkeep) {
        EXPECT_NE(checkpoint.thread, std::this_thread::get_id());
        EXPECT_TRUE(checkpoint.complete);
    }
    // Each write started the log afresh after the upkeep's checkpoint, so
    // its file never grew past the first write and the table's creation.
    EXPECT_LE(logPages(), 2 * writePages) << "of " << written << " pages written";

    {
        std::lock_guard lock(mutex);
        // From now on the upkeep stops in the trace before its next checkpoint, and the log grows
        // until the writer steps in.
        holdUpkeep = true;
    }
    for (int round = 0; round < 20; ++round) fill();
    const auto writer = checkpointsBy(OrvoStore::Checkpointer::writer);
    // At 25 pages or more a write, the log reaches 80 by the fourth, so twenty writes call for
    // about five checkpoints; four leaves some room.
    EXPECT_GE(writer.size(), 4u);
    for (const auto& checkpoint : writer) {
        EXPECT_EQ(checkpoint.thread, std::this_thread::get_id());
        EXPECT_TRUE(checkpoint.complete);
    }
    // The writer checkpoints after a commit, so the log can pass the bound of 80 by the one write
    // that reached it: 80 + 29 = 109 pages.
    EXPECT_LE(logPages(), writerPages + writePages) << "of " << written << " pages written";

    // The files as a crash would leave them hold every write.
    const auto crashed = test::freshDir("stores", test::currentTestName() + "-crashed");
    fs::create_directories(crashed);
    // Copied while the store is open, before closing could fold the log in. With the upkeep held
    // and no write running, the two files belong together. The -shm file is left out, since SQLite
    // rebuilds that index from the log.
    fs::copy_file(database, crashed / "orvo.sqlite");
    fs::copy_file(log, crashed / "orvo.sqlite-wal");
    Connection copy((crashed / "orvo.sqlite").string(), true);
    // Ten rounds and then twenty, at 25 rows each, make 750.
    EXPECT_EQ(copy.scalarInt("SELECT count(*) FROM filler"), written);
}

TEST_F(OrvoStoreTest, ReadRethrowsAndEndsItsTransaction) {
    EXPECT_THROW(store->read([](Connection& c) { c.run("SELECT * FROM no_such_table"); }),
                 StoreError);
    // A read left open would pin the old snapshot; this one sees the write.
    store->write([](Connection& c) { insertMeeting(c, "m1"); });
    EXPECT_EQ(count("SELECT count(*) FROM meetings"), 1);
}

TEST(StoreChangeValue, EqualityAndHashFollowCaseAndMeeting) {
    EXPECT_EQ(StoreChange::transcript("a"), StoreChange::transcript("a"));
    EXPECT_NE(StoreChange::transcript("a"), StoreChange::transcript("b"));
    EXPECT_NE(StoreChange::transcript("a"), StoreChange::summary("a"));
    // A change of the meetings is told apart by the meetings it names.
    EXPECT_EQ(StoreChange::meetings({"a"}), StoreChange::meetings({"a"}));
    EXPECT_NE(StoreChange::meetings({"a"}), StoreChange::meetings({"b"}));
    // An empty list of meetings is a value of its own, different from giving no list.
    EXPECT_NE(StoreChange::meetings({}), StoreChange::meetings());
    std::unordered_set<StoreChange> set{StoreChange::meetings(),      StoreChange::meetings(),
                                        StoreChange::meetings({"a"}), StoreChange::meetings({"a"}),
                                        StoreChange::audio("a"),      StoreChange::audio("a"),
                                        StoreChange::audio("b")};
    // Seven values go in and four stay: `meetings` without a list, `meetings` with "a", and
    // `audio` for "a" and for "b". Equal values fold together only if their hashes agree too.
    EXPECT_EQ(set.size(), 4u);
}

using OrvoStoreDeathTest = OrvoStoreTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is what the alias
// is for.
TEST_F(OrvoStoreDeathTest, NestedWriteIsAProgrammingError) {
    // The store runs a thread of its own, and a plain fork would carry only the calling thread
    // into the child. This style starts the test program again for the child instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process ends with the message, so a body cannot catch the mistake and carry on as it
    // could with a StoreError.
    EXPECT_DEATH(store->write([&](Connection&) { store->write([](Connection&) {}); }),
                 "nested write");
}

}  // namespace OrvoStore
