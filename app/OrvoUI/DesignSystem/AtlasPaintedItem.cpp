#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QtMath>

#include <cmath>

namespace OrvoUI::DesignSystem {

namespace {

int powerOfTwoAtLeast(int n) {
    return static_cast<int>(qNextPowerOfTwo(static_cast<quint32>(n - 1)));
}

// The picture in the shared atlas when it fits there; a larger one alone,
// on a texture of power-of-two sides like the atlas's: a hardware-less
// driver compiles a costlier variant for a texture of any other size.
QSGTexture* textureOf(QQuickWindow& window, const QImage& image) {
    const auto alpha = QQuickWindow::CreateTextureOptions(QQuickWindow::TextureHasAlphaChannel);
    QSGTexture* texture =
        window.createTextureFromImage(image, alpha | QQuickWindow::TextureCanUseAtlas);
    if (texture->isAtlasTexture()) return texture;
    delete texture;
    return window.createTextureFromImage(powerOfTwoPicture(image), alpha);
}

}  // namespace

QImage powerOfTwoPicture(const QImage& picture) {
    const int width = picture.width();
    const int height = picture.height();
    QImage padded(powerOfTwoAtLeast(width), powerOfTwoAtLeast(height), picture.format());
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
    const bool wider = width < padded.width();
    const bool taller = height < padded.height();
    if (wider) painter.drawImage(width, 0, picture, width - 1, 0, 1, height);
    if (taller) painter.drawImage(0, height, picture, 0, height - 1, width, 1);
    if (wider && taller) painter.drawImage(width, height, picture, width - 1, height - 1, 1, 1);
    return padded;
}

AtlasPaintedItem::AtlasPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QSize AtlasPaintedItem::logicalSize() const {
    // The painted item's texture covers the item's size rounded to whole
    // pixels; a fraction is neither painted nor stretched over.
    return {static_cast<int>(std::lround(width())), static_cast<int>(std::lround(height()))};
}

QImage AtlasPaintedItem::picture(qreal devicePixelRatio) {
    const QSize logical = logicalSize();
    if (logical.isEmpty()) return {};
    const QSize device = logical * devicePixelRatio;
    if (device.isEmpty()) return {};
    // As the painted item paints its own texture: premultiplied RGBA,
    // scaled from item to device pixels, the fill colour laid first.
    QImage image(device, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (antialiasing()) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
    }
    painter.scale(device.width() / qreal(logical.width()),
                  device.height() / qreal(logical.height()));
    const QRect whole(QPoint(0, 0), logical);
    painter.setClipRect(whole);
    if (fillColor().isValid() && fillColor().alpha() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(whole, fillColor());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    paint(&painter);
    return image;
}

QSGNode* AtlasPaintedItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) {
    QQuickWindow* target = window();
    if (!target || target->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        return QQuickPaintedItem::updatePaintNode(oldNode, data);
    }
    const QImage image = picture(target->effectiveDevicePixelRatio());
    if (image.isNull()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = target->createImageNode();
        node->setOwnsTexture(true);
    }
    // Setting a texture the node owns deletes the one it held.
    node->setTexture(textureOf(*target, image));
    node->setSourceRect(QRectF(QPointF(0, 0), image.size()));
    node->setRect(QRectF(QPointF(0, 0), logicalSize()));
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

}  // namespace OrvoUI::DesignSystem
