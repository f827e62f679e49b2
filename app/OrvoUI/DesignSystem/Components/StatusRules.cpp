#include "OrvoUI/DesignSystem/Components/StatusRules.h"

#include "OrvoUI/DesignSystem/Components/StatusViewRules.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonRules.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace OrvoUI::DesignSystem {

namespace {

using Kind = Model::AppUpdateStatus::Kind;
using Model::InstallPhase;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString tokenName(Token token) {
    return qs(platform::rawValue(token));
}

// The names in each enumeration's order.
constexpr std::array<std::string_view, 4> toneNames{"ready", "working", "idle", "problem"};
constexpr std::array<std::string_view, 8> kindNames{"notChecked", "checking",        "upToDate",
                                                    "available",  "needsNewerMacOS", "updating",
                                                    "installing", "failed"};
constexpr std::array<std::string_view, 3> phaseNames{"downloading", "extracting", "installing"};

template <class E, std::size_t N>
E named(const std::array<std::string_view, N>& names, const QVariant& value) {
    const std::string text = value.toString().toStdString();
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return static_cast<E>(0);
}

StatusPill::Phase phaseOf(const QString& phase) {
    return platform::fromRawValue<StatusPill::Phase>(phase.toStdString())
        .value_or(StatusPill::Phase::starting);
}

}  // namespace

QVariantMap StatusRules::statusPill(const QString& phase, const QString& time) {
    static constexpr std::array<const char*, 3> indicators{"spinner", "liveDot", "pauseIcon"};
    const StatusPillLook look = statusPillLook(phaseOf(phase), time.toStdString());
    return {
        {"indicator", QString::fromLatin1(indicators[static_cast<std::size_t>(look.indicator)])},
        {"indicatorSize", look.indicatorSize},
        {"text", qs(look.text)},
        {"timeFace", look.timeFace},
        {"fg", tokenName(look.fg)},
        {"bg", tokenName(look.bg)},
        {"tooltip", qs(look.tooltip)},
        {"accessibleName", qs(look.accessibleName)},
        {"accessibleValue", qs(look.accessibleValue)}};
}

bool StatusRules::statusPillDotBlinks(const QString& phase, bool animated, bool motionAllowed) {
    return DesignSystem::statusPillDotBlinks(phaseOf(phase), animated, motionAllowed);
}

QVariantMap StatusRules::readinessBadge(const QString& tone, bool compact) {
    const ReadinessBadgeLook look =
        readinessBadgeLook(named<ReadinessTone>(toneNames, tone), compact);
    return {{"spinner", look.spinner},
            {"indicatorSize", look.indicatorSize},
            {"dotColor", tokenName(look.dotColor)},
            {"textColor", tokenName(look.textColor)},
            {"showsText", look.showsText}};
}

int StatusRules::skeletonLineCount(int lines) {
    return DesignSystem::skeletonLineCount(lines);
}

qreal StatusRules::skeletonBarFraction(int index, int lines, qreal lastWidth) {
    return DesignSystem::skeletonBarFraction(index, lines, lastWidth);
}

QVariantMap StatusRules::overflowSplit(int count, int visible) {
    const OverflowSplit split = DesignSystem::overflowSplit(count, visible);
    return {{"buttons", split.buttons}, {"menu", split.menu}};
}

QVariantMap StatusRules::updateButton(const QVariantMap& object) {
    static constexpr std::array<const char*, 2> contents{"glyph", "ring"};
    static constexpr std::array<const char*, 3> bars{"none", "determinate", "indeterminate"};
    const Model::AppUpdateStatus status = updateStatusFrom(object);
    const UpdateButtonLook look = updateButtonLook(status);
    return {{"shown", updateButtonIsShown(status)},
            {"title", qs(look.title)},
            {"tooltip", qs(look.tooltip)},
            {"accessibleName", qs(look.accessibleName)},
            {"accessibleValue", qs(look.accessibleValue)},
            {"offered", look.offered},
            {"content", QString::fromLatin1(contents[static_cast<std::size_t>(look.content)])},
            {"bar", QString::fromLatin1(bars[static_cast<std::size_t>(look.bar)])},
            {"hasProgress", look.progress.has_value()},
            {"progress", look.progress.value_or(0)},
            {"arcFraction", look.arcFraction}};
}

qreal StatusRules::updateRingWidth(qreal size) {
    return DesignSystem::updateRingWidth(size);
}

QVariantMap StatusRules::updateStatusObject(const Model::AppUpdateStatus& status) {
    return {
        {"kind", qs(kindNames[static_cast<std::size_t>(status.kind)])},
        {"version", qs(status.version)},
        {"build", static_cast<qlonglong>(status.build)},
        {"minimumSystem", qs(status.minimumSystem)},
        {"phase", qs(phaseNames[static_cast<std::size_t>(status.phase)])},
        {"progress", status.progress ? QVariant(*status.progress) : QVariant::fromValue(nullptr)},
        {"message", qs(status.message)}};
}

Model::AppUpdateStatus StatusRules::updateStatusFrom(const QVariantMap& object) {
    Model::AppUpdateStatus status;
    status.kind = named<Kind>(kindNames, object.value("kind"));
    status.version = object.value("version").toString().toStdString();
    status.build = object.value("build").toLongLong();
    status.minimumSystem = object.value("minimumSystem").toString().toStdString();
    status.phase = named<InstallPhase>(phaseNames, object.value("phase"));
    const QVariant progress = object.value("progress");
    if (progress.isValid() && !progress.isNull()) {
        bool number = false;
        const double value = progress.toDouble(&number);
        if (number) status.progress = value;
    }
    status.message = object.value("message").toString().toStdString();
    return status;
}

}  // namespace OrvoUI::DesignSystem
