// A stored meeting's waveform on the real observable store over a temporary
// library: with its audio file away when the waveform was first asked for,
// the waveform shows once the file is back and the transcript tab is shown
// again, play is asked for, or the player reads the file.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/ScriptedAccountService.h"
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"
#include "OrvoUI/Model/ContractKit/ScriptedDeviceStatus.h"
#include "OrvoUI/Model/ContractKit/ScriptedLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "testing/Command.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::FakeAskService;
using Model::ContractKit::ScriptedAccountService;
using Model::ContractKit::ScriptedComposition;
using Model::ContractKit::ScriptedDeviceStatus;
using Model::ContractKit::ScriptedLiveSession;

constexpr double waveformDeskClock = 1'791'882'000;

// Meeting "m1" with two lines and two seconds of tone as its microphone
// track, the observable store over its library and the application model
// on that store. The player's compositions take "a2.wav" for two seconds of
// audio; the waveform is read from the file itself.
struct WaveformDesk {
    platform::testing::TemporaryFolder folder{"orvo-detail-waveform"};
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<OrvoStore::OrvoStore> library;
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store;
    std::shared_ptr<Model::AppModel> model;
    std::filesystem::path audio;
    std::filesystem::path away;

    WaveformDesk() {
        library = std::make_shared<OrvoStore::OrvoStore>(folder.path() / "library",
                                                         [] { return waveformDeskClock; });
        OrvoStore::MeetingRecord meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.startedAt = waveformDeskClock - 3600;
        meeting.durationSeconds = 2;
        meeting.lifecycle = OrvoStore::MeetingLifecycle::finished;
        library->createMeeting(meeting);
        library->appendLines(
            "m1", {OrvoStore::NewLine::make("L1", 0, 900, "s1", std::nullopt,
                                            OrvoStore::LineLanguage::en, "We ship on Friday"),
                   OrvoStore::NewLine::make("L2", 1000, 1900, "s2", std::nullopt,
                                            OrvoStore::LineLanguage::en, "I write the note")});
        audio = library->audioDirectory("m1") / "a2.wav";
        away = folder.path() / "away.wav";
        EXPECT_EQ(platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi",
                                                 "-i", "sine=frequency=440:duration=2", "-ac", "1",
                                                 audio.string()}),
                  0);
        library->registerAudio("m1", OrvoStore::Track::me, audio, std::nullopt, 2);

        store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
            library, executor, false, [] { return waveformDeskClock; },
            OrvoStore::UI::PersistentMeetingStore::PersonFallback{},
            Model::Calendar{"UTC", "en_GB"});
        Model::SampleAppUpdater::Setup setup;
        setup.currentVersion = "1.4.0";
        setup.currentBuild = 52;
        setup.now = [] { return waveformDeskClock; };
        Model::AppModelEnvironment environment{
            .executor = executor,
            .wallClock = [] { return waveformDeskClock; },
            .calendar = Model::Calendar{"UTC", "en_GB"},
            .physicalMemory = 16ULL << 30,
            .makeComposition = [] { return std::make_shared<ScriptedComposition>(); },
            .redactor = [](std::string_view text) { return std::string(text); },
        };
        model = Model::AppModel::make(
            Model::Screen{}, store, std::make_shared<ScriptedLiveSession>(),
            std::make_shared<FakeAskService>(),
            std::make_shared<ScriptedAccountService>(executor, "me@example.com", "correct horse"),
            std::make_shared<Model::SampleAppUpdater>(executor, std::move(setup)),
            std::make_shared<ScriptedDeviceStatus>(true, Model::MicrophonePermission::granted),
            std::move(environment));
        finishWork();
    }
    ~WaveformDesk() { model.reset(); }

    // Every load and computation under way, to its end.
    void finishWork() {
        for (int round = 0; round < 4; ++round) {
            executor.releaseBackground();
            executor.runQueued();
        }
    }
    PlayerContext player() const { return PlayerContext{model, "m1"}; }
};

TEST(DetailWaveformLibrary, AWaveformMissingAtFirstShowsOnceItsFileIsBack) {
    const auto shownAgain = [](WaveformDesk& desk) {
        DetailTranscriptTabModel tab;
        tab.setModel(desk.model);
        tab.setMeetingID(QStringLiteral("m1"));
        tab.startShowing();
        tab.appear();
    };
    const auto play = [](WaveformDesk& desk) { desk.player().togglePlayback(); };
    const auto seek = [](WaveformDesk& desk) { desk.player().seek(0.5); };
    const struct {
        const char* name;
        // The player took the meeting's file before it went, the waveform
        // read it too late: only the waveform was missed.
        bool playerHeldIt;
        std::function<void(WaveformDesk&)> moment;
    } cases[] = {
        {"the transcript tab shown again", false, shownAgain},
        {"the transcript tab shown again, the player holding it", true, shownAgain},
        {"play asked for, the player holding it", true, play},
        {"the player reading the file", false, seek},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveformDesk desk;
        if (c.playerHeldIt) seek(desk);
        // Away (being replaced, say) when the waveform is first read.
        std::filesystem::rename(desk.audio, desk.away);
        EXPECT_FALSE(desk.player().bars(150));
        desk.finishWork();
        EXPECT_FALSE(desk.player().bars(150));
        c.moment(desk);
        desk.finishWork();
        EXPECT_FALSE(desk.player().bars(150));
        desk.finishWork();
        EXPECT_FALSE(desk.player().bars(150)) << "nothing to read yet";

        std::filesystem::rename(desk.away, desk.audio);
        EXPECT_FALSE(desk.player().bars(150)) << "the first read is remembered";
        const auto revision = desk.store->revision();
        c.moment(desk);
        desk.finishWork();
        EXPECT_GT(desk.store->revision(), revision) << "the views are told to ask again";
        // Asked again, the waveform is made from the file.
        EXPECT_FALSE(desk.player().bars(150));
        desk.finishWork();
        const auto bars = desk.player().bars(150);
        EXPECT_TRUE(bars);
        if (bars) {
            EXPECT_EQ(bars->size(), 150u);
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
