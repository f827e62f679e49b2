#pragma once
// The status views' rules as QML reads them (the StatusRules singleton):
// the pill, the readiness badge, the skeleton text, the toolbar overflow
// and the update button (StatusViewRules.h, UpdateButtonRules.h). Colours
// come back as token names; an unknown phase or tone draws as the first
// case. An update status is an updateStatusFace, which holds the model's.

#include "OrvoUI/DesignSystem/Components/StatusViewFaces.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonFaces.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

class StatusRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE static OrvoUI::DesignSystem::StatusPillFace statusPill(const QString& phase,
                                                                       const QString& time);
    Q_INVOKABLE static bool statusPillDotBlinks(const QString& phase, bool animated,
                                                bool motionAllowed);
    Q_INVOKABLE static OrvoUI::DesignSystem::ReadinessBadgeFace readinessBadge(const QString& tone,
                                                                               bool compact);
    Q_INVOKABLE static int skeletonLineCount(int lines);
    Q_INVOKABLE static qreal skeletonBarFraction(int index, int lines, qreal lastWidth);
    Q_INVOKABLE static OrvoUI::DesignSystem::OverflowSplitFace overflowSplit(int count,
                                                                             int visible);

    Q_INVOKABLE static OrvoUI::DesignSystem::UpdateButtonFace updateButton(
        const OrvoUI::DesignSystem::UpdateStatusFace& status);
    Q_INVOKABLE static qreal updateRingWidth(qreal size);
};

}  // namespace OrvoUI::DesignSystem
