/*
 * Colours the changed stretch of a text document, starting from clear and raising the opacity step
 * by step. reveal() finds the stretch by comparing the old and new text, stores it with its base
 * colour and starts the fade coroutine, which calls step() after each wait. step() sets the new
 * opacity, and repaint() has the touched blocks highlighted again so that highlightBlock() lays
 * the current colour. range_ is the shared switch: while it is empty, no block gets a colour.
 */
#include "OrvoUI/Screens/Summary/SummaryTranslationReveal.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/SummaryRevealRange.h"
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace OrvoUI::Screens {
namespace {

namespace Reveal = Model::SummaryRevealRange;

// The highlighter can be destroyed while this coroutine sleeps, so it is held by QPointer and
// checked after the wait, before use. Elapsed time is measured from the start rather than summed
// per step, so late wake-ups do not stretch the fade.
QCoro::Task<void> fade(OrvoRuntime::MainExecutor& executor,
                       QPointer<SummaryTranslationReveal> reveal, std::stop_token stop,
                       std::function<void(SummaryTranslationReveal&, double)> step) {
    const double start = executor.now();
    while (true) {
        try {
            co_await executor.sleep(Reveal::stepSeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (!reveal || stop.stop_requested()) co_return;
        const double elapsed = executor.now() - start;
        step(*reveal, elapsed);
        if (elapsed >= Reveal::fadeSeconds) co_return;
    }
}

}  // namespace

SummaryTranslationReveal::SummaryTranslationReveal(SummaryTextView& view)
    : QSyntaxHighlighter(static_cast<QObject*>(&view)), view_(&view) {
    // Attaching formats every block anew: no edit of the view.
    view.withoutEdits([&] { setDocument(view.document()); });
}

SummaryTranslationReveal::~SummaryTranslationReveal() {
    stop_.request_stop();
}

QColor SummaryTranslationReveal::colour() const {
    QColor shown = base_;
    shown.setAlphaF(static_cast<float>(opacity_));
    return shown;
}

void SummaryTranslationReveal::reveal(const QString& previous, bool animated) {
    cancel();
    QTextDocument* text = document();
    if (!animated || !view_ || !text || !executor_) return;
    const QString current = text->toPlainText();
    const Model::UTF16Range changed =
        Reveal::changedRange(previous.toStdU16String(), current.toStdU16String());
    if (changed.length <= 0) return;
    QTextCursor at(text);
    // The format of the character before the cursor: the stretch's first.
    at.setPosition(std::min(static_cast<int>(changed.location) + 1, text->characterCount() - 1));
    const QBrush foreground = at.charFormat().foreground();
    // Text without a foreground of its own has a NoBrush brush, whose colour says nothing, so the
    // theme's text colour stands in.
    base_ = foreground.style() != Qt::NoBrush
                ? foreground.color()
                : DesignSystem::Tok::color(DesignSystem::Token::t1)
                      .color(view_->dark() ? DesignSystem::ColorScheme::dark
                                           : DesignSystem::ColorScheme::light);
    range_ = changed;
    opacity_ = 0;
    repaint(changed);
    stop_ = std::stop_source();
    OrvoRuntime::spawn(
        fade(*executor_, QPointer(this), stop_.get_token(),
             [](SummaryTranslationReveal& reveal, double elapsed) { reveal.step(elapsed); }),
        "summary reveal");
}

void SummaryTranslationReveal::step(double elapsed) {
    if (!range_) return;
    if (elapsed >= Reveal::fadeSeconds) {
        cancel();
        return;
    }
    opacity_ = Reveal::opacity(base_.alphaF(), elapsed);
    repaint(*range_);
}

void SummaryTranslationReveal::cancel() {
    // The range is emptied before the repaint: highlightBlock() then sets no format, and
    // highlighting the blocks again takes the colour off.
    stop_.request_stop();
    const std::optional<Model::UTF16Range> faded = range_;
    range_.reset();
    if (faded) repaint(*faded);
}

void SummaryTranslationReveal::repaint(Model::UTF16Range range) {
    QTextDocument* text = document();
    if (!view_ || !text) return;
    // characterCount() includes the final paragraph separator, hence the minus one.
    const int end =
        std::min(static_cast<int>(range.location + range.length), text->characterCount() - 1);
    if (range.location >= end) return;
    view_->withoutEdits([&] {
        for (QTextBlock block = text->findBlock(static_cast<int>(range.location));
             block.isValid() && block.position() < end; block = block.next()) {
            rehighlightBlock(block);
        }
    });
}

void SummaryTranslationReveal::highlightBlock(const QString& text) {
    if (!range_) return;
    const int block = currentBlock().position();
    // Document positions become block positions. With a range of 10 to 18 and a block at 6 holding
    // 7 characters, start is 4 and end is min(12, 7) = 7, so three characters are coloured.
    const int start = std::max(static_cast<int>(range_->location) - block, 0);
    const int end = std::min(static_cast<int>(range_->location + range_->length) - block,
                             static_cast<int>(text.size()));
    if (start >= end) return;
    setFormat(start, end - start, colour());
}

}  // namespace OrvoUI::Screens
