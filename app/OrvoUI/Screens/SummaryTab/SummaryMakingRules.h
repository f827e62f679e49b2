#pragma once
// The rules of making and weighing a meeting's summaries, apart from any
// view: whether the generation composer may send and its counter, what the
// empty card says while the meeting waits for its transcript, the versions
// menu's face and entries, and the comparison card's title and counts.
// Counts are of characters as people count them.

#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryDiff.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/TranscriptProgress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens::SummaryMakingRules {

// The model's own check of an instruction (at most 2,000 characters, no
// NUL) and AI on for the meeting, so the view never offers what the model
// refuses.
bool canGenerate(std::string_view instruction, bool allowed);
// "125 / 2,000": the count as typed, past the limit too.
std::string instructionCounter(std::string_view instruction);

// What the empty card says, AI on or off, of a meeting that has no lines
// and waits for its transcript (`fraction` of it made, as AppModel's
// transcriptProgress tells; its audio lost as `loss`, each track as
// `eachTrack` tells, see Model::transcriptLossBody): it names what the
// Transcript tab names, and offers nothing that needs a transcript yet.
// The detail is "" while the transcript is being made.
struct TranscriptWait {
    std::string title{};
    std::string detail{};

    bool operator==(const TranscriptWait&) const = default;
};
TranscriptWait transcriptWait(double fraction, Model::AudioLoss loss, std::string_view eachTrack);

// Index 0 is the overview; any other is the document.
Model::SummaryViewMode modeForIndex(int index);
int indexForMode(Model::SummaryViewMode mode);

// The number of the first version marked current; none when none is.
std::optional<std::int64_t> currentVersion(const std::vector<Model::SummaryVersion>& versions);
// The version the menu's face names: the current one, else the first
// (the newest, as the store lists them); none without versions.
std::optional<Model::SummaryVersion> faceVersion(
    const std::vector<Model::SummaryVersion>& versions);

struct VersionEntry {
    std::int64_t number = 0;
    std::string title{};
    // The current version is a disabled, checked item; every other one a
    // submenu offering compare and restore.
    bool current = false;

    bool operator==(const VersionEntry&) const = default;
};
// One per version, in the store's order.
std::vector<VersionEntry> versionEntries(const std::vector<Model::SummaryVersion>& versions);

// "Version 2 → version 5", or "Version 2 → current" while no version is
// marked current.
std::string compareTitle(std::int64_t compared, std::optional<std::int64_t> current);
// "No changes", else the parts that apply of "+1 added", "−2 removed" and
// "4 unchanged", joined by " · ".
std::string compareCounts(const Model::SummaryDiff& diff);

}  // namespace OrvoUI::Screens::SummaryMakingRules
