#pragma once
// Where the waveform and the speaker timeline draw their parts, in the
// view's own points (origin at its top-left corner, y down) for a view of
// width W and height H. Positions along the meeting are fractions that the
// view multiplies by W; a fraction that is not a finite number puts nothing
// on screen, except the playhead, which stands at 0 like its spoken value.
// Positions outside 0...1 are kept: they draw beyond the view.

#include "OrvoUI/Model/TimelineSegment.h"
#include "OrvoUI/Model/WaveBar.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace OrvoUI::DesignSystem::WaveformLayout {

// The opacity of a bar at or past the playhead.
inline constexpr double unplayedOpacity = 0.35;
inline constexpr double barRadius = 1;
inline constexpr double viewportRadius = 3;
inline constexpr double viewportBorder = 1.5;
inline constexpr double viewportMinWidth = 6;
inline constexpr double bookmarkSize = 8;
inline constexpr double playheadRadius = 1;

struct BarShape {
    QRectF rect;
    double opacity = 1;

    bool operator==(const BarShape&) const = default;
};

// The visible part of the meeting, lower...upper.
struct FractionRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const FractionRange&) const = default;
};

// One bar per entry, in order, each the same share of the width less the
// gaps, as tall as its height fraction of H (a height that is not finite or
// below 0 draws empty, one above 1 the full height) and centred
// vertically; a bar that starts before `position` is fully opaque.
std::vector<BarShape> bars(const std::vector<Model::WaveBar>& bars, double width, double height,
                           double spacing, double position);
// The viewport's box: at least 6 points wide, 2 points beyond the top and
// the bottom, the range cut to 0...1 first. None for a bound that is NaN.
std::optional<QRectF> viewport(const FractionRange& range, double width, double height);
// The centre of a bookmark's diamond, on the top edge.
std::optional<QPointF> bookmarkCentre(double bookmark, double width);
// 2 points wide, centred on the position, 3 points beyond the top and the
// bottom.
QRectF playhead(double position, double width, double height);

struct SpanShape {
    QRectF rect;
    double radius = 0;

    bool operator==(const SpanShape&) const = default;
};

// The spans of a timeline `height` tall, one point short of their length
// so a hairline parts neighbours (a span of a point or less has no width),
// their corners rounded only on a track taller than 5 points. A segment
// with a bound that is not finite has no width.
std::vector<SpanShape> spans(const std::vector<Model::TimelineSegment>& segments, double width,
                             double height);
// The ticks stand with their leading edge at the position: the bookmark's
// 2 points wide and 5 beyond the track above and below, the mark's 3 wide
// and 7 beyond.
std::optional<QRectF> bookmarkTick(double bookmark, double width, double height);
std::optional<QRectF> markTick(double mark, double width, double height);

}  // namespace OrvoUI::DesignSystem::WaveformLayout
