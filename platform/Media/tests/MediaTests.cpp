/*
 * Checks file decoding, resampling, tempo change and library opening against signals whose length,
 * pitch and level are known. Most audio files are made by running the ffmpeg tool, which must be
 * installed; malformed ones are written or altered byte by byte. They all go into one folder per
 * process, so tests need distinct file names unless they mean to overwrite. Tests of seeking and
 * block reading take a sequential decode of the same file as their reference, and signals are
 * measured over their middle, away from edge effects.
 */
#include "Media/AudioFileReader.h"
#include "Media/OpenedLibrary.h"
#include "Media/Resampler.h"
#include "Media/TempoFilter.h"
#include "testing/FloatWAV.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <random>

using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// The folder is made on the first call and its path kept, so no test depends on another having run
// before it.
fs::path workDir() {
    static const fs::path dir = [] {
        auto d = platform::testing::processFolder() / "media";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Encodes one sine per channel (amplitude 0.5, then 0.25, ...) with the
// ffmpeg tool; `extra` picks codec options.
fs::path tone(const std::string& name, int rate, int channels, double seconds, double hz,
              const std::string& extra = "") {
    const fs::path out = workDir() / name;
    std::string expressions;
    for (int ch = 0; ch < channels; ++ch) {
        if (ch) expressions += "|";
        // Bars separate the channels' expressions. Each channel has half the level of the one
        // before, which lets a test notice swapped or mixed channels.
        expressions += std::to_string(0.5 / (1 << ch)) + "*sin(2*PI*" + std::to_string(hz) + "*t)";
    }
    // The -y option overwrites a file of the same name, and -nostdin keeps the tool from reading
    // the test's input.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=" + expressions +
        ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds) + "' " + extra + " '" +
        out.string() + "'";
    // The exception ends the calling test with the command in its message, rather than letting it
    // go on to read a file that was not made.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
    return out;
}

// Frequency from upward zero crossings over the middle of the signal.
double frequencyOf(const std::vector<float>& s, int rate) {
    // A tenth is skipped at each end. For 44100 samples at 44100 Hz that leaves 35280, or 0.8 s,
    // in which a 440 Hz tone crosses upward about 352 times. One crossing more or less moves the
    // result by 1.25 Hz, which the callers' tolerances have to allow for.
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0 && s[i] >= 0);
    return crossings / (static_cast<double>(to - from) / rate);
}

// Over the middle of the signal, past encoder priming and padding.
double rmsOf(const std::vector<float>& s) {
    const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    // The lower bound of 1 avoids a division by zero, so an empty signal has level 0.
    return std::sqrt(sum / std::max<std::size_t>(to - from, 1));
}

// Returns the kind of error that opening `path` throws. ADD_FAILURE does not leave the function,
// so a value is still needed when the file opens; exceptions of other types pass through to the
// test.
MediaError::Kind openFailure(const fs::path& path) {
    try {
        AudioFileReader reader(path);
    } catch (const MediaError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "opened " << path;
    return MediaError::Kind::decodeFailed;
}

}  // namespace

