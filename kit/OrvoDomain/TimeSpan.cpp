/*
 * Converts a time span to and from a JSON object, one template body serving both nlohmann value
 * types.
 */
#include "OrvoDomain/TimeSpan.h"

#include "OrvoDomain/JsonCoding.h"

namespace OrvoDomain {

namespace {

template <class Json>
void encodeSpan(Json& j, const TimeSpan& span) {
    j = Json::object();
    // ordered_json keeps this insertion order; plain json sorts its keys and puts "end" first.
    j["start"] = span.start;
    j["end"] = span.end;
}

template <class Json>
void decodeSpan(const Json& j, TimeSpan& span) {
    // Both numbers are read before the assignment, so an exception leaves the caller's span
    // unchanged.
    span = TimeSpan{json_detail::number(j, "start"), json_detail::number(j, "end")};
}

}  // namespace

void to_json(nlohmann::json& j, const TimeSpan& span) {
    encodeSpan(j, span);
}
void to_json(nlohmann::ordered_json& j, const TimeSpan& span) {
    encodeSpan(j, span);
}
void from_json(const nlohmann::json& j, TimeSpan& span) {
    decodeSpan(j, span);
}
void from_json(const nlohmann::ordered_json& j, TimeSpan& span) {
    decodeSpan(j, span);
}

}  // namespace OrvoDomain
