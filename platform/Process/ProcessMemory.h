#pragma once
// This process's memory as the kernel reports it, for footprint sampling and
// the device status. Reads never fail: an unreadable report gives 0.

#include <cstdint>
#include <string_view>

namespace platform::ProcessMemory {

// Resident set now (VmRSS of /proc/self/status), in bytes.
std::uint64_t residentBytes();

// The largest resident set so far (the resource-usage report), in bytes.
std::uint64_t peakResidentBytes();

// The "VmRSS:" line of a status report in bytes; 0 when absent or unreadable.
std::uint64_t residentBytesInStatus(std::string_view status);

}  // namespace platform::ProcessMemory
