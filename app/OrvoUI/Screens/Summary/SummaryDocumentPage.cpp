/*
 * Fits the page to the viewport and measures where the text's paragraphs begin, so that a scroll
 * position can be tied to a paragraph. Both read what they are given and store nothing, so tops
 * taken before a text or width change are stale after it and must be measured again.
 */
#include "OrvoUI/Screens/Summary/SummaryDocumentPage.h"

#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <optional>

namespace OrvoUI::Screens {

SummaryPageGeometry SummaryDocumentPage::fit(qreal viewportWidth, qreal viewportHeight,
                                             qreal usedHeight, qreal rowBottom) const {
    // Zero is a real row bottom here; only negative values become "no rows".
    const auto fitted = Model::SummaryPageFit::fit(
        viewportWidth, viewportHeight, usedHeight,
        rowBottom >= 0 ? std::optional<double>(rowBottom) : std::nullopt);
    if (!fitted) return {};
    return SummaryPageGeometry{true, *fitted};
}

qreal SummaryDocumentPage::textWidth(qreal current, qreal fitted) const {
    // A difference exactly equal to the tolerance still keeps the current width.
    return std::abs(current - fitted) > Model::SummaryPageFit::widthTolerance ? fitted : current;
}

std::vector<double> SummaryDocumentPage::paragraphTops(const SummaryTextView& view,
                                                       const QQuickItem& target) {
    std::vector<double> tops;
    QTextDocument* document = view.document();
    QQuickItem* edit = view.textEdit();
    if (!document || !edit || !document->documentLayout()) return tops;
    const qreal padding = edit->property("topPadding").toReal();
    const qreal left = edit->property("leftPadding").toReal();
    // An empty text still yields one top, because the rule below spares the first block; blank
    // blocks in the middle count too.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The last block of a text that ends in a line break is no paragraph.
        if (block.length() <= 1 && !block.next().isValid() && block != document->begin()) break;
        // The layout's rectangle leaves out the edit's padding: with a top padding of 20, a block
        // at 100 is mapped from 120.
        const QRectF rect = document->documentLayout()->blockBoundingRect(block);
        tops.push_back(edit->mapToItem(&target, QPointF(left, padding + rect.top())).y());
    }
    return tops;
}

}  // namespace OrvoUI::Screens
