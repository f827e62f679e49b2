/*
 * Drives the echo filter through its C interface with synthetic scenes whose echo is known, and
 * checks refusals, the delay estimate and its lock, cancellation in dB, independence of chunk size
 * and thread, and priming. A typical test makes a handle, streams a range of the scene through it
 * with run and looks at the output; later ranges continue from the state the earlier ones left, so
 * their order matters. Where the interface shows too little, tests read the handle's fields or the
 * calling thread's working arrays, which hold the values of the last block.
 */
#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "AmbrelAECFrontend/AmbrelAECFrontendCore.h"
#include "EchoScene.h"
#include "TestHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

extern "C" int ambrelCInterfaceCheck(void);

namespace {

using namespace AmbrelAECFrontend::testing;

TEST(AmbrelAECFrontendInterface, HeaderWorksFromC) {
    EXPECT_EQ(ambrelCInterfaceCheck(), 0);
}

TEST(AmbrelAECFrontendInterface, CreateTakesExactlyTheControllerWeights) {
    EXPECT_EQ(ambrel_aec_daf_weight_count(), 2742u);
    // One element more than create accepts, so that the count of 2743 below still describes memory
    // that exists.
    const std::vector<float> weights(2743, 0.0f);
    EXPECT_EQ(ambrel_aec_daf_create(weights.data(), 2741), nullptr);
    EXPECT_EQ(ambrel_aec_daf_create(weights.data(), 2743), nullptr);
    EXPECT_EQ(ambrel_aec_daf_create(nullptr, 2742), nullptr);
    const Handle h(ambrel_aec_daf_create(weights.data(), 2742));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 0);
    EXPECT_EQ(ambrel_aec_daf_delay_confidence(h.get()), 0.0f);
    EXPECT_TRUE(h->prealignmentEnabled);
}

TEST(AmbrelAECFrontendInterface, RefusedCallsLeaveNoTrace) {
    const EchoScene scene = echoScene(0.6, 300);
    // Both handles get the same history, and just one of them the refused calls; a refusal that
    // changed state the filter uses would make the later outputs differ.
    const Handle touched = zeroWeightHandle(), fresh = zeroWeightHandle();
    std::vector<float> residual(512), echo(512);
    const float* m = scene.microphone.data();
    const float* x = scene.reference.data();
    // Some history first, so that a refused call would have state to spoil.
    run(touched.get(), scene.microphone, scene.reference, 256, 0, 1024);
    run(fresh.get(), scene.microphone, scene.reference, 256, 0, 1024);
    // 129 is one block and one sample: it must be refused whole, not cut down to 128.
    for (const std::size_t count : {0u, 100u, 129u})
        EXPECT_FALSE(
            ambrel_aec_daf_process(touched.get(), m, x, count, residual.data(), echo.data()))
            << count;
    EXPECT_FALSE(
        ambrel_aec_daf_process(touched.get(), nullptr, x, 128, residual.data(), echo.data()));
    EXPECT_FALSE(
        ambrel_aec_daf_process(touched.get(), m, nullptr, 128, residual.data(), echo.data()));
    EXPECT_FALSE(ambrel_aec_daf_process(touched.get(), m, x, 128, nullptr, echo.data()));
    EXPECT_FALSE(ambrel_aec_daf_process(touched.get(), m, x, 128, residual.data(), nullptr));
    EXPECT_EQ(ambrel_aec_daf_prime_delay(touched.get(), nullptr, x, 128), 0);
    EXPECT_EQ(ambrel_aec_daf_prime_delay(touched.get(), m, nullptr, 128), 0);

    const Output a = run(touched.get(), scene.microphone, scene.reference, 256, 1024, 8192);
    const Output b = run(fresh.get(), scene.microphone, scene.reference, 256, 1024, 8192);
    EXPECT_EQ(a.residual, b.residual);
    EXPECT_EQ(a.echo, b.echo);

    // 256 samples are two blocks.
    EXPECT_TRUE(ambrel_aec_daf_process(touched.get(), m, x, 256, residual.data(), echo.data()));
    // The runs took 0 to 1024 and 1024 to 8192 and the refused calls add nothing, so the total is
    // 8448.
    EXPECT_EQ(touched->samplesSeen, 8192u + 256u);
}

