/*
 * Gives QML controls typed access to the button, drag, drop and scroll rules, and does the item
 * work that QML cannot easily do itself. Kinds, states and schemes come as text and are parsed
 * before a rule sees them, with a fallback for an unknown name. The item helpers act directly on
 * the QQuickItem they are given, finishing an unfinished input-method word or placing a row among
 * its siblings. The segment drop state wraps a rule object and signals only real changes of its
 * target.
 */
#include "ControlRules.h"

#include "ButtonStyle.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "ScrollReveal.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlinfo.h>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QQuickItem>

#include <optional>

namespace OrvoUI::DesignSystem {

namespace {

template <class E>
QStringList rawValuesOf() {
    QStringList list;
    for (std::string_view raw : platform::allRawValues<E>()) {
        list.append(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
    }
    return list;
}

ColorScheme schemeNamed(const QString& name) {
    return name == QLatin1String("dark") ? ColorScheme::dark : ColorScheme::light;
}

}  // namespace

QStringList ControlRules::buttonKinds() {
    return rawValuesOf<ButtonKind>();
}

QStringList ControlRules::buttonStates() {
    return rawValuesOf<ButtonVisualState>();
}

QStringList ControlRules::dragTypes() {
    QStringList list;
    for (std::string_view type : DragPayload::types) {
        list.append(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())));
    }
    return list;
}

// An unknown kind gives an empty label here, while the default weight below treats it as primary.
QString ControlRules::buttonKindLabel(const QString& kind) {
    const auto value = platform::fromRawValue<ButtonKind>(kind.toStdString());
    return value ? QString::fromStdString(DesignSystem::buttonKindLabel(*value)) : QString();
}

int ControlRules::defaultWeight(const QString& kind) {
    return defaultButtonWeight(
        platform::fromRawValue<ButtonKind>(kind.toStdString()).value_or(ButtonKind::primary));
}

// Needs an instance because the warnings are reported against this object. Only the kind and the
// forced state are filled in; the style's metrics keep their defaults and are not part of the
// returned look.
ButtonLookFace ControlRules::buttonLook(const QString& kind, const QString& forced, bool enabled,
                                        bool pressed, bool hovering, bool focused,
                                        const QString& colorScheme, bool increasedContrast,
                                        bool reduceTransparency) const {
    ButtonStyle style;
    if (const auto value = platform::fromRawValue<ButtonKind>(kind.toStdString())) {
        style.kind = *value;
    } else {
        // The kind stays at the style's default, primary, so a misspelt name still draws a button.
        qmlWarning(this) << "no button kind is named \"" << kind << "\"";
    }
    // Empty means nothing is forced. An unknown name warns and leaves the state unforced, so the
    // button goes on following its inputs.
    if (!forced.isEmpty()) {
        style.forced = platform::fromRawValue<ButtonVisualState>(forced.toStdString());
        if (!style.forced) qmlWarning(this) << "no button state is named \"" << forced << "\"";
    }
    const ButtonLook look = DesignSystem::buttonLook(style, {enabled, pressed, hovering, focused});
    const ColorScheme scheme = schemeNamed(colorScheme);
    // The state's brightness is worked into each colour here: a channel of 0.5 with a brightness
    // of 0.1 becomes 0.6. An absent fill or border turns fully transparent and skips that step.
    // Opacity is handed back separately and is not mixed into the alpha.
    const auto resolve = [&](const std::optional<OrvoColor>& color) {
        if (!color) return QColor(Qt::transparent);
        return toQColor(brightened(color->rgba(scheme, increasedContrast, reduceTransparency),
                                   look.brightness));
    };
    const std::string_view state = platform::rawValue(look.state);
    return {.state = QString::fromUtf8(state.data(), static_cast<qsizetype>(state.size())),
            .fill = resolve(look.fill),
            .text = resolve(look.foreground),
            .border = resolve(look.border),
            .opacity = look.opacity,
            .focusRing = look.focusRing,
            .brightness = look.brightness};
}

RecordMetricsFace ControlRules::recordMetrics(bool large, qreal uiScale) {
    const RecordButtonMetrics metrics = recordButtonMetrics(large);
    // Only the style is scaled: at a scale of 1.5 a height of 28 becomes 42. The spacing, dot and
    // spinner sizes are returned as the metrics give them.
    const ButtonStyle style = metrics.style.scaled(uiScale);
    return {.height = style.height,
            .paddingX = style.paddingX,
            .fontSize = style.fontSize,
            .radius = style.radius,
            .spacing = metrics.spacing,
            .dot = metrics.dotDiameter,
            .halo = metrics.haloOpacity,
            .spinner = metrics.spinnerSize,
            .shadow = metrics.shadowOpacity};
}

