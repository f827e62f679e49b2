/*
 * Checks the audio loader, the WAV reader, the resampler and the WAV writer against inputs whose
 * results can be worked out by hand. Encoded fixtures, generated sines and WAV bytes assembled by
 * riff, fmtChunk and pcm go in; sample counts, values and error texts are compared. Most tests
 * share the "loader" folder, so each uses file names of its own there.
 */
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioLoadError.h"
#include "AudioCommon/WAVWriter.h"
#include "AudioFixtures.h"
#include "Files/Files.h"
#include "Log/Log.h"
#include "Media/MediaError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

using namespace AudioCommon;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Turns a failure into text that can be compared. A call that does not throw yields "no error",
// which then shows up as a mismatch, while an exception not derived from platform::Error passes
// through and fails the test.
std::string loadFailure(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::Error& error) {
        return error.userDescription();
    }
    return "no error";
}

// Despite the name this is a sine of amplitude 0.5 that starts at zero. The product begins with a
// double, so i / rate is never an integer division.
std::vector<float> ramp(std::size_t n, double hz, double rate) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    }
    return s;
}

// Builds a RIFF/WAVE file from chunks (id, body); odd bodies get a pad byte.
Bytes riff(const std::vector<std::pair<std::string, Bytes>>& chunks) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const auto& [id, data] : chunks) {
        body.insert(body.end(), id.begin(), id.end());
        // The chunk size leaves out the pad byte added below, so a reader has to round an odd size
        // up by itself to find the next chunk.
        const auto n = static_cast<std::uint32_t>(data.size());
        for (int s = 0; s < 32; s += 8) body.push_back(static_cast<std::uint8_t>(n >> s));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() % 2) body.push_back(0);
    }
    Bytes out{'R', 'I', 'F', 'F'};
    // The outer size covers "WAVE", the chunk headers, the bodies and the pad bytes, but not
    // "RIFF" and the size field itself. One 16-bit sample after a 16-byte fmt gives 4 + 24 + 10 =
    // 38, in a file of 46 bytes.
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(n >> s));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes fmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               std::size_t size = 16) {
    Bytes f;
    auto p16 = [&](std::uint16_t v) { f.push_back(v & 0xFF), f.push_back(v >> 8); };
    auto p32 = [&](std::uint32_t v) { p16(v & 0xFFFF), p16(v >> 16); };
    // The fields stand in the order the format sets: tag, channels, rate, bytes per second, then
    // bytes per frame and bits. Unsigned arithmetic lets an oversized byte rate wrap.
    p16(tag), p16(channels), p32(rate), p32(rate * channels * bits / 8);
    // With 65535 channels of 16 bits a frame is 131070 bytes, which the 16-bit field stores as
    // 65534. The widest case in the channel test therefore passes only if the reader does not take
    // its frame size from this field.
    p16(static_cast<std::uint16_t>(channels * bits / 8)), p16(bits);
    // Cuts or zero-fills the body: 14 loses the bits field, 18 adds an empty extension size, and
    // 40 leaves an extensible header whose sub-format is all zeros.
    f.resize(size, 0);
    return f;
}

// Low byte first, as WAV stores samples: 16384 becomes 0x00 0x40.
Bytes pcm(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (auto s : samples) {
        b.push_back(static_cast<std::uint8_t>(s & 0xFF));
        b.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return b;
}

// Without a selection the channels are mixed, so tests that check a single channel's values must
// name it.
WAVContents parse(const Bytes& bytes,
                  AudioChannelSelection selection = AudioChannelSelection::mixAll()) {
    return AudioFileLoader::parseWAV(bytes, selection);
}

}  // namespace

