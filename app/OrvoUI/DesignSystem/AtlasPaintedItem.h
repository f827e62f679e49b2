#pragma once
// A painted item whose picture goes into the scene graph's shared texture
// atlas, where Image elements put theirs, instead of a texture of its own
// size. A hardware-less GL driver builds a shader variant for each kind of
// texture a draw samples, so icons and shapes each on a texture of their
// own cost the first frame a compile apiece; in the atlas they share one
// texture and merge into fewer draws. The pixels are those the painted
// item's own texture would hold. The software renderer keeps the painted
// item's own node, which paints straight into the window.

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>
#include <QSize>

class QImage;
class QSGNode;

namespace OrvoUI::DesignSystem {

// `picture` at the top left of an image of power-of-two sides, its last
// column and row repeated once beyond it, as the atlas pads its entries,
// so that filtering at the picture's edges reads what it would on a texture
// of the picture's own size; transparent elsewhere.
QImage powerOfTwoPicture(const QImage& picture);

class AtlasPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    explicit AtlasPaintedItem(QQuickItem* parent = nullptr);

    // The picture paint() makes at `devicePixelRatio`: an image of the
    // item's rounded size in device pixels, transparent where nothing is
    // painted. Null when the item has no area.
    QImage picture(qreal devicePixelRatio);

  protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

  private:
    QSize logicalSize() const;
};

}  // namespace OrvoUI::DesignSystem
