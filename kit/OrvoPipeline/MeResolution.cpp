#include "OrvoPipeline/MeResolution.h"

#include <set>
#include <utility>

namespace OrvoPipeline {

using OrvoDomain::TranscriptLine;

std::optional<MeResolver::EnrolledMatch> enrolledMatch(
    const OrvoDomain::SpeakerRegistry& registry) {
    const auto match = registry.enrolledMe();
    if (!match) return std::nullopt;
    return MeResolver::EnrolledMatch{match->id, match->similarity};
}

MeResolution::MeResolution(std::optional<MeResolver::Config> me,
                           const OrvoDomain::SpeakerRegistry* registry,
                           SpeakerAttribution& attribution, const NoiseFloor& micFloor,
                           MeState& meState, SpeakersCallback onSpeakers)
    : me_(std::move(me)),
      registry_(registry),
      attribution_(attribution),
      micFloor_(micFloor),
      meState_(meState),
      onSpeakers_(std::move(onSpeakers)) {}

std::vector<TranscriptLine> MeResolution::resolve() {
    if (!me_ || !registry_) return {};
    // Reading the evidence, marking the user and publishing the roster form
    // one step: a call that read older evidence must not apply its decision
    // after a call that read newer evidence.
    std::lock_guard lock(mutex_);
    const auto identities = registry_->identities();
    const auto micLines = attribution_.micLines();
    const auto decision = MeResolver::resolve(identities, micLines, micFloor_.floorDB(),
                                              enrolledMatch(*registry_), *me_);
    auto changed = attribution_.setMe(decision ? decision->ids() : std::set<std::int64_t>{});
    if (auto roster = meState_.record(identities, decision); roster && onSpeakers_) {
        onSpeakers_(*roster);
    }
    return changed;
}

}  // namespace OrvoPipeline
