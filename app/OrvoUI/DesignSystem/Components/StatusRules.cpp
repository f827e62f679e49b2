/*
 * Stateless adapters between QML's strings and the typed rules of the status views. The pill and
 * badge calls parse a phase or tone name into its enumeration, run the rule function and copy the
 * look into a face, with tokens and indicator cases spelled as strings. The skeleton, overflow and
 * ring calls forward plain numbers. The string tables here are indexed by enumerator value, so
 * they have to stay in step with the enumerations they name.
 */
#include "OrvoUI/DesignSystem/Components/StatusRules.h"

#include "OrvoUI/DesignSystem/Components/StatusViewRules.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonRules.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace OrvoUI::DesignSystem {

namespace {

QString qs(std::string_view text) {
    // The length goes along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString tokenName(Token token) {
    return qs(platform::rawValue(token));
}

// The names in each enumeration's order.
constexpr std::array<std::string_view, 4> toneNames{"ready", "working", "idle", "problem"};

// The index of the matching name is cast to the enumerator, so this works only for enumerations
// that count up from 0 in table order. "idle" sits at index 2 and comes back as the enumerator
// with value 2.
template <class E, std::size_t N>
E named(const std::array<std::string_view, N>& names, const QVariant& value) {
    const std::string text = value.toString().toStdString();
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return static_cast<E>(0);
}

// An unknown phase becomes `starting`, so the pill shows the spinner and its word and ignores the
// time.
StatusPill::Phase phaseOf(const QString& phase) {
    return platform::fromRawValue<StatusPill::Phase>(phase.toStdString())
        .value_or(StatusPill::Phase::starting);
}

}  // namespace

StatusPillFace StatusRules::statusPill(const QString& phase, const QString& time) {
    // Indexed by StatusPillLook::Indicator: a case added or moved there needs the same change
    // here, or the lookup names the wrong indicator or reads past the end.
    static constexpr std::array<const char*, 3> indicators{"spinner", "liveDot", "pauseIcon"};
    // The converted time is a temporary that ends with this statement; the look stays valid
    // because it holds its own copy.
    const StatusPillLook look = statusPillLook(phaseOf(phase), time.toStdString());
    return {.indicator = QString::fromLatin1(indicators[static_cast<std::size_t>(look.indicator)]),
            .indicatorSize = look.indicatorSize,
            .text = qs(look.text),
            .timeFace = look.timeFace,
            .fg = tokenName(look.fg),
            .bg = tokenName(look.bg),
            .tooltip = qs(look.tooltip),
            .accessibleName = qs(look.accessibleName),
            .accessibleValue = qs(look.accessibleValue)};
}

bool StatusRules::statusPillDotBlinks(const QString& phase, bool animated, bool motionAllowed) {
    // The namespace is spelled out because the plain name would find this member, which hides the
    // free function.
    return DesignSystem::statusPillDotBlinks(phaseOf(phase), animated, motionAllowed);
}

ReadinessBadgeFace StatusRules::readinessBadge(const QString& tone, bool compact) {
    const ReadinessBadgeLook look =
        readinessBadgeLook(named<ReadinessTone>(toneNames, tone), compact);
    return {.spinner = look.spinner,
            .indicatorSize = look.indicatorSize,
            .dotColor = tokenName(look.dotColor),
            .textColor = tokenName(look.textColor),
            .showsText = look.showsText};
}

int StatusRules::skeletonLineCount(int lines) {
    return DesignSystem::skeletonLineCount(lines);
}

qreal StatusRules::skeletonBarFraction(int index, int lines, qreal lastWidth) {
    return DesignSystem::skeletonBarFraction(index, lines, lastWidth);
}

OverflowSplitFace StatusRules::overflowSplit(int count, int visible) {
    const OverflowSplit split = DesignSystem::overflowSplit(count, visible);
    return {.buttons = split.buttons, .menu = split.menu};
}

UpdateButtonFace StatusRules::updateButton(const UpdateStatusFace& face) {
    static constexpr std::array<const char*, 2> contents{"glyph", "ring"};
    static constexpr std::array<const char*, 3> bars{"none", "determinate", "indeterminate"};
    const Model::AppUpdateStatus& status = face.value();
    const UpdateButtonLook look = updateButtonLook(status);
    // Filled by position, so the order must match UpdateButtonFace's fields; two strings swapped
    // here would still compile.
    return {updateButtonIsShown(status),
            qs(look.title),
            qs(look.tooltip),
            qs(look.accessibleName),
            qs(look.accessibleValue),
            look.offered,
            QString::fromLatin1(contents[static_cast<std::size_t>(look.content)]),
            QString::fromLatin1(bars[static_cast<std::size_t>(look.bar)]),
            look.progress.has_value(),
            look.progress.value_or(0),
            look.arcFraction};
}

qreal StatusRules::updateRingWidth(qreal size) {
    return DesignSystem::updateRingWidth(size);
}

}  // namespace OrvoUI::DesignSystem
