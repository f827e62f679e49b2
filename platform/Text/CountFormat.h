#pragma once
// Short texts for counts, byte sizes, download progress and countdowns. No
// locale: "." is the decimal separator and the units are fixed English
// abbreviations.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::text::CountFormat {

// "999", "1.2k", "15.3k", "1M", "2.5M", "-1.5k". The unit is chosen after
// rounding, so 999,999 reads "1M" rather than "1000k".
std::string compact(std::int64_t value);

// Decimal units: "0 KB" below 500 bytes, "999 KB", "1.5 MB", "1.2 GB"; like
// `compact`, a size that rounds up to 1000 of a unit reads as the next unit.
std::string bytes(std::int64_t byteCount);

// "1.5 MB / 3 MB"; none when either count is absent or the total is below 1.
std::optional<std::string> byteProgress(std::optional<std::int64_t> written,
                                        std::optional<std::int64_t> total);

// Time left until `at` (both seconds on one clock): "now", "under 1m", "59m",
// "1h 1m", "1d 1h".
std::string timeUntil(double at, double now);

}  // namespace platform::text::CountFormat
