// The player context over the kit's store and the real player on scripted
// compositions: whose playing it reports, the audio states, a track that
// has no file or one the player cannot decode while the other plays,
// durations, bars, bookmarks, the playing line, seeks with their reveals,
// skips that never reveal, the rate cycle, play on one meeting while
// another plays, and the mini player's label.

#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Screens/Player/MeetingPlayerModel.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AudioFileInfo;
using Model::Meeting;
using Model::TranscriptLine;
using Model::ContractKit::AppModelTesting;

// Makes one transcript line from its start time as text, "00:01:40" being 100 s. The default
// speaker "p1" is the person Desk adds, so a line made without a speaker still gets the name "Ana"
// in labels.
TranscriptLine line(std::string id, std::string time, std::string speaker = "p1",
                    std::string text = "") {
    TranscriptLine made;
    made.id = std::move(id);
    made.time = std::move(time);
    made.speakerID = std::move(speaker);
    // Reads made.id rather than id, because id has already been moved from by now; using the
    // parameter here would lose the number in the default text.
    made.text = text.empty() ? "Line " + made.id : std::move(text);
    return made;
}

// Fills only what the player reads of a meeting. The short title is derived from the id, so a
// label that falls back to it can be told from one built from the title: "n" gives "Short n".
Meeting meeting(std::string id, std::int64_t seconds, std::string title = "Review") {
    Meeting made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.short_ = "Short " + made.id;
    made.durationSeconds = seconds;
    return made;
}

// Uses one string for both the name and the url, and leaves the track and the unreachable flag at
// their defaults. A test that needs a second track or a drive that is away sets those fields on
// the result.
AudioFileInfo file(std::string name, bool available) {
    AudioFileInfo made;
    made.name = name;
    made.url = name;
    made.isAvailable = available;
    return made;
}

// "a" with 60 s of audio, lines at 0, 10 and 30 s; "b" with 30 s of audio;
// "m" listed with audio whose file is gone; "n" without audio, 465 s long;
// "u" whose one file is there but holds no audio the player can decode.
struct Desk {
    // Owns the model, the store and the executor that the contexts and view models work on, so the
    // Desk has to outlive each of them; tests declare it first for that reason.
    AppModelTesting rig;

    // Several tests depend on these exact times and lengths: 20 / 60 as a position in "a" has to
    // fall between its lines at 10 s and 30 s, and "n" has to start with silence. Check the
    // expectations below before changing a number here.
    Desk() {
        Model::Person person;
        person.id = "p1";
        person.name = "Ana";
        person.slot = 3;
        rig.store->addPerson(person);
        rig.store->addMeeting(meeting("a", 60), {line("a1", "00:00:00"), line("a2", "00:00:10"),
                                                 line("a3", "00:00:30")});
        rig.store->addMeeting(meeting("b", 30), {line("b1", "00:00:00")});
        rig.store->addMeeting(meeting("m", 120), {line("m1", "00:00:05")});
        // Gets neither addAudio nor setAudioFiles, which is what makes its state absent. "m" has
        // both, with its file marked unavailable, and so reads as missing.
        rig.store->addMeeting(meeting("n", 465), {line("n1", "00:00:05")});
        rig.store->setAudioFiles("a", {file("a60.m4a", true)});
        rig.store->setAudioFiles("b", {file("a30.m4a", true)});
        rig.store->addAudio("a", {1});
        rig.store->addAudio("b", {2});
        rig.store->addAudio("m", {3});
        rig.store->setAudioFiles("m", {file("a90.m4a", false)});
        rig.store->addMeeting(meeting("u", 40), {line("u1", "00:00:02")});
        rig.store->addAudio("u", {4});
        rig.store->setAudioFiles("u", {file("video.mov", true)});
    }
    // Returns a new context by value over the shared model. Tests may keep one across later
    // changes, since its answers follow the model's current state rather than the state at the
    // time it was made.
    PlayerContext context(const std::string& id) { return {rig.model, id}; }
    // Completes a load that was started by preparePlayback, togglePlayback or a seek. The
    // background work is released before the queue is run, so that results handed back to the
    // queue are there to be run. Until this is called, the player has not tried the files.
    void finishLoads() {
        rig.executor.releaseBackground();
        rig.executor.runQueued();
    }
    // Gives 0 when nothing has been revealed, so a test can compare tokens before and after a step
    // without first checking that a reveal exists.
    std::int64_t token() {
        const auto& reveal = layoutOf(*rig).transcriptReveal.get();
        return reveal ? reveal->token : 0;
    }
};

// Where a track's file is: `unreadable` is on disk with nothing the player
// can decode in it.
enum class Disk { unlisted, here, unreadable, removed, driveAway };

