#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"
#include "OrvoUI/Model/MeetingPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace OrvoUI::Model;
using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::ContractKit::ScriptedComposition;

namespace {

struct Rig {
    ManualMainExecutor ex{ManualMainExecutor::BackgroundMode::held};
    std::vector<std::shared_ptr<ScriptedComposition>> made;
    std::unique_ptr<MeetingPlayer> player = std::make_unique<MeetingPlayer>(ex, [this] {
        made.push_back(std::make_shared<ScriptedComposition>());
        return made.back();
    });
    std::vector<MeetingPlayer::Topic> topics;
    std::vector<double> times;

    Rig() {
        QObject::connect(player.get(), &MeetingPlayer::changed,
                         [this](MeetingPlayer::Topic t) { topics.push_back(t); });
        player->setOnTime([this](double t) { times.push_back(t); });
    }

    bool load(std::vector<std::filesystem::path> files, std::string id = "m1") {
        auto task = player->load(std::move(id), std::move(files));
        ex.releaseBackground();
        return ex.runUntilDone(std::move(task));
    }
    ScriptedComposition& composition() { return *made.back(); }
};

}  // namespace

TEST(MeetingPlayer, LoadsTheLongestOfItsAudioFiles) {
    struct Case {
        std::vector<std::filesystem::path> files;
        bool loaded;
        double duration;
    };
    const Case cases[] = {
        {{}, false, 0},
        {{"a60.m4a", "a75.m4a"}, true, 75},
        {{"video.mp4", "a12.5.m4a"}, true, 12.5},
        {{"video.mp4"}, false, 0},
        {{"a0.m4a"}, false, 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        EXPECT_EQ(rig.load(c.files), c.loaded) << c.files.size();
        EXPECT_EQ(rig.player->isLoaded(), c.loaded);
        EXPECT_EQ(rig.player->duration(), c.duration);
        EXPECT_EQ(rig.player->meetingID(), std::optional<std::string>("m1"));  // kept either way
        EXPECT_EQ(rig.player->currentTime(), 0);
    }
}

TEST(MeetingPlayer, ClampsSeeksAndKeepsThoseMadeWhileLoading) {
    Rig rig;
    rig.player->seek(30);  // before any load: forgotten by it
    ASSERT_TRUE(rig.load({"a60.m4a"}));
    EXPECT_EQ(rig.player->currentTime(), 0);
    EXPECT_TRUE(rig.composition().calls.empty());

    struct Case {
        double asked, applied;
    };
    for (const auto& c : {Case{-3, 0}, Case{61, 60}, Case{12.5, 12.5}, Case{NAN, 0}}) {
        rig.times.clear();
        rig.player->seek(c.asked);
        EXPECT_EQ(rig.player->currentTime(), c.applied) << c.asked;
        EXPECT_EQ(rig.composition().calls.back(), "seek " + std::to_string(c.applied));
        EXPECT_EQ(rig.times, std::vector<double>{c.applied});
    }
    rig.player->skip(-5);
    EXPECT_EQ(rig.player->currentTime(), 0);
    rig.player->skip(7.5);
    EXPECT_EQ(rig.player->currentTime(), 7.5);

    // During a load: remembered and applied, clamped to the new length.
    auto task = rig.player->load("m2", {"a20.m4a"});
    rig.player->seek(45);
    EXPECT_EQ(rig.player->currentTime(), 45);
    rig.ex.releaseBackground();
    ASSERT_TRUE(rig.ex.runUntilDone(std::move(task)));
    EXPECT_EQ(rig.player->currentTime(), 20);
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"seek 20.000000"});
}

TEST(MeetingPlayer, PlayRestartsOnlyRightAtTheEnd) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    rig.player->seek(9.96);  // 0.04 s before the end
    rig.player->play();
    EXPECT_EQ(rig.player->currentTime(), 0);
    EXPECT_EQ(rig.composition().calls.back(), "play 1.000000");
    EXPECT_EQ(rig.composition().calls[rig.composition().calls.size() - 2], "seek 0.000000");
    EXPECT_TRUE(rig.player->isPlaying());

    rig.player->pause();
    rig.player->seek(9.94);  // 0.06 s before: resumes in place
    rig.composition().calls.clear();
    rig.player->play();
    EXPECT_EQ(rig.player->currentTime(), 9.94);
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"play 1.000000"});

    // The end pauses; the next play starts from 0.
    rig.composition().heard = 10;
    rig.ex.advance(MeetingPlayer::tickInterval);
    EXPECT_EQ(rig.player->currentTime(), 10);
    rig.composition().reachEnd();
    EXPECT_TRUE(rig.player->isPlaying());  // arrives through the main queue
    rig.ex.runQueued();
    EXPECT_FALSE(rig.player->isPlaying());
    rig.player->togglePlay();
    EXPECT_EQ(rig.player->currentTime(), 0);
    EXPECT_TRUE(rig.player->isPlaying());
    rig.player->togglePlay();
    EXPECT_FALSE(rig.player->isPlaying());
}

