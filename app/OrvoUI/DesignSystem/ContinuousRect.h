#pragma once
// The kit's rounded rectangle: continuous (smoothed) corners that blend
// into the straight edges instead of meeting them at a circle's tangent, a
// fill and a stroke that lies wholly inside the bounds. A radius of half the
// short side or more gives a capsule. Painted, antialiased, so it draws the
// same with every scene-graph backend, the software one included.

#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace OrvoUI::DesignSystem {

// The outline of `rect` with continuous corners of `radius`, `smoothing`
// (0: circular corners, 1: the longest blend) of each corner's length along
// its edges given to the blend. Where two corners would overlap the radius
// is cut to half the short side and the smoothing to what still fits.
QPainterPath continuousRectPath(const QRectF& rect, qreal radius, qreal smoothing = 0.6);

class ContinuousRect : public OrvoUI::DesignSystem::AtlasPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY appearanceChanged)
    // Drawn inside the bounds; 0 draws no stroke.
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged)
    Q_PROPERTY(qreal smoothing READ smoothing WRITE setSmoothing NOTIFY appearanceChanged)

  public:
    explicit ContinuousRect(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal width);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    qreal smoothing() const { return smoothing_; }
    void setSmoothing(qreal smoothing);

    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  protected:
    QByteArray pictureKey() const override;
    bool paintsOnAnyThread() const override;

  private:
    template <class T>
    void change(T& field, const T& value);

    QColor color_ = Qt::white;
    QColor borderColor_ = Qt::transparent;
    qreal borderWidth_ = 0;
    qreal radius_ = 0;
    qreal smoothing_ = 0.6;
};

}  // namespace OrvoUI::DesignSystem
