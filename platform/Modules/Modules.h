#pragma once
// The program's own modules: shared objects in the app folder's private
// library folder ("../lib" from the program's folder, wherever the folder
// was moved), each opened once, when first needed, for the life of the
// process, and read through its one exported entry.

#include "Error/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform::modules {

// Why a module could not be opened, in words that finish the sentence
// "… could not be loaded: ".
class ModuleError : public Error {
  public:
    explicit ModuleError(const std::string& reason) : Error(reason), reason_(reason) {}

    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// The place of the module `fileName` for a program at `executable`.
std::filesystem::path besideProgram(const std::filesystem::path& executable,
                                    const std::string& fileName);
// The running program (/proc/self/exe); none when the link cannot be read.
std::optional<std::filesystem::path> runningProgram();

// Opens the module at `file` and finds its entry function `symbol`, for the
// caller to call as what it is. The handle is never closed: what the entry
// returns runs the module's code until the process ends. RTLD_LOCAL
// keeps the libraries the module holds out of the program's own symbol
// lookups. Throws ModuleError: no file, not a loadable library (the
// loader's own words), or no such entry ("<file name> has no <entryName>.").
void* openEntry(const std::filesystem::path& file, const char* symbol,
                const std::string& entryName);

// A library of the system's opened on first use rather than linked, by its
// file name (found as the loader finds a linked one), with RTLD_LOCAL so
// that the libraries it holds stay out of the program's own symbol
// lookups. The handle is never closed: what the caller made through it may
// run the library's code until the process ends.
class SystemLibrary {
  public:
    // Throws ModuleError with the loader's own words.
    explicit SystemLibrary(const char* fileName);

    // Sets `function` to the library's function `name`; throws ModuleError
    // ("it has no function <name>") when there is none.
    template <typename Function>
    void resolve(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(symbol(name));
    }

  private:
    void* symbol(const char* name) const;

    void* handle_;
};

// The process's one `Table` of a system library's functions, made by
// `open` on the first call; an opening that throws is tried again by the
// next call. Never destroyed, like the library's handle.
template <typename Table, Table (*open)()>
const Table& openedOnce() {
    static const Table* const table = new Table(open());
    return *table;
}

}  // namespace platform::modules
