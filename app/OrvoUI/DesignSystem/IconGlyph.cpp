#include "OrvoUI/DesignSystem/IconGlyph.h"

#include "OrvoUI/DesignSystem/Fonts.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQmlInfo>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

// A glyph's outline and metrics at one pixel size.
struct GlyphShape {
    QPainterPath path;
    std::optional<qreal> advance;
    qreal ascent = 0;
    qreal descent = 0;
    bool found = false;
};

// Sizes follow the UI scale; a scale dragged through many values must not
// grow a cache without end.
template <class Map>
void bound(Map& cache, std::size_t most) {
    if (cache.size() >= most) cache.clear();
}

// Loading the font from its data sets up a font engine through the font
// configuration and reads the face anew, a millisecond or more apiece on
// the first frame, while a copy at another size shares the loaded face. So
// the data is loaded once and every size is made from that font. A raw
// font takes fractional pixel sizes, which the UI scale gives.
const QRawFont& iconFont(qreal pixelSize) {
    thread_local const QRawFont loaded(Fonts::iconFontData(), 24);
    thread_local std::map<qreal, QRawFont> fonts;
    if (const auto found = fonts.find(pixelSize); found != fonts.end()) return found->second;
    bound(fonts, 64);
    QRawFont sized = loaded;
    sized.setPixelSize(pixelSize);
    return fonts.emplace(pixelSize, std::move(sized)).first->second;
}

// A scrolled list paints its icons anew in every row it makes, so each
// glyph's shape is read once per size. Per thread, because paths share
// their data and cache their bounds as they are drawn.
const GlyphShape& glyphShape(char32_t codepoint, qreal pixelSize) {
    thread_local std::map<std::pair<char32_t, qreal>, GlyphShape> shapes;
    const auto key = std::make_pair(codepoint, pixelSize);
    if (const auto found = shapes.find(key); found != shapes.end()) return found->second;
    bound(shapes, 1024);
    const QRawFont& font = iconFont(pixelSize);
    GlyphShape shape;
    const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
    if (!glyphs.isEmpty()) {
        shape.found = true;
        shape.path = font.pathForGlyph(glyphs.first());
        const auto advances = font.advancesForGlyphIndexes(glyphs);
        if (!advances.isEmpty()) shape.advance = advances.first().x();
        shape.ascent = font.ascent();
        shape.descent = font.descent();
    }
    return shapes.emplace(key, std::move(shape)).first->second;
}

}  // namespace

IconGlyph::IconGlyph(QQuickItem* parent) : AtlasPaintedItem(parent) {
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

QByteArray IconGlyph::pictureKey() const {
    // A window shows many icons alike (a list's rows), and an SVG icon is
    // read and drawn anew each time it is painted.
    PictureKey key("IconGlyph");
    key << name_ << pixelSize_ << color_;
    return key.bytes;
}

void IconGlyph::prepare() {
    iconFont(24);
}

void IconGlyph::paintGlyph(QPainter& painter, char32_t codepoint, const QRectF& box) const {
    const GlyphShape& shape = glyphShape(codepoint, box.height());
    if (!shape.found) return;
    const qreal advance = shape.advance.value_or(box.width());
    // The font's em box is the icon's square; centre it on the box.
    const qreal emHeight = shape.ascent + shape.descent;
    painter.save();
    painter.translate(box.left() + (box.width() - advance) / 2,
                      box.top() + (box.height() - emHeight) / 2 + shape.ascent);
    painter.fillPath(shape.path, color_);
    painter.restore();
}

void IconGlyph::paintSvg(QPainter& painter, const QString& path, const QRectF& box) const {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return;
    // Drawn from the outline in the pixels the painter lays down (a window's
    // or an image's pixel ratio, a texture's scale), as the font's glyphs
    // are: a picture of the item's own pixels, enlarged, blurs every edge.
    const QTransform toDevice = painter.deviceTransform();
    const qreal scaleX = std::hypot(toDevice.m11(), toDevice.m12());
    const qreal scaleY = std::hypot(toDevice.m21(), toDevice.m22());
    if (!(scaleX > 0 && scaleY > 0)) return;
    // Drawn alone first, so the tint replaces the picture's own colours and
    // keeps only its coverage.
    QImage picture(static_cast<int>(std::ceil(box.width() * scaleX)),
                   static_cast<int>(std::ceil(box.height() * scaleY)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter inner(&picture);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.scale(scaleX, scaleY);
        svg.render(&inner, QRectF(0, 0, box.width(), box.height()));
        inner.resetTransform();
        inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inner.fillRect(picture.rect(), color_);
    }
    // At whole device pixels, one picture pixel to each, so that it is
    // copied rather than resampled.
    const QPointF corner = toDevice.map(box.topLeft());
    const QPointF at =
        toDevice.inverted().map(QPointF(std::round(corner.x()), std::round(corner.y())));
    painter.drawImage(QRectF(at, QSizeF(picture.width() / scaleX, picture.height() / scaleY)),
                      picture);
}

}  // namespace OrvoUI::DesignSystem
