#pragma once
// The transcript line views' rules as QML reads them (the TranscriptRules
// singleton). A line comes as a JavaScript object with the fields of
// TranscriptLine (`id`, `time`, `text`, `language` as its raw value), a
// state with those of LineState (`translationStatus` as its raw value), and
// metrics with those of TranscriptMetrics; an absent field takes the
// record's default.

#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace OrvoUI::DesignSystem {

class TranscriptRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap standard READ standard CONSTANT)
    Q_PROPERTY(QVariantMap compact READ compact CONSTANT)
    Q_PROPERTY(QVariantMap caption READ caption CONSTANT)
    Q_PROPERTY(QVariantMap sample READ sample CONSTANT)

  public:
    using QObject::QObject;

    static Model::TranscriptLine lineOf(const QVariant& line);
    static Model::LineState stateOf(const QVariant& state);
    static Model::TranscriptMetrics metricsOf(const QVariant& metrics);
    static QVariantMap metricsMap(const Model::TranscriptMetrics& metrics);

    static QVariantMap standard() { return metricsMap(Model::TranscriptMetrics::standard); }
    static QVariantMap compact() { return metricsMap(Model::TranscriptMetrics::compact); }
    static QVariantMap caption() { return metricsMap(Model::TranscriptMetrics::caption); }
    static QVariantMap sample() { return metricsMap(Model::TranscriptMetrics::sample); }

    // The time beside a finished line ("12:34", "01:02:05").
    Q_INVOKABLE static QString timeText(const QVariant& line);
    // Where a finished line's time label starts in its column.
    Q_INVOKABLE static qreal timeInset(const QVariant& metrics);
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
