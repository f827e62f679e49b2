/*
 * Checks decoding against small WAV files made on the spot, by the decoder's own writer or byte by
 * byte, and then replays them through both file sources. Each test keeps its files in a temporary
 * folder that goes away with the test. The streamed replay is compared with a replay of the same
 * samples held in memory, so the two sources must agree on chunk boundaries as well as on values.
 * The failure cases fix both the kind of error and the moment it appears: while loading, at
 * construction or at the first chunk.
 */
#include "OrvoAudio/AudioFileDecoder.h"
#include "OrvoAudio/FileAudioSource.h"

#include "Files/Files.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace OrvoAudio;
using OrvoDomain::Track;
namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, deleted with all its contents by the destructor, also when an
// ASSERT leaves the test early. Declare it before anything that uses its files.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvo-decoder-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
        // writable string and not a temporary's constant text.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// Reads 16-bit sample `index` behind the 44-byte header, so sample 3 starts at byte 50. The copy
// avoids a misaligned read; the caller must keep the index within the data.
std::int16_t sampleAt(const std::string& bytes, std::size_t index) {
    std::int16_t value;
    std::memcpy(&value, bytes.data() + 44 + 2 * index, 2);
    return value;
}

// Reads a 32-bit header field at a byte offset; the caller makes sure that four bytes are there.
std::uint32_t wordAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A 16-bit interleaved stereo WAV (the decoder's writer only makes mono).
void writeStereoWAV(const fs::path& path, const std::vector<float>& left,
                    const std::vector<float>& right, std::uint32_t rate) {
    std::string bytes;
    // Appends the low `size` bytes of a value, lowest first, as WAV requires: 0x1234 in two bytes
    // becomes 34 12.
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    // A frame is two channels of two bytes. The loop below runs over `left`, so `right` must be at
    // least as long.
    const auto dataBytes = static_cast<std::uint32_t>(left.size() * 4);
    bytes += "RIFF";
    // The RIFF size leaves out the first eight bytes of the file: 44 - 8 = 36 header bytes plus
    // the data.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    // Format 1 is plain PCM; the next field is the channel count.
    put(1, 2);
    put(2, 2);
    put(rate, 4);
    // Bytes per second, then bytes per frame, then bits per sample. These must agree with the
    // four-byte frames written below.
    put(rate * 4, 4);
    put(4, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    for (std::size_t i = 0; i < left.size(); ++i) {
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(left[i] * 32767)), 2);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(right[i] * 32767)), 2);
    }
    platform::files::writeAtomically(path, bytes);
}

std::vector<float> sine(std::size_t count, double frequency, double rate, float amplitude) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency *
                                                         static_cast<double>(i) / rate));
    }
    return out;
}

// Root mean square over the half-open range from `from` to `to`, which must not be empty because
// the sum is divided by its length. Summing in double keeps rounding small over thousands of
// samples.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

// Reads a stream to its normal end and keeps the chunk boundaries, so comparing two results also
// compares how the audio was cut. `starts`, if given, gets one start time per chunk in the same
// order. An error from the stream passes through to the test.
std::vector<std::vector<float>> drain(ChunkStream& stream, std::vector<double>* starts = nullptr) {
    std::vector<std::vector<float>> out;
    while (auto chunk = stream.next()) {
        if (starts) starts->push_back(chunk->startTime);
        out.push_back(std::move(chunk->samples));
    }
    return out;
}

// Nobody advances this clock, so it suits only asFastAsPossible replays, whose pacing returns
// before it looks at the clock.
auto fastClock() {
    return std::make_shared<TestClock>();
}

}  // namespace

