// The playback state over the real player and scripted compositions on the
// manual executor: one load per meeting, switching meetings, loads that end
// late, where the player ends up, the clamps of seeking, the playback
// duration, and citations and search hits that open a meeting at a line.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingWaveform.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Topic = AppModelTopic;

namespace {

// Times are written as hh:mm:ss, so "00:00:10" puts the line at 10 s. The text is built from the
// id, which lets a lookup test tell by the text alone which line it got.
TranscriptLine playbackLine(std::string id, std::string time) {
    TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = "me";
    // Reads line.id and not the parameter, whose string was moved away above.
    line.text = "Line " + line.id;
    return line;
}

// A length of 0 counts as unknown, so the playback duration has to come from another source. That
// is why "a" gives 21 s before its load (its last line plus a second), while "c" gives its stored
// 100 s.
Meeting playbackMeeting(std::string id, std::int64_t durationSeconds = 0) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = "Review";
    meeting.durationSeconds = durationSeconds;
    return meeting;
}

// The name serves as the url too, and the scripted player goes by it: a60.m4a loads as 60 s,
// a30.m4a as 30 s, and x.m4a ends in a failed load. The name is copied and not moved because it is
// needed twice.
AudioFileInfo audioFile(std::string name, bool available = true) {
    AudioFileInfo file;
    file.name = name;
    file.url = name;
    file.isAvailable = available;
    return file;
}

// "a" (60 s of audio) and "b" (30 s) with lines at 0, 10 and 20 s and no
// stored length, so that only the player knows their real lengths; "c"
// without audio, 100 s long, with lines from 5 s on.
struct PlaybackDesk {
    AppModelTesting rig;

    PlaybackDesk() {
        rig.store->addMeeting(playbackMeeting("a"),
                              {playbackLine("a1", "00:00:00"), playbackLine("a2", "00:00:10"),
                               playbackLine("a3", "00:00:20")});
        rig.store->addMeeting(playbackMeeting("b"),
                              {playbackLine("b1", "00:00:00"), playbackLine("b2", "00:00:10"),
                               playbackLine("b3", "00:00:20")});
        rig.store->addMeeting(playbackMeeting("c", 100),
                              {playbackLine("c1", "00:00:05"), playbackLine("c2", "00:00:10")});
        rig.store->setAudioFiles("a", {audioFile("video.mov"), audioFile("a60.m4a")});
        // The unavailable a99.m4a must be left out. If it were played, "b" would not come out at
        // the 30 s that the tests expect.
        rig.store->setAudioFiles("b", {audioFile("a30.m4a"), audioFile("a99.m4a", false)});
    }
    AppModel& model() { return *rig; }
    MeetingPlayer& player() { return playerOf(*rig); }
    // Lets every load under way finish.
    void finishLoads() {
        // Loads wait on the manual executor, which lets a test look at the state between the start
        // of a load and its end. The background work goes first, because its result comes back to
        // the model through the queue that is run next.
        rig.executor.releaseBackground();
        rig.executor.runQueued();
    }
    // "none" means that no line is marked. No line in these tests has that id, so an empty value
    // and a marked line can share one string comparison.
    std::string line() { return playbackOf(model()).playingLineID.get().value_or("none"); }
};

// Nothing is prepared when the model is made: reading the state must not pick a meeting by itself.
TEST(AppModelPlayback, StartsAtTheBeginningWithNoLine) {
    PlaybackDesk desk;
    EXPECT_EQ(playbackOf(desk.model()).playPosition.get(), 0.0);
    EXPECT_EQ(desk.line(), "none");
    EXPECT_FALSE(playbackOf(desk.model()).playbackMeetingID.get().has_value());
}

TEST(AppModelPlayback, AMeetingPreparedTwiceLoadsOnceWithTheNewestLines) {
    PlaybackDesk desk;
    playbackOf(desk.model()).preparePlayback("a");
    // This comes while the first load is still under way. The lines given replace those from the
    // library, but the load is kept, so there is still one composition.
    playbackOf(desk.model())
        .preparePlayback("a", std::vector<TranscriptLine>{playbackLine("x1", "00:00:03")});
    ASSERT_EQ(desk.rig.compositions.size(), 1u);
    EXPECT_EQ(playbackOf(desk.model()).playbackLines.size(), 1u);
    desk.finishLoads();
    // With the audio loaded and no lines passed, the meeting goes back to its three lines in the
    // library, again without a new load.
    playbackOf(desk.model()).preparePlayback("a");
    EXPECT_EQ(desk.rig.compositions.size(), 1u);
    EXPECT_EQ(playbackOf(desk.model()).playbackLines.size(), 3u);
    EXPECT_EQ(desk.player().duration(), 60);
    // Only the available files reach the player.
    EXPECT_FALSE(playbackOf(desk.model()).hasPlayableAudio("c"));
    EXPECT_TRUE(playbackOf(desk.model()).hasPlayableAudio("b"));
}

