// A recording saved through the observable store: each sync, save and
// finish writes only what changed, and speaker edits made meanwhile hold
// for the lines that come later.

#include "ObservableFixture.h"

#include "Files/Files.h"
#include "OrvoStore/LiveTranscriptWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace OrvoStore::UI {

using OrvoUI::Model::LineMark;
using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::TranscriptLine;

namespace {

class LiveRecording : public ObservableStore {
  public:
    static TranscriptLine line(int n, const std::string& speaker = "s1",
                               std::optional<std::int64_t> uid = 1) {
        TranscriptLine l{fmt::format("L{}", n), fmt::format("00:00:{:02}", n), speaker,
                         LineLanguage::en, fmt::format("Line number {}", n)};
        l.startSeconds = n;
        l.endSeconds = n + 0.5;
        l.speakerUID = uid;
        return l;
    }
    static std::vector<TranscriptLine> lines(int count) {
        std::vector<TranscriptLine> out;
        for (int i = 1; i <= count; ++i) out.push_back(line(i));
        return out;
    }

    void SetUp() override {
        ObservableStore::SetUp();
        observable = make(false);
        id = observable->beginLiveMeeting("Standup", true).value_or("");
        ASSERT_FALSE(id.empty());
        changes = store->changes();
    }

    std::vector<StoreChange> announced() {
        std::vector<StoreChange> out;
        while (auto c = changes->tryNext()) out.push_back(*c);
        return out;
    }
    // Database statements on the reader while `body` runs, and whether the
    // writer announced anything.
    std::pair<std::size_t, std::size_t> accessesOf(const std::function<void()>& body) {
        announced();
        std::size_t reads = 0;
        store->traceReads([&](std::string_view) { ++reads; });
        body();
        store->traceReads({});
        return {reads, announced().size()};
    }
    LineRecord stored(const std::string& lineID) {
        for (auto& l : store->lines(id))
            if (l.id == lineID) return l;
        ADD_FAILURE() << "no line " << lineID;
        return {};
    }

    std::unique_ptr<PersistentMeetingStore> observable;
    std::string id;
    std::shared_ptr<ChangeStream> changes;
};

TEST_F(LiveRecording, BeginGivesAnUpperCaseIDAndListsTheMeeting) {
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id, QString::fromStdString(id).toUpper().toStdString());
    EXPECT_EQ(observable->meeting(id)->status, "Recording");
    const auto record = store->meeting(id);
    EXPECT_EQ(record->lifecycle, MeetingLifecycle::recording);
    EXPECT_EQ(record->template_, "General");
    EXPECT_NE(observable->beginLiveMeeting("Other", false), id);
    // An id in use is not overwritten.
    EXPECT_FALSE(observable->beginLiveMeetingWithID("m1", "Taken", false));
    EXPECT_EQ(store->meeting("m1")->title, "Title m1");
}

TEST_F(LiveRecording, SyncsWriteOnlyWhatChanged) {
    auto current = lines(5);
    observable->syncLiveLines(current, id);
    EXPECT_EQ(announced(), std::vector{StoreChange::transcript(id)});
    ASSERT_EQ(store->lines(id).size(), 5u);

    EXPECT_EQ(accessesOf([&] { observable->syncLiveLines(current, id); }),
              (std::pair<std::size_t, std::size_t>{0, 0}));

    current[2].speakerID = "s2";
    current[2].speakerUID = 2;
    observable->syncLiveLines(current, id);
    EXPECT_EQ(announced(), std::vector{StoreChange::transcript(id)});
    EXPECT_EQ(stored("L3").speakerKey, "s2");
    EXPECT_EQ(stored("L3").speakerUID, 2);

    // The same key without its uid is a change too.
    current[2].speakerUID = std::nullopt;
    observable->syncLiveLines(current, id);
    EXPECT_EQ(announced().size(), 1u);
    EXPECT_EQ(stored("L3").speakerUID, std::nullopt);

    // A later pass corrects the text and times of a stored line; its place
    // stays.
    current[3].text = "Corrected words";
    current[3].endSeconds = 4.9;
    const auto seq = stored("L4").seq;
    observable->syncLiveLines(current, id);
    EXPECT_EQ(announced(), std::vector{StoreChange::transcript(id)});
    EXPECT_EQ(stored("L4").text, "Corrected words");
    EXPECT_EQ(stored("L4").endMs, 4900);
    EXPECT_EQ(stored("L4").seq, seq);
    EXPECT_FALSE(stored("L4").edited);

    // Lines missing from a sync stay; a new one comes next, a repeated id
    // is one line.
    observable->syncLiveLines({line(6), line(6)}, id);
    EXPECT_EQ(store->lines(id).size(), 6u);
    EXPECT_EQ(stored("L6").seq, 5);
}

