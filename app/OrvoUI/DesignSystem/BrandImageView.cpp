/*
 * Draws a chosen brand picture as a centred square. The setters store the choice and request a
 * repaint; painting then looks up the image for that choice and takes its rendition for the
 * square's size in device pixels.
 */
#include "OrvoUI/DesignSystem/BrandImageView.h"

#include "OrvoUI/DesignSystem/BrandImages.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>

namespace OrvoUI::DesignSystem {

BrandImageView::BrandImageView(QQuickItem* parent) : AtlasPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(64, 64);
}

void BrandImageView::setPicture(Picture picture) {
    if (picture == picture_) return;
    picture_ = picture;
    update();
    emit pictureChanged();
}

void BrandImageView::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    update();
    emit darkChanged();
}

const BrandImage& BrandImageView::image() const {
    const ColorScheme scheme = dark_ ? ColorScheme::dark : ColorScheme::light;
    switch (picture_) {
        case Picture::MenuBarIcon:
            return BrandImages::menuBarIcon().in(scheme);
        case Picture::MenuBarIconRecording:
            return BrandImages::menuBarIconRecording().in(scheme);
        case Picture::Mark:
            break;
    }
    // The mark ignores the dark setting.
    return BrandImages::mark();
}

void BrandImageView::paint(QPainter* painter) {
    const qreal side = std::min(width(), height());
    // Written as a negation so that a NaN side is refused too.
    if (!(side > 0)) return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QImage* rendition = image().renditionFor(side * ratio);
    if (!rendition) return;
    // An item 100 wide and 64 high gets a 64 square at x 18, y 0.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(box, *rendition);
}

}  // namespace OrvoUI::DesignSystem
