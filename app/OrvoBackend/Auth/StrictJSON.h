#pragma once
// Reading the provider's and the store's JSON without coercion: a member of
// another JSON type fails the whole record (DecodeFailure), null counts as
// absent. Internal to the sign-in layer.

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace OrvoBackend::Auth::detail {

struct DecodeFailure : std::runtime_error {
    DecodeFailure() : std::runtime_error("undecodable") {}
};

using Json = nlohmann::json;

// The body as a JSON object, or none.
inline std::optional<Json> parseObject(std::string_view body) {
    Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

inline const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

inline std::optional<std::string> optionalText(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw DecodeFailure();
    return value->get<std::string>();
}

inline std::optional<double> optionalNumber(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw DecodeFailure();
    return value->get<double>();
}

template <class T>
T required(std::optional<T> value) {
    if (!value) throw DecodeFailure();
    return std::move(*value);
}

}  // namespace OrvoBackend::Auth::detail