TEST(AppModelPlayback, AnotherMeetingStartsOverAndLoadsItsOwnAudio) {
    PlaybackDesk desk;
    // A seek prepares the meeting by itself, so no preparePlayback call is needed before it. Line
    // a3 starts at exactly 20 s and therefore counts as reached.
    playbackOf(desk.model()).seek("a", 20);
    desk.finishLoads();
    playbackOf(desk.model()).togglePlayback("a");
    EXPECT_TRUE(desk.player().isPlaying());
    EXPECT_EQ(desk.line(), "a3");

    // Everything up to the next finishLoads is checked before the audio of "b" is there. Position,
    // line and the player's meeting must change at once, or the screen would show the place in "a"
    // under the title of "b".
    playbackOf(desk.model()).preparePlayback("b");
    EXPECT_EQ(playbackOf(desk.model()).playbackMeetingID.get(), "b");
    EXPECT_EQ(playbackOf(desk.model()).playPosition.get(), 0.0);
    EXPECT_EQ(desk.line(), "none");
    EXPECT_FALSE(desk.player().isPlaying());
    EXPECT_EQ(desk.player().meetingID(), "b");
    ASSERT_EQ(desk.rig.compositions.size(), 2u);
    // The old composition has to be paused as its last call, otherwise "a" would go on sounding
    // behind the new meeting.
    EXPECT_EQ(desk.rig.compositions[0]->calls.back(), "pause");
    desk.finishLoads();
    EXPECT_EQ(desk.player().duration(), 30);
}

TEST(AppModelPlayback, ALoadEndingAfterAnotherMeetingWasPreparedLeavesItAlone) {
    PlaybackDesk desk;
    playbackOf(desk.model()).preparePlayback("a");
    // "c" has no audio: nothing replaces the load of "a" under way.
    playbackOf(desk.model()).seek("c", 50);
    desk.finishLoads();
    // The load of "a" ends after "c" took over. The state still belongs to "c": 50 s of its stored
    // 100 s is 0.5, and c2, from 10 s on, is the last line begun by then.
    EXPECT_EQ(playbackOf(desk.model()).playbackMeetingID.get(), "c");
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 0.5);
    EXPECT_EQ(desk.line(), "c2");
    // A seek among these calls would mean that the ending load had applied the position of "c" to
    // the audio of "a". Using at(0) also makes the test fail if "a" never began to load.
    for (const auto& call : desk.rig.compositions.at(0)->calls) {
        EXPECT_EQ(call.find("seek"), std::string::npos) << call;
    }
}

