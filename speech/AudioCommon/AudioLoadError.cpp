/*
 * Builds the errors for audio that cannot be loaded, converted or streamed. The factories join a
 * fixed sentence with what the caller passed and also store the bare values, so a handler need not
 * parse the text. They return the error by value and leave throwing it to the caller.
 */
#include "AudioCommon/AudioLoadError.h"

namespace AudioCommon {

AudioLoadError AudioLoadError::unsupportedFormat(const std::string& detail) {
    return AudioLoadError(Kind::unsupportedFormat, "Unsupported audio format: " + detail, detail);
}

// Requesting channels 0 and 3 of a two-channel file gives "Invalid audio channel selection [0, 3];
// file has 2 channel(s)", and an empty request prints as []. The list must be complete before
// requested is moved into the error.
AudioLoadError AudioLoadError::invalidChannelSelection(std::vector<std::int64_t> requested,
                                                       std::int64_t availableChannelCount) {
    std::string list = "[";
    for (std::size_t i = 0; i < requested.size(); ++i) {
        if (i) list += ", ";
        list += std::to_string(requested[i]);
    }
    list += "]";
    return AudioLoadError(Kind::invalidChannelSelection,
                          "Invalid audio channel selection " + list + "; file has " +
                              std::to_string(availableChannelCount) + " channel(s)",
                          {}, std::move(requested), availableChannelCount);
}

AudioLoadError AudioLoadError::invalidStreamConfiguration(const std::string& detail) {
    return AudioLoadError(Kind::invalidStreamConfiguration,
                          "Invalid audio stream configuration: " + detail, detail);
}

AudioLoadError AudioLoadError::conversionFailed(const std::string& detail) {
    return AudioLoadError(Kind::conversionFailed, "Audio conversion failed: " + detail, detail);
}

AudioLoadError AudioLoadError::bufferCreationFailed() {
    return AudioLoadError(Kind::bufferCreationFailed, "Failed to create audio buffer");
}

AudioLoadError AudioLoadError::noFloatData() {
    return AudioLoadError(Kind::noFloatData, "No float channel data available");
}

AudioLoadError AudioLoadError::invalidWAVFile() {
    return AudioLoadError(Kind::invalidWAVFile, "Invalid WAV file format");
}

}  // namespace AudioCommon
