/*
 * Adapts the design kit's C++ rules to QML: arguments arrive as QString, QVariant and lists, are
 * converted to standard types, go through a rule function and come back as a face value or a
 * string. No state is kept between calls, so a result depends on its arguments and the
 * application's fonts and style hints. Citations are the one round trip: they are copied into the
 * model type for the markup and the lookup, and the lookup then returns the caller's own entry.
 * Optional texts share one conversion, which keeps absent apart from empty.
 */
#include "OrvoUI/DesignSystem/Components/ComponentRules.h"

#include "OrvoUI/DesignSystem/Components/AvatarRules.h"
#include "OrvoUI/DesignSystem/Components/BadgeRules.h"
#include "OrvoUI/DesignSystem/Components/BannerTone.h"
#include "OrvoUI/DesignSystem/Components/CitationMarkup.h"
#include "OrvoUI/DesignSystem/Components/CountdownMath.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/ShortcutHint.h"
#include "OrvoUI/Model/RawValues.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {

namespace {

// QML's undefined arrives as an invalid variant and its null as a null one; both mean absent. An
// empty string written in QML is still a value, and the rule that receives it decides what it
// means.
std::optional<std::string> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the order and the count, because the focused chip is named by its place in this list. A
// missing lineID, time or meetingID becomes an empty string instead of dropping the entry.
std::vector<Model::Citation> citationsOf(const QVariantList& cites) {
    std::vector<Model::Citation> result;
    result.reserve(static_cast<std::size_t>(cites.size()));
    for (const QVariant& entry : cites) {
        const QVariantMap cite = entry.toMap();
        result.emplace_back(cite.value("lineID").toString().toStdString(),
                            cite.value("time").toString().toStdString(),
                            cite.value("meetingID").toString().toStdString(),
                            optionalText(cite.value("label")));
    }
    return result;
}

}  // namespace

int ComponentRules::tooltipDelay() {
    return QGuiApplication::styleHints()->mousePressAndHoldInterval();
}

