/*
 * Builds the published list of speakers with the user marked, and remembers the last decision and
 * a key of the last list so that repeats are held back. Both are guarded by one mutex, so
 * recording and reading may happen on different threads.
 */
#include "OrvoPipeline/SpeakerRoster.h"

#include <algorithm>

namespace OrvoPipeline {

using OrvoDomain::SpeakerIdentity;

std::vector<SpeakerIdentity> speakerRoster(const std::vector<SpeakerIdentity>& identities,
                                           const std::optional<MeResolver::Decision>& decision) {
    std::vector<SpeakerIdentity> roster;
    roster.reserve(identities.size());
    for (const auto& identity : identities) {
        SpeakerIdentity copy = identity;
        // Speakers absorbed into the decided one are marked as the user too, with the same
        // evidence.
        copy.isMe = decision && (identity.id == decision->id ||
                                 std::find(decision->absorbed.begin(), decision->absorbed.end(),
                                           identity.id) != decision->absorbed.end());
        copy.meEvidence = copy.isMe ? std::optional(decision->evidence) : std::nullopt;
        roster.push_back(std::move(copy));
    }
    std::stable_sort(roster.begin(), roster.end(),
                     [](const auto& a, const auto& b) { return a.id < b.id; });
    return roster;
}

std::optional<std::vector<SpeakerIdentity>> MeState::record(
    const std::vector<SpeakerIdentity>& speakers,
    const std::optional<MeResolver::Decision>& decision) {
    std::lock_guard lock(mutex_);
    // The first decision is not a change, nor is deciding again after none: going from 1 to none
    // to 2 counts once.
    if (decision_ && (!decision || decision->id != decision_->id)) changes_ += 1;
    decision_ = decision;
    auto roster = speakerRoster(speakers, decision);
    std::vector<std::int64_t> key;
    key.reserve(roster.size() + 2);
    for (const auto& identity : roster) key.push_back(identity.id);
    // Separates the roster's ids from those of the decision. The key holds ids only, so a change
    // in other speaker fields or in the evidence alone returns nothing. It always has this entry,
    // so it differs from the initial empty key and the first call returns a roster, even an empty
    // one.
    key.push_back(-1);
    if (decision) {
        key.push_back(decision->id);
        key.insert(key.end(), decision->absorbed.begin(), decision->absorbed.end());
    }
    if (key == lastKey_) return std::nullopt;
    lastKey_ = std::move(key);
    return roster;
}

int MeState::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::optional<MeResolver::Decision> MeState::decision() const {
    std::lock_guard lock(mutex_);
    return decision_;
}

}  // namespace OrvoPipeline
