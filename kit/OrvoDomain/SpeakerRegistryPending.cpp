// Settling pending voices (promotion, merges, folds, drops) and the merge
// primitives the final pass shares.

#include "OrvoDomain/PendingTrace.h"
#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OrvoDomain {

namespace {

// Read once: the trace is a developer switch for a whole run.
bool debugPending() {
    static const bool enabled = [] {
        const char* value = std::getenv("ORVO_DEBUG_PENDING");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void trace(std::string_view kind, std::int64_t pending, std::int64_t target, double cos,
           double expected, double speech, double now) {
    if (!debugPending()) return;
    const std::string line = pendingTraceLine(kind, pending, target, cos, expected, speech, now);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool sharesTrack(const std::set<Track>& a, const std::set<Track>& b) {
    return std::any_of(a.begin(), a.end(), [&](Track t) { return b.contains(t); });
}

}  // namespace

// Tries the outcomes for each pending voice in order: strict merge, promotion on enough speech,
// waiting, and, once expired, neighbour fold, lenient merge, drop or promotion. The result maps a
// settled id to the id it now goes by: its own if promoted, 0 if dropped. Voices still waiting are
// not in it. With force, no voice is left waiting for its time to run out.
std::map<std::int64_t, std::int64_t> SpeakerRegistry::resolvePending(
    Track track, double now, bool force, const std::map<std::int64_t, std::int64_t>& surroundedBy) {
    std::lock_guard lock(mutex_);
    Result result;

    std::size_t i = 0;
    // Each merge or drop restarts the scan at 0, since indices have shifted and a changed target
    // may now suit a voice passed over before. The loop still ends, because each restart has
    // removed an entry.
    while (i < entries_.size()) {
        const Entry& p = entries_[i];
        if (!p.pending || (p.foundedOn && *p.foundedOn != track) || !(p.weight > 0)) {
            ++i;
            continue;
        }
        const auto centroid = p.centroid();
        if (!centroid) {
            ++i;
            continue;
        }
        // Copied out because p refers into entries_ and must not be used once a fold or erase has
        // run.
        const std::int64_t pendingID = p.id;
        const double rp = reliability(p.evidence());

        // The best target by cosine over expected similarity; visible entries
        // and older pending ones qualify.
        struct Target {
            std::size_t index;
            double cos;
            double expected;
        };
        std::optional<Target> best;
        std::vector<std::pair<std::size_t, double>> cosines;
        for (std::size_t j = 0; j < entries_.size(); ++j) {
            if (j == i) continue;
            const Entry& r = entries_[j];
            // A pending voice may only join an older one, so two pending voices cannot each choose
            // the other and the smaller id survives.
            if (r.pending && r.id >= pendingID) continue;
            if (!(r.weight > 0)) continue;
            const auto voice = r.centroid();
            if (!voice) continue;
            // An entry with no recorded tracks is open to every voice; otherwise the two must have
            // a track in common.
            if (!r.tracks.empty() && !sharesTrack(r.tracks, p.tracks)) continue;
            const double cos = SpeakerMath::cosine(*centroid, *voice);
            // Little evidence on either side lowers the cosine to be expected. Reliabilities of
            // 0.8 and 0.9 give 0.72, so a mergeScale of 0.85 asks for a cosine of 0.612.
            const double expected = rp * reliability(r.evidence());
            cosines.emplace_back(j, cos);
            // Ranks by ratio, not by plain cosine: 0.50 against an expected 0.60 (0.83) beats 0.55
            // against 0.80 (0.69).
            if (!best || cos / expected > best->cos / best->expected)
                best = Target{j, cos, expected};
        }

        bool marginPassed = false;
        if (best) {
            // The margin compares plain cosines, so the best by ratio can still fail it: 0.50 does
            // not clear a rival at 0.55 plus a margin of 0.1. Starting at -1 lets a lone candidate
            // pass unless its cosine is close to -1.
            double runnerUp = -1;
            for (const auto& [j, cos] : cosines) {
                if (j != best->index) runnerUp = std::max(runnerUp, cos);
            }
            marginPassed =
                !(config_.mergeMargin > 0) || best->cos >= runnerUp + config_.mergeMargin;
        }

        double speech = 0;
        for (const auto& [t, seconds] : p.speech) speech += seconds;

        // Merges into the best target when it stands out and reaches `scale`
        // of the expected similarity.
        auto mergeIntoBest = [&](const char* kind, double scale, std::int64_t& counter,
                                 bool addVoice) {
            if (!best || !marginPassed || best->cos < best->expected * scale) return false;
            // Read before fold, which erases the pending entry and can make best->index point at
            // another one.
            const std::int64_t targetID = entries_[best->index].id;
            trace(kind, pendingID, targetID, best->cos, best->expected, speech, now);
            result[pendingID] = targetID;
            ++counter;
            fold(i, best->index, addVoice);
            return true;
        };

        // Tried before promotion, so even a voice with plenty of speech joins a matching speaker
        // instead of becoming a second one.
        if (mergeIntoBest("merge", config_.mergeScale, outcomes_.merged, true)) {
            i = 0;
            continue;
        }

        if (speech >= config_.minVisibleSeconds) {
            promote(i);
            result[pendingID] = entries_[i].id;
            ++i;
            continue;
        }

        // Too young to give up on: with the default of 6 s, a voice founded at 10 s stays pending
        // until now reaches 16 s.
        if (!(force || now - p.foundedAt >= config_.maxPendingSeconds)) {
            ++i;
            continue;
        }

        // Expired: fold into the surrounding speaker, merge leniently, drop
        // as noise, or promote after all.
        if (speech <= config_.neighbourFoldMaxSeconds) {
            if (auto around = surroundedBy.find(pendingID); around != surroundedBy.end()) {
                std::optional<std::size_t> n;
                for (std::size_t j = 0; j < entries_.size(); ++j) {
                    // Only a visible entry can absorb its neighbour; a surrounding id that is
                    // itself pending or has no entry leads on to the lenient merge.
                    if (entries_[j].id == around->second && !entries_[j].pending) {
                        n = j;
                        break;
                    }
                }
                if (n) {
                    if (auto voice = entries_[*n].centroid()) {
                        const double c = SpeakerMath::cosine(*centroid, *voice);
                        const double expected = rp * reliability(entries_[*n].evidence());
                        // No margin over other speakers is asked for here, only the scaled
                        // similarity: an expected 0.72 at the default scale of 0.5 needs 0.36.
                        if (c >= expected * config_.neighbourFoldScale) {
                            trace("neighbour", pendingID, around->second, c, expected, speech, now);
                            result[pendingID] = around->second;
                            ++outcomes_.expiredMerged;
                            fold(i, *n, false);
                            i = 0;
                            continue;
                        }
                    }
                }
            }
        }
        // Same target and margin result as the strict merge, with a lower bar: 0.72 times 0.6 asks
        // for 0.432. The target's voice is left unchanged.
        if (mergeIntoBest("expire", config_.expiryMergeScale, outcomes_.expiredMerged, false)) {
            i = 0;
            continue;
        }
        if (speech < config_.minPendingSpeechSeconds) {
            result[pendingID] = 0;
            ++outcomes_.dropped;
            // The alias to 0 lets the registry remember that this id was dropped after its entry
            // is gone.
            aliases_[pendingID] = 0;
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
            continue;
        }
        promote(i);
        result[pendingID] = entries_[i].id;
        ++i;
    }
    return result;
}

// Merges by index and removes the source, so both indices must be treated as stale afterwards.
// With addVoice false, the zeroed sum and weight add nothing to the target's voice, while speech,
// tracks and first appearance still move over.
void SpeakerRegistry::fold(std::size_t source, std::size_t target, bool addVoice) {
    Entry& from = entries_[source];
    aliases_[from.id] = entries_[target].id;
    if (!addVoice) {
        // The evidence for the fold is weak: keep the target's voice as it was.
        std::fill(from.sum.begin(), from.sum.end(), 0.0);
        from.weight = 0;
    }
    mergeLocked(from.id, entries_[target].id);
}

// The caller must hold mutex_. Equal ids, or an id without an entry, leave everything unchanged.
void SpeakerRegistry::mergeLocked(std::int64_t from, std::int64_t into) {
    if (from == into) return;
    const auto target = indexOf(into);
    const auto source = indexOf(from);
    if (!target || !source) return;
    Entry& to = entries_[*target];
    const Entry& src = entries_[*source];
    // Sum and weight are added together so that they keep describing the same voice data. If the
    // vector sizes differ, the target keeps its own voice and still receives the speech and
    // tracks.
    if (to.sum.size() == src.sum.size()) {
        for (std::size_t k = 0; k < to.sum.size(); ++k) to.sum[k] += src.sum[k];
        to.weight += src.weight;
    }
    for (const auto& [track, seconds] : src.speech) to.speech[track] += seconds;
    to.tracks.insert(src.tracks.begin(), src.tracks.end());
    to.firstSeen = std::min(to.firstSeen, src.firstSeen);
    if (src.enrolledSimilarity) {
        // Keeps the higher of the two marks; a target without one takes over the source's.
        to.enrolledSimilarity = std::max(to.enrolledSimilarity.value_or(*src.enrolledSimilarity),
                                         *src.enrolledSimilarity);
    }
    // Whoever still holds the old id finds the entry that carries its speech.
    aliases_[from] = into;
    // Must come last: to and src refer into entries_, and erasing shifts every entry behind the
    // source.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*source));
}

}  // namespace OrvoDomain
