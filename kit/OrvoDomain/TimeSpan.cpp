#include "OrvoDomain/TimeSpan.h"

#include "OrvoDomain/JsonCoding.h"

namespace OrvoDomain {

namespace {

template <class Json>
void encode(Json& j, const TimeSpan& span) {
    j = Json::object();
    j["start"] = span.start;
    j["end"] = span.end;
}

template <class Json>
void decode(const Json& j, TimeSpan& span) {
    span = TimeSpan{json_detail::number(j, "start"), json_detail::number(j, "end")};
}

}  // namespace

void to_json(nlohmann::json& j, const TimeSpan& span) {
    encode(j, span);
}
void to_json(nlohmann::ordered_json& j, const TimeSpan& span) {
    encode(j, span);
}
void from_json(const nlohmann::json& j, TimeSpan& span) {
    decode(j, span);
}
void from_json(const nlohmann::ordered_json& j, TimeSpan& span) {
    decode(j, span);
}

}  // namespace OrvoDomain
