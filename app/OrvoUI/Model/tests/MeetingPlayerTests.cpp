/*
 * Runs the meeting player against a scripted composition on an executor whose time, queue and
 * background work move only when a test says so. A load is started, its held work released and its
 * task run to the end, so a call placed between the start and the release lands in the middle of
 * the load. The composition writes down the calls it gets, and a test sets the position it has
 * heard or makes it reach its end; the player's answers come back through its changed signal, its
 * time callback and its getters. A tick needs the time advanced, and an end event needs the queue
 * run, before the player shows either.
 */
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "PulseAudio/PulseContext.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>
#include <pulse/def.h>

#include <algorithm>
#include <map>
#include <mutex>

using namespace OrvoUI::Model;
using OrvoRuntime::ManualMainExecutor;
using OrvoUI::Model::ContractKit::ScriptedComposition;

namespace {

// The executor is declared before the player, which keeps a reference to it, so it is destroyed
// after the player. The lambdas capture `this`, so a Rig has to stay where it was built.
struct Rig {
    ManualMainExecutor ex{ManualMainExecutor::BackgroundMode::held};
    // Shares ownership of the compositions handed to the player, so that their calls can still be
    // read after an unload or once the player is gone.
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

    // Releases the held work before running the task, which cannot finish without it. Tests that
    // need to act during a load call the player directly instead.
    bool load(std::vector<std::filesystem::path> files, std::string id = "m1") {
        auto task = player->load(std::move(id), std::move(files));
        ex.releaseBackground();
        return ex.runUntilDone(std::move(task));
    }
    // The newest composition made. It needs a load that has called the factory: before that `made`
    // is empty and back() is undefined.
    ScriptedComposition& composition() { return *made.back(); }
};

}  // namespace

// The number in a scripted file name is its length in seconds, so "a60.m4a" with "a75.m4a" gives
// 75, the longer of the two and not their sum. A name without one holds no audio, and a length of
// 0 counts as nothing to play.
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
    // A load with no seek waiting leaves the new composition at its start without sending it a
    // seek to 0.
    EXPECT_TRUE(rig.composition().calls.empty());

    struct Case {
        double asked, applied;
    };
    // With 60 s loaded the range is 0 to 60: -3 becomes 0 and 61 becomes 60. NaN needs its own
    // case because it compares false with both bounds and would slip through a plain clamp.
    for (const auto& c : {Case{-3, 0}, Case{61, 60}, Case{12.5, 12.5}, Case{NAN, 0}}) {
        rig.times.clear();
        rig.player->seek(c.asked);
        EXPECT_EQ(rig.player->currentTime(), c.applied) << c.asked;
        // std::to_string writes six decimals, so 12.5 is expected as "seek 12.500000". The
        // composition gets the clamped value, not the one asked for.
        EXPECT_EQ(rig.composition().calls.back(), "seek " + std::to_string(c.applied));
        EXPECT_EQ(rig.times, std::vector<double>{c.applied});
    }
    // A skip counts from the current position, which the NaN case left at 0: -5 is clamped back to
    // 0, then 7.5 lands on 7.5.
    rig.player->skip(-5);
    EXPECT_EQ(rig.player->currentTime(), 0);
    rig.player->skip(7.5);
    EXPECT_EQ(rig.player->currentTime(), 7.5);

    // During a load: remembered and applied, clamped to the new length.
    auto task = rig.player->load("m2", {"a20.m4a"});
    rig.player->seek(45);
    // The new length is not known yet, so 45 stands as asked. Once the 20 s file is open it
    // becomes 20, and the composition gets that one seek only.
    EXPECT_EQ(rig.player->currentTime(), 45);
    rig.ex.releaseBackground();
    ASSERT_TRUE(rig.ex.runUntilDone(std::move(task)));
    EXPECT_EQ(rig.player->currentTime(), 20);
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"seek 20.000000"});
}

