#pragma once
// Small pieces both on-device translation engines use: their log and the
// reading of the environment they are configured from.

#include "Log/Log.h"

#include <map>
#include <optional>
#include <string>

namespace Orvo {

inline const platform::Logger& translationLogger() {
    static const platform::Logger& instance = platform::appLogger("translation");
    return instance;
}

inline std::optional<std::string> environmentValue(
    const std::map<std::string, std::string>& environment, const std::string& name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

}  // namespace Orvo
