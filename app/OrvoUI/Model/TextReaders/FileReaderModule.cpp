/*
 * Finds the table of file readers for this process, either one handed over by the program or one
 * from a module opened on demand. readers() looks for a linked table first; otherwise it locates
 * the module beside the program, opens it once and keeps the table or the error for later calls.
 */
#include "OrvoUI/Model/TextReaders/FileReaderModule.h"

#include "Log/Log.h"
#include "Modules/Modules.h"

#include <atomic>
#include <mutex>

namespace OrvoUI::Model::FileToText {
namespace fs = std::filesystem;
namespace {

const platform::Logger& readersLog() {
    static const platform::Logger& logger = platform::appLogger("file-readers");
    return logger;
}

// Not owned: the entry must outlive every use of readers().
std::atomic<const ReaderEntry*> linkedEntry{nullptr};

}  // namespace

ReaderLoadError::ReaderLoadError(const std::string& reason)
    : platform::Error("file readers module: " + reason,
                      "The file readers could not be loaded: " + reason),
      reason_(reason) {}

namespace ReaderModule {

fs::path besideProgram(const fs::path& executable) {
    return platform::modules::besideProgram(executable, fileName);
}

const ReaderEntry& open(const fs::path& file) {
    using EntryFunction = const ReaderEntry* (*)();
    EntryFunction entry = nullptr;
    try {
        entry = reinterpret_cast<EntryFunction>(
            platform::modules::openEntry(file, readerEntrySymbol, "readers entry"));
    } catch (const platform::modules::ModuleError& error) {
        throw ReaderLoadError(error.reason());
    }
    const ReaderEntry* table = entry();
    // The version is tested before read, because a table of another version may be laid out
    // differently after that first field.
    if (!table || table->interfaceVersion != readerInterfaceVersion || !table->read) {
        throw ReaderLoadError(file.filename().string() + " was built for another version of Orvo.");
    }
    return *table;
}

}  // namespace ReaderModule

// Passing null sends readers() back to the module.
void useLinkedReaders(const ReaderEntry* entry) {
    linkedEntry.store(entry);
}

const ReaderEntry& readers() {
    // Checked on every call, so linking also takes effect after the module was opened or failed.
    if (const ReaderEntry* linked = linkedEntry.load()) return *linked;
    static std::once_flag once;
    static const ReaderEntry* opened = nullptr;
    static std::optional<ReaderLoadError> failure;
    // An exception that left call_once would keep the flag unset and the next call would try
    // again, so the load error is stored instead of thrown. Concurrent first callers wait here
    // until the outcome is known.
    std::call_once(once, [] {
        try {
            const auto executable = platform::modules::runningProgram();
            if (!executable) throw ReaderLoadError("the program's folder could not be found.");
            opened = &ReaderModule::open(ReaderModule::besideProgram(*executable));
            readersLog().info("file readers module loaded");
        } catch (const ReaderLoadError& loadError) {
            failure = loadError;
            readersLog().error("{}", platform::pub(std::string(loadError.what())));
        }
    });
    if (failure) throw *failure;
    return *opened;
}

}  // namespace OrvoUI::Model::FileToText
