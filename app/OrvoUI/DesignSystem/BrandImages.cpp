#include "OrvoUI/DesignSystem/BrandImages.h"

#include "Log/Log.h"
#include "OrvoRuntime/BeginAhead.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <future>
#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

const platform::Logger& logger() {
    return platform::appLogger("brand");
}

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
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Draws the renditions as pixmaps only when asked, so a BrandImage can be
// made on any thread, and always from the rendition that fits the pixels
// it is drawn at.
class RenditionsEngine : public QIconEngine {
  public:
    explicit RenditionsEngine(std::vector<QImage> renditions)
        : renditions_(std::move(renditions)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const QRectF target = centredSquare(rect);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        const QImage* image = fitting(renditions_, target.width() * ratio);
        if (!image) return;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, *image);
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return renditions_.empty() || side <= 0 ? QSize() : QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize pixels = actualSize(size, mode, state);
        const QImage* image = fitting(renditions_, pixels.width());
        if (!image) return QPixmap();
        QImage scaled = image->width() == pixels.width()
                            ? *image
                            : image->scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(1);
        return QPixmap::fromImage(std::move(scaled));
    }

    // `size` is in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }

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

SchemeImage inBothSchemes(BrandImage light) {
    BrandImage dark = BrandImages::inkToWhite(light);
    return SchemeImage{std::move(light), std::move(dark)};
}

}  // namespace

BrandImage::BrandImage(int points, QString label, std::vector<QImage> renditions)
    : points_(points), label_(std::move(label)), renditions_(std::move(renditions)) {
    if (!renditions_.empty()) icon_ = QIcon(new RenditionsEngine(renditions_));
}

const QImage* BrandImage::renditionFor(qreal pixels) const {
    return fitting(renditions_, pixels);
}

namespace BrandImages {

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

const BrandImage& mark() {
    static const BrandImage image =
        load(resourceFolder(), QStringLiteral("OrvoMark"), 64, QStringLiteral("Orvo"));
    return image;
}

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
        image.setDevicePixelRatio(static_cast<qreal>(image.width()) / points);
        renditions.push_back(std::move(image));
    }
    return BrandImage(points, label, std::move(renditions));
}

QImage inkToWhite(const QImage& image) {
    QImage result = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        uchar* pixel = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x, pixel += 4) {
            const int alpha = pixel[3];
            if (alpha == 0) continue;
            if (std::max({pixel[0], pixel[1], pixel[2]}) < alpha / 4) {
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
    return BrandImage(image.size().width(), image.label(), std::move(renditions));
}

}  // namespace BrandImages

}  // namespace OrvoUI::DesignSystem
