/*
 * Settles who spoke each stored line by comparing its time with a pass's lines on the same track.
 * Both kinds of line become spans in seconds, the largest overlap supplies the speaker key and UID
 * together, and a key still pending after that becomes unknown. The stored lines are left as they
 * are; the differences are returned.
 */
#include "OrvoStore/UI/SpeakerPass.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <algorithm>
#include <optional>

namespace OrvoStore::UI {

namespace {

namespace Keys = OrvoUI::Model::SpeakerKeys;

struct Span {
    double start = 0;
    double end = 0;
};

// A stored line without an end is a moment; a millisecond keeps it
// overlapping the pass's line that holds it.
Span spanOf(const LineRecord& line) {
    // A line at 1500 ms without an end becomes 1.5 to 1.501 seconds.
    const double start = static_cast<double>(line.startMs) / 1000;
    const double end = static_cast<double>(line.endMs.value_or(line.startMs + 1)) / 1000;
    return {start, std::max(end, start + 0.001)};
}

// A pass line without an end gets zero length, so its overlap cannot exceed 0 and it is not
// chosen.
Span spanOf(const OrvoUI::Model::TranscriptLine& line) {
    const double start = line.start();
    return {start, std::max(line.endSeconds.value_or(start), start)};
}

}  // namespace

std::vector<LineSpeaker> speakersFromPass(const std::vector<LineRecord>& stored,
                                          const std::vector<OrvoUI::Model::TranscriptLine>& pass) {
    std::vector<LineSpeaker> changed;
    for (const auto& line : stored) {
        const Span span = spanOf(line);
        const OrvoUI::Model::TranscriptLine* best = nullptr;
        double bestOverlap = 0;
        double bestStart = 0;
        for (const auto& candidate : pass) {
            if (candidate.track() != line.track) continue;
            const Span other = spanOf(candidate);
            // Stored 10 to 14 against 12 to 15 shares 14 - 12 = 2 seconds; spans that merely touch
            // give 0 and are passed over.
            const double shared = std::min(span.end, other.end) - std::max(span.start, other.start);
            if (shared <= 0) continue;
            if (!best || shared > bestOverlap ||
                (shared == bestOverlap && other.start < bestStart)) {
                best = &candidate;
                bestOverlap = shared;
                bestStart = other.start;
            }
        }
        LineSpeaker next{line.id, line.speakerKey, line.speakerUID};
        if (best) {
            next.speakerKey = best->speakerID;
            next.speakerUID = best->speakerUID;
        }
        // Checked after the match, so a pending key taken from the pass is settled too.
        if (next.speakerKey == Keys::pending) {
            next.speakerKey = std::string(Keys::unknown);
            next.speakerUID = std::nullopt;
        }
        if (next.speakerKey != line.speakerKey || next.speakerUID != line.speakerUID)
            changed.push_back(std::move(next));
    }
    return changed;
}

}  // namespace OrvoStore::UI
