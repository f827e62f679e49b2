/*
 * Sends hybrid to its own loader and the other mode to the sortformer loader; errors pass through.
 */
#include "OrvoCapture/DiarizerMode.h"

#include "OrvoEngine/SpeechEngine.h"

namespace OrvoCapture {

DiarizerFactory loadFactory(DiarizerMode mode, OrvoEngine::SpeechEngine& engine, bool offline) {
    if (mode == DiarizerMode::hybrid) return engine.loadHybridDiarizer(offline);
    return engine.loadSortformerDiarizer(offline);
}

}  // namespace OrvoCapture