// Gives meeting "a" a microphone and a system audio file as the disks say.
void placeTracks(Desk& desk, Disk me, Disk others) {
    std::vector<AudioFileInfo> files;
    // The two names differ only to keep the tracks apart; both begin with "a", so the player can
    // decode either one unless the name is changed below.
    for (const auto& [track, disk, name] : {std::tuple{Model::Track::me, me, "a60.m4a"},
                                            std::tuple{Model::Track::others, others, "a59.m4a"}}) {
        // A track that was never recorded gets no entry at all, while a removed one stays in the
        // list as unavailable. That difference decides whether a notice is due.
        if (disk == Disk::unlisted) continue;
        // The scripted player decodes "a…" names only.
        AudioFileInfo made = file(disk == Disk::unreadable ? std::string("cut-") + name : name,
                                  disk == Disk::here || disk == Disk::unreadable);
        made.track = track;
        // Both a removed file and one on an absent drive are unavailable; this flag alone
        // separates them, and it selects the wording about the drive.
        made.isUnreachable = disk == Disk::driveAway;
        files.push_back(made);
    }
    // Replaces the list that Desk gave "a", so a test can call placeTracks again to move the same
    // meeting to another state.
    desk.rig.store->setAudioFiles("a", files);
}

// Each case names the meeting the player holds and the one being asked about, because the two
// answers have different sources: playing depends on the held meeting, while the audio state
// mostly depends on the asked meeting's own files. With "a" playing, asking about "b" gives not
// playing, yet playable.
TEST(PlayerContext, PlayingAndAudioStateByWhatThePlayerHolds) {
    struct Case {
        const char* held;  // "" for nothing
        bool playing;
        const char* asked;
        bool expectPlaying;
        PlayerAudioState expectState;
    };
    // The last three rows follow an undecodable file: "u" counts as playable until the player has
    // tried it, turns unplayable once it is held, and does not affect the answer for "a".
    const std::vector<Case> cases = {
        {"", false, "a", false, PlayerAudioState::playable},
        {"a", true, "a", true, PlayerAudioState::playable},
        {"a", false, "a", false, PlayerAudioState::playable},
        {"a", true, "b", false, PlayerAudioState::playable},
        {"b", true, "b", true, PlayerAudioState::playable},
        {"a", true, "m", false, PlayerAudioState::missing},
        {"a", true, "n", false, PlayerAudioState::absent},
        {"", false, "u", false, PlayerAudioState::playable},  // not tried yet
        {"u", false, "u", false, PlayerAudioState::unplayable},
        {"u", false, "a", false, PlayerAudioState::playable},
    };
    for (const Case& c : cases) {
        // A new Desk for each case, since a failed or finished load would otherwise carry over
        // into the next row.
        Desk desk;
        if (*c.held) {
            playbackOf(*desk.rig).preparePlayback(c.held);
            // The load has to finish before play() is called, and also before the state is read
            // for a held "u", whose failure shows only after the attempt.
            desk.finishLoads();
            if (c.playing) playerOf(*desk.rig).play();
        }
        const auto player = desk.context(c.asked);
        EXPECT_EQ(player.isPlaying(), c.expectPlaying) << c.held << " " << c.asked;
        EXPECT_EQ(player.audioState(), c.expectState) << c.held << " " << c.asked;
    }
}

// The failure belongs to the meeting the player holds, not to the meeting for good. Preparing "a"
// therefore returns "u" to playable with an empty reason, as if it had not been tried.
TEST(PlayerContext, AnUnplayableMeetingSaysWhyUntilAnotherMeetingIsPrepared) {
    Desk desk;
    playbackOf(*desk.rig).togglePlayback("u");
    desk.finishLoads();
    const auto player = desk.context("u");
    EXPECT_EQ(rawValue(player.audioState()), "unplayable");
    EXPECT_EQ(player.unplayableReason(),
              "Its audio files can\u2019t be read \u00b7 the transcript is kept.");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(desk.context("a").unplayableReason(), "");
    // Built after the load has failed, so the view model has to take up the existing state and
    // cannot rely on a change signal to learn of it.
    MeetingPlayerModel view(desk.rig.model, "u");
    EXPECT_EQ(view.audioState(), "unplayable");
    EXPECT_EQ(view.unplayableReason().toStdString(), player.unplayableReason());

    playbackOf(*desk.rig).preparePlayback("a");
    desk.finishLoads();
    // The same context and view model as above are asked again, which shows that neither holds on
    // to the earlier failure.
    EXPECT_EQ(player.audioState(), PlayerAudioState::playable);
    EXPECT_EQ(player.unplayableReason(), "");
    EXPECT_EQ(view.unplayableReason(), "");
}

