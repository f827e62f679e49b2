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

    // "cannot read audio <file name>: <reason>". `errnoValue`: the system's
    // error number behind it, 0 when there is none; the errors of a drive
    // that is gone, full or locked are said in our words to people, the
    // system's text staying in what().
    static AudioDecodeError unreadable(const std::filesystem::path& path, const std::string& reason,
                                       int errnoValue = 0);
    // "cannot convert <file name> to 16 kHz mono"
    static AudioDecodeError conversionFailed(const std::filesystem::path& path);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    // The underlying error's text (unreadable only).
    const std::string& reason() const { return reason_; }
    int errnoValue() const { return errno_; }

  private:
    AudioDecodeError(Kind kind, std::filesystem::path path, std::string reason, int errnoValue,
                     const std::string& text, std::string userText)
        : platform::Error(text, std::move(userText)),
          kind_(kind),
          path_(std::move(path)),
          reason_(std::move(reason)),
          errno_(errnoValue) {}

    Kind kind_;
    std::filesystem::path path_;
    std::string reason_;
    int errno_;
};

}  // namespace OrvoAudio
