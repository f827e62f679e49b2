/*
 * Checks one transfer against its size limit and its lowest speed. announced can refuse a length
 * before any body is read, and arrived judges each block. The first speed window opens at
 * construction, so waiting before the first byte counts as slow time.
 */
#include "AudioCommon/TransferPace.h"

#include "AudioCommon/DownloadError.h"

#include <charconv>

namespace AudioCommon {

TransferPace::TransferPace(std::string label, std::int64_t limit, const DeliveryLimits& limits,
                           platform::Clock& clock)
    : label_(std::move(label)),
      limit_(limit),
      limits_(limits),
      clock_(clock),
      windowStart_(clock.now()) {}

void TransferPace::arrived(std::size_t bytes) {
    const auto count = static_cast<std::int64_t>(bytes);
    // Comparing with the room left avoids an overflowing sum: with a limit of 100 and 90 counted,
    // 10 more pass and 11 throw.
    if (count > limit_ - total_) throw DownloadError::oversized(label_, limit_);
    total_ += count;
    windowBytes_ += count;
    const double now = clock_.now();
    const double elapsed = now - windowStart_;
    if (elapsed < limits_.slowWindowSeconds) return;
    // Judged over the whole time since the window opened, which may be
    // longer than one window when bytes came seldom.
    const double floor = static_cast<double>(limits_.slowBytesPerSecond) * elapsed;
    if (static_cast<double>(windowBytes_) < floor) {
        throw DownloadError::tooSlow(label_, limits_.slowBytesPerSecond, limits_.slowWindowSeconds);
    }
    windowStart_ = now;
    windowBytes_ = 0;
}

void TransferPace::announced(std::int64_t bytes) const {
    if (bytes > limit_) throw DownloadError::oversized(label_, limit_);
}

std::optional<std::int64_t> announcedLength(const platform::http::ResponseHead& head) {
    const auto text = head.headers.value("Content-Length");
    if (!text) return std::nullopt;
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    // "12abc" ends early, "-5" is negative and a number past 64 bits sets the error; each counts
    // as no length.
    if (error != std::errc() || end != text->data() + text->size() || length < 0)
        return std::nullopt;
    return length;
}

}  // namespace AudioCommon
