// What a recording does when its disk fills or a write fails: the track
// files stop at their last whole fragment and stay readable; the session
// stops both tracks at once, keeps every line it showed and says why; the
// free space of the library's disk is watched before and while recording.

#include "SessionRig.h"

#include "Media/AudioFileReader.h"
#include "OrvoCapture/DiskSpacePolicy.h"
#include "OrvoCapture/MeetingAudioWriter.h"

#include "Files/FreeSpace.h"

#include "testing/CommaDecimalLocale.h"
#include "testing/Deadline.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace OrvoCapture::testing {
namespace {

namespace fs = std::filesystem;
using OrvoDomain::Track;

std::vector<float> fullDiskTone(std::size_t n, double hz) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * hz * i / 16000));
    return s;
}

// Whether the file is a run of whole MPEG-4 boxes, the last ending exactly
// at the end of the file: nothing half-written follows the last fragment.
bool fullDiskWholeBoxes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        if (size < 8) return false;
        at += size;
    }
    return !bytes.empty() && at == bytes.size();
}

std::size_t fullDiskDecodedSamples(const fs::path& file) {
    return platform::media::AudioFileReader(file).readAll()[0].size();
}

TEST(FullDiskAudio, BothFilesEndAtTheirLastWholeFragmentAndStayReadable) {
    platform::testing::SmallFileSystem disk("orvo-full-audio", 4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    const fs::path folder = disk.path() / "Audio" / "MEETING";
    MeetingAudioRecording recording(folder, 16000);
    recording.me()->append(fullDiskTone(48000, 440));
    recording.others()->append(fullDiskTone(48000, 660));
    // Two whole fragments of each track are on disk before it fills.
    ASSERT_TRUE(platform::testing::eventually([&] {
        return fs::exists(folder / "mic-me.m4a") && fs::exists(folder / "system-others.m4a") &&
               fs::file_size(folder / "mic-me.m4a") > 8000 &&
               fs::file_size(folder / "system-others.m4a") > 8000;
    }));
    disk.fill();
    for (int second = 0; second < 4; ++second) {
        recording.me()->append(fullDiskTone(16000, 440));
        recording.others()->append(fullDiskTone(16000, 660));
    }
    ASSERT_TRUE(platform::testing::eventually(
        [&] { return recording.me()->failure() && recording.others()->failure(); }));
    EXPECT_EQ(recording.failure()->errorNumber, ENOSPC);
    EXPECT_EQ(recording.failure()->track, Track::me);

    const auto files = recording.finish();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.url.filename().string() + ", " + std::to_string(fs::file_size(file.url)) +
                     " bytes, " + std::to_string(file.durationSeconds) + " s");
        EXPECT_TRUE(fullDiskWholeBoxes(file.url));
        EXPECT_GE(file.durationSeconds, 1.0);
        EXPECT_LT(file.durationSeconds, 7.0) << "what did not reach the disk is not counted";
        const auto decoded = static_cast<double>(fullDiskDecodedSamples(file.url));
        EXPECT_NEAR(decoded, file.durationSeconds * 16000, 2048);
    }
}

// The free room of a disk, as the test sets it.
class FullDiskSpace final : public platform::files::FreeSpace {
  public:
    std::optional<std::uint64_t> available = 10'000 * DiskSpacePolicy::megabyte;
    mutable std::vector<fs::path> asked;

    std::optional<std::uint64_t> availableBytes(const fs::path& path) const override {
        asked.push_back(path);
        return available;
    }
};

class FullDiskSession : public ::testing::Test {
  protected:
    void SetUp() override {
        recorder->audioRoot = folder.path();
        rig.session->setRecorder(recorder);
        rig.session->setFreeSpace(space);
    }
    void line(const std::string& id, double start, const std::string& text) {
        rig.event(lineEvent(
            pipelineLine(id, Track::me, start, start + 1, text, OrvoDomain::SpeakerLabel::me())));
    }
    void threeLines() {
        line("a", 1, "the first words");
        line("b", 3, "the second words");
        line("c", 5, "the third words");
    }
    std::vector<std::string> finishedLines() const {
        const auto finish = recorder->named("finish");
        if (finish.size() != 1) return {};
        return lineIDs(finish[0].lines);
    }
    std::string shownTitle() const {
        const auto text = session.bannerText();
        return text ? text->title : "";
    }
    std::string shownBody() const {
        const auto text = session.bannerText();
        return text ? text->body : "";
    }
    // Lets the ticker see what happened; once the recording stopped, it
    // finishes as a Stop does: its run drains and ends, its files close.
    bool stopsAtTheNextTick() {
        rig.executor->advance(0.3);
        if (session.state() == OrvoUI::Model::LiveState::recording) return false;
        rig.joinThreads();
        rig.executor->drain();
        return session.state() == OrvoUI::Model::LiveState::idle;
    }

