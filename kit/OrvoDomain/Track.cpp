/*
 * Writes a track as a bare JSON string and reads it back through trackFromRawValue, one template
 * serving both nlohmann value types.
 */
#include "OrvoDomain/Track.h"

#include "OrvoDomain/JsonCoding.h"

namespace OrvoDomain {

namespace {

template <class Json>
void decodeTrack(const Json& j, Track& track) {
    auto raw = json_detail::string(j, "track");
    auto value = trackFromRawValue(raw);
    // Throwing before the assignment leaves the caller's track as it was when the string is
    // unknown.
    if (!value) throw DecodingError("unknown track \"" + std::string(raw) + "\"");
    track = *value;
}

}  // namespace

void to_json(nlohmann::json& j, Track track) {
    j = std::string(rawValue(track));
}
void to_json(nlohmann::ordered_json& j, Track track) {
    j = std::string(rawValue(track));
}
void from_json(const nlohmann::json& j, Track& track) {
    decodeTrack(j, track);
}
void from_json(const nlohmann::ordered_json& j, Track& track) {
    decodeTrack(j, track);
}

}  // namespace OrvoDomain
