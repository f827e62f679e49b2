/*
 * Builds the echo canceller's errors, one factory per kind. Each factory writes the readable
 * message for the base class and stores the same facts as a kind, a name and two numbers, with an
 * empty name or zeros where a kind has none. Equality compares those stored fields and not the
 * text, which is sufficient because the text follows from them.
 */
#include "SpeechEnhancement/AmbrelEchoCancellationError.h"

#include <utility>

namespace SpeechEnhancement {

using Error = AmbrelEchoCancellationError;
using std::to_string;

// Has to stay non-explicit, since the factories return braced lists that convert through it.
Error::AmbrelEchoCancellationError(Kind kind, std::string name, std::int64_t first,
                                   std::int64_t second, const std::string& text)
    : platform::Error(text), kind_(kind), name_(std::move(name)), first_(first), second_(second) {}

Error Error::invalidSampleRate(std::int64_t rate) {
    return {Kind::invalidSampleRate, "", rate, 0,
            "Sample rate must be positive; received " + to_string(rate) + " Hz."};
}

// The order counts for equality: 480 against 512 differs from 512 against 480.
Error Error::mismatchedStreamLengths(std::int64_t microphone, std::int64_t reference) {
    return {Kind::mismatchedStreamLengths, "", microphone, reference,
            "Microphone and playback reference must be synchronized and equally long (" +
                to_string(microphone) + " vs " + to_string(reference) + " samples)."};
}

Error Error::invalidFrameLength(std::string stream, std::int64_t expected, std::int64_t actual) {
    // The text is built before the return because the braced list is evaluated left to right: by
    // the time its last element is reached, the name has been moved away. The other factories that
    // take a name do the same. "Microphone", 256 and 160 give "Microphone frame must contain
    // exactly 256 samples; received 160."
    const std::string text = stream + " frame must contain exactly " + to_string(expected) +
                             " samples; received " + to_string(actual) + ".";
    return {Kind::invalidFrameLength, std::move(stream), expected, actual, text};
}

Error Error::nonFiniteSamples(std::string stream) {
    const std::string text = stream + " contains NaN or infinite samples.";
    return {Kind::nonFiniteSamples, std::move(stream), 0, 0, text};
}

Error Error::missingFrontendArray(std::string name) {
    const std::string text = "Ambrel frontend archive is missing '" + name + "'.";
    return {Kind::missingFrontendArray, std::move(name), 0, 0, text};
}

// Takes the expected count first, though the message states the actual one first: 512 and 400 read
// "has 400 values; expected 512."
Error Error::invalidFrontendArray(std::string name, std::int64_t expected, std::int64_t actual) {
    const std::string text = "Ambrel frontend array '" + name + "' has " + to_string(actual) +
                             " values; expected " + to_string(expected) + ".";
    return {Kind::invalidFrontendArray, std::move(name), expected, actual, text};
}

Error Error::nonFiniteFrontendArray(std::string name) {
    const std::string text = "Ambrel frontend array '" + name + "' contains non-finite values.";
    return {Kind::nonFiniteFrontendArray, std::move(name), 0, 0, text};
}

// Carries no name, so only the two counts tell two of these apart.
Error Error::invalidControllerWeightCount(std::int64_t expected, std::int64_t actual) {
    return {Kind::invalidControllerWeightCount, "", expected, actual,
            "Ambrel controller has " + to_string(actual) + " weights; expected " +
                to_string(expected) + "."};
}

Error Error::missingModelOutput(std::string name) {
    const std::string text = "Ambrel Core ML output '" + name + "' is missing.";
    return {Kind::missingModelOutput, std::move(name), 0, 0, text};
}

Error Error::invalidModelOutputCount(std::int64_t expected, std::int64_t actual) {
    return {Kind::invalidModelOutputCount, "", expected, actual,
            "Ambrel Core ML output has " + to_string(actual) + " values; expected " +
                to_string(expected) + "."};
}

// With no payload, two errors of this kind are equal by kind alone; the same holds for the other
// factories without parameters.
Error Error::frontendInitializationFailed() {
    return {Kind::frontendInitializationFailed, "", 0, 0,
            "Could not initialize the Ambrel adaptive echo-cancellation frontend."};
}

Error Error::frontendDelayEstimationFailed() {
    return {Kind::frontendDelayEstimationFailed, "", 0, 0,
            "Ambrel could not estimate playback-reference delay."};
}

Error Error::frontendProcessingFailed() {
    return {Kind::frontendProcessingFailed, "", 0, 0,
            "Ambrel adaptive echo-cancellation frontend rejected the frame."};
}

Error Error::fftInitializationFailed() {
    return {Kind::fftInitializationFailed, "", 0, 0,
            "Could not initialize the Ambrel 512-point spectral transform."};
}

}  // namespace SpeechEnhancement