TEST_F(LiveRecording, LinesRefusedByTheLibraryAreOfferedAgain) {
    observable->syncLiveLines(lines(2), id);
    // Finished behind this object's back: appends now fail.
    LiveTranscriptWriter(id, store).finish(10, AIState::off);
    (void)storeLog();
    observable->syncLiveLines(lines(3), id);
    observable->syncLiveLines(lines(3), id);
    EXPECT_EQ(storeLog().size(), 2u);
    EXPECT_EQ(store->lines(id).size(), 2u);
    // Nor does a later pass reach a finished meeting's lines.
    auto corrected = lines(2);
    corrected[0].text = "Too late";
    observable->syncLiveLines(corrected, id);
    EXPECT_EQ(stored("L1").text, "Line number 1");
}

TEST_F(LiveRecording, ProgressSavesWriteDifferencesAndWaitForTheirLines) {
    observable->syncLiveLines(lines(2), id);
    // Set behind the store's back, so a write of 0 shows.
    store->write([&](Connection& c) {
        c.run("UPDATE meetings SET duration_seconds = 42 WHERE id = ?", {id});
    });
    observable->saveLiveProgress(id, "  Weekly sync \n", {"L1", "L3"}, {"L2"}, {}, 0);
    EXPECT_EQ(store->meeting(id)->title, "Weekly sync");
    EXPECT_EQ(store->meeting(id)->durationSeconds, 0);
    EXPECT_EQ(store->marks(LineMark::bookmark, id), (std::set<std::string>{"L1"}));
    EXPECT_EQ(store->marks(LineMark::highlight, id), (std::set<std::string>{"L2"}));

    // L3 arrives: its bookmark is written at the next save.
    observable->syncLiveLines(lines(3), id);
    observable->saveLiveProgress(id, " \n ", {"L1", "L3"}, {"L2"}, {}, 0);
    EXPECT_EQ(store->marks(LineMark::bookmark, id), (std::set<std::string>{"L1", "L3"}));
    EXPECT_EQ(store->meeting(id)->title, "Weekly sync");

    EXPECT_EQ(accessesOf([&] {
                  observable->saveLiveProgress(id, "Weekly sync", {"L1", "L3"}, {"L2"}, {}, 0);
              }),
              (std::pair<std::size_t, std::size_t>{0, 0}));

    observable->saveLiveProgress(id, "Weekly sync", {"L3"}, {}, {}, 30);
    EXPECT_EQ(store->marks(LineMark::bookmark, id), (std::set<std::string>{"L3"}));
    EXPECT_TRUE(store->marks(LineMark::highlight, id).empty());
    EXPECT_EQ(store->meeting(id)->durationSeconds, 30);
}

TEST_F(LiveRecording, TheListedMeetingFollowsTheDurationSavedWhileRecording) {
    // What the library's cards and rows show of the recording after each
    // progress save, and the meetings its announcement names.
    using Named = std::vector<std::optional<std::vector<std::string>>>;
    Named named;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic t) {
        if (t == Topic::meetings) named.push_back(observable->changedMeetings());
    });
    struct Case {
        std::int64_t seconds;
        const char* shown;
        bool announced;
    };
    const Case cases[] = {{0, "<1 min", false},
                          {206, "3 min", true},
                          {206, "3 min", false},
                          {211, "4 min", true},
                          {3600, "1 h 00 min", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        named.clear();
        observable->saveLiveProgress(id, "", {}, {}, {}, c.seconds);
        const auto listed = observable->meeting(id);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->durationSeconds, c.seconds);
        EXPECT_EQ(listed->duration, c.shown);
        EXPECT_EQ(named, c.announced ? Named{std::vector{id}} : Named{});
    }
}

