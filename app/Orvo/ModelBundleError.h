#pragma once
// The failures of installing a model bundle that are the installer's own:
// an unusable download answer, an archive or file that fails a check, a
// signature that cannot be checked or is wrong, and a missing source.

#include "Error/Error.h"

#include <string>
#include <string_view>

namespace Orvo {

class ModelBundleError : public platform::Error {
  public:
    enum class Case { badServerResponse, corruptFile, noPermission, noSuchFile };

    // `detail` says which check failed, for the log; it never carries the
    // archive's content.
    ModelBundleError(Case errorCase, const std::string& detail);

    Case errorCase() const { return case_; }

  private:
    Case case_;
};

std::string_view caseName(ModelBundleError::Case errorCase);

}  // namespace Orvo
