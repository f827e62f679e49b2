#pragma once
// The threads the speech models get: a fixed budget taken from the machine's
// cores, shared between the two kinds of work a live recording runs at once,
// the recognizer (audio encoder and decoder steps) and the speaker models
// (segmentation, speaker embeddings and the denoiser of each track). Each
// has its own pool of workers sized from its share, so neither takes turns
// with the other's jobs, and together they leave a core to the interface and
// the audio threads.

#include "MLXCommon/TensorThreads.h"
#include "Process/ProcessorCores.h"

#include <filesystem>
#include <optional>

namespace MLXCommon {

enum class TensorConsumer { recognizer, speakers };

struct ThreadBudget {
    int recognizer = 1;
    int speakers = 1;

    friend bool operator==(const ThreadBudget&, const ThreadBudget&) = default;
};

// The machine's physical cores (see platform::process::physicalCores).
using platform::process::physicalCores;

// "Automatic": the physical cores less one for the interface and the audio,
// at least 1 and at most 8.
int automaticModelThreads(int physicalCores);

// The threads of a budget (at least 1) shared between the two: a quarter,
// rounded to the nearest, to the recognizer and the rest to the speaker
// models. A decoder step reads every weight of the stack once for one token,
// so it is bound by memory: beside the speaker models two threads made as
// many steps a second as four, and one over half as many, while the two
// tracks' windows are arithmetic that scales with each thread. Each keeps at
// least the thread that calls it, so a budget of 1 gives both one.
ThreadBudget splitModelThreads(int threads);

// Sets the shares that every later TensorConsumerScope gives; until the first
// call a consumer scope changes nothing.
void configureThreadBudget(const ThreadBudget& budget);
// The shares set last; none before the first configureThreadBudget.
std::optional<ThreadBudget> threadBudget();

// Runs the calling thread's tensor work as `consumer`'s while it lives: on
// that consumer's pool with its share of threads (TensorThreadScope); the
// recognizer's share is the whole budget when its scope begins with no
// speaker model at work for a few seconds (none since the budget was set),
// and stays so until that scope ends. A
// share is the most threads the consumer's work takes at once, its callers
// counted among them: the pool shares its workers out between callers at
// work together, and no more callers than the share run at once, so that
// with a share of one thread the two tracks' windows take turns rather
// than each running on a thread of its own beside the budget. A caller
// beyond the share waits here until another's outermost scope ends; scopes
// nested on one thread take no further turn.
class TensorConsumerScope {
  public:
    explicit TensorConsumerScope(TensorConsumer consumer);
    ~TensorConsumerScope();
    TensorConsumerScope(const TensorConsumerScope&) = delete;
    TensorConsumerScope& operator=(const TensorConsumerScope&) = delete;

  private:
    int consumer_ = -1;                       // the consumer whose turn this scope holds, if any
    std::optional<TensorThreadScope> scope_;  // none before any budget
};

}  // namespace MLXCommon
