#pragma once
// Persistent threads that share the chunks of one job with the thread that
// asks for it. Chunks are claimed one at a time, so a worker the system
// schedules late takes fewer of them; and a job whose chunks may run twice
// does not wait for a worker that was descheduled in the middle of one: the
// caller runs that chunk again itself, and the first to finish a chunk
// delivers it. One job at a time uses the workers; a second caller meanwhile
// runs its job on its own thread.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

namespace MLXCommon {

class WorkerPool {
  public:
    class Job {
      public:
        // `repeatable`: a chunk may be run more than once, and run() hands
        // over its result only through deliver().
        Job(std::int64_t chunks, bool repeatable);
        virtual ~Job() = default;
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        std::int64_t chunks() const { return chunks_; }

      protected:
        virtual void run(std::int64_t chunk) = 0;
        // For repeatable jobs: true for the one run of `chunk` that may write
        // its result, which then calls delivered(chunk) once written.
        bool deliver(std::int64_t chunk);
        void delivered(std::int64_t chunk);

      private:
        friend class WorkerPool;
        enum : std::uint8_t { waiting, delivering, finished };
        // Runs chunks until none is left to claim; returns how many it ran.
        std::int64_t participate();
        // For repeatable jobs: true once every chunk has been delivered.
        bool allDelivered();
        void runClaimed(std::int64_t chunk);

        const std::int64_t chunks_;
        const bool repeatable_;
        std::unique_ptr<std::atomic<std::uint8_t>[]> states_;  // repeatable jobs only
        std::int64_t firstUndelivered_ = 0;                    // the caller's alone
        // The claim counter and the count of chunks run apart, so that claims
        // and completions do not take the same cache line from each other.
        alignas(64) std::atomic<std::int64_t> next_{0};
        alignas(64) std::atomic<std::int64_t> done_{0};
        // The first failure, under its own lock: a chunk run on a worker may
        // fail while the caller is reading it, after the caller's own run of
        // the same chunk failed too.
        std::mutex failureLock_;
        std::exception_ptr failure_;
    };

    // The process's pool; its threads are started as jobs first need them.
    static WorkerPool& shared();

    // Runs every chunk of `job` on at most `threads` threads, the caller's
    // among them, and returns when each has run (repeatable jobs: has been
    // delivered). The first exception a chunk throws is rethrown here.
    void run(const std::shared_ptr<Job>& job, int threads);

    // A job of chunks run exactly once each by task(chunk).
    template <typename Task>
    void run(std::int64_t chunks, int threads, Task&& task) {
        struct Once : Job {
            Once(std::int64_t chunks, Task& task) : Job(chunks, false), task(task) {}
            void run(std::int64_t chunk) override { task(chunk); }
            Task& task;
        };
        run(std::make_shared<Once>(chunks, task), threads);
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    struct State;
    WorkerPool();
    State* state_;
};

}  // namespace MLXCommon
