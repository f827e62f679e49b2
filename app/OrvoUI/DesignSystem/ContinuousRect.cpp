#include "OrvoUI/DesignSystem/ContinuousRect.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <numbers>
#include <tuple>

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

namespace {

struct Look {
    qreal width = 0;
    qreal height = 0;
    qreal radius = 0;
    qreal smoothing = 0;
    qreal borderWidth = 0;
    QColor color;
    QColor borderColor;

    bool operator==(const Look& other) const {
        return std::tie(width, height, radius, smoothing, borderWidth, color, borderColor) ==
               std::tie(other.width, other.height, other.radius, other.smoothing, other.borderWidth,
                        other.color, other.borderColor);
    }
};

void paintLook(QPainter& painter, const Look& look) {
    const QRectF bounds(0, 0, look.width, look.height);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRectPath(bounds, look.radius, look.smoothing), look.color);
    if (look.borderWidth > 0 && look.borderColor.alpha() > 0) {
        // Stroked along a path inset by half its width, so all of it lies
        // inside the bounds and over the fill.
        const qreal half = look.borderWidth / 2;
        const QPainterPath inner =
            continuousRectPath(bounds.adjusted(half, half, -half, -half),
                               std::max<qreal>(0, look.radius - half), look.smoothing);
        QPen pen(look.borderColor, look.borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.strokePath(inner, pen);
    }
}

// Whether a picture painted alone and laid over the painter's target gives
// the very pixels painting there would: an untransformed raster target with
// premultiplied alpha, drawn over with the default composition.
bool copiesExactly(QPainter& painter) {
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) {
        return false;
    }
    if (painter.deviceTransform().type() != QTransform::TxNone || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.hasClipping()) {
        return false;
    }
    QPaintDevice* device = painter.device();
    if (device->devType() == QInternal::Image) {
        return static_cast<QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied;
    }
    if (device->devType() == QInternal::Pixmap) {
        const auto* pixmap = static_cast<QPixmap*>(device);
        return pixmap->hasAlphaChannel() && pixmap->depth() == 32;
    }
    return false;
}

// Painting the antialiased outline costs far more than laying a picture of
// it down, and a list makes its cards and tags afresh as it scrolls, most of
// them of a few looks. The latest looks painted, on the painting thread.
const QImage& pictureOf(const Look& look) {
    constexpr std::size_t kept = 16;
    thread_local std::list<std::pair<Look, QImage>> pictures;
    for (auto at = pictures.begin(); at != pictures.end(); ++at) {
        if (at->first == look) {
            pictures.splice(pictures.begin(), pictures, at);
            return pictures.front().second;
        }
    }
    QImage picture(static_cast<int>(std::ceil(look.width)),
                   static_cast<int>(std::ceil(look.height)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        paintLook(painter, look);
    }
    pictures.emplace_front(look, std::move(picture));
    if (pictures.size() > kept) pictures.pop_back();
    return pictures.front().second;
}

}  // namespace

void ContinuousRect::paint(QPainter* painter) {
    const Look look{width(), height(), radius_, smoothing_, borderWidth_, color_, borderColor_};
    // A card's size at most: larger ones are few, and the kept pictures
    // must stay small.
    if (look.width * look.height <= 440 * 200 && copiesExactly(*painter)) {
        painter->drawImage(QPointF(0, 0), pictureOf(look));
        return;
    }
    paintLook(*painter, look);
}

}  // namespace OrvoUI::DesignSystem
