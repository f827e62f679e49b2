#pragma once
// Why an audio file could not be turned into 16 kHz mono samples.

#include "Error/Error.h"

#include <filesystem>
#include <string>

namespace OrvoAudio {

class AudioDecodeError : public platform::Error {
  public:
    enum class Kind {
        unreadable,        // the file cannot be opened or read
        conversionFailed,  // the audio cannot be brought to 16 kHz mono
    };

    // "cannot read audio <file name>: <reason>"
    static AudioDecodeError unreadable(const std::filesystem::path& path,
                                       const std::string& reason);
    // "cannot convert <file name> to 16 kHz mono"
    static AudioDecodeError conversionFailed(const std::filesystem::path& path);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    // The underlying error's text (unreadable only).
    const std::string& reason() const { return reason_; }

  private:
    AudioDecodeError(Kind kind, std::filesystem::path path, std::string reason,
                     const std::string& text)
        : platform::Error(text), kind_(kind), path_(std::move(path)), reason_(std::move(reason)) {}

    Kind kind_;
    std::filesystem::path path_;
    std::string reason_;
};

}  // namespace OrvoAudio