// A load that found nothing to play in the meeting's file (one being
// replaced, say) is tried again once the meeting is shown again or play is
// asked for; a seek, which a drag repeats, loads nothing.
TEST(AppModelPlayback, AFailedLoadIsTriedAgainWhenShownAgainOrPlayedButNotAtASeek) {
    const struct {
        const char* name;
        std::function<void(AppModel&)> again;
        // Whether the player runs after the second load. Showing the meeting again only loads it,
        // while a request to play must be remembered until the load ends.
        bool plays;
    } cases[] = {
        {"shown again", [](AppModel& m) { playbackOf(m).readAudioAgain("a"); }, false},
        {"play asked for", [](AppModel& m) { playbackOf(m).togglePlayback("a"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackDesk desk;
        // This file gives the player nothing to play, so the first load ends in a failure. The
        // store gets a playable file only afterwards, as when a file has been replaced.
        desk.rig.store->setAudioFiles("a", {audioFile("x.m4a")});
        playbackOf(desk.model()).preparePlayback("a");
        desk.finishLoads();
        ASSERT_TRUE(desk.player().failure());
        desk.rig.store->setAudioFiles("a", {audioFile("a60.m4a")});
        playbackOf(desk.model()).seek("a", 10);
        desk.finishLoads();
        // The composition counted here is the one from the failed load. A drag sends many seeks,
        // and if each started a load the files would be opened again and again.
        EXPECT_EQ(desk.rig.compositions.size(), 1u) << "a seek loads nothing";

        c.again(desk.model());
        desk.finishLoads();
        EXPECT_EQ(desk.rig.compositions.size(), 2u);
        EXPECT_FALSE(desk.player().failure());
        EXPECT_EQ(desk.player().duration(), 60);
        EXPECT_EQ(desk.player().isPlaying(), c.plays);
        // Asks only for a time after the start. The seek was made while the length was still
        // unknown to the player, and the exact second it becomes in the 60 s file is not settled
        // here.
        EXPECT_GT(desk.player().currentTime(), 0) << "from where the seek put it";
    }
}

// The player holds its files open: a meeting deleted, or only its audio,
// would keep its room on the disk and its stream on the sound server for as
// long as the app runs.
TEST(AppModelPlayback, DeletedAudioLeavesThePlayer) {
    struct Case {
        const char* what;
        std::function<void(AppModel&)> remove;
        // Deleting the meeting also clears the playback meeting and its line. Deleting only the
        // audio keeps the meeting chosen, since its transcript can still be read and moved
        // through.
        bool stillPlaybackMeeting;
    };
    const Case cases[] = {
        {"the meeting deleted", [](AppModel& m) { libraryOf(m).deleteMeeting("a"); }, false},
        {"only its audio deleted", [](AppModel& m) { libraryOf(m).deleteAudio("a"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaybackDesk desk;
        desk.rig.store->addAudio("a", {1, 2});
        // The audio is loaded, moved and playing before the deletion, so the player has to let go
        // of files in use and not just of an idle load.
        playbackOf(desk.model()).seek("a", 20);
        desk.finishLoads();
        playbackOf(desk.model()).togglePlayback("a");
        ASSERT_TRUE(desk.player().isPlaying());
        // A weak pointer watches the composition without keeping it alive. The rig's own list
        // holds a strong one, which is why the list is cleared next: from then on the player must
        // be the last owner, and expiry shows that it let go.
        const std::weak_ptr<ContractKit::ScriptedComposition> composition =
            desk.rig.compositions.at(0);
        desk.rig.compositions.clear();

        c.remove(desk.model());
        // Both checks are needed: the player must forget which meeting it had as well as drop what
        // it loaded.
        EXPECT_FALSE(desk.player().meetingID().has_value());
        EXPECT_FALSE(desk.player().isLoaded());
        EXPECT_TRUE(composition.expired()) << "the player still holds the files";
        EXPECT_EQ(playbackOf(desk.model()).playbackMeetingID.get().has_value(),
                  c.stillPlaybackMeeting);
        if (!c.stillPlaybackMeeting) {
            EXPECT_EQ(desk.line(), "none");
        }

        // Another meeting's player is left alone.
        playbackOf(desk.model()).preparePlayback("b");
        desk.finishLoads();
        // The same deletion once more, now with "b" in the player. Removing must compare the
        // meeting with the one loaded and not simply empty the player.
        c.remove(desk.model());
        EXPECT_EQ(desk.player().meetingID(), "b");
    }
}

TEST(AppModelPlayback, ACitationOnAnUnloadedMeetingPlaysFromItsLine) {
    PlaybackDesk desk;
    // Loads another meeting first, so the citation has to switch the player over and not merely
    // start it.
    playbackOf(desk.model()).preparePlayback("b");
    desk.finishLoads();
    playbackOf(desk.model()).openCitation(Citation("a3", "00:20", "a"), false);
    // Checked before the load ends: the cited line is marked at once, without waiting for the
    // audio.
    EXPECT_EQ(desk.line(), "a3");
    desk.finishLoads();
    EXPECT_EQ(desk.player().meetingID(), "a");
    // The cited second is what survives the load. Before it, 20 s is 20/21 of the length guessed
    // from the lines; carrying that fraction over to the 60 s file would start near 57 s.
    EXPECT_DOUBLE_EQ(desk.player().currentTime(), 20);
    EXPECT_TRUE(desk.player().isPlaying());
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 20.0 / 60);
    EXPECT_EQ(desk.line(), "a3");
    // The false passed to openCitation means that no inspector shows the transcript, so the
    // citation has to open it on the screen.
    EXPECT_EQ(navigationOf(desk.model()).screen.get(), Screen::detail("a", DetailTab::transcript));
}

// "d" was stored as 10 minutes, but its file was cut to 60 s: a line past
// the cut is not heard, and playing it must not start the meeting over.
TEST(AppModelPlayback, ACitationPastTheEndOfCutAudioWaitsAtTheEnd) {
    struct Case {
        const char* name;
        // Decides when the real length is known. A loaded player can clamp at once, while a load
        // still under way leaves only the stored 600 s, so the clamp must happen again when it
        // ends.
        bool loadedFirst;
        const char* lineID;
        bool plays;
        double time;
    };
    const Case cases[] = {
        {"loaded, past the cut", true, "d2", false, 60},
        {"still loading, past the cut", false, "d2", false, 60},
        {"loaded, before the cut", true, "d1", true, 30},
        {"still loading, before the cut", false, "d1", true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackDesk desk;
        // Line d2 starts at 9 min 40 s, which is 580 s: inside the stored 600 s but past the 60 s
        // of the file. Line d1 at 30 s lies inside both.
        desk.rig.store->addMeeting(playbackMeeting("d", 600), {playbackLine("d1", "00:00:30"),
                                                               playbackLine("d2", "00:09:40")});
        desk.rig.store->setAudioFiles("d", {audioFile("a60.m4a")});
        if (c.loadedFirst) {
            playbackOf(desk.model()).preparePlayback("d");
            desk.finishLoads();
        }
        playbackOf(desk.model()).openCitation(Citation(c.lineID, "", "d"), true);
        desk.finishLoads();
        EXPECT_EQ(desk.player().isPlaying(), c.plays);
        EXPECT_DOUBLE_EQ(desk.player().currentTime(), c.time);
        // The position is a fraction of the 60 s really there and not of the stored 600 s: 60/60
        // is 1 and 30/60 is 0.5.
        EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), c.time / 60);
        // The cited line stays marked even where its sound is gone. Going by the time alone, 60 s
        // would mark d1, the last line begun by then.
        EXPECT_EQ(desk.line(), c.lineID);
        // Playing from the very end could make a player go back to the start. The composition
        // writes its calls as text, so a seek to 0 would be found here as "seek 0.000000".
        for (const auto& call : desk.rig.compositions.at(0)->calls)
            EXPECT_NE(call, "seek " + std::to_string(0.0)) << "started over";
    }
}

TEST(AppModelPlayback, TheLoadedPlayerTakesThePositionHeldWhenTheLoadEnds) {
    PlaybackDesk desk;
    // As sample mode starts: part-way into a meeting nobody prepared yet.
    Staging::set(playbackOf(desk.model()).playPosition, 0.5);
    playbackOf(desk.model()).preparePlayback("a");
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playbackDuration("a"),
                     21);  // from the lines until loaded
    desk.finishLoads();
    // Here only a fraction was held, so the fraction is what counts: half of 60 s is 30 s, not the
    // 10.5 s that half of the guessed 21 s would give.
    EXPECT_DOUBLE_EQ(desk.player().currentTime(), 30);
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 0.5);
}

TEST(AppModelPlayback, SeeksAreClampedAndKeepTheLineBeforeTheFirstOne) {
    // Each case moves within "c", which is 100 s long, so a second is 0.01 of the position. Its
    // lines start at 5 s and 10 s: 5.5 s gives 0.055 and c1, while 4.9 s gives 0.049 and comes
    // before any line.
    struct Case {
        const char* name;
        std::function<void(AppModel&)> move;
        double position;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"before the start", [](AppModel& m) { playbackOf(m).seek("c", -5); }, 0, "kept"},
        {"past the end", [](AppModel& m) { playbackOf(m).seek("c", 1000); }, 1, "c2"},
        {"before the first line", [](AppModel& m) { playbackOf(m).seek("c", 4.9); }, 0.049, "kept"},
        {"on a line's second", [](AppModel& m) { playbackOf(m).seek("c", 5.5); }, 0.055, "c1"},
        {"back 15 s at the start", [](AppModel& m) { playbackOf(m).skip("c", -15); }, 0, "kept"},
        {"forward 10 s", [](AppModel& m) { playbackOf(m).skip("c", 10); }, 0.1, "c2"},
        {"a negative fraction", [](AppModel& m) { playbackOf(m).seekFraction("c", -0.5); }, 0,
         "kept"},
        {"a fraction past 1", [](AppModel& m) { playbackOf(m).seekFraction("c", 2); }, 1, "c2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackDesk desk;
        // An id that no line has. If a move cleared the line it would read "none", so "kept" shows
        // that a position before the first line leaves the mark as it was.
        Staging::set(playbackOf(desk.model()).playingLineID, "kept");
        c.move(desk.model());
        // Compared with a tolerance, because positions such as 4.9/100 are rounded in binary.
        EXPECT_NEAR(playbackOf(desk.model()).playPosition.get(), c.position, 1e-12);
        EXPECT_EQ(desk.line(), c.line);
        // Moving through a meeting without audio changes the position and the line but must not
        // start a load.
        EXPECT_TRUE(desk.rig.compositions.empty());
    }
}

TEST(AppModelPlayback, ThePlaybackDurationComesFromTheBestSourceThereIs) {
    // The cases go from the strongest source to the weakest: the loaded player, the sample store,
    // a waveform with a length, the stored length, the last line plus a second, and finally 1.
    // That last value keeps a division by the duration from being one by zero.
    struct Case {
        const char* name;
        std::function<void(PlaybackDesk&)> setUp;
        std::string meetingID;
        double duration;
    };
    const std::vector<Case> cases = {
        {"the loaded player",
         [](PlaybackDesk& d) {
             // The sample store is switched on here as well, so that two sources compete. The 60 s
             // shows that a loaded player wins over it.
             d.rig.store->sampleStore = true;
             playbackOf(d.model()).preparePlayback("a");
             d.finishLoads();
         },
         "a", 60},
        {"the sample store", [](PlaybackDesk& d) { d.rig.store->sampleStore = true; }, "a", 3128},
        {"the waveform",
         [](PlaybackDesk& d) {
             // Meeting "c" also has a stored length of 100 s, so 42.5 shows that the waveform goes
             // first. The empty one in the next case must fall through to those 100 s.
             d.rig.store->setWaveform("c", MeetingWaveform{{0.5}, 42.5});
         },
         "c", 42.5},
        {"an empty waveform", [](PlaybackDesk& d) { d.rig.store->setWaveform("c", {}); }, "c", 100},
        {"the last line and a second", [](PlaybackDesk&) {}, "a", 21},
        {"the meeting's own lines, not another's",
         [](PlaybackDesk& d) {
             // Prepares "c" with a line at 600 s and then asks about "a". Using the prepared lines
             // for any meeting would give 601 in place of 21.
             playbackOf(d.model()).preparePlayback(
                 "c", std::vector<TranscriptLine>{playbackLine("x", "00:10:00")});
         },
         "a", 21},
        {"the lines prepared for it",
         [](PlaybackDesk& d) {
             // The lines passed in win over those in the library: 60 s plus one second is 61,
             // where the stored lines would give 21.
             playbackOf(d.model()).preparePlayback(
                 "a", std::vector<TranscriptLine>{playbackLine("x", "00:01:00")});
         },
         "a", 61},
        {"nothing at all", [](PlaybackDesk& d) { d.rig.store->addMeeting(playbackMeeting("e")); },
         "e", 1},
        {"a meeting the library lacks", [](PlaybackDesk&) {}, "gone", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackDesk desk;
        c.setUp(desk);
        EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playbackDuration(c.meetingID), c.duration);
    }
}

TEST(AppModelPlayback, FollowingThePlayerWritesOnlyWhatChanged) {
    PlaybackDesk desk;
    playbackOf(desk.model()).preparePlayback("a");
    desk.finishLoads();
    // Counting starts after the load, so that the changes made by preparing and loading are not in
    // the numbers below.
    ChangeCounter<AppModel> changes(desk.model());
    playbackOf(desk.model()).playerDidMove(12);  // paused: the line stays
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 0.2);
    EXPECT_EQ(desk.line(), "none");
    desk.player().play();
    // Reports the same 12 s again, now while playing. The position is equal and is not written,
    // but line a2, which starts at 10 s, is marked for the first time.
    playbackOf(desk.model()).playerDidMove(12);
    playbackOf(desk.model()).playerDidMove(12.5);
    EXPECT_EQ(desk.line(), "a2");
    // Two position writes come from three reports: 12 s once and 12.5 s once. The line is written
    // a single time, because both moments lie in a2.
    EXPECT_EQ(changes.of(AppModelPlaybackTopic::playPosition), 2u);
    EXPECT_EQ(changes.of(AppModelPlaybackTopic::playingLineID), 1u);
    // A time past the 60 s of audio is held at position 1, and the last line is marked.
    playbackOf(desk.model()).playerDidMove(600);
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 1);
    EXPECT_EQ(desk.line(), "a3");
}

