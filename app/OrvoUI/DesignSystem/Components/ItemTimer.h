#pragma once
// A timer a painted item waits on, made by a factory the item is given, so
// tests fire it by hand instead of waiting. The default runs on QTimer.

#include <functional>
#include <memory>

namespace OrvoUI::DesignSystem {

class ItemTimer {
  public:
    virtual ~ItemTimer() = default;
    // Fires after `seconds`, again and again when `repeating`; a running
    // timer restarts.
    virtual void start(double seconds, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

using ItemTimerFactory = std::function<std::unique_ptr<ItemTimer>(std::function<void()> fire)>;

// Timers on the main thread's event loop.
ItemTimerFactory qtItemTimers();

}  // namespace OrvoUI::DesignSystem
