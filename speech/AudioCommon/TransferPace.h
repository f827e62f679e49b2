#pragma once
// Keeps one file's transfer within what the listing promised and above a
// floor of speed: bytes past the listed size end it at once (a hostile or
// broken server could otherwise send without end), and a window of the
// context's clock in which too few bytes arrived ends it as too slow. A
// server that sends nothing at all is the HTTP client's idle time-out.

#include "AudioCommon/DownloadContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace AudioCommon {

class TransferPace {
  public:
    // label names the file in errors; limit is the listed size.
    TransferPace(std::string label, std::int64_t limit, const DeliveryLimits& limits,
                 platform::Clock& clock);

    // Counts bytes that arrived, before they are kept. Throws
    // DownloadError::oversized past the limit, DownloadError::tooSlow when
    // a window closes with too few bytes. Not thread-safe.
    void arrived(std::size_t bytes);
    // A transfer that announces more than the limit is refused before its
    // body (Content-Length).
    void announced(std::int64_t bytes) const;

  private:
    std::string label_;
    std::int64_t limit_;
    DeliveryLimits limits_;
    platform::Clock& clock_;
    std::int64_t total_ = 0;
    double windowStart_;
    std::int64_t windowBytes_ = 0;
};

// The Content-Length of a head, when it has a valid one.
std::optional<std::int64_t> announcedLength(const platform::http::ResponseHead& head);

}  // namespace AudioCommon
