#pragma once
// A one-shot gate: wait() blocks until openNow(), and returns at once ever
// after. Waiters are released in the order they began to wait.

#include "Channel/FairSemaphore.h"

#include <cstddef>
#include <mutex>

namespace OrvoPipeline {

class Gate {
  public:
    void wait() {
        {
            std::lock_guard lock(mutex_);
            if (open_) return;
            ++waiting_;
        }
        released_.acquire();
    }

    void openNow() {
        std::size_t waiting;
        {
            std::lock_guard lock(mutex_);
            if (open_) return;
            open_ = true;
            waiting = waiting_;
            waiting_ = 0;
        }
        for (std::size_t i = 0; i < waiting; ++i) released_.release();
    }

    std::size_t waiterCount() const { return released_.waiterCount(); }

    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

  private:
    mutable std::mutex mutex_;
    bool open_ = false;
    std::size_t waiting_ = 0;
    platform::FairSemaphore released_{0};
};

}  // namespace OrvoPipeline
