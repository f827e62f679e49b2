/*
 * Collects the names by walking the item tree with an explicit stack instead of recursion. A
 * flickable's own name is still read; only its children are left out.
 */
#include "Orvo/ShownScreenWalk.h"

#include "OrvoUI/DesignSystem/AccessibilityID.h"

#include <QQuickItem>
#include <QString>

namespace Orvo {

ShownScreenWalk walkShownScreens(const QQuickItem& root) {
    static const QString missingModels = QString::fromUtf8(
        OrvoUI::DesignSystem::AccessibilityID::missingModelsBanner.data(),
        static_cast<qsizetype>(OrvoUI::DesignSystem::AccessibilityID::missingModelsBanner.size()));
    ShownScreenWalk walk;
    std::vector<const QQuickItem*> items{&root};
    while (!items.empty()) {
        const QQuickItem* item = items.back();
        items.pop_back();
        ++walk.itemsVisited;
        // isVisible is the effective visibility, false under a hidden parent too, so the whole
        // branch can be dropped here.
        if (!item->isVisible()) continue;
        const QString name = item->objectName();
        if (name.startsWith(QStringLiteral("screen.")) || name == missingModels)
            walk.names.push_back(name.toStdString());
        if (item->inherits("QQuickFlickable")) continue;
        for (const QQuickItem* child : item->childItems()) items.push_back(child);
    }
    return walk;
}

}  // namespace Orvo