TEST(AudioFileReader, DecodesCommonFormatsAtTheirOwnRate) {
    struct Case {
        std::string name;
        std::string options;
        bool exactLength;
    };
    const std::vector<Case> cases = {
        {"tone.wav", "-c:a pcm_s16le", true},
        {"tone24.wav", "-c:a pcm_s24le", true},
        {"tone.flac", "", true},
        {"tone.m4a", "-c:a aac -b:a 128k", false},
        {"tone.mp3", "-c:a libmp3lame -b:a 128k", false},
        {"tone.ogg", "-c:a libvorbis", false},
    };
    // Lossless formats must give back exactly one second of frames. Lossy coders may add priming
    // and padding, so their length may differ by 3000 frames, about 68 ms.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = tone(c.name, 44100, 2, 1.0, 440, c.options);
        AudioFileReader reader(path);
        EXPECT_EQ(reader.channelCount(), 2);
        EXPECT_EQ(reader.sampleRate(), 44100);
        auto audio = reader.readAll();
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[0].size(), audio[1].size());
        if (c.exactLength) {
            EXPECT_EQ(audio[0].size(), 44100u);
        } else {
            EXPECT_NEAR(static_cast<double>(audio[0].size()), 44100, 3000);
        }
        EXPECT_NEAR(frequencyOf(audio[0], 44100), 440, 3);
        // Lossy joint-stereo coding moves levels by a few percent.
        const double tolerance = c.exactLength ? 0.001 : 0.03;
        // The RMS of a sine is its amplitude over the square root of 2: about 0.354 for the first
        // channel and 0.177 for the second.
        EXPECT_NEAR(rmsOf(audio[0]), 0.5 / std::numbers::sqrt2, tolerance);
        EXPECT_NEAR(rmsOf(audio[1]), 0.25 / std::numbers::sqrt2, tolerance);
        EXPECT_TRUE(reader.atEnd());
        // Reading on after the end is allowed and reports no frames.
        EXPECT_EQ(reader.read(100, audio), 0u);
    }
}

// A mono float WAV file at 8000 Hz, of float or double samples.
template <class Sample>
fs::path floatWAV(const std::string& name, const std::vector<Sample>& samples) {
    const fs::path path = workDir() / name;
    platform::testing::writeFloatWAV<Sample>(path, 8000, {samples});
    return path;
}

TEST(AudioFileReader, AFloatFilesNonNumbersAreSilenceAndItsExtremesBounded) {
    const auto check = [](const fs::path& path) {
        AudioFileReader reader(path);
        const auto audio = reader.readAll();
        ASSERT_EQ(audio.size(), 1u);
        // Compared exactly: NaN and both infinities become 0, finite values are held within a
        // million either way, and ordinary samples stay as they are, even those next to a bad one.
        EXPECT_EQ(audio[0], (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, 1e6f, -1e6f, -0.25f}));
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        SCOPED_TRACE("32-bit");
        check(floatWAV<float>("nan32.wav", {0.5f, static_cast<float>(nan), static_cast<float>(inf),
                                            static_cast<float>(-inf), 3e38f, -3e38f, -0.25f}));
    }
    {
        SCOPED_TRACE("64-bit");
        // 1e300 does not fit a float, whose largest value is about 3.4e38, so this case also
        // covers values that have to be bounded before they are narrowed.
        check(floatWAV<double>("nan64.wav", {0.5, nan, inf, -inf, 1e300, -1e300, -0.25}));
    }
}

TEST(AudioFileReader, ReadsInBlocksOfAtMostTheAskedSize) {
    const auto path = tone("blocks.wav", 16000, 1, 1.0, 300, "-c:a pcm_s16le");
    AudioFileReader whole(path);
    const auto expected = whole.readAll();

    AudioFileReader reader(path);
    ASSERT_TRUE(reader.declaredFrameCount().has_value());
    EXPECT_EQ(*reader.declaredFrameCount(), 16000);
    PlanarAudio collected;
    std::size_t blocks = 0;
    // The loop relies on atEnd() turning true as soon as the last frame has been handed out. The
    // check for more than 0 frames stops the test if a read makes no progress, where the loop
    // would otherwise run forever.
    while (!reader.atEnd()) {
        PlanarAudio block;
        const std::size_t n = reader.read(3000, block);
        ASSERT_LE(n, 3000u);
        ASSERT_GT(n, 0u);
        collected.resize(1);
        collected[0].insert(collected[0].end(), block[0].begin(), block[0].end());
        ++blocks;
    }
    EXPECT_EQ(blocks, 6u);  // five full blocks and a last one of 1000
    // The block size must not change a sample, hence the exact comparison with the file read in
    // one go.
    EXPECT_EQ(collected, expected);
}

