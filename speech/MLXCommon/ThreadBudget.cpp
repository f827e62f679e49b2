#include "MLXCommon/ThreadBudget.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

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

}  // namespace

int automaticModelThreads(int physicalCores) {
    return std::clamp(physicalCores - 1, 1, mostModelThreads);
}

ThreadBudget splitModelThreads(int threads) {
    const int total = std::max(threads, 1);
    const int recognizer = std::max((total + 2) / 4, 1);
    return {recognizer, std::max(total - recognizer, 1)};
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
