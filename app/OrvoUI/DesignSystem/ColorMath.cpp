/*
 * Converts colours between gamma-encoded sRGB and OKLCH by way of linear light and OKLab, and
 * builds gamut mapping, mixing and colour difference on those steps. Going in, channels are
 * decoded, turned into Lab and then into chroma and hue; coming out, the same path runs backwards
 * and may leave the sRGB range. Mapping then searches for a lower chroma at the same lightness and
 * hue, measuring each clipped candidate with `deltaEOK`. The functions share no state, only the
 * thresholds below.
 */
#include "OrvoUI/DesignSystem/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace OrvoUI::DesignSystem {

namespace {

// The OKLab distance below which a clipped colour is accepted in place of the one asked for.
constexpr double justNoticeable = 0.02;
// Serves twice: as the chroma interval at which the search ends, and as how close to the threshold
// above a difference must come to end it early.
constexpr double searchPrecision = 0.0001;
// Lets colours on the edge of the gamut pass despite rounding in the matrices; `clamp` then
// removes the excess.
constexpr double gamutTolerance = 0.000075;
// Below this chroma the hue would be an angle computed from rounding noise.
constexpr double greyChroma = 0.0004;

// The sRGB transfer function, odd around zero so that the negative channels
// of out-of-gamut colours survive a round trip instead of becoming NaN.
double decode(double x) {
    const double magnitude = std::abs(x);
    const double linear =
        magnitude <= 0.04045 ? magnitude / 12.92 : std::pow((magnitude + 0.055) / 1.055, 2.4);
    return x < 0 ? -linear : linear;
}

// The inverse of `decode`; the two limits are the same point, as 0.04045 / 12.92 is about
// 0.0031308.
double encode(double x) {
    const double magnitude = std::abs(x);
    const double encoded =
        magnitude <= 0.0031308 ? 12.92 * magnitude : 1.055 * std::pow(magnitude, 1 / 2.4) - 0.055;
    return x < 0 ? -encoded : encoded;
}

// An absent hue counts as 0 degrees, which hardly matters at the tiny chroma of a grey.
ColorMath::Lab toLab(const OKLCH& color) {
    const double radians = color.h.value_or(0) * std::numbers::pi / 180;
    return {color.l, color.c * std::cos(radians), color.c * std::sin(radians)};
}

bool inGamut(const RGBA& color) {
    const auto inside = [](double x) {
        return x >= -gamutTolerance && x <= 1 + gamutTolerance;  // false for NaN
    };
    return inside(color.r) && inside(color.g) && inside(color.b);
}

double clipChannel(double x) {
    if (std::isnan(x)) return 1;
    const double capped = std::min(x, 1.0);
    return capped < 0 ? 0 : capped;
}

RGBA clip(const RGBA& color) {
    return {clipChannel(color.r), clipChannel(color.g), clipChannel(color.b), 1};
}

// Meant for colours that passed `inGamut`: NaN is ruled out there, and std::clamp would let it
// through.
RGBA clamp(const RGBA& color) {
    return {std::clamp(color.r, 0.0, 1.0), std::clamp(color.g, 0.0, 1.0),
            std::clamp(color.b, 0.0, 1.0), 1};
}

int hexChannel(double x) {
    // Written as a negation so that NaN also ends here; converting it to int below would be
    // undefined. In range, 0.5 gives 127.5 and rounds to 128.
    if (!(x < 1)) return 255;
    return static_cast<int>(std::round(std::max(x, 0.0) * 255));
}

}  // namespace

RGBA RGBA::hex(std::uint32_t value, double alpha) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0,
            alpha};
}

RGBA RGBA::rgba(double red, double green, double blue, double alpha) {
    return {red / 255, green / 255, blue / 255, alpha};
}

RGBA RGBA::oklch(double l, double c, double h, double alpha) {
    // The mapping returns alpha 1, so the wanted alpha is put on afterwards.
    return ColorMath::oklchToSRGB({l, c, h}).with(alpha);
}

std::string RGBA::hexString() const {
    // Room for the hash sign, six digits and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", hexChannel(r), hexChannel(g), hexChannel(b));
    return text;
}

