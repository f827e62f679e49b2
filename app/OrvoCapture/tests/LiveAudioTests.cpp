#include "Media/AudioFileReader.h"
#include "OrvoCapture/CaptureCondition.h"
#include "OrvoCapture/LiveAudioSource.h"
#include "OrvoCapture/MeetingAudioWriter.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

using namespace OrvoCapture;
using OrvoDomain::TimedChunk;
using OrvoDomain::Track;
namespace fs = std::filesystem;

namespace {

std::vector<float> ones(std::size_t n, float value = 0.5f) {
    return std::vector<float>(n, value);
}

// Every chunk a finished source yielded.
std::vector<TimedChunk> drained(LiveAudioSource& source) {
    source.finish();
    auto stream = source.chunks();
    std::vector<TimedChunk> chunks;
    while (auto chunk = stream->next()) chunks.push_back(std::move(*chunk));
    return chunks;
}

std::vector<std::size_t> sizes(const std::vector<TimedChunk>& chunks) {
    std::vector<std::size_t> out;
    for (const auto& c : chunks) out.push_back(c.samples.size());
    return out;
}

std::vector<double> starts(const std::vector<TimedChunk>& chunks) {
    std::vector<double> out;
    for (const auto& c : chunks) out.push_back(c.startTime);
    return out;
}

LiveAudioSource source() {
    return LiveAudioSource(Track::me, 16000, 0.1, 45);
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

std::vector<float> sine(std::size_t n, double hz = 440, double rate = 16000) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

double frequencyOf(const std::vector<float>& s, double rate) {
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    return crossings / (static_cast<double>(to - from) / rate);
}

double rmsOf(const std::vector<float>& s) {
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

std::vector<std::size_t> boxOffsets(const fs::path& file, const std::string& type) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::size_t> found;
    for (auto at = bytes.find(type); at != std::string::npos; at = bytes.find(type, at + 1)) {
        found.push_back(at - 4);  // the box starts with its size
    }
    return found;
}

}  // namespace

TEST(LiveAudioSource, FillsOnlyHolesLongerThanTheTolerance) {
    struct Case {
        double holeSeconds;
        std::vector<std::size_t> pieces;  // between the two pushes
    };
    const Case cases[] = {
        {0.1, {}},  // exactly 1600 samples: left as it is
        {0.1000625, {1600, 1}},
        {0.35, {1600, 1600, 1600, 800}},
    };
    for (const auto& c : cases) {
        auto live = source();
        live.push(ones(160), 100.0);
        live.push(ones(160), 100.0 + 0.01 + c.holeSeconds);
        auto chunks = drained(live);
        ASSERT_EQ(chunks.size(), c.pieces.size() + 2) << c.holeSeconds;
        std::vector<std::size_t> between;
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
            between.push_back(chunks[i].samples.size());
            EXPECT_DOUBLE_EQ(chunks[i].startTime, 0.01 + 0.1 * static_cast<double>(i - 1));
            EXPECT_EQ(chunks[i].samples, std::vector<float>(chunks[i].samples.size(), 0.0f));
        }
        EXPECT_EQ(between, c.pieces) << c.holeSeconds;
    }
}

TEST(LiveAudioSource, LeavesOutPausesAndDropsWhatCannotBePlaced) {
    auto live = source();
    live.push(ones(1600), 50.0);
    live.push(ones(160), 49.0);  // before the origin
    live.pause(50.1);
    live.push(ones(160), 55.0);  // paused
    live.fillSilence(58.0);
    live.resume(60.1);  // ten seconds of pause
    live.pause(61.0);
    live.resume(60.0);            // stamped before the pause: adds nothing
    live.push(ones(1600), 60.2);  // as if at 50.2: 0.1 s after the first push ends
    live.push({}, 70.0);
    EXPECT_EQ(sizes(drained(live)), (std::vector<std::size_t>{1600, 1600}));

    auto paused = source();
    paused.push(ones(1600), 10.0);
    paused.pause(10.1);
    paused.resume(20.1);
    paused.push(ones(1600), 20.4);  // 0.3 s after the first push ended, less the pause
    EXPECT_EQ(sizes(drained(paused)), (std::vector<std::size_t>{1600, 1600, 1600, 1600, 1600}));
}

