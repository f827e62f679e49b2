#include "Files/ZipLibrary.h"

#include "Error/Error.h"

#include <dlfcn.h>

#include <string>

namespace platform::files {

namespace {

// The library the headers describe (libzip's ABI 4, since 1.0).
constexpr const char* fileName = "libzip.so.4";

[[noreturn]] void unavailable(const std::string& why) {
    const std::string text = std::string(fileName) + " could not be used: " + why;
    throw Error(text, "Archives cannot be read: " + text);
}

template <typename Function>
void resolve(void* handle, const char* name, Function& function) {
    void* symbol = dlsym(handle, name);
    if (!symbol) unavailable(std::string("it has no function ") + name);
    function = reinterpret_cast<Function>(symbol);
}

ZipLibrary openZip() {
    // Never closed: an archive opened through it may outlive any caller.
    // RTLD_LOCAL keeps its libraries out of the program's own lookups.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        unavailable(why ? why : "unknown error");
    }
    ZipLibrary library;
    resolve(handle, "zip_discard", library.zip_discard);
    resolve(handle, "zip_error_fini", library.zip_error_fini);
    resolve(handle, "zip_error_init_with_code", library.zip_error_init_with_code);
    resolve(handle, "zip_error_strerror", library.zip_error_strerror);
    resolve(handle, "zip_fclose", library.zip_fclose);
    resolve(handle, "zip_fdopen", library.zip_fdopen);
    resolve(handle, "zip_file_get_external_attributes", library.zip_file_get_external_attributes);
    resolve(handle, "zip_fopen_index", library.zip_fopen_index);
    resolve(handle, "zip_fread", library.zip_fread);
    resolve(handle, "zip_get_name", library.zip_get_name);
    resolve(handle, "zip_get_num_entries", library.zip_get_num_entries);
    resolve(handle, "zip_name_locate", library.zip_name_locate);
    resolve(handle, "zip_open", library.zip_open);
    resolve(handle, "zip_stat_index", library.zip_stat_index);
    resolve(handle, "zip_stat_init", library.zip_stat_init);
    return library;
}

}  // namespace

const ZipLibrary& zipLibrary() {
    // A throwing initialiser leaves the static unset: the next call tries
    // again. Never destroyed, like the handle.
    static const ZipLibrary* const library = new ZipLibrary(openZip());
    return *library;
}

}  // namespace platform::files
