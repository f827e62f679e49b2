// Library operations of the observable store: the waveform computed once
// per meeting off the main thread and remembered until its audio changes,
// and the edits with their fixed refresh.

#include "ObservableFixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore::UI {

using OrvoUI::Model::LineMark;

namespace {

class Library : public ObservableStore {
  public:
    void addAudio() { addTone("m1", 2); }
};

TEST_F(Library, AWaveformIsComputedOnceAndRememberedUntilItsAudioChanges) {
    addAudio();
    auto observable = make(true);
    EXPECT_FALSE(observable->waveform("m1"));
    EXPECT_EQ(executor.heldCount(), 1u);
    // A second ask while it runs starts nothing.
    EXPECT_FALSE(observable->waveform("m1"));
    EXPECT_EQ(executor.heldCount(), 1u);
    const auto revision = observable->revision();
    topics.clear();
    executor.releaseBackground();
    executor.runQueued();
    EXPECT_EQ(observable->revision(), revision + 1);
    EXPECT_EQ(topics, std::vector{Topic::meetingData});
    const auto computed = observable->waveform("m1");
    ASSERT_TRUE(computed);
    EXPECT_EQ(computed->peaks.size(),
              static_cast<std::size_t>(PersistentMeetingStore::waveformBins));

    // Deleted audio: the memo goes, and with no file left nothing starts.
    const auto deletion = observable->deleteAudio("m1");
    ASSERT_TRUE(deletion);
    EXPECT_FALSE(observable->waveform("m1"));
    EXPECT_EQ(executor.heldCount(), 0u);
    EXPECT_FALSE(observable->hasAudio("m1"));
    // Restored, the store's cache answers at once.
    observable->undoDeleteAudio(*deletion);
    EXPECT_TRUE(observable->waveform("m1"));
    EXPECT_FALSE(observable->deleteAudio("m2"));
}

TEST_F(Library, AudioWhoseLibraryFoldersAreGoneIsUnreachableNotDeleted) {
    // What a drive unmounted under the open library leaves: its mount point
    // without the Audio folder. A removed file or meeting folder is gone.
    const struct {
        const char* name;
        const char* removed;  // below the library; "" removes nothing
        bool available;
        bool unreachable;
    } cases[] = {
        {"on disk", "", true, false},
        {"file removed", "Audio/m1/mic-me.wav", false, false},
        {"meeting folder removed", "Audio/m1", false, false},
        {"drive gone", "Audio", false, true},
    };
    addAudio();
    const auto root = store->audioRoot().parent_path();
    const auto audio = store->audioRoot();
    const auto kept = folder.path() / "kept";
    std::filesystem::copy(audio, kept, std::filesystem::copy_options::recursive);
    auto observable = make(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(audio);
        std::filesystem::copy(kept, audio, std::filesystem::copy_options::recursive);
        if (*c.removed) std::filesystem::remove_all(root / c.removed);
        const auto files = observable->audioFiles("m1");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].isAvailable, c.available);
        EXPECT_EQ(files[0].isUnreachable, c.unreachable);
    }
}

// A drive unmounted or mounted again while a meeting is shown: the
// meetings whose audio was looked at are looked at again, and only those
// whose files came within reach or went out of it are announced.
TEST_F(Library, AMeetingsAudioFollowsItsDriveGoingAndComingBack) {
    addAudio();
    addTone("m2", 1);
    const auto audio = store->audioRoot();
    const auto away = folder.path() / "unmounted";
    auto observable = make(true);
    std::vector<std::optional<std::vector<std::string>>> announced;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic topic) {
        if (topic == Topic::meetingData) announced.push_back(observable->changedMeetingData());
    });
    // Only m1 is on show; m2 is not looked at.
    ASSERT_TRUE(observable->audioFiles("m1").at(0).isAvailable);
    const struct {
        const char* name;
        const char* move;  // "out", "in" or "" for nothing
        bool unreachable;
        bool told;
    } steps[] = {
        {"nothing changed", "", false, false},
        {"drive gone", "out", true, true},
        {"still gone", "", true, false},
        {"drive back", "in", false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (std::string(step.move) == "out") std::filesystem::rename(audio, away);
        if (std::string(step.move) == "in") std::filesystem::rename(away, audio);
        announced.clear();
        const auto revision = observable->revision();
        observable->drivesChanged();
        if (step.told) {
            EXPECT_EQ(announced, (std::vector<std::optional<std::vector<std::string>>>{
                                     std::vector<std::string>{"m1"}}));
            EXPECT_EQ(observable->revision(), revision + 1);
        } else {
            EXPECT_TRUE(announced.empty());
            EXPECT_EQ(observable->revision(), revision);
        }
        EXPECT_EQ(observable->audioFiles("m1").at(0).isUnreachable, step.unreachable);
    }
}

