#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"

#include "Log/Log.h"
#include "Modules/Modules.h"

#include <atomic>
#include <optional>

namespace OrvoUI::Screens::WebEngine {
namespace {

std::atomic<const Entry*> linkedEntry{nullptr};
const Entry* openedEntry = nullptr;
std::optional<QString> openFailure;

const Entry& open() {
    const auto executable = platform::modules::runningProgram();
    if (!executable)
        throw platform::modules::ModuleError("the program's folder could not be found.");
    const auto file = platform::modules::besideProgram(*executable, fileName);
    using EntryFunction = const Entry* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(
        platform::modules::openEntry(file, entrySymbol, "web engine entry"));
    const Entry* table = entry();
    if (!table || table->interfaceVersion != interfaceVersion || !table->lockDown ||
        !table->release || !table->registerSchemes || !table->initializeBeforeApplication) {
        throw platform::modules::ModuleError(file.filename().string() +
                                             " was built for another version of Orvo.");
    }
    return *table;
}

}  // namespace

void useLinkedWebEngine(const Entry* entry) {
    linkedEntry.store(entry);
}

const Entry* parts() {
    if (const Entry* linked = linkedEntry.load()) return linked;
    if (openedEntry || openFailure) return openedEntry;
    try {
        openedEntry = &open();
        openedEntry->registerSchemes();
        platform::appLogger("web").info("web engine module loaded");
    } catch (const platform::modules::ModuleError& error) {
        openFailure = QString::fromStdString(error.reason());
        platform::appLogger("web").error("the web engine module could not be loaded: {}",
                                         platform::pub(error.reason()));
    }
    return openedEntry;
}

QString failure() {
    return openFailure ? QStringLiteral("The web engine could not be loaded: ") + *openFailure
                       : QString();
}

}  // namespace OrvoUI::Screens::WebEngine
