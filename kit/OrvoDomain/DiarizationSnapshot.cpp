/*
 * Converts a DiarizedSpan to and from JSON. The public overloads for the two nlohmann flavours
 * forward to one encode and one decode template, so both flavours follow the same rules.
 */
#include "OrvoDomain/DiarizationSnapshot.h"

#include "OrvoDomain/JsonCoding.h"

namespace OrvoDomain {

namespace {

template <class Json>
void encode(Json& j, const DiarizedSpan& span) {
    j = Json::object();
    j["span"] = span.span;
    j["slot"] = span.slot;
}

template <class Json>
void decode(const Json& j, DiarizedSpan& span) {
    TimeSpan time;
    from_json(json_detail::member(j, "span"), time);
    const Json& slot = json_detail::member(j, "slot");
    if (!slot.is_number_integer()) throw DecodingError("\"slot\" is not an integer");
    // Assigned after both members have been read, so a failed read leaves the caller's span as it
    // was.
    span = DiarizedSpan{time, slot.template get<std::int64_t>()};
}

}  // namespace

void to_json(nlohmann::json& j, const DiarizedSpan& span) {
    encode(j, span);
}
void to_json(nlohmann::ordered_json& j, const DiarizedSpan& span) {
    encode(j, span);
}
void from_json(const nlohmann::json& j, DiarizedSpan& span) {
    decode(j, span);
}
void from_json(const nlohmann::ordered_json& j, DiarizedSpan& span) {
    decode(j, span);
}

}  // namespace OrvoDomain
