#pragma once
// Decides which registry speaker is the user: the enrolled voiceprint's match
// when there is one, else the voice that stands loudest above the room's
// noise floor on the microphone, has spoken enough and has no close rival.
// Pure functions, no state.

#include "OrvoDomain/SpeakerIdentity.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace OrvoPipeline::MeResolver {

struct Config {
    double minSpeechSeconds = 3.0;
    double aboveFloorDB = 30.0;
    double levelMarginDB = 6.0;
    double rivalShare = 0.5;
    bool heuristic = true;
    bool absorbCloseVoices = true;

    friend bool operator==(const Config&, const Config&) = default;
};

// One microphone line as the decision sees it.
struct MicLine {
    std::int64_t speaker = 0;  // registry id
    double levelDB = 0;
    double clarityDB = 0;
    double seconds = 0;

    friend bool operator==(const MicLine&, const MicLine&) = default;
};

struct MicStats {
    std::int64_t speaker = 0;
    double micSeconds = 0;
    double levelDB = 0;    // median of the speaker's line levels
    double clarityDB = 0;  // median of the speaker's line clarities

    friend bool operator==(const MicStats&, const MicStats&) = default;
};

struct Decision {
    std::int64_t id = 0;
    OrvoDomain::MeEvidence evidence;
    std::vector<std::int64_t> absorbed;  // ascending

    // id together with the absorbed ids.
    std::set<std::int64_t> ids() const {
        std::set<std::int64_t> result(absorbed.begin(), absorbed.end());
        result.insert(id);
        return result;
    }

    friend bool operator==(const Decision&, const Decision&) = default;
};

// The registry's match of the enrolled voiceprint.
struct EnrolledMatch {
    std::int64_t id = 0;
    double similarity = 0;
};

}  // namespace OrvoPipeline::MeResolver

namespace OrvoPipeline::MeResolver {

// The enrolled match when there is one; otherwise the near-field heuristic,
// or nothing when no identity qualifies (or the choice is ambiguous).
std::optional<Decision> resolve(const std::vector<OrvoDomain::SpeakerIdentity>& identities,
                                const std::vector<MicLine>& micLines, std::optional<double> floorDB,
                                std::optional<EnrolledMatch> enrolled, const Config& config);

// One entry per identity that has lines, in the identities' order.
std::vector<MicStats> stats(const std::vector<OrvoDomain::SpeakerIdentity>& identities,
                            const std::vector<MicLine>& micLines);

// -120 for an empty list.
double median(std::vector<double> values);

}  // namespace OrvoPipeline::MeResolver