TEST(AmbrelAECFrontendInterface, NullHandlesAreHarmless) {
    float v[128] = {};
    EXPECT_FALSE(ambrel_aec_daf_process(nullptr, v, v, 128, v, v));
    EXPECT_EQ(ambrel_aec_daf_prime_delay(nullptr, v, v, 128), 0);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(nullptr), 0);
    EXPECT_EQ(ambrel_aec_daf_delay_confidence(nullptr), 0.0f);
    ambrel_aec_daf_reset(nullptr);
    ambrel_aec_daf_set_prealignment(nullptr, false);
    ambrel_aec_daf_destroy(nullptr);
}

TEST(AmbrelAECFrontendFilter, ZeroReferenceLeavesTheMicrophoneAlone) {
    const Handle h = zeroWeightHandle();
    const std::vector<float> microphone = seededNoise(16000, 9);
    const std::vector<float> reference(microphone.size(), 0.0f);
    const Output out = run(h.get(), microphone, reference, 1024, 0, 15360);
    for (std::size_t i = 0; i < out.residual.size(); ++i) {
        ASSERT_EQ(out.echo[i], 0.0f) << i;
        ASSERT_EQ(out.residual[i], microphone[i]) << i;
    }
}

void expectNoEstimate(const ambrel_aec_daf* h) {
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h), 0);
    EXPECT_EQ(ambrel_aec_daf_delay_confidence(h), 0.0f);
    EXPECT_FALSE(h->delayLocked);
}

TEST(AmbrelAECFrontendDelay, FindsTheBulkDelayAndLocks) {
    const EchoScene scene = echoScene(5, 1000);
    const Handle h = zeroWeightHandle();
    run(h.get(), scene.microphone, scene.reference, 256, 0, 16384);
    EXPECT_GT(ambrel_aec_daf_delay_confidence(h.get()), 8.0f);
    // Six blocks of 128. The applied delay stays 232 samples short of the echo's 1000, since a
    // causal filter can model an echo that comes later than its reference but not one that comes
    // before it.
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 768);
    EXPECT_FALSE(h->delayLocked);

    run(h.get(), scene.microphone, scene.reference, 128, 16384, 56320);
    EXPECT_FALSE(h->delayLocked) << "locks only once 56000 samples are seen";
    // At 56320 the count is already past 56000 and the handle still unlocked; the lock comes with
    // the next block, at 441 * 128 = 56448.
    run(h.get(), scene.microphone, scene.reference, 128, 56320, 56448);
    EXPECT_TRUE(h->delayLocked);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 768);

    // A locked estimate holds even when the echo path moves.
    const EchoScene moved = echoScene(5, 3000, 2);
    const float confidence = ambrel_aec_daf_delay_confidence(h.get());
    // 23552 further samples, more than the 16384 of a full history, so an estimate still running
    // would by now see the new path alone.
    run(h.get(), moved.microphone, moved.reference, 128, 56448, 80000);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 768);
    EXPECT_EQ(ambrel_aec_daf_delay_confidence(h.get()), confidence);

    ambrel_aec_daf_reset(h.get());
    expectNoEstimate(h.get());
}

TEST(AmbrelAECFrontendDelay, ShortLagsAndDisabledPrealignmentGiveNoDelay) {
    const EchoScene scene = echoScene(1.1, 100);
    const Handle h = zeroWeightHandle();
    run(h.get(), scene.microphone, scene.reference, 256, 0, 16384);
    EXPECT_GT(ambrel_aec_daf_delay_confidence(h.get()), 8.0f);
    // An echo 100 samples late lies within the first block, so the filter covers it without a bulk
    // delay; the confidence above shows that 0 is a finding and not a missing estimate.
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 0);

    const EchoScene far = echoScene(1.1, 1000);
    const Handle off = zeroWeightHandle();
    ambrel_aec_daf_set_prealignment(off.get(), false);
    // The same 1000-sample delay gives 768 in the test above, so 0 here comes from the setting.
    run(off.get(), far.microphone, far.reference, 256, 0, 16384);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(off.get()), 0);
    EXPECT_EQ(ambrel_aec_daf_delay_confidence(off.get()), 0.0f);
}

// Echo return loss enhancement per second of a run, in dB.
std::vector<double> erlePerSecond(const EchoScene& scene, const Output& out) {
    std::vector<double> curve;
    // A last part of less than a second is dropped. A run of 8 seconds gives indices 0 to 7, so
    // at(7) is its last second.
    for (std::size_t s = 0; (s + 1) * 16000 <= out.residual.size(); ++s)
        curve.push_back(energyRatioDb(scene.echo, out.residual, s * 16000, (s + 1) * 16000));
    return curve;
}