TEST_F(Library, AComputationEndingAfterTheStoreIsGoneChangesNothing) {
    addAudio();
    {
        auto observable = make(false);
        EXPECT_FALSE(observable->waveform("m1"));
    }
    executor.releaseBackground();
    executor.runQueued();
    // The worker stored the waveform in the library's own cache all the same.
    EXPECT_TRUE(store->cachedWaveform("m1", PersistentMeetingStore::waveformBins));
}

TEST_F(Library, RegisteredLiveAudioForgetsTheRememberedWaveform) {
    addAudio();
    auto observable = make(false);
    EXPECT_FALSE(observable->waveform("m1"));
    executor.releaseBackground();
    executor.runQueued();
    const auto before = observable->waveform("m1");
    ASSERT_TRUE(before);

    // The recording's track grew: the waveform is made again from it.
    const auto file = store->audioDirectory("m1") / "mic-me.wav";
    ASSERT_EQ(
        platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       "sine=frequency=440:duration=4", "-ac", "1", file.string()}),
        0);
    const auto revision = observable->revision();
    observable->updateLiveAudio({OrvoUI::Model::LiveAudioFile{Track::me, file, 4}}, "m1");
    EXPECT_EQ(observable->revision(), revision + 1);
    EXPECT_FALSE(observable->waveform("m1"));
    ASSERT_EQ(executor.heldCount(), 1u);
    executor.releaseBackground();
    executor.runQueued();
    const auto after = observable->waveform("m1");
    ASSERT_TRUE(after);
    EXPECT_GT(after->durationSeconds, before->durationSeconds + 1);
}

TEST_F(Library, EditsRefreshWhatTheyChanged) {
    ActionItemRecord action;
    action.id = "a1";
    action.meetingID = "m1";
    action.task = "Write notes";
    action.suggestion = SuggestionState::pending;
    store->upsertActionItem(action);
    auto observable = make(false);
    const auto item = observable->actionItems().at(0);
    EXPECT_TRUE(observable->isPendingSuggestion(item));
    observable->setDone("a1", true);
    EXPECT_TRUE(observable->isDone(item));
    EXPECT_EQ(observable->actionItems().at(0).status, ActionStatus::done);
    observable->rejectSuggestion("a1");
    EXPECT_TRUE(observable->actionItems().empty());

    topics.clear();
    observable->setTitle("m1", " \n ");
    EXPECT_TRUE(topics.empty());
    observable->setTitle("m1", "  Planning ");
    EXPECT_EQ(observable->meeting("m1")->title, "Planning");
    observable->deleteMeeting("m2");
    EXPECT_FALSE(observable->meeting("m2"));

    const auto revision = observable->revision();
    observable->toggleMark(LineMark::bookmark, "m1", "L1");
    EXPECT_EQ(observable->revision(), revision + 1);
}

TEST_F(Library, ATitleIsStoredOnOneLine) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"first line\nsecond line\r\nthird\tTabbed", "first line second line third Tabbed"},
        {" \nPlanning \n\n", "Planning"},
        {"Q3  review", "Q3  review"},
    };
    auto observable = make(false);
    for (const Case& c : cases) {
        observable->setTitle("m1", c.typed);
        EXPECT_EQ(store->meeting("m1")->title, c.stored) << c.typed;
        EXPECT_EQ(observable->meeting("m1")->title, c.stored) << c.typed;
    }
}

TEST_F(ObservableStore, TheStorageLocationIsShortenedOnlyInsideTheHomeFolder) {
    auto observable = make(false);
    const std::string root = store->root().string();
    const std::string parent = store->root().parent_path().string();
    const char* saved = std::getenv("HOME");
    const std::string home = saved ? saved : "";
    setenv("HOME", parent.c_str(), 1);
    EXPECT_EQ(observable->storageLocation(), "~/" + store->root().filename().string());
    // A sibling whose name only begins like the home folder's.
    setenv("HOME", (root.substr(0, root.size() - 1)).c_str(), 1);
    EXPECT_EQ(observable->storageLocation(), root);
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace OrvoStore::UI