TEST(AudioFileLoader, LoadsEveryFormatToMonoAtTheTargetRate) {
    const auto d = fixtures::dir("loader");
    struct Case {
        std::string name;
        std::string options;
    };
    for (const auto& c : std::vector<Case>{{"t.wav", "-c:a pcm_s16le"},
                                           {"t.flac", ""},
                                           {"t.m4a", "-c:a aac -b:a 160k"},
                                           {"t.mp3", "-c:a libmp3lame -b:a 160k"}}) {
        SCOPED_TRACE(c.name);
        // Both channels carry the same sine, so mixing to mono keeps its level and the checks
        // below hold for either channel count.
        const auto path =
            fixtures::encode(d / c.name, 44100, 1.0,
                             {fixtures::sine(0.5, 440), fixtures::sine(0.5, 440)}, c.options);
        const auto native = AudioFileLoader::load(path, 44100);
        const auto mono = AudioFileLoader::load(path, 16000);
        // The expected length comes from the decoded length at 44100 Hz and not from the nominal
        // second, since a lossy codec may add or drop samples. Exactly 44100 decoded samples would
        // give 16000.
        const auto expected = std::llround(native.size() * 16000.0 / 44100.0);
        EXPECT_EQ(static_cast<std::int64_t>(mono.size()), expected);
        EXPECT_NEAR(fixtures::frequencyOf(mono, 16000), 440, 3);
        // A sine of amplitude 0.5 has an RMS of about 0.354; the tolerance leaves room for the
        // lossy formats.
        EXPECT_NEAR(fixtures::rmsOf(mono), 0.5 / std::numbers::sqrt2, 0.03);
        // The quality setting may change sample values but not the length.
        const auto mastered = AudioFileLoader::load(path, 16000, ResampleQuality::mastering);
        EXPECT_EQ(mastered.size(), mono.size());
    }
}