// The margin for starting over lies between 0.04 s and 0.06 s before the end: of 10 s, 9.96 starts
// again from 0 while 9.94 goes on in place.
TEST(MeetingPlayer, PlayRestartsOnlyRightAtTheEnd) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    rig.player->seek(9.96);  // 0.04 s before the end
    rig.player->play();
    EXPECT_EQ(rig.player->currentTime(), 0);
    EXPECT_EQ(rig.composition().calls.back(), "play 1.000000");
    // The seek has to come before the play, or the last moments would be heard before the jump to
    // the start.
    EXPECT_EQ(rig.composition().calls[rig.composition().calls.size() - 2], "seek 0.000000");
    EXPECT_TRUE(rig.player->isPlaying());

    rig.player->pause();
    rig.player->seek(9.94);  // 0.06 s before: resumes in place
    // Cleared so that the comparison of the whole list below also proves that no seek was sent.
    rig.composition().calls.clear();
    rig.player->play();
    EXPECT_EQ(rig.player->currentTime(), 9.94);
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"play 1.000000"});

    // The end pauses; the next play starts from 0.
    rig.composition().heard = 10;
    // The player takes up the heard position at a tick, so time must advance by one interval
    // before currentTime() can be 10.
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

// From the initial 1.0 the cycle climbs to 2.0, wraps to 0.75 and comes back to 1.0 after five
// steps.
TEST(MeetingPlayer, CyclesRatesAndLeavesAPausedCompositionAlone) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    const std::vector<float> expected = {1.25f, 1.5f, 2.0f, 0.75f, 1.0f};
    for (float next : expected) {
        rig.player->cycleRate();
        EXPECT_EQ(rig.player->rate(), next);
    }
    EXPECT_TRUE(rig.composition().calls.empty());  // paused: untouched
    // 1.1 is not one of the steps; cycling from it goes to 1.25, the next one above.
    rig.player->setRate(1.1f);
    rig.player->cycleRate();
    EXPECT_EQ(rig.player->rate(), 1.25f);

    rig.player->play();
    // The rate chosen while paused reaches the composition here, as the argument of play. While
    // playing, a change is sent at once as a call of its own.
    EXPECT_EQ(rig.composition().calls.back(), "play 1.250000");
    rig.player->cycleRate();
    EXPECT_EQ(rig.composition().calls.back(), "rate 1.500000");

    // Trailing zeros are dropped along with a bare decimal point: 2.0 gives 2, while 1.25 keeps
    // both decimals.
    EXPECT_EQ(formatRate(1.0f), "1\u00d7");
    EXPECT_EQ(formatRate(1.25f), "1.25\u00d7");
    EXPECT_EQ(formatRate(2.0f), "2\u00d7");
    EXPECT_EQ(formatRate(0.75f), "0.75\u00d7");
    EXPECT_EQ(formatRate(1.1f), "1.1\u00d7");
}

// Both loads are begun before any work is released, so the first is already outdated when its work
// runs. It returns false even though its file is playable, and the 45 s of the second stand.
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
    // There is no new composition to play on yet; the request is carried out when the load
    // installs one.
    EXPECT_FALSE(rig.player->isPlaying());
    rig.ex.releaseBackground();
    ASSERT_TRUE(rig.ex.runUntilDone(std::move(task)));
    EXPECT_TRUE(rig.player->isPlaying());
    // A kept play at position 0 sends no seek, so play is the only call.
    EXPECT_EQ(rig.composition().calls, std::vector<std::string>{"play 1.000000"});

    rig.player->unload();
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_FALSE(rig.player->isLoaded());
    EXPECT_EQ(rig.player->meetingID(), std::nullopt);
    EXPECT_EQ(rig.player->duration(), 0);
    // Unloading silences the composition before letting it go; the Rig's own share of it keeps
    // this list readable.
    EXPECT_EQ(rig.composition().calls.back(), "pause");
}

