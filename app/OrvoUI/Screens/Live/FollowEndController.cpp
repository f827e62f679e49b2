#include "OrvoUI/Screens/Live/FollowEndController.h"

#include <cmath>

namespace OrvoUI::Screens {

namespace {

constexpr double endSlack = 8;
// How far the view's end may move between the two reports of one re-layout.
constexpr double endMoveSlack = 1;

}  // namespace

FollowEndGeometry FollowEndController::reduce(const FollowEndInput& input) {
    const double content = input.contentHeight - input.popoverRoom;
    return {input.visibleEnd < content - endSlack, std::round(content),
            std::round(input.viewHeight)};
}

FollowEndController::Action FollowEndController::update(const FollowEndInput& input) {
    const FollowEndGeometry geometry = reduce(input);
    const std::optional<FollowEndGeometry> before = last_;
    // While a popover is open its turn holds the view, and the list moves
    // the view again as the popover's room goes: closing the popover of a
    // turn pinned to the top, with the end in view, leaves the view above
    // the end. Neither is the user's leaving.
    const double room = std::round(input.popoverRoom);
    const bool popoverMoved = room > 0 || lastRoom_ != room;
    lastRoom_ = room;
    if (before == geometry && !popoverMoved) return Action::none;
    last_ = geometry;
    const bool heightKept = before && before->contentHeight == geometry.contentHeight;
    // A view its layout resized ends elsewhere in the same content, as a
    // scrolled one would: that leaves the end for no user, but coming back
    // that way follows again, as there is nothing left to jump to.
    const bool viewKept = before && before->viewHeight == geometry.viewHeight;
    const bool left = (heightKept && viewKept && !popoverMoved) || input.userScrolling;
    const bool back = heightKept || input.userScrolling;
    // The list moves its view onto the new end of content that shrank
    // (rows wrapped wider, rows left out in xs) before it reports the new
    // height: that one report reads as leaving, and the next has the
    // content's end come to a view that did not move. That leave was no
    // one's.
    const bool relaidOut =
        leftAt_ && !heightKept && std::abs(input.visibleEnd - *leftAt_) < endMoveSlack;
    leftAt_.reset();
    if (!scrolledUp_) {
        if (geometry.away && left) {
            linesWhenScrolledUp_ = input.lineCount;
            scrolledUp_ = true;
            if (!input.userScrolling) leftAt_ = input.visibleEnd;
            return Action::none;
        }
        // Growth, or the first look at a view not at its end. Content that
        // shrank under a view the list had just moved (a merge regrouping
        // the rows as its popover closed) can leave the view past the new
        // end: that is brought back too.
        const bool beyond =
            !heightKept && input.visibleEnd > input.contentHeight - input.popoverRoom + endSlack;
        if ((geometry.away || beyond) && !input.userScrolling) return Action::pinToEnd;
        return Action::none;
    }
    if (!geometry.away && (back || relaidOut)) scrolledUp_ = false;
    return Action::none;
}

void FollowEndController::followEnd() {
    scrolledUp_ = false;
    leftAt_.reset();
}

void FollowEndController::scrollToTop(std::int64_t lineCount) {
    leftAt_.reset();
    if (!scrolledUp_) linesWhenScrolledUp_ = lineCount;
    scrolledUp_ = true;
}

std::string FollowEndController::jumpLabel(std::int64_t lineCount, bool sampleStore) const {
    const std::int64_t count = sampleStore ? 3 : lineCount - linesWhenScrolledUp_;
    if (count < 1) return "Jump to live";
    return "Jump to live · " + std::to_string(count) + " new line" + (count == 1 ? "" : "s");
}

}  // namespace OrvoUI::Screens