QColor ControlRules::hoverWash(const QString& colorScheme) {
    return toQColor(DesignSystem::hoverWash().rgba(schemeNamed(colorScheme)));
}

QByteArray ControlRules::encodeDrag(const QStringList& strings) {
    return DragPayload::encode(strings);
}

QVariant ControlRules::firstDroppedString(const QStringList& types, const QVariantMap& data) {
    // The order of the accepted types decides, not that of the data. The first type present
    // settles the result: if its bytes do not decode, the answer is an invalid variant, and later
    // types are not tried.
    for (const QString& type : types) {
        const auto entry = data.constFind(type);
        if (entry == data.constEnd()) continue;
        if (const auto strings = DragPayload::decode(type, entry->toByteArray())) {
            return strings->first();
        }
        return {};
    }
    return {};
}

bool ControlRules::offersPrivateType(const QStringList& types, const QStringList& formats) {
    for (const QString& format : formats) {
        // Both tests are needed: the format must be one this target accepts, and it must be
        // private.
        if (types.contains(format) && DragPayload::isPrivateType(format)) return true;
    }
    return false;
}

bool ControlRules::within(QQuickItem* item, QQuickItem* ancestor) {
    // An item counts as within itself, which isAncestorOf alone would deny. A null on either side
    // gives false.
    return item && ancestor && (item == ancestor || ancestor->isAncestorOf(item));
}

void ControlRules::commitComposition(QQuickItem* field) {
    // Reads the property afresh at each call, because the commit below may empty it. The null test
    // comes first in the condition, so a null field is never read.
    const auto preedit = [field] { return field->property("preeditText").toString(); };
    if (!field || preedit().isEmpty()) return;
    // The input method puts in what it holds, and forgets it.
    if (field->hasActiveFocus()) QGuiApplication::inputMethod()->commit();
    // An empty preedit means the word has already gone in; sending it again would enter it twice.
    if (preedit().isEmpty()) return;
    // One that keeps its word to itself still leaves it on the page.
    QInputMethodEvent event;
    // The event carries a commit string and no new preedit, so the field replaces the unfinished
    // word with final text.
    event.setCommitString(preedit());
    QCoreApplication::sendEvent(field, &event);
}

// Expects the siblings to be in order already and moves only this row. A null row, a negative
// index or a row without a parent changes nothing.
void ControlRules::keepInRowOrder(QQuickItem* row, int index) {
    if (!row || index < 0 || !row->parentItem()) return;
    const auto rowIndex = [](const QQuickItem* item) {
        bool isNumber = false;
        // An item without a numeric index, such as a Repeater, reads as -1 and is passed over
        // below.
        const int at = item->property("index").toInt(&isNumber);
        return isNumber ? at : -1;
    };
    // The siblings are kept in order, so the first one after it is the
    // first of a higher index, and the row goes after the last one when no
    // sibling has a higher index.
    QQuickItem* last = nullptr;
    for (QQuickItem* sibling : row->parentItem()->childItems()) {
        if (sibling == row) continue;
        const int at = rowIndex(sibling);
        if (at < 0) continue;
        // Among siblings 0, 1 and 3, a row of index 2 is stacked before 3; one of index 5 meets no
        // higher index and goes after 3.
        if (at > index) {
            row->stackBefore(sibling);
            return;
        }
        last = sibling;
    }
    if (last) row->stackAfter(last);
}

qreal ControlRules::revealOffset(qreal offset, qreal viewExtent, qreal contentExtent, qreal start,
                                 qreal size, qreal before, qreal after) {
    return DesignSystem::revealOffset(offset, viewExtent, contentExtent, start, size, before,
                                      after);
}

void SegmentDropState::enter(int segment) {
    // The rule decides what entering does to the target, so the value is compared around the call
    // and bindings wake only when it differs.
    const int before = target();
    rule_.enter(segment);
    if (target() != before) emit targetChanged();
}

void SegmentDropState::leave(int segment) {
    // Leaving a segment may leave the target as it was; then no signal is sent.
    const int before = target();
    rule_.leave(segment);
    if (target() != before) emit targetChanged();
}

}  // namespace OrvoUI::DesignSystem