namespace ColorMath {

Lab linearSRGBToLab(double r, double g, double b) {
    // std::cbrt keeps the sign of a negative argument, which colours outside the gamut can
    // produce; std::pow with a fractional exponent would give NaN.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

LinearRGB labToLinearSRGB(const Lab& lab) {
    const double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

RGBA oklchToSRGBUnclipped(const OKLCH& color) {
    const LinearRGB linear = labToLinearSRGB(toLab(color));
    return {encode(linear.r), encode(linear.g), encode(linear.b), 1};
}

OKLCH srgbToOKLCH(const RGBA& color) {
    const Lab lab = linearSRGBToLab(decode(color.r), decode(color.g), decode(color.b));
    const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    // Only the hue is dropped; the small chroma is returned as measured.
    if (chroma < greyChroma) return {lab.l, chroma, std::nullopt};
    double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees, so -90 becomes 270.
    if (hue < 0) hue += 360;
    return {lab.l, chroma, hue};
}

// The straight-line distance in OKLab. Alpha plays no part.
double deltaEOK(const RGBA& color, const OKLCH& reference) {
    const Lab first = linearSRGBToLab(decode(color.r), decode(color.g), decode(color.b));
    const Lab second = toLab(reference);
    const double dl = first.l - second.l;
    const double da = first.a - second.a;
    const double db = first.b - second.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

RGBA oklchToSRGB(const OKLCH& origin) {
    // At either end of the lightness range the answer is white or black, whatever the chroma and
    // hue.
    if (origin.l >= 1) return {1, 1, 1, 1};
    if (origin.l <= 0) return {0, 0, 0, 1};
    const RGBA unclipped = oklchToSRGBUnclipped(origin);
    if (inGamut(unclipped)) return clamp(unclipped);
    RGBA clipped = clip(unclipped);
    // A clip that already looks the same saves the search.
    if (deltaEOK(clipped, origin) < justNoticeable) return clipped;
    // The negated test also catches a NaN chroma, for which halving the interval would be
    // meaningless.
    if (!(origin.c > searchPrecision)) return clipped;

    // Binary search on the chroma for the most saturated colour whose clip
    // is still within a just-noticeable difference of it.
    double low = 0;
    // `low` is a chroma known to be acceptable and `high` one that is too strong. Each round
    // halves the gap, so a chroma of 0.4 takes at most 12 rounds to come within 0.0001.
    double high = origin.c;
    // True while `low` is itself inside the gamut. Once it has moved to a colour that needs
    // clipping, stronger probes are judged by their difference alone.
    bool lowInGamut = true;
    RGBA last = clipped;
    while (true) {
        const double chroma = (low + high) * 0.5;
        const OKLCH current{origin.l, chroma, origin.h};
        const RGBA probe = oklchToSRGBUnclipped(current);
        if (lowInGamut && inGamut(probe)) {
            low = chroma;
            if (high - low > searchPrecision) continue;
            // `last` is the clip of the colour at `high`, which is now within the search precision
            // of `low`.
            return last;
        }
        clipped = clip(probe);
        const double difference = deltaEOK(clipped, current);
        if (difference < justNoticeable) {
            // The difference is just under the threshold, so more chroma would gain next to
            // nothing.
            if (justNoticeable - difference < searchPrecision) return clipped;
            lowInGamut = false;
            low = chroma;
        } else {
            high = chroma;
        }
        last = clipped;
        if (high - low > searchPrecision) continue;
        return clipped;
    }
}

RGBA mixOKLCH(const RGBA& a, double t, const RGBA& b) {
    const OKLCH first = srgbToOKLCH(a);
    const OKLCH second = srgbToOKLCH(b);
    const double lightness = t * first.l + (1 - t) * second.l;
    const double chroma = t * first.c + (1 - t) * second.c;
    std::optional<double> hue;
    // A grey has no hue of its own and takes the other colour's, so that a mix with grey changes
    // only in strength and lightness. Two greys leave the hue absent.
    if (!first.h) {
        hue = second.h;
    } else if (!second.h) {
        hue = first.h;
    } else {
        // The short way round the hue circle.
        double difference = *second.h - *first.h;
        if (difference > 180) {
            difference -= 360;
        } else if (difference < -180) {
            difference += 360;
        }
        // From 350 to 10 degrees the difference of -340 becomes 20, so an even mix gives 350 + 10
        // = 360, which wraps to 0.
        double mixed = *first.h + (1 - t) * difference;
        if (mixed < 0) mixed += 360;
        if (mixed >= 360) mixed -= 360;
        hue = mixed;
    }
    // The components are mixed without weighting by alpha, and alpha is mixed on its own.
    return oklchToSRGB({lightness, chroma, hue}).with(t * a.a + (1 - t) * b.a);
}

}  // namespace ColorMath

}  // namespace OrvoUI::DesignSystem

std::size_t std::hash<OrvoUI::DesignSystem::RGBA>::operator()(
    const OrvoUI::DesignSystem::RGBA& color) const noexcept {
    // Each step stirs the seed so far into the next, so the same values in another order generally
    // give another hash.
    std::size_t seed = 0;
    for (const double x : {color.r, color.g, color.b, color.a}) {
        // std::hash<double> already gives 0 and -0 one hash.
        seed ^= std::hash<double>{}(x) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
