// The engine module's one exported symbol: the table the app reads when it
// opens the module.

#include "OrvoEngine/Module/LibtorchEngine.h"

namespace {

std::shared_ptr<OrvoEngine::SpeechEngine> makeLibtorchEngine() {
    return std::make_shared<OrvoEngine::LibtorchEngine>();
}

const OrvoEngine::EngineEntry entryTable{OrvoEngine::engineInterfaceVersion, &makeLibtorchEngine};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OrvoEngine::EngineEntry*
orvo_engine_entry() {
    return &entryTable;
}
