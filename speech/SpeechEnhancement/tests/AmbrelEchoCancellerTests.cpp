/*
 * Exercises the whole echo canceller: input checks, buffer and frame processing, loading, delay
 * priming and echo removal. Most tests load it from a temporary folder with zero controller
 * weights and a pass-through mask, so its output can be measured against the native linear filter
 * run directly on the same scene. The mask's frame count serves as a probe, showing whether a call
 * ran frames, ran none or reset the state. The adaptive-only tests use a canceller without a mask,
 * which must reproduce the filter's residual exactly.
 */
#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "AmbrelCancellerFolder.h"
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "EchoScene.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace SpeechEnhancement {
namespace {

using AmbrelAECFrontend::testing::EchoScene;
using AmbrelAECFrontend::testing::echoScene;
using AmbrelAECFrontend::testing::energyRatioDb;
using AmbrelAECFrontend::testing::seededNoise;
using AudioCommon::AudioModelError;
using E = AmbrelEchoCancellationError;
namespace npz = SpeechEnhancement::testing;

using npz::CancellerFolder;
using SpeechEnhancement::testing::sqrtHann;

std::shared_ptr<AmbrelEchoCanceller> load(const std::filesystem::path& folder,
                                          bool prealignment = true,
                                          const AudioCommon::ModelLoadProgress& progress = {}) {
    return npz::loadCanceller(folder, prealignment, progress);
}

// Frames the live mask state has seen since it was made or reset. It dereferences residualMask(),
// which is null for an adaptive-only canceller, so use it only on one loaded with the pass-through
// mask; another mask type makes the casts throw.
std::int64_t maskFrames(const AmbrelEchoCanceller& canceller) {
    const auto& mask = dynamic_cast<const AmbrelAECResidualMask&>(*canceller.residualMask());
    return dynamic_cast<const AmbrelPassThroughMaskState&>(mask.state()).frames;
}

// The native filter's residual over the whole scene, with the zero
// controller weights the test folders hold; empty when it refuses.
std::vector<float> linearResidual(const EchoScene& scene) {
    // The filter copies nothing into shared storage here: its results land in the two local
    // vectors, sized to the microphone, and the reference must be at least as long.
    const std::vector<float> weights(ambrel_aec_daf_weight_count(), 0.0f);
    ambrel_aec_daf* linear = ambrel_aec_daf_create(weights.data(), weights.size());
    const std::size_t n = scene.microphone.size();
    std::vector<float> residual(n), echo(n);
    const bool done = ambrel_aec_daf_process(
        linear, scene.microphone.data(), scene.reference.data(), n, residual.data(), echo.data());
    // The handle is freed by hand, so the outcome is kept in done and the filter is destroyed
    // before either return.
    ambrel_aec_daf_destroy(linear);
    return done ? residual : std::vector<float>{};
}

// The order of the members matters: canceller is loaded from files, so files must be declared, and
// thus built, first.
struct AmbrelEchoCancellerTest : ::testing::Test {
    CancellerFolder files;
    std::shared_ptr<AmbrelEchoCanceller> canceller = load(files.folder.path());
};

TEST_F(AmbrelEchoCancellerTest, FrameInputErrorsChangeNothing) {
    const std::vector<float> good(256, 0.1f);
    // One good frame brings the count to 1, so the final check can tell a rejected frame that
    // still ran (2) from one that reset the state (0).
    canceller->processFrame(good, good);
    ASSERT_EQ(maskFrames(*canceller), 1);
    std::vector<float> nan = good;
    nan[17] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> infinite = good;
    infinite[3] = std::numeric_limits<float>::infinity();
    // Each case spoils just one stream, with lengths one below and one above 256, and with a
    // single bad sample among good ones. The error must name the stream at fault.
    const std::vector<std::tuple<std::vector<float>, std::vector<float>, E>> cases = {
        {std::vector<float>(255, 0.0f), good, E::invalidFrameLength("Microphone", 256, 255)},
        {good, std::vector<float>(257, 0.0f),
         E::invalidFrameLength("Playback reference", 256, 257)},
        {good, nan, E::nonFiniteSamples("Playback reference")},
        {infinite, good, E::nonFiniteSamples("Microphone")},
    };
    for (const auto& [mic, ref, expected] : cases) {
        EXPECT_EQ(platform::testing::errorOf<E>([&] { canceller->processFrame(mic, ref); },
                                                E::frontendProcessingFailed()),
                  expected)
            << expected.userDescription();
    }
    EXPECT_EQ(maskFrames(*canceller), 1);
}

TEST_F(AmbrelEchoCancellerTest, BufferInputErrorsInOrder) {
    const std::vector<float> a(1000, 0.1f), b(999, 0.1f);
    std::vector<float> nanA = a;
    nanA[5] = std::numeric_limits<float>::quiet_NaN();
    auto errorOf = [&](std::span<const float> m, std::span<const float> x, std::int64_t rate) {
        return platform::testing::errorOf<E>([&] { canceller->process(m, x, rate); },
                                             E::frontendProcessingFailed());
    };
    // These inputs are wrong in two ways at once, which fixes the order of the checks: the rate is
    // judged before the lengths, and, further down, the microphone before the reference when both
    // hold a NaN.
    EXPECT_EQ(errorOf(a, b, 0), E::invalidSampleRate(0));
    EXPECT_EQ(errorOf(a, b, -5), E::invalidSampleRate(-5));
    EXPECT_EQ(errorOf(a, b, 16000), E::mismatchedStreamLengths(1000, 999));
    EXPECT_EQ(errorOf(nanA, nanA, 16000), E::nonFiniteSamples("Microphone"));
    EXPECT_EQ(errorOf(a, nanA, 16000), E::nonFiniteSamples("Playback reference"));
}

TEST_F(AmbrelEchoCancellerTest, BufferLengthsAndRates) {
    // Moves the count off 0 first; otherwise the check after the empty buffers would pass even
    // without a reset.
    canceller->processFrame(std::vector<float>(256, 0.1f), std::vector<float>(256, 0.1f));
    EXPECT_TRUE(canceller->process({}, {}, 16000).empty());
    EXPECT_EQ(maskFrames(*canceller), 0) << "empty buffers reset the canceller";

    // 300 samples need two frames of 256, and the extra one makes three, or 768 samples, yet the
    // caller gets back exactly 300.
    const std::vector<float> short300 = seededNoise(300, 4);
    EXPECT_EQ(canceller->process(short300, short300, 16000).size(), 300u);
    // 300 samples fill two frames; one frame more carries the codec's latency.
    EXPECT_EQ(maskFrames(*canceller), 3);

    // Half a second at either rate, 4000 or 24000 samples, becomes 8000 at 16 kHz. The output
    // stays at 16 kHz and is not converted back to the input rate.
    for (const std::int64_t rate : {8000, 48000}) {
        const std::vector<float> input = seededNoise(static_cast<std::size_t>(rate / 2), 5);
        const std::size_t expected =
            AudioCommon::AudioFileLoader::resample(input, rate, 16000).size();
        EXPECT_EQ(canceller->process(input, input, rate).size(), expected) << rate;
        EXPECT_EQ(expected, 8000u) << rate;
    }
}

TEST_F(AmbrelEchoCancellerTest, ResetClearsTheDelay) {
    const EchoScene scene = echoScene(1.1, 1000);
    canceller->process(scene.microphone, scene.reference, 16000);
    // Asserted so that the zeros below mean something: reset must have a found delay to clear. 768
    // is 3 × 256, the largest whole number of frames within the 1000 given to the scene.
    ASSERT_EQ(canceller->currentDelaySamples(), 768);
    canceller->reset();
    EXPECT_EQ(canceller->currentDelaySamples(), 0);
    EXPECT_EQ(canceller->delayConfidence(), 0.0f);
    EXPECT_EQ(maskFrames(*canceller), 0);
}

// A fault in the archive surfaces as a weight-loading error that carries the archive's path, with
// the precise Ambrel error nested inside as the underlying exception.
TEST(AmbrelEchoCancellerLoading, ArchiveErrorsAreWrapped) {
    const std::vector<std::tuple<std::string, std::size_t, E>> cases = {
        {"daf.part.head.bias", 512, E::missingFrontendArray("daf.part.head.bias")},
        {"", 400, E::invalidFrontendArray("analysis_window", 512, 400)},
    };
    for (const auto& [omit, windowSize, expected] : cases) {
        const CancellerFolder files(omit, windowSize);
        const auto error = platform::testing::errorOf<AudioModelError>(
            [&] { load(files.folder.path()); }, AudioModelError::invalidConfiguration("", ""));
        EXPECT_EQ(error.kind(), AudioModelError::Kind::weightLoadingFailed);
        EXPECT_EQ(error.path(), (files.folder / "AmbrelAECFrontend.npz").string());
        // Must stop the test when empty, because rethrowing a null exception_ptr is not allowed.
        ASSERT_TRUE(error.underlying());
        // The rethrow never returns normally, so the comparison cannot be skipped in silence: an
        // exception of another type leaves the test and fails it.
        try {
            std::rethrow_exception(error.underlying());
        } catch (const E& underlying) {
            EXPECT_EQ(underlying, expected);
        }
    }
    // Non-finite values, and a folder without the compiled model.
    {
        CancellerFolder files;
        // The archive stays intact, so the missing model folder is the only thing that can fail.
        // It is reported as a model-load error, not a weight-loading one.
        std::filesystem::remove_all(files.folder / "AmbrelAECResidualMask.mlmodelc");
        const auto error = platform::testing::errorOf<AudioModelError>(
            [&] { AmbrelAECArtifacts::load(files.folder.path()); },
            AudioModelError::invalidConfiguration("", ""));
        EXPECT_EQ(error.kind(), AudioModelError::Kind::modelLoadFailed);
        EXPECT_EQ(error.modelId(), "Ambrel AEC");
    }
    {
        CancellerFolder files;
        std::vector<npz::Member> members;
        for (const auto& [key, count] : AmbrelAECArtifacts::controllerArrays()) {
            std::vector<float> values(count, 0.0f);
            // Each array keeps its right name and length, and one infinite value is planted, so
            // the load gets past the presence and size checks and fails on finiteness. The array
            // needs at least four values for this index.
            if (key == "daf.head.weight") values[3] = std::numeric_limits<float>::infinity();
            members.emplace_back(std::string(key) + ".npy", npz::npyOf(values));
        }
        members.emplace_back("analysis_window.npy", npz::npyOf(sqrtHann()));
        files.folder.write("AmbrelAECFrontend.npz", npz::archive(members));
        const auto error = platform::testing::errorOf<AudioModelError>(
            [&] { AmbrelAECArtifacts::load(files.folder.path()); },
            AudioModelError::invalidConfiguration("", ""));
        ASSERT_TRUE(error.underlying());
        try {
            std::rethrow_exception(error.underlying());
        } catch (const E& underlying) {
            EXPECT_EQ(underlying, E::nonFiniteFrontendArray("daf.head.weight"));
        }
    }
}

TEST(AmbrelEchoCancellerLoading, ReportsProgressAndStartsReady) {
    const CancellerFolder files;
    std::vector<std::pair<double, std::string>> reports;
    const auto canceller = load(files.folder.path(), true, [&](double f, const std::string& s) {
        reports.emplace_back(f, s);
    });
    // The whole sequence is compared, so an extra, missing or reordered report fails. The download
    // stage reports its start and end even though this load is offline.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, "Downloading Ambrel AEC..."},
        {0.75, "Downloading Ambrel AEC..."},
        {0.78, "Loading adaptive echo canceller..."},
        {0.9, "Prewarming Ambrel AEC..."},
        {1.0, "Ready"}};
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(maskFrames(*canceller), 0) << "the warm-up leaves the live state fresh";
    EXPECT_EQ(canceller->currentDelaySamples(), 0);

