#pragma once
// A painted item's picture laid straight into the window under the software
// renderer. The painted item's own node paints each item into a pixmap of
// its own at the sync, and the pixmap, shared with the texture it hands
// out, is copied whole the moment it is painted; this node takes a picture
// made once (or kept from an item of the same look) and lays it down at the
// render with the very clip, matrix, opacity and hints the pixmap would have
// been drawn with, so the window's pixels are the same.

#include <QImage>
#include <QRectF>
#include <QSGRenderNode>

class QQuickWindow;

namespace OrvoUI::DesignSystem {

class PictureRenderNode : public QSGRenderNode {
  public:
    explicit PictureRenderNode(QQuickWindow& window);

    // `picture` at device pixel ratio 1, from the item's top left.
    void setPicture(const QImage& picture);

    void render(const RenderState* state) override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override;

  private:
    QQuickWindow* window_;
    QImage picture_;
};

}  // namespace OrvoUI::DesignSystem
