// Joining the ids of one voice heard on both tracks, at the end of a run.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <algorithm>

namespace OrvoDomain {

// Works in two phases: collect and rank candidate pairs from the voices given, then merge them one
// pair at a time. The result maps each dropped id to the smaller id kept.
std::map<std::int64_t, std::int64_t> SpeakerRegistry::mergeAcrossTracks(
    const std::map<Track, std::map<std::int64_t, TrackVoice>>& voices, double threshold,
    double minSeconds, const std::set<std::int64_t>& excluding) {
    // Static so that voicesOf can return a reference to an empty map when a track has no entry in
    // voices.
    static const std::map<std::int64_t, TrackVoice> none;
    auto voicesOf = [&](Track track) -> const std::map<std::int64_t, TrackVoice>& {
        auto it = voices.find(track);
        return it != voices.end() ? it->second : none;
    };
    const auto& me = voicesOf(Track::me);
    const auto& others = voicesOf(Track::others);

    struct Pair {
        std::int64_t me = 0;
        std::int64_t others = 0;
        double similarity = 0;
    };
    // Compared on the voices passed in, without the lock.
    std::vector<Pair> pairs;
    for (const auto& [a, voiceA] : me) {
        // An id present on both tracks already stands for one speaker, so it takes no part in the
        // pairing from either side.
        if (others.contains(a) || voiceA.seconds < minSeconds || excluding.contains(a)) continue;
        for (const auto& [b, voiceB] : others) {
            if (me.contains(b) || voiceB.seconds < minSeconds || b == a || excluding.contains(b)) {
                continue;
            }
            const double similarity = SpeakerMath::cosine(voiceA.voice, voiceB.voice);
            if (similarity >= threshold) pairs.push_back({a, b, similarity});
        }
    }
    // The strongest pair must come first because the loop below is greedy; the id tie-breaks make
    // equal scores give the same result every time.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        if (x.similarity != y.similarity) return x.similarity > y.similarity;
        if (x.me != y.me) return x.me < y.me;
        return x.others < y.others;
    });

    // mergeLocked does not lock by itself, so the mutex is held over all merges.
    std::lock_guard lock(mutex_);
    Result result;
    std::set<std::int64_t> used;
    for (const auto& pair : pairs) {
        // Each id joins at most one pair. With (1,4) at 0.9 and (1,5) at 0.8, 4 merges into 1 and
        // 5 stays separate.
        if (used.contains(pair.me) || used.contains(pair.others)) continue;
        used.insert(pair.me);
        used.insert(pair.others);
        const std::int64_t kept = std::min(pair.me, pair.others);
        const std::int64_t dropped = std::max(pair.me, pair.others);
        result[dropped] = kept;
        mergeLocked(dropped, kept);
    }
    return result;
}

}  // namespace OrvoDomain