TEST_F(LiveRecording, RemovedLinesTakeTheirMarksAndMayComeBack) {
    observable->syncLiveLines(lines(3), id);
    observable->saveLiveProgress(id, "", {"L2"}, {}, {}, 5);
    EXPECT_EQ(accessesOf([&] { observable->removeLiveLines({"never"}, id); }).second, 0u);
    observable->removeLiveLines({"L2"}, id);
    EXPECT_EQ(store->lines(id).size(), 2u);
    EXPECT_TRUE(store->marks(LineMark::bookmark, id).empty());
    observable->syncLiveLines(lines(3), id);
    EXPECT_EQ(stored("L2").seq, 3);
}

TEST_F(LiveRecording, FinishWritesTheFinalStateOnce) {
    observable->syncLiveLines(lines(2), id);
    observable->setLiveAIEnabled(false, id);
    auto final = lines(3);
    final[0].speakerID = "s2";
    observable->finishLiveMeeting(id, " Final title ", final, {{"s1", "Ann Lee"}},
                                  {"L3", "unknown-line"}, {"L1"}, 95, true);
    const auto record = store->meeting(id);
    EXPECT_EQ(record->lifecycle, MeetingLifecycle::finished);
    EXPECT_EQ(record->title, "Final title");
    EXPECT_EQ(record->durationSeconds, 95);
    // From the stored privacy, not from the last argument.
    EXPECT_EQ(record->aiState, AIState::off);
    EXPECT_EQ(store->lines(id).size(), 3u);
    EXPECT_EQ(stored("L1").speakerKey, "s2");
    EXPECT_EQ(store->marks(LineMark::bookmark, id), (std::set<std::string>{"L3"}));
    EXPECT_EQ(store->marks(LineMark::highlight, id), (std::set<std::string>{"L1"}));
    EXPECT_EQ(observable->person(store->transcript(id).at(1).speakerID).name, "Ann Lee");
    EXPECT_TRUE(
        logs.contains(platform::LogLevel::info, "live meeting finished: 3 lines, saved true"));
    // Nothing more for a finished recording.
    observable->syncLiveLines(lines(5), id);
    EXPECT_EQ(store->lines(id).size(), 3u);
}

TEST_F(LiveRecording, MergesDuringTheRecordingHoldForLaterLines) {
    observable->syncLiveLines(
        {line(1, "s1", 1), line(2, "s2", 2), line(3, "pending", std::nullopt)}, id);
    // A rename while recording republishes the lists and tells per-meeting
    // reads once, not once for each of its writes.
    const auto revision = observable->revision();
    observable->saveLiveProgress(id, "", {}, {}, {{"s1", "Ann"}}, 1);
    EXPECT_EQ(observable->revision(), revision + 1);
    const auto people = observable->people();
    EXPECT_TRUE(std::any_of(people.begin(), people.end(),
                            [](const OrvoUI::Model::Person& p) { return p.name == "Ann"; }));
    ASSERT_TRUE(observable->mergeSpeaker(id, "s2", "s1"));
    ASSERT_TRUE(observable->mergeSpeaker(id, "pending", "s1"));
    // Later: a new line of s2, and the pending line settled to s3.
    observable->syncLiveLines(
        {line(1, "s1", 1), line(2, "s2", 2), line(3, "s3", 3), line(4, "s2", 2)}, id);
    for (const auto& l : store->transcript(id))
        EXPECT_EQ(observable->person(l.speakerID).name, "Ann") << l.id;

    // Undone, the merge no longer holds for the lines that follow.
    const auto move = observable->reassignLines(id, {"L1"}, "s4");
    ASSERT_TRUE(move);
    observable->undoSpeakerEdit(*move);
    observable->syncLiveLines({line(5, "s4", 4)}, id);
    EXPECT_EQ(stored("L5").speakerKey, "s4");
    EXPECT_EQ(stored("L1").speakerKey, "s1");
}

