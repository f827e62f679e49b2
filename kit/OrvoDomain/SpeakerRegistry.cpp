/*
 * Keeps the registry's entries, their ids and their running voice averages, and answers queries
 * about them. An entry starts with a pending or a visible id, and add() piles weighted embeddings
 * onto it, from which centroid() derives the voice on request. Promotion swaps a pending id for a
 * visible one and records an alias, so ids handed out earlier still resolve.
 */
#include "OrvoDomain/SpeakerRegistry.h"

#include "OrvoDomain/SpeakerMath.h"

#include <algorithm>

namespace OrvoDomain {

namespace {

// Guards against an alias cycle; real chains are pending -> visible -> merged.
constexpr int maxAliasLinks = 64;

}  // namespace

// The founding share stands in until enough speech is credited: founded on 4 s with 1 s heard
// gives max(1, 2) = 2.
double SpeakerRegistry::Entry::evidence() const {
    double total = 0;
    for (const auto& [track, seconds] : speech) total += seconds;
    return std::max(total, 0.5 * foundingSeconds);
}

std::optional<std::vector<float>> SpeakerRegistry::Entry::centroid() const {
    if (!(weight > 0)) return std::nullopt;
    std::vector<float> mean(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) mean[i] = static_cast<float>(sum[i] / weight);
    return SpeakerMath::normalized(std::span<const float>(mean));
}

SpeakerRegistry::SpeakerRegistry(Config config, std::optional<Voiceprint> voiceprint)
    : config_(config), voiceprint_(std::move(voiceprint)) {}

// Rises with seconds towards the ceiling without reaching it; at reliabilityHalfSeconds it is half
// the ceiling. The 0.1 s floor keeps very short speech from scoring zero.
double SpeakerRegistry::reliability(double seconds) const {
    const double s = std::max(seconds, 0.1);
    return config_.reliabilityCeiling * s / (s + config_.reliabilityHalfSeconds);
}

// Follows at most maxAliasLinks links. An id without an alias, known or not, comes back unchanged.
std::int64_t SpeakerRegistry::resolveLocked(std::int64_t id) const {
    for (int link = 0; link <= maxAliasLinks; ++link) {
        auto it = aliases_.find(id);
        if (it == aliases_.end() || it->second == id) return id;
        if (link == maxAliasLinks) break;
        id = it->second;
    }
    return id;
}

// Matches the id as given without following aliases, so a retired id finds nothing.
std::optional<std::size_t> SpeakerRegistry::indexOf(std::int64_t id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) return i;
    }
    return std::nullopt;
}

std::int64_t SpeakerRegistry::takeVisibleID() {
    std::int64_t highest = 0;
    for (const auto& entry : entries_) {
        if (entry.id <= maxVisibleID) highest = std::max(highest, entry.id);
    }
    // nextVisibleID_ holds the last id issued, not the next one. Counting from it as well as from
    // the entries keeps the id of a removed entry from being reissued: after 3 is issued and its
    // entry goes, the next is still 4.
    nextVisibleID_ = std::max(highest, nextVisibleID_) + 1;
    return nextVisibleID_;
}

std::size_t SpeakerRegistry::newEntry(double time, std::optional<double> enrolled, bool pending) {
    Entry entry;
    if (pending) {
        ++nextPendingID_;
        entry.id = pendingBase + nextPendingID_;
    } else {
        entry.id = takeVisibleID();
    }
    // Only a starting size; add() resizes the sum if the first embedding differs in length.
    entry.sum.assign(voiceprint_ ? voiceprint_->vector.size() : 0, 0.0);
    entry.firstSeen = time;
    entry.enrolledSimilarity = enrolled;
    entry.pending = pending;
    // May reallocate entries_, so references to entries taken before this call must not be used
    // afterwards.
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void SpeakerRegistry::promote(std::size_t index) {
    Entry& entry = entries_[index];
    entry.pending = false;
    // An entry that already has a visible id keeps it, and does not count as promoted.
    if (entry.id < pendingBase) return;
    const std::int64_t old = entry.id;
    entry.id = takeVisibleID();
    // Holders of the pending id reach the entry only through this alias.
    aliases_[old] = entry.id;
    ++outcomes_.promoted;
}

void SpeakerRegistry::add(const std::vector<float>& embedding, double weight, std::size_t index) {
    Entry& entry = entries_[index];
    // A different length means another embedding model: its old voice cannot
    // be mixed with the new one.
    if (entry.sum.size() != embedding.size()) {
        entry.sum.assign(embedding.size(), 0.0);
        entry.weight = 0;
    }
    for (std::size_t i = 0; i < embedding.size(); ++i) {
        // Weighting by seconds lets long speech outweigh short: 3 s and 1 s windows count 3:1 in
        // the mean.
        entry.sum[i] += weight * static_cast<double>(embedding[i]);
    }
    entry.weight += weight;
}

std::int64_t SpeakerRegistry::resolve(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    return resolveLocked(id);
}

bool SpeakerRegistry::isPending(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    auto index = indexOf(id);
    return index && entries_[*index].pending;
}

void SpeakerRegistry::merge(std::int64_t from, std::int64_t into) {
    std::lock_guard lock(mutex_);
    mergeLocked(from, into);
}

std::vector<SpeakerIdentity> SpeakerRegistry::identities() const {
    std::lock_guard lock(mutex_);
    std::vector<SpeakerIdentity> result;
    for (const auto& entry : entries_) {
        // A pending id is provisional, so such an entry is not reported until it is promoted.
        if (entry.pending) continue;
        SpeakerIdentity identity;
        identity.id = entry.id;
        identity.isMe = entry.enrolledSimilarity.has_value();
        if (entry.enrolledSimilarity) {
            identity.meEvidence = MeEvidence::voiceprint(*entry.enrolledSimilarity);
        }
        for (const auto& [track, seconds] : entry.speech) {
            if (seconds > 0) identity.speechSeconds[track] = seconds;
        }
        identity.firstSeen = entry.firstSeen;
        identity.isBackground = false;
        identity.voice = entry.centroid();
        result.push_back(std::move(identity));
    }
    return result;
}

std::optional<SpeakerRegistry::EnrolledMatch> SpeakerRegistry::enrolledMe() const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
        if (entry.enrolledSimilarity) return EnrolledMatch{entry.id, *entry.enrolledSimilarity};
    }
    return std::nullopt;
}

SpeakerRegistry::PendingOutcomes SpeakerRegistry::pendingOutcomes() const {
    std::lock_guard lock(mutex_);
    return outcomes_;
}

std::vector<SpeakerRegistry::Entry> SpeakerRegistry::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

}  // namespace OrvoDomain
