/*
 * Resolves a colour token to one RGBA for the surroundings it is drawn in, derives faded copies,
 * and hashes tokens. The environment overload unpacks its settings and hands them to the
 * three-argument rgba(), which falls back to the scheme's own half.
 */
#include "OrvoUI/DesignSystem/OrvoColor.h"

#include <utility>

namespace OrvoUI::DesignSystem {

OrvoColor::OrvoColor(RGBA light, RGBA dark, std::optional<ColorPair> increased,
                     std::optional<ColorPair> solid)
    : light_(light), dark_(dark), increased_(std::move(increased)), solid_(std::move(solid)) {}

// Returns a reference into this object, as the other overloads do, so do not keep one taken from a
// temporary such as the result of alpha().
const RGBA& OrvoColor::rgba(ColorScheme scheme) const {
    return scheme == ColorScheme::dark ? dark_ : light_;
}

const RGBA& OrvoColor::rgba(ColorScheme scheme, bool increasedContrast,
                            bool reduceTransparency) const {
    // Tested first, so solid wins when both settings are on; a token without a solid pair goes on
    // to the contrast test.
    if (reduceTransparency && solid_) return solid_->in(scheme);
    if (increasedContrast && increased_) return increased_->in(scheme);
    return rgba(scheme);
}

const RGBA& OrvoColor::rgba(const EnvironmentValues& environment) const {
    return rgba(environment.colorScheme, environment.increasedContrast,
                environment.reduceTransparency);
}

QColor OrvoColor::color(ColorScheme scheme) const {
    return toQColor(rgba(scheme));
}

OrvoColor OrvoColor::alpha(double opacity) const {
    std::optional<ColorPair> faded = increased_;
    // An absent increased pair stays absent, so the faded token falls back to its faded light or
    // dark half.
    if (faded) faded = ColorPair{faded->light.with(opacity), faded->dark.with(opacity)};
    return OrvoColor(light_.with(opacity), dark_.with(opacity), faded, solid_);
}

QColor toQColor(const RGBA& color) {
    return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                            static_cast<float>(color.b), static_cast<float>(color.a));
}

}  // namespace OrvoUI::DesignSystem

// Feeds the same four parts that equality compares, so equal tokens hash alike; a new field must
// be added here only if equality includes it.
std::size_t std::hash<OrvoUI::DesignSystem::OrvoColor>::operator()(
    const OrvoUI::DesignSystem::OrvoColor& color) const noexcept {
    using OrvoUI::DesignSystem::RGBA;
    std::size_t seed = 0;
    const auto feed = [&seed](std::size_t value) {
        // The shifts make the result depend on order, so swapping light and dark normally changes
        // the hash.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // An absent half feeds a marker no colour hashes to, so an absent pair
    // and a present one differ.
    const auto feedOptional = [&](const std::optional<RGBA>& half) {
        feed(half ? std::hash<RGBA>{}(*half) : 0x5f3759dfULL);
        feed(half ? 1 : 0);
    };
    feed(std::hash<RGBA>{}(color.light()));
    feed(std::hash<RGBA>{}(color.dark()));
    // Both pairs are fed even when absent, so each token feeds ten values and a pair keeps its
    // position.
    for (const auto& pair : {color.increased(), color.solid()}) {
        feedOptional(pair ? std::optional<RGBA>(pair->light) : std::nullopt);
        feedOptional(pair ? std::optional<RGBA>(pair->dark) : std::nullopt);
    }
    return seed;
}
