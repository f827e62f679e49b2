/*
 * Wraps the program's library opener so that its ModuleErrors leave as MediaErrors of the caller's
 * kind, naming the library file.
 */
#include "Media/OpenedLibrary.h"

#include <string>

namespace platform::media {

namespace {

// A function of its own because library_ is built in the member initializer list, before the
// constructor's body could catch anything. The error's path stays empty, as no audio file is
// involved.
modules::SystemLibrary open(const char* fileName, MediaError::Kind kind) {
    try {
        return modules::SystemLibrary(fileName);
    } catch (const modules::ModuleError& error) {
        throw MediaError(kind, {},
                         std::string(fileName) + " could not be opened: " + error.reason());
    }
}

}  // namespace

OpenedLibrary::OpenedLibrary(const char* fileName, MediaError::Kind kind)
    : library_(open(fileName, kind)), fileName_(fileName), kind_(kind) {}

void* OpenedLibrary::symbol(const char* name) const {
    void* found = nullptr;
    try {
        library_.resolve(name, found);
    } catch (const modules::ModuleError&) {
        throw MediaError(kind_, {}, std::string(fileName_) + " has no function " + name);
    }
    return found;
}

}  // namespace platform::media