TEST_F(LiveRecording, AudioAndRosterReachTheLibraryWhileRecording) {
    const auto folder = observable->liveAudioDirectory(id);
    ASSERT_TRUE(folder);
    std::ofstream(*folder / "mic-me.m4a") << "audio";
    const auto revision = observable->revision();
    observable->updateLiveAudio({{Track::me, *folder / "mic-me.m4a", 3.5}}, id);
    EXPECT_EQ(observable->revision(), revision + 1);
    ASSERT_EQ(store->audioFiles(id, false).size(), 1u);
    EXPECT_EQ(store->audioFiles(id, false)[0].durationSeconds, 3.5);
    MeetingSpeakerInfo s1;
    s1.key = "s1";
    s1.uid = 1;
    observable->setLiveSpeakers({s1}, SpeakerEngine::unified, id);
    EXPECT_EQ(store->roster(id).size(), 1u);
    observable->setLiveRoomVoices(RoomVoices::separate, 2, id);
    EXPECT_EQ(store->meeting(id)->roomVoices, RoomVoices::separate);
}

// A recording's folder that the library's drive refuses is kept as the
// recording's failure, in a few words, so that the session does not record
// what it could not keep; the recording's meeting does not need to exist.
TEST_F(LiveRecording, AnAudioFolderTheDriveRefusesIsKeptAsTheRecordingsFailure) {
    const struct {
        int number;
        const char* reason;
    } cases[] = {
        {EIO, "the drive is not available"},
        {ENOSPC, "the disk is full"},
        {EROFS, "the folder can\u2019t be written to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        auto operations = OrvoStore::defaultFileOperations();
        operations.makeFolder = [&c](const std::filesystem::path& folder) {
            throw platform::files::FileError("cannot create folder", folder, c.number);
        };
        store->setFileOperations(std::move(operations));
        const std::string planned = std::string("PLANNED-") + std::to_string(c.number);
        EXPECT_FALSE(observable->liveAudioDirectory(planned));
        const auto failure = observable->liveWriteFailure(planned);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, c.reason);
        // Another recording's writes are not this one's.
        EXPECT_FALSE(observable->liveWriteFailure(id));
    }
    store->setFileOperations(OrvoStore::defaultFileOperations());
    EXPECT_TRUE(observable->liveAudioDirectory("PLANNED-OK"));
    EXPECT_FALSE(observable->liveWriteFailure("PLANNED-OK"));
}

// Sets a path's modification time, in seconds since 1970.
void setModifiedAt(const std::filesystem::path& path, double seconds) {
    const timespec at{static_cast<time_t>(seconds), 0};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(ObservableStore, RecoveryRemovesTheQuietFoldersOfRecordingsKilledBeforeTheirFirstLine) {
    // Header-only track files under ids that never got a row: one recording
    // died long ago, one is quiet only for a moment, and a meeting's own
    // folder is never an orphan.
    const auto audio = store->audioRoot();
    struct Case {
        const char* id;
        double age;
        bool kept;
    };
    const Case cases[] = {{"A1B2-OLD", OrvoStore::orphanQuietPeriod + 60, false},
                          {"C3D4-NEW", 10, true},
                          {"m1", OrvoStore::orphanQuietPeriod + 60, true}};
    for (const Case& c : cases) {
        const auto folder = audio / c.id;
        std::filesystem::create_directories(folder);
        for (const char* name : {"mic-me.m4a", "system-others.m4a"}) {
            std::ofstream(folder / name) << "ftyp and an empty movie";
            setModifiedAt(folder / name, clock - c.age);
        }
        setModifiedAt(folder, clock - c.age);
    }
    auto recorder = make(false);
    EXPECT_EQ(recorder->recoverInterruptedRecordings(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(std::filesystem::exists(audio / c.id / "mic-me.m4a"), c.kept);
    }
}

// The ids the library's live marker names, one a line; none without one.
std::optional<std::vector<std::string>> liveMarker(const OrvoStore& store) {
    std::ifstream in(store.root() / PersistentMeetingStore::liveMarkerName);
    if (!in) return std::nullopt;
    std::vector<std::string> ids;
    for (std::string line; std::getline(in, line);) ids.push_back(line);
    return ids;
}

void writeLiveMarker(const OrvoStore& store, const std::vector<std::string>& ids) {
    std::ofstream out(store.root() / PersistentMeetingStore::liveMarkerName);
    for (const auto& id : ids) out << id << "\n";
}

// An AAC track from an ffmpeg source, as the capture session writes one.
void writeTrack(const std::filesystem::path& file, const std::string& source) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_EQ(
        platform::testing::runQuietly({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", source,
                                       "-ac", "1", "-ar", "16000", "-c:a", "aac", file.string()}),
        0);
}

TEST_F(ObservableStore, RecoveryLooksOnlyAtTheRecordingsOfTheRunThatEnded) {
    // A clean recording names its meeting while it runs and clears it once
    // its files are closed.
    auto recorder = make(false);
    const auto id = recorder->beginLiveMeeting("Standup", false).value_or("");
    ASSERT_TRUE(recorder->liveAudioDirectory(id));
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{id});
    recorder->finishLiveMeeting(id, "Standup", {}, {}, {}, {}, 3, false);
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{id}) << "its files are still closing";
    recorder->updateLiveAudio({}, id);
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{});

    // A meeting of an earlier run whose row no longer matches its file is
    // not one the run that ended recorded, so its file is not read again.
    const auto track = store->audioDirectory("m1") / "mic-me.m4a";
    writeTrack(track, "sine=frequency=440:duration=1");
    store->registerAudio("m1", Track::me, track, std::nullopt, 1);
    const auto before = store->audioFiles("m1", false).at(0);
    std::ofstream(store->audioURL(before), std::ios::app) << std::string(512, 'x');
    auto next = make(false);
    EXPECT_EQ(next->recoverInterruptedRecordings(), 0);
    EXPECT_EQ(store->audioFiles("m1", false).at(0).byteSize, before.byteSize);
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{});

    // Named by the marker, the same row is read from the file again.
    writeLiveMarker(*store, {"m1"});
    EXPECT_EQ(make(false)->recoverInterruptedRecordings(), 0);
    EXPECT_EQ(store->audioFiles("m1", false).at(0).byteSize, before.byteSize + 512);
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{});
}

