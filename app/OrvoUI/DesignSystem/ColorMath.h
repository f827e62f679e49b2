#pragma once
// The design system's colour values and the maths between sRGB and OKLCH:
// every colour token is written as sRGB or as OKLCH coordinates, and OKLCH
// colours that sRGB cannot show are brought inside by reducing their chroma.
// Pure arithmetic in doubles; safe on any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace OrvoUI::DesignSystem {

// An sRGB colour, gamma encoded, with straight alpha. Components are stored
// as given, unclamped.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    constexpr RGBA() = default;
    constexpr RGBA(double red, double green, double blue, double alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    // The low 24 bits as 0xRRGGBB; the top byte is ignored.
    static RGBA hex(std::uint32_t value, double alpha = 1);
    // Red, green and blue on the 0...255 scale, alpha on 0...1.
    static RGBA rgba(double red, double green, double blue, double alpha = 1);
    // The gamut-mapped sRGB colour of these OKLCH coordinates, at this alpha.
    static RGBA oklch(double l, double c, double h, double alpha = 1);

    RGBA with(double alpha) const { return {r, g, b, alpha}; }
    // "#rrggbb" in lower case; alpha is not written.
    std::string hexString() const;

    bool operator==(const RGBA&) const = default;
};

// OKLab in cylindrical form: lightness 0...1, chroma 0 and up, hue in degrees
// (absent for greys).
struct OKLCH {
    double l = 0;
    double c = 0;
    std::optional<double> h;

    bool operator==(const OKLCH&) const = default;
};

namespace ColorMath {

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

struct LinearRGB {
    double r = 0;
    double g = 0;
    double b = 0;
};

// Gamut mapped: every channel in 0...1, alpha 1.
RGBA oklchToSRGB(const OKLCH& color);
// Without gamut mapping: channels may fall outside 0...1; alpha 1.
RGBA oklchToSRGBUnclipped(const OKLCH& color);
// The alpha is dropped.
OKLCH srgbToOKLCH(const RGBA& color);
// `t` is the weight of `a`: 1 gives `a`, 0 gives `b`.
RGBA mixOKLCH(const RGBA& a, double t, const RGBA& b);
double deltaEOK(const RGBA& color, const OKLCH& reference);
Lab linearSRGBToLab(double r, double g, double b);
LinearRGB labToLinearSRGB(const Lab& lab);

}  // namespace ColorMath

}  // namespace OrvoUI::DesignSystem

template <>
struct std::hash<OrvoUI::DesignSystem::RGBA> {
    std::size_t operator()(const OrvoUI::DesignSystem::RGBA& color) const noexcept;
};
