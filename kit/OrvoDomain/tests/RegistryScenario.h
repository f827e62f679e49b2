#pragma once
// Building blocks for speaker registry scenarios: synthetic unit voices whose
// cosines are chosen exactly, and short ways to put entries in place through
// the registry's own operations.

#include "OrvoDomain/SpeakerRegistry.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace RegistryScenario {

using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;

inline constexpr std::size_t dimensions = 16;

// The unit vector along axis k.
inline std::vector<float> axis(std::size_t k, std::size_t size = dimensions) {
    std::vector<float> v(size, 0.0f);
    v[k] = 1.0f;
    return v;
}

// A unit voice whose cosine to axis(base) is `cosine`, leaning towards axis
// `side`. Two such voices with different sides have cosine c1 * c2.
inline std::vector<float> towards(std::size_t base, double cosine, std::size_t side) {
    std::vector<float> v(dimensions, 0.0f);
    v[base] = static_cast<float>(cosine);
    v[side] = static_cast<float>(std::sqrt(1.0 - cosine * cosine));
    return v;
}

inline SpeakerRegistry::Candidate candidate(std::int64_t local,
                                            std::optional<std::vector<float>> embedding,
                                            double cleanSeconds,
                                            std::map<std::int64_t, double> continuity = {}) {
    return {local, std::move(embedding), cleanSeconds, std::move(continuity)};
}

// A visible entry heard on `track` with `seconds` of speech, made by the final
// linking (no overlap, voice-alone linking switched off) so that no founding
// evidence is attached to it. Returns its id.
inline std::int64_t addVisible(SpeakerRegistry& registry, const std::vector<float>& voice,
                               Track track, double seconds, double firstSeen = 0) {
    static std::int64_t slot = 1000;
    SpeakerRegistry::FinalSpeaker speaker{++slot, voice, seconds, firstSeen, {}};
    const auto link = registry.linkFinal({speaker}, track, 2.0, 0.2, 0.15, 0.6);
    const std::int64_t id = link.at(speaker.slot);
    if (seconds > 0) registry.addSpeech({{id, seconds}}, track, {});
    return id;
}

// A pending voice founded by a window of `track` at `time`; returns its id.
inline std::int64_t addPending(SpeakerRegistry& registry, const std::vector<float>& voice,
                               Track track, double time, double cleanSeconds = 2.0) {
    const auto placed = registry.assign({candidate(0, voice, cleanSeconds)}, track, time);
    return placed.at(0);
}

// A copy of the entry that carries `id` exactly, if any.
inline std::optional<SpeakerRegistry::Entry> entry(const SpeakerRegistry& registry,
                                                   std::int64_t id) {
    for (const auto& e : registry.entries()) {
        if (e.id == id) return e;
    }
    return std::nullopt;
}

}  // namespace RegistryScenario
