/*
 * Paints the picture of a `MermaidDiagramState`, following its `outputChanged` signal. `follow`
 * takes over the image and sets the implicit size; `paint` only scales what was taken.
 */
#include "OrvoUI/Screens/Mermaid/MermaidPicture.h"

#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"

#include <QPainter>

namespace OrvoUI::Screens {

MermaidPicture::MermaidPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MermaidPicture::setDiagram(MermaidDiagramState* diagram) {
    if (diagram_ == diagram) return;
    // Otherwise the former diagram's outputs would still call `follow`.
    disconnect(connection_);
    diagram_ = diagram;
    if (diagram_)
        connection_ =
            connect(diagram_, &MermaidDiagramState::outputChanged, this, &MermaidPicture::follow);
    follow();
    emit diagramChanged();
}

void MermaidPicture::follow() {
    const QImage image = diagram_ ? diagram_->picture() : QImage();
    // Compares image identity, not pixels, so an output with the same picture costs no repaint.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    const QSizeF points = image_.deviceIndependentSize();
    setImplicitSize(points.width(), points.height());
    update();
}

void MermaidPicture::paint(QPainter* painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    const QSizeF points = image_.deviceIndependentSize();
    // A 200 by 100 picture in a 300 by 300 box becomes 300 by 150, placed 75 from the top.
    const QSizeF fitted = points.scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                        fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}

}  // namespace OrvoUI::Screens
