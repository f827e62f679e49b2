#pragma once
// Whether the live transcript follows its newest line. Every scroll
// geometry update is reduced to whether the view ends more than 8 points
// above the content's end and the content's and the view's heights rounded
// to a point; the rule runs only when that changes, or while a popover's
// room is there or has just gone. While following,
// growth that the user is not scrolling through pins the view to the end;
// leaving the end (with both heights unchanged, or while the user scrolls)
// stops following and remembers the line count, which the jump control
// counts from. The view resized by its layout is no leaving: it is pinned
// like growth. Nor is the list re-laying out shrunk content: a leave with
// no user scrolling, undone by the next update bringing the content's end
// to the unmoved view's end, follows again. Coming back within 8 points,
// the jump control and a scroll request to the bottom follow again. The
// popover's room below the last turn is left out of the content, and the
// view moved as it comes or goes is no leaving, so opening or closing a
// popover never flips the state. Plain values, main thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Screens {

struct FollowEndGeometry {
    bool away = false;
    double contentHeight = 0;  // rounded, halves away from zero
    double viewHeight = 0;     // rounded alike

    bool operator==(const FollowEndGeometry&) const = default;
};

struct FollowEndInput {
    double contentHeight = 0;  // including `popoverRoom`
    double visibleEnd = 0;     // the scroll offset plus the view's height
    double viewHeight = 0;
    double popoverRoom = 0;
    bool userScrolling = false;
    std::int64_t lineCount = 0;
};

class FollowEndController {
  public:
    enum class Action { none, pinToEnd };

    static FollowEndGeometry reduce(const FollowEndInput& input);

    // The caller moves the view to the end, unanimated, on `pinToEnd`.
    Action update(const FollowEndInput& input);
    // The jump control or a request for the bottom: following again; the
    // caller scrolls to the end.
    void followEnd();
    // A request for the top: scrolled up, counting from `lineCount`.
    void scrollToTop(std::int64_t lineCount);

    bool scrolledUp() const { return scrolledUp_; }
    std::int64_t linesWhenScrolledUp() const { return linesWhenScrolledUp_; }

    // "Jump to live · 3 new lines", "… 1 new line", or "Jump to live"
    // below one; the sample store always counts 3.
    std::string jumpLabel(std::int64_t lineCount, bool sampleStore) const;

  private:
    std::optional<FollowEndGeometry> last_;
    // The popover's room at the last update, rounded.
    double lastRoom_ = 0;
    // Where the view ended when the last update left the end with no user
    // scrolling; kept for the next update only.
    std::optional<double> leftAt_;
    bool scrolledUp_ = false;
    std::int64_t linesWhenScrolledUp_ = 0;
};

}  // namespace OrvoUI::Screens
