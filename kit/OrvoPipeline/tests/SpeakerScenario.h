#pragma once
// Building blocks for tests of the unified speaker engine's decisions: a real
// registry filled with known voices, transcript lines, diarization snapshots
// in registry ids and a microphone noise floor at a chosen level.

#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/SpeakerAttribution.h"

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/TranscriptLine.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace speaker_scenario {

using OrvoDomain::DiarizationSnapshot;
using OrvoDomain::DiarizedSpan;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;
using OrvoDomain::TranscriptLine;

inline constexpr std::size_t dimensions = 16;

// A unit voice along axis k.
inline std::vector<float> axis(std::size_t k) {
    std::vector<float> v(dimensions, 0.0f);
    v[k % dimensions] = 1.0f;
    return v;
}

// A unit voice whose cosine with axis(a) is exactly `cosine` (it leans
// towards axis(b)).
inline std::vector<float> leaning(std::size_t a, std::size_t b, double cosine) {
    std::vector<float> v(dimensions, 0.0f);
    v[a] = static_cast<float>(cosine);
    v[b] = static_cast<float>(std::sqrt(1.0 - cosine * cosine));
    return v;
}

// A new visible registry speaker heard on `track` with the given voice. The
// final linking numbers new voices 1, 2, 3, ... in the order they are added.
inline std::int64_t addSpeaker(SpeakerRegistry& registry, Track track,
                               const std::vector<float>& voice, double firstSeen = 0) {
    SpeakerRegistry::FinalSpeaker speaker{0, voice, 1.0, firstSeen, {}};
    return registry.linkFinal({speaker}, track, 0.6, 0.2, 0.15, 0.6).at(0);
}

// Registry speakers 1...n, speaker k on tracks[k - 1] with voice axis(k).
inline void addSpeakers(SpeakerRegistry& registry, const std::vector<Track>& tracks) {
    for (std::size_t k = 0; k < tracks.size(); ++k) addSpeaker(registry, tracks[k], axis(k + 1));
}

inline TranscriptLine line(std::string id, Track track, double start, double end) {
    TranscriptLine l;
    l.id = std::move(id);
    l.track = track;
    l.speaker = SpeakerLabel::unknown();
    l.span = {start, end};
    l.text = "words";
    return l;
}

inline DiarizedSpan span(double start, double end, std::int64_t id) {
    return DiarizedSpan{{start, end}, id};
}

inline DiarizationSnapshot snapshot(std::vector<DiarizedSpan> spans) {
    std::set<std::int64_t> ids;
    for (const auto& s : spans) ids.insert(s.slot);
    return DiarizationSnapshot{std::move(spans), static_cast<std::int64_t>(ids.size()), 1e9};
}

// A floor of exactly `dB` (a whole number): 2 s of a constant signal at
// that level.
inline void fillFloor(OrvoPipeline::NoiseFloor& floor, double dB) {
    const float amplitude = static_cast<float>(std::pow(10.0, dB / 20.0));
    floor.add(std::vector<float>(32000, amplitude));
}

inline std::set<std::int64_t> meIDsOf(const std::vector<OrvoDomain::SpeakerIdentity>& roster) {
    std::set<std::int64_t> ids;
    for (const auto& s : roster) {
        if (s.isMe) ids.insert(s.id);
    }
    return ids;
}

}  // namespace speaker_scenario
