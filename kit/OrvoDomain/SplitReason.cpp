/*
 * Converts split reasons to and from JSON as their raw string values, with the same behaviour for
 * the plain and the ordered JSON type.
 */
#include "OrvoDomain/SplitReason.h"

#include "OrvoDomain/JsonCoding.h"

namespace OrvoDomain {

namespace {

template <class Json>
void decodeReason(const Json& j, SplitReason& reason) {
    auto raw = json_detail::string(j, "split reason");
    auto value = splitReasonFromRawValue(raw);
    // Throws before reason is assigned, so the caller's value stays unchanged when the string is
    // not a known reason.
    if (!value) throw DecodingError("unknown split reason \"" + std::string(raw) + "\"");
    reason = *value;
}

}  // namespace

void to_json(nlohmann::json& j, SplitReason reason) {
    j = std::string(rawValue(reason));
}
void to_json(nlohmann::ordered_json& j, SplitReason reason) {
    j = std::string(rawValue(reason));
}
void from_json(const nlohmann::json& j, SplitReason& reason) {
    decodeReason(j, reason);
}
void from_json(const nlohmann::ordered_json& j, SplitReason& reason) {
    decodeReason(j, reason);
}

}  // namespace OrvoDomain
