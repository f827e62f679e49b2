/*
 * Builds each error from a kind, a payload and a readable message; equality looks at kind and
 * payload, so rewording a message does not change comparisons.
 */
#include "OrvoTranslation/M2M100Error.h"

namespace OrvoTranslation {

M2M100Error M2M100Error::badFile(const std::string& what) {
    return M2M100Error(Kind::badFile, what, "Translation model file is unreadable: " + what);
}

M2M100Error M2M100Error::unsupportedLanguage(const std::string& code) {
    return M2M100Error(Kind::unsupportedLanguage, code, "Translation does not support " + code);
}

M2M100Error M2M100Error::missingWeight(const std::string& name) {
    return M2M100Error(Kind::missingWeight, name, "Translation model is incomplete (" + name + ")");
}

M2M100Error M2M100Error::tooLong() {
    // The empty payload marks a kind without detail, so two such errors compare equal.
    return M2M100Error(Kind::tooLong, {}, "Text exceeds translation token limit");
}

M2M100Error M2M100Error::emptyTranslation() {
    return M2M100Error(Kind::emptyTranslation, {}, "empty translation");
}

M2M100Error M2M100Error::degenerateTranslation() {
    return M2M100Error(Kind::degenerateTranslation, {}, "degenerate translation");
}

}  // namespace OrvoTranslation