std::string describe(const std::vector<double>& curve) {
    std::string text;
    for (const double v : curve) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f ", v);
        text += buffer;
    }
    return text;
}

TEST(AmbrelAECFrontendFilter, CancelsADelayedEcho) {
    const EchoScene scene = echoScene(8, 1000);
    const Handle h = zeroWeightHandle();
    const Output out = run(h.get(), scene.microphone, scene.reference, 256);
    const std::vector<double> curve = erlePerSecond(scene, out);
    std::printf("ERLE per second (dB): %s\n", describe(curve).c_str());
    EXPECT_GE(curve.at(4), 15.0) << describe(curve);
    EXPECT_GE(curve.at(7), 15.0) << describe(curve);
}

TEST(AmbrelAECFrontendFilter, SilenceAndDoubleTalkDoNotDiverge) {
    EchoScene scene = echoScene(12, 1000);
    // Seconds 5 and 6: the far end falls silent (the echo with it).
    for (std::size_t i = 5 * 16000; i < 7 * 16000; ++i) scene.reference[i] = 0;
    // The echo must be made again from the silenced reference, before the microphone is summed
    // below; otherwise it would play on with no reference to cancel it from.
    scene.echo = echoOf(scene.reference, 1000);
    // Seconds 8 and 9: the near end talks over the echo, as loud as it.
    const std::vector<float> talk = seededNoise(scene.reference.size(), 77, 0.3f);
    for (std::size_t i = 8 * 16000; i < 10 * 16000; ++i) scene.nearEnd[i] = talk[i];
    for (std::size_t i = 0; i < scene.microphone.size(); ++i)
        scene.microphone[i] = scene.echo[i] + scene.nearEnd[i];

    const Handle h = zeroWeightHandle();
    const Output out = run(h.get(), scene.microphone, scene.reference, 256);
    for (const float v : out.residual) ASSERT_TRUE(std::isfinite(v));

    // In silence the residual is what the filter's long tail makes of the
    // last second of reference: far below the echo that came before.
    auto meanSquare = [](const std::vector<float>& v, std::size_t begin, std::size_t end) {
        double sum = 0;
        for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(v[i]) * v[i];
        return sum / static_cast<double>(end - begin);
    };
    // The first 2048 samples are left out: an echo 1000 samples late goes on sounding after the
    // reference has stopped.
    const double silentResidual = meanSquare(out.residual, 5 * 16000 + 2048, 7 * 16000);
    const double echoBefore = meanSquare(scene.echo, 4 * 16000, 5 * 16000);
    EXPECT_LT(10 * std::log10(silentResidual / echoBefore), -30.0);
    // During double talk the echo stays cancelled and the talk passes.
    std::vector<float> leftover(out.residual.size());
    // Taking the known talk away leaves the uncancelled echo and whatever the filter did to the
    // talk, so either one lowers the ratio.
    for (std::size_t i = 0; i < leftover.size(); ++i)
        leftover[i] = out.residual[i] - scene.nearEnd[i];
    const double duringTalk = energyRatioDb(scene.echo, leftover, 8 * 16000, 10 * 16000);
    const std::vector<double> curve = erlePerSecond(scene, Output{leftover, {}});
    std::printf("ERLE per second with silence (5-6) and double talk (8-9), dB: %s\n",
                describe(curve).c_str());
    EXPECT_GE(duringTalk, 10.0) << describe(curve);
    // Index 7 is the first second with reference again after the silence; index 11 starts one
    // second after the talk ends.
    EXPECT_GE(curve.at(7), 15.0) << describe(curve);
    EXPECT_GE(curve.at(11), 15.0) << describe(curve);
}

TEST(AmbrelAECFrontendFilter, NonFiniteInputDoesNotCrash) {
    EchoScene scene = echoScene(2, 1000);
    // Counted from 0, sample 20000 falls in the 256-sample call 78 and sample 20500 in call 80,
    // both after the first 16384 samples have filled a delay history. The output is not checked,
    // just that the calls return.
    scene.microphone[20000] = std::numeric_limits<float>::quiet_NaN();
    scene.reference[20500] = std::numeric_limits<float>::infinity();
    const Handle h = zeroWeightHandle();
    run(h.get(), scene.microphone, scene.reference, 256);
    EXPECT_TRUE(ambrel_aec_daf_prime_delay(h.get(), scene.microphone.data(), scene.reference.data(),
                                           scene.microphone.size()));
}

