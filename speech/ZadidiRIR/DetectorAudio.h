#pragma once
// Audio brought to an offline detector's rate. A conversion that cannot be
// done is logged at error level and gives nothing, so no detector reads
// audio at the wrong rate.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

// Empty `converted` and the input itself when the rates agree; otherwise the
// converted samples in `converted` and a view of them; nothing on failure.
std::optional<std::span<const float>> audioAtRate(std::span<const float> audio, std::int64_t rate,
                                                  std::int64_t targetRate,
                                                  std::string_view detector,
                                                  std::vector<float>& converted);

}  // namespace ZadidiRIR
