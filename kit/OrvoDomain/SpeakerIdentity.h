#pragma once
// A speaker as the speaker registry reports it, and why a speaker is taken to
// be the user.

#include "OrvoDomain/Track.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace OrvoDomain {

struct MeEvidence {
    enum class Kind {
        voiceprint,  // matched the enrolled voiceprint; value = cosine similarity
        nearField,   // near-field level on the microphone; value = dB above the noise floor
    };

    Kind kind = Kind::voiceprint;
    double value = 0;

    static MeEvidence voiceprint(double similarity) { return {Kind::voiceprint, similarity}; }
    static MeEvidence nearField(double aboveFloorDB) { return {Kind::nearField, aboveFloorDB}; }

    friend bool operator==(const MeEvidence&, const MeEvidence&) = default;
};

struct SpeakerIdentity {
    std::int64_t id = 0;
    bool isMe = false;
    std::optional<MeEvidence> meEvidence;
    std::map<Track, double> speechSeconds;
    double firstSeen = 0;
    bool isBackground = false;
    // Unit-length centroid of the speaker's voice, when one exists.
    std::optional<std::vector<float>> voice;

    // Tracks with more than 0 s of speech.
    std::set<Track> tracks() const {
        std::set<Track> result;
        for (const auto& [track, seconds] : speechSeconds) {
            if (seconds > 0) result.insert(track);
        }
        return result;
    }

    // Not the user, yet heard through the user's microphone.
    bool isInRoom() const {
        if (isMe) return false;
        auto it = speechSeconds.find(Track::me);
        return it != speechSeconds.end() && it->second > 0;
    }

    friend bool operator==(const SpeakerIdentity&, const SpeakerIdentity&) = default;
};

}  // namespace OrvoDomain
