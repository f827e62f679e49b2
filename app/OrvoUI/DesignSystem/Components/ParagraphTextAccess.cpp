// What assistive technologies are told of the paragraph text item's lines:
// one element per line and one for the partial text, each standing over its
// rectangle, and the paragraph's own summary. QML places the elements
// (ParagraphTextView.qml); the words and places are made here on every
// update.

#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"

namespace OrvoUI::DesignSystem {

namespace {

// The lines' words after their first line's time; cut after the first
// words, or within a word as long as the limit (text without spaces), and
// then ending in an ellipsis.
QString summaryOf(const Model::ParagraphRender& render) {
    QStringList words;
    for (const Model::TranscriptLine& line : render.lines)
        words << QString::fromStdString(line.plainText(render.showFiller))
                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString text;
    bool cut = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const qsizetype length = text.size() + (text.isEmpty() ? 0 : 1) + word.size();
        if (i == ParagraphTextItem::summaryWords || length > ParagraphTextItem::summaryCharacters) {
            if (text.isEmpty()) {
                qsizetype end = ParagraphTextItem::summaryCharacters;
                if (word.at(end - 1).isHighSurrogate()) --end;
                text = word.left(end);
            }
            cut = true;
            break;
        }
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += word;
    }
    if (cut) text += QChar(0x2026);
    return QString::fromStdString(render.lines.front().shortTime()) + QStringLiteral(": ") + text;
}

}  // namespace

void ParagraphTextItem::updateAccessibility() {
    QStringList ids;
    QList<ParagraphTextElement> elements;
    std::optional<ParagraphTextElement> partial;
    QString summary;
    if (render_ && !render_->lines.empty()) summary = summaryOf(*render_);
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
    const bool summaryChanged = summary != spokenSummary_;
    lineIDs_ = std::move(ids);
    lineElements_ = std::move(elements);
    partialElement_ = std::move(partial);
    spokenSummary_ = std::move(summary);
    if (idsChanged) emit lineIDsChanged();
    if (elementsChanged) emit lineElementsChanged();
    if (partialChanged) emit partialElementChanged();
    if (summaryChanged) emit spokenSummaryChanged();
}

}  // namespace OrvoUI::DesignSystem
