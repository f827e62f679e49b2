/*
 * Checks how a recorded file is cut into timed chunks of samples, both when its rate is kept and
 * when it is converted. Each test makes a short audio file with ffmpeg, opens a stream on it with
 * a target rate and chunk length, and pulls chunks through an iterator until it returns nothing.
 * Chunk sizes, positions and the final flag are then compared with values worked out from duration
 * times rate. Configuration and file errors, cancellation and a converter that stalls are checked
 * at the call to next that raises them.
 */
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioFileStream.h"
#include "AudioCommon/AudioLoadError.h"
#include "AudioFixtures.h"
#include "Media/MediaError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace AudioCommon;
namespace fs = std::filesystem;

namespace {

// Conversion quality is fixed at standard, so a test varies only the rate, the chunk length in
// seconds and the channels.
AudioFileStreamOptions options(std::int64_t rate, double chunk,
                               AudioChannelSelection selection = AudioChannelSelection::mixAll()) {
    return {rate, chunk, std::move(selection), ResampleQuality::standard};
}

std::vector<CapturedAudioChunk> drain(AudioFileStream::Iterator iterator) {
    std::vector<CapturedAudioChunk> chunks;
    while (auto chunk = iterator.next()) {
        chunks.push_back(std::move(*chunk));
        // Turns a stream that keeps yielding chunks into a test failure instead of a loop that
        // eats memory. The largest stream drained here has 160 chunks, far below the limit.
        if (chunks.size() > 100000) throw std::runtime_error("stream does not end");
    }
    return chunks;
}

std::string firstError(const AudioFileStream& stream) {
    // Kept outside the try block: creating the iterator must not throw, even for a bad
    // configuration, so an error raised here fails the test.
    auto iterator = stream.makeIterator();
    std::string text = "no error";
    try {
        // If this call succeeds, the text stays "no error" and the caller's comparison fails.
        // Exceptions not derived from platform::Error pass through to the test.
        iterator.next();
    } catch (const platform::Error& error) {
        text = error.userDescription();
    }
    // The error is consumed: the stream is over afterwards.
    EXPECT_FALSE(iterator.next().has_value());
    return text;
}

const fs::path& tone16k() {
    // The static local runs ffmpeg once, on first use, and the returned reference stays valid for
    // later tests. One second at 16000 Hz gives 16000 samples, the number the chunk counts below
    // build on.
    static const fs::path path = fixtures::encode(fixtures::dir("stream") / "tone16k.wav", 16000,
                                                  1.0, {fixtures::sine(0.5, 500)});
    return path;
}

// A converter that never produces output and never ends.
class StuckConverter : public ChunkConverter {
  public:
    // The counter belongs to the test, because the converter is handed over in a unique_ptr and
    // its count must still be readable afterwards. It has to outlive the converter.
    explicit StuckConverter(int& calls) : calls_(calls) {}
    Result convert(std::size_t, const Source& source) override {
        ++calls_;
        // Takes input but drops it, so the source advances while the empty result reports neither
        // output nor an end.
        source(16);
        return {};
    }

  private:
    int& calls_;
};

}  // namespace

TEST(AudioFileStream, PassesThroughAtTheFileRateInReadSizedChunks) {
    auto chunks = drain(AudioFileLoader::stream(tone16k(), options(16000, 0.5)).makeIterator());
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].samples.size(), 8000u);
    EXPECT_EQ(chunks[1].samples.size(), 8000u);
    EXPECT_EQ(chunks[0].frameIndex, 0);
    EXPECT_EQ(chunks[1].frameIndex, 8000);
    EXPECT_FALSE(chunks[0].isFinal);
    // The file fills exactly two chunks of 8000, so the last full chunk must carry the flag
    // itself, with no empty chunk after it.
    EXPECT_TRUE(chunks[1].isFinal);
    for (const auto& c : chunks) {
        EXPECT_EQ(c.sampleRate, 16000);
        EXPECT_FALSE(c.hostTime.has_value());
    }
    std::vector<float> joined = chunks[0].samples;
    joined.insert(joined.end(), chunks[1].samples.begin(), chunks[1].samples.end());
    // Exact float equality is reasonable here because neither path has to change the rate.
    EXPECT_EQ(joined, AudioFileLoader::load(tone16k(), 16000));

    AudioFileChunkReader reader(tone16k(), options(16000, 0.5));
    EXPECT_FALSE(reader.converts());
}

TEST(AudioFileStream, ConvertsIntoFullChunksUntilTheLast) {
    // The empty codec options drop the default PCM codec, leaving ffmpeg to choose one from the
    // .flac extension.
    const auto path = fixtures::encode(fixtures::dir("stream") / "tone44k.flac", 44100, 3.3,
                                       {fixtures::sine(0.5, 440), fixtures::sine(0.5, 440)}, "");
    AudioFileChunkReader reader(path, options(16000, 1.0));
    EXPECT_TRUE(reader.converts());
    // One second is 44100 frames on the file's side and 16000 on the output side, so a read and a
    // chunk differ in size.
    EXPECT_EQ(reader.sourceFramesPerRead(), 44100u);
    EXPECT_EQ(reader.targetFramesPerChunk(), 16000u);

    auto chunks = drain(AudioFileLoader::stream(path, options(16000, 1.0)).makeIterator());
    // 3.3 s at 16000 Hz is about 52800 samples: three full chunks of 16000 and a last one of about
    // 4800.
    ASSERT_EQ(chunks.size(), 4u);
    std::int64_t position = 0;
    std::vector<float> joined;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].frameIndex, position);
        EXPECT_EQ(chunks[i].isFinal, i + 1 == chunks.size());
        EXPECT_EQ(chunks[i].sampleRate, 16000);
        if (i + 1 < chunks.size()) {
            EXPECT_EQ(chunks[i].samples.size(), 16000u);
        }
        position += static_cast<std::int64_t>(chunks[i].samples.size());
        joined.insert(joined.end(), chunks[i].samples.begin(), chunks[i].samples.end());
    }
    // The converter may round the total length by a sample or two. This sum is also the only check
    // on the size of the last chunk.
    EXPECT_NEAR(static_cast<double>(position), 3.3 * 16000, 2);
    EXPECT_NEAR(fixtures::frequencyOf(joined, 16000), 440, 2);
    // A sine of amplitude 0.5 has an RMS of about 0.354. Both channels carry the same tone, so
    // mixing must average them; a plain sum would give about 0.707.
    EXPECT_NEAR(fixtures::rmsOf(joined), 0.5 / std::numbers::sqrt2, 0.01);
}

