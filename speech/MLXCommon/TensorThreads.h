#pragma once
// Thread settings for tensor work. One pool owns the compute threads: our
// `WorkerPool`, which runs the quantized products and the other loops we
// split. libtorch's own intra-op team (OpenMP) stays at one thread from the
// moment this module is loaded, and OpenBLAS's threads at one. On this
// platform libtorch's float products go to OpenBLAS on one thread anyway, so
// its team only splits element-wise work, and a team whose threads spin at
// every barrier, beside a second pool and the rest of the desktop, made an
// 8-thread decoder step take seconds where one thread took 75 ms.

#include <cstdint>
#include <memory>

namespace MLXCommon {

class WorkerPool;

// Sets the pool's thread count (at least 1) for every later tensor loop;
// libtorch's intra-op threads and OpenBLAS's stay at 1.
void configureTensorThreads(int threads);

// The thread count for tensor loops started on the calling thread: that of
// the innermost `TensorThreadScope` alive on it, else
// `configureTensorThreads`'s, else the number of hardware threads.
int tensorThreads();

// The threads a loop of `parts` parts is worth when each thread must have
// at least `leastPerThread` of its `work` to repay it: at least 1, at most
// tensorThreads() and `parts`.
int threadsWorth(double work, double leastPerThread, std::int64_t parts);

// The pool that tensor loops started on the calling thread run on: that of
// the innermost `TensorThreadScope` alive on it that names one, else
// `WorkerPool::shared()`.
WorkerPool& tensorPool();

// Gives the calling thread's tensor loops `threads` threads (at least 1)
// while it lives, leaving every other thread's count as it is: a network run
// beside another (diarization windows beside the recognizer in a live
// recording) takes its own share without changing the other's, which a
// change of the process-wide count would. With a `pool`, the loops also run
// on that pool's workers rather than the shared one's, so that two such
// networks do not take turns with one set of workers. Scopes nest; each
// gives back what it found. Not to be moved to another thread.
class TensorThreadScope {
  public:
    explicit TensorThreadScope(int threads, std::shared_ptr<WorkerPool> pool = nullptr);
    ~TensorThreadScope();
    TensorThreadScope(const TensorThreadScope&) = delete;
    TensorThreadScope& operator=(const TensorThreadScope&) = delete;

  private:
    int previous_;  // 0: no scope was alive on the thread
    std::shared_ptr<WorkerPool> pool_;
    WorkerPool* previousPool_;  // null: the shared pool
};

}  // namespace MLXCommon