TEST(AppModelPlayback, ACitationOpensTheTranscriptUnlessTheInspectorShowsIt) {
    PlaybackDesk desk;
    navigationOf(desk.model()).go(Screen::detail("b", DetailTab::summary));
    // With true the transcript is already visible in the inspector, so the summary of "b" stays on
    // screen while playback moves to "c": c2 at 10 s of 100 s is 0.1.
    playbackOf(desk.model()).openCitation(Citation("c2", "00:10", "c"), true);
    EXPECT_EQ(navigationOf(desk.model()).screen.get(), Screen::detail("b", DetailTab::summary));
    EXPECT_EQ(desk.line(), "c2");
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 0.1);

    // A line no longer in the transcript is still marked; nothing moves.
    playbackOf(desk.model()).openCitation(Citation("gone", "00:30", "c"), false);
    EXPECT_EQ(navigationOf(desk.model()).screen.get(), Screen::detail("c", DetailTab::transcript));
    EXPECT_EQ(desk.line(), "gone");
    // The citation's own "00:30" is not used as a place to go to, which would have given 0.3. Only
    // a line found in the transcript moves the position.
    EXPECT_DOUBLE_EQ(playbackOf(desk.model()).playPosition.get(), 0.1);
    EXPECT_FALSE(desk.player().isPlaying());
}

