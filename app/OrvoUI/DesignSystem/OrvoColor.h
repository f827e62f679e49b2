#pragma once
// A colour that carries its light and dark appearance and, for a few tokens,
// the values that replace them under increased contrast or reduced
// transparency. A plain immutable value: views name a token and resolve it
// for the environment they are drawn in.

#include "OrvoUI/DesignSystem/ColorMath.h"
#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QColor>

#include <cstddef>
#include <functional>
#include <optional>

namespace OrvoUI::DesignSystem {

struct ColorPair {
    RGBA light;
    RGBA dark;

    const RGBA& in(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
    bool operator==(const ColorPair&) const = default;
};

class OrvoColor {
  public:
    OrvoColor(RGBA light, RGBA dark, std::optional<ColorPair> increased = std::nullopt,
              std::optional<ColorPair> solid = std::nullopt);

    const RGBA& light() const { return light_; }
    const RGBA& dark() const { return dark_; }
    const std::optional<ColorPair>& increased() const { return increased_; }
    const std::optional<ColorPair>& solid() const { return solid_; }

    // The scheme's half; the accessibility variants are ignored.
    const RGBA& rgba(ColorScheme scheme) const;
    // The selection rule: the scheme picks the half; reduced transparency
    // takes the solid pair where there is one, else increased contrast takes
    // the increased pair where there is one.
    const RGBA& rgba(ColorScheme scheme, bool increasedContrast, bool reduceTransparency) const;
    const RGBA& rgba(const EnvironmentValues& environment) const;
    // As rgba(scheme), in sRGB.
    QColor color(ColorScheme scheme) const;
    // The same colour at `opacity`, the increased pair included; the solid
    // pair stays opaque, so a faded translucent token still falls back to
    // its solid values under reduced transparency.
    OrvoColor alpha(double opacity) const;

    bool operator==(const OrvoColor&) const = default;

  private:
    RGBA light_;
    RGBA dark_;
    std::optional<ColorPair> increased_;
    std::optional<ColorPair> solid_;
};

// A QColor of exactly these components (floating point, not rounded to
// 8 bits), for the colour properties QML binds to.
QColor toQColor(const RGBA& color);

}  // namespace OrvoUI::DesignSystem

template <>
struct std::hash<OrvoUI::DesignSystem::OrvoColor> {
    std::size_t operator()(const OrvoUI::DesignSystem::OrvoColor& color) const noexcept;
};
