// Placing the local speakers of one analysed window onto registry entries.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <algorithm>

namespace OrvoDomain {

namespace {

constexpr std::int64_t voiceprintIndex = -1;  // a pair with the enrolled voiceprint itself

// One candidate of the window against one entry, or against the enrolled
// voiceprint itself (entry voiceprintIndex).
struct Pair {
    std::size_t candidate = 0;
    std::int64_t entry = 0;
    double cosine = 0;
    // What the greedy walk accepts by: the cosine, plus the continuity bonus
    // under fixed thresholds.
    double score = 0;
    // The cosine the evidence of both sides leads one to expect (scaled
    // thresholds only).
    double expected = 1;
    double threshold = 0;  // the score that accepts the pair

    bool accepted() const { return score >= threshold; }
};

std::vector<std::optional<std::vector<float>>> normalizedEmbeddings(
    const std::vector<SpeakerRegistry::Candidate>& candidates) {
    std::vector<std::optional<std::vector<float>>> result;
    result.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        result.push_back(SpeakerMath::normalized(candidate.embedding));
    }
    return result;
}

// An entry already heard on other tracks only is matched from this track only
// by a cosine of at least crossTrackThreshold.
bool crossesTracks(const SpeakerRegistry::Entry& entry, Track track, double cosine,
                   double crossTrackThreshold) {
    return !entry.tracks.empty() && !entry.tracks.contains(track) && cosine < crossTrackThreshold;
}

// The stable order every greedy walk follows: key descending, then candidate,
// then entry (the voiceprint, -1, first).
template <typename Key>
void rank(std::vector<Pair>& pairs, Key key) {
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        const double ka = key(a), kb = key(b);
        if (ka != kb) return ka > kb;
        if (a.candidate != b.candidate) return a.candidate < b.candidate;
        return a.entry < b.entry;
    });
}

// Walks the ranked pairs and accepts each that passes, one entry per
// candidate and one candidate per entry; fills `used` with the entries taken.
std::map<std::size_t, Pair> acceptGreedily(const std::vector<Pair>& pairs,
                                           std::set<std::int64_t>& used) {
    std::map<std::size_t, Pair> chosen;
    for (const auto& pair : pairs) {
        if (chosen.contains(pair.candidate) || used.contains(pair.entry)) continue;
        if (pair.accepted()) {
            chosen[pair.candidate] = pair;
            used.insert(pair.entry);
        }
    }
    return chosen;
}

std::optional<std::size_t> firstEnrolled(const std::vector<SpeakerRegistry::Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].enrolledSimilarity) return i;
    }
    return std::nullopt;
}

}  // namespace

std::map<std::int64_t, std::int64_t> SpeakerRegistry::assign(
    const std::vector<Candidate>& candidates, Track track, double time) {
    std::lock_guard lock(mutex_);
    Result result = assignLocked(candidates, track, time);
    for (auto& [local, id] : result) id = resolveLocked(id);
    return result;
}

