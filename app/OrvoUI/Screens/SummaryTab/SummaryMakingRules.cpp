/*
 * Turns plain model values into what the summary view shows: wording, indexes and menu entries.
 * The functions keep no state of their own and leave shared checks and phrases to the model. The
 * version functions read the same list and the same isCurrent marks, so the number, the face and
 * the entries agree on the current version as long as at most one is marked.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryMakingRules.h"

#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerRules.h"

namespace OrvoUI::Screens::SummaryMakingRules {

bool canGenerate(std::string_view instruction, bool allowed) {
    return allowed && Model::SummaryDocument::instructionIsValid(instruction);
}

std::string instructionCounter(std::string_view instruction) {
    // Both composers count and write their limit alike.
    return rewriteCounter(instruction);
}

TranscriptWait transcriptWait(double fraction, Model::AudioLoss loss, std::string_view eachTrack) {
    // Loss is tested before progress, so lost audio is reported even when fraction is above 0.
    if (loss != Model::AudioLoss::none)
        return {std::string(Model::transcriptLostTitle),
                Model::transcriptLossBody(loss, eachTrack)};
    if (fraction > 0) return {Model::transcriptProgressText(fraction), {}};
    return {std::string(Model::transcriptPendingTitle), std::string(Model::transcriptPendingBody)};
}

// An index of -1 or 2 also gives document, so only 0 and 1 survive a round trip through
// indexForMode().
Model::SummaryViewMode modeForIndex(int index) {
    return index == 0 ? Model::SummaryViewMode::overview : Model::SummaryViewMode::document;
}

int indexForMode(Model::SummaryViewMode mode) {
    return mode == Model::SummaryViewMode::document ? 1 : 0;
}

std::optional<std::int64_t> currentVersion(const std::vector<Model::SummaryVersion>& versions) {
    for (const Model::SummaryVersion& version : versions) {
        if (version.isCurrent) return version.number;
    }
    return std::nullopt;
}

std::optional<Model::SummaryVersion> faceVersion(
    const std::vector<Model::SummaryVersion>& versions) {
    for (const Model::SummaryVersion& version : versions) {
        if (version.isCurrent) return version;
    }
    // This must come before front(), which is undefined on an empty vector.
    if (versions.empty()) return std::nullopt;
    return versions.front();
}

std::vector<VersionEntry> versionEntries(const std::vector<Model::SummaryVersion>& versions) {
    std::vector<VersionEntry> entries;
    entries.reserve(versions.size());
    for (const Model::SummaryVersion& version : versions) {
        entries.push_back({version.number,
                           version.isCurrent ? version.label + " \u00B7 current" : version.label,
                           version.isCurrent});
    }
    return entries;
}

std::string compareTitle(std::int64_t compared, std::optional<std::int64_t> current) {
    return "Version " + std::to_string(compared) + " \u2192 " +
           (current ? "version " + std::to_string(*current) : std::string("current"));
}

std::string compareCounts(const Model::SummaryDiff& diff) {
    if (diff.isEmpty()) return "No changes";
    std::string counts;
    // Each part brings its own trailing separator, since the unchanged count follows in any case:
    // 1 added, 0 removed and 4 unchanged give "+1 added · 4 unchanged".
    if (!diff.added.empty()) counts += "+" + std::to_string(diff.added.size()) + " added \u00B7 ";
    if (!diff.removed.empty()) {
        counts += "\u2212" + std::to_string(diff.removed.size()) + " removed \u00B7 ";
    }
    return counts + std::to_string(diff.unchanged) + " unchanged";
}

}  // namespace OrvoUI::Screens::SummaryMakingRules
