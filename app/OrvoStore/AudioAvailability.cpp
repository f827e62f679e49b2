#include "OrvoStore/AudioAvailability.h"

#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace OrvoStore {

AudioAvailability audioAvailability(const fs::path& audioRoot, const fs::path& file) {
    std::error_code looked;
    if (fs::exists(file, looked)) return AudioAvailability::onDisk;
    // Not found is no error to std::filesystem; a path through something
    // that is not a folder is not there either.
    if (looked && looked.value() != ENOENT && looked.value() != ENOTDIR)
        return AudioAvailability::unreachable;
    std::error_code rootError;
    if (!fs::is_directory(audioRoot, rootError)) return AudioAvailability::unreachable;
    return AudioAvailability::gone;
}

}  // namespace OrvoStore
