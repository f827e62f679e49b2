/*
 * Fits time labels into the transcript's time column, widens the column for long times, and picks
 * the time text and glossary tips to show.
 */
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Model {

double TranscriptMetrics::timeInset() const {
    if (!showsTime) return 0;
    return gutter >= 60 ? 12 : 10;
}

TranscriptMetrics::TimeLabelFit TranscriptMetrics::fitTimeLabel(double width,
                                                                std::optional<double> inset) const {
    constexpr double gapBeforeText = 3;
    constexpr double clearOfTheBar = 7;  // the bar beside a marked line ends at 5
    const double start = inset.value_or(timeInset());
    const double end = gutter - gapBeforeText;
    // A width that is zero, negative or not a number counts as fitting.
    if (!(width > 0) || start + width <= end) return {start, 1, std::max(0.0, end - start)};
    // In a column of 62 with inset 12, labels must end at 59. A width of 50 moves to x 9 at full
    // size; a width of 60 stops at 7 and shrinks to 52/60.
    const double x = std::max(std::min(start, clearOfTheBar), end - width);
    const double room = std::max(0.0, end - x);
    return {x, room > 0 ? std::min(1.0, room / width) : 1, room};
}

TranscriptMetrics TranscriptMetrics::fittingTimes(double widest, double minutes) const {
    TranscriptMetrics fitted = *this;
    if (!showsTime || !(widest > minutes)) return fitted;
    // The new gutter must be set first, as `fitted.timeInset()` reads it. From 52, labels of 45
    // against 30 give 67, then 69 with the inset's step.
    fitted.gutter = gutter + widest - minutes;
    // A column grown to 60 or more starts its labels further in.
    fitted.gutter = std::ceil(fitted.gutter + fitted.timeInset() - timeInset());
    return fitted;
}

std::string lineTimeText(const TranscriptLine& line) {
    if (line.time.starts_with("00:")) return line.time.substr(3);
    return line.time;
}

std::string widestLineTimeText(const std::vector<TranscriptLine>& lines) {
    std::string widest;
    for (const TranscriptLine& line : lines) {
        std::string shown = lineTimeText(line);
        if (shown.size() > widest.size()) widest = std::move(shown);
    }
    return widest;
}

std::map<std::string, std::string, std::less<>> glossaryTipsOf(
    const std::vector<GlossaryTerm>& glossary) {
    std::map<std::string, std::string, std::less<>> tips;
    // emplace keeps the first definition when a term appears twice.
    for (const GlossaryTerm& term : glossary)
        if (!term.definition.empty()) tips.emplace(term.term, term.definition);
    return tips;
}

}  // namespace OrvoUI::Model
