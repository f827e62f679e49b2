/*
 * Computes the whole card from style, layout, line count, start and current time, keeping no state
 * but constant tables. at() ties it together: the line count gives an estimate, the estimate a
 * step length, and elapsed time over that length the current step and the progress. Progress then
 * decides how many entries of the blocks() table are visible, while rows() arranges the same table
 * into lines without changing its order or indices.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingTimeline.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Screens {

using Model::Icon;
using Model::SummaryStyle;
using Model::WebSummaryLayout;

// The last step never becomes done in a reading from at(), which holds currentStep at 4 however
// long the job runs.
SummaryGeneratingTimeline::StepState SummaryGeneratingTimeline::Reading::state(int step) const {
    if (step < currentStep) return StepState::done;
    return step == currentStep ? StepState::current : StepState::upcoming;
}

std::vector<SummaryGeneratingTimeline::Step> SummaryGeneratingTimeline::steps(SummaryStyle style) {
    const bool web = style == SummaryStyle::web;
    // at() uses currentStep as an index here, so the list needs stepCount entries in id order.
    // Only the fourth depends on the style.
    return {
        {0, Icon::description, "Reading the transcript"},
        {1, Icon::gavel, "Finding decisions"},
        {2, Icon::taskAlt, "Collecting action items"},
        {3, web ? Icon::category : Icon::article,
         web ? "Laying out the page" : "Writing the summary"},
        {4, Icon::verified, "Checking every citation"},
    };
}

std::string SummaryGeneratingTimeline::title(SummaryStyle style) {
    return style == SummaryStyle::web ? "Making the summary page" : "Writing the summary";
}

const std::vector<SummaryGeneratingTimeline::Block>& SummaryGeneratingTimeline::blocks(
    SummaryStyle style, WebSummaryLayout layout) {
    // Table order is the order of appearance, as visibleBlocks counts from the front. Neighbouring
    // cards or tiles must fit one row by their widths, since rows() does not add them up: three of
    // 0.32 make 0.96, four of 0.23 make 0.92. The tables are static, so the returned reference
    // stays valid.
    static const std::vector<Block> text = {{0.5, 14, 0}, {0.95, 8, 1}, {0.85, 8, 1},
                                            {0.4, 11, 0}, {0.9, 8, 1},  {0.8, 8, 1},
                                            {0.4, 11, 0}, {0.95, 8, 1}, {0.6, 8, 1}};
    static const std::vector<Block> brief = {{0.55, 16, 0}, {0.95, 9, 1},  {0.7, 9, 1},
                                             {0.32, 64, 2}, {0.32, 64, 2}, {0.32, 64, 2}};
    static const std::vector<Block> report = {{0.55, 16, 0}, {0.95, 9, 1},  {0.8, 9, 1},
                                              {1.0, 44, 3},  {0.49, 50, 2}, {0.49, 50, 2},
                                              {0.4, 11, 0},  {0.95, 8, 1},  {0.85, 8, 1}};
    static const std::vector<Block> dashboard = {{0.55, 16, 0}, {0.9, 9, 1},   {0.23, 34, 4},
                                                 {0.23, 34, 4}, {0.23, 34, 4}, {0.23, 34, 4},
                                                 {0.49, 50, 2}, {0.49, 50, 2}, {1.0, 34, 3}};
    static const std::vector<Block> free = {{0.55, 16, 0}, {0.95, 9, 1},  {0.8, 9, 1},
                                            {0.49, 50, 2}, {0.49, 50, 2}, {0.4, 11, 0},
                                            {0.95, 8, 1},  {0.9, 8, 1},   {0.7, 8, 1}};
    if (style != SummaryStyle::web) return text;
    switch (layout) {
        case WebSummaryLayout::brief:
            return brief;
        case WebSummaryLayout::report:
            return report;
        case WebSummaryLayout::dashboard:
            return dashboard;
        case WebSummaryLayout::free:
            return free;
    }
    return brief;
}

std::vector<std::vector<SummaryGeneratingTimeline::Item>> SummaryGeneratingTimeline::rows(
    const std::vector<Block>& blocks) {
    std::vector<std::vector<Item>> rows;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const Block& block = blocks[index];
        const Item item{static_cast<int>(index), block.width, block.height, block.kind};
        // The dashboard's kinds 0, 1, 4, 4, 4, 4, 2, 2, 3 become rows of 1, 1, 4, 2 and 1 blocks:
        // the first card after the tiles differs in kind and opens a new row.
        const bool sideBySide = block.kind == 2 || block.kind == 4;
        if (sideBySide && !rows.empty() && !rows.back().empty() &&
            std::all_of(rows.back().begin(), rows.back().end(),
                        [&](const Item& other) { return other.kind == block.kind; })) {
            rows.back().push_back(item);
        } else {
            rows.push_back({item});
        }
    }
    return rows;
}

std::string SummaryGeneratingTimeline::clockText(double elapsed) {
    // Drops the fraction instead of rounding, so 67.9 gives "1:07". Negative time gives "0:00",
    // and there is no hour part: 3600 gives "60:00".
    const auto whole = static_cast<std::int64_t>(std::max(elapsed, 0.0));
    const std::int64_t seconds = whole % 60;
    return std::to_string(whole / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

SummaryGeneratingTimeline::Reading SummaryGeneratingTimeline::at(SummaryStyle style,
                                                                 WebSummaryLayout layout,
                                                                 std::int64_t lineCount,
                                                                 std::optional<double> since,
                                                                 double now) {
    Reading reading;
    reading.elapsed = since ? std::max(now - *since, 0.0) : 0.0;
    const double t = reading.elapsed;
    // 400 lines give 400 / 20 + 10 = 30 s and steps of 6 s. The clamp holds steps at 2 s for an
    // empty transcript and at 12 s from about 1000 lines on, so for longer ones the steps run out
    // before the estimate does.
    reading.estimate = static_cast<std::int64_t>(std::round(double(lineCount) / 20 + 10));
    reading.stepDuration = std::clamp(double(reading.estimate) / stepCount, 2.0, 12.0);
    reading.currentStep =
        std::min(static_cast<int>(std::floor(t / reading.stepDuration)), stepCount - 1);
    // With 6 s steps, 13 s elapsed is step index 2 and progress 13 / 30, about 0.43. The lower
    // bound lets the bar show something from the first moment.
    reading.progress = std::clamp(t / (reading.stepDuration * stepCount), 0.12, 1.0);
    // Nine blocks at progress 0.43 give 3.9, rounded up to 4. At the lower bound, 0.12 * 9 = 1.08
    // already shows two.
    const auto count = static_cast<double>(blocks(style, layout).size());
    // A product that lands on a whole number stays on it despite rounding.
    reading.visibleBlocks =
        std::max(1, static_cast<int>(std::ceil(reading.progress * count - 1e-9)));
    reading.clock = clockText(t);
    // Allows five seconds beyond the estimate: with 30 s the text changes at 35 s, not when the
    // progress fills.
    reading.estimateText =
        t < double(reading.estimate) + 5
            ? "Usually about " + std::to_string(reading.estimate) + " s for a meeting this long"
            : "Taking longer than usual; it is still working";
    reading.accessibilityLabel =
        title(style) + ". " + steps(style)[static_cast<std::size_t>(reading.currentStep)].title;
    return reading;
}

}  // namespace OrvoUI::Screens