void SpeakerRegistry::flagEnrolledIfKnown() {
    if (!voiceprint_) return;
    if (firstEnrolled(entries_)) return;
    std::optional<std::size_t> best;
    double bestScore = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        double score = -1;
        if (entries_[i].weight > 0) {
            if (auto centroid = entries_[i].centroid()) {
                score = SpeakerMath::cosine(voiceprint_->vector, *centroid);
            }
        }
        if (!best || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (!best || bestScore < config_.meThreshold) return;
    entries_[*best].enrolledSimilarity = bestScore;
    if (entries_[*best].pending) promote(*best);
}

SpeakerRegistry::Result SpeakerRegistry::assignLocked(const std::vector<Candidate>& candidates,
                                                      Track track, double time) {
    const bool scaled = config_.evidenceScaled;
    const auto embeddings = normalizedEmbeddings(candidates);
    flagEnrolledIfKnown();

    const auto enrolled = firstEnrolled(entries_);
    std::vector<std::optional<std::vector<float>>> centroids;
    centroids.reserve(entries_.size());
    for (const auto& entry : entries_) centroids.push_back(entry.centroid());

    std::vector<Pair> pairs;
    for (std::size_t candidate = 0; candidate < candidates.size(); ++candidate) {
        const auto& embedding = embeddings[candidate];
        // Under fixed thresholds a candidate without a voice still meets
        // every entry at cosine 0, so continuity alone can carry it.
        if (scaled && !embedding) continue;
        const bool hearsVoiceprint = voiceprint_ && embedding;
        const double voiceprintCosine =
            hearsVoiceprint ? SpeakerMath::cosine(voiceprint_->vector, *embedding) : 0.0;
        const double candidateReliability = reliability(candidates[candidate].cleanSeconds);
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            const Entry& entry = entries_[index];
            const bool isEnrolled = enrolled == index;
            if (scaled && !centroids[index] && !isEnrolled) continue;
            double cosine = embedding && centroids[index]
                                ? SpeakerMath::cosine(*embedding, *centroids[index])
                                : 0.0;
            double evidence = entry.evidence();
            // The user's entry also answers for the enrolled voice.
            if (isEnrolled && hearsVoiceprint && cosine < voiceprintCosine) {
                cosine = voiceprintCosine;
                evidence = std::max(evidence, voiceprint_->speechSeconds);
            }
            if (crossesTracks(entry, track, cosine, config_.crossTrackThreshold)) continue;
            Pair pair{.candidate = candidate,
                      .entry = static_cast<std::int64_t>(index),
                      .cosine = cosine,
                      .score = cosine};
            if (scaled) {
                pair.expected = candidateReliability * reliability(evidence);
                pair.threshold =
                    std::max(config_.minAssignThreshold, config_.assignScale * pair.expected);
            } else {
                const auto& continuity = candidates[candidate].continuity;
                if (auto it = continuity.find(entry.id); it != continuity.end()) {
                    pair.score += config_.continuityWeight * it->second;
                }
                pair.threshold = config_.assignThreshold;
            }
            pairs.push_back(pair);
        }
        if (!enrolled && hearsVoiceprint && voiceprintCosine >= config_.meThreshold) {
            pairs.push_back({.candidate = candidate,
                             .entry = voiceprintIndex,
                             .cosine = voiceprintCosine,
                             .score = voiceprintCosine,
                             .threshold = scaled ? config_.meThreshold : config_.assignThreshold});
        }
    }

    if (scaled && config_.rankByEvidence) {
        rank(pairs, [](const Pair& p) { return p.cosine / std::max(p.expected, 1e-6); });
    } else {
        rank(pairs, [](const Pair& p) { return p.score; });
    }

    std::set<std::int64_t> used;
    const auto chosen = acceptGreedily(pairs, used);

    Result result;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        const Candidate& candidate = candidates[index];
        const auto& embedding = embeddings[index];
        // The candidate's best-ranked pair with an entry that `accept`s;
        // fixed thresholds also pass over entries taken in this window.
        auto bestPair = [&](auto accept) -> const Pair* {
            for (const auto& pair : pairs) {
                if (pair.candidate != index || pair.entry < 0) continue;
                if (!scaled && used.contains(pair.entry)) continue;
                if (accept(pair)) return &pair;
            }
            return nullptr;
        };
        auto placeOn = [&](std::size_t entry) {
            entries_[entry].tracks.insert(track);
            result[candidate.local] = entries_[entry].id;
        };

        if (auto it = chosen.find(index); it != chosen.end()) {
            const Pair& pair = it->second;
            std::size_t target = 0;
            bool update = candidate.cleanSeconds >= config_.updateMinSeconds && embedding;
            if (pair.entry == voiceprintIndex) {
                // The user's first match: mark the entry this voice already
                // has, if no better candidate took it, else found one.
                const Pair* match = bestPair([&](const Pair& other) {
                    return !used.contains(other.entry) && other.cosine >= other.threshold;
                });
                if (match) {
                    used.insert(match->entry);
                    target = static_cast<std::size_t>(match->entry);
                    entries_[target].enrolledSimilarity = pair.cosine;
                } else {
                    target = newEntry(time, pair.cosine, false);
                }
                if (scaled && entries_[target].pending) promote(target);
            } else {
                target = static_cast<std::size_t>(pair.entry);
                if (scaled) {
                    double runnerUp = -1;
                    for (const auto& other : pairs) {
                        if (other.candidate == index && other.entry >= 0 &&
                            other.entry != pair.entry && other.accepted()) {
                            runnerUp = std::max(runnerUp, other.cosine);
                        }
                    }
                    update = update && pair.cosine >= pair.expected * config_.updateScale &&
                             pair.cosine >= config_.updateFloor &&
                             (!(config_.updateMargin > 0) ||
                              pair.cosine >= runnerUp + config_.updateMargin);
                }
            }
            if (update) add(*embedding, candidate.cleanSeconds, target);
            placeOn(target);
            continue;
        }

        if (scaled) {
            // Taken match: a better candidate took the entry this one matches.
            if (auto taken = bestPair([](const Pair& other) { return other.accepted(); })) {
                result[candidate.local] = entries_[static_cast<std::size_t>(taken->entry)].id;
                continue;
            }

            // Continuity: the speaker clearly carries on an id of earlier
            // windows.
            if (!candidate.continuity.empty()) {
                auto top = candidate.continuity.begin();
                for (auto it = candidate.continuity.begin(); it != candidate.continuity.end();
                     ++it) {
                    if (it->second > top->second) top = it;  // ties keep the lower id
                }
                if (top->second >= config_.continuityVeto) {
                    auto entry = indexOf(top->first);
                    if (entry && !entries_[*entry].pending) {
                        const auto wanted = static_cast<std::int64_t>(*entry);
                        auto fits = bestPair([&](const Pair& other) {
                            return other.entry == wanted &&
                                   other.cosine >= other.expected * config_.neighbourFoldScale;
                        });
                        if (fits) {
                            placeOn(*entry);
                            continue;
                        }
                    }
                }
            }
        }

        // A new voice.
        if (candidate.cleanSeconds >= config_.newSpeakerMinSeconds && embedding) {
            const std::size_t entry =
                newEntry(time, std::nullopt, scaled && config_.minVisibleSeconds > 0);
            add(*embedding, candidate.cleanSeconds, entry);
            if (scaled) {
                Entry& founded = entries_[entry];
                founded.foundedOn = track;
                founded.foundedAt = time;
                founded.foundingSeconds = candidate.cleanSeconds;
            }
            used.insert(static_cast<std::int64_t>(entry));
            placeOn(entry);
            continue;
        }

        // Weak attachment; under scaled thresholds even to an entry taken in
        // this window.
        const double weakBy = config_.weakThreshold;
        if (auto weak = bestPair([&](const Pair& other) {
                return (scaled ? other.cosine : other.score) >= weakBy;
            })) {
            used.insert(weak->entry);
            placeOn(static_cast<std::size_t>(weak->entry));
        }
    }

    flagEnrolledIfKnown();
    return result;
}

}  // namespace OrvoDomain
