/*
 * Covers a queue of events held in memory and mirrored to a JSON file by writes that finish later.
 * The file is read on first use; after that memory leads, and changes schedule a rewrite of the
 * whole list. Tests therefore call waitForWrites before checking what was written, and some count
 * writes through the didWrite hook. The queue trims from the oldest end by event count and by
 * bytes. fileWith builds files to load, while ids and fileIDs give the event IDs in memory and on
 * disk, in order.
 */
#include "OrvoAnalytics/AnalyticsQueue.h"

#include "TestSupport.h"

#include "Files/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <future>
#include <nlohmann/json.hpp>

namespace OrvoAnalytics {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::sampleEvent;
using testing::TempDir;

std::string eventJson(const QueuedEvent& event) {
    return nlohmann::ordered_json(event).dump();
}

// The version and the events are pasted in as raw JSON, which lets a test put a broken record or
// another version number in the file.
std::string fileWith(const std::vector<std::string>& events, const std::string& version = "1") {
    std::string out = "{\"version\":" + version + ",\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) out += (i ? "," : "") + events[i];
    return out + "]}";
}

std::vector<std::string> ids(const std::vector<QueuedEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.eventID);
    return out;
}

// If stat fails, the zeroed struct gives mode 0, which matches none of the expected modes.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class AnalyticsQueueTest : public ::testing::Test {
  protected:
    TempDir home;
    fs::path file = home.path() / "share" / "Orvo" / "Analytics" / "queue.json";

    void writeFile(const std::string& text) {
        fs::create_directories(file.parent_path());
        platform::files::writeAtomically(file, text);
    }
    nlohmann::json readFile() { return nlohmann::json::parse(platform::files::readFile(file)); }
    std::vector<std::string> fileIDs() {
        std::vector<std::string> out;
        const auto json = readFile();
        for (const auto& e : json.at("events")) out.push_back(e.at("event_id").get<std::string>());
        return out;
    }
};

TEST_F(AnalyticsQueueTest, ReadsTheFileLazilyOnFirstUseOnly) {
    writeFile(fileWith({eventJson(sampleEvent("old"))}));
    AnalyticsQueue queue(file, 1000, 524288);
    // Nothing read yet: what the file holds at first use is what loads.
    writeFile(fileWith({eventJson(sampleEvent("a")), eventJson(sampleEvent("b"))}));
    EXPECT_EQ(queue.count(), 2u);
    writeFile(fileWith({}));
    EXPECT_EQ(ids(queue.all()), (std::vector<std::string>{"a", "b"}));
    // Loading schedules no write.
    queue.waitForWrites();
    // The file still has the empty list from above; a write after loading would have put a and b
    // back.
    EXPECT_TRUE(fileIDs().empty());
}

TEST_F(AnalyticsQueueTest, RemoveAllBeforeAnyUseDeletesTheFileUnread) {
    LogCapture logs;
    writeFile(fileWith({eventJson(sampleEvent("a")), "{\"broken\":true}"}));
    AnalyticsQueue queue(file, 1000, 524288);
    queue.removeAll();
    queue.waitForWrites();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(file.parent_path()));
    EXPECT_EQ(queue.count(), 0u);
    // Reading it would have reported the broken record.
    EXPECT_TRUE(logs.records().empty());
    // The queue counts as read: a file appearing now is not taken in.
    writeFile(fileWith({eventJson(sampleEvent("late"))}));
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_TRUE(queue.all().empty());
}

