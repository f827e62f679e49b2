/*
 * Passes QML's two requests on to the model's width rule and the system clipboard, turning an
 * absent limit into 0 because a plain qreal cannot express "none".
 */
#include "TranslationBlockRules.h"

#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/TranslationBlock.h"

namespace OrvoUI::DesignSystem {

using Model::TranslationBlock;

qreal TranslationBlockRules::maxWidth(bool beside, qreal leadingInset) {
    const auto limit = TranslationBlock::maxWidth(
        beside ? TranslationBlock::Placement::beside : TranslationBlock::Placement::below,
        leadingInset);
    return limit ? *limit : 0;
}

void TranslationBlockRules::copy(const QString& text) {
    systemClipboard()->setPlainText(text);
}

}  // namespace OrvoUI::DesignSystem
