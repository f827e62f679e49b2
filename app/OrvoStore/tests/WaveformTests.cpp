/*
 * Tests how audio files become waveforms: a fixed number of bins over the longest track, each with
 * a level relative to the loudest bin. The tests write real files under the store's audio folder,
 * register them and ask the store, which computes the peaks and caches them per meeting and bin
 * count. The cache is tied to a source key derived from the files, so a changed file makes the
 * stored row stale. Some tests call the extractor directly, to see its results without
 * registration or cache.
 */
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/WaveformExtractor.h"

#include "StoreFixture.h"
#include "testing/FloatWAV.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

using platform::testing::writeFloatWAV;

// `frames` samples in equal quarters of constant level.
std::vector<float> quarters(std::size_t frames, std::array<float, 4> levels) {
    std::vector<float> out(frames);
    // Integer division picks the quarter: of 200'000 frames, sample 49'999 gives 199'996 / 200'000
    // = 0 and sample 50'000 gives 1.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = levels[std::min<std::size_t>(3, i * 4 / frames)];
    return out;
}

class Waveform : public test::OneMeetingTest {
  protected:
    fs::path audio(const std::string& relative) { return root / "Audio" / relative; }
    // Every file is registered under the same track, with its duration left open. Files with
    // different paths still count side by side in one waveform.
    void track(const std::string& relative, int rate,
               const std::vector<std::vector<float>>& channels) {
        writeFloatWAV(audio(relative), rate, channels);
        store->registerAudio("m", Track::me, audio(relative), std::nullopt, 0);
    }
};

TEST(WaveformRounding, ThousandthsWithHalvesAwayFromZero) {
    struct Case {
        double in, out;
    };
    // The halves tell the rounding apart: rounding to even would turn 0.0025 into 0.002 and 0.0005
    // into 0. The results are compared exactly, so they must be the doubles nearest to the written
    // decimals.
    for (const Case c :
         {Case{0.12345, 0.123}, Case{0.0025, 0.003}, Case{0.0005, 0.001}, Case{0.5, 0.5},
          Case{0.9994, 0.999}, Case{0.9995, 1.0}, Case{0, 0}, Case{1, 1}})
        EXPECT_EQ(WaveformExtractor::roundToThousandths(c.in), c.out) << c.in;
}