    const AmbrelAECArtifacts artifacts = AmbrelAECArtifacts::load(files.folder.path());
    // The arrays joined together give 2742 values, the count the controller expects.
    EXPECT_EQ(artifacts.controllerWeights.size(), 2742u);
    // Exact equality is right here, as the window is stored and read back as floats without any
    // arithmetic.
    EXPECT_EQ(artifacts.analysisWindow, sqrtHann());
    EXPECT_EQ(artifacts.modelURL, files.folder / "AmbrelAECResidualMask.mlmodelc");
}

TEST(AmbrelEchoCancellerPriming, PrimedDelayHoldsThroughTheFrames) {
    const CancellerFolder files;
    const auto canceller = load(files.folder.path(), false);
    const EchoScene scene = echoScene(20, 2000, 8);
    // Prealignment is off for this canceller, so the delay has to come from the priming asked for
    // by the last argument. 1792 is 7 × 256, the largest whole number of frames within 2000.
    canceller->process(scene.microphone, scene.reference, 16000, true);
    EXPECT_EQ(canceller->currentDelaySamples(), 1792);
    EXPECT_GT(canceller->delayConfidence(), 8.0f);
    // With prealignment on, the frames would re-estimate an unlocked delay.
    const auto reestimating = load(files.folder.path(), true);
    const EchoScene moved = echoScene(20, 2000, 9);
    reestimating->process(moved.microphone, moved.reference, 16000, true);
    // Kept because the delay alone could come out the same after a fresh estimate; an exactly
    // equal confidence shows that no new estimate replaced the primed one.
    const float confidence = reestimating->delayConfidence();
    EXPECT_EQ(reestimating->currentDelaySamples(), 1792);
    // Pairs the microphone with a reference read 5000 samples further on, so a fresh estimate
    // would see a different alignment. The 156 frames end at microphone sample 39936 and reference
    // sample 44936, which the scene must be long enough to hold.
    for (std::size_t at = 0; at + 256 <= 40000; at += 256)
        reestimating->processFrame(std::span(moved.microphone).subspan(at, 256),
                                   std::span(moved.reference).subspan(at + 5000, 256));
    EXPECT_EQ(reestimating->currentDelaySamples(), 1792);
    EXPECT_EQ(reestimating->delayConfidence(), confidence);
}

