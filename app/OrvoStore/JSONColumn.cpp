/*
 * Holds the untemplated helpers behind JSONColumn, which look up record members and refuse values
 * that JSON cannot carry.
 */
#include "OrvoStore/JSONColumn.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace OrvoStore::json_column {

void memberMismatch(const nlohmann::json& j, const char* key) {
    throw nlohmann::json::other_error::create(501, std::string("bad member ") + key, &j);
}

const nlohmann::json* memberOrNull(const nlohmann::json& j, const char* key) {
    // find on a non-object reports "not there", which would let an array pass for a record with
    // its optional members missing.
    if (!j.is_object()) memberMismatch(j, key);
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

void checkEncodable(const nlohmann::ordered_json& j) {
    if (j.is_number_float()) {
        // dump would write such a number as null without an error.
        if (!std::isfinite(j.get<double>()))
            throw SQLite::StoreError::unencodableValue("a number that is not finite");
    } else if (j.is_structured()) {
        for (const auto& element : j) checkEncodable(element);
    }
}

std::string dump(const nlohmann::ordered_json& j) {
    try {
        return j.dump();
    } catch (const nlohmann::json::type_error&) {
        throw SQLite::StoreError::unencodableValue("text that is not UTF-8");
    }
}

}  // namespace OrvoStore::json_column
