#include "MLXCommon/ThreadBudget.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
    // When the speaker models' last outermost scope ended; none since the
    // budget was set.
    std::optional<std::chrono::steady_clock::time_point> speakersLeft;
};

// A live recording runs the speaker models window after window, with short
// gaps between; they count as idle only after a pause longer than those.
constexpr std::chrono::seconds speakersQuiet{3};

// The scopes of each consumer alive on the calling thread, and the share
// its outermost one took, which the nested ones keep.
thread_local int scopesHere[2] = {0, 0};
thread_local int shareHere[2] = {0, 0};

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
        c.speakersLeft.reset();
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
        shareHere[i] = c.threads[i].load();
        // With no speaker model at work (a final pass, a file imported, a
        // meeting transcribed later) the recognizer takes the whole budget:
        // its quarter alone would leave three quarters of the cores idle
        // while the user waits for the transcript.
        const int other = index(TensorConsumer::speakers);
        const bool speakersIdle =
            c.inside[other] == 0 &&
            (!c.speakersLeft || std::chrono::steady_clock::now() - *c.speakersLeft > speakersQuiet);
        if (consumer == TensorConsumer::recognizer && speakersIdle)
            shareHere[i] += c.threads[other].load();
    }
    consumer_ = i;
    scope_.emplace(shareHere[i], c.pools[i]);
}

TensorConsumerScope::~TensorConsumerScope() {
    if (consumer_ < 0) return;
    scope_.reset();
    if (--scopesHere[consumer_] > 0) return;
    Consumers& c = consumers();
    {
        const std::lock_guard<std::mutex> held(c.turns);
        --c.inside[consumer_];
        if (consumer_ == index(TensorConsumer::speakers))
            c.speakersLeft = std::chrono::steady_clock::now();
    }
    c.turnFreed.notify_all();
}

}  // namespace MLXCommon
