#include "Orvo/ModelThreads.h"

#include "Log/Log.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace Orvo {

namespace {

std::optional<std::string> cpuFileLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

}  // namespace

int physicalCores(const std::filesystem::path& cpus) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool masked = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    // The package and core of each online processor; the hardware threads
    // of one core share both.
    std::set<std::pair<std::string, std::string>> cores;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cpus, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.size() > 9 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        const int number = std::stoi(name.substr(3));
        if (masked && (number >= CPU_SETSIZE || !CPU_ISSET(number, &allowed))) continue;
        const auto online = cpuFileLine(entry.path() / "online");
        if (online && *online == "0") continue;
        const auto package = cpuFileLine(entry.path() / "topology" / "physical_package_id");
        const auto core = cpuFileLine(entry.path() / "topology" / "core_id");
        if (!package || !core) continue;
        cores.emplace(*package, *core);
    }
    if (!cores.empty()) return static_cast<int>(cores.size());
    if (masked) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int savedModelThreads(const OrvoUI::Model::Settings& settings, int cores) {
    const auto code = settings.string(modelThreadsKey);
    if (!code || code->empty()) return 0;
    int count = 0;
    const char* end = code->data() + code->size();
    const auto [rest, failure] = std::from_chars(code->data(), end, count);
    if (failure != std::errc() || rest != end || count < 1 || count > cores) return 0;
    return count;
}

void saveModelThreads(OrvoUI::Model::Settings& settings, int threads) {
    settings.setString(modelThreadsKey, threads > 0 ? std::to_string(threads) : "auto");
}

int applyModelThreads(const OrvoUI::Model::Settings& settings, OrvoEngine::SpeechEngine& engine,
                      int cores) {
    const int threads = savedModelThreads(settings, cores);
    engine.setModelThreads(threads);
    if (threads > 0) {
        platform::appLogger("models").info("Model threads: {}", platform::pub(threads));
    } else {
        platform::appLogger("models").info("Model threads: automatic");
    }
    return threads;
}

}  // namespace Orvo
