#pragma once
// The status views' rules as QML reads them (the StatusRules singleton):
// the pill, the readiness badge, the skeleton text, the toolbar overflow
// and the update button (StatusViewRules.h, UpdateButtonRules.h). Colours
// come back as token names. An update status is a JavaScript object with
// the fields of AppUpdateStatus, its `kind` and `phase` as the cases'
// names and `progress` a number or null; an unknown phase, tone or kind
// draws as the first case.

#include "OrvoUI/Model/AppUpdater.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace OrvoUI::DesignSystem {

class StatusRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // {indicator ("spinner", "liveDot", "pauseIcon"), indicatorSize, text,
    // timeFace, fg, bg, tooltip, accessibleName, accessibleValue}.
    Q_INVOKABLE static QVariantMap statusPill(const QString& phase, const QString& time);
    Q_INVOKABLE static bool statusPillDotBlinks(const QString& phase, bool animated,
                                                bool motionAllowed);
    // {spinner, indicatorSize, dotColor, textColor, showsText}.
    Q_INVOKABLE static QVariantMap readinessBadge(const QString& tone, bool compact);
    Q_INVOKABLE static int skeletonLineCount(int lines);
    Q_INVOKABLE static qreal skeletonBarFraction(int index, int lines, qreal lastWidth);
    // {buttons, menu}.
    Q_INVOKABLE static QVariantMap overflowSplit(int count, int visible);

    // {shown, title, tooltip, accessibleName, accessibleValue, offered,
    // content ("glyph", "ring"), bar ("none", "determinate",
    // "indeterminate"), hasProgress, progress (0 when unknown), arcFraction}.
    Q_INVOKABLE static QVariantMap updateButton(const QVariantMap& status);
    Q_INVOKABLE static qreal updateRingWidth(qreal size);

    // The JavaScript form of a status, as the views take it.
    static QVariantMap updateStatusObject(const Model::AppUpdateStatus& status);
    static Model::AppUpdateStatus updateStatusFrom(const QVariantMap& object);
};

}  // namespace OrvoUI::DesignSystem