TEST(AudioFileLoader, ChannelSelectionMixesAsSpecified) {
    // Constant channels make each mix a single known value: (0.5 - 0.25) / 2 = 0.125.
    const auto path =
        fixtures::encode(fixtures::dir("loader") / "two.wav", 16000, 0.5, {"0.5", "-0.25"});
    struct Case {
        AudioChannelSelection selection;
        float value;
    };
    // The selection with a repeated 1 tells whether duplicates are dropped: counted twice, channel
    // 1 would give (-0.25 - 0.25 + 0.5) / 3 = 0 and not 0.125.
    const std::vector<Case> cases = {
        {AudioChannelSelection::mixAll(), 0.125f},
        {AudioChannelSelection::first(), 0.5f},
        {AudioChannelSelection::select({1}), -0.25f},
        {AudioChannelSelection::select({1, 1, 0}), 0.125f},
    };
    for (const auto& c : cases) {
        // The general loader and the WAV reader must agree on every selection. Half a second at
        // 16000 Hz is 8000 samples, and the one compared lies in the middle.
        for (auto samples :
             {AudioFileLoader::load(path, 16000, ResampleQuality::standard, c.selection),
              AudioFileLoader::loadWAV(path, c.selection).samples}) {
            ASSERT_EQ(samples.size(), 8000u);
            EXPECT_NEAR(samples[4000], c.value, 1e-4);
        }
    }
    EXPECT_EQ(loadFailure([&] {
                  AudioFileLoader::load(path, 16000, ResampleQuality::standard,
                                        AudioChannelSelection::select({2}));
              }),
              "Invalid audio channel selection [2]; file has 2 channel(s)");
    // An empty selection is an error and does not mean all channels.
    EXPECT_EQ(
        loadFailure([&] { AudioFileLoader::loadWAV(path, AudioChannelSelection::select({})); }),
        "Invalid audio channel selection []; file has 2 channel(s)");
    EXPECT_EQ(loadFailure([&] {
                  // The message shows the selection as the caller gave it, with its repeats.
                  AudioFileLoader::loadWAV(path, AudioChannelSelection::select({0, -1, -1}));
              }),
              "Invalid audio channel selection [0, -1, -1]; file has 2 channel(s)");
    // Repeats go and the order of first appearance stays.
    EXPECT_EQ(resolveChannels(AudioChannelSelection::select({1, 1, 0}), 2),
              (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(loadFailure([] { resolveChannels(AudioChannelSelection::mixAll(), 0); }),
              "Invalid audio channel selection []; file has 0 channel(s)");

    // The most channels a WAV header can name, each with a repeat.
    const auto all = resolveChannels(AudioChannelSelection::mixAll(), 65535);
    ASSERT_EQ(all.size(), 65535u);
    EXPECT_EQ(all.back(), 65534);
    // Lists every channel downwards and then upwards, so the second half consists of repeats alone
    // and the result must equal the first half. With 131070 entries, a search through the kept
    // channels for each entry would be very slow.
    std::vector<std::int64_t> twice(all.rbegin(), all.rend());
    twice.insert(twice.end(), all.begin(), all.end());
    const auto reversed = resolveChannels(AudioChannelSelection::select(twice), 65535);
    EXPECT_EQ(reversed, std::vector<std::int64_t>(all.rbegin(), all.rend()));
    // One frame of 65535 equal samples: 16384 / 32768 is 0.5, and so is the mean. A sum not
    // divided by the channel count would be far off.
    const auto wide = parse(riff({{"fmt ", fmtChunk(1, 65535, 16000, 16)},
                                  {"data", pcm(std::vector<std::int16_t>(65535, 16384))}}));
    ASSERT_EQ(wide.samples.size(), 1u);
    EXPECT_NEAR(wide.samples[0], 0.5f, 1e-4);
}

TEST(AudioFileLoader, LoadStereoGivesLeftAndRight) {
    const auto d = fixtures::dir("loader");
    const auto mono = fixtures::encode(d / "mono.wav", 16000, 0.25, {"0.5"});
    const auto quad = fixtures::encode(d / "quad.wav", 16000, 0.25, {"0.1", "0.2", "0.3", "0.4"});
    // A mono file still yields two channels, each a copy of the one it has.
    const auto m = AudioFileLoader::loadStereo(mono, 16000);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], m[1]);
    EXPECT_EQ(m[0].size(), 4000u);
    // Of four channels the first two are taken unmixed, as 0.1 and 0.2 show. A quarter second at
    // 8000 Hz is 2000 samples; sample 1000 is far from the ends, where the rate change could
    // disturb a constant signal.
    const auto q = AudioFileLoader::loadStereo(quad, 8000);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].size(), 2000u);
    EXPECT_NEAR(q[0][1000], 0.1f, 1e-3);
    EXPECT_NEAR(q[1][1000], 0.2f, 1e-3);
}

TEST(AudioFileLoader, RefusesRatesThatWouldMakeASmallFileHuge) {
    // 4 KB of 8-bit samples claiming 1 Hz once became 64 M samples at 16 kHz.
    struct Case {
        std::uint32_t rate;
        bool refused;
    };
    const auto d = fixtures::dir("loader");
    // The rates close in on the largest growth allowed: 16000 / 250 is exactly 64 and passes,
    // 16000 / 249 is about 64.3 and is refused.
    for (const auto& c : std::vector<Case>{{1, true}, {249, true}, {250, false}}) {
        const auto path = d / ("rate-" + std::to_string(c.rate) + ".wav");
        // 0x80 is the zero level of unsigned 8-bit samples, so the 4000 bytes are 4000 samples of
        // silence.
        platform::files::writeAtomically(
            path, riff({{"fmt ", fmtChunk(1, 1, c.rate, 8)}, {"data", Bytes(4000, 0x80)}}));
        if (!c.refused) {
            EXPECT_EQ(AudioFileLoader::load(path, 16000).size(), 4000u * 64);
            continue;
        }
        EXPECT_EQ(loadFailure([&] { AudioFileLoader::load(path, 16000); }),
                  "Failed to create audio buffer")
            << c.rate;
        // The stereo path must apply the same bound as the mono one.
        EXPECT_EQ(loadFailure([&] { AudioFileLoader::loadStereo(path, 16000); }),
                  "Failed to create audio buffer")
            << c.rate;
    }
}

