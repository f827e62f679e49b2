/*
 * Turns the plain insets, easings and animations of C++ into value types QML can read. The panel
 * and spring rules come from Motion in seconds; animation() converts them through milliseconds()
 * and curve(), and curve() asks backAmplitude() for an amplitude when the ease overshoots.
 */
#include "OrvoUI/DesignSystem/MetricsTable.h"

#include <QPointF>

#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

// The peak overshoot of Qt's OutBack ease of amplitude s is
// 4 s^3 / (27 (s + 1)^2), rising with s: the amplitude for an overshoot is
// found by bisection.
qreal backAmplitude(double overshoot) {
    const auto peak = [](double s) { return 4 * s * s * s / (27 * (s + 1) * (s + 1)); };
    double low = 0;
    double high = 1000;
    // The negated test also catches NaN, which gives 0 like a zero or negative overshoot.
    if (!(overshoot > 0)) return 0;
    // Amplitude 1000 peaks at about 148 times the distance, so anything beyond that is clamped
    // here instead of searched for.
    if (overshoot >= peak(high)) return high;
    // The wanted amplitude stays between low and high while each step halves the gap; an overshoot
    // of 0.1 ends near 1.70.
    for (int step = 0; step < 100; ++step) {
        const double middle = (low + high) / 2;
        (peak(middle) < overshoot ? low : high) = middle;
    }
    return (low + high) / 2;
}

}  // namespace

QmlEdgeInsets InsetMetrics::of(const EdgeInsets& insets) {
    QmlEdgeInsets value;
    value.top = insets.top;
    value.leading = insets.leading;
    value.bottom = insets.bottom;
    value.trailing = insets.trailing;
    return value;
}

QEasingCurve MotionMetrics::curve(const Easing& easing) {
    if (easing.kind == Easing::Kind::overshoot) {
        QEasingCurve curve(QEasingCurve::OutBack);
        curve.setOvershoot(backAmplitude(easing.overshoot));
        return curve;
    }
    const auto& p = easing.controlPoints;
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) by itself; the last point must be (1, 1) for the ease to end on
    // its target.
    curve.addCubicBezierSegment(QPointF(p[0], p[1]), QPointF(p[2], p[3]), QPointF(1, 1));
    return curve;
}

int MotionMetrics::milliseconds(double seconds) {
    // Rounding keeps a product just below a whole number from losing a millisecond. Less than half
    // a millisecond becomes 0, which applies the change at once.
    return static_cast<int>(std::lround(seconds * 1000));
}

QmlAnimation MotionMetrics::animation(const Animation& animation) {
    QmlAnimation value;
    value.duration = milliseconds(animation.duration);
    value.easing = curve(animation.easing);
    return value;
}

QmlAnimation MotionMetrics::panel(bool reduceMotion) {
    return animation(Motion::panel(reduceMotion));
}

QmlAnimation MotionMetrics::spring(qreal response, qreal damping, bool still) {
    return animation(Motion::spring(response, damping, still));
}

qreal MotionMetrics::riseOffset(bool reduceMotion) {
    return Motion::rise(reduceMotion).offsetY;
}

// The groups are its children, so QML never takes them for its own.
MetricsTable::MetricsTable()
    : space_(this),
      radius_(this),
      inset_(this),
      dim_(this),
      icon_(this),
      transcript_(this),
      motion_(this) {}

}  // namespace OrvoUI::DesignSystem