TEST(AmbrelAECFrontendFilter, ChunkingAndThreadsDoNotChangeTheOutput) {
    const EchoScene a = echoScene(4, 1000, 3), b = echoScene(4, 2500, 4);
    const Handle whole = zeroWeightHandle(), blocks = zeroWeightHandle();
    // With 64000 samples the run goes past the lock at 56448, so estimates and lock must depend on
    // the samples seen and not on where calls begin and end.
    const std::size_t n = a.microphone.size() - a.microphone.size() % 128;
    Output one{std::vector<float>(n), std::vector<float>(n)};
    ASSERT_TRUE(ambrel_aec_daf_process(whole.get(), a.microphone.data(), a.reference.data(), n,
                                       one.residual.data(), one.echo.data()));
    const Output perBlock = run(blocks.get(), a.microphone, a.reference, 128, 0, n);
    EXPECT_EQ(one.residual, perBlock.residual);
    EXPECT_EQ(one.echo, perBlock.echo);

    const Handle single = zeroWeightHandle();
    const Output bAlone = run(single.get(), b.microphone, b.reference, 256, 0, n - n % 256);

    Output fromA, fromB;
    // Each thread has its own handle and gets its own working arrays. The scenes differ in delay
    // and chunk size, so arrays shared between threads would mix the two streams and spoil the
    // comparison with the single-threaded runs.
    std::thread ta([&] {
        const Handle h = zeroWeightHandle();
        fromA = run(h.get(), a.microphone, a.reference, 128, 0, n);
    });
    std::thread tb([&] {
        const Handle h = zeroWeightHandle();
        fromB = run(h.get(), b.microphone, b.reference, 256, 0, n - n % 256);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(fromA.residual, one.residual);
    EXPECT_EQ(fromB.residual, bAlone.residual);
}

TEST(AmbrelAECFrontendPriming, ShortBuffersMakeNoEstimate) {
    const EchoScene scene = echoScene(1.1, 1000);
    const Handle h = zeroWeightHandle();
    // 16383 is one sample less than a full history. Priming still returns 1, as finding no delay
    // is not a failure.
    for (const std::size_t count : {0u, 100u, 16383u}) {
        EXPECT_EQ(ambrel_aec_daf_prime_delay(h.get(), scene.microphone.data(),
                                             scene.reference.data(), count),
                  1);
        expectNoEstimate(h.get());
    }
}

TEST(AmbrelAECFrontendPriming, PrimedDelayIsLockedAndUsedFromTheFirstBlock) {
    const EchoScene scene = echoScene(20, 2000);
    const Handle h = zeroWeightHandle();
    // Shows that priming locks a delay with automatic estimation off, and that processing applies
    // it all the same.
    ambrel_aec_daf_set_prealignment(h.get(), false);
    ASSERT_EQ(ambrel_aec_daf_prime_delay(h.get(), scene.microphone.data(), scene.reference.data(),
                                         scene.microphone.size()),
              1);
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 1792);
    EXPECT_GT(ambrel_aec_daf_delay_confidence(h.get()), 8.0f);
    EXPECT_TRUE(h->delayLocked);
    // Priming hands over the estimate alone: the sample count, history and cross spectrum are at
    // zero, so the stream begins as after a reset.
    EXPECT_EQ(h->samplesSeen, 0u);
    for (const float v : h->delayReferenceHistory) ASSERT_EQ(v, 0.0f);
    for (const float v : h->delayCrossReal) ASSERT_EQ(v, 0.0f);

    // Block by block, the delayed reference is read 1792 samples back, and
    // as zeros before the stream began.
    auto& scratch = AmbrelAECFrontend::threadScratch();
    std::vector<float> residual(128), echo(128);
    for (std::size_t at = 0; at < 4096; at += 128) {
        ASSERT_TRUE(ambrel_aec_daf_process(h.get(), scene.microphone.data() + at,
                                           scene.reference.data() + at, 128, residual.data(),
                                           echo.data()));
        for (std::size_t i = 0; i < 128; ++i) {
            // The first 14 blocks are zeros and sample 1792 reads reference[0]; the comparison
            // also keeps the unsigned index from wrapping below zero.
            const float expected = at + i < 1792 ? 0.0f : scene.reference[at + i - 1792];
            ASSERT_EQ(scratch.delayedReference[i], expected) << at + i;
        }
    }
    EXPECT_EQ(ambrel_aec_daf_current_delay_samples(h.get()), 1792);
}

}  // namespace
