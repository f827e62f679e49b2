#pragma once
// A translation result as one string, so a test can compare a failure too.

#include "Orvo/LocalTranslationEngine.h"

#include <string>
#include <variant>

namespace Orvo::test {

inline std::string text(const LocalTranslationEngine::Result& result) {
    if (const auto* t = std::get_if<std::string>(&result)) return *t;
    return "error: " + std::get<LocalTranslationError>(result).userDescription();
}

}  // namespace Orvo::test
