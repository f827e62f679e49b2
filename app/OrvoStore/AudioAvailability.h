#pragma once
// Whether a registered audio file is there, cannot be reached now, or is
// gone. A file is only gone when its folder could be looked into and it was
// not there: a library folder moved away or a drive unmounted while the app
// runs leaves the files intact where the drive is, and the meeting keeps
// them for when it is back.

#include <filesystem>

namespace OrvoStore {

enum class AudioAvailability {
    onDisk,
    // The library's Audio folder is not there, or the file could not be
    // looked at (a drive failing or gone, a folder that may not be read).
    unreachable,
    gone,
};

// `file` lies below `audioRoot`, the library's Audio folder.
AudioAvailability audioAvailability(const std::filesystem::path& audioRoot,
                                    const std::filesystem::path& file);

}  // namespace OrvoStore
