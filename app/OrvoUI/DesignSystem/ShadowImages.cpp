/*
 * Draws blurred shadows of rounded outlines and tells QML where to put them. A layout call returns
 * the geometry together with an image URL whose id spells out the look; when QML loads that URL,
 * the provider parses the id, renders the image and caches it by id. Layout and image are thus
 * made at different times and share nothing but the id, so both work out their sizes from `reach`
 * and `cornerExtent`, and a change to either size rule must hold for both. The vertical offset
 * travels in the layout alone, as it changes no pixel.
 */
#include "OrvoUI/DesignSystem/ShadowImages.h"

#include "OrvoUI/DesignSystem/ContinuousRect.h"
#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace OrvoUI::DesignSystem {

namespace {

// `opacity` and `blur` shape the pixels; `offsetY` and `outline` are only passed on to the layout.
struct ShadowLook {
    double opacity;
    double blur;
    double offsetY;
    QColor outline;
};

ShadowLook popLook(ColorScheme scheme) {
    if (scheme == ColorScheme::dark) return {0.50, 16, 12, QColor::fromRgbF(1, 1, 1, 0.12f)};
    return {0.16, 15, 10, QColor::fromRgbF(0, 0, 0, 0.14f)};
}

// Out-of-range looks are brought into range rather than drawn wrong: a
// negative blur or an opacity above 1 has no meaning.
ShadowLook dropLook(double opacity, double blur, double offsetY) {
    return {std::clamp(opacity, 0.0, 1.0), std::max(0.0, blur), offsetY, QColor(Qt::transparent)};
}

// These names go into the ids and must match the ones `imageForId` accepts.
const char* schemeName(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// A blur radius is taken as two standard deviations, as CSS does; the
// kernel reaches three of them.
double sigma(double blur) {
    return blur / 2;
}

// In whole pixels, rounded up so that the kernel is not cut short: blur 15 has a deviation of 7.5,
// three of them are 22.5, and the reach is 23.
int reach(double blur) {
    return static_cast<int>(std::ceil(3 * sigma(blur)));
}

// How far a corner of `radius` runs along its edges.
int cornerExtent(double radius) {
    return static_cast<int>(std::ceil(1.6 * std::max(0.0, radius)));
}

std::vector<float> gaussian(double blur) {
    // A kernel of one weight leaves the shape sharp; with a deviation of 0 the formula below would
    // divide 0 by 0.
    if (blur <= 0) return {1.0f};
    const int r = reach(blur);
    const double s = sigma(blur);
    std::vector<float> kernel(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; ++i) {
        kernel[i + r] = static_cast<float>(std::exp(-(i * i) / (2 * s * s)));
        sum += kernel[i + r];
    }
    // Scaled so that the weights sum to 1: an area wider than the kernel keeps its full opacity in
    // the middle, and the look's opacity alone sets how dark it gets.
    for (float& weight : kernel) weight = static_cast<float>(weight / sum);
    return kernel;
}

// Blurs `alpha` (side x side) along one axis.
std::vector<float> blurPass(const std::vector<float>& alpha, int side,
                            const std::vector<float>& kernel, bool horizontal) {
    const int r = static_cast<int>(kernel.size() / 2);
    std::vector<float> out(alpha.size(), 0);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int k = -r; k <= r; ++k) {
                const int sx = horizontal ? x + k : x;
                const int sy = horizontal ? y : y + k;
                // Pixels beyond the image count as transparent, and the other weights are not
                // scaled up for them. The margin around the outline is transparent too, so nothing
                // is lost at the edge.
                if (sx < 0 || sy < 0 || sx >= side || sy >= side) continue;
                sum += kernel[k + r] * alpha[sy * side + sx];
            }
            out[y * side + x] = sum;
        }
    }
    return out;
}

ShadowLayout layoutOf(const QString& id, qreal radius, const ShadowLook& look) {
    const int margin = reach(look.blur);
    ShadowLayout layout;
    layout.source =
        QStringLiteral("image://%1/%2").arg(QLatin1String(ShadowImages::providerId), id);
    // The blur spreads the outline by at most `reach` pixels, so this margin holds the whole
    // shadow.
    layout.margin = margin;
    // Margin, corner, then as far along the straight edge as the blur
    // reaches, so the corner's own shadow lies wholly in the border.
    layout.border = 2 * margin + cornerExtent(radius);
    layout.offsetY = look.offsetY;
    layout.outline = look.outline;
    return layout;
}

