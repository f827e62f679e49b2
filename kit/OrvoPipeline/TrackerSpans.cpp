/*
 * Keeps the tracker's spans consistent while the registry decides who pending voices are. Spans of
 * a pending speaker sit in the held list, which the snapshot hides. Once the registry settles an
 * id, refreshHeld relabels or releases its spans and then repairs the index of spans that may
 * still grow. The surroundings and neighbour searches supply likely speakers from nearby spans.
 * All three containers refer to spans by index, so the table must not be reordered in between.
 */
#include "OrvoPipeline/TrackerSpans.h"

#include <algorithm>

namespace OrvoPipeline {

using OrvoDomain::DiarizedSpan;

namespace {

// Bounds that keep the per-window cost independent of the recording's length.
constexpr std::size_t surroundingsReach = 400;
constexpr std::size_t neighbourReach = 64;
constexpr double neighbourMaxDistance = 2.0;
// Tolerance for a neighbour that touches the held stretch's edge.
constexpr double edgeSlack = 0.05;

}  // namespace

std::map<std::int64_t, std::int64_t> TrackerSpans::surroundings(double neighbourGap) const {
    std::map<std::int64_t, std::int64_t> result;
    if (held.empty()) return result;

    struct Extent {
        double start, end;
    };
    // One range per held id, from its earliest start to its latest end: held spans 4.0 to 5.0 and
    // 6.0 to 6.5 give 4.0 to 6.5.
    std::map<std::int64_t, Extent> extents;
    for (std::size_t k : held) {
        const DiarizedSpan& span = spans[k];
        auto [it, inserted] =
            extents.try_emplace(span.slot, Extent{span.span.start, span.span.end});
        if (!inserted) {
            it->second.start = std::min(it->second.start, span.span.start);
            it->second.end = std::max(it->second.end, span.span.end);
        }
    }
    const std::set<std::size_t> heldSet(held.begin(), held.end());
    // Only the last 400 spans are searched: with 1000 spans the scan starts at index 600.
    const std::size_t from =
        spans.size() > surroundingsReach ? spans.size() - surroundingsReach : 0;

    for (const auto& [id, extent] : extents) {
        const DiarizedSpan* before = nullptr;
        const DiarizedSpan* after = nullptr;
        for (std::size_t k = from; k < spans.size(); ++k) {
            const DiarizedSpan& span = spans[k];
            if (heldSet.contains(k) || span.slot == 0) continue;
            const double end = span.span.end, start = span.span.start;
            // For a range of 4.0 to 6.5 and a gap of 0.5, the span before must end between 3.5 and
            // 4.05, and the one after must start between 6.45 and 7.0. The closest on each side
            // wins.
            if (end >= extent.start - neighbourGap && end <= extent.start + edgeSlack &&
                (!before || end > before->span.end)) {
                before = &span;
            }
            if (start >= extent.end - edgeSlack && start <= extent.end + neighbourGap &&
                (!after || start < after->span.start)) {
                after = &span;
            }
        }
        // An id is reported only when the same speaker stands on both sides; otherwise it is
        // absent from the result.
        if (before && after && before->slot == after->slot) result[id] = before->slot;
    }
    return result;
}

void TrackerSpans::refreshHeld(const OrvoDomain::SpeakerRegistry& registry) {
    if (held.empty()) return;
    std::vector<std::size_t> kept;
    std::vector<std::size_t> resolved;
    for (std::size_t k : held) {
        const std::int64_t d = spans[k].slot;
        if (d == 0) continue;
        const std::int64_t r = registry.resolve(d);
        // The id is unchanged: either it is still pending and stays held, or it became visible and
        // is released by not being kept.
        if (r == d) {
            if (registry.isPending(d)) kept.push_back(k);
            continue;
        }
        spans[k].slot = r;
        resolved.push_back(k);
        if (registry.isPending(r)) kept.push_back(k);
    }
    held = std::move(kept);

    // A dropped voice's speech belongs to whoever spoke around it.
    const std::set<std::size_t> stillHeld(held.begin(), held.end());
    // Runs after the held list is replaced, so voices still pending cannot be chosen. A span
    // folded here can serve as a neighbour for later ones in the loop.
    for (std::size_t k : resolved) {
        if (spans[k].slot == 0) spans[k].slot = neighbour(k, stillHeld).value_or(0);
    }

    // Entries whose span now carries another id must go, or new speech of the old id would extend
    // someone else's span.
    std::erase_if(openSpan,
                  [&](const auto& open) { return spans[open.second].slot != open.first; });
    for (std::size_t k : resolved) {
        const std::int64_t v = spans[k].slot;
        if (v == 0) continue;
        auto it = openSpan.find(v);
        // The span that ends last stays open. A resolved span ending at 9.0 replaces one ending at
        // 8.0, while on a tie the existing entry is kept.
        if (it != openSpan.end() && spans[it->second].span.end >= spans[k].span.end) continue;
        openSpan[v] = k;
    }
}

std::optional<std::int64_t> TrackerSpans::neighbour(std::size_t k,
                                                    const std::set<std::size_t>& excluding) const {
    const DiarizedSpan& target = spans[k];
    const std::size_t from = k > neighbourReach ? k - neighbourReach : 0;
    // The upper bound is exclusive: for k = 100 in a long table, indices 36 to 163 are scanned.
    const std::size_t to = std::min(spans.size(), k + neighbourReach);
    const DiarizedSpan* best = nullptr;
    double bestDistance = 0;
    for (std::size_t j = from; j < to; ++j) {
        if (j == k || excluding.contains(j) || spans[j].slot == 0) continue;
        const DiarizedSpan& candidate = spans[j];
        // The silent gap between the two spans, or 0 when they overlap. A target of 10 to 11 and a
        // candidate of 12 to 13 are 1 second apart.
        const double distance = std::max(
            {candidate.span.start - target.span.end, target.span.start - candidate.span.end, 0.0});
        if (distance > neighbourMaxDistance) continue;
        // On a tie, a later span wins only if it does not start after the
        // span being folded.
        if (!best || distance < bestDistance ||
            (distance == bestDistance && candidate.span.start <= target.span.start)) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;
    return best->slot;
}

OrvoDomain::DiarizationSnapshot TrackerSpans::snapshot(double confirmedUntil) const {
    OrvoDomain::DiarizationSnapshot result;
    result.confirmedUntil = confirmedUntil;
    const std::set<std::size_t> heldSet(held.begin(), held.end());
    std::set<std::int64_t> slots;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (heldSet.contains(k) || spans[k].slot == 0) continue;
        result.spans.push_back(spans[k]);
        slots.insert(spans[k].slot);
    }
    // Counts the distinct speakers among the spans shown, so pending voices do not add to it.
    result.numSpeakers = static_cast<std::int64_t>(slots.size());
    return result;
}

// Scans the whole list, so it does not rely on held spans being in time order; empty when nothing
// is held.
std::optional<double> TrackerSpans::earliestHeldStart() const {
    std::optional<double> earliest;
    for (std::size_t k : held) {
        if (!earliest || spans[k].span.start < *earliest) earliest = spans[k].span.start;
    }
    return earliest;
}

}  // namespace OrvoPipeline