QFont ComponentRules::font(bool mono, qreal pixels, int weight, bool italic) {
    QFont font(mono ? Fonts::mono() : Fonts::sans());
    // Set in points because QFont takes whole numbers for a pixel size, which would lose the half
    // of a size such as 12.5.
    font.setPointSizeF(Fonts::pointsForPixels(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

StatusWordFace ComponentRules::statusWord(const QString& text) {
    const std::optional<StatusWord> word = statusWordFromText(text.toStdString());
    if (!word) {
        // A default-made face, not an error: callers may pass text that is no status word and look
        // at the present flag.
        return {};
    }
    return {.present = true,
            .text = qs(statusWordText(*word)),
            .icon = qs(Model::rawValue(statusWordIcon(*word))),
            .color = qs(Model::rawValue(statusWordColor(*word)))};
}

CountdownFace ComponentRules::countdown(double start, double seconds, double now) {
    const CountdownReading reading = readCountdown(start, seconds, now);
    return {.remaining = reading.remaining,
            .progress = reading.progress,
            .seconds = static_cast<double>(reading.seconds)};
}

BannerColorsFace ComponentRules::bannerColors(const QString& tone, const QString& colorScheme,
                                              bool increasedContrast, bool reduceTransparency) {
    // The tone and the scheme are both plain text from QML. A scheme other than exactly "dark"
    // counts as light.
    const auto parsed = Model::fromRawValue<Model::Banner::Tone>(tone.toStdString());
    const BannerColors colors =
        DesignSystem::bannerColors(parsed.value_or(Model::Banner::Tone::neutral));
    const ColorScheme scheme =
        colorScheme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
    // Fill and icon colour go through the same three settings, so the pair cannot mix schemes or
    // contrast levels.
    const auto resolve = [&](Token token) {
        return toQColor(Tok::color(token).rgba(scheme, increasedContrast, reduceTransparency));
    };
    return {.bg = resolve(colors.bg), .fg = resolve(colors.fg)};
}

TagMetricsFace ComponentRules::tagMetrics(qreal size) {
    // The namespace has to be written out: inside the class the bare name finds this member first,
    // which would call itself. The other wrappers that share a name with their rule depend on the
    // same qualification.
    const TagMetrics metrics = DesignSystem::tagMetrics(size);
    return {.horizontal = metrics.horizontalPadding,
            .vertical = metrics.verticalPadding,
            .radius = metrics.radius};
}

PrivacyBadgeFace ComponentRules::privacyBadge(bool aiOn, const QVariant& label) {
    const PrivacyBadgeLook look = privacyBadgeLook(aiOn, optionalText(label));
    return {.text = QString::fromStdString(look.text),
            .icon = qs(Model::rawValue(look.icon)),
            .leading = look.leadingPadding,
            .trailing = look.trailingPadding,
            .accessibleName = QString::fromStdString(look.accessibilityName)};
}

QString ComponentRules::recordingPillName(bool paused) {
    return qs(DesignSystem::recordingPillName(paused));
}

QString ComponentRules::langTagName(const QString& text) {
    return QString::fromStdString(langTagAccessibilityName(text.toStdString()));
}

qreal ComponentRules::initialsSize(qreal size) {
    return DesignSystem::initialsSize(size);
}

qreal ComponentRules::ringWidth(qreal size) {
    return DesignSystem::ringWidth(size);
}

// The number shown and the overflow text follow from the count and the maximum alone; the names
// serve the accessible name.
AvatarStackFace ComponentRules::avatarStack(const QVariantList& people, int max) {
    const AvatarStackLook look = avatarStackLook(static_cast<std::size_t>(people.size()), max);
    std::vector<std::string> names;
    // Everyone's name goes in, including those past the maximum, so the accessible name is built
    // from the full list even where the avatars are cut off.
    for (const QVariant& person : people)
        names.push_back(person.value<AvatarPersonFace>().name.toStdString());
    return {static_cast<int>(look.shown), QString::fromStdString(look.overflow),
            QString::fromStdString(avatarStackAccessibilityName(names))};
}

QString ComponentRules::chipCaption(const QString& time, const QVariant& label,
                                    const QVariant& prefix) {
    return QString::fromStdString(
        citationChipCaption(time.toStdString(), optionalText(label), optionalText(prefix)));
}

QString ComponentRules::chipName(const QString& time, const QVariant& label,
                                 const QVariant& prefix) {
    return QString::fromStdString(citationChipAccessibilityName(
        time.toStdString(), optionalText(label), optionalText(prefix)));
}

QString ComponentRules::citationMarkup(const QString& lead, const QString& text,
                                       const QVariantList& cites, const QString& trailing,
                                       const QString& colorScheme, int focusedChip) {
    // The chip size is given in design pixels and converted, since the markup writes its font size
    // in points.
    const CitationMarkupStyle style{
        colorScheme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light,
        Fonts::pointsForPixels(10.5), focusedChip};
    return QString::fromStdString(DesignSystem::citationMarkup(
        lead.toStdString(), text.toStdString(), citationsOf(cites), trailing.toStdString(), style));
}

// Looks the link up in converted copies first, then walks the original list for the matching
// entry, so the caller gets back its own object with any extra keys it holds.
QVariant ComponentRules::citationFor(const QString& link, const QVariantList& cites) {
    const std::optional<Model::Citation> found = citationForLink(QUrl(link), citationsOf(cites));
    if (!found) {
        return {};
    }
    // The first entry of that line id, as the caller gave it.
    for (const QVariant& cite : cites) {
        // The line id is converted just as it was for the lookup, so both passes stop at the same
        // entry: with ids a, b, b, a link to b returns the second entry.
        if (cite.toMap().value("lineID").toString().toStdString() == found->lineID) {
            return cite;
        }
    }
    // The found id came from this same list by the same conversion, so the loop returns before
    // this point.
    return {};
}

// The variant may hold a key sequence or its text; both this and the hint below turn it into a
// sequence by the same helper, so they read a shortcut alike.
QString ComponentRules::keyText(const QVariant& keys) {
    return DesignSystem::keyText(keySequenceOf(keys));
}

QString ComponentRules::shortcutHint(const QString& label, const QVariant& keys) {
    return DesignSystem::shortcutHint(label, keySequenceOf(keys));
}

QString ComponentRules::hintLabel(const QString& hint) {
    return DesignSystem::hintLabel(hint);
}

QString ComponentRules::hintKeys(const QString& hint) {
    return DesignSystem::hintKeys(hint);
}

}  // namespace OrvoUI::DesignSystem
