// What assistive technologies are told of the paragraph text item's lines:
// one element per line and one for the partial text, each standing over its
// rectangle. QML places the elements (ParagraphTextView.qml); the words and
// places are made here on every update.

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

namespace OrvoUI::DesignSystem {

void ParagraphTextItem::updateAccessibility() {
    QStringList ids;
    QList<ParagraphTextElement> elements;
    std::optional<ParagraphTextElement> partial;
    if (render_) {
        // The rectangles as last laid out: a change of width lays them out
        // again and comes back here, and a state alone moves nothing.
        if (laidOutWidth_ < 0) layOut(currentWidth());
        for (std::size_t i = 0; i < render_->lines.size(); ++i) {
            const Model::TranscriptLine& line = render_->lines[i];
            const Model::LineState state =
                i < render_->states.size() ? render_->states[i] : Model::LineState{};
            // Qt Quick gives an element no value or help of its own, so both
            // are told as its description.
            QStringList description;
            if (const std::string value = state.accessibilityValue(); !value.empty())
                description << QString::fromStdString(value);
            if (render_->tappable) description << QStringLiteral("Play from here");
            const QRectF rect =
                i < lineRects_.size() && !lineRects_[i].empty() ? lineRects_[i].front() : QRectF();
            ids << QString::fromStdString(line.id);
            elements.append(ParagraphTextElement(
                QString::fromStdString(line.shortTime() + ". " +
                                       line.plainText(render_->showFiller)),
                description.join(QStringLiteral(". ")), render_->tappable, rect));
        }
        if (render_->partial)
            partial = ParagraphTextElement(
                QStringLiteral("Still speaking: ") + QString::fromStdString(*render_->partial), {},
                false, partialBounds());
    }
    // Both lists are in place before either is announced, so elements made
    // for new ids read their own entries.
    const bool idsChanged = ids != lineIDs_;
    const bool elementsChanged = elements != lineElements_;
    const bool partialChanged = partial != partialElement_;
    lineIDs_ = std::move(ids);
    lineElements_ = std::move(elements);
    partialElement_ = std::move(partial);
    if (idsChanged) emit lineIDsChanged();
    if (elementsChanged) emit lineElementsChanged();
    if (partialChanged) emit partialElementChanged();
}

}  // namespace OrvoUI::DesignSystem
