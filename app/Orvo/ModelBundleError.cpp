/*
 * Turns each failure case into two texts: a sentence for people and a short name that starts the
 * detailed message.
 */
#include "Orvo/ModelBundleError.h"

namespace Orvo {

namespace {

using Case = ModelBundleError::Case;

std::string sentence(Case errorCase) {
    switch (errorCase) {
        case Case::badServerResponse:
            return "The server sent an answer the model download can\u2019t use.";
        case Case::corruptFile:
            return "The downloaded models are damaged or incomplete.";
        case Case::noPermission:
            return "The downloaded models could not be checked as coming from Orvo.";
        case Case::noSuchFile:
            return "A downloaded model file is missing.";
    }
    // Reached for a value outside the enumeration. The switch has no default, so a compiler can
    // warn when a new case lacks its text.
    return "The models could not be installed.";
}

}  // namespace

// The detail goes into the first text alone: corruptFile with "an empty file list" reads
// "corruptFile: an empty file list".
ModelBundleError::ModelBundleError(Case errorCase, const std::string& detail)
    : Error(std::string(caseName(errorCase)) + ": " + detail, sentence(errorCase)),
      case_(errorCase) {}

std::string_view caseName(ModelBundleError::Case errorCase) {
    switch (errorCase) {
        case Case::badServerResponse:
            return "badServerResponse";
        case Case::corruptFile:
            return "corruptFile";
        case Case::noPermission:
            return "noPermission";
        case Case::noSuchFile:
            return "noSuchFile";
    }
    return "unknown";
}

}  // namespace Orvo