// A meeting recorded without its speech models has no lines until its
// transcript is made from its audio: when that audio can't be read, the
// reason keeps no transcript; audio that plays is not unreadable.
TEST(PlayerContext, AnUnreadableMeetingWithoutLinesIsNotToldItsTranscriptIsKept) {
    struct Case {
        const char* id;
        bool lines;
        const char* file;
        const char* reason;
        bool unreadable;
    };
    // The file name settles the outcome: "a20.m4a" starts with "a" and decodes, the other two do
    // not. The row for "p" shows that a missing transcript alone does not make the audio
    // unreadable.
    const Case cases[] = {
        {"u", true, "video.mov",
         "Its audio files can\u2019t be read \u00b7 the transcript is kept.", true},
        {"w", false, "blank.m4a", "Its audio files can\u2019t be read.", true},
        {"p", false, "a20.m4a", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Desk desk;
        // Only "u" comes from Desk, with its one line. "w" and "p" are added here with an empty
        // transcript, and need their audio registered too.
        if (!c.lines) {
            desk.rig.store->addMeeting(meeting(c.id, 20), {});
            desk.rig.store->addAudio(c.id, {5});
        }
        desk.rig.store->setAudioFiles(c.id, {file(c.file, true)});
        const auto player = desk.context(c.id);
        EXPECT_EQ(player.hasTranscript(), c.lines);
        EXPECT_FALSE(player.audioUnreadable()) << "not tried yet";
        // Preparing is enough to find out that a file can't be read; nobody has to press play for
        // the reason to appear.
        playbackOf(*desk.rig).preparePlayback(c.id);
        desk.finishLoads();
        EXPECT_EQ(player.unplayableReason(), c.reason);
        EXPECT_EQ(player.audioUnreadable(), c.unreadable);
        EXPECT_EQ(MeetingPlayerModel(desk.rig.model, c.id).hasTranscript(), c.lines);
    }
}

// A meeting's two tracks, each on disk, removed or on a drive that is not
// there: while one plays, the bars name the other; nothing is said while
// both play, while neither does (the no-audio bar speaks for that), or of a
// track that was never recorded.
TEST(PlayerContext, ATrackWithoutItsFileIsToldWhileTheOtherPlays) {
    struct Case {
        const char* name;
        Disk me;
        Disk others;
        PlayerAudioState state;
        const char* track;  // "" for none
        const char* notice;
    };
    // For example, "me's drive away" lists a60.m4a as unavailable and unreachable and a59.m4a as
    // available. One file can still play, so the state is playable, the track told is "me", and
    // the notice speaks of the drive instead of a missing track.
    const Case cases[] = {
        {"both here", Disk::here, Disk::here, PlayerAudioState::playable, "", ""},
        {"me removed", Disk::removed, Disk::here, PlayerAudioState::playable, "me",
         "The microphone track is missing. Playing the system audio only."},
        {"others removed", Disk::here, Disk::removed, PlayerAudioState::playable, "others",
         "The system audio track is missing. Playing the microphone only."},
        {"me's drive away", Disk::driveAway, Disk::here, PlayerAudioState::playable, "me",
         "The microphone track\u2019s drive isn\u2019t available. Playing the system audio only."},
        {"others' drive away", Disk::here, Disk::driveAway, PlayerAudioState::playable, "others",
         "The system audio track\u2019s drive isn\u2019t available. Playing the microphone only."},
        {"both removed", Disk::removed, Disk::removed, PlayerAudioState::missing, "", ""},
        {"both drives away", Disk::driveAway, Disk::driveAway, PlayerAudioState::missing, "", ""},
        {"only me recorded", Disk::here, Disk::unlisted, PlayerAudioState::playable, "", ""},
        {"only others recorded", Disk::unlisted, Disk::here, PlayerAudioState::playable, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        placeTracks(desk, c.me, c.others);
        const auto player = desk.context("a");
        MeetingPlayerModel view(desk.rig.model, "a");
        // Runs the same checks before and after the toggle. A file that is gone is known from the
        // store's list, so the notice must not wait for the player, unlike that of a file which
        // can't be decoded.
        const auto told = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(player.audioState(), c.state);
            const auto missing = player.missingTrack();
            EXPECT_EQ(missing ? rawValue(missing->track) : "", std::string_view(c.track));
            EXPECT_EQ(player.trackNotice(), c.notice);
            EXPECT_EQ(view.missingTrack().toStdString(), c.track);
            EXPECT_EQ(view.trackNotice().toStdString(), c.notice);
        };
        told("before playing");
        playbackOf(*desk.rig).togglePlayback("a");
        desk.finishLoads();
        // With both files gone, the toggle leaves the player silent, so playing is expected in
        // just the rows whose state is playable.
        EXPECT_EQ(player.isPlaying(), c.state == PlayerAudioState::playable);
        told("while playing");
    }
}

// The bars read the missing track and its notice together on every change:
// the meeting's files are read once for both, and read again after the
// next change, which may name another track.
TEST(PlayerContext, TheMissingTrackIsReadOnceForBothPropertiesUntilAChange) {
    Desk desk;
    placeTracks(desk, Disk::removed, Disk::here);
    MeetingPlayerModel view(desk.rig.model, "a");
    // Reads both properties twice, four reads in all, and returns how often the store's file list
    // was fetched meanwhile. A result of 1 means that the two properties share one fetch; 2 would
    // mean that each makes its own.
    const auto readsOf = [&](const char* track, const char* notice) {
        // Counts from here, so fetches made by the setup or by an earlier call are left out.
        const std::int64_t before = desk.rig.store->audioFileReads;
        for (int time = 0; time < 2; ++time) {
            EXPECT_EQ(view.missingTrack().toStdString(), track);
            EXPECT_EQ(view.trackNotice().toStdString(), notice);
        }
        return desk.rig.store->audioFileReads - before;
    };
    EXPECT_EQ(readsOf("me", "The microphone track is missing. Playing the system audio only."), 1);

    placeTracks(desk, Disk::here, Disk::driveAway);
    // Announces the change by hand. This signal is what the view model needs to drop the answer it
    // kept; the expected count of 1 afterwards proves a fresh fetch, and the new text proves that
    // the old answer is gone.
    emit desk.rig.store->changed(Model::MeetingStore::Topic::meetingData);
    EXPECT_EQ(readsOf("others",
                      "The system audio track\u2019s drive isn\u2019t available. "
                      "Playing the microphone only."),
              1);
}

// A track whose file is on disk but holds nothing the player can decode
// (cut short, empty, not audio, not readable) is told once the player has
// tried it, as a missing one is; with neither track heard, the no-audio
// bar names what became of each when they differ.
TEST(PlayerContext, ATrackThePlayerCannotDecodeIsToldWhileTheOtherPlays) {
    struct Case {
        const char* name;
        Disk me;
        Disk others;
        bool lines;
        PlayerAudioState state;
        const char* track;  // "" for none
        const char* notice;
        const char* reason;  // why nothing plays, "" while something does
    };
    // Take "me removed, others unreadable". Before the toggle, "me" is told as missing, because
    // the other file still looks fine. Afterwards neither track can be heard, so the track and the
    // notice are empty and the reason names both causes. When both tracks fail alike, one shared
    // sentence is used.
    const Case cases[] = {
        {"neither", Disk::here, Disk::here, true, PlayerAudioState::playable, "", "", ""},
        {"me unreadable", Disk::unreadable, Disk::here, true, PlayerAudioState::playable, "me",
         "The microphone track can\u2019t be read. Playing the system audio only.", ""},
        {"others unreadable", Disk::here, Disk::unreadable, true, PlayerAudioState::playable,
         "others", "The system audio track can\u2019t be read. Playing the microphone only.", ""},
        {"both unreadable", Disk::unreadable, Disk::unreadable, true, PlayerAudioState::unplayable,
         "", "", "Its audio files can\u2019t be read \u00b7 the transcript is kept."},
        {"both unreadable, no lines", Disk::unreadable, Disk::unreadable, false,
         PlayerAudioState::unplayable, "", "", "Its audio files can\u2019t be read."},
        {"me removed, others unreadable", Disk::removed, Disk::unreadable, true,
         PlayerAudioState::unplayable, "", "",
         "The microphone track is missing and the system audio track can\u2019t be read "
         "\u00b7 the transcript is kept."},
        {"me unreadable, others removed, no lines", Disk::unreadable, Disk::removed, false,
         PlayerAudioState::unplayable, "", "",
         "The microphone track can\u2019t be read and the system audio track is missing."},
        {"me's drive away, others unreadable", Disk::driveAway, Disk::unreadable, true,
         PlayerAudioState::unplayable, "", "",
         "The microphone track\u2019s drive isn\u2019t available and the system audio track "
         "can\u2019t be read \u00b7 the transcript is kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        // Without lines the reason must leave out that the transcript is kept. The transcript has
        // to be emptied because Desk gives "a" three lines.
        if (!c.lines) desk.rig.store->setTranscript("a", {});
        placeTracks(desk, c.me, c.others);
        const auto player = desk.context("a");
        MeetingPlayerModel view(desk.rig.model, "a");
        // Nothing is guessed of a file the player has not opened yet.
        EXPECT_EQ(player.audioState(), PlayerAudioState::playable);
        // Says which tracks the store can already report before any attempt to play. An unreadable
        // file is not among them, as it is still on disk.
        const auto gone = [](Disk disk) {
            return disk == Disk::removed || disk == Disk::driveAway;
        };
        // Expects "me" first if both were gone, though no row here has that; each has at most one
        // track gone.
        EXPECT_EQ(player.missingTrack() ? rawValue(player.missingTrack()->track) : "",
                  gone(c.me)       ? "me"
                  : gone(c.others) ? "others"
                                   : "")
            << "before playing";

        playbackOf(*desk.rig).togglePlayback("a");
        desk.finishLoads();
        EXPECT_EQ(player.audioState(), c.state);
        EXPECT_EQ(player.isPlaying(), c.state == PlayerAudioState::playable);
        const auto missing = player.missingTrack();
        EXPECT_EQ(missing ? rawValue(missing->track) : "", std::string_view(c.track));
        if (missing) {
            // In the rows where something plays, the silent track is always the undecodable one,
            // so any other cause would mean that it was mistaken for a file that is gone.
            EXPECT_EQ(missing->cause, MissingTrack::Cause::unreadable);
        }
        EXPECT_EQ(player.trackNotice(), c.notice);
        EXPECT_EQ(player.unplayableReason(), c.reason);
        EXPECT_EQ(view.missingTrack().toStdString(), c.track);
        EXPECT_EQ(view.trackNotice().toStdString(), c.notice);
        EXPECT_EQ(view.unplayableReason().toStdString(), c.reason);
    }
}

// A track whose file the player could not read is not told as missing:
// the bar says the recording can't be played; nor does the sample store,
// which lists its files without them on disk, tell of any.
TEST(PlayerContext, NoTrackIsToldMissingWhenNothingPlaysOrOnTheSampleStore) {
    Desk desk;
    // Keeps the default track, while the second file is set to others. The name would decode, but
    // the file is not on disk, so the player is left with video.mov, which it can't read.
    AudioFileInfo mic = file("a60.m4a", false);
    AudioFileInfo call = file("video.mov", true);
    call.track = Model::Track::others;
    desk.rig.store->setAudioFiles("u", {mic, call});
    playbackOf(*desk.rig).togglePlayback("u");
    desk.finishLoads();
    EXPECT_EQ(desk.context("u").audioState(), PlayerAudioState::unplayable);
    EXPECT_EQ(desk.context("u").trackNotice(), "");

    AppModelTesting sample(AppModelTesting::Options{.sampleStore = true});
    const std::string id = Model::SampleData::meetings().front().id;
    // Makes sure the sample store does list files for this meeting; with an empty list, the next
    // check would pass without proving anything.
    ASSERT_FALSE(storeOf(*sample.model).audioFiles(id).empty());
    EXPECT_EQ(PlayerContext({sample.model, id}).missingTrack(), std::nullopt);
}

TEST(PlayerContext, TheSampleStoreIsPlayableOrAbsentAndShowsItsDemoValues) {
    AppModelTesting rig(AppModelTesting::Options{.sampleStore = true});
    const std::string id = Model::SampleData::meetings().front().id;
    PlayerContext player{rig.model, id};
    EXPECT_EQ(player.audioState(), PlayerAudioState::playable);
    // 52:08 is 3128 s; being under an hour, it is shown without an hours part.
    EXPECT_EQ(player.durationText(), "52:08");
    ASSERT_TRUE(player.bars(75).has_value());
    EXPECT_EQ(player.bars(75)->size(), 75u);
    EXPECT_EQ(player.bars(100)->size(), 150u);  // a stride below 2 keeps every bar
    EXPECT_EQ(player.bars(150)->front(), Model::SampleData::waveform().front());
    // The sample waveform has 150 bars, so asking for 75 gives a stride of 2: bar 1 of the result
    // is bar 2 of the source.
    EXPECT_EQ((*player.bars(75))[1], Model::SampleData::waveform()[2]);
    ASSERT_TRUE(storeOf(*rig).deleteAudio(id).has_value());
    EXPECT_EQ(player.audioState(), PlayerAudioState::absent);  // never missing
}

TEST(PlayerContext, DurationTextsAndBarsFromTheStoredWaveform) {
    Desk desk;
    // 465 s is 7 × 60 + 45, hence 07:45. The 3723 s below is 3600 + 2 × 60 + 3, and from an hour
    // on the text gains a third part.
    EXPECT_EQ(desk.context("n").durationText(), "07:45");
    desk.rig.store->addMeeting(meeting("h", 3723));
    EXPECT_EQ(desk.context("h").durationText(), "01:02:03");

    // Having audio is not enough: without a stored waveform there is no value at all, which
    // callers must tell apart from the empty list that a request for 0 bars gives.
    EXPECT_FALSE(desk.context("a").bars(150).has_value());
    Model::MeetingWaveform waveform;
    // 120 peaks over 60 s reduced to 6 bars makes each bar stand for 10 s, which fixes the times
    // used for the speakers below.
    waveform.peaks = std::vector<double>(120, 0.5);
    waveform.durationSeconds = 60;
    desk.rig.store->setWaveform("a", waveform);
    desk.rig.store->addPerson([] {
        Model::Person person;
        person.id = "p2";
        person.name = "Bo";
        return person;
    }());
    // Moves the first line to 10 s, so that the bar at 0 s has no speaker. The bar at 30 s falls
    // exactly on the second line's start and already belongs to "p2".
    desk.rig.store->setTranscript("a",
                                  {line("a1", "00:00:10", "p1"), line("a2", "00:00:30", "p2")});
    const auto bars = desk.context("a").bars(6);
    ASSERT_TRUE(bars.has_value());
    ASSERT_EQ(bars->size(), 6u);
    // Bars at 0, 10, 20, 30, 40 and 50 s: nobody before the first line.
    const std::vector<std::string> speakers = {"", "p1", "p1", "p2", "p2", "p2"};
    for (std::size_t i = 0; i < speakers.size(); ++i) EXPECT_EQ((*bars)[i].speakerID, speakers[i]);
    EXPECT_TRUE(desk.context("a").bars(0)->empty());
}

TEST(PlayerContext, BookmarksKeepTranscriptOrderAndStopAtTheEnd) {
    Desk desk;
    // The times are out of order and one occurs twice, so sorting by time or merging equal
    // bookmarks would change the result.
    desk.rig.store->addMeeting(meeting("k", 40), {line("k1", "00:00:20"), line("k2", "00:00:20"),
                                                  line("k3", "00:00:10"), line("k4", "00:01:40")});
    EXPECT_TRUE(desk.context("k").bookmarks().empty());
    // The recording is 40 s long, shorter than its last line's time.
    desk.rig.store->setWaveform("k", Model::MeetingWaveform{{0.1}, 40});
    // Marks the lines in an order unlike the transcript's, so the result can't match merely by
    // following the order of marking.
    for (const char* id : {"k4", "k1", "k2", "k3"})
        desk.rig.store->toggleMark(Model::LineMark::bookmark, "k", id);
    const double duration = playbackOf(*desk.rig).playbackDuration("k");
    // For a duration of 40 s these are 0.5, 0.5, 0.25 and 1.0. The last line's 100 s would give
    // 2.5, and is held at the end of the bar.
    const std::vector<double> expected = {20 / duration, 20 / duration, 10 / duration, 1.0};
    EXPECT_EQ(desk.context("k").bookmarks(), expected);
}

TEST(PlayerContext, ThePlayingLineFallsBackToThePlayhead) {
    Desk desk;
    const auto player = desk.context("a");
    EXPECT_EQ(player.playingLine()->id, "a1");                    // at 0 the first line, at 0:00
    // The position is a fraction of the recording, so 20.0 / 60 means 20 s into "a". The line
    // chosen is the latest one to have started by then, even when its speech is over.
    Staging::set(playbackOf(*desk.rig).playPosition, 20.0 / 60);  // silence between 10 s and 30 s
    EXPECT_EQ(player.playingLine()->id, "a2");
    // An id that matches no line of the transcript is passed over and the playhead decides again.
    // A matching id wins over the playhead: "a3" is returned next although 20 s would give "a2".
    Staging::set(playbackOf(*desk.rig).playingLineID, "gone");
    EXPECT_EQ(player.playingLine()->id, "a2");
    Staging::set(playbackOf(*desk.rig).playingLineID, "a3");
    EXPECT_EQ(player.playingLine()->id, "a3");
    // Clears the line id and the position set above, so that "n" is judged at 0 s, ahead of its
    // first line at 5 s.
    Staging::set(playbackOf(*desk.rig).playingLineID, std::nullopt);
    Staging::set(playbackOf(*desk.rig).playPosition, 0.0);
    EXPECT_FALSE(desk.context("n").playingLine().has_value());  // before its first line
}

TEST(PlayerContext, SeeksClampAndRevealWithANewTokenEachTime) {
    Desk desk;
    const auto player = desk.context("a");
    // The argument is a fraction of the recording. 1.7 is clamped to 1.0, the end at 60 s, where
    // the latest line is "a3" from 30 s.
    player.seek(1.7);
    EXPECT_EQ(playbackOf(*desk.rig).playPosition.get(), 1.0);
    EXPECT_EQ(layoutOf(*desk.rig).transcriptReveal.get()->lineID, "a3");
    const auto first = desk.token();
    player.seek(1.0);
    // The line id does not change here, so only a larger token tells the transcript that it was
    // asked to scroll again.
    EXPECT_GT(desk.token(), first) << "the same line again";
    player.seek(-0.2);
    EXPECT_EQ(playbackOf(*desk.rig).playPosition.get(), 0.0);
    EXPECT_EQ(layoutOf(*desk.rig).transcriptReveal.get()->lineID, "a1");
    // Moves away from 0 first; otherwise the position would already be 0 and the NaN seek could be
    // ignored without the test noticing.
    player.seek(0.5);
    player.seek(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(playbackOf(*desk.rig).playPosition.get(), 0.0);
    // The seek started the load, and nothing plays.
    EXPECT_EQ(playerOf(*desk.rig).meetingID(), "a");
    desk.finishLoads();
    EXPECT_FALSE(playerOf(*desk.rig).isPlaying());

    // No line at the position: no reveal.
    const auto before = desk.token();
    desk.context("n").seek(0.0);
    EXPECT_EQ(desk.token(), before);
}

TEST(PlayerContext, SkipsClampAndNeverReveal) {
    AppModelTesting rig(AppModelTesting::Options{.sampleStore = true});
    const std::string id = Model::SampleData::meetings().front().id;
    MeetingPlayerModel player(rig.model, id);
    // Unlike the context's seek, this one takes seconds: 52 * 60 is 3120, just 8 s short of the
    // end at 3128, so the forward skip would run past it and must stop at 52:08.
    playbackOf(*rig).seek(id, 52 * 60);
    const auto reveal = layoutOf(*rig).transcriptReveal.get();
    player.forward();
    EXPECT_EQ(player.currentTimeText(), "52:08");
    // At 4 s the back skip would go below zero and must stop at 00:00.
    playbackOf(*rig).seek(id, 4);
    player.back();
    EXPECT_EQ(player.currentTimeText(), "00:00");
    EXPECT_EQ(player.waveformValue(), "00:00 of 52:08");
    EXPECT_EQ(layoutOf(*rig).transcriptReveal.get().has_value(), reveal.has_value());
    // The count covers the whole test, including the two direct seeks on playback. Revealing a
    // line belongs to the context's seek, not to moving the position.
    EXPECT_EQ(AppModelTesting::transcriptRevealCount(*rig), 0);
}

TEST(PlayerContext, FivePressesOfTheRateComeBackToOne) {
    Desk desk;
    MeetingPlayerModel player(desk.rig.model, "a");
    // Starts with the text before any press, so five presses give six entries, and the first and
    // last have to be equal.
    std::vector<QString> seen{player.rateText()};
    for (int i = 0; i < 5; ++i) {
        player.cycleRate();
        seen.push_back(player.rateText());
    }
    const std::vector<QString> expected = {"1×", "1.25×", "1.5×", "2×", "0.75×", "1×"};
    EXPECT_EQ(seen, expected);
}

TEST(PlayerContext, PlayOnAnotherMeetingTakesThePlayerOver) {
    Desk desk;
    const auto a = desk.context("a");
    const auto b = desk.context("b");
    a.togglePlayback();
    desk.finishLoads();
    EXPECT_TRUE(a.isPlaying());
    b.togglePlayback();
    // The player changes to "b" as soon as the toggle is made, before its load has finished;
    // playing is checked only after finishLoads.
    EXPECT_EQ(playerOf(*desk.rig).meetingID(), "b");
    desk.finishLoads();
    EXPECT_TRUE(b.isPlaying());
    EXPECT_FALSE(a.isPlaying());
    // A second toggle on the meeting that is playing stops it instead of starting it again.
    b.togglePlayback();
    EXPECT_FALSE(b.isPlaying());
    // No playable audio: prepared, nothing more.
    desk.context("m").togglePlayback();
    EXPECT_EQ(playbackOf(*desk.rig).playbackMeetingID.get(), "m");
    EXPECT_FALSE(playerOf(*desk.rig).isPlaying());
}

TEST(PlayerContext, TheLineLabelCutsAtFortyGraphemes) {
    Desk desk;
    const std::string forty(40, 'x');
    // A family emoji is one grapheme of several code points.
    const std::string emoji = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    struct Case {
        std::string text;
        std::string shown;
    };
    // Exactly forty graphemes stay whole; the ellipsis is added only from the forty-first on. In
    // the last row 39 letters and the emoji make forty, so just the "z" is dropped.
    const std::vector<Case> cases = {
        {forty, forty},
        {forty + "y", forty + "\u2026"},
        {std::string(39, 'x') + emoji, std::string(39, 'x') + emoji},
        {std::string(39, 'x') + emoji + "z", std::string(39, 'x') + emoji + "\u2026"},
    };
    for (const Case& c : cases) {
        desk.rig.store->setTranscript("a", {line("a1", "00:00:00", "p1", c.text)});
        EXPECT_EQ(desk.context("a").lineLabel(), "Ana · \u201C" + c.shown + "\u201D");
    }
    // Parts of the text in braces are left out of the label. When nothing else remains, the
    // speaker and an empty pair of quotes are still shown.
    desk.rig.store->setTranscript("a", {line("a1", "00:00:00", "p1", "{Um, }{uh.}")});
    EXPECT_EQ(desk.context("a").lineLabel(), "Ana · \u201C\u201D");
    // At position 0 "n" has no playing line yet, so its short title takes the label's place. "zz"
    // is no meeting in the store: its label is empty, and its sheet title uses the general word
    // "Meeting".
    EXPECT_EQ(desk.context("n").lineLabel(), "Short n");
    EXPECT_EQ(desk.context("zz").lineLabel(), "");
    EXPECT_EQ(desk.context("zz").sheetTitle(), "Meeting · Audio");
    EXPECT_EQ(desk.context("a").sheetTitle(), "Review · Audio");
}

TEST(PlayerContext, TheLineLabelNamesTheSpeakerAsRenamed) {
    // On the sample store too, whose people start as the demo's.
    AppModelTesting rig(AppModelTesting::Options{.sampleStore = true});
    const std::string id = Model::SampleData::meetings().front().id;
    const auto lines = storeOf(*rig).transcript(id);
    ASSERT_FALSE(lines.empty());
    const TranscriptLine& playing = lines.front();
    // Fixes the playing line by its id, so that the label does not depend on where the playhead
    // stands in the sample meeting.
    Staging::set(playbackOf(*rig).playingLineID, playing.id);
    MeetingPlayerModel player(rig.model, id);
    const std::string before = storeOf(*rig).person(playing.speakerID).name + " \u00B7 ";
    EXPECT_TRUE(player.lineLabel().startsWith(QString::fromStdString(before)))
        << player.lineLabel().toStdString();
    int ticks = 0;
    // The label is refreshed through timeChanged, so a rename has to raise that signal or the mini
    // player would go on showing the old name. The test asks for at least one signal, not an exact
    // number.
    QObject::connect(&player, &MeetingPlayerModel::timeChanged, [&] { ++ticks; });
    storeOf(*rig).renameSpeaker(id, playing.speakerID, "Zofia Renamed");
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(player.lineLabel().startsWith(QStringLiteral("Zofia Renamed \u00B7 ")))
        << player.lineLabel().toStdString();
}

// Keeps two signals apart: timeChanged for what moves with the playhead, changed for the rest,
// including the bars. The counts are running totals, so each step below is judged by how much it
// adds.
TEST(PlayerContext, TheModelAnnouncesThePlayheadApartFromTheRest) {
    Desk desk;
    MeetingPlayerModel player(desk.rig.model, "a");
    int changes = 0;
    int ticks = 0;
    QObject::connect(&player, &MeetingPlayerModel::changed, [&] { ++changes; });
    QObject::connect(&player, &MeetingPlayerModel::timeChanged, [&] { ++ticks; });
    EXPECT_TRUE(player.fullBars().isNull());
    Staging::set(playbackOf(*desk.rig).playPosition, 0.5);
    Staging::set(playbackOf(*desk.rig).playingLineID, "a2");
    EXPECT_EQ(changes, 0) << "the bars stay as they are while the playhead moves";
    EXPECT_EQ(ticks, 2);
    // The rate raises both signals, one more of each.
    playerOf(*desk.rig).cycleRate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ticks, 3);
    Staging::set(layoutOf(*desk.rig).transcriptViewport, Model::ClosedRange{0.1, 0.2});
    EXPECT_EQ(changes, 2);
    Model::MeetingWaveform waveform;
    waveform.peaks = {0.2, 0.4};
    waveform.durationSeconds = 60;
    // Storing the waveform adds nothing to the count by itself; the single step from 2 to 3 comes
    // with the bookmark. The bars are then no longer null, so the view model reads the waveform
    // anew after a change.
    desk.rig.store->setWaveform("a", waveform);  // finished in the background
    desk.rig.store->toggleMark(Model::LineMark::bookmark, "a", "a1");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(player.fullBars().isNull());
}

}  // namespace
}  // namespace OrvoUI::Screens