    platform::testing::TemporaryFolder folder{"capture-full-disk"};
    SessionRig rig;
    std::shared_ptr<RecordingRecorder> recorder = std::make_shared<RecordingRecorder>();
    std::shared_ptr<FullDiskSpace> space = std::make_shared<FullDiskSpace>();
    CaptureLiveSession& session = *rig.session;
};

TEST_F(FullDiskSession, AFullDiskStopsBothTracksKeepsEveryLineShownAndSaysSo) {
    platform::testing::SmallFileSystem disk("orvo-full-session", 4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    recorder->audioRoot = disk.path();
    rig.startReady();
    threeLines();
    auto audio = rig.backend().audio;
    ASSERT_TRUE(audio);
    audio->me()->append(fullDiskTone(48000, 440));
    audio->others()->append(fullDiskTone(48000, 660));
    ASSERT_TRUE(platform::testing::eventually([&] {
        std::error_code me, others;
        const auto mine = fs::file_size(audio->me()->url(), me);
        const auto theirs = fs::file_size(audio->others()->url(), others);
        return !me && !others && mine > 8000 && theirs > 8000;
    }));
    disk.fill();
    for (int second = 0; second < 3; ++second) audio->me()->append(fullDiskTone(16000, 440));
    ASSERT_TRUE(platform::testing::eventually([&] { return audio->failure().has_value(); }));
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording) << "until the next tick";

    ASSERT_TRUE(stopsAtTheNextTick());
    EXPECT_EQ(std::count(rig.backend().calls.begin(), rig.backend().calls.end(), "finish"), 1);
    EXPECT_EQ(finishedLines(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(session.banner(), OrvoUI::Model::LiveBannerKind::writeFailed);
    EXPECT_EQ(shownTitle(), "Recording stopped: the disk is full");
    ASSERT_TRUE(session.condition());
    EXPECT_TRUE(session.condition()->isFatal());

    // The closed files reach the library, each ending at a whole fragment.
    const auto closed = recorder->named("audio");
    ASSERT_EQ(closed.size(), 2u);
    ASSERT_EQ(closed.back().files.size(), 2u);
    for (const auto& file : closed.back().files) {
        SCOPED_TRACE(file.url.filename().string());
        EXPECT_TRUE(fullDiskWholeBoxes(file.url));
        EXPECT_GE(file.durationSeconds, 1.0);
        EXPECT_NEAR(static_cast<double>(fullDiskDecodedSamples(file.url)),
                    file.durationSeconds * 16000, 2048);
    }
}

TEST_F(FullDiskSession, AFailedLibraryWriteStopsTheRecordingAndListsWhatWasNotStored) {
    rig.startReady();
    threeLines();
    // The library took the first two lines only.
    recorder->writeFailure = OrvoUI::Model::LiveWriteFailure{"the disk is full", {"c"}};
    ASSERT_TRUE(stopsAtTheNextTick());
    EXPECT_EQ(finishedLines(), (std::vector<std::string>{"a", "b", "c"}))
        << "the finish offers every line again";
    EXPECT_EQ(shownTitle(), "Recording stopped: the disk is full");
    ASSERT_TRUE(session.condition());
    EXPECT_EQ(session.condition()->items, (std::vector<std::string>{"00:05 the third words"}));
    EXPECT_NE(shownBody().find("00:05 the third words"), std::string::npos) << shownBody();
    EXPECT_EQ(session.lines().size(), 3u) << "the lines stay on the screen";
    EXPECT_EQ(recorder->named("audio").size(), 2u) << "the audio was closed, not discarded";
}

// The lines of audio heard before the stop that the pipeline still held
// reach the meeting, as after a Stop; until they have, the recording is
// finishing, not idle.
TEST_F(FullDiskSession, ARecordingThatStopsByItselfDrainsLikeAStop) {
    rig.runsEndWithBackend = false;
    rig.startReady();
    threeLines();
    recorder->writeFailure = OrvoUI::Model::LiveWriteFailure{"the disk is full", {}};
    rig.executor->advance(0.3);
    EXPECT_EQ(std::count(rig.backend().calls.begin(), rig.backend().calls.end(), "finish"), 1);
    EXPECT_NE(session.state(), OrvoUI::Model::LiveState::idle) << "the tracks still drain";
    EXPECT_TRUE(session.isEndingByItself());
    EXPECT_TRUE(session.isFinishing());
    EXPECT_TRUE(recorder->named("finish").empty()) << "the meeting waits for the drain";

    line("d", 7, "heard before the stop");
    // The run ends with what it sent, as the pipeline's final result.
    rig.run().endWithBackend();
    rig.joinThreads();
    rig.executor->drain();
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::idle);
    EXPECT_FALSE(session.isEndingByItself());
    EXPECT_FALSE(session.isFinishing());
    EXPECT_EQ(finishedLines(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(shownTitle(), "Recording stopped: the disk is full");
    EXPECT_EQ(shownBody(),
              "Both tracks stopped at once. Every line and all the audio recorded until then are "
              "kept.");
}

// A finish the library could not write either is not called kept: the
// condition says the next launch completes the meeting.
TEST_F(FullDiskSession, AFinishThatCouldNotBeWrittenSaysTheNextLaunchCompletesIt) {
    rig.startReady();
    threeLines();
    recorder->writeFailure = OrvoUI::Model::LiveWriteFailure{"the disk is full", {"c"}, true};
    ASSERT_TRUE(stopsAtTheNextTick());
    EXPECT_EQ(shownBody(),
              "Both tracks stopped at once, and the audio and the lines stored until then are "
              "kept. The meeting could not be finished now; Orvo completes it the next time it "
              "opens. This line was shown but could not be stored:\n00:05 the third words");
}

TEST_F(FullDiskSession, TheFreeRoomIsCheckedBeforeStartingAndEveryTenSeconds) {
    // Little room: the recording starts and warns.
    space->available = 100 * DiskSpacePolicy::megabyte;
    rig.startReady();
    ASSERT_EQ(space->asked.size(), 1u);
    EXPECT_EQ(space->asked[0], rig.backend().audio->directory());
    EXPECT_EQ(session.banner(), OrvoUI::Model::LiveBannerKind::lowDiskSpace);
    EXPECT_EQ(shownBody(),
              "Only 100 MB is free on the library's disk. Orvo stops the recording before the "
              "disk is full.");
    threeLines();

    space->available = 20 * DiskSpacePolicy::megabyte;
    rig.executor->advance(9.8);
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::recording) << "not asked again yet";
    EXPECT_EQ(space->asked.size(), 1u);
    ASSERT_TRUE(stopsAtTheNextTick());
    EXPECT_EQ(space->asked.size(), 2u);
    EXPECT_EQ(shownTitle(), "Recording stopped: the disk is almost full");
    EXPECT_EQ(finishedLines(), (std::vector<std::string>{"a", "b", "c"}));

    // Below the hard limit nothing starts, and the audio folder goes again.
    session.start();
    EXPECT_EQ(session.state(), OrvoUI::Model::LiveState::idle);
    ASSERT_TRUE(session.condition());
    EXPECT_EQ(session.condition()->kind, CaptureCondition::Kind::noDiskSpace);
    EXPECT_EQ(session.banner(), OrvoUI::Model::LiveBannerKind::lowDiskSpace);
    EXPECT_EQ(rig.backend().calls, (std::vector<std::string>{"apply", "preflight"}));
    EXPECT_FALSE(fs::exists(space->asked.back()));

    // A disk with less than a megabyte left says how little, not "0 MB".
    space->available = 500'000;
    session.start();
    ASSERT_TRUE(session.condition());
    EXPECT_EQ(session.condition()->message(),
              "Only 500 KB is free on the library's disk. Free some space on it, then start "
              "again.");
}

TEST_F(FullDiskSession, ARemovedAudioFolderStopsTheRecording) {
    rig.startReady();
    threeLines();
    fs::remove_all(rig.backend().audio->directory());
    rig.executor->advance(10);
    ASSERT_TRUE(stopsAtTheNextTick());
    EXPECT_EQ(shownTitle(), "Recording stopped: the recording's folder was removed");
    EXPECT_EQ(finishedLines(), (std::vector<std::string>{"a", "b", "c"}));
}

// A recording whose folder the library could not make does not start: its
// audio would be lost, and the banner says what failed, not the
// microphone. A library that gives no folder without a failure (no audio
// kept on this computer) still records.
TEST(CaptureLiveSession, ARecordingWhoseFolderTheLibraryCouldNotMakeDoesNotStart) {
    const struct {
        const char* name;
        std::optional<OrvoUI::Model::LiveWriteFailure> failure;
        OrvoUI::Model::LiveState state;
    } cases[] = {
        {"drive gone", OrvoUI::Model::LiveWriteFailure{"the drive is not available", {}},
         OrvoUI::Model::LiveState::idle},
        {"no folder, no failure", std::nullopt, OrvoUI::Model::LiveState::recording},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        auto recorder = std::make_shared<RecordingRecorder>();
        recorder->writeFailure = c.failure;
        rig.session->setRecorder(recorder);
        rig.session->start();
        EXPECT_EQ(rig.session->state(), c.state);
        if (c.failure) {
            EXPECT_EQ(rig.backend().calls, (std::vector<std::string>{"apply", "preflight"}))
                << "nothing was prepared";
            ASSERT_TRUE(rig.session->condition());
            EXPECT_EQ(*rig.session->condition(),
                      CaptureCondition::cannotSave("the drive is not available"));
            EXPECT_EQ(rig.session->banner(), OrvoUI::Model::LiveBannerKind::writeFailed);
            ASSERT_TRUE(rig.session->bannerText());
            EXPECT_EQ(rig.session->bannerText()->title, "The recording could not be saved");
        } else {
            EXPECT_FALSE(rig.backend().audio);
            EXPECT_FALSE(rig.session->condition());
        }
    }
}

TEST(DiskSpacePolicy, WarnsBelowTheMarginAndStopsWhereTheFilesCouldNotClose) {
    const DiskSpacePolicy policy;
    constexpr auto MB = DiskSpacePolicy::megabyte;
    EXPECT_EQ(policy.margin(), 200 * MB);
    DiskSpacePolicy fast;
    fast.trackBitRate = 4'000'000;  // ten minutes of both tracks: 600 MB
    EXPECT_EQ(fast.margin(), 600 * MB);
    using V = DiskSpacePolicy::Verdict;
    const struct {
        std::uint64_t available, trackBytes;
        V verdict;
    } cases[] = {
        {10'000 * MB, 0, V::enough},
        {200 * MB, 0, V::enough},
        {199 * MB, 0, V::low},
        {32 * MB, 0, V::low},
        {31 * MB, 0, V::exhausted},
        {100 * MB, 60 * MB, V::low},
        {90 * MB, 60 * MB, V::exhausted},
        {300 * MB, 250 * MB, V::enough},
        {286 * MB, 250 * MB, V::low},
        {281 * MB, 250 * MB, V::exhausted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(policy.verdict(c.available, c.trackBytes), c.verdict)
            << c.available / MB << " MB free, " << c.trackBytes / MB << " MB of audio";
    EXPECT_EQ(DiskSpacePolicy::sizeText(150 * MB + 999), "150 MB");
    EXPECT_EQ(DiskSpacePolicy::sizeText(2500 * MB), "2.5 GB");
    // Qt gives the app the user's locale; the English text keeps its point.
    const platform::testing::CommaDecimalLocale comma;
    EXPECT_EQ(DiskSpacePolicy::sizeText(2500 * MB), "2.5 GB");
}

// Rounded down in the largest unit that leaves at least 1: the room told is
// never more than there is, and never "0 MB" while some is left.
TEST(DiskSpacePolicy, SizesUnderAMegabyteSayHowMuchIsLeft) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},          {1, "1 byte"},
        {999, "999 bytes"},      {1000, "1 KB"},
        {500'000, "500 KB"},     {999'999, "999 KB"},
        {1'000'000, "1 MB"},     {1'999'999, "1 MB"},
        {999'999'999, "999 MB"}, {1'000'000'000, "1.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(DiskSpacePolicy::sizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace OrvoCapture::testing
