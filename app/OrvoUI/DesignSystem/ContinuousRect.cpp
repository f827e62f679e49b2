#include "OrvoUI/DesignSystem/ContinuousRect.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace OrvoUI::DesignSystem {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// One corner, described for the top-right one with the corner at the origin
// (x along the incoming top edge, y down the outgoing right edge): where it
// leaves the straight edge, a cubic into a circular arc, the arc, and a
// cubic back onto the next edge. The other three corners are this one
// turned.
struct CornerShape {
    QPointF start;
    std::array<QPointF, 9> curves;  // three cubics, three points each
};

CornerShape cornerShape(double radius, double smoothing, double extent) {
    const double arcMeasure = 90 * (1 - smoothing);
    const double arcLength = std::sin(radians(arcMeasure / 2)) * radius * std::numbers::sqrt2;
    const double alpha = (90 - arcMeasure) / 2;
    const double beta = 45 * smoothing;
    const double c = radius * std::tan(radians(alpha / 2)) * std::cos(radians(beta));
    const double d = c * std::tan(radians(beta));
    const double b = (extent - arcLength - c - d) / 3;
    const double a = 2 * b;

    const QPointF arcStart(-d - arcLength, d);
    const QPointF arcEnd(-d, d + arcLength);
    const QPointF centre(-radius, radius);
    // A circular arc of this sweep as one cubic, its handles along the
    // tangents (clockwise on screen).
    const double handle = 4.0 / 3 * std::tan(radians(arcMeasure) / 4);
    const auto tangent = [&](QPointF onCircle) {
        const QPointF r = onCircle - centre;
        return QPointF(-r.y(), r.x()) * handle;
    };
    return {QPointF(-extent, 0),
            {QPointF(-extent + a, 0), QPointF(-extent + a + b, 0), arcStart,
             arcStart + tangent(arcStart), arcEnd - tangent(arcEnd), arcEnd,
             QPointF(0, d + arcLength + c), QPointF(0, d + arcLength + b + c), QPointF(0, extent)}};
}

}  // namespace

QPainterPath continuousRectPath(const QRectF& rect, qreal radius, qreal smoothing) {
    QPainterPath path;
    if (!(rect.width() > 0) || !(rect.height() > 0)) return path;
    const double limit = std::min(rect.width(), rect.height()) / 2;
    radius = std::clamp<double>(radius, 0, limit);
    if (!(radius > 0)) {
        path.addRect(rect);
        return path;
    }
    smoothing = std::clamp<double>(smoothing, 0, 1);
    // Keep the corners from overlapping: the blend gives way first, down to
    // a circular corner at half the short side (a capsule).
    smoothing = std::min<double>(smoothing, limit / radius - 1);
    const double extent = std::min<double>((1 + smoothing) * radius, limit);
    const CornerShape shape = cornerShape(radius, smoothing, extent);

    struct Frame {
        QPointF corner;
        QPointF in;   // direction of travel into the corner
        QPointF out;  // direction of travel out of it
    };
    const std::array<Frame, 4> frames = {{
        {rect.topRight(), {1, 0}, {0, 1}},
        {rect.bottomRight(), {0, 1}, {-1, 0}},
        {rect.bottomLeft(), {-1, 0}, {0, -1}},
        {rect.topLeft(), {0, -1}, {1, 0}},
    }};
    for (const Frame& frame : frames) {
        const auto place = [&](QPointF local) {
            return frame.corner + frame.in * local.x() + frame.out * local.y();
        };
        if (path.isEmpty()) {
            path.moveTo(place(shape.start));
        } else {
            path.lineTo(place(shape.start));
        }
        for (std::size_t i = 0; i < shape.curves.size(); i += 3) {
            path.cubicTo(place(shape.curves[i]), place(shape.curves[i + 1]),
                         place(shape.curves[i + 2]));
        }
    }
    path.closeSubpath();
    return path;
}

ContinuousRect::ContinuousRect(QQuickItem* parent) : AtlasPaintedItem(parent) {
    setAntialiasing(true);
}

template <class T>
void ContinuousRect::change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    update();
    emit appearanceChanged();
}

void ContinuousRect::setColor(const QColor& color) {
    change(color_, color);
}

void ContinuousRect::setBorderColor(const QColor& color) {
    change(borderColor_, color);
}

void ContinuousRect::setBorderWidth(qreal width) {
    change(borderWidth_, width);
}

void ContinuousRect::setRadius(qreal radius) {
    change(radius_, radius);
}

void ContinuousRect::setSmoothing(qreal smoothing) {
    change(smoothing_, smoothing);
}

void ContinuousRect::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(continuousRectPath(bounds, radius_, smoothing_), color_);
    if (borderWidth_ > 0 && borderColor_.alpha() > 0) {
        // Stroked along a path inset by half its width, so all of it lies
        // inside the bounds and over the fill.
        const qreal half = borderWidth_ / 2;
        const QPainterPath inner =
            continuousRectPath(bounds.adjusted(half, half, -half, -half),
                               std::max<qreal>(0, radius_ - half), smoothing_);
        QPen pen(borderColor_, borderWidth_);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->strokePath(inner, pen);
    }
}

QByteArray ContinuousRect::pictureKey() const {
    // Painting the antialiased outline costs far more than laying a picture
    // of it down, and a list's cards and tags show a few looks.
    PictureKey key("ContinuousRect");
    key << radius_ << smoothing_ << borderWidth_ << color_ << borderColor_;
    return key.bytes;
}

bool ContinuousRect::paintsOnAnyThread() const {
    // It paints from its own fields alone.
    return true;
}

}  // namespace OrvoUI::DesignSystem
