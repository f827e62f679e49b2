/*
 * Reduces the state of the speech models to one line of text and a tone, and maps that tone to a
 * badge's. The checks run in a fixed order and the first match returns: models in use by a
 * recording, files not yet measured, files missing, and only then the loaded state.
 */
#include "OrvoUI/Model/SpeechReadinessSummary.h"

namespace OrvoUI::Model {

SpeechReadinessSummary SpeechReadinessSummary::make(const std::optional<SpeechModelStatus>& onDisk,
                                                    const SpeechModelState& loaded,
                                                    bool pendingStart, bool recording) {
    // A recording made without its models (audio only) does not use them.
    if (recording && loaded.kind == SpeechModelState::Kind::ready)
        return {"Speech models \u00B7 in use", Tone::ready};
    // Must precede the next check, which dereferences `onDisk`. Until the files are measured, even
    // loaded models read as checking unless a recording uses them.
    if (!onDisk) return {"Speech models \u00B7 checking\u2026", Tone::idle};
    // Optional models never make the set unusable, so only `missing` counts.
    if (!onDisk->missing.empty()) return {"Speech models \u00B7 missing", Tone::problem};
    switch (loaded.kind) {
        case SpeechModelState::Kind::notLoaded:
            return {"Speech models \u00B7 load at start", Tone::idle};
        case SpeechModelState::Kind::preparing:
            // A waiting start changes the wording only here; while the models are not loaded the
            // line stays "load at start".
            if (pendingStart) return {"Loading models \u00B7 starting soon", Tone::working};
            return {"Loading speech models\u2026", Tone::working};
        case SpeechModelState::Kind::ready:
            return {"Speech models \u00B7 ready", Tone::ready};
        case SpeechModelState::Kind::unavailable:
            return {loaded.message, Tone::problem};
    }
    return {loaded.message, Tone::problem};
}

ReadinessBadge::Tone badge(SpeechReadinessSummary::Tone tone) {
    switch (tone) {
        case SpeechReadinessSummary::Tone::ready:
            return ReadinessBadge::Tone::ready;
        case SpeechReadinessSummary::Tone::working:
            return ReadinessBadge::Tone::working;
        case SpeechReadinessSummary::Tone::idle:
            return ReadinessBadge::Tone::idle;
        case SpeechReadinessSummary::Tone::problem:
            return ReadinessBadge::Tone::problem;
    }
    return ReadinessBadge::Tone::problem;
}

}  // namespace OrvoUI::Model
