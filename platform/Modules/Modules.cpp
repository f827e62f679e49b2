/*
 * Finds shared objects and the functions in them, turning loader failures into ModuleError. A
 * module's path is worked out from the program's own, then openEntry loads it and returns its
 * entry; SystemLibrary keeps its handle for repeated look-ups by name. Both load through
 * openHandle.
 */
#include "Modules/Modules.h"

#include <dlfcn.h>

#include <system_error>

namespace platform::modules {
namespace fs = std::filesystem;

fs::path besideProgram(const fs::path& executable, const std::string& fileName) {
    // Pure path arithmetic without disk access: /a/bin/app and x.so give /a/lib/x.so.
    return executable.parent_path().parent_path() / "lib" / fileName;
}

std::optional<fs::path> runningProgram() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable;
}

namespace {

// A path or a file name, as the loader takes it; throws ModuleError with
// the loader's own words.
void* openHandle(const char* file) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read and may return null, so it is called once and
        // tested before a string is built.
        const char* why = dlerror();
        throw ModuleError(why ? std::string(why) : "the library could not be opened.");
    }
    return handle;
}

}  // namespace

void* openEntry(const fs::path& file, const char* symbol, const std::string& entryName) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        throw ModuleError("the file " + file.string() + " is missing.");
    }
    void* entry = dlsym(openHandle(file.c_str()), symbol);
    if (!entry) throw ModuleError(file.filename().string() + " has no " + entryName + ".");
    return entry;
}

SystemLibrary::SystemLibrary(const char* fileName) : handle_(openHandle(fileName)) {}

void* SystemLibrary::symbol(const char* name) const {
    void* found = dlsym(handle_, name);
    if (!found) throw ModuleError(std::string("it has no function ") + name);
    return found;
}

}  // namespace platform::modules
