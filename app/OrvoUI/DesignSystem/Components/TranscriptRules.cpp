/*
 * Turns the loose values QML hands over for a line, its state and the metrics into model values,
 * and derives texts, label fits and tints from those. Each call converts its arguments afresh and
 * keeps nothing, so a result depends on the arguments alone.
 */
#include "OrvoUI/DesignSystem/Components/TranscriptRules.h"

#include "OrvoUI/DesignSystem/Components/LineText.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/Model/RawValues.h"

#include <map>

namespace OrvoUI::DesignSystem {

namespace {

// Anything that does not convert to a map gives an empty one, so the readers below fall back to
// their defaults instead of failing.
QVariantMap mapOf(const QVariant& value) {
    return value.toMap();
}

}  // namespace

Model::TranscriptLine TranscriptRules::lineOf(const QVariant& value) {
    const QVariantMap map = mapOf(value);
    Model::TranscriptLine line;
    line.id = map.value(QStringLiteral("id")).toString().toStdString();
    line.time = map.value(QStringLiteral("time")).toString().toStdString();
    line.speakerID = map.value(QStringLiteral("speakerID")).toString().toStdString();
    line.text = map.value(QStringLiteral("text")).toString().toStdString();
    // A name that matches no language leaves the line's default language in place.
    if (const auto language = platform::fromRawValue<Model::LineLanguage>(
            map.value(QStringLiteral("language")).toString().toStdString()))
        line.language = *language;
    return line;
}

Model::LineState TranscriptRules::stateOf(const QVariant& value) {
    const QVariantMap map = mapOf(value);
    Model::LineState state;
    state.bookmarked = map.value(QStringLiteral("bookmarked")).toBool();
    state.highlighted = map.value(QStringLiteral("highlighted")).toBool();
    state.cited = map.value(QStringLiteral("cited")).toBool();
    state.playing = map.value(QStringLiteral("playing")).toBool();
    // A missing key gives an invalid variant and a QML null a null one; both leave the translation
    // unset. An empty string is kept, as a translation that is there but empty.
    const QVariant translation = map.value(QStringLiteral("translation"));
    if (translation.isValid() && !translation.isNull())
        state.translation = translation.toString().toStdString();
    state.translationStatus = platform::fromRawValue<Model::LineTranslationStatus>(
        map.value(QStringLiteral("translationStatus")).toString().toStdString());
    state.dimmed = map.value(QStringLiteral("dimmed")).toBool();
    state.editing = map.value(QStringLiteral("editing")).toBool();
    return state;
}

Model::TranscriptMetrics TranscriptRules::metricsOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<TranscriptMetricsValue>())
        return value.value<TranscriptMetricsValue>().record();
    const QVariantMap map = mapOf(value);
    const auto& d = Model::TranscriptMetrics::standard;
    // Each missing key takes its standard size, so a map with only fontSize changes just that. A
    // key that is present but not a number reads as 0, not as the default. The order must match
    // the record's fields.
    return {map.value(QStringLiteral("gutter"), d.gutter).toDouble(),
            map.value(QStringLiteral("fontSize"), d.fontSize).toDouble(),
            map.value(QStringLiteral("timeSize"), d.timeSize).toDouble(),
            map.value(QStringLiteral("timeLineHeight"), d.timeLineHeight).toDouble(),
            map.value(QStringLiteral("showsTime"), d.showsTime).toBool()};
}

Model::TranscriptMetrics TranscriptRules::fittedToTimes(const Model::TranscriptMetrics& metrics,
                                                        const std::string& widest) {
    // The face is monospaced: a label no longer than a minutes one is no
    // wider, and is not measured (a model made without a GUI application
    // has no fonts to measure with).
    const QString minutes = QStringLiteral("00:00");
    const QString label = QString::fromStdString(widest);
    // A label of 12:34 has the five characters of the minutes one and returns the metrics
    // unchanged, as do hidden times; 1:02:34 has seven, so both widths are measured at the
    // metrics' own time size.
    if (!metrics.showsTime || label.size() <= minutes.size()) return metrics;
    const QFontMetricsF& face = ParagraphFonts::mono(metrics.timeSize, QFont::Medium).metrics;
    return metrics.fittingTimes(face.horizontalAdvance(label), face.horizontalAdvance(minutes));
}

QString TranscriptRules::timeText(const QVariant& line) {
    return QString::fromStdString(Model::lineTimeText(lineOf(line)));
}

// A negative inset stands for none given; 0 is a real inset and is passed on.
QVariantMap TranscriptRules::fitTimeLabel(const QVariant& metrics, qreal width, qreal inset) {
    const auto fit = metricsOf(metrics).fitTimeLabel(
        width, inset >= 0 ? std::optional<double>(inset) : std::nullopt);
    return {{QStringLiteral("x"), fit.x}, {QStringLiteral("room"), fit.room}};
}

QString TranscriptRules::accessibleLabel(const QVariant& value, bool showFiller) {
    const Model::TranscriptLine line = lineOf(value);
    return QString::fromStdString(Model::lineTimeText(line) + ". " + line.plainText(showFiller));
}

QString TranscriptRules::accessibilityValue(const QVariant& state) {
    return QString::fromStdString(stateOf(state).accessibilityValue());
}

QString TranscriptRules::tooltip(const QVariant& line, const QVariantMap& tips) {
    std::map<std::string, std::string, std::less<>> table;
    for (auto it = tips.cbegin(); it != tips.cend(); ++it)
        table.emplace(it.key().toStdString(), it.value().toString().toStdString());
    return QString::fromStdString(glossaryTooltip(lineOf(line).segments(), table));
}

// The first match wins: a line both playing and highlighted gets accentSoft, and hovering shows
// only on a tappable line with no stronger state. The result is a colour's name, empty for no
// tint.
QString TranscriptRules::tint(const QVariant& value, bool hovering, bool tappable) {
    const Model::LineState state = stateOf(value);
    if (state.cited || state.playing) return QStringLiteral("accentSoft");
    if (state.highlighted) return QStringLiteral("warnSoft");
    if (hovering && tappable) return QStringLiteral("hover");
    return {};
}

}  // namespace OrvoUI::DesignSystem