TEST(AudioFileDecoder, WritesSixteenBitMonoWithClampedSamples) {
    TempFolder folder;
    const auto path = folder / "out.wav";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioFileDecoder::writeWAV(std::vector<float>{1.5f, -2.0f, 0.5f, nan, -1.0f}, 22050, path);

    const std::string bytes = platform::files::readFile(path);
    ASSERT_EQ(bytes.size(), 44u + 2 * 5);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(wordAt(bytes, 4), 36u + 10);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wordAt(bytes, 24), 22050u);  // the rate is written unchanged
    // One channel of two bytes: 22050 * 2 bytes per second.
    EXPECT_EQ(wordAt(bytes, 28), 44100u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(wordAt(bytes, 40), 10u);
    // 1.5 and -2 are clamped to 1 and -1 before scaling by 32767, so the lowest value is -32767
    // and not -32768. 0.5 gives 16383.5, which is cut to 16383. NaN comes out as full positive
    // scale.
    const std::int16_t expected[] = {32767, -32767, 16383, 32767, -32767};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sampleAt(bytes, i), expected[i]) << i;
}

TEST(AudioFileDecoder, ThreeSamplesMakeAFiftyByteFile) {
    TempFolder folder;
    AudioFileDecoder::writeWAV(std::vector<float>{1.5f, -2.0f, 0.5f}, 16000, folder / "a.wav");
    // The 44-byte header plus three samples of two bytes.
    EXPECT_EQ(fs::file_size(folder / "a.wav"), 50u);
}

TEST(AudioFileDecoder, LoadsSixteenKilohertzMonoAsWritten) {
    TempFolder folder;
    const auto samples = sine(16000, 440, 16000, 0.5f);
    AudioFileDecoder::writeWAV(samples, 16000, folder / "tone.wav");
    const auto loaded = AudioFileDecoder::load(folder / "tone.wav");
    ASSERT_EQ(loaded.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The tolerance, 0.0000625, is about two 16-bit steps of 1 / 32767, which leaves room for
        // the rounding of a write and a read.
        ASSERT_NEAR(loaded[i], samples[i], 1.0 / 16000) << i;
    }
}

TEST(AudioFileDecoder, AnEmptyFileLoadsAsNoSamplesAndReplaysNothing) {
    TempFolder folder;
    AudioFileDecoder::writeWAV(std::vector<float>{}, 16000, folder / "empty.wav");
    EXPECT_TRUE(AudioFileDecoder::load(folder / "empty.wav").empty());

    auto clock = std::make_shared<TestClock>(3.0);
    FileAudioSource source(folder / "empty.wav", Track::me, Pacing::realtime(1), 1600, clock);
    auto stream = source.chunks();
    EXPECT_FALSE(stream->next().has_value());
    // Real-time pacing must not wait for an end that has no samples: nothing advances this clock,
    // so a wait would never finish.
    EXPECT_EQ(clock->sleeperCount(), 0u);
}

TEST(AudioFileDecoder, MixesStereoDownAndConvertsTheRate) {
    TempFolder folder;
    const std::size_t frames = 48000;
    writeStereoWAV(folder / "stereo.wav", sine(frames, 300, 48000, 0.5f),
                   sine(frames, 300, 48000, 0.1f), 48000);

    const auto loaded = AudioFileDecoder::load(folder / "stereo.wav");
    // One second at 48 kHz becomes 16000 samples; the margin of two allows for the converter's
    // handling of the ends.
    EXPECT_NEAR(double(loaded.size()), 16000.0, 2.0);
    // The mean of a 0.5 and a 0.1 sine in phase is a 0.3 sine.
    EXPECT_NEAR(rms(loaded, 2000, 14000), 0.3 / std::sqrt(2.0), 0.005);

    // The streaming source decodes such a file whole and replays the same.
    auto clock = fastClock();
    StreamingFileAudioSource streaming(folder / "stereo.wav", Track::others,
                                       Pacing::asFastAsPossible(), 1600, clock);
    // The duration comes from the file's own rate, 48000 frames / 48000, not from the converted
    // samples.
    EXPECT_DOUBLE_EQ(streaming.duration(), 1.0);
    FileAudioSource whole(loaded, Track::others, Pacing::asFastAsPossible(), 1600, clock);
    EXPECT_EQ(drain(*streaming.chunks()), drain(*whole.chunks()));
}

