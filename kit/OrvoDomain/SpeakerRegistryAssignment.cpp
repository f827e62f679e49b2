// Placing the local speakers of one analysed window onto registry entries.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <algorithm>

namespace OrvoDomain {

namespace {

constexpr std::int64_t voiceprintIndex = -1;  // a pair with the enrolled voiceprint itself

struct ScaledPair {
    std::size_t c = 0;
    std::int64_t e = 0;
    double cosine = 0;
    double expected = 0;
    double threshold = 0;
};

struct FixedPair {
    std::size_t c = 0;
    std::int64_t e = 0;
    double score = 0;
    double cosine = 0;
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
template <typename Pair, typename Key>
void rank(std::vector<Pair>& pairs, Key key) {
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        const double ka = key(a), kb = key(b);
        if (ka != kb) return ka > kb;
        if (a.c != b.c) return a.c < b.c;
        return a.e < b.e;
    });
}

// Walks the ranked pairs and accepts each that passes, one entry per
// candidate and one candidate per entry; fills `used` with the entries taken.
template <typename Pair, typename Accepts>
std::map<std::size_t, Pair> acceptGreedily(const std::vector<Pair>& pairs,
                                           std::set<std::int64_t>& used, Accepts accepts) {
    std::map<std::size_t, Pair> chosen;
    for (const auto& pair : pairs) {
        if (chosen.contains(pair.c) || used.contains(pair.e)) continue;
        if (accepts(pair)) {
            chosen[pair.c] = pair;
            used.insert(pair.e);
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
    Result result = config_.evidenceScaled ? assignScaled(candidates, track, time)
                                           : assignFixed(candidates, track, time);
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

SpeakerRegistry::Result SpeakerRegistry::assignScaled(const std::vector<Candidate>& candidates,
                                                      Track track, double time) {
    const auto unit = normalizedEmbeddings(candidates);
    flagEnrolledIfKnown();
    const auto enrolled = firstEnrolled(entries_);

    std::vector<ScaledPair> pairs;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (!unit[c]) continue;
        const auto& g = *unit[c];
        const double rc = reliability(candidates[c].cleanSeconds);
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            const Entry& entry = entries_[e];
            const bool isEnrolled = enrolled == e;
            double cos = 0;
            if (auto centroid = entry.centroid()) {
                cos = SpeakerMath::cosine(g, *centroid);
            } else if (!isEnrolled) {
                continue;
            }
            double evidence = entry.evidence();
            if (isEnrolled && voiceprint_) {
                // The user's entry also answers for the enrolled voice.
                const double v = SpeakerMath::cosine(voiceprint_->vector, g);
                if (cos < v) {
                    cos = v;
                    evidence = std::max(evidence, voiceprint_->speechSeconds);
                }
            }
            if (crossesTracks(entry, track, cos, config_.crossTrackThreshold)) continue;
            const double expected = rc * reliability(evidence);
            const double threshold =
                std::max(config_.minAssignThreshold, config_.assignScale * expected);
            pairs.push_back({c, static_cast<std::int64_t>(e), cos, expected, threshold});
        }
        if (!enrolled && voiceprint_) {
            const double v = SpeakerMath::cosine(voiceprint_->vector, g);
            if (v >= config_.meThreshold) {
                pairs.push_back({c, voiceprintIndex, v, 1.0, config_.meThreshold});
            }
        }
    }

    if (config_.rankByEvidence) {
        rank(pairs, [](const ScaledPair& p) { return p.cosine / std::max(p.expected, 1e-6); });
    } else {
        rank(pairs, [](const ScaledPair& p) { return p.cosine; });
    }

    std::set<std::int64_t> used;
    const auto chosen =
        acceptGreedily(pairs, used, [](const ScaledPair& p) { return p.cosine >= p.threshold; });

    Result result;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const Candidate& candidate = candidates[c];
        auto own = [&](auto accept) -> const ScaledPair* {
            for (const auto& pair : pairs) {
                if (pair.c == c && pair.e >= 0 && accept(pair)) return &pair;
            }
            return nullptr;
        };
        auto placeOn = [&](std::size_t index) {
            entries_[index].tracks.insert(track);
            result[candidate.local] = entries_[index].id;
        };

        if (auto it = chosen.find(c); it != chosen.end()) {
            const ScaledPair& p = it->second;
            std::size_t w = 0;
            bool update = candidate.cleanSeconds >= config_.updateMinSeconds;
            if (p.e == voiceprintIndex) {
                // The user's first match: mark the entry this voice already
                // has, if no better candidate took it, else found one.
                const ScaledPair* match = own([&](const ScaledPair& q) {
                    return !used.contains(q.e) && q.cosine >= q.threshold;
                });
                if (match) {
                    used.insert(match->e);
                    w = static_cast<std::size_t>(match->e);
                    entries_[w].enrolledSimilarity = p.cosine;
                } else {
                    w = newEntry(time, p.cosine, false);
                }
                if (entries_[w].pending) promote(w);
            } else {
                w = static_cast<std::size_t>(p.e);
                double runnerUp = -1;
                for (const auto& q : pairs) {
                    if (q.c == c && q.e >= 0 && q.e != p.e && q.cosine >= q.threshold) {
                        runnerUp = std::max(runnerUp, q.cosine);
                    }
                }
                update =
                    update && p.cosine >= p.expected * config_.updateScale &&
                    p.cosine >= config_.updateFloor &&
                    (!(config_.updateMargin > 0) || p.cosine >= runnerUp + config_.updateMargin);
            }
            if (update) add(*unit[c], candidate.cleanSeconds, w);
            placeOn(w);
            continue;
        }

        // Taken match: a better candidate took the entry this one matches.
        if (auto taken = own([](const ScaledPair& q) { return q.cosine >= q.threshold; })) {
            result[candidate.local] = entries_[static_cast<std::size_t>(taken->e)].id;
            continue;
        }

        // Continuity: the speaker clearly carries on an id of earlier windows.
        if (!candidate.continuity.empty()) {
            auto top = candidate.continuity.begin();
            for (auto it = candidate.continuity.begin(); it != candidate.continuity.end(); ++it) {
                if (it->second > top->second) top = it;  // ties keep the lower id
            }
            if (top->second >= config_.continuityVeto) {
                auto index = indexOf(top->first);
                if (index && !entries_[*index].pending) {
                    const auto e = static_cast<std::int64_t>(*index);
                    auto fits = own([&](const ScaledPair& q) {
                        return q.e == e && q.cosine >= q.expected * config_.neighbourFoldScale;
                    });
                    if (fits) {
                        placeOn(*index);
                        continue;
                    }
                }
            }
        }

        // A new voice.
        if (candidate.cleanSeconds >= config_.newSpeakerMinSeconds && unit[c]) {
            const std::size_t index = newEntry(time, std::nullopt, config_.minVisibleSeconds > 0);
            add(*unit[c], candidate.cleanSeconds, index);
            Entry& entry = entries_[index];
            entry.foundedOn = track;
            entry.foundedAt = time;
            entry.foundingSeconds = candidate.cleanSeconds;
            used.insert(static_cast<std::int64_t>(index));
            placeOn(index);
            continue;
        }

        // Weak attachment, even to an entry taken in this window.
        if (auto weak =
                own([&](const ScaledPair& q) { return q.cosine >= config_.weakThreshold; })) {
            used.insert(weak->e);
            placeOn(static_cast<std::size_t>(weak->e));
        }
    }

    flagEnrolledIfKnown();
    return result;
}

SpeakerRegistry::Result SpeakerRegistry::assignFixed(const std::vector<Candidate>& candidates,
                                                     Track track, double time) {
    const auto unit = normalizedEmbeddings(candidates);
    std::vector<std::optional<std::vector<float>>> centroids;
    centroids.reserve(entries_.size());
    for (const auto& entry : entries_) centroids.push_back(entry.centroid());
    flagEnrolledIfKnown();
    const auto enrolled = firstEnrolled(entries_);

    std::vector<FixedPair> pairs;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto& g = unit[c];
        for (std::size_t e = 0; e < entries_.size(); ++e) {
            const Entry& entry = entries_[e];
            double cos = g && centroids[e] ? SpeakerMath::cosine(*g, *centroids[e]) : 0.0;
            if (enrolled == e && voiceprint_ && g) {
                cos = std::max(cos, SpeakerMath::cosine(voiceprint_->vector, *g));
            }
            if (crossesTracks(entry, track, cos, config_.crossTrackThreshold)) continue;
            double share = 0;
            if (auto it = candidates[c].continuity.find(entry.id);
                it != candidates[c].continuity.end()) {
                share = it->second;
            }
            pairs.push_back(
                {c, static_cast<std::int64_t>(e), cos + config_.continuityWeight * share, cos});
        }
        if (!enrolled && voiceprint_ && g) {
            const double v = SpeakerMath::cosine(voiceprint_->vector, *g);
            if (v >= config_.meThreshold) pairs.push_back({c, voiceprintIndex, v, v});
        }
    }
    rank(pairs, [](const FixedPair& p) { return p.score; });

