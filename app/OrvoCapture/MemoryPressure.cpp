#include "OrvoCapture/MemoryPressure.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace OrvoCapture {
namespace {

// "full avg10=12.34 avg60=… total=…" → 12.34
std::optional<double> fullAvg10(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string first;
        if (!(words >> kind >> first) || kind != "full") continue;
        constexpr std::string_view key = "avg10=";
        if (!first.starts_with(key)) return std::nullopt;
        try {
            std::size_t used = 0;
            const std::string number = first.substr(key.size());
            const double value = std::stod(number, &used);
            if (used != number.size()) return std::nullopt;
            return value;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The share of memory available, 0 to 1.
std::optional<double> availableShare(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string name;
    long long total = -1;
    long long available = -1;
    long long value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (!(words >> name >> value)) continue;
        if (name == "MemTotal:") total = value;
        if (name == "MemAvailable:") available = value;
    }
    if (total <= 0 || available < 0) return std::nullopt;
    return static_cast<double>(available) / static_cast<double>(total);
}

}  // namespace

bool memoryPressureCritical(const MemoryPressurePaths& paths) {
    if (const auto stalled = fullAvg10(paths.pressure)) return *stalled >= 10.0;
    if (const auto share = availableShare(paths.meminfo)) return *share < 0.05;
    return false;
}

}  // namespace OrvoCapture
