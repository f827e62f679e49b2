// A recording saved into a library whose disk fills: the first failed write
// is kept for the session with a few words that say why, and the finish
// names every line it was given that the library does not hold.

#include "ObservableFixture.h"

#include "testing/SmallFileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace OrvoStore::UI {
namespace {

using OrvoUI::Model::TranscriptLine;

std::vector<TranscriptLine> diskFullLines(int count) {
    std::vector<TranscriptLine> out;
    for (int n = 1; n <= count; ++n) {
        TranscriptLine line{fmt::format("L{}", n), fmt::format("00:00:{:02}", n % 60), "me",
                            LineLanguage::en, fmt::format("Line {} ", n) + std::string(2000, 'w')};
        line.startSeconds = n;
        line.endSeconds = n + 0.5;
        out.push_back(std::move(line));
    }
    return out;
}

class LiveRecordingOnAFullDisk : public ObservableStore {
  public:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.problem();
        store = std::make_shared<OrvoStore>(disk.path() / "library", [this] { return clock; });
        observable = make(false);
        id = observable->beginLiveMeeting("Standup", true).value_or("");
        ASSERT_FALSE(id.empty());
    }

    platform::testing::SmallFileSystem disk{"orvo-full-library", 8 << 20};
    std::unique_ptr<PersistentMeetingStore> observable;
    std::string id;
};

TEST_F(LiveRecordingOnAFullDisk, TheFirstFailureIsKeptAndTheFinishNamesTheLinesNotStored) {
    const auto all = diskFullLines(40);
    const std::vector<TranscriptLine> early(all.begin(), all.begin() + 3);
    observable->syncLiveLines(early, id);
    EXPECT_FALSE(observable->liveWriteFailure(id));

    disk.fill();
    for (std::size_t shown = 4; shown <= all.size(); ++shown)
        observable->syncLiveLines({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown)},
                                  id);
    const auto failure = observable->liveWriteFailure(id);
    ASSERT_TRUE(failure) << "a full disk refuses the lines";
    EXPECT_EQ(failure->reason, "the disk is full");
    EXPECT_TRUE(failure->unstoredLineIDs.empty()) << "known once finished";
    observable->finishLiveMeeting(id, "Standup", all, {}, {}, {}, 40, true);
    const auto finished = observable->liveWriteFailure(id);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->unstoredLineIDs.empty());
    const auto meeting = store->meeting(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(finished->meetingUnfinished, meeting->lifecycle != MeetingLifecycle::finished)
        << "a finish that could not be written is said so";
    std::set<std::string> held;
    for (const auto& line : store->lines(id)) held.insert(line.id);
    for (const auto* kept : {"L1", "L2", "L3"}) EXPECT_TRUE(held.contains(kept)) << kept;
    for (const auto& line : all) {
        const bool unstored =
            std::count(finished->unstoredLineIDs.begin(), finished->unstoredLineIDs.end(), line.id);
        EXPECT_NE(held.contains(line.id), unstored) << line.id << ": held or named, never both";
    }
}

// The finish the full disk refused is written as soon as there is room
// again, without a relaunch: the lists stop showing a recording that no
// longer runs, and the next launch finds nothing to recover.
TEST_F(LiveRecordingOnAFullDisk, ARefusedFinishIsWrittenOnceTheDiskHasRoom) {
    struct Case {
        const char* what;
        // Whether the recording's files are reported closed only after the
        // room was made (else while the disk is still full).
        bool filesCloseAfterRoom;
    };
    const Case cases[] = {
        {"the files close once there is room", true},
        {"the files closed while the disk was full", false},
    };
    // The fixture's recording ends cleanly, so that a recovery below
    // counts only the case's.
    observable->finishLiveMeeting(id, "Standup", {}, {}, {}, {}, 1, true);
    observable->updateLiveAudio({}, id);
    for (const Case& c : cases) {
        const auto meetingID = observable->beginLiveMeeting("Standup", true).value_or("");
        ASSERT_FALSE(meetingID.empty()) << c.what;
        const auto lines = diskFullLines(2);
        observable->syncLiveLines(lines, meetingID);
        // The microphone track as the recording began (nothing written
        // yet) and as it was closed.
        const auto track = observable->liveAudioDirectory(meetingID).value_or("") / "mic-me.m4a";
        observable->updateLiveAudio({{Track::me, track, 0}}, meetingID);
        ASSERT_EQ(platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi",
                                                 "-i", "sine=frequency=440:duration=3", "-ac", "1",
                                                 "-ar", "16000", track.string()}),
                  0)
            << c.what;
        const std::vector<OrvoUI::Model::LiveAudioFile> closed = {{Track::me, track, 3}};
        const auto filler = disk.fill();
        observable->finishLiveMeeting(meetingID, "Standup", lines, {}, {}, {}, 95, true);
        const auto refused = observable->liveWriteFailure(meetingID);
        ASSERT_TRUE(refused && refused->meetingUnfinished)
            << c.what << ": the full disk refuses the finish";
        if (!c.filesCloseAfterRoom) observable->updateLiveAudio(closed, meetingID);
        // Tries while the disk stays full change nothing.
        executor.advance(PersistentMeetingStore::finishRetrySeconds * 3);
        EXPECT_EQ(store->meeting(meetingID)->lifecycle, MeetingLifecycle::recording) << c.what;

        std::filesystem::remove(filler);
        if (c.filesCloseAfterRoom) {
            observable->updateLiveAudio(closed, meetingID);
        } else {
            executor.advance(PersistentMeetingStore::finishRetrySeconds);
        }
        const auto meeting = store->meeting(meetingID);
        ASSERT_TRUE(meeting) << c.what;
        EXPECT_EQ(meeting->lifecycle, MeetingLifecycle::finished) << c.what;
        EXPECT_EQ(meeting->durationSeconds, 95) << c.what;
        const auto meetings = observable->meetings();
        const auto listed = std::find_if(meetings.begin(), meetings.end(),
                                         [&](const auto& m) { return m.id == meetingID; });
        ASSERT_NE(listed, meetings.end()) << c.what;
        EXPECT_NE(listed->status, "Recording") << c.what;
        // The track's final size and length are the row's, and what its
        // transcription goes by.
        const auto rows = store->audioFiles(meetingID, false);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0].byteSize, static_cast<std::int64_t>(std::filesystem::file_size(track)))
            << c.what;
        EXPECT_NEAR(rows[0].durationSeconds, 3, 0.1) << c.what;
        const auto queued = observable->queuedTranscriptions();
        const auto item = std::find_if(queued.begin(), queued.end(),
                                       [&](const auto& q) { return q.meetingID == meetingID; });
        ASSERT_NE(item, queued.end()) << c.what << ": its lines are made again from the tracks";
        EXPECT_NEAR(item->durationSeconds, 3, 0.1) << c.what;
        EXPECT_EQ(make(false)->recoverInterruptedRecordings(), 0) << c.what;
    }
}