TEST(AppModelPlayback, SearchHitsOpenTheirLineOrTab) {
    struct Case {
        const char* name;
        SearchHit hit;
        std::optional<Screen> screen;  // none: unchanged
        std::string line;
    };
    // Builds a hit from its three optional ids and leaves its other fields at their defaults.
    auto hit = [](std::optional<std::string> meeting, std::optional<std::string> line,
                  std::optional<std::string> item) {
        SearchHit h;
        h.meetingID = std::move(meeting);
        h.lineID = std::move(line);
        h.actionItemID = std::move(item);
        return h;
    };
    // A line goes before an action item: the first hit has both and opens the transcript. An
    // action item opens its tab, and a hit with neither opens the summary. Without a meeting id
    // the desk's "a" is opened.
    const std::vector<Case> cases = {
        {"a line", hit("c", "c1", "i1"), Screen::detail("c", DetailTab::transcript), "c1"},
        {"an action item", hit("b", std::nullopt, "i1"), Screen::detail("b", DetailTab::actions),
         "none"},
        {"neither", hit("b", std::nullopt, std::nullopt), Screen::detail("b", DetailTab::summary),
         "none"},
        {"no meeting", hit(std::nullopt, std::nullopt, std::nullopt),
         Screen::detail("a", DetailTab::summary), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackDesk desk;
        playbackOf(desk.model()).openSearchHit(c.hit);
        EXPECT_EQ(navigationOf(desk.model()).screen.get(), *c.screen);
        EXPECT_EQ(desk.line(), c.line);
    }

    // With no meeting in the library there is nothing to fall back on. The screen must stay, and
    // the hit's line must not be marked either, as it would belong to no meeting.
    AppModelTesting empty;
    const Screen before = navigationOf(*empty).screen.get();
    playbackOf(*empty).openSearchHit(hit(std::nullopt, "l1", std::nullopt));
    EXPECT_EQ(navigationOf(*empty).screen.get(), before);
    EXPECT_FALSE(playbackOf(*empty).playingLineID.get().has_value());
}

TEST(AppModelPlayback, ALineIsLookedUpInTheRecordingFirst) {
    PlaybackDesk desk;
    // Uses the id b2, which the library has too, so the two sources compete. The different text
    // shows that the line from the recording wins.
    TranscriptLine live = playbackLine("b2", "00:00:02");
    live.text = "said just now";
    desk.rig.live->addLine(live);
    EXPECT_EQ(playbackOf(desk.model()).transcriptLine("b2")->text, "said just now");
    EXPECT_EQ(playbackOf(desk.model()).transcriptLine("c1")->text, "Line c1");
    // An unknown id gives an empty result, so callers have to check before they read the line.
    EXPECT_FALSE(playbackOf(desk.model()).transcriptLine("nowhere").has_value());
}

}  // namespace
