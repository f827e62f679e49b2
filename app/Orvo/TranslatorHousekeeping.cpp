/*
 * Runs a coroutine that repeatedly sleeps and then asks whichever engine is active at that moment
 * to unload if idle. Stopping goes through a shared stop state, which the destructor also
 * triggers.
 */
#include "Orvo/TranslatorHousekeeping.h"

namespace Orvo {

TranslatorHousekeeping::TranslatorHousekeeping(
    OrvoRuntime::MainExecutor& executor,
    std::function<std::shared_ptr<LocalTranslationEngine>()> activeEngine,
    std::shared_ptr<MemoryPressureSource> pressure)
    : executor_(executor), activeEngine_(std::move(activeEngine)), pressure_(std::move(pressure)) {}

TranslatorHousekeeping::~TranslatorHousekeeping() {
    stop();
}

void TranslatorHousekeeping::start() {
    // The running loop holds a token of the old source, so it must be stopped before that source
    // is replaced, or two loops would tick.
    stop();
    ticks_ = std::stop_source();
    // The static coroutine gets its own copies, so it never reads this object after destruction.
    OrvoRuntime::spawn(tick(executor_, activeEngine_, ticks_.get_token()),
                       "translator housekeeping");
    if (pressure_ && !pressureStarted_) {
        pressureStarted_ = true;
        pressure_->start([active = activeEngine_](MemoryPressure) {
            if (auto engine = active()) engine->unloadIfIdle(0);
        });
    }
}

void TranslatorHousekeeping::stop() {
    ticks_.request_stop();
}

QCoro::Task<void> TranslatorHousekeeping::tick(
    OrvoRuntime::MainExecutor& executor,
    std::function<std::shared_ptr<LocalTranslationEngine>()> active, std::stop_token stop) {
    while (!stop.stop_requested()) {
        try {
            co_await executor.sleep(tickSeconds, stop);
        } catch (const platform::CancellationError&) {
            // A stop during the sleep ends the loop without a last unload request.
            co_return;
        }
        if (auto engine = active()) engine->unloadIfIdle(idleUnloadSeconds);
    }
}

}  // namespace Orvo
