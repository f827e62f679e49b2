#pragma once
// The two audio sources of a recording: the microphone ("me") and the
// system audio of the call ("others").

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace OrvoDomain {

enum class Track { me, others };

// Every walk over the tracks uses this order: me first, then others.
inline constexpr std::array<Track, 2> allTracks = {Track::me, Track::others};

constexpr std::string_view rawValue(Track track) {
    return track == Track::me ? std::string_view("me") : std::string_view("others");
}

// Raw values are case-sensitive: "Me" is not a track.
constexpr std::optional<Track> trackFromRawValue(std::string_view raw) {
    if (raw == "me") return Track::me;
    if (raw == "others") return Track::others;
    return std::nullopt;
}

void to_json(nlohmann::json& j, Track track);
void to_json(nlohmann::ordered_json& j, Track track);
void from_json(const nlohmann::json& j, Track& track);
void from_json(const nlohmann::ordered_json& j, Track& track);

}  // namespace OrvoDomain