TEST(AudioFileDecoder, UnreadableFilesNameTheFileAndTheReason) {
    TempFolder folder;
    try {
        // This source decodes in its constructor, so the error comes before any stream exists. Its
        // text carries the file name without the folder.
        FileAudioSource(folder / "a.wav", Track::me, Pacing::asFastAsPossible(), 160, fastClock());
        FAIL() << "a missing file was decoded";
    } catch (const AudioDecodeError& e) {
        EXPECT_EQ(e.kind(), AudioDecodeError::Kind::unreadable);
        EXPECT_STREQ(e.what(), "cannot read audio a.wav: No such file or directory");
    }

    platform::files::writeAtomically(folder / "notes.wav", std::string("not audio at all"));
    try {
        AudioFileDecoder::load(folder / "notes.wav");
        FAIL() << "a text file was decoded";
    } catch (const AudioDecodeError& e) {
        EXPECT_EQ(e.kind(), AudioDecodeError::Kind::unreadable);
        // Only the beginning is compared, since the reason after it is the decoding library's
        // wording; rfind with position 0 tests for a prefix.
        EXPECT_EQ(std::string(e.what()).rfind("cannot read audio notes.wav: ", 0), 0u) << e.what();
    }

    // The streaming source opens the file to measure it, so a missing file fails here too and not
    // only at the first chunk.
    EXPECT_THROW(StreamingFileAudioSource(folder / "a.wav", Track::me, Pacing::asFastAsPossible(),
                                          160, fastClock()),
                 AudioDecodeError);
    EXPECT_EQ(std::string(AudioDecodeError::conversionFailed("/x/b.m4a").what()),
              "cannot convert b.m4a to 16 kHz mono");
}

// What people read of a file that cannot be read: our words for the
// errors of a drive that is gone, full or locked, a plain sentence for any
// other; the system's own text stays in what(), for the log.
TEST(AudioFileDecoder, UnreadableFilesAreToldInOurWordsAndLoggedInTheSystems) {
    // Number 0 stands for a failure without a system error number; it gets the plain sentence, as
    // does ENOENT, which says nothing about the drive.
    const struct {
        int number;
        const char* told;
    } cases[] = {
        {EIO, "The audio file could not be read: the drive is not available."},
        {ENOTCONN, "The audio file could not be read: the drive is not available."},
        {ENOSPC, "The audio file could not be read: the disk is full."},
        {EACCES, "The audio file could not be read: the folder can\u2019t be written to."},
        {ENOENT, "The audio file could not be read."},
        {0, "The audio file could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string system = c.number ? std::strerror(c.number) : "decoding failed";
        const auto error = AudioDecodeError::unreadable("/x/mic-me.m4a", system, c.number);
        EXPECT_EQ(error.userDescription(), c.told);
        EXPECT_EQ(error.errnoValue(), c.number);
        EXPECT_EQ(std::string(error.what()), "cannot read audio mic-me.m4a: " + system);
    }

    // The system's number reaches the error from the decoder itself: a
    // socket refuses to be opened as a file with ENXIO, which a drive that
    // went away gives too.
    TempFolder folder;
    const fs::path socketPath = folder / "mic-me.m4a";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero
    // that strcpy adds.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket's entry in the folder, which is all that is needed for an attempt
    // to open it.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    try {
        AudioFileDecoder::load(socketPath);
        FAIL() << "a socket was decoded";
    } catch (const AudioDecodeError& e) {
        EXPECT_EQ(e.errnoValue(), ENXIO);
        EXPECT_EQ(e.userDescription(),
                  "The audio file could not be read: the drive is not available.");
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENXIO)), std::string::npos) << e.what();
    }
    ::close(listening);
}