TEST_F(AnalyticsQueueTest, AcceptsAnyVersionAndDropsOnlyBadRecords) {
    LogCapture logs;
    const auto good = eventJson(sampleEvent("a"));
    auto missingKey = nlohmann::json::parse(eventJson(sampleEvent("x")));
    missingKey.erase("properties");
    writeFile(fileWith({good, missingKey.dump(), "7", eventJson(sampleEvent("b"))}, "2"));
    AnalyticsQueue queue(file, 1000, 524288);
    EXPECT_EQ(ids(queue.all()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(
        logs.contains(platform::LogLevel::error, "analytics queue: 2 unreadable events dropped"));

    // Here the envelope is wrong, not a record: no version, no events, a version that is a string,
    // no JSON, no object. The whole file is then ignored, even the good event in the first text.
    for (const std::string& bad :
         {std::string("{\"events\":[") + good + "]}", std::string("{\"version\":1}"),
          std::string("{\"version\":\"1\",\"events\":[]}"), std::string("not json"),
          std::string("[]")}) {
        writeFile(bad);
        AnalyticsQueue other(file, 1000, 524288);
        EXPECT_EQ(other.count(), 0u) << bad;
    }
}

TEST_F(AnalyticsQueueTest, TrimsToItsLimitsOldestFirst) {
    // The byte limit is set far out of reach so that the count limit alone decides. append returns
    // the count after trimming, so the 1001st event drops e0 and still gives 1000.
    AnalyticsQueue queue(std::nullopt, 1000, 1 << 30);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(queue.append(sampleEvent("e" + std::to_string(i))), i + 1u);
    EXPECT_EQ(queue.append(sampleEvent("e1000")), 1000u);
    const auto all = queue.all();
    EXPECT_EQ(all.front().eventID, "e1");
    EXPECT_EQ(all.back().eventID, "e1000");

    // A byte limit below one event keeps only the newest, but never none.
    const std::size_t one = AnalyticsQueue::size(sampleEvent("a"));
    AnalyticsQueue small(std::nullopt, 1000, one - 1);
    EXPECT_EQ(small.append(sampleEvent("a")), 1u);
    EXPECT_EQ(small.append(sampleEvent("b")), 1u);
    EXPECT_EQ(ids(small.all()), (std::vector<std::string>{"b"}));

    // The byte limit is inclusive and adds nothing for separators: two events of equal size fit
    // exactly, and the third, making 3 * one, pushes out a.
    AnalyticsQueue two(std::nullopt, 1000, 2 * one);
    for (const char* id : {"a", "b", "c"}) two.append(sampleEvent(id));
    EXPECT_EQ(ids(two.all()), (std::vector<std::string>{"b", "c"}));
}

TEST_F(AnalyticsQueueTest, TrimsALargerFileOnLoadAndWritesItWithTheNextChange) {
    std::vector<std::string> events;
    for (const char* id : {"a", "b", "c", "d"}) events.push_back(eventJson(sampleEvent(id)));
    writeFile(fileWith(events));
    AnalyticsQueue queue(file, 2, 524288);
    // Trimming on load happens in memory alone: a to d shrink to c and d while the file keeps
    // four. Appending e makes three, c goes, and the next write stores d and e.
    EXPECT_EQ(ids(queue.all()), (std::vector<std::string>{"c", "d"}));
    queue.waitForWrites();
    EXPECT_EQ(fileIDs().size(), 4u);
    queue.append(sampleEvent("e"));
    queue.waitForWrites();
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"d", "e"}));
}

TEST_F(AnalyticsQueueTest, ABurstOfChangesCoalescesIntoFewWrites) {
    AnalyticsQueue queue(file, 1000, 524288);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstWrite;
    std::atomic<int> writes{0};
    // fetch_add returns the old value, so only the first write signals and then waits; a second
    // set_value would throw. The time limit ends the wait if the release never comes.
    queue.setDidWriteHook([&] {
        if (writes.fetch_add(1) == 0) {
            firstWrite.set_value();
            // Hold the writer so the burst lands while a write is under way.
            released.wait_for(std::chrono::seconds(30));
        }
    });
    queue.append(sampleEvent("first"));
    ASSERT_EQ(firstWrite.get_future().wait_for(std::chrono::seconds(30)),
              std::future_status::ready);
    for (int i = 0; i < 100; ++i) queue.append(sampleEvent("e" + std::to_string(i)));
    release.set_value();
    queue.waitForWrites();
    // One write for the first event and one for the whole burst: 100 changes made during a write
    // are merged into a single follow-up.
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(fileIDs().size(), 101u);
}

TEST_F(AnalyticsQueueTest, WritesAnOwnerOnlyFileAndFolders) {
    // chmod sets the mode regardless of the umask, which fixes 0755 as the starting point. The
    // folders that the queue creates itself, Orvo and Analytics, get 0700.
    fs::create_directories(home.path() / "share");
    ::chmod((home.path() / "share").c_str(), 0755);
    AnalyticsQueue queue(file, 1000, 524288);
    queue.append(sampleEvent("a"));
    queue.waitForWrites();
    const auto json = readFile();
    EXPECT_EQ(json.at("version"), 1);
    EXPECT_EQ(json.at("events").at(0).get<QueuedEvent>(), sampleEvent("a"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file.parent_path().parent_path()), 0700u);
    EXPECT_EQ(modeOf(home.path() / "share"), 0755u);  // existing folders keep theirs
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(AnalyticsQueueTest, RemovalsRewriteOrDeleteTheFile) {
    AnalyticsQueue queue(file, 1000, 524288);
    std::atomic<int> writes{0};
    queue.setDidWriteHook([&] { ++writes; });
    for (const char* id : {"a", "b", "c"}) queue.append(sampleEvent(id));
    queue.waitForWrites();
    // Appends may merge, so the three can take one to three writes; the later checks count from
    // whatever number was reached.
    const int afterAppends = writes.load();

    queue.remove({});
    queue.waitForWrites();
    EXPECT_EQ(writes.load(), afterAppends);  // an empty set does nothing at all

    queue.remove({"zz"});
    queue.waitForWrites();
    EXPECT_EQ(writes.load(), afterAppends + 1);  // nothing matched, still rewritten

    queue.remove({"b"});
    // peek reads memory, so the removal shows at once, without waiting for the file. It takes from
    // the oldest end, and a limit above the count returns what there is.
    EXPECT_EQ(ids(queue.peek(10)), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(queue.peek(0).empty());
    EXPECT_EQ(ids(queue.peek(1)), (std::vector<std::string>{"a"}));
    queue.waitForWrites();
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"a", "c"}));

    queue.remove({"a", "c"});
    queue.waitForWrites();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(queue.count(), 0u);
}