TEST(MeetingPlayer, CyclesRatesAndLeavesAPausedCompositionAlone) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    const std::vector<float> expected = {1.25f, 1.5f, 2.0f, 0.75f, 1.0f};
    for (float next : expected) {
        rig.player->cycleRate();
        EXPECT_EQ(rig.player->rate(), next);
    }
    EXPECT_TRUE(rig.composition().calls.empty());  // paused: untouched
    rig.player->setRate(1.1f);
    rig.player->cycleRate();
    EXPECT_EQ(rig.player->rate(), 1.25f);

    rig.player->play();
    EXPECT_EQ(rig.composition().calls.back(), "play 1.250000");
    rig.player->cycleRate();
    EXPECT_EQ(rig.composition().calls.back(), "rate 1.500000");

    EXPECT_EQ(formatRate(1.0f), "1\u00d7");
    EXPECT_EQ(formatRate(1.25f), "1.25\u00d7");
    EXPECT_EQ(formatRate(2.0f), "2\u00d7");
    EXPECT_EQ(formatRate(0.75f), "0.75\u00d7");
    EXPECT_EQ(formatRate(1.1f), "1.1\u00d7");
}

TEST(MeetingPlayer, OnlyTheNewestLoadInstallsItsComposition) {
    Rig rig;
    auto first = rig.player->load("m1", {"a30.m4a"});
    auto second = rig.player->load("m2", {"a45.m4a"});
    rig.ex.releaseBackground();
    EXPECT_FALSE(rig.ex.runUntilDone(std::move(first)));
    EXPECT_TRUE(rig.ex.runUntilDone(std::move(second)));
    EXPECT_EQ(rig.player->meetingID(), std::optional<std::string>("m2"));
    EXPECT_EQ(rig.player->duration(), 45);
    EXPECT_TRUE(rig.player->isLoaded());
}

TEST(MeetingPlayer, PlayBeforeALoadIsForgottenAndDuringOneIsKept) {
    Rig rig;
    rig.player->play();  // before: forgotten
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    EXPECT_FALSE(rig.player->isPlaying());

    auto task = rig.player->load("m2", {"a10.m4a"});
    rig.player->play();  // during: kept
    EXPECT_FALSE(rig.player->isPlaying());
    rig.ex.releaseBackground();
    ASSERT_TRUE(rig.ex.runUntilDone(std::move(task)));
    EXPECT_TRUE(rig.player->isPlaying());
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"play 1.000000"});

    rig.player->unload();
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_FALSE(rig.player->isLoaded());
    EXPECT_EQ(rig.player->meetingID(), std::nullopt);
    EXPECT_EQ(rig.player->duration(), 0);
    EXPECT_EQ(rig.composition().calls.back(), "pause");
}

TEST(MeetingPlayer, TicksWhilePlayingAndAnnouncesOnlyChanges) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    rig.topics.clear();
    rig.ex.advance(1.0);  // paused: no ticks reported
    EXPECT_TRUE(rig.times.empty());
    rig.player->play();
    rig.composition().heard = 0.5;
    rig.ex.advance(MeetingPlayer::tickInterval);
    rig.ex.advance(MeetingPlayer::tickInterval);  // same position: told, not announced
    rig.composition().heard = 0.75;
    rig.ex.advance(MeetingPlayer::tickInterval);
    EXPECT_EQ(rig.times, (std::vector<double>{0.5, 0.5, 0.75}));
    EXPECT_EQ(rig.topics, (std::vector<MeetingPlayer::Topic>{MeetingPlayer::Topic::isPlaying,
                                                             MeetingPlayer::Topic::currentTime,
                                                             MeetingPlayer::Topic::currentTime}));
    rig.player->play();  // already playing: nothing announced
    EXPECT_EQ(rig.topics.size(), 3u);

    // Once the player is gone its ticks stop and its end event is dropped.
    auto& composition = rig.composition();
    rig.player.reset();
    composition.reachEnd();
    rig.ex.advance(2.0);
    rig.ex.runQueued();
    EXPECT_EQ(rig.times.size(), 3u);
    EXPECT_EQ(rig.ex.timerCount(), 0u);
}
