/*
 * Counts physical cores by walking the processor folders under a path and gathering the distinct
 * pairs of package and core id in a set. Processors outside the affinity mask or marked offline
 * are left out first. When no pair can be read, a count of hardware threads stands in, and the
 * result is at least 1.
 */
#include "Process/ProcessorCores.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::process {

namespace {

// An empty file gives nothing, like a missing one, since getline then fails.
std::optional<std::string> topologyLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

}  // namespace

int physicalCores(const std::filesystem::path& cpus, bool allowedOnly) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool masked = allowedOnly && ::sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    // Each online processor's package and core; the hardware threads of one
    // core share both.
    std::set<std::pair<std::string, std::string>> cores;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cpus, error)) {
        const std::string name = entry.path().filename().string();
        // One to six digits must follow "cpu": this skips folders such as cpufreq and keeps stoi
        // from overflowing.
        if (name.size() < 4 || name.size() > 9 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos) {
            continue;
        }
        const int number = std::stoi(name.substr(3));
        if (masked && (number >= CPU_SETSIZE || !CPU_ISSET(number, &allowed))) continue;
        const auto online = topologyLine(entry.path() / "online");
        // A processor without an "online" file counts as online.
        if (online && *online == "0") continue;
        const auto package = topologyLine(entry.path() / "topology" / "physical_package_id");
        const auto core = topologyLine(entry.path() / "topology" / "core_id");
        if (!package || !core) continue;
        cores.emplace(*package, *core);
    }
    if (!cores.empty()) return static_cast<int>(cores.size());
    if (masked) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace platform::process
