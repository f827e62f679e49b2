#include "OrvoStore/JSONColumn.h"

#include <cmath>

namespace OrvoStore::json_column {
namespace {

[[noreturn]] void mismatch(const nlohmann::json& j, const char* key) {
    throw nlohmann::json::other_error::create(501, std::string("bad member ") + key, &j);
}

// The member, or null when it is missing or null; throws when `j` is not an
// object.
const nlohmann::json* member(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) mismatch(j, key);
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

const nlohmann::json& present(const nlohmann::json& j, const char* key) {
    const auto* m = member(j, key);
    if (!m) mismatch(j, key);
    return *m;
}

}  // namespace

std::string requiredString(const nlohmann::json& j, const char* key) {
    const auto& m = present(j, key);
    if (!m.is_string()) mismatch(j, key);
    return m.get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& j, const char* key) {
    const auto* m = member(j, key);
    if (!m) return std::nullopt;
    if (!m->is_string()) mismatch(j, key);
    return m->get<std::string>();
}

std::int64_t requiredInt(const nlohmann::json& j, const char* key) {
    const auto& m = present(j, key);
    if (!m.is_number_integer()) mismatch(j, key);
    return m.get<std::int64_t>();
}

std::optional<std::int64_t> optionalInt(const nlohmann::json& j, const char* key) {
    const auto* m = member(j, key);
    if (!m) return std::nullopt;
    if (!m->is_number_integer()) mismatch(j, key);
    return m->get<std::int64_t>();
}

double requiredDouble(const nlohmann::json& j, const char* key) {
    const auto& m = present(j, key);
    if (!m.is_number()) mismatch(j, key);
    return m.get<double>();
}

std::optional<double> optionalDouble(const nlohmann::json& j, const char* key) {
    const auto* m = member(j, key);
    if (!m) return std::nullopt;
    if (!m->is_number()) mismatch(j, key);
    return m->get<double>();
}

bool requiredBool(const nlohmann::json& j, const char* key) {
    const auto& m = present(j, key);
    if (!m.is_boolean()) mismatch(j, key);
    return m.get<bool>();
}

void checkEncodable(const nlohmann::ordered_json& j) {
    if (j.is_number_float()) {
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