    std::set<std::int64_t> used;
    const auto chosen = acceptGreedily(
        pairs, used, [&](const FixedPair& p) { return p.score >= config_.assignThreshold; });

    Result result;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const Candidate& candidate = candidates[c];
        auto placeOn = [&](std::size_t index) {
            entries_[index].tracks.insert(track);
            result[candidate.local] = entries_[index].id;
        };
        auto first = [&](auto accept) -> const FixedPair* {
            for (const auto& pair : pairs) {
                if (pair.c == c && pair.e >= 0 && !used.contains(pair.e) && accept(pair)) {
                    return &pair;
                }
            }
            return nullptr;
        };

        if (auto it = chosen.find(c); it != chosen.end()) {
            const FixedPair& p = it->second;
            std::size_t w = static_cast<std::size_t>(p.e);
            if (p.e == voiceprintIndex) {
                const FixedPair* match =
                    first([&](const FixedPair& q) { return q.cosine >= config_.assignThreshold; });
                if (match) {
                    used.insert(match->e);
                    w = static_cast<std::size_t>(match->e);
                    entries_[w].enrolledSimilarity = p.cosine;
                } else {
                    w = newEntry(time, p.cosine, false);
                }
            }
            if (candidate.cleanSeconds >= config_.updateMinSeconds && unit[c]) {
                add(*unit[c], candidate.cleanSeconds, w);
            }
            placeOn(w);
            continue;
        }

        if (candidate.cleanSeconds >= config_.newSpeakerMinSeconds && unit[c]) {
            const std::size_t index = newEntry(time, std::nullopt, false);
            add(*unit[c], candidate.cleanSeconds, index);
            used.insert(static_cast<std::int64_t>(index));
            placeOn(index);
            continue;
        }

        if (auto weak =
                first([&](const FixedPair& q) { return q.score >= config_.weakThreshold; })) {
            used.insert(weak->e);
            placeOn(static_cast<std::size_t>(weak->e));
        }
    }

    flagEnrolledIfKnown();
    return result;
}

}  // namespace OrvoDomain