TEST(AmbrelEchoCancellerQuality, MatchesTheLinearStageAndKeepsTiming) {
    const CancellerFolder files;
    const auto canceller = load(files.folder.path());
    const EchoScene scene = echoScene(6, 1000);
    const std::vector<float> cancelled =
        canceller->process(scene.microphone, scene.reference, 16000);
    ASSERT_EQ(cancelled.size(), scene.microphone.size());

    // linearResidual returns an empty vector when the filter refuses the input, which the size
    // check below catches before any energy is measured.
    const std::vector<float> residual = linearResidual(scene);
    ASSERT_EQ(residual.size(), scene.microphone.size());
    // Samples 64000 to 80000, the fifth second, by which time the filter has had four seconds to
    // adapt.
    const double linearErle = energyRatioDb(scene.echo, residual, 4 * 16000, 5 * 16000);
    const double wholeErle = energyRatioDb(scene.echo, cancelled, 4 * 16000, 5 * 16000);
    std::printf("ERLE over the fifth second: linear %.2f dB, whole canceller %.2f dB\n", linearErle,
                wholeErle);
    EXPECT_GE(linearErle, 15.0);
    // The mask passes the spectrum through, so the stages around the filter may shift the result
    // by at most 1 dB either way.
    EXPECT_NEAR(wholeErle, linearErle, 1.0);

    // Without reference the canceller passes the microphone, in time.
    std::vector<float> impulses(20000, 0.0f);
    // Impulses fall at 700, 3000, 5300 and so on. As 2300 is 4 short of nine frames, each one sits
    // 4 samples earlier within its frame than the last, so timing is tested at several positions.
    for (std::size_t at = 700; at < impulses.size(); at += 2300) impulses[at] = 1.0f;
    const std::vector<float> out =
        canceller->process(impulses, std::vector<float>(impulses.size(), 0.0f), 16000);
    ASSERT_EQ(out.size(), impulses.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The input holds exactly 0 or 1, so this equality is reliable. An impulse late by one
        // sample fails where it was expected, and again would fail where it landed.
        if (impulses[i] == 1.0f)
            ASSERT_NEAR(out[i], 1.0f, 0.01f) << i;
        else
            ASSERT_LT(std::abs(out[i]), 0.01f) << i;
    }
}

