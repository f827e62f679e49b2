/*
 * Reports this process's current and peak resident memory in bytes, the first by parsing the text
 * of /proc/self/status and the second through getrusage. The parser takes the text as an argument,
 * so it works without the file. Zero stands for a figure that could not be obtained.
 */
#include "Process/ProcessMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace platform::ProcessMemory {

std::uint64_t residentBytesInStatus(std::string_view status) {
    constexpr std::string_view key = "VmRSS:";
    std::size_t at = 0;
    while (at < status.size()) {
        // A last line without a newline ends at the end of the text, and the step past it then
        // ends the loop.
        const std::size_t end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        // from_chars does not skip leading blanks, so they are removed first. "VmRSS:", a tab and
        // "2048 kB" give 2048 * 1024 = 2097152.
        const std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return 0;
        line.remove_prefix(digits);
        std::uint64_t kibibytes = 0;
        const char* const last = line.data() + line.size();
        const auto [rest, error] = std::from_chars(line.data(), last, kibibytes);
        if (error != std::errc()) return 0;
        std::string_view unit(rest, static_cast<std::size_t>(last - rest));
        const std::size_t from = unit.find_first_not_of(" \t");
        unit = from == std::string_view::npos ? std::string_view() : unit.substr(from);
        if (unit != "kB") return 0;
        // Checked before multiplying, because an unsigned product would wrap silently to a small,
        // plausible figure.
        if (kibibytes > std::numeric_limits<std::uint64_t>::max() / 1024) return 0;
        return kibibytes * 1024;
    }
    return 0;
}

std::uint64_t residentBytes() {
    std::ifstream in("/proc/self/status");
    if (!in) return 0;
    const std::string status((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    return residentBytesInStatus(status);
}

std::uint64_t peakResidentBytes() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss < 0) return 0;
    // Linux reports the maximum resident set in kibibytes.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace platform::ProcessMemory
