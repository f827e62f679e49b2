#pragma once
// The launch's work that can wait until the main window's first frame is on
// the screen (the speech warm-up, the library's retention pass and the model
// clean-up, the service's region refresh, the queued transcripts, the views'
// parts below the fold), so that none of it reads a model folder, touches
// the network or walks the library before the user sees the window. Main
// thread only.

#include <functional>
#include <memory>
#include <vector>

namespace Orvo {

class FirstFrameWork {
  public:
    // What the composition root is given: hands one piece of work over.
    using Defer = std::function<void(std::function<void()> work)>;

    // Held until shown(); at once after it.
    void defer(std::function<void()> work);
    // The first frame is on the screen: runs the held work in the order it
    // came, once.
    void shown();
    bool isShown() const { return shown_; }

    // A Defer over `work`, which it keeps alive.
    static Defer deferrer(std::shared_ptr<FirstFrameWork> work);

  private:
    bool shown_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace Orvo
