/*
 * Paints speaker segments as spans and works out where the bookmark and mark ticks stand. Segments
 * come in as QML maps or as a typed vector; both paths meet in setSegmentList(), whose stored list
 * paint() lays out at the current size. New segments or opacity ask for a repaint, while a new
 * bookmark, mark or size goes through place(), which recomputes the ticks and announces them with
 * ticksChanged instead of painting them.
 */
#include "OrvoUI/DesignSystem/Components/TimelineSpans.h"

#include "OrvoUI/DesignSystem/Components/WaveformLayout.h"

#include <QVariantMap>

#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

// A number, or none for null, undefined or anything that is no number.
std::optional<double> optionalNumber(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A real 0 passes as a position, and so does numeric text such as "0.5"; null and undefined
    // must not turn into a tick at 0.
    if (!value.isValid() || value.isNull() || !ok) return std::nullopt;
    return number;
}

}  // namespace

TimelineSpans::TimelineSpans(QQuickItem* parent) : SpeakerShapes(parent) {}

// The inverse of segmentList(): both spell the same three keys, so renaming one means changing it
// in both.
QVariantList TimelineSpans::toVariant(const std::vector<Model::TimelineSegment>& segments) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(segments.size()));
    for (const Model::TimelineSegment& segment : segments) {
        list.push_back(
            QVariantMap{{QStringLiteral("speakerID"), QString::fromStdString(segment.speakerID)},
                        {QStringLiteral("start"), segment.start},
                        {QStringLiteral("end"), segment.end}});
    }
    return list;
}

std::vector<Model::TimelineSegment> TimelineSpans::segmentList(const QVariantList& segments) {
    std::vector<Model::TimelineSegment> list;
    list.reserve(static_cast<std::size_t>(segments.size()));
    for (const QVariant& entry : segments) {
        const QVariantMap segment = entry.toMap();
        // Entries are never dropped: a missing key reads as an empty ID or 0, so the result has as
        // many segments as the input.
        list.push_back({segment.value(QStringLiteral("speakerID")).toString().toStdString(),
                        segment.value(QStringLiteral("start")).toDouble(),
                        segment.value(QStringLiteral("end")).toDouble()});
    }
    return list;
}

void TimelineSpans::setSegments(const QVariantList& segments) {
    segments_ = segments;
    setSegmentList(segmentList(segments));
}

void TimelineSpans::setSegmentList(std::vector<Model::TimelineSegment> segments) {
    // Compares the typed values, so a fresh QML list with equal segments causes neither a repaint
    // nor a signal.
    if (segments == segmentList_) return;
    segmentList_ = std::move(segments);
    // Reads the member, as the parameter has just been moved from.
    setShapeSpeakers(segmentList_);
    update();
    emit segmentsChanged();
}

void TimelineSpans::setSpanOpacity(qreal opacity) {
    if (opacity == spanOpacity_) return;
    spanOpacity_ = opacity;
    update();
    emit spanOpacityChanged();
}

void TimelineSpans::setBookmark(const QVariant& bookmark) {
    if (bookmark == bookmark_) return;
    bookmark_ = bookmark;
    place();
    emit bookmarkChanged();
}

void TimelineSpans::setMark(const QVariant& mark) {
    if (mark == mark_) return;
    mark_ = mark;
    place();
    emit markChanged();
}

void TimelineSpans::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    SpeakerShapes::geometryChange(newGeometry, oldGeometry);
    // Ticks depend on width and height alone, so a move without a resize leaves them as they are.
    if (newGeometry.size() != oldGeometry.size()) place();
}

// A bookmark or mark that holds no number clears its tick. ticksChanged is emitted on every call,
// even when both ticks come out the same.
void TimelineSpans::place() {
    const auto bookmark = optionalNumber(bookmark_);
    const auto mark = optionalNumber(mark_);
    bookmarkTick_ =
        bookmark ? WaveformLayout::bookmarkTick(*bookmark, width(), height()) : std::nullopt;
    markTick_ = mark ? WaveformLayout::markTick(*mark, width(), height()) : std::nullopt;
    emit ticksChanged();
}

void TimelineSpans::paint(QPainter* painter) {
    // The layout is redone on each paint, so no cached spans can go stale after a resize.
    const std::vector<WaveformLayout::SpanShape> spans =
        WaveformLayout::spans(segmentList_, width(), height());
    std::vector<PaintedShape> shapes;
    shapes.reserve(spans.size());
    for (const WaveformLayout::SpanShape& span : spans)
        shapes.push_back({span.rect, span.radius, spanOpacity_});
    paintShapes(*painter, shapes);
}

}  // namespace OrvoUI::DesignSystem
