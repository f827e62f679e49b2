#pragma once
// A transcript layout's sizes (Model::TranscriptMetrics) as a QML value:
// the geometry the live and the meeting's transcripts are drawn at, which
// TranscriptRules names and the live column hands on by width class. A
// default-made value is the standard layout.

#include "OrvoUI/Model/TranscriptMetrics.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::DesignSystem {

class TranscriptMetricsValue {
    Q_GADGET
    QML_VALUE_TYPE(transcriptMetrics)
    Q_PROPERTY(qreal gutter MEMBER gutter CONSTANT)
    Q_PROPERTY(qreal fontSize MEMBER fontSize CONSTANT)
    Q_PROPERTY(qreal timeSize MEMBER timeSize CONSTANT)
    Q_PROPERTY(qreal timeLineHeight MEMBER timeLineHeight CONSTANT)
    Q_PROPERTY(bool showsTime MEMBER showsTime CONSTANT)

  public:
    TranscriptMetricsValue() : TranscriptMetricsValue(Model::TranscriptMetrics::standard) {}
    explicit TranscriptMetricsValue(const Model::TranscriptMetrics& metrics)
        : gutter(metrics.gutter),
          fontSize(metrics.fontSize),
          timeSize(metrics.timeSize),
          timeLineHeight(metrics.timeLineHeight),
          showsTime(metrics.showsTime) {}

    Model::TranscriptMetrics record() const {
        return {gutter, fontSize, timeSize, timeLineHeight, showsTime};
    }

    qreal gutter;
    qreal fontSize;
    qreal timeSize;
    qreal timeLineHeight;
    bool showsTime;

    bool operator==(const TranscriptMetricsValue&) const = default;
};

}  // namespace OrvoUI::DesignSystem
