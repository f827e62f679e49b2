/*
 * Gives QML the design system's colours as QColors, resolved against the attached Environment, or
 * against default values when there is none. Nothing is cached: each read computes its colour from
 * the current values, and `changed` tells bindings to read again. That signal is passed on from
 * the environment and also sent when swapping environments alters the values.
 */
#include "OrvoUI/DesignSystem/ColorTokens.h"

#include <QQmlInfo>
#include <QVariantMap>

namespace OrvoUI::DesignSystem {

ColorTokens::ColorTokens(QObject* parent) : QObject(parent) {}

void ColorTokens::setEnvironment(Environment* environment) {
    if (environment == environment_) return;
    // Drops every connection from the old environment to this object, so that its later changes
    // are no longer passed on.
    if (environment_) disconnect(environment_, nullptr, this, nullptr);
    // Has to be taken before the swap, to be compared with the new values at the end. Replacing no
    // environment by one that holds the defaults emits `environmentChanged` but not `changed`.
    const EnvironmentValues before = values();
    environment_ = environment;
    if (environment_) connect(environment_, &Environment::changed, this, &ColorTokens::changed);
    emit environmentChanged();
    if (values() != before) emit changed();
}

EnvironmentValues ColorTokens::values() const {
    return environment_ ? environment_->values() : EnvironmentValues{};
}

QColor ColorTokens::resolved(Token token) const {
    return toQColor(Tok::color(token).rgba(values()));
}

QColor ColorTokens::resolvedSolid(Token token) const {
    // A copy, so the environment and its other readers keep their own setting.
    EnvironmentValues solid = values();
    solid.reduceTransparency = true;
    return toQColor(Tok::color(token).rgba(solid));
}

QList<QColor> ColorTokens::speakers() const {
    QList<QColor> colors;
    for (const OrvoColor& color : Tok::speakers()) colors.append(toQColor(color.rgba(values())));
    return colors;
}

QList<QColor> ColorTokens::speakerFills() const {
    QList<QColor> colors;
    for (const OrvoColor& color : Tok::speakerFills())
        colors.append(toQColor(color.rgba(values())));
    return colors;
}

QVariantList ColorTokens::all() const {
    QVariantList list;
    for (const LabelledColor& entry : Tok::all()) {
        // The label is converted with its explicit length, so it need not end in a null.
        list.append(QVariantMap{
            {QStringLiteral("label"),
             QString::fromUtf8(entry.label.data(), static_cast<qsizetype>(entry.label.size()))},
            {QStringLiteral("color"), resolved(entry.token)},
        });
    }
    return list;
}

int ColorTokens::speakerIndex(int slot) {
    return static_cast<int>(Tok::speakerIndex(slot));
}

// Takes the scheme and both settings as arguments and does not consult the environment. A scheme
// other than "dark" counts as light, and an unknown token name gives a QML warning and a
// transparent colour.
QColor ColorTokens::faded(const QString& token, qreal opacity, const QString& colorScheme,
                          bool increasedContrast, bool reduceTransparency) const {
    const auto name = platform::fromRawValue<Token>(token.toStdString());
    if (!name) {
        qmlWarning(this) << "no colour token is named \"" << token << "\"";
        return Qt::transparent;
    }
    const ColorScheme scheme =
        colorScheme == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
    return toQColor(
        Tok::color(*name).alpha(opacity).rgba(scheme, increasedContrast, reduceTransparency));
}

}  // namespace OrvoUI::DesignSystem
