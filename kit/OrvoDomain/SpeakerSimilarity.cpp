/*
 * Proposes pairs of speakers that may be one voice, without changing any of them. Identities are
 * first filtered down to candidates, each two candidates are compared by cosine, and the pairs
 * that reach the threshold are ranked and thinned out greedily. No state is kept between calls.
 */
#include "OrvoDomain/SpeakerSimilarity.h"

#include "OrvoDomain/SpeakerMath.h"

#include <algorithm>

namespace OrvoDomain {

std::vector<SpeakerSimilarity> SpeakerSimilarity::suggestions(
    const std::vector<SpeakerIdentity>& identities, double threshold, double minSeconds,
    const std::set<std::int64_t>& excluding) {
    // Points into identities, which saves copying the voices; the pointers are used only within
    // this call.
    std::vector<const SpeakerIdentity*> candidates;
    for (const auto& identity : identities) {
        if (identity.isMe || identity.isBackground || excluding.count(identity.id) ||
            !identity.voice) {
            continue;
        }
        // Speech is summed over all tracks, so 6 s on one and 5 s on another pass a minimum of 10.
        double total = 0;
        for (const auto& [track, seconds] : identity.speechSeconds) total += seconds;
        if (total >= minSeconds) candidates.push_back(&identity);
    }

    std::vector<SpeakerSimilarity> pairs;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const double similarity =
                SpeakerMath::cosine(*candidates[i]->voice, *candidates[j]->voice);
            if (similarity >= threshold) {
                const auto [lo, hi] = std::minmax(candidates[i]->id, candidates[j]->id);
                pairs.push_back({lo, hi, similarity});
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        if (a.similarity != b.similarity) return a.similarity > b.similarity;
        if (a.keep != b.keep) return a.keep < b.keep;
        return a.drop < b.drop;
    });

    std::vector<SpeakerSimilarity> result;
    std::set<std::int64_t> used;
    for (const auto& pair : pairs) {
        // A speaker used by a stronger pair is skipped: after (1,2) at 0.9, the pair (2,3) at 0.8
        // is left out.
        if (used.count(pair.keep) || used.count(pair.drop)) continue;
        used.insert(pair.keep);
        used.insert(pair.drop);
        result.push_back(pair);
    }
    return result;
}

}  // namespace OrvoDomain
