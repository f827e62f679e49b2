/*
 * Looks up a panel's widths in one constant table, with a row per panel and a column per group of
 * size classes. The default width and the clamping range both come from that row, and a stored
 * width is checked against them before it is shown.
 */
#include "OrvoUI/Model/Panel.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OrvoUI::Model {

namespace {

struct PanelWidths {
    double narrow;  // xs, s and m
    double l;
    double xl;
    ClosedRange range;
};

// In the order of the cases.
constexpr PanelWidths panelWidthTable[] = {
    {220, 220, 220, {180, 320}},
    {300, 340, 380, {260, 560}},
    {360, 360, 420, {260, 560}},
    {300, 300, 300, {260, 560}},
};
// Rows are found by the enumerator's position, so a new panel needs a row at the same place; this
// catches a missing row, not a swapped one.
static_assert(std::size(panelWidthTable) == allCases<Panel>().size());

const PanelWidths& widthsOf(Panel panel) {
    return panelWidthTable[static_cast<std::size_t>(panel)];
}

}  // namespace

double defaultWidth(Panel panel, SizeClass sizeClass) {
    const PanelWidths& widths = widthsOf(panel);
    switch (sizeClass) {
        case SizeClass::l:
            return widths.l;
        case SizeClass::xl:
            return widths.xl;
        default:
            return widths.narrow;
    }
}

ClosedRange range(Panel panel) {
    return widthsOf(panel).range;
}

double shownWidth(Panel panel, SizeClass sizeClass, std::optional<double> stored) {
    // Tested before the clamp, because NaN compares false with both bounds and would pass through
    // it unchanged.
    if (!stored || !std::isfinite(*stored)) return defaultWidth(panel, sizeClass);
    const ClosedRange bounds = range(panel);
    // For the sidebar, 500 becomes 320 and 100 becomes 180.
    return std::clamp(*stored, bounds.lower, bounds.upper);
}

std::string key(Panel panel, SizeClass sizeClass) {
    std::string joined(rawValue(panel));
    joined += '.';
    joined += label(sizeClass);
    return joined;
}

}  // namespace OrvoUI::Model
