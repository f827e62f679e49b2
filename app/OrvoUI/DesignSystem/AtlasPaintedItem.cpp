#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include "OrvoUI/DesignSystem/PictureRenderNode.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QRgba64>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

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

// The painted item's own node paints into a pixmap, which on a raster
// platform is an image of the screen's format, given an alpha channel when
// it is cleared; the software pictures are painted into images of that
// format.
bool pixmapsArePremultipliedArgb32() {
    thread_local const bool premultiplied = [] {
        QPixmap probe(1, 1);
        probe.fill(Qt::transparent);
        return probe.toImage().format() == QImage::Format_ARGB32_Premultiplied;
    }();
    return premultiplied;
}

// Whether the picture holds what the painted item's own node would paint
// into its pixmap: not with a setting the picture leaves out (a texture size
// or a scale of its own, opaque painting), nor at a pixel ratio other than 1.
bool paintsAsPicture(const QQuickPaintedItem& item, const QQuickWindow& window) {
    const QSize texture = item.textureSize();
    const QSize contents = item.contentsSize();
    return !(texture.width() > 0 && texture.height() > 0) &&
           !(contents.width() > 0 && contents.height() > 0) && item.contentsScale() == 1 &&
           !item.opaquePainting() && window.effectiveDevicePixelRatio() == 1 &&
           pixmapsArePremultipliedArgb32();
}

// A picture of this many pixels or more takes long enough to paint that
// handing it to another thread pays.
constexpr qsizetype largePicturePixels = 128 * 128;

QThreadPool& picturePainters() {
    static QThreadPool* const pool = [] {
        auto* painters = new QThreadPool;
        painters->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        return painters;
    }();
    return *pool;
}

// The pictures being painted for this thread's sync.
std::vector<std::shared_ptr<QSemaphore>>& pendingPictures() {
    thread_local std::vector<std::shared_ptr<QSemaphore>> pending;
    return pending;
}

void awaitPictures() {
    for (const auto& done : pendingPictures()) done->acquire();
    pendingPictures().clear();
}

// The window's sync ends only when the pictures handed out during it are
// painted: neither its render nor a change the GUI thread makes after it
// (with a render thread of its own) may meet a picture half painted.
void awaitPicturesAtSyncEnd(QQuickWindow& window) {
    static const char* const marked = "_orvoAwaitsPictures";
    if (window.property(marked).toBool()) return;
    window.setProperty(marked, true);
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, awaitPictures,
                     Qt::DirectConnection);
}

// The hints the painted item paints its texture or pixmap with.
void setPaintingHints(const QQuickPaintedItem& item, QPainter& painter) {
    if (item.antialiasing()) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
    }
}

template <class T>
void appendBytes(QByteArray& bytes, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The pictures of the latest looks, as many as fit in a few megabytes, on
// the painting thread; a picture larger than an eighth of that (a window's
// backdrop) is painted each time.
constexpr qsizetype keptPictureBytes = 8 << 20;

}  // namespace

PictureKey::PictureKey(const char* kind)
    : bytes(kind, static_cast<qsizetype>(std::strlen(kind) + 1)) {}

PictureKey& PictureKey::operator<<(double value) {
    appendBytes(bytes, value);
    return *this;
}

PictureKey& PictureKey::operator<<(const QColor& color) {
    appendBytes(bytes, color.isValid());
    appendBytes(bytes, color.rgba64());
    return *this;
}

PictureKey& PictureKey::operator<<(const QString& text) {
    appendBytes(bytes, text.size());
    bytes.append(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
    return *this;
}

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
    setPaintingHints(*this, painter);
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

QByteArray AtlasPaintedItem::pictureKey() const {
    return {};
}

bool AtlasPaintedItem::paintsOnAnyThread() const {
    return false;
}

QImage AtlasPaintedItem::softwarePicture() {
    // As the painted item's node paints its pixmap at ratio 1: cleared, the
    // fill colour laid over all of it, the hints set, and no clip, under
    // which antialiased edges blend otherwise.
    const auto paintInto = [this](QImage& image) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        setPaintingHints(*this, painter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(image.rect(), fillColor());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paint(&painter);
    };
    const auto paintPicture = [&] {
        const QSize size = logicalSize();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (paintsOnAnyThread() && qsizetype(size.width()) * size.height() >= largePicturePixels) {
            // Painted on another thread, into the picture's memory, while
            // the sync goes on with the window's other items; the sync
            // waits for it before it ends.
            uchar* bits = image.bits();
            auto done = std::make_shared<QSemaphore>();
            pendingPictures().push_back(done);
            awaitPicturesAtSyncEnd(*window());
            picturePainters().start([paintInto, image, bits, done] {
                QImage canvas(bits, image.width(), image.height(), image.bytesPerLine(),
                              image.format());
                paintInto(canvas);
                done->release();
            });
            return image;
        }
        paintInto(image);
        return image;
    };
    QByteArray key = pictureKey();
    if (key.isEmpty()) return paintPicture();
    PictureKey item("item");
    item << width() << height() << static_cast<double>(antialiasing()) << fillColor();
    key += item.bytes;
    thread_local QCache<QByteArray, QImage> kept(keptPictureBytes);
    if (const QImage* found = kept.object(key)) return *found;
    QImage picture = paintPicture();
    const qsizetype bytes = picture.sizeInBytes();
    if (bytes <= keptPictureBytes / 8) kept.insert(key, new QImage(picture), bytes);
    return picture;
}

QSGNode* AtlasPaintedItem::updateSoftwareNode(QSGNode* oldNode) {
    if (logicalSize().isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    auto* node = oldNode && oldNode->type() == QSGNode::RenderNodeType
                     ? static_cast<PictureRenderNode*>(oldNode)
                     : nullptr;
    if (!node) {
        delete oldNode;
        node = new PictureRenderNode(*window());
    }
    node->setPicture(softwarePicture());
    return node;
}

QSGNode* AtlasPaintedItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) {
    QQuickWindow* target = window();
    if (!target) return QQuickPaintedItem::updatePaintNode(oldNode, data);
    if (target->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        if (paintsAsPicture(*this, *target)) return updateSoftwareNode(oldNode);
        if (oldNode && oldNode->type() == QSGNode::RenderNodeType) {
            delete oldNode;
            oldNode = nullptr;
        }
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
