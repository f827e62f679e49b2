/*
 * Builds the errors that report why a system audio capture failed. Each factory fixes a kind, a
 * status and a finished sentence, and the constructor passes the sentence to platform::Error.
 * Factories that take a status word it through describeStatus, so one value reads alike in every
 * message; the two without a status store 0.
 */
#include "AudioCommon/SystemAudioTapError.h"

#include <charconv>
#include <string_view>

namespace AudioCommon {

namespace {

// The default rendering of a double: the shortest text that reads back as
// the same value, keeping a fractional part.
std::string decimal(double value) {
    // to_chars writes no terminating zero, so the string ends at result.ptr. The shortest form of
    // a double needs at most 24 characters, so 64 are enough and the error code can go unread.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 48000 comes out as "48000" and becomes "48000.0". A point, an exponent ("1e+05") or the
    // letters of "inf" and "nan" keep the text as it is.
    if (text.find_first_of(".ein") == std::string::npos) text += ".0";
    return text;
}

// "<action> failed (<status>)."
std::string failedWithStatus(std::string_view action, std::int32_t status) {
    return std::string(action) + " failed (" + SystemAudioTapError::describeStatus(status) + ").";
}

}  // namespace

std::string SystemAudioTapError::describeStatus(std::int32_t status) {
    // The status is split by its bit pattern, highest byte first: 1718449215 is 0x666D743F and
    // gives "'fmt?' (1718449215)".
    const auto bits = static_cast<std::uint32_t>(status);
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((bits >> shift) & 0xFF);
        // A single byte outside space to tilde drops the characters gathered so far: 0 and -1 both
        // stop at their first byte and read "0" and "-1".
        if (c < 0x20 || c > 0x7E) return std::to_string(status);
        chars += static_cast<char>(c);
    }
    return "'" + chars + "' (" + std::to_string(status) + ")";
}

SystemAudioTapError SystemAudioTapError::processTranslationFailed(std::int32_t pid,
                                                                  std::int32_t status) {
    return {Kind::processTranslationFailed, status,
            "Cannot translate pid " + std::to_string(pid) + " to a Core Audio process object (" +
                describeStatus(status) +
                "). The process may not have registered with the audio HAL yet."};
}

SystemAudioTapError SystemAudioTapError::tapCreationFailed(std::int32_t status) {
    return {Kind::tapCreationFailed, status,
            failedWithStatus("Creating the system audio capture", status) +
                " System audio capture requires a running PulseAudio or PipeWire sound server."};
}

SystemAudioTapError SystemAudioTapError::formatReadFailed(std::int32_t status) {
    return {Kind::formatReadFailed, status,
            failedWithStatus("Reading the tap stream format", status)};
}

SystemAudioTapError SystemAudioTapError::aggregateCreationFailed(std::int32_t status) {
    return {Kind::aggregateCreationFailed, status,
            failedWithStatus("Creating the private aggregate device for the tap", status)};
}

SystemAudioTapError SystemAudioTapError::ioProcCreationFailed(std::int32_t status) {
    return {Kind::ioProcCreationFailed, status,
            failedWithStatus("Creating the aggregate device IO proc", status)};
}

SystemAudioTapError SystemAudioTapError::startFailed(std::int32_t status) {
    return {Kind::startFailed, status, failedWithStatus("Starting the aggregate device", status)};
}

SystemAudioTapError SystemAudioTapError::resamplerUnavailable(double from, double to) {
    return {Kind::resamplerUnavailable, 0,
            "Cannot create a resampler from " + decimal(from) + " Hz to " + decimal(to) + " Hz."};
}

SystemAudioTapError SystemAudioTapError::alreadyRunning() {
    return {Kind::alreadyRunning, 0, "System audio capture is already running."};
}

}  // namespace AudioCommon
