#pragma once
// A proposal that two speakers are one voice, and the derivation of such
// proposals from the registry's speakers (offered to callers that suggest
// merges; no pipeline stage calls it).

#include "OrvoDomain/SpeakerIdentity.h"

#include <cstdint>
#include <set>
#include <vector>

namespace OrvoDomain {

struct SpeakerSimilarity {
    static constexpr double defaultThreshold = 0.6;
    static constexpr double defaultMinSeconds = 10;

    std::int64_t keep = 0;  // always the smaller number
    std::int64_t drop = 0;
    double similarity = 0;

    // Pairs of non-user, non-background speakers with a voice and at least
    // minSeconds of speech whose cosine reaches threshold; strongest first,
    // each speaker in at most one pair.
    static std::vector<SpeakerSimilarity> suggestions(
        const std::vector<SpeakerIdentity>& identities, double threshold = defaultThreshold,
        double minSeconds = defaultMinSeconds, const std::set<std::int64_t>& excluding = {});

    friend bool operator==(const SpeakerSimilarity&, const SpeakerSimilarity&) = default;
};

}  // namespace OrvoDomain
