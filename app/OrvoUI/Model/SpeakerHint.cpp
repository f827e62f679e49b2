/*
 * Compares the voiceprints of a meeting's speakers pair by pair and proposes merges for the close
 * ones. A roster is first narrowed to usable candidates, then every pair of them is scored by
 * cosine, and the surviving hints are sorted and thinned so that no speaker appears twice. Nothing
 * is kept between calls; pairs turned down earlier come in through the caller's set.
 */
#include "OrvoUI/Model/SpeakerHint.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OrvoUI::Model {
namespace {

// Speech on both tracks counts together: 4 s of microphone and 6 s of system audio reach the 10 s
// minimum. The voice check here is what lets suggestions() dereference it.
bool isCandidate(const MeetingSpeakerInfo& entry) {
    return !entry.isMe && !entry.isBackground && !entry.key.empty() && entry.key != "me" &&
           entry.voice && entry.micSeconds + entry.systemSeconds >= SpeakerHint::minSeconds;
}

std::optional<double> cosine(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size() || a.empty()) return std::nullopt;
    double dot = 0;
    double p = 0;
    double q = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double x = a[i];
        const double y = b[i];
        dot += x * y;
        p += x * x;
        q += y * y;
    }
    const double norm = std::sqrt(p * q);
    // Written as a negation so that a NaN norm is refused along with a near-zero one, which would
    // make the division meaningless.
    if (!(norm > 1e-12)) return std::nullopt;
    return dot / norm;
}

}  // namespace

// Two people who both speak in the demo's main meeting, so previews and
// the sample store's hint pool show the hint on the meeting they open.
SpeakerHint SpeakerHint::sample() {
    return SpeakerHint{"marek", "thanh", {2, 4}, 0.82};
}

std::vector<SpeakerHint> SpeakerHint::suggestions(const std::vector<MeetingSpeakerInfo>& roster,
                                                  const SpeakerPairSet& declined) {
    std::vector<const MeetingSpeakerInfo*> candidates;
    for (const MeetingSpeakerInfo& entry : roster) {
        if (isCandidate(entry)) candidates.push_back(&entry);
    }

    std::vector<SpeakerHint> hints;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const MeetingSpeakerInfo& a = *candidates[i];
            const MeetingSpeakerInfo& b = *candidates[j];
            // A roster may hold several entries under one key; they are already one speaker.
            if (a.key == b.key) continue;
            const std::optional<double> similarity = cosine(*a.voice, *b.voice);
            if (!similarity || !(*similarity >= threshold)) continue;
            // The lower uid stays; on equal uids the later entry does.
            const bool keepA = a.uid < b.uid;
            const MeetingSpeakerInfo& kept = keepA ? a : b;
            const MeetingSpeakerInfo& dropped = keepA ? b : a;
            const SpeakerPair pair{kept.uid, dropped.uid};
            if (declined.count(pair)) continue;
            hints.push_back({kept.key, dropped.key, pair, *similarity});
        }
    }
    // The uids break ties in similarity, so equally close pairs keep a fixed order.
    std::stable_sort(hints.begin(), hints.end(), [](const SpeakerHint& x, const SpeakerHint& y) {
        if (x.similarity != y.similarity) return x.similarity > y.similarity;
        if (x.pair.keep != y.pair.keep) return x.pair.keep < y.pair.keep;
        return x.pair.drop < y.pair.drop;
    });

    std::vector<SpeakerHint> result;
    std::unordered_set<std::string> used;
    // Greedy from the closest pair: with A-B 0.9, B-C 0.8 and C-D 0.7, A-B is taken, B-C falls out
    // because B is used, and C-D stays.
    for (SpeakerHint& hint : hints) {
        if (used.count(hint.keepKey) || used.count(hint.dropKey)) continue;
        used.insert(hint.keepKey);
        used.insert(hint.dropKey);
        result.push_back(std::move(hint));
    }
    return result;
}

}  // namespace OrvoUI::Model
