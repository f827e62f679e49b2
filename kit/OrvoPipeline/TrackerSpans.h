#pragma once
// The live speaker tracker's span table: every span it emitted (slot = the
// registry id, 0 = no known speaker), the latest span per id that may still
// grow, and the spans held back while their speaker is pending in the
// registry. Indices into `spans` stay valid until the tracker finishes.

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace OrvoPipeline {

struct TrackerSpans {
    std::vector<OrvoDomain::DiarizedSpan> spans;
    std::map<std::int64_t, std::size_t> openSpan;
    std::vector<std::size_t> held;

    // Held id -> the speaker heard both just before and just after its held
    // spans, within `neighbourGap` seconds.
    std::map<std::int64_t, std::int64_t> surroundings(double neighbourGap) const;

    // After the registry settled pending voices: relabels held spans of
    // merged ids, folds spans of dropped ids into the nearest speaker and
    // releases spans whose speaker became visible.
    void refreshHeld(const OrvoDomain::SpeakerRegistry& registry);

    // The slot of the nearest other span within 2 s among the 64 on either
    // side of span k, leaving out `excluding` and unlabelled spans.
    std::optional<std::int64_t> neighbour(std::size_t k,
                                          const std::set<std::size_t>& excluding) const;

    // Everything settled: no held and no unlabelled span.
    OrvoDomain::DiarizationSnapshot snapshot(double confirmedUntil) const;

    std::optional<double> earliestHeldStart() const;
};

}  // namespace OrvoPipeline
