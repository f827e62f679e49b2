/*
 * Reads square PNG bitmaps into lists of QImages, one per density, and derives further forms from
 * them by pixel work: dark ink turned white, and a halo round the picture. The results build on
 * each other: files give the light form, that gives the dark form, and the tray pictures add a
 * halo to both. The shared pictures are function-local statics, so the first caller pays for the
 * whole chain and later ones get the same objects. Drawing goes through two icon engines, one
 * choosing a rendition by device pixels, the other wrapping an icon to fix which sizes it offers.
 */
#include "OrvoUI/DesignSystem/BrandImages.h"

#include "Log/Log.h"
#include "OrvoRuntime/BeginAhead.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

const platform::Logger& logger() {
    return platform::appLogger("brand");
}

// One pass that does not depend on the order of the list. With widths 18, 36 and 54, a request for
// 20 takes 18 first, then 36 because it fits and 18 does not, and keeps it as 54 is wider; a
// request for 60 fits none and ends at 54. The result points into `renditions`, so it is valid
// only while that vector is unchanged, and it is null for an empty one.
const QImage* fitting(const std::vector<QImage>& renditions, qreal pixels) {
    const QImage* best = nullptr;
    for (const QImage& image : renditions) {
        const bool fits = image.width() >= pixels;
        const bool bestFits = best && best->width() >= pixels;
        if (!best || (fits && (!bestFits || image.width() < best->width())) ||
            (!fits && !bestFits && image.width() > best->width())) {
            best = &image;
        }
    }
    return best;
}

// The largest square inside `rect`, centred on it.
QRectF centredSquare(const QRectF& rect) {
    // A 30 × 20 rectangle at the origin has its centre at (15, 10) and gives a 20 × 20 square at
    // (5, 0).
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Draws the renditions as pixmaps only when asked, so a BrandImage can be
// made on any thread, and always from the rendition that fits the pixels
// it is drawn at.
class RenditionsEngine : public QIconEngine {
  public:
    // The vector is the engine's own, but QImage shares its pixels implicitly, so copying the list
    // does not copy the bitmaps.
    explicit RenditionsEngine(std::vector<QImage> renditions)
        : renditions_(std::move(renditions)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const QRectF target = centredSquare(rect);
        // The rectangle is in logical units while renditions are measured in device pixels: 18
        // units at a ratio of 2 ask for 36 pixels.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        const QImage* image = fitting(renditions_, target.width() * ratio);
        if (!image) return;
        // Saved and restored because the smoothing hint would otherwise stay set on the caller's
        // painter.
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Given a target rectangle, the whole rendition is scaled into it, so its own device pixel
        // ratio does not affect the size drawn.
        painter->drawImage(target, *image);
        painter->restore();
    }

    // The answer is a square on the shorter side and may exceed the widest rendition, which is
    // then scaled up. An empty request, or no renditions, gives an invalid size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return renditions_.empty() || side <= 0 ? QSize() : QSize(side, side);
    }

    // For an empty request the invalid size from `actualSize` reaches `scaled`, which returns a
    // null image and so a null pixmap.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize pixels = actualSize(size, mode, state);
        const QImage* image = fitting(renditions_, pixels.width());
        if (!image) return QPixmap();
        QImage scaled = image->width() == pixels.width()
                            ? *image
                            : image->scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A rendition used unscaled still carries the ratio set by `load`, such as 2 for 36 pixels
        // at 18 points. Reset to 1, the pixmap counts as exactly the pixels that were asked for.
        scaled.setDevicePixelRatio(1);
        return QPixmap::fromImage(std::move(scaled));
    }

    // `size` is in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }

    // Pixel sizes in the order of the renditions, which for a loaded picture is the order in which
    // `load` tries its suffixes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const QImage& image : renditions_) sizes.append(image.size());
        return sizes;
    }

    bool isNull() override { return renditions_.empty(); }
    QString key() const override { return QStringLiteral("OrvoBrandImage"); }
    QIconEngine* clone() const override { return new RenditionsEngine(renditions_); }

  private:
    std::vector<QImage> renditions_;
};

// Wide enough to show on a panel of the ink's own colour, narrow enough to
// stay inside the icons' margins.
constexpr qreal trayHaloPoints = 1.5;

// The ink of the light form, and the halo round the white ink.
QColor darkInk() {
    return QColor(0x1c, 0x1c, 0x1e);
}

