#pragma once
// Persistent threads that share the chunks of one job with the thread that
// asks for it. Each thread first claims chunks, one at a time, from a range
// of its own, then from the others' ranges, so a worker the system schedules
// late takes fewer of them, yet the threads do not queue for one counter;
// and a job whose chunks may run twice
// does not wait for a worker that was descheduled in the middle of one: the
// caller runs that chunk again itself, and the first to finish a chunk
// delivers it. Callers whose jobs run at once (the two tracks' speaker
// models) share the workers out evenly, each caller counted as one of the
// threads its job asks for, so two jobs at once take no more threads than
// one does, and neither is left to its caller alone. Work that a chunk starts in turn runs on
// the thread that runs the chunk. Besides the process's shared pool, a
// consumer that runs beside others (the recognizer beside the speaker
// models) has its own, so that neither takes turns with the other's jobs.

#include <algorithm>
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
        struct alignas(64) ChunkState {
            std::atomic<std::uint8_t> value{waiting};
        };
        // The chunks one thread claims first; others take what it leaves.
        struct alignas(64) Range {
            std::atomic<std::int64_t> next{0};
            std::int64_t end = 0;
        };
        // Splits the chunks into one range per thread taking part, before
        // the job is handed to any.
        void share(int participants);
        // Runs chunks until none is left to claim, starting with the range of
        // `participant`; returns how many it ran.
        std::int64_t participate(int participant);
        // For repeatable jobs: true once every chunk from `firstUndelivered`
        // on has been delivered; moves `firstUndelivered` past those that are.
        bool allDelivered(std::int64_t& firstUndelivered) const;
        void runClaimed(std::int64_t chunk);

        // Read by every thread that takes part, so kept off the cache line of
        // the reference count that make_shared places before the job, which
        // each worker writes when it lets go of the job.
        alignas(64) const std::int64_t chunks_;
        const bool repeatable_;
        int participants_ = 1;
        // Repeatable jobs only. A chunk's state is written by the thread that
        // runs it and polled by the caller: one cache line each, so that the
        // threads finishing chunks do not take one line from each other.
        std::unique_ptr<ChunkState[]> states_;
        Range* ranges_ = &alone_;  // participants_ of them
        Range alone_;
        std::unique_ptr<Range[]> rangeStore_;
        // Chunks complete, which the caller waits on: those of a repeatable
        // job as each is delivered (reading each chunk's state instead took
        // its line from the thread that wrote it, one after another at the
        // end of a job), the others counted once per thread on its way out.
        alignas(64) std::atomic<std::int64_t> completed_{0};
        // The first failure, under its own lock: a chunk run on a worker may
        // fail while the caller is reading it, after the caller's own run of
        // the same chunk failed too.
        std::mutex failureLock_;
        std::exception_ptr failure_;
    };

    // The process's pool; its threads are started as jobs first need them.
    static WorkerPool& shared();

    // Another pool that, as the shared one, lasts until the process ends.
    static std::shared_ptr<WorkerPool> lasting();

    // A pool of its own, whose threads are started as its jobs first need
    // them and stopped when it goes; no job may be running on it then.
    WorkerPool();
    ~WorkerPool();

    // The workers started so far: the largest team a job has had, less the
    // caller.
    int startedWorkers() const;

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

    // Steps run one after another, each cut into `chunksPerStep` chunks
    // that task(step, chunk, deliver) runs on at most `threads` threads, the
    // caller's among them; a step's chunks start once every chunk of the
    // step before has been delivered. The threads claim chunks as they come,
    // so a thread that joins late or not at all leaves its share to the
    // others: steps too short to be jobs of their own each (a recurrent
    // layer's time steps) share one team of threads. A chunk may run more
    // than once: a thread that has waited a while for a step's last chunks
    // runs them itself, as the repeatable jobs' caller does, so a worker the
    // system descheduled holds up no step for its time slice. task() makes
    // its results aside and writes them only when deliver() says so, which
    // is true for one run of each chunk. The first exception a chunk throws
    // is rethrown here.
    template <typename Task>
    void runSteps(std::int64_t steps, std::int64_t chunksPerStep, int threads, Task&& task) {
        Stepped job(steps * chunksPerStep, chunksPerStep);
        if (job.total <= 0) return;
        auto once = [&](std::int64_t index) {
            if (job.states[index].load(std::memory_order_relaxed) != Stepped::waiting) return;
            const std::int64_t step = index / job.perStep, chunk = index % job.perStep;
            bool delivered = false;
            try {
                task(step, chunk, [&] { return delivered = job.deliver(index); });
            } catch (...) {
                job.fail(std::current_exception());
                // A failed chunk counts as delivered, or the next step would
                // wait for it forever.
                if (!delivered) delivered = job.deliver(index);
            }
            if (delivered) job.finish(index);
        };
        run(std::max(threads, 1), threads, [&](std::int64_t) {
            for (std::int64_t index = job.claimed.fetch_add(1); index < job.total;
                 index = job.claimed.fetch_add(1)) {
                job.waitForStep(index / job.perStep, once);
                once(index);
            }
        });
        job.rethrow();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    struct State;
    // The shared state of a runSteps job.
    struct Stepped {
        enum : std::uint8_t { waiting, delivering, finished };
        Stepped(std::int64_t total, std::int64_t perStep);
        bool deliver(std::int64_t index);
        void finish(std::int64_t index);
        void fail(std::exception_ptr error);
        void rethrow();
        // Until every chunk before `step` is delivered; runs the chunks of
        // the step in progress by `once` when they keep it waiting.
        template <typename Once>
        void waitForStep(std::int64_t step, Once& once) {
            for (auto since = startWaiting(); !stepReady(step);) {
                if (!rescueDue(since)) continue;
                const std::int64_t first = finishedCount.load() / perStep * perStep;
                for (std::int64_t index = first; index < first + perStep && index < total; ++index)
                    once(index);
            }
        }
        bool stepReady(std::int64_t step) const {
            return finishedCount.load(std::memory_order_acquire) >= step * perStep;
        }
        static std::int64_t startWaiting();
        // Spins once; true once a rescue is due, which starts a new wait.
        static bool rescueDue(std::int64_t& since);

        const std::int64_t total, perStep;
        std::unique_ptr<std::atomic<std::uint8_t>[]> states;
        alignas(64) std::atomic<std::int64_t> claimed{0};
        alignas(64) std::atomic<std::int64_t> finishedCount{0};
        std::mutex failureLock;
        std::exception_ptr failure;
    };
    State* state_;
};

}  // namespace MLXCommon
