#pragma once
// Reports that the system runs short of memory, so the app can give up
// models it holds only for speed. The system source watches the kernel's
// memory pressure (a PSI trigger on /proc/pressure/memory where one can be
// armed, else MemAvailable against MemTotal every five seconds) and calls
// its handler on the main executor.

#include "OrvoRuntime/MainExecutor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace Orvo {

enum class MemoryPressure { warning, critical };

class MemoryPressureSource {
  public:
    using Handler = std::function<void(MemoryPressure)>;
    virtual ~MemoryPressureSource() = default;
    // Starts reporting to the handler; called once.
    virtual void start(Handler handler) = 0;
};

// The level MemAvailable gives against MemTotal: critical below 5 %,
// warning below 10 %, else none.
std::optional<MemoryPressure> memoryPressureLevel(std::int64_t available, std::int64_t total);

class SystemMemoryPressureSource final : public MemoryPressureSource {
  public:
    explicit SystemMemoryPressureSource(OrvoRuntime::MainExecutor& executor);
    // Stops the watching thread.
    ~SystemMemoryPressureSource() override;

    void start(Handler handler) override;

  private:
    void watch(Handler handler);

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::jthread thread_;
};

}  // namespace Orvo