TEST(AudioFileLoader, RefusesNonAudioFilesAndUrls) {
    const auto notes = fixtures::dir("loader") / "notes.m4a";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // loader opens it. The .m4a name shows that the content decides, not the extension.
    std::ofstream(notes) << "agenda: budget, hiring\n";
    using K = platform::media::MediaError::Kind;
    struct Case {
        fs::path path;
        K kind;
    };
    // A URL and a pipe name must be turned down as not local, before any attempt to open them
    // could report cannotOpen. The last case relies on no test writing none.wav.
    for (const auto& c : std::vector<Case>{{notes, K::notAudio},
                                           {"https://example.com/call.m4a", K::notALocalFile},
                                           {"pipe:0", K::notALocalFile},
                                           {fixtures::dir("loader") / "none.wav", K::cannotOpen}}) {
        try {
            AudioFileLoader::load(c.path, 16000);
            // Reached only when the load did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.path;
        } catch (const platform::media::MediaError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.path;
        }
    }
}

TEST(AudioFileLoader, ResampleFollowsTheLengthRule) {
    struct Case {
        std::size_t n;
        std::int64_t from, to;
        std::size_t expected;
    };
    // The length is n * to / from, rounded to nearest with halves going up: 1000 samples from
    // 44100 to 16000 Hz give 362.8, so 363, and 3 samples from 16000 to 24000 Hz give 4.5, so 5.
    for (const auto& c : std::vector<Case>{{48000, 48000, 16000, 16000},
                                           {1000, 44100, 16000, 363},
                                           {16000, 16000, 48000, 48000},
                                           {12345, 22050, 16000, 8958},
                                           {3, 16000, 24000, 5}}) {
        const auto input = ramp(c.n, 300, static_cast<double>(c.from));
        EXPECT_EQ(AudioFileLoader::resample(input, c.from, c.to).size(), c.expected)
            << c.n << " " << c.from << "->" << c.to;
        EXPECT_EQ(AudioFileLoader::resampleChecked(input, c.from, c.to, ResampleQuality::mastering)
                      .size(),
                  c.expected);
    }
    const auto input = ramp(100, 300, 16000);
    // Equal rates must return the very same samples, hence the exact comparison.
    EXPECT_EQ(AudioFileLoader::resample(input, 16000, 16000), input);
    EXPECT_TRUE(AudioFileLoader::resample({}, 48000, 16000).empty());
}

TEST(AudioFileLoader, FailedResamplingIsLoggedOrThrownNeverSilent) {
    std::vector<platform::LogRecord> records;
    // The sink keeps a reference to the local records, so it has to be replaced before this test
    // returns.
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    const std::vector<float> one{0.5f};
    // The length rounds to 0: the unchecked form hands the input back and says so.
    EXPECT_EQ(AudioFileLoader::resample(one, 48000, 16000), one);
    const std::vector<float> some{0.1f, 0.2f};
    // The second cause, a source rate of 0, for which no conversion exists.
    EXPECT_EQ(AudioFileLoader::resample(some, 0, 16000), some);
    // Taken away ahead of the ASSERT below, which can leave the test early and would otherwise
    // leave a sink pointing at a destroyed vector.
    platform::setLogSink({});
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.level, platform::LogLevel::error);
        EXPECT_EQ(r.subsystem, "tamrixaudio");
    }
    // The checked form tells the two causes apart: a length of 1 / 3 that rounds to 0 is a valid
    // empty result, while a rate of 0 throws.
    EXPECT_TRUE(AudioFileLoader::resampleChecked(one, 48000, 16000).empty());
    EXPECT_EQ(loadFailure([&] { AudioFileLoader::resampleChecked(some, 0, 16000); }),
              "Audio conversion failed: cannot convert from 0 Hz to 16000 Hz");
}