// A launch after a crash whose disk is full cannot finish the recording
// the crash left; once room is made it is finished in the same run as the
// launch would have, and the tries stop.
TEST_F(LiveRecordingOnAFullDisk, ARecoveryTheFullDiskRefusedIsFinishedOnceThereIsRoom) {
    struct Case {
        const char* what;
        // Whether the run that ended left its marker (else the library is
        // searched whole).
        bool marker;
    };
    const Case cases[] = {{"named by the marker", true}, {"found by the whole search", false}};
    // The fixture's recording ends cleanly, so that only the case's is left.
    observable->finishLiveMeeting(id, "Standup", {}, {}, {}, {}, 1, true);
    observable->updateLiveAudio({}, id);
    observable.reset();
    const auto marker = store->root() / PersistentMeetingStore::liveMarkerName;
    for (const Case& c : cases) {
        std::string left;
        {
            auto killed = make(false);
            left = killed->beginLiveMeeting("Standup", true).value_or("");
            ASSERT_FALSE(left.empty()) << c.what;
            killed->syncLiveLines(diskFullLines(2), left);
            killed->saveLiveProgress(left, "Standup", {}, {}, {}, 1);
            const auto track = killed->liveAudioDirectory(left).value_or("") / "mic-me.m4a";
            ASSERT_EQ(platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi",
                                                     "-i", "sine=frequency=440:duration=3", "-ac",
                                                     "1", "-ar", "16000", track.string()}),
                      0)
                << c.what;
        }
        if (!c.marker) std::filesystem::remove(marker);
        const auto status = [&](PersistentMeetingStore& recorder) {
            const auto meetings = recorder.meetings();
            const auto listed = std::find_if(meetings.begin(), meetings.end(),
                                             [&](const auto& m) { return m.id == left; });
            return listed == meetings.end() ? std::string("not listed") : listed->status;
        };
        const auto timers = executor.timerCount();
        const auto filler = disk.fill();
        auto recorder = make(false);
        EXPECT_EQ(recorder->recoverInterruptedRecordings(), 0) << c.what;
        std::vector<std::string> toldLater;
        recorder->onRecoveredLater(
            [&](const std::string& meetingID) { toldLater.push_back(meetingID); });
        EXPECT_FALSE(storeLog().empty()) << c.what << ": the refusal is logged";
        executor.advance(PersistentMeetingStore::finishRetrySeconds * 3);
        EXPECT_EQ(store->meeting(left)->lifecycle, MeetingLifecycle::recording) << c.what;
        EXPECT_EQ(storeLog(), std::vector<std::string>{}) << c.what << ": once";
        EXPECT_EQ(status(*recorder), "Recording") << c.what;
        EXPECT_EQ(toldLater, std::vector<std::string>{}) << c.what;

        std::filesystem::remove(filler);
        executor.advance(PersistentMeetingStore::finishRetrySeconds);
        const auto meeting = store->meeting(left);
        ASSERT_TRUE(meeting) << c.what;
        EXPECT_EQ(meeting->lifecycle, MeetingLifecycle::finished) << c.what;
        EXPECT_EQ(meeting->durationSeconds, 3) << c.what << ": the track's length";
        EXPECT_EQ(toldLater, std::vector<std::string>{left}) << c.what << ": once, when finished";
        EXPECT_EQ(recorder->recoveredMeetingIDs(), std::vector<std::string>{left}) << c.what;
        EXPECT_NE(status(*recorder), "Recording") << c.what;
        EXPECT_EQ(status(*recorder), status(*make(false))) << c.what << ": the lists read again";
        const auto rows = store->audioFiles(left, false);
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_NEAR(rows[0].durationSeconds, 3, 0.1) << c.what;
        const auto queued = store->queuedTranscriptions();
        EXPECT_NE(std::find(queued.begin(), queued.end(), left), queued.end()) << c.what;
        EXPECT_EQ(executor.timerCount(), timers) << c.what << ": nothing is left to try";
        std::ifstream named(marker);
        EXPECT_TRUE(named) << c.what;
        for (std::string line; std::getline(named, line);) EXPECT_NE(line, left) << c.what;
        EXPECT_EQ(make(false)->recoverInterruptedRecordings(), 0) << c.what;
    }
}

}  // namespace
}  // namespace OrvoStore::UI
