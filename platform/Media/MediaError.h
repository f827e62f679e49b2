#pragma once
// The error of the media layer: a file that is not a readable local audio
// file, a decode that fails, or a resampler that cannot be set up.

#include "Error/Error.h"

#include <filesystem>
#include <string>

namespace platform::media {

class MediaError : public Error {
  public:
    enum class Kind {
        notALocalFile,  // a URL or other non-path location
        cannotOpen,     // missing, unreadable, a folder, ...
        notAudio,       // no known audio container, or no audio stream in it
        decodeFailed,
        resamplerFailed,
    };

    // `errnoValue`: the system's error number behind the failure (the
    // file's drive gone, a read refused), 0 when it had none.
    MediaError(Kind kind, std::filesystem::path path, const std::string& detail,
               int errnoValue = 0);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& detail() const { return detail_; }
    int errnoValue() const { return errno_; }

  private:
    Kind kind_;
    std::filesystem::path path_;
    std::string detail_;
    int errno_;
};

// The system's error number of an FFmpeg error code, which for system
// errors is the negated number; 0 for FFmpeg's own codes.
int systemErrorNumber(int code);

}  // namespace platform::media