TEST(AudioFileReader, ReservesNoMoreThanTheFileCanHold) {
    // 94 bytes of Sun audio whose header claims 2 GB of 8-bit stereo.
    std::string bytes = ".snd";
    // Sun audio headers are big-endian, so the highest byte goes first.
    const auto put = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
    };
    // In order: the offset of the audio, its size in bytes, the encoding, the rate and the channel
    // count. With the four-byte tag these make the 24 bytes of header that the first field states.
    put(24), put(0x7FFFFFFF), put(2), put(8000), put(2);
    bytes.resize(94, '\x10');
    const fs::path path = workDir() / "claims.au";
    std::ofstream(path, std::ios::binary) << bytes;

    AudioFileReader reader(path);
    ASSERT_TRUE(reader.declaredFrameCount().has_value());
    EXPECT_GT(*reader.declaredFrameCount(), 500'000'000);
    // The claimed size would make over a billion stereo frames. The file's own size in bytes is
    // the limit here, a loose one, as a frame takes two bytes.
    EXPECT_LE(reader.reservableFrames(), 94u);
    const auto channels = reader.readAll();
    ASSERT_EQ(channels.size(), 2u);
    // 94 bytes less the 24 of the header leave 70, which is 35 frames of two one-byte samples.
    EXPECT_EQ(channels[0].size(), 35u);

    // An honest file gets room for its declared length.
    const auto honest = tone("honest.wav", 48000, 2, 1.0, 300, "-c:a pcm_u8");
    EXPECT_EQ(AudioFileReader(honest).reservableFrames(), 48000u);
}

// A file whose metadata declares far more than the file holds is read
// without taking the memory it declares: measured in a child process, whose
// peak the parent reads when it ends.
TEST(AudioFileReader, MetadataClaimingGigabytesTakesNoSuchMemory) {
    const auto path = tone("claims-info.wav", 8000, 1, 0.5, 300, "-c:a pcm_s16le");
    std::string list = "LIST";
    const auto put = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(static_cast<char>(v >> shift));
    };
    constexpr std::uint32_t claimed = 0x60000000;  // 1.5 GB of software name
    // The outer size covers the INFO tag, the ISFT tag and the inner size field, four bytes each,
    // plus the claimed text. Only four bytes of that text follow.
    put(claimed + 12), list += "INFOISFT", put(claimed), list += "Orvo";
    // Appended after the audio data, so the samples come first in the file and can still be read
    // whole.
    std::ofstream(path, std::ios::binary | std::ios::app) << list;

    // The peak is kept per process and does not fall again, so a child of its own keeps the other
    // tests' memory use out of the measurement.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            // _exit leaves without running the exit handlers and flushing the output buffers
            // inherited from the parent. The status tells the outcomes apart: 0 for all 4000
            // frames (0.5 s at 8000 Hz), 1 for another count, 2 for an exception.
            _exit(AudioFileReader(path).readAll().at(0).size() == 4000 ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the audio before the metadata was not read whole";
    // Linux gives ru_maxrss in kilobytes, so the limit is 512 MB: above the 256 MB that FFmpeg may
    // allocate at once, with room for the program itself, and well below the 1.5 GB claimed.
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "peak resident kilobytes";
}