TEST_F(AnalyticsQueueTest, RemovesEventsPastTheirAge) {
    AnalyticsQueue queue(file, 1000, 524288);
    std::atomic<int> writes{0};
    queue.setDidWriteHook([&] { ++writes; });
    const double cutoff = 1741356309.042;  // 2025-03-07T14:05:09.042Z
    queue.append(sampleEvent("before", "2025-03-07T14:05:09.041Z"));
    queue.append(sampleEvent("at", "2025-03-07T14:05:09.042Z"));
    queue.append(sampleEvent("after", "2025-03-08T00:00:00.000Z"));
    queue.append(sampleEvent("unreadable", "tomorrow"));
    queue.waitForWrites();
    const int before = writes.load();

    // Events strictly older than the cutoff go: 09.041 is 1 ms before it, while 09.042 equals it
    // and stays. A timestamp that can't be parsed counts as expired, so such an event can't stay
    // in the queue for good.
    queue.removeEvents(cutoff);
    EXPECT_EQ(ids(queue.all()), (std::vector<std::string>{"at", "after"}));
    queue.waitForWrites();
    EXPECT_EQ(writes.load(), before + 1);
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"at", "after"}));

    queue.removeEvents(cutoff);  // nothing to remove: no write
    queue.waitForWrites();
    EXPECT_EQ(writes.load(), before + 1);

    // One day later is 2025-03-08T14:05:09.042Z, past both remaining events, so the queue empties
    // and its file is deleted rather than rewritten.
    queue.removeEvents(cutoff + 86400);
    queue.waitForWrites();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AnalyticsQueueTest, AFailedWriteIsLoggedAndRetriedWithTheNextChange) {
    LogCapture logs;
    fs::create_directories(file.parent_path().parent_path());
    // A plain file in place of the Analytics folder makes the save fail; waitForWrites still
    // returns, and the event stays in memory.
    platform::files::writeAtomically(file.parent_path(), "a file where the folder should be");
    AnalyticsQueue queue(file, 1000, 524288);
    queue.append(sampleEvent("a"));
    queue.waitForWrites();
    EXPECT_TRUE(logs.contains(platform::LogLevel::error,
                              "analytics queue not saved: platform::files::FileError"));
    EXPECT_EQ(queue.count(), 1u);

    fs::remove(file.parent_path());
    // A write stores the whole list, so saving b also saves a, which the failed write had left
    // only in memory.
    queue.append(sampleEvent("b"));
    queue.waitForWrites();
    EXPECT_EQ(fileIDs(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AnalyticsQueueTest, WithoutAFileEverythingStaysInMemory) {
    AnalyticsQueue queue(std::nullopt, 1000, 524288);
    queue.append(sampleEvent("a"));
    queue.removeEvents(0);
    queue.remove({"zz"});
    queue.waitForWrites();
    EXPECT_EQ(queue.count(), 1u);
    queue.removeAll();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_FALSE(fs::exists(home.path() / "share"));
}

TEST(AnalyticsQueueLocationTest, DefaultsToTheDataFolder) {
    {
        platform::testing::ScopedVariable dataHome("XDG_DATA_HOME", "/tmp/data-home");
        EXPECT_EQ(AnalyticsQueue::defaultFileURL(),
                  fs::path("/tmp/data-home/Orvo/Analytics/queue.json"));
    }
    // A relative XDG_DATA_HOME is ignored in favour of .local/share under HOME. With HOME gone as
    // well there is no location, and a queue given no file keeps its events in memory.
    platform::testing::ScopedVariable relative("XDG_DATA_HOME", "relative");
    platform::testing::ScopedVariable home("HOME", "/tmp/home");
    EXPECT_EQ(AnalyticsQueue::defaultFileURL(),
              fs::path("/tmp/home/.local/share/Orvo/Analytics/queue.json"));
    platform::testing::ScopedVariable noHome("HOME", std::nullopt);
    EXPECT_EQ(AnalyticsQueue::defaultFileURL(), std::nullopt);
}

}  // namespace
}  // namespace OrvoAnalytics