// With no published weights for the mask or the controller, the filter runs
// alone: nothing is read from disk, and what comes out is its residual.
TEST(AmbrelEchoCancellerAdaptiveOnly, RemovesEchoWithTheFilterAlone) {
    const auto canceller = AmbrelEchoCanceller::adaptiveOnly();
    EXPECT_EQ(canceller->residualMask(), nullptr);
    const EchoScene scene = echoScene(6, 1000);
    const std::vector<float> cancelled =
        canceller->process(scene.microphone, scene.reference, 16000);
    ASSERT_EQ(cancelled.size(), scene.microphone.size());

    const std::vector<float> residual = linearResidual(scene);
    ASSERT_EQ(residual.size(), scene.microphone.size());
    // Bit-for-bit equality, with no tolerance: with no mask, nothing may alter the residual, and
    // the buffer call must already have made up for the one-frame delay seen below.
    EXPECT_EQ(cancelled, residual);
    EXPECT_GE(energyRatioDb(scene.echo, cancelled, 4 * 16000, 5 * 16000), 15.0);

    // Frame by frame, output frame t is the residual of input frame t - 1.
    canceller->reset();
    const std::span<const float> m(scene.microphone), x(scene.reference);
    EXPECT_EQ(canceller->processFrame(m.subspan(0, 256), x.subspan(0, 256)),
              std::vector<float>(256, 0.0f));
    // The second call returns the residual of the first frame, equal to what the filter gave when
    // it ran over the whole scene in one call.
    const std::vector<float> second =
        canceller->processFrame(m.subspan(256, 256), x.subspan(256, 256));
    EXPECT_EQ(second, std::vector<float>(residual.begin(), residual.begin() + 256));

    // Near-end sound with a silent reference passes unchanged and in time.
    std::vector<float> impulses(20000, 0.0f);
    for (std::size_t at = 700; at < impulses.size(); at += 2300) impulses[at] = 1.0f;
    const std::vector<float> out =
        canceller->process(impulses, std::vector<float>(impulses.size(), 0.0f), 16000);
    ASSERT_EQ(out.size(), impulses.size());
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], impulses[i], 0.01f) << i;
}

