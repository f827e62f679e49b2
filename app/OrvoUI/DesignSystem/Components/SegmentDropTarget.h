#pragma once
// Which segment of a segmented control a drag is over. Enter and leave of
// neighbouring segments can arrive in either order when the pointer moves
// fast, so a leave clears only its own segment.

#include <optional>

namespace OrvoUI::DesignSystem {

class SegmentDropTarget {
  public:
    void enter(int segment) { target_ = segment; }
    void leave(int segment) {
        if (target_ == segment) target_.reset();
    }
    const std::optional<int>& target() const { return target_; }

  private:
    std::optional<int> target_;
};

}  // namespace OrvoUI::DesignSystem
