#pragma once
// Draws one icon by its raw name at a pixel size in one colour: a glyph of
// the icon font, or an SVG tinted to the colour. The icon is centred in the
// item, whose implicit size is the pixel size. Painted, so that it draws
// alike with the software renderer.

#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"
#include "OrvoUI/DesignSystem/Icons.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>

#include <optional>

namespace OrvoUI::DesignSystem {

class IconGlyph : public OrvoUI::DesignSystem::AtlasPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

  public:
    explicit IconGlyph(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    qreal pixelSize() const { return pixelSize_; }
    void setPixelSize(qreal size);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // Loads this thread's icon font, as the first icon drawn on it would.
    static void prepare();

  signals:
    void nameChanged();
    void pixelSizeChanged();
    void colorChanged();

  protected:
    QByteArray pictureKey() const override;

  private:
    void paintGlyph(QPainter& painter, char32_t codepoint, const QRectF& box) const;
    void paintSvg(QPainter& painter, const QString& path, const QRectF& box) const;

    QString name_;
    std::optional<IconArt> art_;
    qreal pixelSize_ = 24;
    QColor color_ = Qt::black;
};

}  // namespace OrvoUI::DesignSystem