TEST(AudioFileStream, TinyChunksHoldOneSample) {
    const auto path =
        fixtures::encode(fixtures::dir("stream") / "short.wav", 16000, 0.01, {"0.25"});
    // 0.00001 s at 16000 Hz is 0.16 of a frame, which has to be raised to one frame. The 0.01 s
    // file then gives 160 chunks.
    auto chunks = drain(AudioFileLoader::stream(path, options(16000, 0.00001)).makeIterator());
    ASSERT_EQ(chunks.size(), 160u);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        ASSERT_EQ(chunks[i].samples.size(), 1u);
        ASSERT_EQ(chunks[i].frameIndex, static_cast<std::int64_t>(i));
    }
    EXPECT_TRUE(chunks.back().isFinal);
}

TEST(AudioFileStream, ConfigurationAndFileErrorsComeFromTheFirstNext) {
    struct Case {
        AudioFileStreamOptions options;
        fs::path path;
        std::string error;
    };
    const auto stereo =
        fixtures::encode(fixtures::dir("stream") / "stereo.wav", 16000, 0.1, {"0.1", "0.2"});
    // A duration of 300000 s at 16000 Hz asks for 4.8 billion frames in one chunk, more than 32
    // bits can count. Channel 3 is out of range for two channels whether counting starts at 0 or
    // 1.
    const std::vector<Case> cases = {
        {options(16000, 0), tone16k(),
         "Invalid audio stream configuration: Chunk duration must be positive and finite"},
        {options(16000, -1), tone16k(),
         "Invalid audio stream configuration: Chunk duration must be positive and finite"},
        {options(16000, INFINITY), tone16k(),
         "Invalid audio stream configuration: Chunk duration must be positive and finite"},
        {options(16000, NAN), tone16k(),
         "Invalid audio stream configuration: Chunk duration must be positive and finite"},
        {options(0, 1), tone16k(),
         "Invalid audio stream configuration: Target sample rate must be positive"},
        {options(16000, 300000), tone16k(),
         "Invalid audio stream configuration: Chunk duration is too large"},
        {options(16000, 1, AudioChannelSelection::select({3})), stereo,
         "Invalid audio channel selection [3]; file has 2 channel(s)"},
        {options(16000, 1), fixtures::dir("stream") / "missing.wav",
         platform::media::MediaError(platform::media::MediaError::Kind::cannotOpen, {}, "")
             .userDescription()},
    };
    for (const auto& c : cases) EXPECT_EQ(firstError(AudioFileStream(c.path, c.options)), c.error);
}

TEST(AudioFileStream, EmptyFilesYieldNoChunks) {
    const auto path = fixtures::dir("stream") / "empty.wav";
    fixtures::encode(path, 16000, 0.0, {"0"});
    // The first stream keeps the file's rate and the second converts to 8000 Hz, so both paths
    // must end without even an empty final chunk.
    EXPECT_TRUE(drain(AudioFileStream(path, options(16000, 1)).makeIterator()).empty());
    EXPECT_TRUE(drain(AudioFileStream(path, options(8000, 1)).makeIterator()).empty());
}

TEST(AudioFileStream, IteratorsAreIndependentAndCancellable) {
    const AudioFileStream stream(tone16k(), options(8000, 0.3));
    // Draining one iterator must not move the other: both start at the beginning of the file and
    // give equal chunks, the first holding 0.3 × 8000 = 2400 samples.
    const auto a = drain(stream.makeIterator());
    const auto b = drain(stream.makeIterator());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.front().samples.size(), 2400u);

    std::stop_source stop;
    auto iterator = stream.makeIterator();
    ASSERT_TRUE(iterator.next(stop.get_token()).has_value());
    // Only 2400 of about 8000 samples have been delivered, so the stream still has data and the
    // next call must throw rather than report a normal end.
    stop.request_stop();
    EXPECT_THROW(iterator.next(stop.get_token()), platform::CancellationError);
}

TEST(AudioFileStream, AConverterWithoutProgressFailsAfterThreeCalls) {
    int calls = 0;
    const AudioFileStream stream(
        tone16k(), options(8000, 0.5),
        [&](double, double, ResampleQuality) { return std::make_unique<StuckConverter>(calls); });
    auto iterator = stream.makeIterator();
    try {
        iterator.next();
        ADD_FAILURE() << "expected a conversion failure";
    } catch (const AudioLoadError& error) {
        EXPECT_EQ(error.userDescription(),
                  "Audio conversion failed: Sample-rate converter made no progress");
    }
    // Pins the retry limit: the stream gives up on the third call without output, so a converter
    // may come back empty twice before that.
    EXPECT_EQ(calls, 3);
}
