/*
 * Pure geometry for the waveform and the timeline: each function maps fractions and a view size to
 * rectangles or points and keeps no state. Most positions pass through along, which rejects values
 * that are not finite and bounds the rest; callers then choose between returning none, as the
 * ticks do, and falling back to 0, as the playhead does. bars and spans return one shape per
 * input, in order, so callers can pair them by index.
 */
#include "OrvoUI/DesignSystem/Components/WaveformLayout.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::DesignSystem::WaveformLayout {

namespace {

// Far enough beyond any view to be off screen, near enough for an item's
// coordinates.
constexpr double farOff = 1e9;

// `fraction` of `width`, or none when it is not a finite number.
std::optional<double> along(double fraction, double width) {
    if (!std::isfinite(fraction)) return std::nullopt;
    return std::clamp(fraction * width, -farOff, farOff);
}

// At position 0.5 in a view 200 wide and 10 tall, 5 beyond gives x 100, y -5 and height 20.
std::optional<QRectF> tick(double position, double width, double height, double tickWidth,
                           double beyond) {
    const auto x = along(position, width);
    if (!x) return std::nullopt;
    return QRectF(*x, -beyond, tickWidth, height + 2 * beyond);
}

}  // namespace

std::vector<BarShape> bars(const std::vector<Model::WaveBar>& bars, double width, double height,
                           double spacing, double position) {
    std::vector<BarShape> shapes;
    if (bars.empty()) return shapes;
    if (!std::isfinite(spacing)) spacing = 0;
    const auto count = static_cast<double>(bars.size());
    // Five bars in 200 points with gaps of 10 get (200 - 40) / 5 = 32 each. Gaps wider than the
    // view would make this negative, hence the floor of 0.
    const double barWidth = std::max((width - spacing * (count - 1)) / count, 0.0);
    shapes.reserve(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Model::WaveBar& bar = bars[i];
        // Finiteness is tested first because clamp would let NaN through into the rectangle.
        const double fraction = std::isfinite(bar.height) ? std::clamp(bar.height, 0.0, 1.0) : 0;
        const double barHeight = fraction * height;
        shapes.push_back({QRectF(static_cast<double>(i) * (barWidth + spacing),
                                 (height - barHeight) / 2, barWidth, barHeight),
                          bar.x < position ? 1 : unplayedOpacity});
    }
    return shapes;
}

std::optional<QRectF> viewport(const FractionRange& range, double width, double height) {
    // Infinite bounds may pass, as the cuts and clamps below make them finite.
    if (std::isnan(range.lower) || std::isnan(range.upper)) return std::nullopt;
    const double lo = std::max(range.lower, 0.0);
    const double hi = std::min(range.upper, 1.0);
    const double x = std::clamp(width * lo, -farOff, farOff);
    // For 0.25 to 0.5 of 200 the box is 50 wide. A range past the end, 1.2 to 1.5, gives 1 - 1.2,
    // a negative width raised to the minimum, at x 240.
    const double boxWidth = std::clamp(width * (hi - lo), viewportMinWidth, farOff);
    return QRectF(x, -2, boxWidth, height + 4);
}

std::optional<QPointF> bookmarkCentre(double bookmark, double width) {
    const auto x = along(bookmark, width);
    if (!x) return std::nullopt;
    return QPointF(*x, 2);
}

QRectF playhead(double position, double width, double height) {
    // Stepping back by 1, half the width, centres it: 0.5 of 200 covers 99 to 101.
    return QRectF(along(position, width).value_or(0) - 1, -3, 2, height + 6);
}

std::vector<SpanShape> spans(const std::vector<Model::TimelineSegment>& segments, double width,
                             double height) {
    std::vector<SpanShape> shapes;
    shapes.reserve(segments.size());
    const double radius = height > 5 ? 2 : 0;
    for (const Model::TimelineSegment& segment : segments) {
        const auto start = along(segment.start, width);
        const auto length = along(segment.end - segment.start, width);
        // A segment from 0.25 to 0.5 of 200 starts at 50 and is 49 wide. An unusable one still
        // adds an empty shape, which keeps the indexes aligned.
        const double spanWidth = start && length ? std::max(*length - 1, 0.0) : 0;
        shapes.push_back({QRectF(start.value_or(0), 0, spanWidth, height), radius});
    }
    return shapes;
}

std::optional<QRectF> bookmarkTick(double bookmark, double width, double height) {
    return tick(bookmark, width, height, 2, 5);
}

std::optional<QRectF> markTick(double mark, double width, double height) {
    return tick(mark, width, height, 3, 7);
}

}  // namespace OrvoUI::DesignSystem::WaveformLayout
