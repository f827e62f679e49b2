#pragma once
// The transcript line views' rules as QML reads them (the TranscriptRules
// singleton). A line comes as a JavaScript object with the fields of
// TranscriptLine (`id`, `time`, `text`, `language` as its raw value), a
// state with those of LineState (`translationStatus` as its raw value), and
// metrics as a transcriptMetrics value (the four layouts here) or an object
// with its fields; an absent field takes the record's default.

#include "OrvoUI/DesignSystem/Components/TranscriptMetricsValue.h"
#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <string>

namespace OrvoUI::DesignSystem {

class TranscriptRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(OrvoUI::DesignSystem::TranscriptMetricsValue standard READ standard CONSTANT)
    Q_PROPERTY(OrvoUI::DesignSystem::TranscriptMetricsValue compact READ compact CONSTANT)
    Q_PROPERTY(OrvoUI::DesignSystem::TranscriptMetricsValue caption READ caption CONSTANT)
    Q_PROPERTY(OrvoUI::DesignSystem::TranscriptMetricsValue sample READ sample CONSTANT)

  public:
    using QObject::QObject;

    static Model::TranscriptLine lineOf(const QVariant& line);
    static Model::LineState stateOf(const QVariant& state);
    static Model::TranscriptMetrics metricsOf(const QVariant& metrics);

    static TranscriptMetricsValue standard() {
        return TranscriptMetricsValue(Model::TranscriptMetrics::standard);
    }
    static TranscriptMetricsValue compact() {
        return TranscriptMetricsValue(Model::TranscriptMetrics::compact);
    }
    static TranscriptMetricsValue caption() {
        return TranscriptMetricsValue(Model::TranscriptMetrics::caption);
    }
    static TranscriptMetricsValue sample() {
        return TranscriptMetricsValue(Model::TranscriptMetrics::sample);
    }

    // `metrics` with the time column wide enough for the time label
    // `widest` (widestLineTimeText of a transcript), measured in the face
    // the labels are drawn in (TranscriptMetrics::fittingTimes).
    static Model::TranscriptMetrics fittedToTimes(const Model::TranscriptMetrics& metrics,
                                                  const std::string& widest);

    // The time beside a finished line ("12:34", "01:02:05").
    Q_INVOKABLE static QString timeText(const QVariant& line);
    // Where a line's time label of `width` starts in its column ("x") and
    // the width it has before the text ("room"), so that it keeps clear of
    // it; it starts at `inset` where it fits (by default the finished
    // lines' inset).
    Q_INVOKABLE static QVariantMap fitTimeLabel(const QVariant& metrics, qreal width,
                                                qreal inset = -1);
    // "12:34. " and the text without marks, fillers only when shown.
    Q_INVOKABLE static QString accessibleLabel(const QVariant& line, bool showFiller);
    Q_INVOKABLE static QString accessibilityValue(const QVariant& state);
    // The line's glossary tooltip from the window's tips.
    Q_INVOKABLE static QString tooltip(const QVariant& line, const QVariantMap& tips);
    // The tint behind a line as a token name ("accentSoft", "warnSoft",
    // "hover"), "" for none.
    Q_INVOKABLE static QString tint(const QVariant& state, bool hovering, bool tappable);
};

}  // namespace OrvoUI::DesignSystem