// A sound server may hold a stream's audio back for seconds and then send
// it at once, stamped with when it was captured; by then the filler has
// padded that time. The track keeps to the host clock: what the silence
// stands for is left out, the rest follows at its own time.
TEST(LiveAudioSource, AudioHeldBackPastTheFillerIsPlacedAtItsTime) {
    struct Case {
        const char* what;
        double fillUntil;  // the filler's tick after 0.3 s of audio from 10.0
        double lateAt;     // the held-back audio, 1.2 s long
        double duration;   // the track's length after it
        std::size_t kept;  // of the held-back samples
    };
    const Case cases[] = {
        {"held back past the filler", 11.0, 10.3, 1.5, 8000},
        {"all of it on the silence", 12.0, 10.3, 2.0, 0},
        // Even within the gap tolerance: kept, it would lie that much late.
        {"on the silence within the tolerance", 10.5, 10.45, 1.65, 18400},
        {"5 ms on the silence", 10.5, 10.495, 1.695, 19120},
        // A device running ahead of the host clock loses nothing.
        {"ahead without silence", 10.05, 10.1, 1.5, 19200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto live = source();
        live.push(ones(4800), 10.0);
        live.fillSilence(c.fillUntil);
        live.push(ones(19200, 0.25f), c.lateAt);
        EXPECT_DOUBLE_EQ(live.duration(), c.duration);
        std::size_t kept = 0;
        for (const auto& chunk : drained(live)) {
            for (float s : chunk.samples) kept += s == 0.25f;
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(LiveAudioSource, AMutedSourceAdvancesOnlyBySilence) {
    auto live = source();
    live.start(5.0);
    live.setMuted(true);
    EXPECT_TRUE(live.isMuted());
    live.push(ones(1600), 5.5);
    EXPECT_EQ(live.emitted(), 0);
    EXPECT_EQ(live.level(), 0.0f);
    live.fillSilence(5.3);
    EXPECT_EQ(live.emitted(), 4800);
    EXPECT_DOUBLE_EQ(live.duration(), 0.3);
    live.setMuted(false);
    live.push(ones(160, 0.25f), std::nullopt);  // directly after
    EXPECT_FLOAT_EQ(live.level(), 0.25f);
    const auto chunks = drained(live);
    EXPECT_EQ(starts(chunks), (std::vector<double>{0, 0.1, 0.2, 0.3}));
}

// A track that went quiet before the end lies the filler's lag behind the
// clock; at the end of the recording it is padded to the end, so both
// tracks, and their files, are as long as the recording.
TEST(LiveAudioSource, EndsWithTheRecording) {
    struct Case {
        const char* what;
        double pausedAt;      // 0: not paused at the end
        double audioUntil;    // 1 s of audio ending here
        double fillUntil;     // the filler's last tick, 0: none
        double end;           // when the recording ends
        std::int64_t length;  // samples after finish(end)
    };
    const Case cases[] = {
        {"quiet, the filler 0.4 s behind", 0, 11.0, 19.6, 20.0, 160000},
        // Within the gap tolerance, still to the sample.
        {"audio until 30 ms before", 0, 19.97, 0, 20.0, 160000},
        {"paused at the end", 15.0, 11.0, 14.6, 20.0, 80000},
        {"ahead of the end", 0, 20.02, 0, 20.0, 160320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto live = source();
        live.start(10.0);
        live.push(ones(16000), c.audioUntil - 1.0);
        if (c.fillUntil > 0) live.fillSilence(c.fillUntil);
        if (c.pausedAt > 0) live.pause(c.pausedAt);
        live.finish(c.end);
        live.finish(c.end + 5);  // once only
        EXPECT_EQ(live.emitted(), c.length);
        std::int64_t samples = 0;
        for (const auto& chunk : drained(live))
            samples += static_cast<std::int64_t>(chunk.samples.size());
        EXPECT_EQ(samples, c.length);
    }
    // Never started: nothing to pad.
    auto unstarted = source();
    unstarted.finish(20.0);
    EXPECT_EQ(unstarted.emitted(), 0);
}

TEST(LiveAudioSource, FinishesOnceAndWatchesForSilence) {
    auto live = source();
    EXPECT_EQ(live.health(), OrvoAudio::HealthWatchdog::Status::waitingForAudio());
    for (int i = 0; i < 45; ++i) live.push(std::vector<float>(16000, 0.0f), std::nullopt);
    EXPECT_EQ(live.health().kind, OrvoAudio::HealthWatchdog::Status::Kind::silentSuspected);
    EXPECT_DOUBLE_EQ(live.health().seconds, 45);
    live.finish();
    live.finish();
    live.push(ones(160), std::nullopt);
    EXPECT_EQ(live.emitted(), 45 * 16000);
    auto stream = live.chunks();
    std::size_t n = 0;
    while (stream->next()) ++n;
    EXPECT_EQ(n, 45u);
    EXPECT_FALSE(stream->next().has_value());
}

TEST(LiveAudioSource, TheWriterGetsEveryEmittedSample) {
    platform::testing::TemporaryFolder folder("orvo-live");
    auto writer =
        std::make_shared<TrackAudioWriter>(Track::me, folder / "mic-me.m4a", 16000, 32000, 1.0);
    auto live = source();
    live.record(writer);
    live.push(sine(1000), 1.0);
    live.push(sine(777), 1.5);  // after a hole
    live.fillSilence(3.0);
    live.push(sine(3), std::nullopt);
    const auto emitted = live.emitted();
    EXPECT_EQ(std::llround(writer->durationSeconds() * 16000), emitted);
    live.finish();
    EXPECT_NEAR(writer->finish() * 16000, static_cast<double>(emitted), 0.5);
}

TEST(LiveAudioSource, StaysContiguousUnderPushersAFillerAndAReader) {
    LiveAudioSource live(Track::others, 16000, 0.1, 45);
    live.start(0);
    std::atomic<int> tick{0};
    std::atomic<bool> done{false};
    std::int64_t read = 0;
    bool contiguous = true;
    std::thread reader([&] {
        auto stream = live.chunks();
        std::int64_t expected = 0;
        while (auto chunk = stream->next()) {
            contiguous &= std::llround(chunk->startTime * 16000) == expected;
            expected += static_cast<std::int64_t>(chunk->samples.size());
        }
        read = expected;
    });
    auto pusher = [&] {
        for (int i = 0; i < 400; ++i) {
            const int k = tick.fetch_add(1);
            live.push(ones(160), k * 0.01);
        }
    };
    std::thread first(pusher), second(pusher);
    std::thread filler([&] {
        while (!done) live.fillSilence(tick.load() * 0.01 - 0.4);
    });
    first.join();
    second.join();
    done = true;
    filler.join();
    live.finish();
    reader.join();
    EXPECT_TRUE(contiguous);
    EXPECT_EQ(read, live.emitted());
    EXPECT_GE(live.emitted(), 800 * 160);
}

TEST(LiveAudioSource, ABacklogStopsTranscriptionOnceButNotTheRecording) {
    platform::testing::TemporaryFolder folder("orvo-live");
    auto writer =
        std::make_shared<TrackAudioWriter>(Track::me, folder / "mic-me.m4a", 16000, 32000, 1.0);
    LiveAudioSource live(Track::me, 16000, 0.1, 45, 1.0);  // one second may wait
    live.record(writer);
    std::vector<CaptureCondition> told;
    live.setConditionHandler([&](const CaptureCondition& condition) { told.push_back(condition); });
    auto stream = live.chunks();
    live.push(ones(8000), std::nullopt);
    ASSERT_TRUE(stream->next().has_value());                           // read: nothing waits
    for (int i = 0; i < 30; ++i) live.push(ones(1600), std::nullopt);  // three seconds unread
    live.fillSilence(1e9);                                             // an origin-less no-op
    EXPECT_EQ(live.emitted(), 8000 + 30 * 1600);
    EXPECT_NEAR(writer->durationSeconds(), 3.5, 1e-9);  // the file gets it all
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, CaptureCondition::Kind::transcriptionBehind);
    EXPECT_FALSE(told[0].isFatal());

    // The reader gets the second that fitted and then waits, without an
    // error, until the source finishes.
    std::atomic<std::size_t> chunks{0};
    std::atomic<bool> ended{false};
    std::thread reader([&] {
        while (stream->next()) ++chunks;
        ended = true;
    });
    ASSERT_TRUE(platform::testing::eventually([&] { return chunks == 10u; }));
    live.push(ones(1600), std::nullopt);
    EXPECT_FALSE(ended);
    live.finish();
    reader.join();
    EXPECT_EQ(chunks, 10u);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_NEAR(writer->finish(), 3.6, 1.0 / 16000);
}

TEST(TrackAudioWriter, WritesAFragmentedFileTheReaderDecodes) {
    platform::testing::TemporaryFolder folder("orvo-writer");
    const fs::path audio = folder / "audio";
    MeetingAudioRecording recording(audio, 16000);
    const auto tone = sine(46400);  // 2.9 s
    std::size_t at = 0;
    for (std::size_t size : {1u, 999u, 4000u, 17u, 16000u}) {
        recording.me()->append(std::span<const float>(tone).subspan(at, size));
        at += size;
    }
    recording.me()->append(std::span<const float>(tone).subspan(at));

    // While it is being written: a fragment about every quarter second, each
    // on disk once cut, so what a killed process leaves decodes to all but
    // the last half second, and a copy cut at the last fragment's start keeps
    // the others.
    const fs::path live = audio / "mic-me.m4a";
    auto decodedCopy = [&](std::optional<std::size_t> cutAt) -> std::size_t {
        std::ifstream in(live, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (cutAt) bytes.resize(std::min(bytes.size(), *cutAt));
        const fs::path copy = folder / "copy.m4a";
        std::ofstream(copy, std::ios::binary) << bytes;
        try {
            return platform::media::AudioFileReader(copy).readAll()[0].size();
        } catch (const platform::media::MediaError&) {
            return 0;
        }
    };
    ASSERT_TRUE(
        platform::testing::eventually([&] { return decodedCopy(std::nullopt) >= 46400u - 8000u; }));
    const auto fragments = boxOffsets(live, "moof");
    const std::size_t onDisk = decodedCopy(std::nullopt);
    EXPECT_GE(fragments.size(), 10u);
    EXPECT_LE(fragments.size(), 12u);
    EXPECT_GE(decodedCopy(fragments.back()), onDisk - 4096u) << "one fragment, four frames";

    const auto files = recording.finish();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].track, OrvoUI::Model::Track::me);
    EXPECT_EQ(files[0].url, audio / "mic-me.m4a");
    EXPECT_NEAR(files[0].durationSeconds, 2.9, 1e-9);
    EXPECT_EQ(files[1].durationSeconds, 0);  // no samples: no file
    EXPECT_FALSE(fs::exists(audio / "system-others.m4a"));
    EXPECT_EQ(modeOf(files[0].url), 0600u);
    EXPECT_EQ(modeOf(audio), 0700u);

    platform::media::AudioFileReader reader(files[0].url);
    EXPECT_EQ(reader.sampleRate(), 16000);
    EXPECT_EQ(reader.channelCount(), 1);
    const auto decoded = reader.readAll()[0];
    // The encoder's priming is skipped; only the last frame's padding stays.
    EXPECT_GE(decoded.size(), 46400u);
    EXPECT_LE(decoded.size(), 46400u + 1024u);
    int firstLoud = 0;
    while (std::abs(decoded[static_cast<std::size_t>(firstLoud)]) < 0.05f) ++firstLoud;
    EXPECT_LT(firstLoud, 12);  // the tone starts at once, not a frame late
    EXPECT_NEAR(frequencyOf(decoded, 16000), 440, 4);
    EXPECT_NEAR(rmsOf(decoded), 0.5 / std::numbers::sqrt2, 0.05);

    EXPECT_FALSE(fs::exists(audio / "mic-me.m4a.partial"));
}

TEST(TrackAudioWriter, FinishesOnceAndIgnoresLateSamples) {
    platform::testing::TemporaryFolder folder("orvo-writer");
    TrackAudioWriter writer(Track::others, folder / "system-others.m4a", 16000, 32000, 1.0);
    EXPECT_EQ(writer.finish(), 0);  // nothing ever arrived
    EXPECT_FALSE(fs::exists(writer.url()));

    TrackAudioWriter short_(Track::me, folder / "mic-me.m4a", 16000, 32000, 1.0);
    short_.append(sine(1600));  // 0.1 s waits for more, then the flush writes it
    const double seconds = short_.finish();
    EXPECT_NEAR(seconds, 0.1, 1e-9);
    short_.append(sine(1600));
    EXPECT_NEAR(short_.durationSeconds(), 0.1, 1e-9);
    EXPECT_EQ(short_.finish(), seconds);
}

// FFmpeg's muxer and encoder speak up as a file is written (its ".partial"
// name, the encoder's closing figures); that goes to the app's log, never
// to the terminal. A suite of its own, so that no reader of an earlier test
// has set up the library first.
TEST(TrackAudioWriterLog, WritingAFileLeavesTheTerminalQuiet) {
    platform::testing::TemporaryFolder folder("orvo-writer");
    ::testing::internal::CaptureStderr();
    {
        TrackAudioWriter writer(Track::me, folder / "mic-me.m4a", 16000, 32000, 1.0);
        writer.append(sine(32000));
        EXPECT_NEAR(writer.finish(), 2.0, 1e-9);
    }
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal.find("[ipod"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("[aac"), std::string::npos) << terminal;
}

TEST(MeetingAudioRecording, ReplacesAnOldFileOnlyWithNewSamplesAndDiscardsCarefully) {
    platform::testing::TemporaryFolder folder("orvo-writer");
    const fs::path audio = folder / "audio";
    fs::create_directories(audio);
    std::ofstream(audio / "mic-me.m4a") << "an old recording";
    {
        MeetingAudioRecording recording(audio, 16000);
        EXPECT_EQ(folder.read("audio/mic-me.m4a"), "an old recording");
        recording.me()->append(sine(3200));
        recording.finish();
        EXPECT_NE(folder.read("audio/mic-me.m4a"), "an old recording");
        EXPECT_EQ(recording.files()[0].durationSeconds, 0.2);

        std::ofstream(audio / "notes.txt") << "keep";
        recording.discard();
        EXPECT_FALSE(fs::exists(audio / "mic-me.m4a"));
        EXPECT_TRUE(fs::exists(audio / "notes.txt"));  // the folder stays
    }
    fs::remove(audio / "notes.txt");
    MeetingAudioRecording again(audio, 16000);
    again.others()->append(sine(1600));
    again.finish();
    again.discard();
    EXPECT_FALSE(fs::exists(audio));
}
