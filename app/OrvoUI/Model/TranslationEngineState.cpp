/*
 * Maps each state kind to the line of text and the badge tone shown for it; neither method reads
 * the download progress.
 */
#include "OrvoUI/Model/TranslationEngineState.h"

namespace OrvoUI::Model {

std::string TranslationEngineState::label() const {
    switch (kind) {
        case Kind::notLoaded:
            return "Translation loads when needed";
        case Kind::loading:
            return "Loading translation model\u2026";
        case Kind::ready:
            return "Translation ready";
        case Kind::needsDownload:
            return "Translation model not downloaded";
        case Kind::downloading:
            return "Downloading translation model\u2026";
        // These two kinds bring their own wording, so a state built with an empty message gives an
        // empty label.
        case Kind::unavailable:
        case Kind::failed:
            return message;
    }
    // Each enumerator returns above, so this is reached only when the kind holds a value outside
    // the enumeration; badgeTone() ends in the same way.
    return message;
}

ReadinessBadge::Tone TranslationEngineState::badgeTone() const {
    switch (kind) {
        case Kind::notLoaded:
        case Kind::needsDownload:
            return ReadinessBadge::Tone::idle;
        case Kind::loading:
        case Kind::downloading:
            return ReadinessBadge::Tone::working;
        case Kind::ready:
            return ReadinessBadge::Tone::ready;
        case Kind::unavailable:
        case Kind::failed:
            return ReadinessBadge::Tone::problem;
    }
    return ReadinessBadge::Tone::problem;
}

}  // namespace OrvoUI::Model
