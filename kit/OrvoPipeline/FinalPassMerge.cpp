/*
 * Turns the centroids into unit vectors, then keeps joining the pair that clears its threshold by
 * the widest margin until no pair does. Speech seconds, unit vectors and redirects are keyed by
 * slot and must change together at each join, since the next round compares the updated values.
 * The redirects are applied to the spans only at the end.
 */
#include "OrvoPipeline/FinalPassMerge.h"

#include "OrvoDomain/SpeakerMath.h"

#include <algorithm>
#include <optional>
#include <set>

namespace OrvoPipeline {

using OrvoDomain::DiarizationSnapshot;
namespace SpeakerMath = OrvoDomain::SpeakerMath;

namespace {

// A slot may have a centroid but no spans; it counts as 0 seconds, and the lookup adds no entry.
double valueOr0(const std::map<std::int64_t, double>& map, std::int64_t key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

struct Pair {
    std::int64_t a;
    std::int64_t b;
    double margin;
};

}  // namespace

SplitMerge mergeSplits(const DiarizationSnapshot& snapshot,
                       const std::map<std::int64_t, std::vector<float>>& centroids,
                       double threshold, const PairThreshold& pairThreshold) {
    // No cosine exceeds 1, so nothing could merge; a pair threshold may still lower the bar, so it
    // rules out this shortcut.
    if (threshold > 1.0 && !pairThreshold) return {snapshot, centroids};

    std::map<std::int64_t, double> speech;
    for (const auto& span : snapshot.spans) speech[span.slot] += span.span.duration();

    std::map<std::int64_t, std::vector<float>> units;
    for (const auto& [slot, centroid] : centroids) {
        if (auto unit = SpeakerMath::normalized(std::span<const float>(centroid)))
            units.emplace(slot, std::move(*unit));
    }

    std::map<std::int64_t, std::int64_t> redirect;
    for (;;) {
        std::optional<Pair> best;
        for (auto a = units.begin(); a != units.end(); ++a) {
            for (auto b = std::next(a); b != units.end(); ++b) {
                const double cos = SpeakerMath::cosine(a->second, b->second);
                double t = threshold;
                if (pairThreshold) {
                    // The pair threshold can only loosen the limit: with 0.8 given, 0.7 yields 0.7
                    // but 0.9 yields 0.8.
                    t = std::min(
                        pairThreshold(valueOr0(speech, a->first), valueOr0(speech, b->first)),
                        threshold);
                }
                // Written as a negation so that a NaN cosine is rejected too.
                if (!(cos >= t)) continue;
                // Cosine 0.80 against 0.70 beats 0.90 against 0.85, because the margin counts. On
                // a tie the earlier pair in slot order stays.
                const double margin = cos - t;
                if (!best || margin > best->margin) best = Pair{a->first, b->first, margin};
            }
        }
        if (!best) break;

        // Equal speech keeps a, the lower slot number.
        const bool bWins = valueOr0(speech, best->b) > valueOr0(speech, best->a);
        const std::int64_t survivor = bWins ? best->b : best->a;
        const std::int64_t absorbed = bWins ? best->a : best->b;
        // The minimum weight keeps two slots without speech from summing to a zero vector.
        const auto ws = static_cast<float>(std::max(valueOr0(speech, survivor), 0.001));
        const auto wx = static_cast<float>(std::max(valueOr0(speech, absorbed), 0.001));

        std::vector<float>& kept = units[survivor];
        const std::vector<float>& gone = units[absorbed];
        std::vector<float> merged(std::min(kept.size(), gone.size()));
        for (std::size_t i = 0; i < merged.size(); ++i) merged[i] = kept[i] * ws + gone[i] * wx;
        // If the sum has no usable direction, the survivor keeps its former vector.
        if (auto unit = SpeakerMath::normalized(std::span<const float>(merged)))
            kept = std::move(*unit);
        units.erase(absorbed);

        const double total = valueOr0(speech, survivor) + valueOr0(speech, absorbed);
        speech.erase(absorbed);
        speech[survivor] = total;

        // Keeps redirects one step deep: after 3 to 2, joining 2 into 1 rewrites the first as 3 to
        // 1.
        for (auto& [from, to] : redirect) {
            if (to == absorbed) to = survivor;
        }
        redirect[absorbed] = survivor;
    }

    if (redirect.empty()) return {snapshot, centroids};

    SplitMerge out;
    out.snapshot.confirmedUntil = snapshot.confirmedUntil;
    out.snapshot.spans.reserve(snapshot.spans.size());
    std::set<std::int64_t> slots;
    for (auto span : snapshot.spans) {
        if (const auto it = redirect.find(span.slot); it != redirect.end()) span.slot = it->second;
        slots.insert(span.slot);
        out.snapshot.spans.push_back(span);
    }
    // Counts slots that occur in spans, so a centroid without spans adds no speaker.
    out.snapshot.numSpeakers = static_cast<std::int64_t>(slots.size());
    out.centroids = std::move(units);
    return out;
}

}  // namespace OrvoPipeline
