#pragma once
// The readers of pictures, PDF, documents and tables stand on large
// libraries (PDF rendering, text recognition, HEIF and its codecs) that
// nothing else in the app needs. They live in a module of their own, the
// file readers module, which the app opens the first time a file needs one
// of them, so that starting the app does not load those libraries. It lies
// beside the engine module, in "../lib" from the program. Programs that link
// the readers themselves (tests, benchmarks, fuzzers) hand them over with
// useLinkedReaders and never open the module.

#include "Error/Error.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <filesystem>
#include <optional>
#include <string>

namespace OrvoUI::Model::FileToText {

enum class ReaderKind { image, pdf, document, table };

// What a reader gave: a reading, or the refusal it threw; `failed` when it
// gave up some other way. Nothing is thrown across the module's edge.
struct ReaderOutcome {
    std::optional<Reading> reading;
    std::optional<Refusal> refusal;
    bool failed = false;
};

// The module's one exported symbol returns this table. The version changes
// with every change of the types above, so that a module of another build
// is refused rather than called.
struct ReaderEntry {
    int interfaceVersion;
    ReaderOutcome (*read)(ReaderKind kind, const std::filesystem::path& path,
                          const std::string& name, const std::string& extension);
};

inline constexpr int readerInterfaceVersion = 1;
inline constexpr const char* readerEntrySymbol = "orvo_file_readers_entry";

// The module could not be found, opened or understood.
class ReaderLoadError : public platform::Error {
  public:
    explicit ReaderLoadError(const std::string& reason);

    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

namespace ReaderModule {

inline constexpr const char* fileName = "orvo-file-readers.so";

// The module's place for a program at `executable`: its folder's "../lib".
std::filesystem::path besideProgram(const std::filesystem::path& executable);

// Opens the module at `file` and returns its table. Throws ReaderLoadError
// naming what went wrong: no file, not a loadable library (the loader's own
// words), no entry symbol, or another interface version.
const ReaderEntry& open(const std::filesystem::path& file);

}  // namespace ReaderModule

// Makes `entry` this process's readers in place of the module.
void useLinkedReaders(const ReaderEntry* entry);

// This process's readers: the linked ones, or the running program's module,
// opened on the first call. A module that failed is not tried again: every
// later call throws the same error.
const ReaderEntry& readers();

}  // namespace OrvoUI::Model::FileToText
