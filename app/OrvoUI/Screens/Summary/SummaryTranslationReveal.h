#pragma once
// Fades in the stretch of a summary text view that a replacement from
// outside changed (a growing translation, a translated paragraph), so that
// new text does not appear at once. It only lays a temporary colour over the
// view's document as a highlighter's formats: nothing is edited, serialised
// or undone. Steps of 20 ms on the view's executor for 0.16 s; a new reveal,
// cancel(), an edit in the view or the view going away ends it and takes the
// colour off. Main thread.

#include "OrvoUI/Model/SummaryDocument.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QSyntaxHighlighter>

#include <optional>
#include <stop_token>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Screens {

class SummaryTextView;

class SummaryTranslationReveal : public QSyntaxHighlighter {
    Q_OBJECT

  public:
    // Owned by the view, over its document.
    explicit SummaryTranslationReveal(SummaryTextView& view);
    ~SummaryTranslationReveal() override;

    // Where the fade's steps wait; without one nothing fades.
    void setExecutor(OrvoRuntime::MainExecutor* executor) { executor_ = executor; }
    // `previous` is the text the view showed before; the view already shows
    // the new one. Without animation it only ends a running fade.
    void reveal(const QString& previous, bool animated);
    void cancel();

    // The stretch under the fade's colour and that colour now.
    std::optional<Model::UTF16Range> range() const { return range_; }
    QColor colour() const;

  protected:
    void highlightBlock(const QString& text) override;

  private:
    void step(double elapsed);
    void repaint(Model::UTF16Range range);

    QPointer<SummaryTextView> view_;
    OrvoRuntime::MainExecutor* executor_ = nullptr;
    std::optional<Model::UTF16Range> range_;
    QColor base_;
    double opacity_ = 0;
    std::stop_source stop_;
};

}  // namespace OrvoUI::Screens
