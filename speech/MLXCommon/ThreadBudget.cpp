#include "MLXCommon/ThreadBudget.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace MLXCommon {

namespace {

constexpr int mostModelThreads = 8;

// The pools and shares; made once, never destroyed, as the shared pool.
struct Consumers {
    std::shared_ptr<WorkerPool> pools[2] = {WorkerPool::lasting(), WorkerPool::lasting()};
    std::atomic<int> threads[2] = {0, 0};  // 0: no budget set
    // The callers inside each consumer's outermost scopes, under `turns`.
    std::mutex turns;
    std::condition_variable turnFreed;
    int inside[2] = {0, 0};
};

// The scopes of each consumer alive on the calling thread.
thread_local int scopesHere[2] = {0, 0};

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
    {
        const std::lock_guard<std::mutex> held(c.turns);
        c.threads[index(TensorConsumer::recognizer)].store(std::max(budget.recognizer, 1));
        c.threads[index(TensorConsumer::speakers)].store(std::max(budget.speakers, 1));
    }
    // A larger share lets callers in that waited for a turn.
    c.turnFreed.notify_all();
}

std::optional<ThreadBudget> threadBudget() {
    Consumers& c = consumers();
    const int recognizer = c.threads[0].load(), speakers = c.threads[1].load();
    if (recognizer == 0 || speakers == 0) return std::nullopt;
    return ThreadBudget{recognizer, speakers};
}

TensorConsumerScope::TensorConsumerScope(TensorConsumer consumer) {
    Consumers& c = consumers();
    const int i = index(consumer);
    if (c.threads[i].load() == 0) return;
    if (scopesHere[i]++ == 0) {
        std::unique_lock<std::mutex> held(c.turns);
        c.turnFreed.wait(held, [&] { return c.inside[i] < c.threads[i].load(); });
        ++c.inside[i];
    }
    consumer_ = i;
    scope_.emplace(c.threads[i].load(), c.pools[i]);
}

TensorConsumerScope::~TensorConsumerScope() {
    if (consumer_ < 0) return;
    scope_.reset();
    if (--scopesHere[consumer_] > 0) return;
    Consumers& c = consumers();
    {
        const std::lock_guard<std::mutex> held(c.turns);
        --c.inside[consumer_];
    }
    c.turnFreed.notify_all();
}

}  // namespace MLXCommon
