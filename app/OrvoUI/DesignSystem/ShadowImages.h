#pragma once
// Soft shadows as blurred images, since the software renderer draws no
// graphical effects. One nine-slice image of a rounded outline per look,
// served to QML by an image provider and stretched around any size with a
// BorderImage (ShadowImage.qml).
//
// Two looks: the popover shadow of PopShadow (light: black at 16 %, blur
// radius 15, 10 points down; dark: black at 50 %, blur radius 16, 12 points
// down; with an outline over the content of black at 14 % or white at 12 %,
// 0.5 points wide), and the small drop shadows controls cast, of a given
// opacity, blur radius and offset and no outline.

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
class ShadowLayout {
    Q_GADGET
    QML_VALUE_TYPE(shadowLayout)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    // How far the image reaches beyond the content on every side.
    Q_PROPERTY(qreal margin MEMBER margin CONSTANT)
    // The nine-slice border on every side of the image, at most half the
    // image's extent in either direction (see ShadowImage.qml).
    Q_PROPERTY(qreal border MEMBER border CONSTANT)
    Q_PROPERTY(qreal offsetY MEMBER offsetY CONSTANT)
    // Transparent for a drop shadow.
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)

  public:
    QString source;
    qreal margin = 0;
    qreal border = 0;
    qreal offsetY = 0;
    QColor outline;
};

class ShadowImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static constexpr const char* providerId = "orvo-shadow";

    // Registers the image provider with `engine`; QML's instance is made
    // by create(), as the type has no default constructor.
    explicit ShadowImages(QQmlEngine& engine);
    static ShadowImages* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // `colorScheme` is the Environment's ("light" or "dark"). Members, not
    // static, so that QML makes the instance that registers the provider.
    Q_INVOKABLE OrvoUI::DesignSystem::ShadowLayout pop(qreal radius,
                                                       const QString& colorScheme) const;
    // Black at `opacity` (0–1), blurred by `blur` points, `offsetY` down.
    Q_INVOKABLE OrvoUI::DesignSystem::ShadowLayout drop(qreal radius, qreal opacity, qreal blur,
                                                        qreal offsetY) const;

    static ShadowLayout popLayout(qreal radius, ColorScheme scheme);
    static ShadowLayout dropLayout(qreal radius, qreal opacity, qreal blur, qreal offsetY);
    // The nine-slice images themselves: square, the blurred outline of a
    // square whose straight edges are long enough that the slices' middle
    // rows and columns are a straight edge's shadow.
    static QImage popImage(qreal radius, ColorScheme scheme);
    static QImage dropImage(qreal radius, qreal opacity, qreal blur);
};

}  // namespace OrvoUI::DesignSystem
