#pragma once
// Helpers the control tests share.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>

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

// The pixel at `at` is `expected` within 3 per channel.
inline void expectPixelNear(const QImage& image, QPointF at, const QColor& expected,
                            const std::string& what) {
    const QColor actual = image.pixelColor(at.toPoint());
    EXPECT_NEAR(actual.red(), expected.red(), 3) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 3) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 3) << what;
}

}  // namespace OrvoUI::DesignSystem
