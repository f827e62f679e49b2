/*
 * Builds the four kinds of translation error, each with its own description; only failed() takes a
 * code and only rejected() a reason, the others leaving these at 0 and empty.
 */
#include "Orvo/LocalTranslationTypes.h"

namespace Orvo {

// The exit status stays out of the text: people cannot act on it.
LocalTranslationError LocalTranslationError::failed(std::int32_t code) {
    return LocalTranslationError(Kind::failed, code, {}, "Local translation process failed");
}

// The reason is stored alone as well as within the description, and equality compares the stored
// one.
LocalTranslationError LocalTranslationError::rejected(const std::string& reason) {
    return LocalTranslationError(Kind::rejected, 0, reason, "Local translation failed: " + reason);
}

LocalTranslationError LocalTranslationError::missingConfiguration() {
    return LocalTranslationError(Kind::missingConfiguration, 0, {},
                                 "Local translation model is not configured");
}

LocalTranslationError LocalTranslationError::invalidResponse() {
    return LocalTranslationError(Kind::invalidResponse, 0, {},
                                 "Local translation returned an invalid response");
}

}  // namespace Orvo
