/*
 * Paints the row of bars from two cached pictures and computes the geometry of the overlay above
 * it. A change of bars, spacing, speaker colours or size drops the pictures through
 * forgetPictures; a change of position, viewport, bookmarks or size goes through place, which
 * recomputes the overlay and emits overlayChanged. A moved playhead therefore repaints without
 * costing the pictures. They are rebuilt lazily in paint, where a null played_ marks both as out
 * of date.
 */
#include "OrvoUI/DesignSystem/Components/WaveformBars.h"

#include <QPainter>
#include <QQuickWindow>
#include <QVariantMap>

#include <cmath>
#include <utility>

namespace OrvoUI::DesignSystem {

WaveformBars::WaveformBars(QQuickItem* parent) : SpeakerShapes(parent) {
    // The speaker colours are baked into the pictures, so new colours must drop them.
    connect(this, &SpeakerShapes::speakerColorsChanged, this, &WaveformBars::forgetPictures);
    place();
}

QVariantList WaveformBars::toVariant(const std::vector<Model::WaveBar>& bars) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(bars.size()));
    for (const Model::WaveBar& bar : bars) {
        list.push_back(
            QVariantMap{{QStringLiteral("height"), bar.height},
                        {QStringLiteral("speakerID"), QString::fromStdString(bar.speakerID)},
                        {QStringLiteral("x"), bar.x}});
    }
    return list;
}

std::vector<Model::WaveBar> WaveformBars::waveBarList(const QVariantList& bars) {
    std::vector<Model::WaveBar> list;
    list.reserve(static_cast<std::size_t>(bars.size()));
    for (const QVariant& entry : bars) {
        const QVariantMap bar = entry.toMap();
        list.push_back({bar.value(QStringLiteral("height")).toDouble(),
                        bar.value(QStringLiteral("speakerID")).toString().toStdString(),
                        bar.value(QStringLiteral("x")).toDouble()});
    }
    return list;
}

// The variant list is stored first, because setBarList may emit barsChanged and readers of `bars`
// must then find the new value.
void WaveformBars::setBars(const QVariantList& bars) {
    bars_ = bars;
    setBarList(waveBarList(bars));
}

void WaveformBars::setBarList(std::vector<Model::WaveBar> bars) {
    // Assigning an equal list again keeps the pictures and emits nothing.
    if (bars == barList_) return;
    barList_ = std::move(bars);
    setShapeSpeakers(barList_);
    forgetPictures();
    emit barsChanged();
}

// The position only decides which picture each bar is copied from, so a repaint is enough and the
// pictures stay valid.
void WaveformBars::setPosition(qreal position) {
    if (position == position_) return;
    position_ = position;
    place();
    update();
    emit positionChanged();
}

void WaveformBars::setSpacing(qreal spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    forgetPictures();
    emit spacingChanged();
}

void WaveformBars::setViewport(const QVariant& viewport) {
    if (viewport == viewport_) return;
    viewport_ = viewport;
    // Cleared first, so that anything but a list of two entries, null included, leaves no
    // viewport.
    range_.reset();
    const QVariantList bounds = viewport.toList();
    if (bounds.size() == 2) range_ = {bounds[0].toDouble(), bounds[1].toDouble()};
    // No repaint is requested, since paint does not draw the viewport box; the overlay signal from
    // place is enough.
    place();
    emit viewportChanged();
}

void WaveformBars::setBookmarks(const QList<qreal>& bookmarks) {
    if (bookmarks == bookmarks_) return;
    bookmarks_ = bookmarks;
    place();
    emit bookmarksChanged();
}

void WaveformBars::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    SpeakerShapes::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the pictures, which depend on the size alone.
    if (newGeometry.size() == oldGeometry.size()) return;
    forgetPictures();
    place();
}

void WaveformBars::forgetPictures() {
    played_ = QImage();
    dimmed_ = QImage();
    update();
}

