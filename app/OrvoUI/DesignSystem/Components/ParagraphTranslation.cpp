/*
 * Answers what the translation block draws and what a screen reader hears by passing the held
 * model value to TranslationBlock's rules and converting the resulting strings to QString.
 */
#include "ParagraphTranslation.h"

namespace OrvoUI::DesignSystem {

using Model::LineTranslationStatus;
using Model::TranslationBlock;

QString TranslationElement::statusWord() const {
    return QString::fromStdString(TranslationBlock::statusWord(value_.status));
}

QString ParagraphTranslation::shownText() const {
    return QString::fromStdString(TranslationBlock::shownText(value_));
}

bool ParagraphTranslation::refined() const {
    return TranslationBlock::status(value_) == LineTranslationStatus::refined;
}

QString ParagraphTranslation::statusWord() const {
    // The lines' states are first reduced to one status for the paragraph, and the word is then
    // taken from that.
    return QString::fromStdString(TranslationBlock::statusWord(TranslationBlock::status(value_)));
}

QList<TranslationElement> ParagraphTranslation::elements(const QString& firstLineID) const {
    QList<TranslationElement> list;
    // The reference is not const so each element can be moved into the list.
    for (TranslationBlock::AccessibleElement& element :
         TranslationBlock::accessibleElements(firstLineID.toStdString(), value_)) {
        list.push_back(TranslationElement(std::move(element)));
    }
    return list;
}

}  // namespace OrvoUI::DesignSystem
