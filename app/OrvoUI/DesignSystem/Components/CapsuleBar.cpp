/*
 * Paints a horizontal track with rounded ends and a fill laid over it. Every setter hands its
 * field to one helper, which stores a differing value, schedules a repaint and notifies QML. The
 * paint call reads the stored fields later, so several changes in a row need no particular order.
 */
#include "OrvoUI/DesignSystem/Components/CapsuleBar.h"

#include "OrvoUI/DesignSystem/ContinuousRect.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace OrvoUI::DesignSystem {

CapsuleBar::CapsuleBar(QQuickItem* parent) : AtlasPaintedItem(parent) {
    setAntialiasing(true);
}

template <class T>
void CapsuleBar::change(T& field, const T& value) {
    // An equal value stops here, so a binding that writes the same value again costs neither a
    // repaint nor a signal.
    if (field == value) return;
    field = value;
    update();
    emit appearanceChanged();
}

void CapsuleBar::setTrackColor(const QColor& color) {
    change(trackColor_, color);
}

void CapsuleBar::setFillColor(const QColor& color) {
    change(fillColor_, color);
}

void CapsuleBar::setTipColor(const QColor& color) {
    change(tipColor_, color);
}

void CapsuleBar::setFillX(qreal x) {
    change(fillX_, x);
}

void CapsuleBar::setFillWidth(qreal width) {
    change(fillWidth_, width);
}

void CapsuleBar::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    const qreal radius = height() / 2;
    const QPainterPath track = continuousRectPath(bounds, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(track);
    painter->fillPath(track, trackColor_);
    // The track is painted by now, so a zero, negative, infinite or NaN fill leaves it empty.
    if (!std::isfinite(fillX_) || !std::isfinite(fillWidth_) || !(fillWidth_ > 0)) return;
    const QRectF fillRect(fillX_, 0, fillWidth_, height());
    const QPainterPath fill = continuousRectPath(fillRect, radius);
    if (!tipColor_.isValid()) {
        painter->fillPath(fill, fillColor_);
        return;
    }
    // The gradient spans the fill, not the track: a fill from 20 that is 100 wide starts blending
    // at 90.
    QLinearGradient gradient(fillRect.topLeft(), fillRect.topRight());
    gradient.setColorAt(0, fillColor_);
    gradient.setColorAt(blendStart, fillColor_);
    gradient.setColorAt(1, tipColor_);
    painter->fillPath(fill, gradient);
}

}  // namespace OrvoUI::DesignSystem
