#pragma once
// Decides again, while a unified run goes on, which registry speaker is the
// user: after every new microphone line and every speaker update of a track.
// The chosen voices are marked as the user in the attribution, and the
// speaker roster is handed to the application whenever it changes.
//
// Calls may come from the consumer and both track threads at once. They are
// applied one at a time, each reading its evidence only after the previous
// decision has been marked and published, so an older decision can never
// overwrite a newer one and the published roster always agrees with the
// attribution's user ids.

#include "OrvoPipeline/MeResolver.h"
#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/SpeakerAttribution.h"
#include "OrvoPipeline/SpeakerRoster.h"

#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/TranscriptLine.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace OrvoPipeline {

class MeResolution {
  public:
    using SpeakersCallback = std::function<void(const std::vector<OrvoDomain::SpeakerIdentity>&)>;

    // `me` is absent (and `registry` null) outside unified mode: resolve()
    // then does nothing. The referenced objects must outlive this one.
    MeResolution(std::optional<MeResolver::Config> me, const OrvoDomain::SpeakerRegistry* registry,
                 SpeakerAttribution& attribution, const NoiseFloor& micFloor, MeState& meState,
                 SpeakersCallback onSpeakers);

    MeResolution(const MeResolution&) = delete;
    MeResolution& operator=(const MeResolution&) = delete;

    // The lines whose label changed because of the decision, in the
    // attribution's order. Calls onSpeakers (on the calling thread, while
    // other calls wait) when the roster changed; it must not block.
    std::vector<OrvoDomain::TranscriptLine> resolve();

  private:
    const std::optional<MeResolver::Config> me_;
    const OrvoDomain::SpeakerRegistry* const registry_;
    SpeakerAttribution& attribution_;
    const NoiseFloor& micFloor_;
    MeState& meState_;
    const SpeakersCallback onSpeakers_;
    std::mutex mutex_;  // held for a whole resolve()
};

// The registry's match of the enrolled voiceprint, as the resolver takes it.
std::optional<MeResolver::EnrolledMatch> enrolledMatch(const OrvoDomain::SpeakerRegistry& registry);

}  // namespace OrvoPipeline
