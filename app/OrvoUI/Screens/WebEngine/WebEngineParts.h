#pragma once
// The web engine parts' table, which the web engine module exports and the
// programs that link the engine hand over themselves.

#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"

namespace OrvoUI::Screens::WebEngine {

const Entry& linkedParts();

// The Mermaid renderer's library scheme; once, before the first profile.
void registerMermaidScheme();

}  // namespace OrvoUI::Screens::WebEngine
