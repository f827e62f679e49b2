#pragma once
// The app's care of its translation engine: every 60 seconds the active
// engine is asked to unload when it has been idle for 600 seconds, and at
// once (idle for no time at all) when the system reports memory pressure.

#include "Orvo/LocalTranslationEngine.h"
#include "Orvo/MemoryPressureSource.h"
#include "OrvoRuntime/MainExecutor.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace Orvo {

class TranslatorHousekeeping {
  public:
    static constexpr double tickSeconds = 60;
    static constexpr double idleUnloadSeconds = 600;

    // `activeEngine` gives the engine that is active at the moment, if any.
    TranslatorHousekeeping(OrvoRuntime::MainExecutor& executor,
                           std::function<std::shared_ptr<LocalTranslationEngine>()> activeEngine,
                           std::shared_ptr<MemoryPressureSource> pressure);
    ~TranslatorHousekeeping();

    // Cancels earlier ticks and starts new ones; the pressure source is
    // started the first time only.
    void start();
    void stop();

  private:
    static QCoro::Task<void> tick(OrvoRuntime::MainExecutor& executor,
                                  std::function<std::shared_ptr<LocalTranslationEngine>()> active,
                                  std::stop_token stop);

    OrvoRuntime::MainExecutor& executor_;
    std::function<std::shared_ptr<LocalTranslationEngine>()> activeEngine_;
    std::shared_ptr<MemoryPressureSource> pressure_;
    bool pressureStarted_ = false;
    std::stop_source ticks_;
};

}  // namespace Orvo
