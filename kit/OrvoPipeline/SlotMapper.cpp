/*
 * Carries display numbers from one snapshot to the next by adding up how long each new slot
 * overlaps each number of the previous mapping. Pairs are then taken greedily, largest total
 * first, each slot and each number once, and slots left without a number get fresh ones. The
 * result replaces the previous mapping, so snapshots must come in order, and a number missing from
 * one result is not picked up again by a later one.
 */
#include "OrvoPipeline/SlotMapper.h"

#include "OrvoPipeline/NaNLastOrder.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace OrvoPipeline {

namespace {

struct Candidate {
    std::int64_t slot;
    std::int64_t display;
    double total;
};

}  // namespace

std::vector<MappedSpan> SlotMapper::map(const OrvoDomain::DiarizationSnapshot& snapshot) {
    // Overlap totals per (slot, display) over the whole previous mapping.
    // Ordered keys make the candidate list independent of hashing.
    std::map<std::pair<std::int64_t, std::int64_t>, double> totals;
    for (const auto& s : snapshot.spans) {
        for (const auto& p : previous) {
            const double overlap =
                std::min(s.span.end, p.span.end) - std::max(s.span.start, p.span.start);
            if (overlap > 0) totals[{s.slot, p.display}] += overlap;
        }
    }

    std::vector<Candidate> candidates;
    candidates.reserve(totals.size());
    for (const auto& [key, total] : totals) candidates.push_back({key.first, key.second, total});
    // Swapping a and b for the total sorts it descending while slot and display stay ascending.
    // With totals (slot 0, display 2) 5 s, (slot 1, display 2) 4 s and (slot 0, display 1) 3 s,
    // slot 0 takes display 2 and slot 1 gets a new number.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return std::tie(b.total, a.slot, a.display) < std::tie(a.total, b.slot, b.display);
    });

    std::unordered_map<std::int64_t, std::int64_t> displayOf;
    std::set<std::int64_t> taken;
    for (const auto& c : candidates) {
        if (displayOf.contains(c.slot) || taken.contains(c.display)) continue;
        displayOf[c.slot] = c.display;
        taken.insert(c.display);
    }

    // Slots left over become new speakers, in order of their first start.
    std::map<std::int64_t, double> firstStart;
    for (const auto& s : snapshot.spans) {
        if (displayOf.contains(s.slot)) continue;
        auto [it, inserted] = firstStart.try_emplace(s.slot, s.span.start);
        if (!inserted && lessNaNLast(s.span.start, it->second)) it->second = s.span.start;
    }
    std::vector<std::pair<std::int64_t, double>> fresh(firstStart.begin(), firstStart.end());
    std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) {
        return lessNaNLast(a.second, b.second);  // equal starts keep slot order
    });
    for (const auto& [slot, start] : fresh) displayOf[slot] = nextDisplay++;

    std::vector<MappedSpan> output;
    output.reserve(snapshot.spans.size());
    // The lookup cannot fail, because every slot in the snapshot was either matched or numbered as
    // fresh above.
    for (const auto& s : snapshot.spans) output.push_back({s.span, displayOf.at(s.slot)});
    previous = output;
    return output;
}

}  // namespace OrvoPipeline
