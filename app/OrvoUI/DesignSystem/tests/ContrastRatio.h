#pragma once
// The contrast ratio of two opaque colours as the accessibility guidelines
// measure it: the lighter's relative luminance plus 0.05 over the darker's,
// from 1 (the same) to 21 (black on white).

#include <QColor>

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem {

inline double relativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace OrvoUI::DesignSystem
