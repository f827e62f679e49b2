/*
 * Sums up one paragraph's line translations, refined text and flags as display text, one status
 * and screen reader elements. The functions read the state they are given and change nothing. A
 * non-empty refined text outranks the lines in both the shown text and the status. Below it,
 * pending is checked before failed, so a block with work still under way does not report an error
 * yet.
 */
#include "OrvoUI/Model/TranslationBlock.h"

#include <algorithm>

namespace OrvoUI::Model {
namespace {

// A refined text that is present but empty counts as none, so callers fall back to the lines. They
// dereference refined right after a true result.
bool hasRefined(const ParagraphTranslationState& state) {
    return state.refined && !state.refined->empty();
}

bool anyLine(const ParagraphTranslationState& state, LineTranslationStatus status) {
    return std::any_of(
        state.lines.begin(), state.lines.end(),
        [status](const TranslationBlock::Line& line) { return line.status == status; });
}

}  // namespace

bool ParagraphTranslationState::hasContent() const {
    // The paragraph's own flags are enough here: a block appears during refining even when no line
    // has a status.
    if (hasRefined(*this) || refining || failed) return true;
    return std::any_of(lines.begin(), lines.end(),
                       [](const TranslationBlock::Line& line) { return line.status.has_value(); });
}

std::optional<std::string> ParagraphTranslationState::text(const std::string& lineID) const {
    for (const TranslationBlock::Line& line : lines) {
        if (line.id != lineID) continue;
        if (line.status == LineTranslationStatus::done) return line.text;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string TranslationBlock::shownText(const ParagraphTranslationState& state) {
    if (hasRefined(state)) return *state.refined;
    std::string joined;
    for (const Line& line : state.lines) {
        if (line.status != LineTranslationStatus::done || !line.text) continue;
        // The space depends on what is joined so far, so skipped lines leave no gap: done "A",
        // pending, done "B" gives "A B".
        if (!joined.empty()) joined += ' ';
        joined += *line.text;
    }
    return joined;
}

bool TranslationBlock::allShown(const ParagraphTranslationState& state) {
    if (hasRefined(state)) return true;
    if (state.refining || state.failed) return false;
    return std::all_of(state.lines.begin(), state.lines.end(), [](const Line& line) {
        // A line without a status has nothing to wait for and does not hold the result back.
        return !line.status || line.status == LineTranslationStatus::done;
    });
}

bool TranslationBlock::pending(const ParagraphTranslationState& state) {
    return state.refining || anyLine(state, LineTranslationStatus::pending);
}

bool TranslationBlock::failed(const ParagraphTranslationState& state) {
    // With one line failed and another pending this is false until the pending one settles.
    if (pending(state) || state.refined) return false;
    return state.failed || anyLine(state, LineTranslationStatus::failed);
}

LineTranslationStatus TranslationBlock::status(const ParagraphTranslationState& state) {
    if (hasRefined(state)) return LineTranslationStatus::refined;
    if (pending(state)) return LineTranslationStatus::pending;
    if (failed(state)) return LineTranslationStatus::failed;
    // What is left is done, which includes a state with no lines at all.
    return LineTranslationStatus::done;
}

std::string TranslationBlock::statusWord(LineTranslationStatus status) {
    switch (status) {
        case LineTranslationStatus::pending:
            return "Pending";
        case LineTranslationStatus::done:
            return "Done";
        case LineTranslationStatus::refined:
            return "Refined";
        case LineTranslationStatus::failed:
            return "Failed";
    }
    return "Pending";
}

std::optional<double> TranslationBlock::maxWidth(Placement placement, double leadingInset) {
    // Beside the text there is no limit; below it, an inset of 40 gives 740.
    if (placement == Placement::beside) return std::nullopt;
    return leadingInset + maxBelowWidth;
}

std::vector<TranslationBlock::AccessibleElement> TranslationBlock::accessibleElements(
    const std::string& firstLineID, const ParagraphTranslationState& state) {
    std::vector<AccessibleElement> elements;
    std::string label = shownText(state);
    // Text wins over the failure wording: with one line done and one failed, the label is the done
    // text and the status carries the failure.
    if (label.empty()) label = failed(state) ? "Translation failed" : "Translating";
    elements.push_back(
        {"transcript.paragraphTranslation." + firstLineID, std::move(label), status(state)});
    if (hasRefined(state)) {
        // The refined text covers the whole paragraph, so one element under the first line's ID
        // replaces the elements of the single lines.
        elements.push_back({"transcript.lineTranslation." + firstLineID, *state.refined,
                            LineTranslationStatus::refined});
        return elements;
    }
    for (const Line& line : state.lines) {
        if (!line.status) continue;
        std::string text;
        if (line.text) {
            text = *line.text;
        } else {
            text = *line.status == LineTranslationStatus::failed ? "Translation failed"
                                                                 : "Translating";
        }
        elements.push_back(
            {"transcript.lineTranslation." + line.id, std::move(text), *line.status});
    }
    return elements;
}

}  // namespace OrvoUI::Model
