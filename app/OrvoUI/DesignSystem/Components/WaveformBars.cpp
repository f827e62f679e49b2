#include "OrvoUI/DesignSystem/Components/WaveformBars.h"

#include <QVariantMap>

#include <string>
#include <utility>

namespace OrvoUI::DesignSystem {

WaveformBars::WaveformBars(QQuickItem* parent) : SpeakerShapes(parent) {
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

void WaveformBars::setBars(const QVariantList& bars) {
    bars_ = bars;
    setBarList(waveBarList(bars));
}

void WaveformBars::setBarList(std::vector<Model::WaveBar> bars) {
    if (bars == barList_) return;
    barList_ = std::move(bars);
    std::vector<std::string> speakers;
    speakers.reserve(barList_.size());
    for (const Model::WaveBar& bar : barList_) speakers.push_back(bar.speakerID);
    setShapeSpeakers(speakers);
    update();
    emit barsChanged();
}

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
    update();
    emit spacingChanged();
}

void WaveformBars::setViewport(const QVariant& viewport) {
    if (viewport == viewport_) return;
    viewport_ = viewport;
    range_.reset();
    const QVariantList bounds = viewport.toList();
    if (bounds.size() == 2) range_ = {bounds[0].toDouble(), bounds[1].toDouble()};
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
    if (newGeometry.size() != oldGeometry.size()) place();
}

void WaveformBars::place() {
    const double w = width();
    const double h = height();
    viewportRect_ = range_ ? WaveformLayout::viewport(*range_, w, h) : std::nullopt;
    bookmarkCentres_.clear();
    for (const qreal bookmark : bookmarks_) {
        if (const auto centre = WaveformLayout::bookmarkCentre(bookmark, w))
            bookmarkCentres_.push_back(*centre);
    }
    playheadRect_ = WaveformLayout::playhead(position_, w, h);
    emit overlayChanged();
}

void WaveformBars::paint(QPainter* painter) {
    const std::vector<WaveformLayout::BarShape> bars =
        WaveformLayout::bars(barList_, width(), height(), spacing_, position_);
    std::vector<PaintedShape> shapes;
    shapes.reserve(bars.size());
    for (const WaveformLayout::BarShape& bar : bars)
        shapes.push_back({bar.rect, WaveformLayout::barRadius, bar.opacity});
    paintShapes(*painter, shapes);
}

}  // namespace OrvoUI::DesignSystem
