#include "MLXCommon/ThreadBudget.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace MLXCommon {

namespace {

constexpr int mostModelThreads = 8;

// The pools and shares; made once, never destroyed, as the shared pool.
struct Consumers {
    std::shared_ptr<WorkerPool> pools[2] = {WorkerPool::lasting(), WorkerPool::lasting()};
    std::atomic<int> threads[2] = {0, 0};  // 0: no budget set
};

Consumers& consumers() {
    static Consumers* const made = new Consumers;
    return *made;
}

int index(TensorConsumer consumer) {
    return consumer == TensorConsumer::recognizer ? 0 : 1;
}

std::optional<std::string> firstLine(const std::filesystem::path& file) {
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
        if (name.size() < 4 || name.size() > 9 || name.compare(0, 3, "cpu") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos) {
            continue;
        }
        const int number = std::stoi(name.substr(3));
        if (masked && (number >= CPU_SETSIZE || !CPU_ISSET(number, &allowed))) continue;
        const auto online = firstLine(entry.path() / "online");
        if (online && *online == "0") continue;
        const auto package = firstLine(entry.path() / "topology" / "physical_package_id");
        const auto core = firstLine(entry.path() / "topology" / "core_id");
        if (!package || !core) continue;
        cores.emplace(*package, *core);
    }
    if (!cores.empty()) return static_cast<int>(cores.size());
    if (masked) return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int automaticModelThreads(int physicalCores) {
    return std::clamp(physicalCores - 1, 1, mostModelThreads);
}

ThreadBudget splitModelThreads(int threads) {
    const int total = std::max(threads, 1);
    return {std::max(total / 2, 1), std::max(total - total / 2, 1)};
}

void configureThreadBudget(const ThreadBudget& budget) {
    Consumers& c = consumers();
    c.threads[index(TensorConsumer::recognizer)].store(std::max(budget.recognizer, 1));
    c.threads[index(TensorConsumer::speakers)].store(std::max(budget.speakers, 1));
}

std::optional<ThreadBudget> threadBudget() {
    Consumers& c = consumers();
    const int recognizer = c.threads[0].load(), speakers = c.threads[1].load();
    if (recognizer == 0 || speakers == 0) return std::nullopt;
    return ThreadBudget{recognizer, speakers};
}

TensorConsumerScope::TensorConsumerScope(TensorConsumer consumer) {
    Consumers& c = consumers();
    const int threads = c.threads[index(consumer)].load();
    if (threads > 0) scope_.emplace(threads, c.pools[index(consumer)]);
}

}  // namespace MLXCommon
