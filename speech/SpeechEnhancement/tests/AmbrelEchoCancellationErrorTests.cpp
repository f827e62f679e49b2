/*
 * Pins down the user-facing text of each error and the rule for comparing errors. The other tests
 * lean on that equality to tell one failure from another, so it has to look at the payload as well
 * as the kind.
 */
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"

#include <gtest/gtest.h>

namespace {

using E = SpeechEnhancement::AmbrelEchoCancellationError;

TEST(AmbrelEchoCancellationError, DescriptionsAreExact) {
    // The factories take the expected count before the received one, while most texts name the
    // received count first: invalidFrontendArray(..., 512, 400) reads "has 400 values; expected
    // 512". Stream lengths are printed in the order given.
    const std::vector<std::pair<E, std::string>> cases = {
        {E::invalidSampleRate(0), "Sample rate must be positive; received 0 Hz."},
        {E::mismatchedStreamLengths(1000, 999),
         "Microphone and playback reference must be synchronized and equally long (1000 vs 999 "
         "samples)."},
        {E::invalidFrameLength("Microphone", 256, 255),
         "Microphone frame must contain exactly 256 samples; received 255."},
        {E::nonFiniteSamples("Playback reference"),
         "Playback reference contains NaN or infinite samples."},
        {E::missingFrontendArray("daf.head.bias"),
         "Ambrel frontend archive is missing 'daf.head.bias'."},
        {E::invalidFrontendArray("analysis_window", 512, 400),
         "Ambrel frontend array 'analysis_window' has 400 values; expected 512."},
        {E::nonFiniteFrontendArray("daf.part.ln.bias"),
         "Ambrel frontend array 'daf.part.ln.bias' contains non-finite values."},
        {E::invalidControllerWeightCount(2742, 12),
         "Ambrel controller has 12 weights; expected 2742."},
        {E::missingModelOutput("enhanced_spectrum"),
         "Ambrel Core ML output 'enhanced_spectrum' is missing."},
        {E::invalidModelOutputCount(512, 256),
         "Ambrel Core ML output has 256 values; expected 512."},
        {E::frontendInitializationFailed(),
         "Could not initialize the Ambrel adaptive echo-cancellation frontend."},
        {E::frontendDelayEstimationFailed(), "Ambrel could not estimate playback-reference delay."},
        {E::frontendProcessingFailed(),
         "Ambrel adaptive echo-cancellation frontend rejected the frame."},
        {E::fftInitializationFailed(),
         "Could not initialize the Ambrel 512-point spectral transform."},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.userDescription(), text);
        // Comparing with a std::string compares characters, not pointers, so what() must carry the
        // same full text.
        EXPECT_EQ(error.what(), text);
    }
}

TEST(AmbrelEchoCancellationError, EqualityComparesPayloads) {
    EXPECT_EQ(E::mismatchedStreamLengths(1, 2), E::mismatchedStreamLengths(1, 2));
    // The same kind with its numbers swapped must differ, so equality cannot rest on the kind or
    // on an order-blind comparison.
    EXPECT_FALSE(E::mismatchedStreamLengths(1, 2) == E::mismatchedStreamLengths(2, 1));
    EXPECT_FALSE(E::nonFiniteSamples("Microphone") == E::nonFiniteSamples("Playback reference"));
    EXPECT_FALSE(E::invalidFrontendArray("a", 2, 3) == E::invalidFrontendArray("a", 3, 2));
    // Neither error has a payload, so only the kind can tell them apart.
    EXPECT_FALSE(E::frontendProcessingFailed() == E::fftInitializationFailed());
}

}  // namespace