TEST_F(ObservableStore, AWholeSearchChecksTheFilesAfterTheFirstFrameAndIsOwedUntilThen) {
    // A library no run of this version recorded into: a finished meeting
    // whose file grew after its row was made, and a folder of a recording
    // killed long ago before its first line.
    const auto track = store->audioDirectory("m1") / "mic-me.m4a";
    writeTrack(track, "sine=frequency=440:duration=1");
    store->registerAudio("m1", Track::me, track, std::nullopt, 1);
    const auto before = store->audioFiles("m1", false).at(0);
    std::ofstream(store->audioURL(before), std::ios::app) << std::string(512, 'x');
    const auto orphan = store->audioRoot() / "A1B2-OLD";
    std::filesystem::create_directories(orphan);
    std::ofstream(orphan / "mic-me.m4a") << "ftyp and an empty movie";
    setModifiedAt(orphan / "mic-me.m4a", clock - OrvoStore::orphanQuietPeriod - 60);
    setModifiedAt(orphan, clock - OrvoStore::orphanQuietPeriod - 60);

    std::vector<std::function<void()>> afterFirstFrame;
    const auto later = [&](std::function<void()> work) {
        afterFirstFrame.push_back(std::move(work));
    };
    const std::vector<std::string> owed{PersistentMeetingStore::filesUncheckedLine};
    // The run ends before its first frame: the check stays owed.
    EXPECT_EQ(make(false)->recoverInterruptedRecordings(later), 0);
    EXPECT_EQ(afterFirstFrame.size(), 1u);
    afterFirstFrame.clear();
    EXPECT_EQ(store->audioFiles("m1", false).at(0).byteSize, before.byteSize);
    EXPECT_TRUE(std::filesystem::exists(orphan));
    EXPECT_EQ(liveMarker(*store), owed);

    // The next launch owes it still, and a recording begun meanwhile is
    // named beside it.
    auto next = make(false);
    EXPECT_EQ(next->recoverInterruptedRecordings(later), 0);
    ASSERT_EQ(afterFirstFrame.size(), 1u);
    EXPECT_EQ(store->audioFiles("m1", false).at(0).byteSize, before.byteSize);
    const auto id = next->beginLiveMeeting("Standup", false).value_or("");
    ASSERT_TRUE(next->liveAudioDirectory(id));
    EXPECT_EQ(liveMarker(*store), (std::vector<std::string>{owed.front(), id}));

    afterFirstFrame.front()();
    executor.runQueued();
    executor.releaseBackground();
    executor.runQueued();
    EXPECT_EQ(store->audioFiles("m1", false).at(0).byteSize, before.byteSize + 512);
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{id});
}

