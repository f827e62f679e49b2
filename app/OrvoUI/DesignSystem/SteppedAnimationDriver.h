#pragma once
// An animation clock that moves only when stepped: while one is installed,
// Qt Quick's animations advance by the steps alone, so a frame shows the
// same point of every animation in every run. Tests step it to see an
// animation's frames without waiting; the snapshot renderer steps it with
// its settling turns. One at a time; main thread only.

#include <QAnimationDriver>

namespace OrvoUI::DesignSystem {

class SteppedAnimationDriver : public QAnimationDriver {
  public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }
    SteppedAnimationDriver(const SteppedAnimationDriver&) = delete;
    SteppedAnimationDriver& operator=(const SteppedAnimationDriver&) = delete;

    qint64 elapsed() const override { return elapsed_; }
    void step(qint64 milliseconds) {
        elapsed_ += milliseconds;
        advance();
    }

  private:
    qint64 elapsed_ = 0;
};

}  // namespace OrvoUI::DesignSystem
