#pragma once
// The summary as a page on a desk: where the paper, its padding and the text
// go for a viewport, and the reader's place (a paragraph and the distance
// from its top) kept across relayouts. Points throughout, y growing
// downwards, paragraph tops in page coordinates. Pure.

#include <cstddef>
#include <optional>
#include <vector>

namespace OrvoUI::Model {

struct SummaryPageFit {
    double margin = 0;       // the desk at each side
    double paperX = 0;       // the paper's left edge; its top is always `top`
    double paperWidth = 0;   // P
    double paperHeight = 0;  // A
    double padding = 0;      // D, between the paper's edge and the text
    double textWidth = 0;    // T
    double textHeight = 0;   // E
    double pageHeight = 0;   // the whole desk: the paper and `top` above and below

    static constexpr double top = 24;
    // The text's width is changed only beyond this, so that rounding does
    // not wrap the text anew on every layout.
    static constexpr double widthTolerance = 0.5;

    // None unless both sides of the viewport are positive. `usedHeight` is
    // the text's laid-out height, `rowBottom` the lowest inline translation
    // row's bottom measured from the text's top, when there are rows.
    static std::optional<SummaryPageFit> fit(double viewportWidth, double viewportHeight,
                                             double usedHeight,
                                             std::optional<double> rowBottom = std::nullopt);
    // The text's left edge and top on the page.
    double textX() const { return paperX + padding; }
    double textY() const { return top + padding; }

    bool operator==(const SummaryPageFit&) const = default;
};

struct SummaryReadingAnchor {
    std::size_t paragraph = 0;
    double offset = 0;  // from the paragraph's top to the visible top

    static constexpr double topTolerance = 1;
    static constexpr double scrollTolerance = 0.25;

    // None while the visible area starts within 1 point of the top, or
    // without paragraphs: the last paragraph whose top is at or above the
    // visible top (the first when none is).
    static std::optional<SummaryReadingAnchor> at(double visibleTop,
                                                  const std::vector<double>& paragraphTops);
    // Where the visible top goes to show the anchor again: the paragraph, or
    // the last one when fewer are left, within the scroll range. None
    // without paragraphs.
    std::optional<double> target(const std::vector<double>& paragraphTops, double documentHeight,
                                 double viewportHeight) const;

    bool operator==(const SummaryReadingAnchor&) const = default;
};

}  // namespace OrvoUI::Model