TEST(AudioFileReader, SeeksToTheExactFrame) {
    // A sweep, so that every frame differs from its neighbours.
    struct Case {
        const char* name;
        const char* options;
        float tolerance;
    };
    const Case cases[] = {
        {"seek.wav", "-c:a pcm_s16le", 0.0f},
        // The decoder's noise substitution draws from a generator a seek
        // does not reset: far below a frame's misplacement (about 0.5 here).
        {"seek.m4a", "-c:a aac -b:a 96k", 5e-3f},
        {"seek.flac", "-c:a flac", 0.0f},
    };
    for (const auto& c : cases) {
        const fs::path out = workDir() / c.name;
        // The pitch rises from 200 Hz at the start to 1160 Hz after 12 s, as the phase (200+40t)t
        // grows at 200+80t. A steady tone would repeat, and a seek that missed by a whole period
        // would go unnoticed.
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "'aevalsrc=0.5*sin(2*PI*(200+40*t)*t):s=16000:d=12' " +
            std::string(c.options) + " '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        AudioFileReader sequential(out);
        const auto all = sequential.readAll()[0];
        ASSERT_GT(all.size(), 190000u) << c.name;

        AudioFileReader reader(out);
        EXPECT_EQ(reader.decodedFrameCount(), static_cast<std::int64_t>(all.size())) << c.name;
        // The targets jump back as well as forward. The positive ones are not multiples of 1024,
        // the usual AAC frame length, so a seek must land inside a packet: 160003 is 259 samples
        // past such a boundary. A negative target counts as 0.
        for (const std::int64_t target : {std::int64_t{160003}, std::int64_t{0}, std::int64_t{5000},
                                          std::int64_t{95999}, std::int64_t{-20}}) {
            reader.seek(target);
            const auto at = std::max<std::int64_t>(target, 0);
            EXPECT_EQ(reader.position(), at) << c.name << " " << target;
            PlanarAudio block;
            ASSERT_EQ(reader.read(512, block), 512u);
            EXPECT_EQ(reader.position(), at + 512);
            float worst = 0;
            for (std::size_t i = 0; i < 512; ++i) {
                worst =
                    std::max(worst, std::abs(block[0][i] - all[static_cast<std::size_t>(at) + i]));
            }
            EXPECT_LE(worst, c.tolerance) << c.name << " " << target;
        }
        // A target past the end stops at the end, and the position is then the decoded length, not
        // the number asked for.
        reader.seek(static_cast<std::int64_t>(all.size()) + 1000);  // past the end
        EXPECT_TRUE(reader.atEnd());
        EXPECT_EQ(reader.position(), static_cast<std::int64_t>(all.size())) << c.name;
    }
}

// An M4A recording whose samples were overwritten with random bytes from
// `from` to `to` (fractions of its audio data), its header and index kept.
fs::path damagedCopy(const fs::path& source, const std::string& name, double from, double to) {
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // When the tag is not found, npos + 4 wraps around to 3, which the test for less than 4 below
    // catches.
    const std::size_t data = bytes.find("mdat") + 4;
    const std::size_t index = bytes.find("moov");
    if (data < 4 || index == std::string::npos || index < data) {
        throw std::runtime_error("no audio data before the index in " + source.string());
    }
    // The four bytes before the index's tag hold its size. They are left out of the audio data, so
    // the damage cannot reach them.
    const std::size_t length = index - 4 - data;
    // The fixed seed damages the same bytes with the same values on every run.
    std::mt19937 random(7);
    for (auto at = data + static_cast<std::size_t>(from * length);
         at < data + static_cast<std::size_t>(to * length); ++at) {
        bytes[at] = static_cast<char>(random());
    }
    const fs::path out = workDir() / name;
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
}

TEST(AudioFileReader, DamagedPacketsReadAsSilenceAndTheRestKeepsItsTime) {
    const auto clean = tone("intact.m4a", 16000, 1, 6.0, 440, "-c:a aac -b:a 64k");
    const auto expected = AudioFileReader(clean).readAll()[0];
    ASSERT_GT(expected.size(), 95000u);
    // The second quarter of the data is roughly 1.5 s to 3 s of the recording, or samples 24000 to
    // 48000. The ranges compared below keep clear of those edges, since bytes and time match only
    // approximately.
    const auto path = damagedCopy(clean, "damaged.m4a", 0.25, 0.5);

    AudioFileReader reader(path);
    const auto audio = reader.readAll();
    ASSERT_EQ(audio.size(), 1u);
    const auto& samples = audio[0];
    // Equal lengths show that damaged packets were replaced and not dropped; otherwise all that
    // follows them would move forward in time.
    ASSERT_EQ(samples.size(), expected.size());
    // Before the damage and a second after it, the tone as it was recorded.
    const auto worstBetween = [&](std::size_t from, std::size_t to) {
        float worst = 0;
        for (std::size_t i = from; i < to; ++i) {
            worst = std::max(worst, std::abs(samples[i] - expected[i]));
        }
        return worst;
    };
    EXPECT_LE(worstBetween(0, 16000), 5e-3f);
    EXPECT_LE(worstBetween(samples.size() - 32000, samples.size()), 5e-3f);
    // The middle of the damaged stretch is silence in its place.
    const std::vector<float> middle(samples.begin() + 35000, samples.begin() + 40000);
    EXPECT_EQ(middle, std::vector<float>(middle.size(), 0.0f));

    AudioFileReader counted(path);
    EXPECT_EQ(counted.decodedFrameCount(), static_cast<std::int64_t>(samples.size()));
    // The first target lies in the silent stretch and the second after it, so seeking must count
    // the damaged packets just as sequential reading does.
    for (const std::int64_t target : {std::int64_t{37000}, std::int64_t{80000}}) {
        counted.seek(target);
        EXPECT_EQ(counted.position(), target);
        PlanarAudio block;
        ASSERT_EQ(counted.read(512, block), 512u) << target;
        for (std::size_t i = 0; i < 512; ++i) {
            ASSERT_NEAR(block[0][i], samples[static_cast<std::size_t>(target) + i], 5e-3f)
                << target << " " << i;
        }
    }
}

