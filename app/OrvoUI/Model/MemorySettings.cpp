/*
 * Keeps settings in a container in memory, one variant value per key, and supplies the base
 * class's defaults for string-list maps. Setters replace the whole entry, so a key holds one value
 * of one type at a time. Typed getters go through `find` and answer only when the stored
 * alternative is exactly the type asked for.
 */
#include "OrvoUI/Model/Settings.h"

namespace OrvoUI::Model {

// A settings class that doesn't override this pair reports no value for any key, and its writes
// are dropped; `MemorySettings` overrides both.
std::optional<std::map<std::string, std::vector<std::string>>> Settings::stringListMap(
    std::string_view) const {
    return std::nullopt;
}

void Settings::setStringListMap(std::string_view,
                                const std::map<std::string, std::vector<std::string>>&) {}

// The pointer refers to the stored value itself, so the getters copy from it before returning.
const MemorySettings::Value* MemorySettings::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool MemorySettings::contains(std::string_view key) const {
    return find(key) != nullptr;
}

// A missing key and a value of another type both give nullopt; `contains` tells the two apart.
std::optional<bool> MemorySettings::boolean(std::string_view key) const {
    const Value* v = find(key);
    if (const bool* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return std::nullopt;
}

std::optional<std::int64_t> MemorySettings::integer(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* i = v ? std::get_if<std::int64_t>(v) : nullptr) return *i;
    return std::nullopt;
}

// Nothing is converted: after `setInteger("k", 1)`, `number("k")` is nullopt, because the variant
// holds an integer and not a double.
std::optional<double> MemorySettings::number(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* d = v ? std::get_if<double>(v) : nullptr) return *d;
    return std::nullopt;
}

std::optional<std::string> MemorySettings::string(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return std::nullopt;
}

std::optional<std::vector<std::string>> MemorySettings::stringArray(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* a = v ? std::get_if<std::vector<std::string>>(v) : nullptr) return *a;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> MemorySettings::bytes(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* b = v ? std::get_if<std::vector<std::uint8_t>>(v) : nullptr) return *b;
    return std::nullopt;
}

std::optional<std::map<std::string, double>> MemorySettings::numberMap(std::string_view key) const {
    const Value* v = find(key);
    if (const auto* m = v ? std::get_if<std::map<std::string, double>>(v) : nullptr) return *m;
    return std::nullopt;
}

std::optional<std::map<std::string, std::vector<std::string>>> MemorySettings::stringListMap(
    std::string_view key) const {
    using Lists = std::map<std::string, std::vector<std::string>>;
    const Value* v = find(key);
    if (const auto* m = v ? std::get_if<Lists>(v) : nullptr) return *m;
    return std::nullopt;
}

void MemorySettings::setStringListMap(
    std::string_view key, const std::map<std::string, std::vector<std::string>>& value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

void MemorySettings::setNumberMap(std::string_view key,
                                  const std::map<std::string, double>& value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

// The span only borrows its bytes, so they are copied into a vector that the entry owns.
void MemorySettings::setBytes(std::string_view key, std::span<const std::uint8_t> value) {
    values_.insert_or_assign(std::string(key),
                             Value(std::vector<std::uint8_t>(value.begin(), value.end())));
}

void MemorySettings::setBoolean(std::string_view key, bool value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

// Overwriting may change the type: after `setString("k", "a")` this leaves an integer, and
// `string("k")` then gives nullopt.
void MemorySettings::setInteger(std::string_view key, std::int64_t value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

void MemorySettings::setNumber(std::string_view key, double value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

// The view is copied into an owned string, so the caller's buffer may go away afterwards.
void MemorySettings::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
}

void MemorySettings::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

// Erases through the iterator found, so an absent key changes nothing.
void MemorySettings::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// Lists the keys of every value type together, in the container's own order.
std::vector<std::string> MemorySettings::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
}

}  // namespace OrvoUI::Model
