#pragma once
// A worker thread that runs jobs one at a time in submission order: the
// analytics' serial executor for ingest and for queue-file writes.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace OrvoAnalytics {

class SerialQueue {
  public:
    explicit SerialQueue(std::string label);
    // Runs the jobs still waiting, then ends the thread.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> job);
    // Returns once every job submitted before the call has run. Must not be
    // called from a job of this queue.
    void sync();
    // Runs the jobs still waiting and ends the thread; later jobs are dropped
    // and sync() returns at once. Idempotent.
    void shutdown();

    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace OrvoAnalytics
