/*
 * Pairs each kind of media failure with a fixed sentence for the user and keeps the technical
 * detail apart from it.
 */
#include "Media/MediaError.h"

namespace platform::media {

namespace {

std::string userText(MediaError::Kind kind) {
    switch (kind) {
        case MediaError::Kind::notALocalFile:
            return "Only local audio files can be opened.";
        case MediaError::Kind::cannotOpen:
            return "The audio file could not be opened.";
        case MediaError::Kind::notAudio:
            return "The file is not a supported audio file.";
        case MediaError::Kind::decodeFailed:
            return "The audio file could not be decoded.";
        case MediaError::Kind::resamplerFailed:
            return "The audio could not be converted.";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "The audio file could not be read.";
}

}  // namespace

MediaError::MediaError(Kind kind, std::filesystem::path path, const std::string& detail,
                       int errnoValue)
    : Error(detail, userText(kind)),
      kind_(kind),
      path_(std::move(path)),
      detail_(detail),
      errno_(errnoValue) {}

// ENOENT arrives as -2 and gives 2; zero, positive codes and anything from -4096 down give 0.
int systemErrorNumber(int code) {
    // FFmpeg's own codes are tags far below any error number.
    return code < 0 && code > -4096 ? -code : 0;
}

}  // namespace platform::media
