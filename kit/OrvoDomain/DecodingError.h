#pragma once
// Raised when stored or reported JSON does not have the shape of a pipeline
// record (a missing key, a wrong type, an unknown raw value).

#include "Error/Error.h"

#include <string>

namespace OrvoDomain {

class DecodingError : public platform::Error {
  public:
    explicit DecodingError(const std::string& detail)
        : platform::Error("decoding failed: " + detail, "The data could not be read.") {}
};

}  // namespace OrvoDomain
