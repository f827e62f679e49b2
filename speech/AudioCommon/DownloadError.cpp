/*
 * Builds the downloader's errors and the size texts some of them show. Each factory composes its
 * description first and only then moves its strings into general slots, whose meaning depends on
 * the kind. Five kinds share the prefix "Failed to download: ", so code that must tell them apart
 * has to ask kind() and not read the text.
 */
#include "AudioCommon/DownloadError.h"

#include "Text/CountFormat.h"

#include <algorithm>
#include <charconv>

namespace AudioCommon {

// The slots are filled by position and unused ones stay empty or zero. An accessor does not check
// the kind, so a new factory must use the slots that its accessors in the header read.
DownloadError::DownloadError(Kind kind, std::string first, std::string second, std::string third,
                             std::int64_t number, const std::string& description,
                             std::int64_t other)
    : platform::Error(description),
      kind_(kind),
      first_(std::move(first)),
      second_(std::move(second)),
      third_(std::move(third)),
      number_(number),
      other_(other) {}

DownloadError DownloadError::failedToDownload(std::string message) {
    // Composed before the move below, which may leave message empty.
    std::string text = "Failed to download: " + message;
    return DownloadError(Kind::failedToDownload, std::move(message), {}, {}, 0, text);
}

DownloadError DownloadError::invalidRemoteFileName(std::string name) {
    std::string text = "Refusing to write unsafe remote file name: " + name;
    return DownloadError(Kind::invalidRemoteFileName, std::move(name), {}, {}, 0, text);
}

DownloadError DownloadError::stalled(std::string modelId, std::int64_t seconds) {
    std::string text =
        "Download stalled for " + modelId + ": no progress in " + std::to_string(seconds) + "s";
    return DownloadError(Kind::stalled, std::move(modelId), {}, {}, seconds, text);
}

DownloadError DownloadError::checksumMismatch(std::string file, std::string expected,
                                              std::string actual) {
    std::string text =
        "Checksum mismatch for " + file + ": expected " + expected + ", got " + actual;
    return DownloadError(Kind::checksumMismatch, std::move(file), std::move(expected),
                         std::move(actual), 0, text);
}

DownloadError DownloadError::networkUnavailable(std::string modelId, std::string detail) {
    std::string text = "Network unavailable while fetching " + modelId + ": " + detail;
    return DownloadError(Kind::networkUnavailable, std::move(modelId), std::move(detail), {}, 0,
                         text);
}

DownloadError DownloadError::notEnoughSpace(std::int64_t neededBytes, std::int64_t freeBytes) {
    std::string text = "Not enough free space: " + spaceText(neededBytes, true) + " needed, " +
                       spaceText(freeBytes, false) + " free";
    // The needed bytes go into the number slot and the free bytes into the last argument, where
    // neededBytes() and freeBytes() look for them. Both keep the exact values; only the text is
    // rounded.
    return DownloadError(Kind::notEnoughSpace, {}, {}, {}, neededBytes, text, freeBytes);
}

DownloadError DownloadError::oversized(std::string label, std::int64_t limit) {
    std::string text =
        "Failed to download: " + label + ": more than " + std::to_string(limit) + " bytes";
    return DownloadError(Kind::oversized, std::move(label), {}, {}, limit, text);
}

DownloadError DownloadError::tooSlow(std::string label, std::int64_t bytesPerSecond,
                                     double windowSeconds) {
    // std::to_chars, where printf would write the process locale's decimal comma.
    char window[32];
    std::to_chars_result written{};
    // A whole window is written without decimals, any other with one: 60.0 gives "60" and 2.5
    // gives "2.5".
    if (windowSeconds == static_cast<double>(static_cast<std::int64_t>(windowSeconds))) {
        written =
            std::to_chars(window, window + sizeof window, static_cast<long long>(windowSeconds));
    } else {
        written = std::to_chars(window, window + sizeof window, windowSeconds,
                                std::chars_format::fixed, 1);
    }
    // std::to_chars writes no terminating null, so the text has to end at written.ptr.
    std::string text = "Failed to download: " + label + ": less than " +
                       std::to_string(bytesPerSecond) + " bytes/s for " +
                       std::string(window, written.ptr) + " s";
    return DownloadError(Kind::tooSlow, std::move(label), {}, {}, bytesPerSecond, text);
}

DownloadError DownloadError::serverStatus(std::string message, long status,
                                          std::optional<double> retryAfter) {
    std::string text = "Failed to download: " + message;
    DownloadError error(Kind::serverStatus, std::move(message), {}, {}, status, text);
    // The constructor takes no Retry-After, so it is set on the finished error. An empty value
    // means the server asked for no wait, which differs from a wait of zero.
    error.retryAfter_ = retryAfter;
    return error;
}

DownloadError DownloadError::webPage(std::string label) {
    std::string text = "Failed to download: " + label + ": a web page came instead of the file";
    return DownloadError(Kind::webPage, std::move(label), {}, {}, 0, text);
}

// Works on a copy, so the error it is called on stays as it was. Kind, slots and description carry
// over, and the cause is reachable only through cause().
DownloadError DownloadError::causedBy(std::exception_ptr cause) const {
    DownloadError copy = *this;
    copy.cause_ = std::move(cause);
    return copy;
}

std::string spaceText(std::int64_t bytes, bool roundUp) {
    // Brought to the last digit the text shows (whole KB, tenths of a MB or
    // GB) in whole numbers, up or down, so that the formatter's own rounding
    // changes nothing.
    const std::int64_t clamped = std::max<std::int64_t>(bytes, 0);
    // The step is the smallest amount the text can show at that size: 1,000 bytes below a million,
    // 100,000 below a billion, and 100,000,000 from there on. Negative input has already become 0.
    const std::int64_t step = clamped < 1'000'000       ? 1'000
                              : clamped < 1'000'000'000 ? 100'000
                                                        : 100'000'000;
    // Integer division cuts down to a multiple of the step, and rounding up adds one step unless
    // the value was already a multiple. With 3,150,001 bytes the step is 100,000: down gives
    // 3,100,000 and up gives 3,200,000.
    std::int64_t shown = clamped / step * step;
    if (roundUp && shown != clamped) shown += step;
    return platform::text::CountFormat::bytes(shown);
}

}  // namespace AudioCommon
