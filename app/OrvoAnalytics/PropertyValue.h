#pragma once
// One value of an analytics event's property: a string out of a closed set,
// a flag, or an integer. Encoded as a bare JSON value without a type tag.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace OrvoAnalytics {

struct PropertyValue {
    // In case order: enumValue, bool, int.
    using Storage = std::variant<std::string, bool, std::int64_t>;
    Storage storage;

    static PropertyValue enumValue(std::string text) {
        return {Storage(std::in_place_index<0>, std::move(text))};
    }
    static PropertyValue boolean(bool value) { return {Storage(std::in_place_index<1>, value)}; }
    static PropertyValue integer(std::int64_t value) {
        return {Storage(std::in_place_index<2>, value)};
    }

    const std::string* asEnum() const { return std::get_if<0>(&storage); }
    const bool* asBool() const { return std::get_if<1>(&storage); }
    const std::int64_t* asInt() const { return std::get_if<2>(&storage); }

    bool operator==(const PropertyValue&) const = default;
};

// Property key to value. The order of the keys carries no meaning.
using Properties = std::map<std::string, PropertyValue>;

void to_json(nlohmann::json& json, const PropertyValue& value);
void to_json(nlohmann::ordered_json& json, const PropertyValue& value);
// Tries a Boolean, then a 64-bit integer, then a string; when all fail, the
// string attempt's error is thrown.
void from_json(const nlohmann::json& json, PropertyValue& value);

}  // namespace OrvoAnalytics

template <>
struct std::hash<OrvoAnalytics::PropertyValue> {
    std::size_t operator()(const OrvoAnalytics::PropertyValue& value) const noexcept {
        return std::hash<OrvoAnalytics::PropertyValue::Storage>{}(value.storage);
    }
};
