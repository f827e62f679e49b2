#pragma once
// Helpers the control tests share.

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QString>
#include <QVariant>

class QObject;

namespace OrvoUI::DesignSystem {

// An attached property of `object` ("Accessible.name", "ToolTip.text"),
// read in the object's own context.
inline QVariant attachedOf(QObject* object, const QString& property) {
    return QQmlProperty(object, property, qmlContext(object)).read();
}

inline QVariant controlAccessible(QObject* object, const char* property) {
    return attachedOf(object, QStringLiteral("Accessible.") + QLatin1String(property));
}

}  // namespace OrvoUI::DesignSystem
