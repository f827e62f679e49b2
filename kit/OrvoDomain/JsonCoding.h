#pragma once
// Helpers shared by the records' JSON coders (internal to OrvoDomain): both
// nlohmann flavours use one template, and reader failures become
// DecodingError so callers catch one type.

#include "OrvoDomain/DecodingError.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace OrvoDomain::json_detail {

template <class Json>
const Json& member(const Json& j, const char* key) {
    if (!j.is_object())
        throw DecodingError(std::string("expected an object holding \"") + key + "\"");
    auto it = j.find(key);
    if (it == j.end()) throw DecodingError(std::string("missing key \"") + key + "\"");
    return *it;
}

template <class Json>
double number(const Json& j, const char* key) {
    const Json& v = member(j, key);
    if (!v.is_number()) throw DecodingError(std::string("\"") + key + "\" is not a number");
    return v.template get<double>();
}

template <class Json>
std::string_view string(const Json& j, const char* what) {
    if (!j.is_string()) throw DecodingError(std::string(what) + " is not a string");
    return j.template get_ref<const typename Json::string_t&>();
}

}  // namespace OrvoDomain::json_detail