TEST_F(ObservableStore, RecoveryKeepsAFolderLeftBeforeTheFirstLineWhenItHoldsASecondOfSound) {
    struct Case {
        const char* id;
        const char* source;
        bool kept;
    };
    const Case cases[] = {{"A1B2-TONE", "sine=frequency=440:duration=2", true},
                          {"C3D4-QUIET", "anullsrc=r=16000:cl=mono:d=3", false},
                          {"E5F6-SHORT", "sine=frequency=440:duration=0.5", false}};
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        const auto file = store->audioRoot() / c.id / "mic-me.m4a";
        writeTrack(file, c.source);
        setModifiedAt(file, clock - 100);
        ids.push_back(c.id);
    }
    writeLiveMarker(*store, ids);
    auto recorder = make(false);
    EXPECT_EQ(recorder->recoverInterruptedRecordings(), 1);
    EXPECT_EQ(recorder->recoveredMeetingIDs(), std::vector<std::string>{"A1B2-TONE"});
    // Its transcript is made from the file once the models are there.
    EXPECT_EQ(store->queuedTranscriptions(), std::vector<std::string>{"A1B2-TONE"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto meeting = store->meeting(c.id);
        EXPECT_EQ(meeting.has_value(), c.kept);
        EXPECT_EQ(std::filesystem::exists(store->audioRoot() / c.id), c.kept);
        if (!meeting) continue;
        EXPECT_EQ(meeting->lifecycle, MeetingLifecycle::finished);
        EXPECT_EQ(meeting->privacy, PrivacyState::localOnly);
        // Started when the file was last written, less its length.
        EXPECT_NEAR(meeting->startedAt, clock - 102, 0.5);
        EXPECT_EQ(meeting->title, OrvoUI::Model::Meeting::untitledTitle(
                                      meeting->startedAt, OrvoUI::Model::Calendar{"UTC", "en_GB"}));
        EXPECT_EQ(meeting->durationSeconds, 2);
        const auto audio = store->audioFiles(c.id, false);
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_NEAR(audio[0].durationSeconds, 2, 0.1);
        EXPECT_TRUE(recorder->meeting(c.id));
    }
    EXPECT_EQ(liveMarker(*store), std::vector<std::string>{});
}

// A line of a recording as the session or a pass over its audio gives it.
TranscriptLine passLine(const std::string& lineID, Track track, double start, double end,
                        const std::string& speaker, std::optional<std::int64_t> uid = {}) {
    TranscriptLine l{lineID, "00:00:00", speaker, LineLanguage::en, "Words of " + lineID};
    l.startSeconds = start;
    l.endSeconds = end;
    l.source = track;
    l.speakerUID = uid;
    return l;
}

