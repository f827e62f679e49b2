// The web engine module's one exported symbol: the table the app reads when
// it opens the module.

#include "OrvoUI/Screens/WebEngine/WebEngineParts.h"

extern "C" __attribute__((visibility("default"))) const OrvoUI::Screens::WebEngine::Entry*
orvo_web_engine_entry() {
    return &OrvoUI::Screens::WebEngine::linkedParts();
}
