#pragma once
// A painted item whose picture goes into the scene graph's shared texture
// atlas, where Image elements put theirs, instead of a texture of its own
// size. A hardware-less GL driver builds a shader variant for each kind of
// texture a draw samples, so icons and shapes each on a texture of their
// own cost the first frame a compile apiece; in the atlas they share one
// texture and merge into fewer draws. The pixels are those the painted
// item's own texture would hold. The software renderer lays the pixels the
// painted item's own pixmap would hold straight into the window
// (`PictureRenderNode`), painted once for each look that items of one kind
// repeat.

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>

class QColor;
class QSGNode;
class QString;

namespace OrvoUI::DesignSystem {

// `picture` at the top left of an image of power-of-two sides, its last
// column and row repeated once beyond it, as the atlas pads its entries,
// so that filtering at the picture's edges reads what it would on a texture
// of the picture's own size; transparent elsewhere.
QImage powerOfTwoPicture(const QImage& picture);

// The bytes of the fields a painted picture depends on, after the name of
// the kind of item that paints it. Colours count by the value the painter
// fills with, and by whether they are valid at all.
struct PictureKey {
    explicit PictureKey(const char* kind);

    PictureKey& operator<<(double value);
    PictureKey& operator<<(const QColor& color);
    PictureKey& operator<<(const QString& text);

    QByteArray bytes;
};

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

    // What paint() paints from, for a kind whose looks repeat (a list's
    // icons and cards): two items of one kind with equal keys paint the
    // same pixels at one size, so under the software renderer each look is
    // painted once and laid down wherever it shows. The key names the kind
    // and holds every field paint() reads but the size, which is added to
    // it with the painted item's own settings (antialiasing, fill colour).
    // Empty, the default: every picture is painted anew.
    virtual QByteArray pictureKey() const;
    // Whether paint() may run on another thread than the item's while the
    // item does not change: a large picture is painted there during the
    // sync. False by default.
    virtual bool paintsOnAnyThread() const;

  private:
    QSize logicalSize() const;
    QSGNode* updateSoftwareNode(QSGNode* oldNode);
    // The pixels the painted item's own pixmap would hold at ratio 1.
    QImage softwarePicture();
};

}  // namespace OrvoUI::DesignSystem
