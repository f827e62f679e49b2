#pragma once
// The speaker roster a run publishes: the registry's speakers ordered by id,
// with the user marked from the current decision only, and the record of
// that decision that tells whether a new roster differs from the last one.

#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoPipeline/MeResolver.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace OrvoPipeline {

// Copies ordered by id (stable); isMe and meEvidence come from `decision`
// alone, whatever the identities said before.
std::vector<OrvoDomain::SpeakerIdentity> speakerRoster(
    const std::vector<OrvoDomain::SpeakerIdentity>& identities,
    const std::optional<MeResolver::Decision>& decision);

class MeState {
  public:
    // The new roster, or nothing when it has not changed since the last call.
    std::optional<std::vector<OrvoDomain::SpeakerIdentity>> record(
        const std::vector<OrvoDomain::SpeakerIdentity>& speakers,
        const std::optional<MeResolver::Decision>& decision);

    // Times the decided user changed (to another id or to none).
    int changes() const;
    std::optional<MeResolver::Decision> decision() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::int64_t> lastKey_;
    std::optional<MeResolver::Decision> decision_;
    int changes_ = 0;
};

}  // namespace OrvoPipeline
