#pragma once
// Suggestions that two speakers of a recording are one voice, because their
// voiceprints are close: merge the speaker with the higher uid into the one
// with the lower uid.

#include "OrvoUI/Model/SpeakerPresence.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvoUI::Model {

// Two speaker uids, ordered: (2, 4) differs from (4, 2).
struct SpeakerPair {
    std::int64_t keep = 0;
    std::int64_t drop = 0;

    bool operator==(const SpeakerPair&) const = default;
};

struct SpeakerPairHash {
    std::size_t operator()(const SpeakerPair& pair) const {
        const std::hash<std::int64_t> hash;
        return hash(pair.keep) * 31 + hash(pair.drop);
    }
};

using SpeakerPairSet = std::unordered_set<SpeakerPair, SpeakerPairHash>;

struct SpeakerHint {
    std::string keepKey{};
    std::string dropKey{};
    SpeakerPair pair{};
    double similarity = 0;  // cosine of the voiceprints, at least `threshold`

    static constexpr double threshold = 0.6;
    // Least speech over both tracks of a speaker that may take part.
    static constexpr double minSeconds = 10;

    // A fixed hint between two people of the sample data, for previews.
    static SpeakerHint sample();

    std::string id() const { return keepKey + "+" + dropKey; }

    // The hints of a roster, closest first, each key in at most one hint;
    // pairs the user declined (in that keep/drop order) are left out.
    static std::vector<SpeakerHint> suggestions(const std::vector<MeetingSpeakerInfo>& roster,
                                                const SpeakerPairSet& declined);

    bool operator==(const SpeakerHint&) const = default;
};

}  // namespace OrvoUI::Model
