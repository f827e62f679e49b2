// Tying a track's final-pass speakers to registry ids, and the speech
// figures that follow.

#include "OrvoDomain/SpeakerMath.h"
#include "OrvoDomain/SpeakerRegistry.h"

#include <algorithm>

namespace OrvoDomain {

namespace {

// A (slot, id) pair with its score: overlap seconds or voice similarity.
struct LinkPair {
    std::int64_t slot = 0;
    std::int64_t id = 0;
    double value = 0;
};

// Strongest link first, then the lower slot, then the lower id, so that the greedy walk gives the
// same links for the same input.
void rankLinks(std::vector<LinkPair>& pairs) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const LinkPair& a, const LinkPair& b) {
        if (a.value != b.value) return a.value > b.value;
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.id < b.id;
    });
}

}  // namespace

// Gives every slot a registry id by trying evidence in a fixed order: the enrolled user, overlap
// in time, a voice shared with a linked slot, voice alone, and at last a new entry. A slot linked
// by one stage is left alone by the later ones. Two slots can end on the same id through the user
// and shared-voice stages; the greedy walks hand out an id only once.
std::map<std::int64_t, std::int64_t> SpeakerRegistry::linkFinal(
    const std::vector<FinalSpeaker>& speakers, Track track, double linkThreshold,
    double minOverlapShare, double rejectBelow, double sameVoice) {
    std::lock_guard lock(mutex_);

    // Voices of the entries as they stand at the start of the call.
    std::map<std::int64_t, std::optional<std::vector<float>>> voiceOf;
    for (const auto& entry : entries_) voiceOf[entry.id] = entry.centroid();
    auto entryVoice = [&](std::int64_t id) -> const std::vector<float>* {
        // Null means either an unknown id or an entry without a voice; callers treat both alike.
        // The pointer stays valid because voiceOf is not changed after it is filled.
        auto it = voiceOf.find(id);
        return it != voiceOf.end() && it->second ? &*it->second : nullptr;
    };
    std::vector<std::optional<std::vector<float>>> unit;
    unit.reserve(speakers.size());
    // Kept parallel to speakers: unit[f] belongs to speakers[f] and is empty when its centroid
    // could not be normalized.
    for (const auto& speaker : speakers) unit.push_back(SpeakerMath::normalized(speaker.centroid));

    Result result;
    std::set<std::int64_t> used;

    // Overlap pairs, unless the voices clearly disagree.
    std::vector<LinkPair> overlaps;
    for (std::size_t f = 0; f < speakers.size(); ++f) {
        const FinalSpeaker& speaker = speakers[f];
        // A share of 0.2 on 10 s of speech needs 2 s of overlap. The 0.001 floor keeps the bar
        // above zero for a slot without speech, as long as the share is positive.
        const double needed = minOverlapShare * std::max(speaker.speechSeconds, 0.001);
        for (const auto& [id, seconds] : speaker.overlap) {
            if (!(seconds >= needed)) continue;
            const auto* voice = entryVoice(id);
            // The veto needs both voices; when either is missing, the overlap counts on its own.
            if (unit[f] && voice && SpeakerMath::cosine(*unit[f], *voice) < rejectBelow) continue;
            overlaps.push_back({speaker.slot, id, seconds});
        }
    }
    rankLinks(overlaps);

    // The enrolled user first.
    if (voiceprint_) {
        std::optional<std::int64_t> userID;
        for (const auto& entry : entries_) {
            if (entry.enrolledSimilarity) {
                userID = entry.id;
                break;
            }
        }
        if (userID) {
            for (std::size_t f = 0; f < speakers.size(); ++f) {
                // There is no check for an id already taken, so several slots can go to the user
                // when the final pass split that voice. Running before the walk keeps overlap from
                // tying these slots to another id.
                if (unit[f] &&
                    SpeakerMath::cosine(voiceprint_->vector, *unit[f]) >= config_.meThreshold) {
                    result[speakers[f].slot] = *userID;
                }
            }
            // The user's id is closed only if some slot matched the voiceprint. Otherwise it stays
            // open to the overlap and voice stages like any other id.
            if (std::any_of(result.begin(), result.end(),
                            [&](const auto& link) { return link.second == *userID; })) {
                used.insert(*userID);
            }
        }
    }

    // If slot 0 overlaps id 3 for 40 s and slot 1 overlaps it for 12 s, slot 0 takes id 3 and slot
    // 1 falls through to its next pair or a later stage. result and used are shared by both walks,
    // so the second cannot undo the first.
    auto walk = [&](const std::vector<LinkPair>& pairs) {
        for (const auto& pair : pairs) {
            if (result.contains(pair.slot) || used.contains(pair.id)) continue;
            result[pair.slot] = pair.id;
            used.insert(pair.id);
        }
    };
    walk(overlaps);

    // Shared voice: the final pass split one voice the live pass knew as one.
    for (std::size_t f = 0; f < speakers.size(); ++f) {
        const FinalSpeaker& speaker = speakers[f];
        if (result.contains(speaker.slot) || speaker.overlap.empty()) continue;
        auto best = speaker.overlap.begin();
        for (auto it = speaker.overlap.begin(); it != speaker.overlap.end(); ++it) {
            if (it->second > best->second) best = it;  // ties keep the smaller id
        }
        // The best overlap must cover at least half of the slot's speech: 8 s of speech needs 4 s
        // with that one id.
        if (!(best->second >= 0.5 * speaker.speechSeconds)) continue;
        const auto* voice = entryVoice(best->first);
        if (!unit[f] || !voice || SpeakerMath::cosine(*unit[f], *voice) < sameVoice) continue;
        // The slot must also sound like each slot already mapped to this id, including those added
        // earlier in this loop. This stops a chain in which the ends no longer resemble each
        // other. A mapped slot without a voice cannot confirm the match, so it blocks the link.
        bool agrees = true;
        for (std::size_t g = 0; g < speakers.size() && agrees; ++g) {
            auto mapped = result.find(speakers[g].slot);
            if (mapped == result.end() || mapped->second != best->first) continue;
            agrees = unit[g] && SpeakerMath::cosine(*unit[g], *unit[f]) >= sameVoice;
        }
        if (agrees) result[speaker.slot] = best->first;
    }

    // Voice alone, only towards entries heard on this track.
    std::vector<LinkPair> voices;
    for (std::size_t f = 0; f < speakers.size(); ++f) {
        if (result.contains(speakers[f].slot) || !unit[f]) continue;
        for (const auto& entry : entries_) {
            // Ids taken by an earlier stage are not offered again, so voice alone never puts a
            // second slot on them.
            if (used.contains(entry.id) || !entry.tracks.contains(track)) continue;
            const auto* voice = entryVoice(entry.id);
            if (!voice) continue;
            const double similarity = SpeakerMath::cosine(*unit[f], *voice);
            if (similarity >= linkThreshold)
                voices.push_back({speakers[f].slot, entry.id, similarity});
        }
    }
    rankLinks(voices);
    walk(voices);

    // New speakers, numbered in order of first appearance.
    std::vector<std::size_t> order(speakers.size());
    for (std::size_t f = 0; f < order.size(); ++f) order[f] = f;
    // Sorts indices rather than speakers, because unit is addressed by the same positions. Equal
    // start times fall back to the lower slot.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (speakers[a].firstSeen != speakers[b].firstSeen) {
            return speakers[a].firstSeen < speakers[b].firstSeen;
        }
        return speakers[a].slot < speakers[b].slot;
    });
    for (std::size_t f : order) {
        const FinalSpeaker& speaker = speakers[f];
        if (result.contains(speaker.slot)) continue;
        const std::size_t index = newEntry(speaker.firstSeen, std::nullopt, false);
        // Even a very short speaker gets a voice of weight 1.
        if (unit[f]) add(*unit[f], std::max(speaker.speechSeconds, 1.0), index);
        // Records the track so that a later call can find this entry in the voice-only stage,
        // which skips entries not heard on the track.
        entries_[index].tracks.insert(track);
        result[speaker.slot] = entries_[index].id;
        used.insert(entries_[index].id);
    }

    // Move the user mark to the entry that matches the voiceprint best.
    if (voiceprint_) {
        for (std::size_t f = 0; f < speakers.size(); ++f) {
            if (!unit[f]) continue;
            const auto index = indexOf(result[speakers[f].slot]);
            if (!index) continue;
            const double similarity = SpeakerMath::cosine(voiceprint_->vector, *unit[f]);
            if (similarity < config_.meThreshold) continue;
            // The current best is read again for each slot because an earlier one may have moved
            // the mark. From a mark at 0.62, a slot at 0.70 takes it and a following one at 0.66
            // does not.
            double current = -1.0;
            for (const auto& entry : entries_) {
                if (entry.enrolledSimilarity)
                    current = std::max(current, *entry.enrolledSimilarity);
            }
            if (similarity > current) {
                // All marks are cleared first so that exactly one entry carries the mark
                // afterwards.
                for (auto& entry : entries_) entry.enrolledSimilarity.reset();
                entries_[*index].enrolledSimilarity = similarity;
            }
        }
    }
    return result;
}

