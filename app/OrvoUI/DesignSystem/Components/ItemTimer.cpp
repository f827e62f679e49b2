/*
 * Implements ItemTimer on a QTimer held by value, so destroying the object also ends its firing.
 */
#include "OrvoUI/DesignSystem/Components/ItemTimer.h"

#include <QTimer>

#include <cmath>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

class QtItemTimer final : public ItemTimer {
  public:
    explicit QtItemTimer(std::function<void()> fire) {
        QObject::connect(&timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    }
    void start(double seconds, bool repeating) override {
        timer_.setSingleShot(!repeating);
        // Rounded to whole milliseconds: 0.25 seconds gives 250, and 0.0004 gives 0, which QTimer
        // fires as soon as the event loop gets to it.
        timer_.start(static_cast<int>(std::lround(seconds * 1000)));
    }
    void stop() override { timer_.stop(); }
    bool active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

}  // namespace

ItemTimerFactory qtItemTimers() {
    return [](std::function<void()> fire) -> std::unique_ptr<ItemTimer> {
        return std::make_unique<QtItemTimer>(std::move(fire));
    };
}

}  // namespace OrvoUI::DesignSystem
