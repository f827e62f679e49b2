#pragma once
// The popover shadow as the PopShadow item draws it: one blurred image of
// the rounded outline per corner radius and colour scheme, served to QML by
// an image provider and stretched around any size as a nine-slice
// BorderImage, since the software renderer draws no graphical effects.
// Light: black at 16 %, blur radius 15, 10 points down; dark: black at 50 %,
// blur radius 16, 12 points down. The outline over the content is black at
// 14 % (light) or white at 12 % (dark), 0.5 points wide.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

enum class ColorScheme;

// Where the shadow image goes around content of the outline's size.
class PopShadowLayout {
    Q_GADGET
    QML_VALUE_TYPE(popShadowLayout)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    // How far the image reaches beyond the content on every side.
    Q_PROPERTY(qreal margin MEMBER margin CONSTANT)
    // The nine-slice border on every side of the image, at most half the
    // image's extent in either direction (see PopShadow.qml).
    Q_PROPERTY(qreal border MEMBER border CONSTANT)
    Q_PROPERTY(qreal offsetY MEMBER offsetY CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)

  public:
    QString source;
    qreal margin = 0;
    qreal border = 0;
    qreal offsetY = 0;
    QColor outline;
};

class PopShadowImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static constexpr const char* providerId = "orvo-pop-shadow";

    // Registers the image provider with `engine`; QML's instance is made
    // by create(), as the type has no default constructor.
    explicit PopShadowImages(QQmlEngine& engine);
    static PopShadowImages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // `colorScheme` is the Environment's ("light" or "dark"). A member, not
    // static, so that QML makes the instance that registers the provider.
    Q_INVOKABLE OrvoUI::DesignSystem::PopShadowLayout layout(qreal radius,
                                                             const QString& colorScheme) const;

    static PopShadowLayout layoutFor(qreal radius, ColorScheme scheme);
    // The nine-slice image itself: square, the blurred outline of a square
    // whose straight edges are long enough that the slices' middle rows
    // and columns are a straight edge's shadow.
    static QImage image(qreal radius, ColorScheme scheme);
};

}  // namespace OrvoUI::DesignSystem