TEST(MeetingPlayer, TicksWhilePlayingAndAnnouncesOnlyChanges) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    // Drops what the load announced, so that the list below starts with the play.
    rig.topics.clear();
    rig.ex.advance(1.0);  // paused: no ticks reported
    EXPECT_TRUE(rig.times.empty());
    rig.player->play();
    rig.composition().heard = 0.5;
    rig.ex.advance(MeetingPlayer::tickInterval);
    rig.ex.advance(MeetingPlayer::tickInterval);  // same position: told, not announced
    rig.composition().heard = 0.75;
    rig.ex.advance(MeetingPlayer::tickInterval);
    // Three ticks give three times, but only two currentTime topics, since the second tick found
    // 0.5 again. The callback follows ticks and the signal follows changes.
    EXPECT_EQ(rig.times, (std::vector<double>{0.5, 0.5, 0.75}));
    EXPECT_EQ(rig.topics, (std::vector<MeetingPlayer::Topic>{MeetingPlayer::Topic::isPlaying,
                                                             MeetingPlayer::Topic::currentTime,
                                                             MeetingPlayer::Topic::currentTime}));
    rig.player->play();  // already playing: nothing announced
    EXPECT_EQ(rig.topics.size(), 3u);

    // Once the player is gone its ticks stop and its end event is dropped.
    auto& composition = rig.composition();
    // The Rig still holds the composition, so an end can be reported after the player is
    // destroyed. Neither that event nor the advanced time may reach it.
    rig.player.reset();
    composition.reachEnd();
    rig.ex.advance(2.0);
    rig.ex.runQueued();
    EXPECT_EQ(rig.times.size(), 3u);
    EXPECT_EQ(rig.ex.timerCount(), 0u);
}

// Only a playing meeting keeps a timer: one loaded, paused or played to
// its end leaves nothing to wake the app while it rests on it.
TEST(MeetingPlayer, ATimerRunsOnlyWhilePlaying) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    // The queue is run before counting after a load, a pause or an end, so that anything still
    // queued there has settled. After a play the timer is counted at once.
    rig.ex.runQueued();
    EXPECT_EQ(rig.ex.timerCount(), 0u) << "loaded";
    rig.player->play();
    EXPECT_EQ(rig.ex.timerCount(), 1u) << "playing";
    rig.player->pause();
    rig.ex.runQueued();
    EXPECT_EQ(rig.ex.timerCount(), 0u) << "paused";
    rig.player->play();
    rig.composition().heard = 0.5;
    rig.ex.advance(MeetingPlayer::tickInterval);
    EXPECT_EQ(rig.times.back(), 0.5) << "ticks again after a pause";
    EXPECT_EQ(rig.ex.timerCount(), 1u);
    rig.composition().heard = 10;
    rig.composition().reachEnd();
    rig.ex.runQueued();
    EXPECT_EQ(rig.ex.timerCount(), 0u) << "at the end";
}

TEST(MeetingPlayer, TheEndIsToldSoThatTheNextPlayStartsOver) {
    Rig rig;
    ASSERT_TRUE(rig.load({"a10.m4a"}));
    rig.player->seek(9.5);
    rig.player->play();
    // The last tick came before the end; the end itself arrives between ticks.
    rig.composition().heard = 9.8;
    rig.ex.advance(MeetingPlayer::tickInterval);
    rig.composition().heard = 10;
    rig.composition().reachEnd();
    rig.ex.runQueued();
    EXPECT_FALSE(rig.player->isPlaying());
    EXPECT_EQ(rig.player->currentTime(), 10);
    EXPECT_EQ(rig.times.back(), 10);
    rig.composition().calls.clear();
    rig.player->play();
    EXPECT_EQ(rig.composition().calls,
              (std::vector<std::string>{"seek 0.000000", "play 1.000000"}));
}

namespace {

// A composition whose output cannot be opened, as when no sound server
// answers.
class UnreachableComposition final : public AudioCommon::AudioComposition {
  public:
    // Throws before any track is returned, so the player learns nothing about the files, only that
    // the server failed.
    std::vector<Track> open(const std::vector<std::filesystem::path>&) override {
        throw platform::pulse::PulseError("cannot connect to the sound server",
                                          PA_ERR_CONNECTIONREFUSED);
    }
    // A play after a failed open fails the test. The other overrides do nothing and are there
    // because the interface requires them.
    void play(float) override { ADD_FAILURE() << "played"; }
    void pause() override {}
    void setRate(float) override {}
    void seek(double) override {}
    double position() const override { return 0; }
    void setEndHandler(std::function<void()>) override {}
};

}  // namespace