// The window icon's sizes, smallest first.
constexpr int windowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// An icon that offers the window icon's sizes in their order and draws
// each from `source`, which picks its picture nearest the size.
class OfferedSizesEngine : public QIconEngine {
  public:
    OfferedSizesEngine(QIcon source, QString name)
        : source_(std::move(source)), name_(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        source_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return source_.actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The ratio of 1 makes `size` count as device pixels; the overload without it would apply
        // the application's own ratio and could return a larger pixmap.
        return source_.pixmap(size, 1, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // `size` is in device pixels, but QIcon multiplies what it is given by the ratio, so it is
        // divided first: 64 pixels at scale 2 become 32 at ratio 2, which is 64 pixels again.
        return source_.pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : windowIconSizes) sizes.append(QSize(size, size));
        return sizes;
    }
    QString iconName() override { return name_; }
    bool isNull() override { return source_.isNull(); }
    QString key() const override { return QStringLiteral("OrvoWindowIcon"); }
    QIconEngine* clone() const override { return new OfferedSizesEngine(source_, name_); }

  private:
    QIcon source_;
    QString name_;
};

// The dark form has to be made before `light` is moved from on the next line.
SchemeImage inBothSchemes(BrandImage light) {
    BrandImage dark = BrandImages::inkToWhite(light);
    return SchemeImage{std::move(light), std::move(dark)};
}

}  // namespace

// The engine is given the member, not the parameter, which has already been moved from. QIcon
// takes ownership of the engine. Without renditions no engine is made, so the icon stays null.
BrandImage::BrandImage(int points, QString label, std::vector<QImage> renditions)
    : points_(points), label_(std::move(label)), renditions_(std::move(renditions)) {
    if (!renditions_.empty()) icon_ = QIcon(new RenditionsEngine(renditions_));
}

// The pointer refers to this object's own list and must not outlive it.
const QImage* BrandImage::renditionFor(qreal pixels) const {
    return fitting(renditions_, pixels);
}

namespace BrandImages {

// Initialisation of a local static is thread-safe, so a second caller waits until the first has
// finished reading. A failed read is kept too: the picture then stays empty for the life of the
// process and is not tried again.
const SchemeImage& menuBarIcon() {
    static const SchemeImage image = inBothSchemes(
        load(resourceFolder(), QStringLiteral("MenuBarIcon"), 18, QStringLiteral("Orvo")));
    return image;
}

const SchemeImage& menuBarIconRecording() {
    static const SchemeImage image =
        inBothSchemes(load(resourceFolder(), QStringLiteral("MenuBarIconRecording"), 18,
                           QStringLiteral("Orvo, recording")));
    return image;
}

const SchemeImage& menuBarIcon(bool recording) {
    return recording ? menuBarIconRecording() : menuBarIcon();
}

// Both states are built on the first call, whichever is asked for, so a later change to the
// recording icon costs no reading or halo work.
const SchemeImage& trayIcon(bool recording) {
    static const auto edged = [](const SchemeImage& icon) {
        return SchemeImage{withHalo(icon.light, Qt::white, trayHaloPoints),
                           withHalo(icon.dark, darkInk(), trayHaloPoints)};
    };
    static const SchemeImage idle = edged(menuBarIcon());
    static const SchemeImage recordingIcon = edged(menuBarIconRecording());
    return recording ? recordingIcon : idle;
}

const BrandImage& mark() {
    static const BrandImage image =
        load(resourceFolder(), QStringLiteral("OrvoMark"), 64, QStringLiteral("Orvo"));
    return image;
}

QIcon windowIcon(const QIcon& themed) {
    QIcon source = themed;
    // An icon can be non-null and still offer no sizes, so both are checked before the bundled
    // pictures take over.
    if (source.isNull() || source.availableSizes().isEmpty()) {
        source = QIcon();
        for (const int size : windowIconSizes) {
            // Both `%1` places take the one argument, so 16 gives the folder "16x16".
            const QString file =
                QStringLiteral(":/orvo/WindowIcon/%1x%1/apps/OrvoMark.png").arg(size);
            // Named as PNG for the reason `load` gives.
            QImageReader reader(file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (image.isNull()) {
                logger().debug("window icon at {} pixels cannot be read", size);
                // A size that fails is left out of the source only; the wrapper still offers it,
                // drawn from the pictures that were read.
                continue;
            }
            source.addPixmap(QPixmap::fromImage(image));
        }
        // With no picture at all a plain null icon is returned, since the wrapper would go on
        // listing every size.
        if (source.isNull()) return QIcon();
    }
    // The name comes from `themed`, not from `source`, so that it is kept when the bundled
    // pictures were used.
    return QIcon(new OfferedSizesEngine(std::move(source), themed.name()));
}

// The calls drop their results: what matters is that they fill the statics behind the two
// accessors. Both forms of the resting icon are made here, while the recording icon and the tray
// halos are left to their first use.
void readAhead() {
    // Once; without a thread to spare each is read at its first use.
    static const std::future<void> reading = OrvoRuntime::beginAhead([] {
        mark();
        menuBarIcon();
    });
}

QString resourceFolder() {
    return QStringLiteral(":/orvo/Brand");
}

BrandImage load(const QString& folder, const QString& name, int points, const QString& label) {
    std::vector<QImage> renditions;
    for (const char* suffix : {"", "-2x", "-3x"}) {
        const QString file = name + QLatin1String(suffix) + QStringLiteral(".png");
        const QString path = folder + QLatin1Char('/') + file;
        // Tested apart from the read so that the log tells a missing file from one that cannot be
        // decoded.
        if (!QFile::exists(path)) {
            logger().debug("brand image {} is missing", platform::pub(file.toStdString()));
            continue;
        }
        // Named as PNG, and not probed: a reader left to guess asks every
        // image plugin installed whether it reads the file, which loads
        // each of them and their libraries before the first frame.
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull()) {
            logger().debug("brand image {} cannot be read", platform::pub(file.toStdString()));
            continue;
        }
        // Taken from the real width rather than from the suffix: 36 pixels at 18 points give 2.
        // Each rendition thus covers `points` whatever its pixel size. `points` must not be zero.
        image.setDevicePixelRatio(static_cast<qreal>(image.width()) / points);
        renditions.push_back(std::move(image));
    }
    return BrandImage(points, label, std::move(renditions));
}

QImage inkToWhite(const QImage& image) {
    // This format has its bytes in the order red, green, blue, alpha on every platform, which the
    // indexing below relies on. If the image already has the format the pixels are shared, and
    // `scanLine` detaches them, so the argument is not altered.
    QImage result = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        uchar* pixel = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x, pixel += 4) {
            const int alpha = pixel[3];
            if (alpha == 0) continue;
            // The limit scales with alpha because the channels are premultiplied. Ink of value 28
            // is below 63 at alpha 255; at alpha 128 it is stored as about 14, below 32, and still
            // counts as ink. For alpha 1 to 3 the limit is 0, so such pixels stay as they are.
            if (std::max({pixel[0], pixel[1], pixel[2]}) < alpha / 4) {
                // Premultiplied white has each channel equal to alpha. Alpha itself is untouched,
                // which keeps the smooth edges.
                pixel[0] = pixel[1] = pixel[2] = static_cast<uchar>(alpha);
            }
        }
    }
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

