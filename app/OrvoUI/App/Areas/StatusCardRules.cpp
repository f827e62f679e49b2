/*
 * Turns plain readiness, update and usage values into the texts, tones and numbers the status card
 * shows. The functions keep no state between calls, and the two texts that depend on the time take
 * it as `now`. UsageMeter::make works out the meter's figures once, and fillWidth later scales the
 * stored fraction to whatever bar width the view has.
 */
#include "OrvoUI/App/Areas/StatusCardRules.h"

#include "OrvoUI/Model/CountFormat.h"

#include <algorithm>

namespace OrvoUI::App {

namespace {

using Model::AppUpdateStatus;
using Model::SpeechReadinessSummary;
using Tone = SpeechReadinessSummary::Tone;

// The bar never draws a sliver too thin to see while tokens remain.
constexpr double minimumFillWidth = 4;
// The test against this in UsageMeter::make is strict: 100 left of 1000 gives 0.1 and stays
// accent, 99 gives 0.099 and turns warn.
constexpr double warnBelow = 0.1;

}  // namespace

SpeechReadinessSummary cardReadiness(const ReadinessInputs& inputs) {
    if (inputs.sampleStore && !inputs.enforcesModelReadiness) {
        // An empty onDisk means not measured yet, and it has to be ruled out first because the
        // next line dereferences it.
        if (!inputs.onDisk) return {"Speech model · checking…", Tone::idle};
        return {inputs.onDisk->label(), inputs.onDisk->isReady() ? Tone::ready : Tone::problem};
    }
    return SpeechReadinessSummary::make(inputs.onDisk, inputs.loaded, inputs.pendingStart,
                                        inputs.recording);
}

std::string modelStatusHelp(const std::optional<Model::SpeechModelStatus>& onDisk) {
    if (!onDisk) return {};
    return onDisk->missing.empty() ? "The local speech models are on this computer"
                                   : "Some speech files are missing";
}

std::string modelStatusSize(const std::optional<Model::SpeechModelStatus>& onDisk) {
    // The empty check comes first so that the other two never dereference a missing status. A size
    // of zero or below also gives no text.
    if (!onDisk || !onDisk->missing.empty() || onDisk->bytesOnDisk < 1) return {};
    return Model::CountFormat::bytes(onDisk->bytesOnDisk);
}

bool updateOffered(const AppUpdateStatus& status,
                   const std::optional<std::string>& installBlockedReason) {
    switch (status.kind) {
        case AppUpdateStatus::Kind::available:
        case AppUpdateStatus::Kind::updating:
        case AppUpdateStatus::Kind::installing:
            // The optional is tested, not its string, so a reason that is present but empty still
            // withholds the button.
            return !installBlockedReason;
        default:
            return false;
    }
}

// Two counts feed the meter: the bar, `remaining` and the help text come from the week's
// remainder, the "left" text and its danger flag from availableTokens. With 0 available and 400 of
// 1000 left this week, the bar is at 0.4 but drawn in danger. A limit of zero or less skips the
// division and gives 0.0, which is warn while tokens are still available.
UsageMeter UsageMeter::make(const Model::AccountUsage& usage) {
    UsageMeter meter;
    // 1 − the used fraction, worked out from the remainder so that exactly a
    // tenth left is a tenth and not a hair below it.
    meter.remainingFraction = usage.weeklyLimit > 0
                                  ? std::clamp(static_cast<double>(usage.weeklyRemaining()) /
                                                   static_cast<double>(usage.weeklyLimit),
                                               0.0, 1.0)
                                  : 0.0;
    meter.remaining = usage.weeklyRemaining();
    meter.leftText = Model::CountFormat::compact(usage.availableTokens) + " left";
    meter.leftDanger = usage.availableTokens < 1;
    meter.fill = meter.leftDanger                      ? Tone::danger
                 : meter.remainingFraction < warnBelow ? Tone::warn
                                                       : Tone::accent;
    meter.help = std::to_string(meter.remaining) + " of " + std::to_string(usage.weeklyLimit) +
                 " tokens left this week";
    return meter;
}

double UsageMeter::fillWidth(double barWidth) const {
    // Negated so that a NaN fraction also returns 0. On a 200-wide bar, 0.4 gives 80, while 0.01
    // gives 2 and is raised to 4.
    if (!(remainingFraction > 0)) return 0;
    return std::max(remainingFraction * barWidth, minimumFillWidth);
}

std::string usageResetLine(const Model::AccountUsage& usage, double now) {
    return "Weekly tokens reset in " + Model::CountFormat::timeUntil(usage.weeklyResetsAt, now);
}

std::string usageAccessibleValue(const Model::AccountUsage& usage, double now) {
    return std::to_string(usage.availableTokens) + " tokens, " +
           std::to_string(usage.weeklyRemaining()) + " of " + std::to_string(usage.weeklyLimit) +
           " this week, resets in " + Model::CountFormat::timeUntil(usage.weeklyResetsAt, now);
}

}  // namespace OrvoUI::App