TEST_F(Waveform, QuartersOfAToneGiveTheirLevelsPerBin) {
    // 200'000 frames at 16 kHz last 12.5 seconds, and each of the four bins covers one quarter
    // exactly. The loudest quarter is at 1, so scaling leaves the levels as they were written.
    track("m/me.wav", 16000, {quarters(200'000, {0.5f, 0.25f, 0.0f, 1.0f})});
    const auto w = store->waveform("m", 4);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->peaks, (std::vector<double>{0.5, 0.25, 0, 1}));
    EXPECT_DOUBLE_EQ(w->durationSeconds, 12.5);
    EXPECT_EQ(store->cachedWaveform("m", 4), w) << "the stored JSON decodes to what was returned";
    // The cache holds one bin count at a time for a request: a waveform of 4 bins does not answer
    // for 8.
    EXPECT_FALSE(store->cachedWaveform("m", 8));
    EXPECT_TRUE(announced().size() == 1) << "only the registration announced";
}

TEST_F(Waveform, TracksOfOtherRatesAlignInTimeAndStereoCountsBothChannels) {
    track("m/me.wav", 16000, {quarters(160'000, {0.5f, 0.5f, 0.5f, 0.5f})});
    // Half as long, at 8 kHz: covers the first two of four bins.
    track("m/others.wav", 8000, {std::vector<float>(40'000, 2.0f)});
    const auto w = store->waveform("m", 4);
    ASSERT_TRUE(w);
    // Bins last 2.5 seconds and take the loudest track: 2, 2, 0.5 and 0.5, divided by the loudest
    // bin give 1, 1, 0.25 and 0.25. Samples above 1 are not clipped first, or the quiet bins would
    // come out at 0.5. The duration is that of the longer track.
    EXPECT_EQ(w->peaks, (std::vector<double>{1, 1, 0.25, 0.25}));
    EXPECT_DOUBLE_EQ(w->durationSeconds, 10);

    // Left at 1, right at 0: the RMS over both channels is √0.5, seen
    // against a louder second bin of another track.
    writeFloatWAV(audio("m/stereo.wav"), 8000,
                  {std::vector<float>(8000, 1.0f), std::vector<float>(8000, 0.0f)});
    writeFloatWAV(audio("m/ref2.wav"), 8000, {[] {
                      std::vector<float> v(16'000, 0.0f);
                      // Silent for one second, then at full level. Without this second bin the
                      // stereo level would itself be the loudest and be scaled up to 1.
                      for (std::size_t i = 8000; i < v.size(); ++i) v[i] = 1.0f;
                      return v;
                  }()});
    const auto mixed = WaveformExtractor::compute({audio("m/stereo.wav"), audio("m/ref2.wav")}, 2);
    ASSERT_TRUE(mixed);
    // The mean square over both channels is (1 + 0) / 2. The tolerance is finer than a thousandth,
    // so the extractor's own result must not be rounded to 0.707.
    EXPECT_NEAR(mixed->peaks[0], std::sqrt(0.5), 1e-6);
    EXPECT_EQ(mixed->peaks[1], 1);
}

TEST_F(Waveform, CacheFollowsTheFilesAndNeedsUsableAudio) {
    EXPECT_EQ(store->waveformSourceKey("m"), "");
    EXPECT_FALSE(store->waveform("m", 4));
    store->registerAudio("m", Track::me, audio("m/missing.wav"), 1, 1);
    EXPECT_FALSE(store->waveform("m", 4)) << "no file on disk";
    EXPECT_EQ(count("SELECT count(*) FROM waveforms"), 0);

    track("m/me.wav", 8000, {std::vector<float>(8000, 0.0f)});
    // Zero bins give no waveform, even for a usable file.
    EXPECT_FALSE(WaveformExtractor::compute({audio("m/me.wav")}, 0));
    const auto silent = store->waveform("m", 2);
    ASSERT_TRUE(silent);
    // Silence is a valid waveform of zeros: there is no loudest level to divide by, and that must
    // not turn into an absent result or NaN.
    EXPECT_EQ(silent->peaks, (std::vector<double>{0, 0}));
    EXPECT_EQ(count("SELECT count(*) FROM waveforms"), 1);
    const auto key = store->waveformSourceKey("m");
    // The key contains the file's size: 8'000 samples of 4 bytes and 44 bytes of header make
    // 32'044.
    EXPECT_NE(key.find(":32044:"), std::string::npos) << key;

    // A touched file makes the row stale and the next call recomputes.
    writeFloatWAV(audio("m/me.wav"), 8000, {std::vector<float>(8000, 0.5f)});
    // The rewritten file has the same length, so its size cannot reveal the change. Setting the
    // modification time explicitly makes the key differ even if both writes fall within one tick
    // of the file system's clock.
    const timespec later[2] = {{2'000'000'000, 0}, {2'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, audio("m/me.wav").c_str(), later, 0), 0);
    EXPECT_NE(store->waveformSourceKey("m"), key);
    // The cached read only reports that the row is stale. The full call below computes the new
    // peaks, where a constant 0.5 scales to 1, and replaces the row instead of adding one.
    EXPECT_FALSE(store->cachedWaveform("m", 2));
    EXPECT_EQ(store->waveform("m", 2)->peaks, (std::vector<double>{1, 1}));
    EXPECT_EQ(count("SELECT count(*) FROM waveforms"), 1);

    // An empty file alone gives nothing.
    exec("DELETE FROM audio_files");
    track("m/empty.wav", 8000, {std::vector<float>{}});
    EXPECT_FALSE(store->waveform("m", 2));
}

TEST_F(Waveform, AACTracksCountTheFramesTheyDecodeTo) {
    constexpr int kRate = 16000;
    constexpr std::size_t kFrames = 48'000;
    std::vector<float> tone(kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265 * 440 * i / kRate));
    writeFloatWAV(audio("m/source.wav"), kRate, {tone});
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" +
                                audio("m/source.wav").string() + "' -c:a aac -b:a 64k '" +
                                audio("m/me.m4a").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::remove(audio("m/source.wav"));
    store->registerAudio("m", Track::me, audio("m/me.m4a"), std::nullopt, 0);

    const auto w = store->waveform("m", 3);
    ASSERT_TRUE(w);
    // AAC works in blocks of 1'024 samples, so padding may shift the length by up to one block
    // from the 48'000 frames encoded.
    EXPECT_NEAR(w->durationSeconds * kRate, static_cast<double>(kFrames), 1024);
    // The three bins last a second each. The middle one is away from the start and end of the
    // file, where coding can alter the level.
    EXPECT_GT(w->peaks[1], 0.9) << "a steady tone fills its middle bin";
    // Refreshing takes the container's declared length.
    const auto refreshed = store->refreshAudio("m");
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_NEAR(refreshed[0].durationSeconds * kRate, static_cast<double>(kFrames), 1024);
}

TEST_F(Waveform, AMeetingDeletedMeanwhileKeepsNoWaveform) {
    // Audio rows of a meeting whose row is gone, as a deletion between the
    // reading of the files and the write leaves it: written on a second
    // connection, which does not enforce the meeting reference.
    writeFloatWAV(audio("gone/me.wav"), 8000, {std::vector<float>(800, 0.5f)});
    {
        // The braces close this connection before the store reads the row.
        SQLite::Connection other(store->databaseURL().string(), false);
        other.run(
            "INSERT INTO audio_files (meeting_id, track, relative_path, created_at) VALUES "
            "('gone', 'me', 'gone/me.wav', 1)");
    }
    const auto w = store->waveform("gone", 2);
    // The caller still gets the peaks computed from the file. Only the write is dropped, without
    // an error.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->peaks, (std::vector<double>{1, 1}));
    EXPECT_EQ(count("SELECT count(*) FROM waveforms"), 0);
}

}  // namespace
}  // namespace OrvoStore
