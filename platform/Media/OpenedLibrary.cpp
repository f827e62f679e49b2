#include "Media/OpenedLibrary.h"

#include <dlfcn.h>

namespace platform::media {

void* openLibrary(const char* fileName, MediaError::Kind kind) {
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw MediaError(
            kind, {},
            std::string(fileName) + " could not be opened: " + (why ? why : "unknown error"));
    }
    return handle;
}

void* librarySymbol(void* handle, const char* fileName, const char* name, MediaError::Kind kind) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw MediaError(kind, {}, std::string(fileName) + " has no function " + name);
    return symbol;
}

}  // namespace platform::media
