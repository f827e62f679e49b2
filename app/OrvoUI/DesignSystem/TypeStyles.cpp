/*
 * Builds fonts for the numbered text styles and keeps a target item's font and line metrics in
 * step with its style and the UI scale. A style number is checked in set(), stored, and turned
 * into properties by apply(), which runs again whenever the Environment signals a change. The
 * static functions share the same scaled() result, so a font asked for directly matches the one an
 * attached property sets.
 */
#include "OrvoUI/DesignSystem/TypeStyles.h"

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Fonts.h"

#include <QQmlEngine>
#include <QQmlInfo>

namespace OrvoUI::DesignSystem {

namespace {

QFont makeFont(const QString& family, qreal pixels, int weight) {
    QFont font(family);
    font.setPointSizeF(Fonts::pointsForPixels(pixels));
    // Cast without any mapping, so it relies on QFont using the CSS weight numbers.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

bool isStyle(int style) {
    return style >= 0 && style < static_cast<int>(platform::allCases<TypeStyle>().size());
}

}  // namespace

// Styles are converted by position, so the last QML name must have the last index. This catches a
// missing name but not a different order.
static_assert(static_cast<std::size_t>(TypeStyles::Mono) + 1 ==
                  platform::allCases<TypeStyle>().size(),
              "every type style has a QML name");

TypeStyle TypeStyles::style(Style style) {
    return platform::allCases<TypeStyle>()[style];
}

QFont TypeStyles::font(TypeStyle style, double scale) {
    const ScaledTypeStyle scaledStyle = scaled(style, scale);
    return makeFont(scaledStyle.mono ? Fonts::mono() : Fonts::sans(), scaledStyle.pointSize,
                    static_cast<int>(scaledStyle.weight));
}

QFont TypeStyles::font(Style style, qreal scale) {
    return font(TypeStyles::style(style), scale);
}

qreal TypeStyles::lineHeight(Style style, qreal scale) {
    const ScaledTypeStyle scaledStyle = scaled(TypeStyles::style(style), scale);
    // Tests the extra spacing because the multiple alone can fall below the natural line:
    // largeTitle at scale 1 would give 31.2 where the natural line is 32, so 0 is returned.
    return scaledStyle.extraSpacing > 0 ? scaledStyle.lineHeight : 0;
}

qreal TypeStyles::size(Style style) {
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return DesignSystem::size(TypeStyles::style(style));
}

qreal TypeStyles::lineSpacing(Style style) {
    return DesignSystem::lineSpacing(TypeStyles::style(style));
}

QFont TypeStyles::mono(qreal size, int weight) {
    return makeFont(Fonts::mono(), size, weight);
}

QFont TypeStyles::ui(qreal size, int weight) {
    return makeFont(Fonts::sans(), size, weight);
}

StyledText* Styled::qmlAttachedProperties(QObject* object) {
    return new StyledText(object);
}

StyledText::StyledText(QObject* target) : QObject(target), target_(target) {}

void StyledText::setTypeStyle(int style) {
    set(style, true);
}

void StyledText::setTextStyle(int style) {
    set(style, false);
}

void StyledText::set(int style, bool lineHeight) {
    if (style != -1 && !isStyle(style)) {
        qmlWarning(target_) << "no type style is numbered " << style;
        style = -1;
    }
    // Both fields are compared, since the same number set through the other property still changes
    // which of the two reads as -1.
    if (style == style_ && lineHeight == lineHeight_) return;
    style_ = style;
    lineHeight_ = lineHeight;
    // Must come before apply(), which takes the scale from the environment found here and uses 1
    // without one.
    follow();
    apply();
    emit styleChanged();
}

void StyledText::follow() {
    if (environment_) return;
    QQmlEngine* engine = qmlEngine(target_);
    // With no engine nothing is connected, and the next style change tries again.
    if (!engine) return;
    environment_ = Environment::of(*engine);
    connect(environment_, &Environment::changed, this, &StyledText::apply);
}

void StyledText::apply() {
    // A text style, and a type style whose multiple adds nothing, leave the
    // natural line: what an earlier type style set is taken back.
    double extra = 0;
    // Together with mode 0 this is the plain proportional line that undoes a fixed height.
    double line = 1;
    if (style_ != -1) {
        const double scale = environment_ ? environment_->uiScale() : 1;
        const TypeStyle style = platform::allCases<TypeStyle>()[style_];
        target_->setProperty("font", TypeStyles::font(style, scale));
        const ScaledTypeStyle scaledStyle = scaled(style, scale);
        if (lineHeight_ && scaledStyle.extraSpacing > 0) {
            extra = scaledStyle.extraSpacing;
            line = scaledStyle.lineHeight;
        }
    }
    // Leaves line height and padding alone on an item where this object has not set them.
    if (extra == 0 && !lineHeightSet_) return;
    lineHeightSet_ = extra > 0;
    target_->setProperty("lineHeightMode", extra > 0 ? 1 : 0);  // Text.FixedHeight, Proportional
    target_->setProperty("lineHeight", line);
    // Qt puts a fixed line's extra height below its text; CSS puts half
    // above. Moving the text down by that half keeps its height.
    target_->setProperty("topPadding", extra / 2);
    // The negative half offsets the top padding: body at scale 1 gets 1.425 above and -1.425
    // below, a sum of 0.
    target_->setProperty("bottomPadding", -extra / 2);
}

}  // namespace OrvoUI::DesignSystem
