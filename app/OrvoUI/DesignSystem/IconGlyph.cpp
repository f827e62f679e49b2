#include "OrvoUI/DesignSystem/IconGlyph.h"

#include "OrvoUI/DesignSystem/Fonts.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQmlInfo>
#include <QRawFont>
#include <QSvgRenderer>

#include <cmath>

namespace OrvoUI::DesignSystem {

IconGlyph::IconGlyph(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(pixelSize_, pixelSize_);
}

void IconGlyph::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    art_ = Icons::art(name);
    if (!art_ && !name.isEmpty()) qmlWarning(this) << "no icon is named \"" << name << "\"";
    update();
    emit nameChanged();
}

void IconGlyph::setPixelSize(qreal size) {
    if (size == pixelSize_) return;
    pixelSize_ = size;
    setImplicitSize(size, size);
    update();
    emit pixelSizeChanged();
}

void IconGlyph::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
    emit colorChanged();
}

void IconGlyph::paint(QPainter* painter) {
    if (!art_ || !(pixelSize_ > 0)) return;
    const QRectF box((width() - pixelSize_) / 2, (height() - pixelSize_) / 2, pixelSize_,
                     pixelSize_);
    painter->setRenderHint(QPainter::Antialiasing);
    if (art_->codepoint != 0) {
        paintGlyph(*painter, art_->codepoint, box);
    } else {
        paintSvg(*painter, Icons::svgPath(*art_), box);
    }
}

void IconGlyph::paintGlyph(QPainter& painter, char32_t codepoint, const QRectF& box) const {
    // A raw font takes fractional pixel sizes, which the UI scale gives.
    const QRawFont font(Fonts::iconFontData(), box.height());
    const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
    if (glyphs.isEmpty()) return;
    const QPainterPath path = font.pathForGlyph(glyphs.first());
    const auto advances = font.advancesForGlyphIndexes(glyphs);
    const qreal advance = advances.isEmpty() ? box.width() : advances.first().x();
    // The font's em box is the icon's square; centre it on the box.
    const qreal emHeight = font.ascent() + font.descent();
    painter.save();
    painter.translate(box.left() + (box.width() - advance) / 2,
                      box.top() + (box.height() - emHeight) / 2 + font.ascent());
    painter.fillPath(path, color_);
    painter.restore();
}

void IconGlyph::paintSvg(QPainter& painter, const QString& path, const QRectF& box) const {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return;
    // Drawn alone first, so the tint replaces the picture's own colours and
    // keeps only its coverage.
    const int side = static_cast<int>(std::ceil(box.width()));
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter inner(&picture);
        inner.setRenderHint(QPainter::Antialiasing);
        svg.render(&inner, QRectF(0, 0, box.width(), box.height()));
        inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inner.fillRect(picture.rect(), color_);
    }
    painter.drawImage(QPointF(std::round(box.left()), std::round(box.top())), picture);
}

}  // namespace OrvoUI::DesignSystem
