/*
 * Builds the tooltip key map by asking CommandKeys for a sequence and leaving out an action whose
 * sequence is empty.
 */
#include "OrvoUI/App/LineActionKeys.h"

#include "OrvoUI/App/OrvoCommands.h"

namespace OrvoUI::App {

QVariantMap LineActionKeys::keys() {
    QVariantMap out;
    const QString bookmark = CommandKeys::sequence(QStringLiteral("bookmark"));
    if (!bookmark.isEmpty()) out.insert(QStringLiteral("bookmark"), bookmark);
    return out;
}

}  // namespace OrvoUI::App
