#pragma once
// The tensor runtime's buffer cache as the speech adapters set and report
// it, in megabytes of 1,048,576 bytes. Process-wide.

#include <cstdint>

namespace OrvoSpeech::MLXBudget {

// The largest count whose byte count fits a signed 64-bit integer.
inline constexpr std::int64_t maxMegabytes = 8796093022207;

// The cache limit in whole megabytes, rounded down.
std::int64_t cacheLimitMB();
// Negative counts become 0; counts above maxMegabytes are clamped to it.
void setCacheLimit(std::int64_t megabytes);
void clearCache();
double activeMB();
double cacheMB();

}  // namespace OrvoSpeech::MLXBudget
