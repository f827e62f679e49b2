#pragma once
// A small real library (two finished, AI-allowed meetings) under the
// observable store on the manual executor, with the store's log lines and
// the signals it emits collected.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "testing/Command.h"
#include "testing/Deadline.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoStore::UI {

// Reaches the store's private state where a test must build what the
// database cannot hold.
struct PersistentMeetingStoreTestPeer {
    static void apply(PersistentMeetingStore& store, const Snapshot& snapshot) {
        store.apply(snapshot);
    }
};

class ObservableStore : public ::testing::Test {
  public:
    using Topic = PersistentMeetingStore::Topic;

    void SetUp() override {
        store = std::make_shared<OrvoStore>(folder.path() / "library", [this] { return clock; });
        for (const auto* id : {"m1", "m2"}) {
            MeetingRecord m;
            m.id = id;
            m.title = std::string("Title ") + id;
            m.startedAt = clock - 3600;
            m.lifecycle = MeetingLifecycle::finished;
            m.privacy = PrivacyState::cloudAllowed;
            store->createMeeting(m);
        }
    }

    std::unique_ptr<PersistentMeetingStore> make(bool observe = true,
                                                 PersistentMeetingStore::PersonFallback f = {}) {
        auto made = std::make_unique<PersistentMeetingStore>(
            store, executor, observe, [this] { return clock; }, std::move(f),
            OrvoUI::Model::Calendar{"UTC", "en_GB"});
        QObject::connect(made.get(), &PersistentMeetingStore::changed,
                         [this](Topic t) { topics.push_back(t); });
        return made;
    }

    // Runs posted work until `done`.
    bool settle(const std::function<bool()>& done) {
        return platform::testing::eventually([&] {
            executor.runQueued();
            return done();
        });
    }

    // The store's error lines since the last call.
    std::vector<std::string> storeLog() {
        auto all = errors();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(logsTaken),
                                       all.end());
        logsTaken = all.size();
        return fresh;
    }
    bool logged() { return errors().size() > logsTaken; }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& r : logs.records())
            if (r.category == "store" && r.level == platform::LogLevel::error)
                out.push_back(r.message);
        return out;
    }

    // `seconds` of tone as the meeting's microphone track.
    void addTone(const std::string& meetingID, int seconds) {
        const auto folder = store->audioDirectory(meetingID);
        ASSERT_EQ(
            platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                                           "sine=frequency=440:duration=" + std::to_string(seconds),
                                           "-ac", "1", (folder / "mic-me.wav").string()}),
            0);
        store->registerAudio(meetingID, Track::me, folder / "mic-me.wav", std::nullopt, seconds);
    }

    // Reads and writes of the table then fail with "no such table".
    void hide(const std::string& table) {
        store->write([&](Connection& c) { c.run("ALTER TABLE " + table + " RENAME TO hidden"); });
    }
    void breakDirectory() { hide("meeting_participants"); }

    platform::testing::LogCapture logs{platform::LogLevel::info};
    std::size_t logsTaken = 0;
    platform::testing::TemporaryFolder folder{"orvo-observable"};
    double clock = 1'800'000'000;
    std::shared_ptr<OrvoStore> store;
    OrvoRuntime::ManualMainExecutor executor;
    std::vector<Topic> topics;
};

}  // namespace OrvoStore::UI
