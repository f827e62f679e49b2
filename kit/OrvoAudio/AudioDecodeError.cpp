#include "OrvoAudio/AudioDecodeError.h"

namespace OrvoAudio {

AudioDecodeError AudioDecodeError::unreadable(const std::filesystem::path& path,
                                              const std::string& reason) {
    return AudioDecodeError(Kind::unreadable, path, reason,
                            "cannot read audio " + path.filename().string() + ": " + reason);
}

AudioDecodeError AudioDecodeError::conversionFailed(const std::filesystem::path& path) {
    return AudioDecodeError(Kind::conversionFailed, path, {},
                            "cannot convert " + path.filename().string() + " to 16 kHz mono");
}

}  // namespace OrvoAudio