TEST_F(ObservableStore, ARecoveredRecordingWaitsForItsSpeakerPassWhichKeepsItsLines) {
    // Killed while its speakers were still settling: its lines, a bookmark
    // and both track files are in the library.
    std::string id;
    {
        auto recorder = make(false);
        id = recorder->beginLiveMeeting("Standup", false).value_or("");
        const auto folder = recorder->liveAudioDirectory(id);
        ASSERT_TRUE(folder);
        for (const char* name : {"mic-me.m4a", "system-others.m4a"})
            writeTrack(*folder / name, "sine=frequency=440:duration=4");
        recorder->syncLiveLines({passLine("L1", Track::me, 0.2, 0.9, "pending"),
                                 passLine("L2", Track::others, 0.5, 1.5, "pending"),
                                 passLine("L3", Track::others, 1.6, 1.9, "s1", 1),
                                 passLine("L4", Track::others, 3.0, 3.5, "pending")},
                                id);
        recorder->saveLiveProgress(id, "Standup", {"L2"}, {}, {}, 4);
    }
    EXPECT_EQ(make(false)->recoverInterruptedRecordings(), 1);
    // Still waiting after a launch without the models.
    auto next = make(false);
    EXPECT_EQ(next->recoverInterruptedRecordings(), 0);
    const auto queued = next->queuedTranscriptions();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].meetingID, id);
    EXPECT_TRUE(queued[0].me && queued[0].others);

    // The pass hears the call's lines as one voice, made its own lines of
    // the same speech, and also heard the call over the user's line.
    const std::vector<TranscriptLine> pass = {
        passLine("P1", Track::me, 0.7, 1.0, "me"),
        passLine("P2", Track::others, 0.1, 1.2, "s2", 2),
        passLine("P3", Track::others, 1.3, 2.0, "s2", 2),
    };
    MeetingSpeakerInfo voice;
    voice.key = "s2";
    voice.uid = 2;
    voice.systemSeconds = 1.8;
    ASSERT_TRUE(next->completeTranscription(id, pass, {voice}, SpeakerEngine::unified));

    struct Expected {
        const char* id;
        const char* speaker;
        std::optional<std::int64_t> uid;
    };
    const Expected expected[] = {{"L1", "me", std::nullopt},
                                 {"L2", "s2", 2},
                                 {"L3", "s2", 2},
                                 {"L4", "unknown", std::nullopt}};
    const auto lines = store->lines(id);
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(lines[i].id, expected[i].id);
        EXPECT_EQ(lines[i].text, std::string("Words of ") + expected[i].id);
        EXPECT_EQ(lines[i].speakerKey, expected[i].speaker);
        EXPECT_EQ(lines[i].speakerUID, expected[i].uid);
    }
    EXPECT_EQ(store->marks(LineMark::bookmark, id), std::set<std::string>{"L2"});
    const auto roster = store->roster(id);
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0].key, "s2");
    EXPECT_TRUE(store->queuedTranscriptions().empty());
    EXPECT_EQ(make(false)->recoverInterruptedRecordings(), 0);
    EXPECT_TRUE(store->queuedTranscriptions().empty());
}

TEST_F(ObservableStore, TheUsersSpeakerEditsOfARecoveredRecordingWinOverItsWaitingSpeakerPass) {
    std::string id;
    {
        auto recorder = make(false);
        id = recorder->beginLiveMeeting("Standup", false).value_or("");
        const auto folder = recorder->liveAudioDirectory(id);
        ASSERT_TRUE(folder);
        writeTrack(*folder / "system-others.m4a", "sine=frequency=440:duration=2");
        recorder->syncLiveLines({passLine("L1", Track::others, 0.5, 1.5, "s1", 1),
                                 passLine("L2", Track::others, 1.6, 1.9, "s1", 1)},
                                id);
        recorder->saveLiveProgress(id, "Standup", {}, {}, {}, 2);
    }
    auto next = make(false);
    EXPECT_EQ(next->recoverInterruptedRecordings(), 1);
    EXPECT_EQ(store->queuedTranscriptions(), std::vector<std::string>{id});
    // Nothing changes, nothing is given up.
    EXPECT_FALSE(next->reassignLines(id, {"L9"}, "s2"));
    EXPECT_EQ(store->queuedTranscriptions(), std::vector<std::string>{id});
    ASSERT_TRUE(next->reassignLines(id, {"L2"}, "s2"));
    EXPECT_TRUE(store->queuedTranscriptions().empty());
    EXPECT_EQ(next->queuedTranscriptions(), std::vector<OrvoUI::Model::QueuedTranscription>{});
}

