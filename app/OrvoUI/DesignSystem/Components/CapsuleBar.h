#pragma once
// A horizontal capsule track with a capsule fill inside it, painted: the
// fill of the level meter, the progress bar and the sweeping bar. The whole
// is clipped to the track's capsule with a path clip, since the software
// renderer has no masks, so a fill that starts before the leading edge or
// runs past the trailing one is cut by the rounded ends.

#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace OrvoUI::DesignSystem {

class CapsuleBar : public OrvoUI::DesignSystem::AtlasPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY appearanceChanged)
    // When set, the fill keeps fillColor over its first 70 % and blends
    // into this colour at its trailing tip.
    Q_PROPERTY(QColor tipColor READ tipColor WRITE setTipColor NOTIFY appearanceChanged)
    // Where the fill starts, from the leading edge, and how long it is.
    Q_PROPERTY(qreal fillX READ fillX WRITE setFillX NOTIFY appearanceChanged)
    Q_PROPERTY(qreal fillWidth READ fillWidth WRITE setFillWidth NOTIFY appearanceChanged)

  public:
    static constexpr double blendStart = 0.7;

    explicit CapsuleBar(QQuickItem* parent = nullptr);

    QColor trackColor() const { return trackColor_; }
    void setTrackColor(const QColor& color);
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& color);
    QColor tipColor() const { return tipColor_; }
    void setTipColor(const QColor& color);
    qreal fillX() const { return fillX_; }
    void setFillX(qreal x);
    qreal fillWidth() const { return fillWidth_; }
    void setFillWidth(qreal width);

    void paint(QPainter* painter) override;

  signals:
    void appearanceChanged();

  private:
    template <class T>
    void change(T& field, const T& value);

    QColor trackColor_ = Qt::transparent;
    QColor fillColor_ = Qt::transparent;
    QColor tipColor_;
    qreal fillX_ = 0;
    qreal fillWidth_ = 0;
};

}  // namespace OrvoUI::DesignSystem
