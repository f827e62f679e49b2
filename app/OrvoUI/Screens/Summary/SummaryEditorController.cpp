/*
 * Reads the selection of a text view and turns it into the values that toolbars bind to. Control
 * enters through refresh(), which takes the selection first, then works out the anchor and
 * visibility from the text edit's geometry, and last reads the marks and block style. Nothing here
 * watches the view, so whoever changes its text, selection or scroll position has to call
 * refresh() afterwards. Positions are document characters, while points move between the text
 * edit's space and the viewport's.
 */
#include "OrvoUI/Screens/Summary/SummaryEditorController.h"

#include "OrvoUI/Screens/Summary/SummaryEditorRules.h"
#include "OrvoUI/Screens/Summary/SummaryTextDocument.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QQuickWindow>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace OrvoUI::Screens {
namespace {

// How close to the viewport's lower edge a toolbar anchor may come.
constexpr double lowerEdgeMargin = 12;

// The field is set before the signal goes out, so a handler reads the new value. Fields are stored
// one after another, so a handler of an early signal still sees the previous values of those
// stored later in the same refresh.
template <typename T, typename Signal>
void store(SummaryEditorController* controller, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    emit(controller->*signal)();
}

// The order of the tests decides: the block kind wins over the prefix, and any other kind starting
// with "h", such as "h4", counts as heading3. A bullet marker is searched for anywhere in the
// prefix, so an indented one matches and "> - " gives bullet, not quote; a quote marker must stand
// at the very start.
QString styleFor(const Model::TextAttributes& a) {
    const std::string block = a.block.value_or("body");
    const std::string prefix = a.prefix.value_or("");
    if (block == "h1") return QStringLiteral("heading1");
    if (block == "h2") return QStringLiteral("heading2");
    if (!block.empty() && block[0] == 'h') return QStringLiteral("heading3");
    if (block == "code") return QStringLiteral("code");
    if (prefix.find("- ") != std::string::npos) return QStringLiteral("bullet");
    if (SummaryTextDocument::isNumberedPrefix(prefix)) return QStringLiteral("numbered");
    if (prefix.rfind("> ", 0) == 0) return QStringLiteral("quote");
    return QStringLiteral("body");
}

// Called by name through the meta-object, as the text edit is held as a plain QQuickItem. The
// rectangle is in the text edit's own space and stays empty if the call fails.
QRectF rectangleAt(QQuickItem* textEdit, int position) {
    QRectF rect;
    QMetaObject::invokeMethod(textEdit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, position));
    return rect;
}

// Takes a point in the text edit's space; the result stays 0 if the call fails.
int positionAt(QQuickItem* textEdit, QPointF point) {
    int position = 0;
    QMetaObject::invokeMethod(textEdit, "positionAt", Q_RETURN_ARG(int, position),
                              Q_ARG(qreal, point.x()), Q_ARG(qreal, point.y()));
    return position;
}

// The first position of the line after the one holding `position`, or the
// end of the text after its last line.
int nextLineStart(const QTextDocument& document, int position) {
    // characterCount() includes the final paragraph separator, so the end of the text is one less,
    // and 0 for an empty document.
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid()) return std::max(0, document.characterCount() - 1);
    if (const QTextLayout* layout = block.layout()) {
        // Layout lines count from the start of their block: for a block at 50 whose second line
        // starts at 30, a position on the first line gives 80. On the block's last line, or
        // without a valid line, the next block's start is used.
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid() && line.lineNumber() + 1 < layout->lineCount())
            return block.position() + layout->lineAt(line.lineNumber() + 1).textStart();
    }
    const QTextBlock next = block.next();
    return next.isValid() ? next.position() : std::max(0, document.characterCount() - 1);
}

}  // namespace

SummaryEditorController::SummaryEditorController(QObject* parent) : QObject(parent) {}

void SummaryEditorController::setView(SummaryTextView* view) {
    // Values read from the former view stay as they are until the next refresh().
    if (view_ == view) return;
    view_ = view;
    emit viewChanged();
}

void SummaryEditorController::refresh() {
    if (!view_) return;
    const auto selection = view_->selection();
    store(this, selectionLength_, selection.length,
          &SummaryEditorController::selectionLengthChanged);
    store(this, selectionLocation_, selection.location,
          &SummaryEditorController::selectionLocationChanged);

    QQuickItem* textEdit = view_->textEdit();
    QQuickItem* viewport = view_->viewport();
    // Without a window there is no geometry to rely on: the toolbar is hidden and the anchor keeps
    // its last value, but the style and marks below are still read.
    if (!textEdit || !viewport || !textEdit->window()) {
        store(this, selectionVisible_, false, &SummaryEditorController::selectionVisibleChanged);
    } else {
        int anchor = selection.location;
        bool inView = true;
        if (selection.length >= 1) {
            // The viewport's corners are mapped into the text edit, since positionAt() works in
            // that space.
            const QPointF top = viewport->mapToItem(textEdit, QPointF(0, 0));
            const QPointF bottom =
                viewport->mapToItem(textEdit, QPointF(viewport->width(), viewport->height()));
            const QTextDocument* document = view_->document();
            int visibleBegin = positionAt(textEdit, top);
            // A line the top edge cuts through is not in view: the toolbar
            // stands by the next one, not above the view.
            if (document && rectangleAt(textEdit, visibleBegin).top() < top.y())
                visibleBegin = nextLineStart(*document, visibleBegin);
            // One past the last visible position, making the range half-open like the selection's.
            // With 12 to 40 in view, a selection at 10 of length 5 gives begin 12 and end 15; one
            // at 50 gives begin 50 and end 40, so nothing of it is in view.
            const int visibleEnd = positionAt(textEdit, bottom) + 1;
            const int begin = std::max(visibleBegin, selection.location);
            const int end = std::min(visibleEnd, selection.location + selection.length);
            inView = begin < end;
            if (!inView) {
                anchor = selection.location;
            } else if (document) {
                anchor = selectionToolbarAnchor(
                    begin, end, [document](int at) { return document->characterAt(at); });
            } else {
                anchor = begin;
            }
        }
        // Published even when out of view, so the anchor follows the selection while
        // selectionVisible is false.
        const QPointF corner =
            textEdit->mapToItem(viewport, rectangleAt(textEdit, anchor).topLeft());
        store(this, selectionAnchor_, corner, &SummaryEditorController::selectionAnchorChanged);
        const bool visible =
            inView && corner.y() >= 0 && corner.y() < viewport->height() - lowerEdgeMargin;
        store(this, selectionVisible_, visible, &SummaryEditorController::selectionVisibleChanged);
    }

    Model::TextAttributes attributes;
    if (selection.length != 0) {
        const int length = view_->length();
        // A selection reports the attributes of its first character, clamped to the last one in
        // the text, or to 0 when the text is empty. A caret has no character of its own and takes
        // the typing attributes below.
        attributes = view_->attributesAt(std::min(selection.location, std::max(length - 1, 0)));
    } else {
        attributes = view_->typingAttributes();
    }
    store(this, style_, styleFor(attributes), &SummaryEditorController::styleChanged);
    store(this, bold_, attributes.strong.value_or(false), &SummaryEditorController::boldChanged);
    store(this, italic_, attributes.emphasis.value_or(false),
          &SummaryEditorController::italicChanged);
    store(this, code_, attributes.code.value_or(false), &SummaryEditorController::codeChanged);
    store(this, strike_, attributes.strikethrough.value_or(0) != 0,
          &SummaryEditorController::strikeChanged);
}

}  // namespace OrvoUI::Screens