void WaveformBars::place() {
    const double w = width();
    const double h = height();
    viewportRect_ = range_ ? WaveformLayout::viewport(*range_, w, h) : std::nullopt;
    bookmarkCentres_.clear();
    // Skipped bookmarks leave no placeholder: 0.2, NaN, 0.5 give two centres, so an index here
    // need not match one in bookmarks_.
    for (const qreal bookmark : bookmarks_) {
        if (const auto centre = WaveformLayout::bookmarkCentre(bookmark, w))
            bookmarkCentres_.push_back(*centre);
    }
    playheadRect_ = WaveformLayout::playhead(position_, w, h);
    emit overlayChanged();
}

void WaveformBars::drawPictures(qreal pixelRatio) {
    // Position 0 is arbitrary here: the opacities it yields are ignored, and each picture gives
    // all its bars its own.
    const std::vector<WaveformLayout::BarShape> bars =
        WaveformLayout::bars(barList_, width(), height(), spacing_, 0);
    const QSize pixels = (size() * pixelRatio).toSize();
    for (const auto& [picture, opacity] :
         {std::pair(&played_, 1.0), std::pair(&dimmed_, WaveformLayout::unplayedOpacity)}) {
        *picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so that bars are placed in item units: an item of 200 by
        // 40 at ratio 2 fills a picture of 400 by 80 pixels.
        picture->setDevicePixelRatio(pixelRatio);
        picture->fill(Qt::transparent);
        std::vector<PaintedShape> shapes;
        shapes.reserve(bars.size());
        for (const WaveformLayout::BarShape& bar : bars)
            shapes.push_back({bar.rect, WaveformLayout::barRadius, opacity});
        QPainter painter(picture);
        paintShapes(painter, shapes);
    }
}

void WaveformBars::paint(QPainter* painter) {
    // The negated comparisons also turn away a NaN size.
    if (barList_.empty() || !(width() > 0) || !(height() > 0)) return;
    const qreal pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1;
    // Checking played_ covers dimmed_ too, since both are dropped and drawn together. The ratio
    // can change when the window moves to another screen.
    if (played_.isNull() || played_.devicePixelRatio() != pixelRatio) drawPictures(pixelRatio);
    // Laid out again with the real position, for the opacities and gaps that decide the cuts.
    const std::vector<WaveformLayout::BarShape> bars =
        WaveformLayout::bars(barList_, width(), height(), spacing_, position_);
    // Each run of bars alike in opacity is copied from its picture, cut in
    // the middle of the gaps that bound it (to whole pixels: a pixel two
    // bars share takes the colour of the one before the cut).
    const auto cut = [&](std::size_t after) {
        // The last run reaches the item's right edge.
        if (after + 1 >= bars.size()) return width();
        const double middle = (bars[after].rect.right() + bars[after + 1].rect.left()) / 2;
        // A middle of 10.3 at ratio 2 is 20.6 pixels, rounded to 21, which is 10.5 in item units.
        return std::round(middle * pixelRatio) / pixelRatio;
    };
    double left = 0;
    for (std::size_t first = 0; first < bars.size();) {
        std::size_t last = first;
        while (last + 1 < bars.size() && bars[last + 1].opacity == bars[first].opacity) ++last;
        const double right = cut(last);
        const QImage& picture = bars[first].opacity == 1 ? played_ : dimmed_;
        const QRectF target(left, 0, right - left, height());
        // The source is measured in the picture's pixels, the target in item units: a left edge of
        // 10.5 at ratio 2 reads from pixel 21.
        const QRectF source(target.x() * pixelRatio, 0, target.width() * pixelRatio,
                            height() * pixelRatio);
        // Rounding can bring two cuts together when bars are very narrow, leaving nothing to copy.
        if (target.width() > 0) painter->drawImage(target, picture, source);
        // Starting the next run at this same cut makes the stretches meet without gap or overlap.
        left = right;
        first = last + 1;
    }
}

}  // namespace OrvoUI::DesignSystem
