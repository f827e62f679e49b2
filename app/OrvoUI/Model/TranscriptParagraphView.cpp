/*
 * Turns one paragraph and its host's inputs into values for drawing, the menu and copying, and
 * keeps the hover state behind the paragraph's toolbar. The view settles line states, translation
 * presence and callback facts once, in its constructor; placement, render and menu context are
 * then derived from those on request. The hover tracker is separate and stateful: line reports,
 * toolbar reports and a delayed clear all meet in one current hover, and a callback announces its
 * changes.
 */
#include "OrvoUI/Model/TranscriptParagraphView.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Model {

TranscriptParagraphView::TranscriptParagraphView(
    TranscriptParagraph paragraph, const std::function<LineState(const TranscriptLine&)>& state,
    Inputs inputs)
    : paragraph_(std::move(paragraph)), inputs_(std::move(inputs)) {
    states_.reserve(paragraph_.lines.size());
    for (const TranscriptLine& line : paragraph_.lines) states_.push_back(state(line));
    // With an empty translation dropped here, the later methods need only test whether one is
    // present.
    if (inputs_.translation && !inputs_.translation->hasContent()) inputs_.translation.reset();
    const ParagraphActions& actions = inputs_.actions;
    // Callbacks cannot be compared with each other, so their presence is recorded as plain flags
    // that operator== can use.
    tappable_ = static_cast<bool>(actions.onTap);
    menuFacts_ = {.canAsk = static_cast<bool>(actions.onAsk),
                  .translation = actions.translation.has_value(),
                  .liveTranslation = actions.translation && actions.translation->liveTranslation,
                  .canAddSpeaker = static_cast<bool>(actions.onNewSpeaker)};
}

// Only side by side depends on the width: at 759 it becomes inline, at 760 it stays.
TranslationDisplayMode TranscriptParagraphView::effectiveMode(double contentWidth) const {
    const TranslationDisplayMode mode = inputs_.translationDisplayMode;
    if (mode == TranslationDisplayMode::sideBySide && contentWidth < sideBySideMinWidth)
        return TranslationDisplayMode::inline_;
    return mode;
}

// Reads the requested mode without a width, since narrowing never turns another mode into
// translation only or out of it.
bool TranscriptParagraphView::replacesOriginal() const {
    return inputs_.translationDisplayMode == TranslationDisplayMode::translationOnly &&
           inputs_.translation.has_value();
}

std::optional<TranslationBlock::Placement> TranscriptParagraphView::blockPlacement(
    double contentWidth) const {
    if (!inputs_.translation) return std::nullopt;
    switch (effectiveMode(contentWidth)) {
        case TranslationDisplayMode::sideBySide:
            return TranslationBlock::Placement::beside;
        case TranslationDisplayMode::inline_:
            return TranslationBlock::Placement::below;
        case TranslationDisplayMode::translationOnly:
            // The block stands in for the lines not shown in place yet.
            if (TranslationBlock::allShown(*inputs_.translation)) return std::nullopt;
            return TranslationBlock::Placement::below;
        case TranslationDisplayMode::off:
            return std::nullopt;
    }
    return std::nullopt;
}

ParagraphRender TranscriptParagraphView::render(const GlossaryTips& glossaryTips,
                                                ParagraphRender::Scheme scheme,
                                                bool reduceMotion) const {
    ParagraphRender render;
    render.lines = paragraph_.lines;
    render.states = states_;
    const bool replaces = replacesOriginal();
    // When the translation replaces the text, translatedLines gets one entry per line, in line
    // order, so indexes match render.lines. A line with no entry, or one not done yet, gets none.
    // In other modes the list stays empty.
    if (replaces) {
        const ParagraphTranslationState& translation = *inputs_.translation;
        render.translatedLines.reserve(paragraph_.lines.size());
        for (const TranscriptLine& line : paragraph_.lines) {
            const auto entry =
                std::find_if(translation.lines.begin(), translation.lines.end(),
                             [&](const TranslationBlock::Line& l) { return l.id == line.id; });
            const bool done =
                entry != translation.lines.end() && entry->status == LineTranslationStatus::done;
            render.translatedLines.push_back(done ? entry->text : std::nullopt);
        }
        render.translatedParagraph = translation.refined;
    }
    render.tips = tips(paragraph_.lines, glossaryTips);
    render.metrics = inputs_.metrics;
    render.showFiller = inputs_.showFiller;
    render.partial = inputs_.partial;
    render.tappable = tappable_;
    // The language tag is left out while partial text is present and when the translation stands
    // in for the original.
    if (!inputs_.partial && !replaces) render.languageTag = inputs_.languageTag;
    render.scheme = scheme;
    render.reduceMotion = reduceMotion;
    render.find = inputs_.find;
    render.currentFind = inputs_.currentFind;
    return render;
}

// Bookmark, highlight, selection and speaker fields get neutral values because this class holds no
// such data. Note the two translation flags: translation says the host supplied translation
// actions, hasTranslation that this paragraph has translated content.
TranscriptMenu::Context TranscriptParagraphView::menuContext() const {
    return {.playable = tappable_,
            .bookmarked = false,
            .highlighted = false,
            .canAsk = menuFacts_.canAsk,
            .translation = menuFacts_.translation,
            .hasSelection = false,
            .hasTranslation = inputs_.translation.has_value(),
            .liveTranslation = menuFacts_.liveTranslation,
            .displayMode = inputs_.translationDisplayMode,
            .speakers = std::nullopt,
            .currentSpeakerID = {},
            .paragraphLineCount = static_cast<int>(paragraph_.lines.size()),
            .canAddSpeaker = menuFacts_.canAddSpeaker};
}

