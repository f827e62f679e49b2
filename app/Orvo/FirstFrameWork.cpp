#include "Orvo/FirstFrameWork.h"

#include <utility>

namespace Orvo {

void FirstFrameWork::defer(std::function<void()> work) {
    if (shown_) {
        work();
        return;
    }
    held_.push_back(std::move(work));
}

void FirstFrameWork::shown() {
    if (shown_) return;
    shown_ = true;
    // Work that defers more while it runs runs that at once.
    std::vector<std::function<void()>> held = std::move(held_);
    held_.clear();
    for (auto& work : held) work();
}

FirstFrameWork::Defer FirstFrameWork::deferrer(std::shared_ptr<FirstFrameWork> work) {
    return [work = std::move(work)](std::function<void()> later) { work->defer(std::move(later)); };
}

}  // namespace Orvo
