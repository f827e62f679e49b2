/*
 * Builds the two decode errors, each with a technical text that names the file without its
 * directory and a separate plain sentence for the user.
 */
#include "OrvoAudio/AudioDecodeError.h"

#include "Files/Files.h"

namespace OrvoAudio {

AudioDecodeError AudioDecodeError::unreadable(const std::filesystem::path& path,
                                              const std::string& reason, int errnoValue) {
    // Without a known wording the user text stays general; `reason` appears only in the technical
    // text.
    const auto known = platform::files::failureReason(errnoValue);
    return AudioDecodeError(Kind::unreadable, path, reason, errnoValue,
                            "cannot read audio " + path.filename().string() + ": " + reason,
                            known ? "The audio file could not be read: " + *known + "."
                                  : "The audio file could not be read.");
}

// Carries no cause: the reason is empty and the error number 0.
AudioDecodeError AudioDecodeError::conversionFailed(const std::filesystem::path& path) {
    return AudioDecodeError(Kind::conversionFailed, path, {}, 0,
                            "cannot convert " + path.filename().string() + " to 16 kHz mono",
                            "The audio could not be converted.");
}

}  // namespace OrvoAudio