TEST(MeetingPlayer, ALoadThatGivesNothingToPlaySaysWhyAndThrowsNothing) {
    using Kind = PlaybackFailure::Kind;
    struct Case {
        const char* name;
        MeetingPlayer::CompositionFactory factory;
        std::vector<std::filesystem::path> files;
        // Empty when there is nothing to report: a meeting without files is not loaded, yet that
        // is no failure.
        std::optional<PlaybackFailure> failure;
    };
    const auto scripted = [] { return std::make_shared<ScriptedComposition>(); };
    // The rows also fix which reason wins. With no files asked for, even a missing factory is not
    // reported; with a file, it is noOutput.
    const Case cases[] = {
        {"no factory", {}, {"a10.m4a"}, PlaybackFailure{Kind::noOutput, {}}},
        {"a factory of nothing",
         [] { return nullptr; },
         {"a10.m4a"},
         PlaybackFailure{Kind::noOutput, {}}},
        {"no sound server",
         [] { return std::make_shared<UnreachableComposition>(); },
         {"a10.m4a"},
         PlaybackFailure{Kind::soundServer,
                         "cannot connect to the sound server: Connection refused"}},
        {"no audio in any file",
         scripted,
         {"video.mp4", "notes.txt"},
         PlaybackFailure{Kind::unreadable, {}}},
        {"audio of no length", scripted, {"a0.m4a"}, PlaybackFailure{Kind::unreadable, {}}},
        {"no files asked for", {}, {}, std::nullopt},
        {"no files for a composition", scripted, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        platform::testing::LogCapture logs;
        ManualMainExecutor ex;
        MeetingPlayer player(ex, c.factory);
        std::vector<MeetingPlayer::Topic> topics;
        QObject::connect(&player, &MeetingPlayer::changed,
                         [&](MeetingPlayer::Topic t) { topics.push_back(t); });
        // One play comes before the load and one during it. The second would start a load that
        // succeeded, so this checks that a failed one does not act on it.
        player.play();
        auto task = player.load("m1", c.files);
        player.play();
        ex.releaseBackground();
        EXPECT_FALSE(ex.runUntilDone(std::move(task))) << c.name;
        EXPECT_EQ(player.failure(), c.failure) << c.name;
        // The failure is announced exactly once, and not at all when there were no files.
        EXPECT_EQ(std::count(topics.begin(), topics.end(), MeetingPlayer::Topic::failure),
                  c.failure ? 1 : 0)
            << c.name;
        EXPECT_FALSE(player.isLoaded()) << c.name;
        EXPECT_FALSE(player.isPlaying()) << c.name;
        EXPECT_EQ(player.meetingID(), std::optional<std::string>("m1")) << c.name;
        // Only the sound server's answer is logged; it names no file.
        std::vector<std::string> logged;
        if (c.failure && c.failure->kind == Kind::soundServer)
            logged.push_back("Meeting audio cannot be played: " + c.failure->detail);
        EXPECT_EQ(logs.messages("orvoapp.linux", "playback"), logged) << c.name;
        // Nothing to play on: the requests are only kept.
        player.seek(3);
        player.togglePlay();
        player.cycleRate();
        EXPECT_FALSE(player.isPlaying()) << c.name;
    }

    // The text follows the kind, and the sound server's detail is added in brackets. The optional
    // argument tells whether there is a transcript to keep; false drops that half of the
    // unreadable text and leaves the noOutput text as it is.
    EXPECT_EQ(PlaybackFailure({Kind::noOutput, {}}).userDescription(),
              "There is no audio output to play it on.");
    EXPECT_EQ(PlaybackFailure({Kind::soundServer, "cannot connect to the sound server"})
                  .userDescription(),
              "Check the sound server (cannot connect to the sound server).");
    EXPECT_EQ(PlaybackFailure({Kind::unreadable, {}}).userDescription(),
              "Its audio files can\u2019t be read \u00b7 the transcript is kept.");
    // A meeting still waiting for its transcript has none to keep; what
    // stopped the player is told alike.
    EXPECT_EQ(PlaybackFailure({Kind::unreadable, {}}).userDescription(false),
              "Its audio files can\u2019t be read.");
    EXPECT_EQ(PlaybackFailure({Kind::noOutput, {}}).userDescription(false),
              "There is no audio output to play it on.");
}

// The failure is cleared in two ways, by a load that succeeds and by an unload, so the meeting is
// made to fail again in between.
TEST(MeetingPlayer, AFailureLastsUntilTheNextLoadOrAnUnload) {
    Rig rig;
    EXPECT_FALSE(rig.load({"video.mp4"}));
    ASSERT_TRUE(rig.player->failure());
    ASSERT_TRUE(rig.load({"a10.m4a"}, "m2"));
    EXPECT_EQ(rig.player->failure(), std::nullopt);
    EXPECT_FALSE(rig.load({"video.mp4"}, "m3"));
    rig.player->unload();
    EXPECT_EQ(rig.player->failure(), std::nullopt);

    // A load that a newer one replaced leaves the newer one's state alone.
    auto first = rig.player->load("m4", {"video.mp4"});
    auto second = rig.player->load("m5", {"a45.m4a"});
    rig.ex.releaseBackground();
    // Alone, this load would end as unreadable. Outdated, it only returns false and must not set a
    // failure over the newer load's success.
    EXPECT_FALSE(rig.ex.runUntilDone(std::move(first)));
    EXPECT_TRUE(rig.ex.runUntilDone(std::move(second)));
    EXPECT_EQ(rig.player->failure(), std::nullopt);
    EXPECT_TRUE(rig.player->isLoaded());
}

// A file the composition found no audio in is named, whether the others
// play or not, until the next load or an unload; a newer load's answer is
// not overwritten by an older one, and a composition that threw names none.
TEST(MeetingPlayer, NamesTheFilesItFoundNoAudioIn) {
    using Files = std::vector<std::filesystem::path>;
    struct Case {
        Files files;
        bool loaded;
        Files unreadable;
    };
    // A file of length 0 is named like one without audio, even when another file plays. With
    // several, the names keep the order in which they were given.
    const Case cases[] = {
        {{"a60.m4a", "a75.m4a"}, true, {}},
        {{"a60.m4a", "cut.m4a"}, true, {"cut.m4a"}},
        {{"empty.m4a", "a12.5.m4a"}, true, {"empty.m4a"}},
        {{"a0.m4a", "a10.m4a"}, true, {"a0.m4a"}},
        {{"video.mp4", "notes.txt"}, false, {"video.mp4", "notes.txt"}},
    };
    for (const auto& c : cases) {
        Rig rig;
        SCOPED_TRACE(c.files.back().string());
        EXPECT_EQ(rig.load(c.files), c.loaded);
        EXPECT_EQ(rig.player->unreadableFiles(), c.unreadable);
        // Announced once when there are names to tell; a list that was empty and stays so is not
        // announced.
        EXPECT_EQ(
            std::count(rig.topics.begin(), rig.topics.end(), MeetingPlayer::Topic::unreadableFiles),
            c.unreadable.empty() ? 0 : 1);
        EXPECT_TRUE(rig.load({"a10.m4a"}, "m2"));
        EXPECT_EQ(rig.player->unreadableFiles(), Files{});
        // The same files after a good load must be named afresh, which shows that the clearing in
        // between left nothing behind.
        EXPECT_EQ(rig.load(c.files, "m3"), c.loaded);
        EXPECT_EQ(rig.player->unreadableFiles(), c.unreadable);
        rig.player->unload();
        EXPECT_EQ(rig.player->unreadableFiles(), Files{});
    }

    Rig rig;
    auto first = rig.player->load("m4", {"video.mp4"});
    auto second = rig.player->load("m5", {"a45.m4a", "blank.m4a"});
    rig.ex.releaseBackground();
    EXPECT_FALSE(rig.ex.runUntilDone(std::move(first)));
    EXPECT_TRUE(rig.ex.runUntilDone(std::move(second)));
    // The older load's video.mp4 is absent: neither replaced nor added to the newer list.
    EXPECT_EQ(rig.player->unreadableFiles(), Files{"blank.m4a"});

    platform::testing::LogCapture logs;
    ManualMainExecutor ex;
    MeetingPlayer player(ex, [] { return std::make_shared<UnreachableComposition>(); });
    auto task = player.load("m1", {"video.mp4"});
    ex.releaseBackground();
    EXPECT_FALSE(ex.runUntilDone(std::move(task)));
    // The file holds no audio by its name, but the open threw before saying so; the server is at
    // fault and no file is blamed.
    EXPECT_EQ(player.unreadableFiles(), Files{});
}