TEST(AudioFileDecoder, RefusesRatesThatWouldMakeASmallFileHuge) {
    // 4 KB of samples claiming 1 Hz would be 32 M samples at 16 kHz.
    TempFolder folder;
    const std::vector<float> samples(2000, 0.25f);
    AudioFileDecoder::writeWAV(samples, 1, folder / "one-hertz.wav");
    try {
        AudioFileDecoder::load(folder / "one-hertz.wav");
        FAIL() << "a 1 Hz file was converted";
    } catch (const AudioDecodeError& e) {
        EXPECT_EQ(e.kind(), AudioDecodeError::Kind::conversionFailed);
    }
    AudioFileDecoder::writeWAV(samples, 250, folder / "low.wav");
    // 16000 / 250 = 64 output samples for each input sample, 128000 in all: a large but accepted
    // growth.
    EXPECT_EQ(AudioFileDecoder::load(folder / "low.wav").size(), 2000u * 64);
}

TEST(AudioFileDecoder, BlockReaderHandsOutTheFileInAnySizes) {
    TempFolder folder;
    const auto samples = sine(10000, 200, 16000, 0.25f);
    AudioFileDecoder::writeWAV(samples, 16000, folder / "t.wav");
    const auto whole = AudioFileDecoder::load(folder / "t.wav");

    AudioFileDecoder::BlockReader reader(folder / "t.wav", 4096);
    EXPECT_TRUE(reader.isNativeRate());
    std::vector<float> joined;
    // Sizes below, equal to and above the reader's 4096, so that requests both split and cross
    // blocks. Together they ask for 10196 samples, more than the file has, so the end falls inside
    // the loop. A part may be short, which is why only its upper bound is checked.
    for (std::size_t count : {1u, 999u, 4096u, 5000u, 100u}) {
        auto part = reader.next(count);
        EXPECT_LE(part.size(), count);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined.size(), 10000u);  // the last request got the 3904 left
    EXPECT_EQ(joined, whole);
    // Past the end the reader keeps giving empty parts and does not throw.
    EXPECT_TRUE(reader.next(100).empty());
}

TEST(AudioFileDecoder, StreamingReplayMatchesTheDecodedReplay) {
    TempFolder folder;
    AudioFileDecoder::writeWAV(sine(70001, 330, 16000, 0.3f), 16000, folder / "long.wav");
    auto clock = fastClock();
    StreamingFileAudioSource streaming(folder / "long.wav", Track::me, Pacing::asFastAsPossible(),
                                       1600, clock);
    EXPECT_DOUBLE_EQ(streaming.duration(), 70001 / 16000.0);
    FileAudioSource whole(AudioFileDecoder::load(folder / "long.wav"), Track::me,
                          Pacing::asFastAsPossible(), 1600, clock);

    std::vector<double> streamedStarts, wholeStarts;
    const auto streamed = drain(*streaming.chunks(), &streamedStarts);
    EXPECT_EQ(streamed, drain(*whole.chunks(), &wholeStarts));
    EXPECT_EQ(streamedStarts, wholeStarts);
    // 70001 = 43 * 1600 + 1201, so 43 full chunks are followed by a short one that is neither
    // padded nor dropped. It starts at sample 43 * 1600 = 68800.
    ASSERT_EQ(streamed.size(), 44u);
    EXPECT_EQ(streamed.back().size(), 1201u);
    EXPECT_DOUBLE_EQ(streamedStarts.back(), 68800 / 16000.0);

    // Each call replays from the start.
    EXPECT_EQ(drain(*streaming.chunks()), streamed);
}

TEST(AudioFileDecoder, AStreamingSourceWhoseFileVanishedFailsAtItsFirstChunk) {
    TempFolder folder;
    AudioFileDecoder::writeWAV(sine(1600, 330, 16000, 0.3f), 16000, folder / "gone.wav");
    StreamingFileAudioSource source(folder / "gone.wav", Track::me, Pacing::asFastAsPossible(), 160,
                                    fastClock());
    // The file goes after it was measured but before it is opened for replay, so chunks() itself
    // must succeed and leave the error to next().
    fs::remove(folder / "gone.wav");
    auto stream = source.chunks();
    EXPECT_THROW(stream->next(), AudioDecodeError);
    EXPECT_THROW(stream->next(), AudioDecodeError);  // and stays failed
}