QImage imageOf(qreal radius, const ShadowLook& look) {
    const int margin = reach(look.blur);
    const int corner = cornerExtent(radius);
    // The outline's straight edges are 2 x margin + 1 long, so the middle
    // row and column are a straight edge's shadow.
    const int outline = 2 * corner + 2 * margin + 1;
    // This is twice the layout's border plus 1, which leaves a single middle row and column to
    // stretch. For the dark popover at radius 10 the margin is 24 and the corner 16: the outline
    // is 81, the side 129 and the border 64.
    const int side = outline + 2 * margin;

    QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with the image before the pixels
        // are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRectPath(QRectF(margin, margin, outline, outline), radius),
                         Qt::black);
    }
    // Only the coverage is blurred, as the shadow has one colour. It stays in floats through both
    // passes, so rounding to 8 bits happens once, at the end.
    std::vector<float> alpha(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < side; ++x) alpha[y * side + x] = qAlpha(line[x]) / 255.0f;
    }
    const std::vector<float> kernel = gaussian(look.blur);
    // A Gaussian blur splits into a pass along the rows and one along the columns with the same
    // result. At a reach of 24 each pixel takes 2 x 49 samples instead of 49 x 49.
    alpha = blurPass(blurPass(alpha, side, kernel, true), side, kernel, false);

    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Full coverage at 0.16 gives 40.8, stored as 41. The clamp catches a sum that float
            // rounding has carried slightly past 1.
            const int a = std::clamp(
                static_cast<int>(std::lround(alpha[y * side + x] * look.opacity * 255)), 0, 255);
            line[x] = qRgba(0, 0, 0, a);  // black, so premultiplied alike
        }
    }
    return result;
}

// The image for an id that layoutOf made: "pop/<radius>/<light|dark>" or
// "drop/<radius>/<opacity>/<blur>"; anything else is an empty image.
QImage imageForId(const QString& id) {
    const QStringList parts = id.split(QLatin1Char('/'));
    // Parts that are no finite number are left out, so the counts checked below also reject an id
    // such as "drop/8/nan/4", which yields two numbers instead of three.
    std::vector<double> numbers;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const double value = parts[i].toDouble(&ok);
        if (ok && std::isfinite(value)) numbers.push_back(value);
    }
    if (parts.value(0) == QLatin1String("pop") && parts.size() == 3 && numbers.size() == 1 &&
        (parts[2] == QLatin1String("light") || parts[2] == QLatin1String("dark")))
        return ShadowImages::popImage(
            numbers[0], parts[2] == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light);
    if (parts.value(0) == QLatin1String("drop") && parts.size() == 4 && numbers.size() == 3)
        return ShadowImages::dropImage(numbers[0], numbers[1], numbers[2]);
    return {};
}

class ShadowProvider : public QQuickImageProvider {
  public:
    ShadowProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        // Qt Quick may ask for images from more than one thread. The lock is held while an image
        // is rendered too, so two requests for one id render it once.
        QMutexLocker lock(&mutex_);
        auto cached = cache_.find(id);
        // An id that cannot be read is cached as well, as an empty image.
        if (cached == cache_.end()) cached = cache_.insert(id, imageForId(id));
        // The natural size is reported and the requested one ignored, since the layout's margin
        // and border are measured in the image's own pixels.
        if (size) *size = cached->size();
        return *cached;
    }

  private:
    QMutex mutex_;
    QHash<QString, QImage> cache_;
};

}  // namespace

ShadowImages::ShadowImages(QQmlEngine& engine) {
    // The engine owns the provider. A second instance on the same engine keeps the provider
    // already there, with its cached images.
    if (!engine.imageProvider(QLatin1String(providerId)))
        engine.addImageProvider(QLatin1String(providerId), new ShadowProvider);
}

ShadowImages* ShadowImages::create(QQmlEngine* engine, QJSEngine*) {
    return new ShadowImages(*engine);
}

ShadowLayout ShadowImages::pop(qreal radius, const QString& colorScheme) const {
    // Any text other than "dark" counts as light here, whereas an id must name one of the two.
    return popLayout(radius,
                     colorScheme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light);
}

ShadowLayout ShadowImages::drop(qreal radius, qreal opacity, qreal blur, qreal offsetY) const {
    return dropLayout(radius, opacity, blur, offsetY);
}

ShadowLayout ShadowImages::popLayout(qreal radius, ColorScheme scheme) {
    // Brought into range before the id is written, so that a negative radius shares the id and the
    // cached image of radius 0.
    radius = std::max<qreal>(0, radius);
    return layoutOf(QStringLiteral("pop/%1/%2").arg(radius).arg(QLatin1String(schemeName(scheme))),
                    radius, popLook(scheme));
}

ShadowLayout ShadowImages::dropLayout(qreal radius, qreal opacity, qreal blur, qreal offsetY) {
    radius = std::max<qreal>(0, radius);
    const ShadowLook look = dropLook(opacity, blur, offsetY);
    // The id carries the values already in range: opacity 1.5 and opacity 1 give the same one. The
    // offset is left out, so shadows that differ only in it share an image.
    return layoutOf(QStringLiteral("drop/%1/%2/%3").arg(radius).arg(look.opacity).arg(look.blur),
                    radius, look);
}

QImage ShadowImages::popImage(qreal radius, ColorScheme scheme) {
    return imageOf(std::max<qreal>(0, radius), popLook(scheme));
}

QImage ShadowImages::dropImage(qreal radius, qreal opacity, qreal blur) {
    // The offset does not affect the image, so 0 stands in for it.
    return imageOf(std::max<qreal>(0, radius), dropLook(opacity, blur, 0));
}

}  // namespace OrvoUI::DesignSystem
