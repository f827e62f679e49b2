#include "OrvoUI/DesignSystem/PictureRenderNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRendererInterface>

namespace OrvoUI::DesignSystem {

PictureRenderNode::PictureRenderNode(QQuickWindow& window) : window_(&window) {}

void PictureRenderNode::setPicture(const QImage& picture) {
    DirtyState dirty;
    if (picture.size() != picture_.size()) dirty |= DirtyGeometry;
    if (picture.cacheKey() != picture_.cacheKey()) dirty |= DirtyMaterial;
    picture_ = picture;
    if (dirty) markDirty(dirty);
}

void PictureRenderNode::render(const RenderState* state) {
    auto* painter = static_cast<QPainter*>(
        window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
    if (!painter || picture_.isNull()) return;
    painter->save();
    // In the order the renderer sets up a painted item's pixmap: the clip,
    // which is in window coordinates, before the item's matrix. The pixmap
    // is drawn with the renderer's hints, unfiltered whatever the item's
    // `smooth` says.
    painter->setOpacity(inheritedOpacity());
    if (const QRegion* clip = state->clipRegion()) painter->setClipRegion(*clip, Qt::ReplaceClip);
    painter->setTransform(matrix()->toTransform(), false);
    painter->drawImage(QPointF(0, 0), picture_);
    painter->restore();
}

QSGRenderNode::StateFlags PictureRenderNode::changedStates() const {
    return {};
}

QSGRenderNode::RenderingFlags PictureRenderNode::flags() const {
    // Only the picture's rectangle changes, so the renderer repaints no more
    // of the window around it than it would around the pixmap.
    return BoundedRectRendering;
}

QRectF PictureRenderNode::rect() const {
    return {QPointF(0, 0), QSizeF(picture_.size())};
}

}  // namespace OrvoUI::DesignSystem
