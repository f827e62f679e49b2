#pragma once
// The speaker timeline's coloured spans, painted as one item, and the
// places of the bookmark and mark ticks SpeakerTimeline draws over them,
// all from WaveformLayout. The track under the spans is the view's.

#include "OrvoUI/DesignSystem/Components/SpeakerShapes.h"
#include "OrvoUI/Model/TimelineSegment.h"

#include <QtQml/qqmlregistration.h>
#include <QRectF>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace OrvoUI::DesignSystem {

class TimelineSpans : public OrvoUI::DesignSystem::SpeakerShapes {
    Q_OBJECT
    QML_ELEMENT
    // Objects of speakerID, start and end, as a TimelineSegment.
    Q_PROPERTY(QVariantList segments READ segments WRITE setSegments NOTIFY segmentsChanged)
    Q_PROPERTY(int count READ count NOTIFY segmentsChanged)
    // Applied to every span.
    Q_PROPERTY(qreal spanOpacity READ spanOpacity WRITE setSpanOpacity NOTIFY spanOpacityChanged)
    // A fraction, or null for no tick.
    Q_PROPERTY(QVariant bookmark READ bookmark WRITE setBookmark NOTIFY bookmarkChanged)
    Q_PROPERTY(QVariant mark READ mark WRITE setMark NOTIFY markChanged)
    Q_PROPERTY(bool hasBookmarkTick READ hasBookmarkTick NOTIFY ticksChanged)
    Q_PROPERTY(QRectF bookmarkTick READ bookmarkTick NOTIFY ticksChanged)
    Q_PROPERTY(bool hasMarkTick READ hasMarkTick NOTIFY ticksChanged)
    Q_PROPERTY(QRectF markTick READ markTick NOTIFY ticksChanged)

  public:
    explicit TimelineSpans(QQuickItem* parent = nullptr);

    QVariantList segments() const { return segments_; }
    void setSegments(const QVariantList& segments);
    void setSegmentList(std::vector<Model::TimelineSegment> segments);
    const std::vector<Model::TimelineSegment>& segmentList() const { return segmentList_; }
    int count() const { return static_cast<int>(segmentList_.size()); }
    qreal spanOpacity() const { return spanOpacity_; }
    void setSpanOpacity(qreal opacity);
    QVariant bookmark() const { return bookmark_; }
    void setBookmark(const QVariant& bookmark);
    QVariant mark() const { return mark_; }
    void setMark(const QVariant& mark);

    bool hasBookmarkTick() const { return bookmarkTick_.has_value(); }
    QRectF bookmarkTick() const { return bookmarkTick_.value_or(QRectF()); }
    bool hasMarkTick() const { return markTick_.has_value(); }
    QRectF markTick() const { return markTick_.value_or(QRectF()); }

    void paint(QPainter* painter) override;

    static QVariantList toVariant(const std::vector<Model::TimelineSegment>& segments);
    // Entries that are not objects read as empty segments at 0.
    static std::vector<Model::TimelineSegment> segmentList(const QVariantList& segments);

  signals:
    void segmentsChanged();
    void spanOpacityChanged();
    void bookmarkChanged();
    void markChanged();
    void ticksChanged();

  protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

  private:
    void place();

    QVariantList segments_;
    std::vector<Model::TimelineSegment> segmentList_;
    qreal spanOpacity_ = 1;
    QVariant bookmark_;
    QVariant mark_;
    std::optional<QRectF> bookmarkTick_;
    std::optional<QRectF> markTick_;
};

}  // namespace OrvoUI::DesignSystem