TEST(AudioFileReader, AFileOfDamagedPacketsOnlyHasNoAudio) {
    const auto clean = tone("lost.m4a", 16000, 1, 6.0, 440, "-c:a aac -b:a 64k");
    const auto path = damagedCopy(clean, "lost-damaged.m4a", 0.0, 1.0);
    // Its index still declares six seconds.
    ASSERT_GT(AudioFileReader(path).declaredFrameCount().value_or(0), 90000);
    // The channel itself is still there, which is why index 0 can be used, but it holds no
    // samples.
    EXPECT_EQ(AudioFileReader(path).readAll()[0].size(), 0u);
    EXPECT_EQ(AudioFileReader(path).decodedFrameCount(), 0);
}

TEST(AudioFileReader, RefusesLocationsThatAreNotLocalAudioFiles) {
    using K = MediaError::Kind;
    const auto text = workDir() / "notes.wav";
    std::ofstream(text) << "these are meeting notes, not audio\n";
    const auto playlist = workDir() / "list.m3u8";
    const auto target = tone("target.wav", 16000, 1, 0.1, 300, "-c:a pcm_s16le");
    // The playlist, like the concat list below, names a real audio file that can be read. A
    // refusal is therefore due to the list itself and not to a missing target.
    std::ofstream(playlist) << "#EXTM3U\n#EXTINF:1,\n" << target.string() << "\n";
    const auto concat = workDir() / "list.ffconcat";
    std::ofstream(concat) << "ffconcat version 1.0\nfile '" << target.string() << "'\n";

    struct Case {
        fs::path path;
        K kind;
    };
    // Names with a scheme and the empty name are refused as not local, a missing file and a folder
    // as impossible to open, and readable files of other content as not audio.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9/a.wav", K::notALocalFile},
        {"concat:" + target.string() + "|" + target.string(), K::notALocalFile},
        {"file:" + target.string(), K::notALocalFile},
        {"", K::notALocalFile},
        {workDir() / "missing.wav", K::cannotOpen},
        {workDir(), K::cannotOpen},
        {text, K::notAudio},
        {playlist, K::notAudio},
        {concat, K::notAudio},
    };
    for (const auto& c : cases) EXPECT_EQ(openFailure(c.path), c.kind) << c.path;
    EXPECT_TRUE(looksLikeUrl("https://x"));
    // A colon alone does not make a URL: here it comes after a slash, within a file name.
    EXPECT_FALSE(looksLikeUrl("/tmp/a:b.wav"));
    EXPECT_FALSE(looksLikeUrl("relative/a.wav"));
}