// A file whose converted length would round to 0 comes back as it is, at
// its own rate, like resample() of the same samples.
TEST(AudioFileLoader, AFileTooShortToConvertComesBackUnconverted) {
    const auto path = fixtures::dir("loader") / "one-sample.wav";
    // 16384 / 32768 is exactly 0.5 in a float, so the vectors below can be compared without a
    // tolerance.
    const Bytes bytes = riff({{"fmt ", fmtChunk(1, 1, 48000, 16)}, {"data", pcm({16384})}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(AudioFileLoader::load(path, 16000), std::vector<float>{0.5f});
    EXPECT_EQ(AudioFileLoader::load(path, 16000, ResampleQuality::mastering),
              std::vector<float>{0.5f});
}

TEST(AudioFileLoader, ResampleStereo) {
    // 4410 samples at 44100 Hz last a tenth of a second, which is 1600 samples at 16000 Hz.
    const auto left = ramp(4410, 200, 44100);
    const auto right = ramp(4410, 300, 44100);
    const auto both = AudioFileLoader::resampleStereo({left, right}, 44100, 16000);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].size(), 1600u);
    EXPECT_EQ(both[1].size(), 1600u);
    // Converting together matches converting each channel alone.
    const auto alone = AudioFileLoader::resample(right, 44100, 16000);
    // Compares the second channel, whose sine differs from the first, so swapped or mixed channels
    // would show.
    for (std::size_t i = 0; i < alone.size(); ++i) ASSERT_NEAR(both[1][i], alone[i], 1e-5);

    // Channels of unequal length are not converted; the input comes back unchanged, as in the
    // unchecked mono form.
    const std::vector<std::vector<float>> uneven{left, ramp(10, 300, 44100)};
    EXPECT_EQ(AudioFileLoader::resampleStereo(uneven, 44100, 16000), uneven);
    EXPECT_TRUE(AudioFileLoader::resampleStereo({}, 44100, 16000).empty());
    // More than two channels are accepted in spite of the name.
    const auto three = AudioFileLoader::resampleStereo({left, left, right}, 44100, 16000);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[2].size(), 1600u);
}

