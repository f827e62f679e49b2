#include "MLXCommon/TensorThreads.h"

#include "MLXCommon/WorkerPool.h"

#include <ATen/Parallel.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace MLXCommon {

namespace {

void keepLibraryThreadsSerial() {
    // Looked up at run time: the BLAS behind libtorch is whichever the system
    // selected, and only OpenBLAS has this knob.
    using SetThreads = void (*)(int);
    if (auto set =
            reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) {
        set(1);
    }
    // Threads that start tensor work later take this setting from libtorch.
    if (at::get_num_threads() != 1) at::set_num_threads(1);
}

std::atomic<int>& poolThreads() {
    static std::atomic<int> threads{
        std::max(1, static_cast<int>(std::thread::hardware_concurrency()))};
    return threads;
}

// The innermost scope's count on this thread; 0 outside every scope.
thread_local int scopedThreads = 0;
// The innermost scope's pool on this thread; null: the shared pool.
thread_local WorkerPool* scopedPool = nullptr;

// At load, before any tensor operation can start libtorch's team.
[[maybe_unused]] const bool libraryThreadsSerial = (keepLibraryThreadsSerial(), true);

}  // namespace

void configureTensorThreads(int threads) {
    keepLibraryThreadsSerial();
    poolThreads().store(std::max(threads, 1));
}

int tensorThreads() {
    return scopedThreads > 0 ? scopedThreads : poolThreads().load();
}

int threadsWorth(double work, double leastPerThread, std::int64_t parts) {
    const std::int64_t most =
        std::max<std::int64_t>(1, std::min<std::int64_t>(tensorThreads(), parts));
    return static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(work / leastPerThread), 1, most));
}

WorkerPool& tensorPool() {
    return scopedPool != nullptr ? *scopedPool : WorkerPool::shared();
}

TensorThreadScope::TensorThreadScope(int threads, std::shared_ptr<WorkerPool> pool)
    : previous_(scopedThreads), pool_(std::move(pool)), previousPool_(scopedPool) {
    scopedThreads = std::max(threads, 1);
    if (pool_) scopedPool = pool_.get();
}

TensorThreadScope::~TensorThreadScope() {
    scopedThreads = previous_;
    scopedPool = previousPool_;
}

}  // namespace MLXCommon
