#pragma once
// One thread that runs posted work in order, for the audio classes' event
// and playback queues. Besides post(), which allocates, signal() may be
// called from a render thread: it neither allocates nor blocks, and makes the
// worker run its signal handler soon after (once for any number of signals
// that arrive before it gets to them).

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace AudioCommon {

class SerialWorker {
  public:
    explicit SerialWorker(std::function<void()> onSignal = {});
    // Runs what was posted before, then ends the thread. On the worker's own
    // thread (its last owner released inside a job) the thread is let go.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> work);
    void signal();
    // Runs `work` on the worker and returns when it is done; at once when
    // called on the worker itself, so a job never waits on its own queue.
    void runSync(const std::function<void()>& work);
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Shared;
    static void run(Shared& shared);

    // The thread keeps its own reference, so it can finish after a release
    // on the worker itself.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace AudioCommon
