// A recorder killed at random points of a recording, a bounded number of
// times, on one real library: after each kill the library opens whole, and
// recovery finishes every meeting left recording with what its last
// completed writes held.

#include "ObservableFixture.h"

#include "Process/ChildProcess.h"

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace OrvoStore::UI {
namespace {

struct Written {
    int savedLines = 0, savedDuration = -1;  // the last completed save
    int nextLines = 0, nextDuration = -1;    // a step begun after it
};

// Runs the helper until it has reported `markers` lines, then kills it.
std::map<std::string, Written> recordAndKill(const std::filesystem::path& root, int markers,
                                             int extraMicroseconds) {
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::string> lines;
    bool ended = false;
    platform::process::OutputHandlers handlers;
    handlers.line = [&](std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
        ready.notify_all();
    };
    handlers.end = [&](std::optional<int>) {
        std::lock_guard lock(mutex);
        ended = true;
        ready.notify_all();
    };
    auto child = platform::process::ChildProcess::launch(
        {ORVO_LIVE_RECORDING_HELPER, {root.string()}, {"PATH=/usr/bin:/bin"}}, handlers);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(ready.wait_for(lock, std::chrono::seconds(60),
                                   [&] { return static_cast<int>(lines.size()) >= markers; }));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicroseconds));
    child->kill();
    // What the helper printed before it died may still be in the pipe, and
    // letting go of the child stops the reading: a report not read yet
    // would count a completed write as never made.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(ready.wait_for(lock, std::chrono::seconds(60), [&] { return ended; }));
    lock.unlock();
    EXPECT_TRUE(platform::testing::eventually([&] { return !child->isRunning(); }));
    child.reset();

    std::map<std::string, Written> written;
    lock.lock();
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string kind, id;
        int count = 0, duration = 0;
        in >> kind >> id >> count >> duration;
        auto& w = written[id];
        if (kind == "step") {
            w.nextLines = count;
            w.nextDuration = duration;
        } else if (kind == "saved") {
            w = {count, duration, count, duration};
        }
    }
    return written;
}

TEST(LiveRecordingCrash, RecoveryFinishesWhatTheLastCompletedWritesHeld) {
    platform::testing::TemporaryFolder folder{"orvo-live-crash"};
    const auto root = folder.path() / "library";
    const auto seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const auto written = recordAndKill(root, std::uniform_int_distribution(1, 120)(random),
                                           std::uniform_int_distribution(0, 3000)(random));

        auto store = std::make_shared<OrvoStore>(root);
        const auto check = store->read([](Connection& c) {
            return c.query("PRAGMA integrity_check", {}, [](const Row& r) { return r.text(0); });
        });
        EXPECT_EQ(check, std::vector<std::string>{"ok"});
        const auto left = store->unfinishedMeetings();
        // The kill left every recording it cut named for the next launch.
        std::set<std::string> marked;
        std::ifstream marker(root / PersistentMeetingStore::liveMarkerName);
        for (std::string line; std::getline(marker, line);) marked.insert(line);
        for (const auto& meeting : left) EXPECT_TRUE(marked.contains(meeting.id)) << meeting.id;
        OrvoRuntime::ManualMainExecutor executor;
        PersistentMeetingStore recorder(store, executor, false);
        EXPECT_EQ(recorder.recoverInterruptedRecordings(), static_cast<int>(left.size()));
        EXPECT_TRUE(store->unfinishedMeetings().empty());

        for (const auto& [id, w] : written) {
            SCOPED_TRACE(id);
            const auto meeting = store->meeting(id);
            ASSERT_TRUE(meeting);
            EXPECT_EQ(meeting->lifecycle, MeetingLifecycle::finished);
            // The step after the last completed save may have committed its
            // sync, its duration, both or neither before the kill.
            const auto stored = store->lines(id);
            const auto count = static_cast<int>(stored.size());
            EXPECT_TRUE(count == w.savedLines || count == w.nextLines) << count;
            const auto duration = static_cast<int>(meeting->durationSeconds);
            EXPECT_TRUE(duration == std::max(w.savedDuration, 0) || duration == w.nextDuration)
                << duration;
            std::set<std::string> ids;
            for (std::size_t i = 0; i < stored.size(); ++i) {
                EXPECT_EQ(stored[i].seq, static_cast<std::int64_t>(i));
                ids.insert(stored[i].text);
            }
            EXPECT_EQ(ids.size(), stored.size());
            const auto audio = store->audioFiles(id, false);
            ASSERT_EQ(audio.size(), 1u);
            EXPECT_EQ(audio[0].relativePath, id + "/mic-me.m4a");
        }
    }
}

}  // namespace
}  // namespace OrvoStore::UI