TEST(Resampler, ConvertsLengthAndKeepsFrequency) {
    std::vector<float> tone48(48000);
    for (std::size_t i = 0; i < tone48.size(); ++i) {
        tone48[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    }
    for (auto quality : {ResamplerQuality::high, ResamplerQuality::veryHigh}) {
        // Going from 48000 to 16000 Hz keeps one frame in three. The 1000 Hz tone is far below the
        // new limit of 8000 Hz, so its pitch and level must survive.
        auto out = Resampler::convert(tone48, 48000, 16000, 1, quality);
        EXPECT_NEAR(static_cast<double>(out.size()), 16000, 2);
        EXPECT_NEAR(frequencyOf(out, 16000), 1000, 2);
        EXPECT_NEAR(rmsOf(out), 0.5 / std::numbers::sqrt2, 0.01);
    }
}

TEST(Resampler, PushedBlocksMatchOneShotConversion) {
    std::vector<float> input(44100);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
    }
    const auto whole = Resampler::convert(input, 44100, 16000, 1);
    Resampler streaming(44100, 16000, 1);
    std::vector<float> pushed;
    for (std::size_t at = 0; at < input.size(); at += 1024) {
        // 44100 samples are 43 blocks of 1024 and a last one of 68, so a short block is covered as
        // well.
        const std::size_t n = std::min<std::size_t>(1024, input.size() - at);
        streaming.process(std::span<const float>(input).subspan(at, n), pushed);
    }
    // Without the flush the frames still inside the filter would be missing and the lengths would
    // differ.
    streaming.flush(pushed);
    ASSERT_EQ(pushed.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(pushed[i], whole[i], 1e-5) << i;
}

TEST(Resampler, OutputIsAlignedWithItsInput) {
    // A click at 0.5 s stays at 0.5 s: the filter's delay is compensated.
    std::vector<float> input(48000, 0.0f);
    input[24000] = 1.0f;
    const auto out = Resampler::convert(input, 48000, 16000, 1);
    // Input frame 24000 at 48000 Hz is output frame 8000 at 16000 Hz. An uncompensated delay would
    // move the peak to a later frame.
    const auto peak = std::max_element(out.begin(), out.end()) - out.begin();
    EXPECT_NEAR(static_cast<double>(peak), 8000, 1);
}

TEST(Resampler, PullModeAsksForBoundedBlocksAndPassesSourceFailures) {
    std::vector<float> block(4000, 0.25f);
    int calls = 0;
    std::size_t largestAsk = 0;
    Resampler resampler(48000, 16000, 1);
    auto source = [&](std::size_t maxFrames) -> std::span<const float> {
        largestAsk = std::max(largestAsk, maxFrames);
        // After six blocks every further call returns an empty span, the sign for the end of the
        // input, however often the source is asked.
        if (calls++ >= 6) return {};
        return std::span<const float>(block).first(std::min(maxFrames, block.size()));
    };
    std::vector<float> out;
    std::size_t total = 0;
    for (;;) {
        const std::size_t n = resampler.pull(source, 1600, out);
        total += n;
        // A count below the capacity is the only sign of the end. If exactly 8000 frames come out,
        // five pulls are full and a sixth returns 0.
        if (n < 1600) break;
    }
    EXPECT_GT(largestAsk, 0u);
    EXPECT_EQ(out.size(), total);
    // Six blocks of 4000 frames at a third of the rate. This counts whole blocks, so it holds only
    // if the resampler asks for at least 4000 frames each time.
    EXPECT_NEAR(static_cast<double>(total), 6 * 4000 / 3.0, 2);

    Resampler failing(48000, 16000, 1);
    // The source runs inside a callback from the C library, yet its exception must reach the
    // caller of pull() with its type kept.
    auto broken = [](std::size_t) -> std::span<const float> { throw std::runtime_error("disk"); };
    std::vector<float> none;
    EXPECT_THROW(failing.pull(broken, 100, none), std::runtime_error);
}

TEST(Resampler, RefusesImpossibleSettings) {
    EXPECT_THROW(Resampler(0, 16000, 1), MediaError);
    EXPECT_THROW(Resampler(48000, -1, 1), MediaError);
    EXPECT_THROW(Resampler(48000, 16000, 0), MediaError);
    // NaN is neither above nor below zero, so a plain test for rates of zero or less would let it
    // through.
    EXPECT_THROW(Resampler(NAN, 16000, 1), MediaError);
}

TEST(OpenedLibrary, AMissingLibraryOrFunctionIsAMediaErrorNamingIt) {
    try {
        const OpenedLibrary none("libnot-a-library-of-this-system.so.0",
                                 MediaError::Kind::cannotOpen);
        // FAIL returns from the test and does not throw, so the handler below cannot hide it.
        FAIL() << "opened";
    } catch (const MediaError& error) {
        EXPECT_EQ(error.kind(), MediaError::Kind::cannotOpen);
        EXPECT_NE(error.detail().find("libnot-a-library-of-this-system.so.0 could not be opened"),
                  std::string::npos)
            << error.detail();
    }
    // The C library is present in any glibc program, which makes it a handy real library for
    // looking up a function that exists and one that does not.
    const OpenedLibrary libc("libc.so.6", MediaError::Kind::decodeFailed);
    // The pointer's type has to match strlen's signature, as the call goes through it unchecked.
    std::size_t (*length)(const char*) = nullptr;
    libc.resolve("strlen", length);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("media"), 5u);
    try {
        void (*none)() = nullptr;
        libc.resolve("not_a_function_of_libc", none);
        FAIL() << "found";
    } catch (const MediaError& error) {
        // A missing function is reported with the kind given when the library was opened, here
        // decodeFailed.
        EXPECT_EQ(error.kind(), MediaError::Kind::decodeFailed);
        EXPECT_EQ(error.detail(), "libc.so.6 has no function not_a_function_of_libc");
    }
}

