// A recording saved into a library whose disk fills: the first failed write
// is kept for the session with a few words that say why, and the finish
// names every line it was given that the library does not hold.

#include "ObservableFixture.h"

#include "testing/SmallFileSystem.h"

#include <fmt/format.h>

#include <algorithm>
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

}  // namespace
}  // namespace OrvoStore::UI