// The user talks over a call's near-silence, then the call plays into a
// quiet microphone: the filter alone must not turn the playback into sound
// the microphone never heard, and still cancels the echo that follows.
TEST(AmbrelEchoCancellerAdaptiveOnly, NeverAddsSoundAfterTalkOverASilentCall) {
    const auto canceller = AmbrelEchoCanceller::adaptiveOnly();
    const std::size_t second = 16000;
    const std::vector<float> near = seededNoise(2 * second, 3, 0.3f);
    const std::vector<float> far = seededNoise(4 * second, 4, 0.5f);
    // Six seconds, or 96000 samples: two of talk over the near-silent call, then four of playback.
    std::vector<float> reference(6 * second, 0.0f), microphone(6 * second, 0.0f);
    // The reference is tiny but not zero. A filter that tried to explain the talk from it would
    // need huge gains, which the full-level playback would then turn into loud false sound.
    for (std::size_t i = 0; i < 2 * second; ++i) {
        microphone[i] = near[i];
        reference[i] = 1e-4f * far[i];  // the call's dither
    }
    std::copy(far.begin(), far.end(), reference.begin() + 2 * second);
    // Computed only once the reference is complete, as the echo must come from the playback copied
    // in above. It enters the microphone from the third second on, so the first two hold talk
    // alone.
    const std::vector<float> echo = AmbrelAECFrontend::testing::echoOf(reference, 400);
    for (std::size_t i = 2 * second; i < microphone.size(); ++i) microphone[i] = echo[i];

    const std::vector<float> out = canceller->process(microphone, reference, 16000);
    ASSERT_EQ(out.size(), microphone.size());
    // 96000 samples make exactly 375 frames, and playback starts at frame 125. Checking each frame
    // by itself keeps a short burst from being hidden in a long average.
    for (std::size_t frame = 0; frame < out.size() / 256; ++frame) {
        double in = 0, cleaned = 0;
        for (std::size_t i = frame * 256; i < (frame + 1) * 256; ++i) {
            in += double(microphone[i]) * microphone[i];
            cleaned += double(out[i]) * out[i];
        }
        // Allows twice the input energy, about 3 dB, and the small constant leaves room for
        // rounding in frames where the microphone is silent.
        ASSERT_LE(cleaned, 2.0 * in + 1e-6) << "frame " << frame;
    }
    // The last second, three seconds into the playback, must show that guarding against added
    // sound has not stopped the filter from learning the real echo.
    EXPECT_GE(energyRatioDb(echo, out, 5 * second, 6 * second), 15.0);
}

}  // namespace
}  // namespace SpeechEnhancement