// A table whose opening fails is opened again on the next call; once made,
// the same table serves every later call.
struct FlakyTable {
    // Tells which opening made the table.
    int serial = 0;
};
// A global because the opening function is a template argument of openedOnce and cannot carry
// state of its own. It lasts for the process, so the counts expected below are those of the test's
// first run.
int flakyOpenings = 0;
FlakyTable openFlakyTable() {
    if (++flakyOpenings == 1) throw MediaError(MediaError::Kind::cannotOpen, {}, "not yet");
    return FlakyTable{flakyOpenings};
}

TEST(OpenedLibrary, AFailedOpeningIsTriedAgainAndASuccessKept) {
    using platform::modules::openedOnce;
    // The extra parentheses keep the macro from taking the comma between the template arguments as
    // a separator of its own.
    EXPECT_THROW((openedOnce<FlakyTable, openFlakyTable>()), MediaError);
    const FlakyTable& first = openedOnce<FlakyTable, openFlakyTable>();
    // The first opening threw and left no table behind, so the second one made it. The count is
    // still 2 at the end, which shows that the last call opened nothing.
    EXPECT_EQ(first.serial, 2);
    EXPECT_EQ((&openedOnce<FlakyTable, openFlakyTable>()), &first);
    EXPECT_EQ(flakyOpenings, 2);
}

TEST(TempoFilter, ChangesLengthAndKeepsThePitch) {
    std::vector<float> input(96000);  // 2 s of 440 Hz at 48 kHz
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
    // The expected lengths are 48000, 64000, 76800 and 128000 samples. The tempo below 1 checks
    // that slowing down works too.
    for (const double tempo : {2.0, 1.5, 1.25, 0.75}) {
        TempoFilter filter(48000, tempo);
        std::vector<float> out;
        for (std::size_t at = 0; at < input.size(); at += 4800) {
            // 96000 samples divide into exactly 20 blocks of 4800, so the subspan never reaches
            // past the input.
            filter.process(std::span<const float>(input).subspan(at, 4800), out);
        }
        filter.flush(out);
        EXPECT_NEAR(static_cast<double>(out.size()), 96000 / tempo, 2400) << tempo;
        // Plain resampling would fail here: at tempo 2 it would turn the 440 Hz tone into one of
        // 880 Hz.
        EXPECT_NEAR(frequencyOf(out, 48000), 440, 4) << tempo;
        EXPECT_NEAR(rmsOf(out), 0.5 / std::numbers::sqrt2, 0.05) << tempo;
    }
    EXPECT_THROW(TempoFilter(48000, 0.25), MediaError);
    EXPECT_THROW(TempoFilter(0, 1.0), MediaError);
}