TEST_F(ObservableStore, RenamesFindPeopleByTheirNameKey) {
    store->upsertPerson(
        PersonRecord::make("ann", "ANN LÉE", std::nullopt, "", 2, VoiceProfile::none));
    store->upsertPerson(
        PersonRecord::make("p-00000001", "ann lee", std::nullopt, "", 3, VoiceProfile::none));
    store->appendLines("m1", {NewLine::make("L1", 0, 1000, "s1", std::nullopt, LineLanguage::en,
                                            "Hi", std::nullopt),
                              NewLine::make("L2", 1000, 2000, "s2", std::nullopt, LineLanguage::en,
                                            "Hi", std::nullopt)});
    auto observable = make(false);
    observable->renameSpeaker("m1", "s1", "  Ann  Lee ");
    const auto speakers = store->speakers("m1");
    ASSERT_EQ(speakers.size(), 1u);
    EXPECT_EQ(speakers[0].personID, "p-00000001");
    EXPECT_EQ(speakers[0].displayName, "Ann  Lee");

    // A person linked to two keys renames both; a new name makes a person.
    store->linkSpeaker("m1", "s2", "p-00000001");
    observable->renameSpeaker("m1", "p-00000001", "Bo");
    for (const auto& s : store->speakers("m1")) {
        EXPECT_EQ(s.displayName, "Bo");
        ASSERT_TRUE(s.personID);
        EXPECT_TRUE(s.personID->starts_with("p-")) << *s.personID;
        EXPECT_NE(*s.personID, "p-00000001");
    }
    EXPECT_EQ(store->person("p-00000001")->name, "ann lee");

    observable->renameSpeaker("m1", "me", "Not me");
    EXPECT_EQ(store->person("me")->name, "Me");

    const auto bo = *store->speakers("m1").front().personID;
    observable->renameSpeaker("m1", bo, " ");
    for (const auto& s : store->speakers("m1")) {
        EXPECT_FALSE(s.personID);
        EXPECT_FALSE(s.displayName);
    }
}

TEST_F(ObservableStore, ARenamedSpeakerAndTheirNewPersonAreNamedOnOneLine) {
    struct Case {
        std::string speakerKey;
        std::string typed;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"s1", "Anna\nKarenina\tX", "Anna Karenina X"},
        {"s2", " \r\nBo \n Lee\r\n", "Bo Lee"},
    };
    store->appendLines("m1", {NewLine::make("L1", 0, 1000, "s1", std::nullopt, LineLanguage::en,
                                            "Hi", std::nullopt),
                              NewLine::make("L2", 1000, 2000, "s2", std::nullopt, LineLanguage::en,
                                            "Hi", std::nullopt)});
    auto observable = make(false);
    for (const Case& c : cases) {
        observable->renameSpeaker("m1", c.speakerKey, c.typed);
        const auto speakers = store->speakers("m1");
        const auto row = std::find_if(speakers.begin(), speakers.end(),
                                      [&](const auto& s) { return s.speakerKey == c.speakerKey; });
        ASSERT_NE(row, speakers.end()) << c.typed;
        EXPECT_EQ(row->displayName, c.stored) << c.typed;
        ASSERT_TRUE(row->personID) << c.typed;
        EXPECT_EQ(store->person(*row->personID)->name, c.stored) << c.typed;
    }
}

TEST_F(ObservableStore, ACorrectedNameLeavesOnlyItsPersonAttendingAndShowsThemAtOnce) {
    store->appendLines("m1", {NewLine::make("L1", 0, 1000, "s1", std::nullopt, LineLanguage::en,
                                            "Hi", std::nullopt)});
    auto observable = make(false);
    clock += 60;
    // What a turn would draw for its speaker at each change the rename
    // announces: never the placeholder of a person not yet known.
    int reads = 0;
    std::vector<std::string> wrong;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic) {
        for (const auto& s : store->speakers("m1")) {
            if (!s.personID) continue;
            ++reads;
            const auto shown = observable->person(*s.personID).initials;
            if (shown != store->person(*s.personID)->initials) wrong.push_back(shown);
        }
    });
    for (const char* name : {"Anna Bell", "Tahnh Typo", "Thanh Trieu"})
        observable->renameSpeaker("m1", "s1", name);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(wrong, std::vector<std::string>{});

    const auto speakers = store->speakers("m1");
    ASSERT_EQ(speakers.size(), 1u);
    ASSERT_TRUE(speakers[0].personID);
    EXPECT_EQ(store->person(*speakers[0].personID)->name, "Thanh Trieu");
    EXPECT_EQ(store->meeting("m1")->participantIDs,
              std::vector<std::string>{*speakers[0].personID});
    EXPECT_EQ(observable->meeting("m1")->speakerIDs,
              std::vector<std::string>{*speakers[0].personID});
}

}  // namespace
}  // namespace OrvoStore::UI
