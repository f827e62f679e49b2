#pragma once
// Strict reading of a compiled bundle's "config.json": integers must be
// written as JSON integers (16000.0 is not a sample rate).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ZadidiRIR {

inline std::int64_t integerAt(const nlohmann::json& json, const char* key) {
    const nlohmann::json& value = json.at(key);
    if (!value.is_number_integer()) {
        throw nlohmann::json::type_error::create(
            302, std::string("type must be an integer for '") + key + "'", &value);
    }
    return value.get<std::int64_t>();
}

}  // namespace ZadidiRIR
