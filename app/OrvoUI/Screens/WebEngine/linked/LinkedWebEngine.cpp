// Hands this program's own web engine parts over before main runs, so that
// a web summary view never opens the web engine module.

#include "OrvoUI/Screens/WebEngine/WebEngineParts.h"

namespace {

[[maybe_unused]] const bool linked = [] {
    OrvoUI::Screens::WebEngine::useLinkedWebEngine(&OrvoUI::Screens::WebEngine::linkedParts());
    return true;
}();

}  // namespace
