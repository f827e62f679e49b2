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

    MediaError(Kind kind, std::filesystem::path path, const std::string& detail);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& detail() const { return detail_; }

  private:
    Kind kind_;
    std::filesystem::path path_;
    std::string detail_;
};

}  // namespace platform::media