// Replaces the figures of one track: an entry missing from seconds loses its figure for that
// track, while its other tracks stay as they were. firstSeen can only move earlier, and is applied
// even to entries without a figure in seconds.
void SpeakerRegistry::setSpeech(const std::map<std::int64_t, double>& seconds, Track track,
                                const std::map<std::int64_t, double>& firstSeen) {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
        if (auto it = seconds.find(entry.id); it != seconds.end()) {
            entry.speech[track] = it->second;
        } else {
            entry.speech.erase(track);
        }
        if (auto it = firstSeen.find(entry.id); it != firstSeen.end()) {
            entry.firstSeen = std::min(entry.firstSeen, it->second);
        }
    }
}

// Adds to the existing figures, unlike setSpeech, and leaves entries not named in seconds alone. A
// first figure for a track starts from zero, and firstSeen is consulted only for ids that are in
// seconds.
void SpeakerRegistry::addSpeech(const std::map<std::int64_t, double>& seconds, Track track,
                                const std::map<std::int64_t, double>& firstSeen) {
    std::lock_guard lock(mutex_);
    for (const auto& [id, amount] : seconds) {
        const auto index = indexOf(id);
        if (!index) continue;
        Entry& entry = entries_[*index];
        entry.speech[track] += amount;
        if (auto it = firstSeen.find(id); it != firstSeen.end()) {
            entry.firstSeen = std::min(entry.firstSeen, it->second);
        }
    }
}

// Empty both when no entry is found for the id and when the entry has no voice yet. The vector is
// returned by value, so the caller can use it after the lock is released.
std::optional<std::vector<float>> SpeakerRegistry::centroid(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    const auto index = indexOf(id);
    if (!index) return std::nullopt;
    return entries_[*index].centroid();
}

}  // namespace OrvoDomain