BrandImage inkToWhite(const BrandImage& image) {
    std::vector<QImage> renditions;
    for (const QImage& rendition : image.renditions()) renditions.push_back(inkToWhite(rendition));
    // `size()` is the square of the points, so its width hands the same points on to the new
    // picture.
    return BrandImage(image.size().width(), image.label(), std::move(renditions));
}

// For every output pixel this scans a square of neighbours, so the cost grows with the area times
// the square of the radius: 54 × 54 pixels at ratio 3 with 1.5 points reach 5 pixels and look at
// up to 121 neighbours each. The canvas is not enlarged, so a halo that passes the edge is cut off
// there.
QImage withHalo(const QImage& image, const QColor& halo, qreal points) {
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const qreal radius = points * image.devicePixelRatio();
    // Rounding up leaves out no neighbour that counts: the weight below reaches 0 at a distance of
    // the radius plus 0.5.
    const int reach = static_cast<int>(std::ceil(radius));
    const int width = source.width();
    const int height = source.height();
    // Each pixel's halo coverage is the largest coverage within the radius,
    // faded over the last pixel so that its rim stays smooth.
    QImage result(source.size(), QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x, out += 4) {
            qreal cover = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= height) continue;
                const uchar* row = source.constScanLine(sy);
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= width) continue;
                    // With a radius of 3, a neighbour at distance 2 weighs 1, at distance 3 it
                    // weighs 0.5 and at distance 4 nothing.
                    const qreal weight =
                        std::clamp(radius + 0.5 - std::hypot(qreal(dx), qreal(dy)), 0.0, 1.0);
                    // The largest value is taken, not the sum, so many faint neighbours do not add
                    // up to a solid halo.
                    cover = std::max(cover, weight * row[4 * sx + 3] / 255.0);
                }
            }
            const uchar* in = source.constScanLine(y) + 4 * x;
            const qreal inAlpha = in[3] / 255.0;
            // The picture over the halo, both premultiplied.
            const qreal under = cover * (1 - inAlpha);
            const auto channel = [&](int value, int component) {
                // The sum stays within 255, as a premultiplied channel is at most its alpha and
                // the halo adds at most 255 times what alpha leaves. The halo's own alpha is not
                // used.
                return static_cast<uchar>(std::lround(value + component * under));
            };
            out[0] = channel(in[0], halo.red());
            out[1] = channel(in[1], halo.green());
            out[2] = channel(in[2], halo.blue());
            out[3] = static_cast<uchar>(std::lround(in[3] + 255 * under));
        }
    }
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

BrandImage withHalo(const BrandImage& image, const QColor& halo, qreal points) {
    std::vector<QImage> renditions;
    for (const QImage& rendition : image.renditions())
        renditions.push_back(withHalo(rendition, halo, points));
    return BrandImage(image.size().width(), image.label(), std::move(renditions));
}

}  // namespace BrandImages

}  // namespace OrvoUI::DesignSystem
