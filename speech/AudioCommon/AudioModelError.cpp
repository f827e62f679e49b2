/*
 * Turns model failures into errors with a readable message, and turns arbitrary exceptions into
 * text. The factories for load and weight failures run their cause through describeError and
 * append the result, so one message covers both levels. The cause itself stays in the error for
 * callers that want to inspect it.
 */
#include "AudioCommon/AudioModelError.h"

namespace AudioCommon {

// The cast works on the object's dynamic type, so a platform::Error caught as a plain
// std::exception still yields its user description.
std::string describeError(const std::exception& error) {
    if (const auto* platformError = dynamic_cast<const platform::Error*>(&error)) {
        return platformError->userDescription();
    }
    return error.what();
}

std::string describeError(const std::exception_ptr& error) {
    // A null pointer cannot be rethrown, so it gives an empty string.
    if (!error) return {};
    try {
        // Rethrowing is how the stored exception's type is reached; one not derived from
        // std::exception ends in the catch-all below.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return "unknown error";
    }
}

AudioModelError::AudioModelError(Kind kind, std::string first, std::string second,
                                 std::exception_ptr underlying, const std::string& description)
    : platform::Error(description),
      kind_(kind),
      first_(std::move(first)),
      second_(std::move(second)),
      underlying_(std::move(underlying)) {}

AudioModelError AudioModelError::modelLoadFailed(std::string modelId, std::string reason,
                                                 std::exception_ptr underlying) {
    // The message is composed before modelId, reason and underlying are moved from; moving them
    // earlier would leave it with unspecified contents.
    std::string text = "Failed to load model '" + modelId + "': " + reason;
    if (underlying) text += " (" + describeError(underlying) + ")";
    return AudioModelError(Kind::modelLoadFailed, std::move(modelId), std::move(reason),
                           std::move(underlying), text);
}

AudioModelError AudioModelError::weightLoadingFailed(std::string path,
                                                     std::exception_ptr underlying) {
    std::string text = "Failed to load weights from '" + path + "'";
    // Path "a.bin" with a std::runtime_error("no space") gives "Failed to load weights from
    // 'a.bin': no space"; without a cause the text ends after the path.
    if (underlying) text += ": " + describeError(underlying);
    return AudioModelError(Kind::weightLoadingFailed, std::move(path), {}, std::move(underlying),
                           text);
}

AudioModelError AudioModelError::inferenceFailed(std::string operation, std::string reason) {
    std::string text = "Inference failed during " + operation + ": " + reason;
    return AudioModelError(Kind::inferenceFailed, std::move(operation), std::move(reason), nullptr,
                           text);
}

AudioModelError AudioModelError::invalidConfiguration(std::string model, std::string reason) {
    std::string text = "Invalid configuration for '" + model + "': " + reason;
    return AudioModelError(Kind::invalidConfiguration, std::move(model), std::move(reason), nullptr,
                           text);
}

AudioModelError AudioModelError::voiceNotFound(std::string voice, std::string searchPath) {
    std::string text = "Voice preset '" + voice + "' not found at '" + searchPath + "'";
    return AudioModelError(Kind::voiceNotFound, std::move(voice), std::move(searchPath), nullptr,
                           text);
}

}  // namespace AudioCommon