TEST(WAVReader, WalksChunksAndChecksTheFormat) {
    // Two interleaved frames, (-32768, 32767) and (16384, -16384). Each value differs, so a
    // swapped channel or a shifted start of the data cannot pass.
    const Bytes stereo = pcm({-32768, 32767, 16384, -16384});
    struct Case {
        std::string name;
        Bytes file;
        std::string error;  // empty: reads two frames
    };
    // The good cases move or stretch chunks around the same samples; the bad ones each break one
    // thing. The 60 zero bytes are longer than a whole header, so that case fails on its missing
    // "RIFF" and not on its length.
    const std::vector<Case> cases = {
        {"canonical", riff({{"fmt ", fmtChunk(1, 2, 8000, 16)}, {"data", stereo}}), ""},
        {"list before fmt",
         riff({{"LIST", Bytes(10, 'x')}, {"fmt ", fmtChunk(1, 2, 8000, 16)}, {"data", stereo}}),
         ""},
        {"18-byte fmt", riff({{"fmt ", fmtChunk(1, 2, 8000, 16, 18)}, {"data", stereo}}), ""},
        {"odd junk padded",
         riff({{"fmt ", fmtChunk(1, 2, 8000, 16)}, {"JUNK", Bytes(3, 0)}, {"data", stereo}}), ""},
        {"fact after data",
         riff({{"fmt ", fmtChunk(1, 2, 8000, 16)}, {"data", stereo}, {"fact", Bytes(4, 0)}}), ""},
        {"24-bit", riff({{"fmt ", fmtChunk(1, 2, 8000, 24)}, {"data", stereo}}),
         "Unsupported audio format: Not 16-bit"},
        {"float", riff({{"fmt ", fmtChunk(3, 2, 8000, 32)}, {"data", stereo}}),
         "Unsupported audio format: Not PCM format"},
        {"extensible float", riff({{"fmt ", fmtChunk(0xFFFE, 2, 8000, 16, 40)}, {"data", stereo}}),
         "Unsupported audio format: Not PCM format"},
        {"no channels", riff({{"fmt ", fmtChunk(1, 0, 8000, 16)}, {"data", stereo}}),
         "Invalid WAV file format"},
        {"no data", riff({{"fmt ", fmtChunk(1, 2, 8000, 16)}}), "Invalid WAV file format"},
        {"no fmt", riff({{"data", stereo}}), "Invalid WAV file format"},
        {"short fmt", riff({{"fmt ", fmtChunk(1, 2, 8000, 16, 14)}, {"data", stereo}}),
         "Invalid WAV file format"},
        {"not riff", Bytes(60, 0), "Invalid WAV file format"},
        {"tiny", Bytes{'R', 'I', 'F', 'F'}, "Invalid WAV file format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty()) {
            const auto wav = parse(c.file, AudioChannelSelection::first());
            EXPECT_EQ(wav.sampleRate, 8000);
            // The reader divides by 32768, so -32768 becomes exactly -1 while 32767 stays just
            // under 1.
            EXPECT_EQ(wav.samples, (std::vector<float>{-1.0f, 0.5f}));
            EXPECT_EQ(parse(c.file, AudioChannelSelection::select({1})).samples,
                      (std::vector<float>{32767 / 32768.0f, -0.5f}));
        } else {
            EXPECT_EQ(loadFailure([&] { parse(c.file); }), c.error);
        }
    }

    // An extensible header with the PCM sub-format is plain PCM.
    Bytes extensible = fmtChunk(0xFFFE, 2, 8000, 16, 40);
    const std::uint8_t pcmGuid[16] = {0x01, 0, 0, 0,    0, 0,    0x10, 0,
                                      0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The sub-format starts 24 bytes into the chunk: 16 common bytes, 2 of extension size, 2 of
    // valid bits and 4 of channel mask. Left at zero, as in the "extensible float" case, it is
    // refused.
    std::copy(pcmGuid, pcmGuid + 16, extensible.begin() + 24);
    EXPECT_EQ(parse(riff({{"fmt ", extensible}, {"data", stereo}})).samples.size(), 2u);

    // A data chunk that claims more than the file holds.
    Bytes cut = riff({{"fmt ", fmtChunk(1, 1, 8000, 16)}, {"data", pcm({1, 2, 3})}});
    // Drops the last sample while the header still claims 6 bytes. The reader must refuse such a
    // file and not return the two samples left.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(loadFailure([&] { parse(cut); }), "Invalid WAV file format");

    // An empty data chunk is an empty file; one 2-byte frame is one sample.
    EXPECT_TRUE(parse(riff({{"fmt ", fmtChunk(1, 1, 16000, 16)}, {"data", {}}})).samples.empty());
    const Bytes one = riff({{"fmt ", fmtChunk(1, 1, 16000, 16)}, {"data", pcm({16384})}});
    EXPECT_EQ(one.size(), 46u);
    EXPECT_EQ(parse(one).samples, (std::vector<float>{0.5f}));
    // A trailing partial frame is dropped.
    EXPECT_EQ(
        parse(riff({{"fmt ", fmtChunk(1, 2, 16000, 16)}, {"data", pcm({1, 2, 3})}})).samples.size(),
        1u);
}

TEST(WAVWriter, WritesTheCanonicalHeaderAndClampedSamples) {
    // Covers both ends of the range, values beyond it, halves that show the rounding, and NaN.
    const auto bytes = WAVWriter::encode(
        std::vector<float>{1.0f, -1.0f, 2.0f, -2.0f, 0.5f, -0.5f, NAN, 0.0f}, 16000);
    // Eight samples of 2 bytes follow the 44-byte header.
    ASSERT_EQ(bytes.size(), 44u + 16);
    // The bytes are promoted to int, so the result is signed; the values read here are far too
    // small to reach the sign bit.
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    auto s16 = [&](std::size_t at) {
        return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so the header adds 36 and not 44.
    EXPECT_EQ(u32(4), 36 + 16);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16);
    EXPECT_EQ(s16(20), 1);
    EXPECT_EQ(s16(22), 1);
    EXPECT_EQ(u32(24), 16000);
    // 16000 frames of one 2-byte sample each second.
    EXPECT_EQ(u32(28), 32000);
    EXPECT_EQ(s16(32), 2);
    EXPECT_EQ(s16(34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 16);
    // 0.5 * 32767 is 16383.5 and loses its fraction toward zero, so -0.5 gives -16383, not -16384.
    // Clamping comes first, so 2.0 equals 1.0, and the lowest value written is -32767.
    const std::vector<int> expected{32767, -32767, 32767, -32767, 16383, -16383, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s16(44 + 2 * i), expected[i]) << i;

    // No samples still make a complete header.
    const auto empty = WAVWriter::encode({}, 16000);
    EXPECT_EQ(empty.size(), 44u);

    const auto stereo =
        WAVWriter::encodeStereo(std::vector<float>{0.5f, 0.25f, 0.0f},
                                std::vector<float>{-0.5f, -0.25f, 0.0f, 1.0f, 1.0f}, 44100);
    // The shorter left channel sets the length: 3 frames of 4 bytes, and the last two right
    // samples are dropped.
    ASSERT_EQ(stereo.size(), 44u + 12);
    EXPECT_EQ(stereo[22], 2);
    EXPECT_EQ(stereo[32], 4);  // block align
    // Three bytes are enough, since 176400 is below 2^24.
    EXPECT_EQ(stereo[28] | stereo[29] << 8 | stereo[30] << 16, 4 * 44100);
    const auto frames = parse(stereo, AudioChannelSelection::select({1})).samples;
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[0], -0.5f, 1e-4);

    // The rate itself fits 32 bits, but its 6,000,000,000 bytes per second do not. There are no
    // samples, so the length cannot be the cause.
    EXPECT_THROW(WAVWriter::encode({}, 3'000'000'000), AudioLoadError);
    // The smallest stereo rate that fails: 1,073,741,824 * 4 is 2^32, one more than the field can
    // hold.
    EXPECT_THROW(WAVWriter::encodeStereo({}, {}, 1'073'741'824), AudioLoadError);
}

TEST(WAVWriter, WritesFilesBothReadersRead) {
    const auto path = fixtures::dir("writer") / "out.wav";
    const auto samples = ramp(16000, 440, 16000);
    WAVWriter::write(samples, 16000, path);
    const auto back = AudioFileLoader::loadWAV(path);
    EXPECT_EQ(back.sampleRate, 16000);
    ASSERT_EQ(back.samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The bound is two steps of 1 / 32768. Truncation loses up to one step, and writing with
        // 32767 but reading with 32768 adds up to half a step at amplitude 0.5.
        ASSERT_NEAR(back.samples[i], samples[i], 1.0 / 16384) << i;
    }
    // At the file's own rate the general loader must not alter a sample, so it has to match the
    // WAV reader exactly.
    EXPECT_EQ(AudioFileLoader::load(path, 16000), back.samples);
    EXPECT_EQ(AudioFileLoader::loadWAV(path).samples.size(), 16000u);

    // An empty file round-trips too.
    WAVWriter::write({}, 16000, path);
    // The empty file replaced the earlier one under the same path, so old samples would show here
    // if the write had not taken effect.
    EXPECT_TRUE(AudioFileLoader::loadWAV(path).samples.empty());
    // The writer does not create missing parent folders; it reports them as a file error.
    EXPECT_THROW(WAVWriter::write(samples, 16000, fixtures::dir("writer") / "no/such/dir.wav"),
                 platform::files::FileError);
}
