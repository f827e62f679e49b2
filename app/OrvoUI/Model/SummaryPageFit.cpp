/*
 * Computes the paper's geometry from the viewport and the height of the laid-out text, and carries
 * the reading place over a relayout: at records it from the old paragraph tops, target turns it
 * into a scroll position for the new ones.
 */
#include "OrvoUI/Model/SummaryPageFit.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

std::optional<SummaryPageFit> SummaryPageFit::fit(double viewportWidth, double viewportHeight,
                                                  double usedHeight,
                                                  std::optional<double> rowBottom) {
    // Written as negations so that NaN is refused too.
    if (!(viewportWidth > 0) || !(viewportHeight > 0)) return std::nullopt;
    SummaryPageFit fit;
    fit.margin = viewportWidth < 560 ? 10 : 28;
    // A viewport 800 wide gives paper of 744 at x 28 and text of 624; one 1200 wide gives paper of
    // 900 at x 150.
    fit.paperWidth = std::clamp(viewportWidth - 2 * fit.margin, 120.0, 900.0);
    fit.paperX = std::max((viewportWidth - fit.paperWidth) / 2, fit.margin);
    fit.padding = fit.paperWidth < 500 ? 24 : 60;
    fit.textWidth = std::max(fit.paperWidth - 2 * fit.padding, 72.0);
    fit.textHeight =
        std::max({std::ceil(usedHeight + 24), rowBottom ? std::ceil(*rowBottom + 24) : 24.0, 80.0});
    // A portrait sheet up to 1080 points, never shorter than the viewport.
    fit.paperHeight = std::max({2 * fit.padding + fit.textHeight,
                                std::min(fit.paperWidth * 1.28, 1080.0), viewportHeight - 48});
    fit.pageHeight = fit.paperHeight + 2 * top;
    return fit;
}

std::optional<SummaryReadingAnchor> SummaryReadingAnchor::at(
    double visibleTop, const std::vector<double>& paragraphTops) {
    if (visibleTop <= topTolerance || paragraphTops.empty()) return std::nullopt;
    std::size_t anchored = 0;
    for (std::size_t i = 0; i < paragraphTops.size(); ++i) {
        // Relies on the tops being in ascending order. With tops 0, 100 and 300, a visible top of
        // 150 gives paragraph 1 and offset 50.
        if (paragraphTops[i] > visibleTop) break;
        anchored = i;
    }
    return SummaryReadingAnchor{anchored, visibleTop - paragraphTops[anchored]};
}

std::optional<double> SummaryReadingAnchor::target(const std::vector<double>& paragraphTops,
                                                   double documentHeight,
                                                   double viewportHeight) const {
    if (paragraphTops.empty()) return std::nullopt;
    const double top = paragraphTops[std::min(paragraph, paragraphTops.size() - 1)];
    // A document shorter than the viewport has the range 0 to 0.
    return std::clamp(top + offset, 0.0, std::max(documentHeight - viewportHeight, 0.0));
}

}  // namespace OrvoUI::Model
