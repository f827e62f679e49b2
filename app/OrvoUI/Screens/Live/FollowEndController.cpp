#include "OrvoUI/Screens/Live/FollowEndController.h"

#include <cmath>

namespace OrvoUI::Screens {

namespace {

constexpr double endSlack = 8;

}  // namespace

FollowEndGeometry FollowEndController::reduce(const FollowEndInput& input) {
    const double content = input.contentHeight - input.popoverRoom;
    return {input.visibleEnd < content - endSlack, std::round(content),
            std::round(input.viewHeight)};
}

FollowEndController::Action FollowEndController::update(const FollowEndInput& input) {
    const FollowEndGeometry geometry = reduce(input);
    const std::optional<FollowEndGeometry> before = last_;
    if (before == geometry) return Action::none;
    last_ = geometry;
    const bool heightKept = before && before->contentHeight == geometry.contentHeight;
    // A view its layout resized ends elsewhere in the same content, as a
    // scrolled one would: that leaves the end for no user, but coming back
    // that way follows again, as there is nothing left to jump to.
    const bool viewKept = before && before->viewHeight == geometry.viewHeight;
    const bool left = (heightKept && viewKept) || input.userScrolling;
    const bool back = heightKept || input.userScrolling;
    if (!scrolledUp_) {
        if (geometry.away && left) {
            linesWhenScrolledUp_ = input.lineCount;
            scrolledUp_ = true;
            return Action::none;
        }
        // Growth, or the first look at a view not at its end.
        if (geometry.away && !input.userScrolling) return Action::pinToEnd;
        return Action::none;
    }
    if (!geometry.away && back) scrolledUp_ = false;
    return Action::none;
}

void FollowEndController::followEnd() {
    scrolledUp_ = false;
}

void FollowEndController::scrollToTop(std::int64_t lineCount) {
    if (!scrolledUp_) linesWhenScrolledUp_ = lineCount;
    scrolledUp_ = true;
}

std::string FollowEndController::jumpLabel(std::int64_t lineCount, bool sampleStore) const {
    const std::int64_t count = sampleStore ? 3 : lineCount - linesWhenScrolledUp_;
    if (count < 1) return "Jump to live";
    return "Jump to live · " + std::to_string(count) + " new line" + (count == 1 ? "" : "s");
}

}  // namespace OrvoUI::Screens
