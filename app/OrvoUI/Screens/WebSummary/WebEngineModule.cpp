#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"

#include "Log/Log.h"
#include "Modules/Modules.h"

#include <atomic>
#include <optional>
#include <utility>

namespace OrvoUI::Screens::WebEngine {
namespace {

// Constant-initialized, so a static initializer in another source file can store into it before
// main without this value being reset later.
std::atomic<const Entry*> linkedEntry{nullptr};
// This and `openFailure` both unset means that opening has not been tried.
const Entry* openedEntry = nullptr;
std::optional<QString> openFailure;

// Where the engine could not be loaded: every request fails, saying why.
class EngineUnavailable final : public MermaidRenderer {
  public:
    EngineUnavailable(OrvoRuntime::MainExecutor& executor, QString why)
        : executor_(executor), why_(std::move(why)) {}

    void render(const std::string&, bool, Output output) override {
        // The task holds copies of the output and the reason, not `this`, so it still works if the
        // renderer is gone by then.
        executor_.post([output = std::move(output), why = why_] {
            output(MermaidRenderOutput::failure(why));
        });
    }

  private:
    OrvoRuntime::MainExecutor& executor_;
    QString why_;
};

const Entry& open() {
    const auto executable = platform::modules::runningProgram();
    if (!executable)
        throw platform::modules::ModuleError("the program's folder could not be found.");
    const auto file = platform::modules::besideProgram(*executable, fileName);
    using EntryFunction = const Entry* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(
        platform::modules::openEntry(file, entrySymbol, "web engine entry"));
    const Entry* table = entry();
    // The version is compared before the later fields are read, because a table of another version
    // may be laid out differently or be shorter.
    if (!table || table->interfaceVersion != interfaceVersion || !table->lockDown ||
        !table->release || !table->registerSchemes || !table->initializeBeforeApplication ||
        !table->makeMermaidRenderer) {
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
    // After a failure this returns null without another attempt; after a success it returns the
    // kept table.
    if (openedEntry || openFailure) return openedEntry;
    try {
        openedEntry = &open();
        // Reached once at most, since the table is already stored. A linked table returns earlier,
        // so its program registers the schemes itself.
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

MermaidRendererFactory mermaidRendererFactory(OrvoRuntime::MainExecutor& executor) {
    // The engine is looked up when a renderer is made, not when the factory is. The executor is
    // held by reference and must outlive the factory.
    return [&executor]() -> std::shared_ptr<MermaidRenderer> {
        if (const Entry* engine = parts()) return engine->makeMermaidRenderer(executor);
        return std::make_shared<EngineUnavailable>(executor, failure());
    };
}

}  // namespace OrvoUI::Screens::WebEngine
