#pragma once
// The TEXT columns that hold a list or a small record as JSON. Reading never
// fails: text that does not decode as the requested shape gives the caller's
// default. Writing refuses a value that has no faithful JSON form (a NaN or
// an infinity, text that is not UTF-8) with StoreError, so such a value is
// never stored as something else.

#include "OrvoStore/SQLite/StoreError.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace OrvoStore {

using SQLite::StoreError;

namespace json_column {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The element checks nlohmann's conversions leave out: it would read 1.5 as
// the integer 1, true as 1 and 2^64 - 1 as -1, where the library's format
// wants exact types and values that fit.
template <class T>
bool hasShape(const nlohmann::json& j) {
    if constexpr (std::is_same_v<T, std::string>) {
        return j.is_string();
    } else if constexpr (std::is_same_v<T, bool>) {
        return j.is_boolean();
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_unsigned()) return std::in_range<T>(j.get<std::uint64_t>());
        return j.is_number_integer() && std::in_range<T>(j.get<std::int64_t>());
    } else if constexpr (std::is_floating_point_v<T>) {
        return j.is_number();
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return false;
        for (const auto& element : j)
            if (!hasShape<typename T::value_type>(element)) return false;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        return j.is_null() || hasShape<typename T::value_type>(j);
    } else {
        // Records check their own members in from_json.
        return j.is_object();
    }
}

// Strict member readers for records: a required member must be present with
// exactly its type (hasShape); an optional one may be missing or null. A
// mismatch, or a `j` that is not an object, throws nlohmann::json::exception,
// which the decoders turn into "does not decode".
[[noreturn]] void memberMismatch(const nlohmann::json& j, const char* key);
// The member, or null when it is missing or null.
const nlohmann::json* memberOrNull(const nlohmann::json& j, const char* key);

template <class T>
T requiredMember(const nlohmann::json& j, const char* key) {
    const auto* m = memberOrNull(j, key);
    if (!m || !hasShape<T>(*m)) memberMismatch(j, key);
    return m->get<T>();
}

template <class T>
std::optional<T> optionalMember(const nlohmann::json& j, const char* key) {
    const auto* m = memberOrNull(j, key);
    if (!m) return std::nullopt;
    if (!hasShape<T>(*m)) memberMismatch(j, key);
    return m->get<T>();
}

// Throws StoreError::unencodableValue for a non-finite number anywhere in
// the value.
void checkEncodable(const nlohmann::ordered_json& j);
std::string dump(const nlohmann::ordered_json& j);

}  // namespace json_column

struct JSONColumn {
    template <class T>
    static std::string encode(const T& value) {
        nlohmann::ordered_json j = value;
        json_column::checkEncodable(j);
        return json_column::dump(j);
    }

    template <class T>
    static T decode(std::string_view text, T fallback) {
        const auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded() || !json_column::hasShape<T>(j)) return fallback;
        try {
            return j.template get<T>();
        } catch (const nlohmann::json::exception&) {
            return fallback;
        }
    }

    // For records without a default (the speaker-edit undo): no value when
    // the text does not decode.
    template <class T>
    static std::optional<T> decodeIfValid(std::string_view text) {
        const auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (j.is_discarded() || !json_column::hasShape<T>(j)) return std::nullopt;
        try {
            return j.template get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }
};

}  // namespace OrvoStore
