#pragma once
// The five brand colours: fixed sRGB values for the light and the dark
// appearance, opaque, with no increased-contrast or reduced-transparency
// variant. Constants; QML reads them through the Brand singleton, resolved
// for the engine's Environment like every other colour.

#include "OrvoUI/DesignSystem/ColorMath.h"
#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

class Environment;

struct BrandColor {
    RGBA light;
    RGBA dark;

    constexpr const RGBA& in(ColorScheme scheme) const {
        return scheme == ColorScheme::dark ? dark : light;
    }
    bool operator==(const BrandColor&) const = default;
};

namespace Brand {

// Red, green and blue on the 0...255 scale, stored divided by 255.
constexpr RGBA srgb8(int red, int green, int blue) {
    return RGBA(red / 255.0, green / 255.0, blue / 255.0, 1);
}

inline constexpr BrandColor accent{srgb8(91, 75, 214), srgb8(154, 140, 255)};
inline constexpr BrandColor liveRed{srgb8(217, 45, 32), srgb8(255, 91, 79)};
inline constexpr BrandColor localGreen{srgb8(47, 138, 87), srgb8(95, 208, 143)};
inline constexpr BrandColor iconInk{srgb8(28, 28, 30), srgb8(46, 46, 51)};
inline constexpr BrandColor captionViolet{srgb8(143, 131, 255), srgb8(143, 131, 255)};

}  // namespace Brand

// Brand.accent, Brand.liveRed, ... in the engine's colour scheme; one
// change signal when the scheme changes.
class QmlBrand : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Brand)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor liveRed READ liveRed NOTIFY changed)
    Q_PROPERTY(QColor localGreen READ localGreen NOTIFY changed)
    Q_PROPERTY(QColor iconInk READ iconInk NOTIFY changed)
    Q_PROPERTY(QColor captionViolet READ captionViolet NOTIFY changed)

  public:
    // Follows `environment`; light without one.
    explicit QmlBrand(Environment* environment, QObject* parent = nullptr);

    // Follows the engine's Environment.
    static QmlBrand* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QColor accent() const { return color(Brand::accent); }
    QColor liveRed() const { return color(Brand::liveRed); }
    QColor localGreen() const { return color(Brand::localGreen); }
    QColor iconInk() const { return color(Brand::iconInk); }
    QColor captionViolet() const { return color(Brand::captionViolet); }

  signals:
    void changed();

  private:
    QColor color(const BrandColor& brand) const;
    void follow();

    QPointer<Environment> environment_;
    ColorScheme scheme_ = ColorScheme::light;
};

}  // namespace OrvoUI::DesignSystem