std::optional<std::string> TranscriptParagraphView::translationText() const {
    if (!inputs_.translation) return std::nullopt;
    return TranslationBlock::shownText(*inputs_.translation);
}

// Returns exactly one string per line, empty ones included, so indexes match the lines. A term
// that occurs twice in a line is listed twice.
std::vector<std::string> TranscriptParagraphView::tips(const std::vector<TranscriptLine>& lines,
                                                       const GlossaryTips& glossaryTips) {
    std::vector<std::string> tips;
    tips.reserve(lines.size());
    for (const TranscriptLine& line : lines) {
        std::string joined;
        for (const LineSegment& segment : line.segments()) {
            if (segment.kind != LineSegment::Kind::glossary) continue;
            const auto tip = glossaryTips.find(segment.text);
            if (tip == glossaryTips.end()) continue;
            if (!joined.empty()) joined += '\n';
            joined += segment.text + ": " + tip->second;
        }
        tips.push_back(std::move(joined));
    }
    return tips;
}

std::string TranscriptParagraphView::accessibilityIdentifier() const {
    return "transcript.paragraph." + firstLineID();
}

std::string TranscriptParagraphView::accessibilityLabel() const {
    return "Paragraph at " + paragraph_.shortTime();
}

// Members are compared by hand because the actions are left out; they count only through tappable_
// and menuFacts_. A new input that affects drawing must be added here, or a change to it will
// compare as equal.
bool TranscriptParagraphView::operator==(const TranscriptParagraphView& other) const {
    const Inputs& a = inputs_;
    const Inputs& b = other.inputs_;
    return paragraph_.lines == other.paragraph_.lines && states_ == other.states_ &&
           a.metrics == b.metrics && a.showFiller == b.showFiller &&
           a.languageTag == b.languageTag && a.partial == b.partial &&
           a.showsActions == b.showsActions && a.dimmed == b.dimmed && a.editing == b.editing &&
           a.translationDisplayMode == b.translationDisplayMode && a.translation == b.translation &&
           a.selectionTranslation == b.selectionTranslation && a.find == b.find &&
           a.currentFind == b.currentFind && tappable_ == other.tappable_ &&
           menuFacts_ == other.menuFacts_;
}

// The scheduler must be callable, since hover() invokes it unchecked; the changed callback may be
// empty.
ParagraphHoverTracker::ParagraphHoverTracker(Scheduler scheduler, std::function<void()> changed)
    : scheduler_(std::move(scheduler)), changed_(std::move(changed)) {}

// A reported line takes effect at once, while a report of none starts the wait. Either one first
// cancels an earlier wait, so repeated reports of none restart the delay.
void ParagraphHoverTracker::hover(std::optional<ParagraphHover> hover) {
    if (!showsActions_) return;
    cancelPending();
    if (hover) {
        set(std::move(hover));
        return;
    }
    auto cancelled = std::make_shared<bool>(false);
    pending_ = cancelled;
    // The wait holds only its flag and a weak way back: a tracker gone
    // meanwhile leaves the flag as the only thing alive.
    std::weak_ptr<bool> flag = cancelled;
    // Once hover() returns, pending_ keeps the flag alive. Cancelling or destroying the tracker
    // therefore makes lock() fail, and the callback returns before it touches this.
    scheduler_(clearDelay, [this, flag] {
        const auto cancelled = flag.lock();
        if (!cancelled || *cancelled) return;
        pending_.reset();
        // If the pointer left the line at 0 s and reached the toolbar at 0.2 s, the wait ending at
        // 0.35 s keeps the hover; leaving the toolbar then clears it.
        if (!toolbarHovered_) set(std::nullopt);
    });
}

void ParagraphHoverTracker::hoverCleared() {
    cancelPending();
    // A toolbar flag left set would make the next wait keep its hover.
    toolbarHovered_ = false;
    if (hover_) set(std::nullopt);
}

void ParagraphHoverTracker::setToolbarHovered(bool hovered) {
    toolbarHovered_ = hovered;
    if (!hovered && hover_) set(std::nullopt);
}

std::optional<std::size_t> ParagraphHoverTracker::toolbarLine(
    const std::vector<std::string>& lineIDs) const {
    // Turning actions off does not clear hover_, so the flag is tested here as well.
    if (!showsActions_ || !hover_) return std::nullopt;
    const auto found = std::find(lineIDs.begin(), lineIDs.end(), hover_->lineID);
    if (found == lineIDs.end()) return std::nullopt;
    return static_cast<std::size_t>(found - lineIDs.begin());
}

// Keeps the toolbar inside the text's width: with width 600 and a line at x 500, x is min(430,
// 496) = 430. The outer max gives 0 when the text is narrower than the toolbar. Vertically, a line
// at y 10 gives -18, and one at y 0 stops at -26.
ParagraphHoverTracker::Offset ParagraphHoverTracker::toolbarOffset(const ParagraphHover& hover) {
    return {.x = std::max(0.0, std::min(hover.width - toolbarWidth, hover.rect.x - 4)),
            .y = std::max(hover.rect.y - 28, -26.0)};
}

void ParagraphHoverTracker::cancelPending() {
    if (pending_) *pending_ = true;
    pending_.reset();
}

// An equal hover returns early, so repeated reports cause no callback. The new value is stored
// before changed_ runs, which lets the callback read it through current().
void ParagraphHoverTracker::set(std::optional<ParagraphHover> hover) {
    if (hover_ == hover) return;
    hover_ = std::move(hover);
    if (changed_) changed_();
}

}  // namespace OrvoUI::Model
