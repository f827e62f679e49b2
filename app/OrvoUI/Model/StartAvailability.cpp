#include "OrvoUI/Model/StartAvailability.h"

namespace OrvoUI::Model {

StartAvailability StartAvailability::evaluate(const SpeechModelState& speech, bool sample) {
    if (sample) return now();
    switch (speech.kind) {
        case SpeechModelState::Kind::notLoaded:
        case SpeechModelState::Kind::preparing:
            return whenReady("Loading speech models\u2026");
        case SpeechModelState::Kind::ready:
            return now();
        case SpeechModelState::Kind::unavailable:
            // Without its models a recording keeps its audio, and the
            // transcript is made once they are installed.
            return now();
    }
    return blocked(speech.message);
}

}  // namespace OrvoUI::Model
