/*
 * Gives the speakers of one block global ids by comparing their unit embeddings with the direction
 * of each global speaker's sum. Qualifying pairs are accepted greedily, one-to-one, and slots left
 * over open new global speakers. Only after all ids are fixed are the block's embeddings added to
 * the sums, so the order of slots within a block cannot influence the matching. Blocks do
 * influence later ones, so they have to be linked in order.
 */
#include "OrvoPipeline/SpeakerLinker.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace OrvoPipeline {

namespace {

// Unit length in double precision; absent for an empty vector, a non-finite
// value or a norm at or below 1e-9.
template <class T>
std::optional<std::vector<double>> normalized(const std::vector<T>& values) {
    if (values.empty()) return std::nullopt;
    double sum = 0;
    for (T v : values) {
        if (!std::isfinite(v)) return std::nullopt;
        sum += static_cast<double>(v) * static_cast<double>(v);
    }
    const double norm = std::sqrt(sum);
    if (!(norm > 1e-9)) return std::nullopt;
    std::vector<double> out;
    out.reserve(values.size());
    for (T v : values) out.push_back(static_cast<double>(v) / norm);
    return out;
}

// A global speaker's direction is taken from its sum as stored in single
// precision, the form in which centroids leave the linker.
std::optional<std::vector<double>> direction(const std::vector<double>& sum) {
    std::vector<float> rounded(sum.begin(), sum.end());
    return normalized(rounded);
}

// One pairing at or above the threshold; both vectors have unit length, so their dot product is
// the cosine.
struct LinkCandidate {
    std::int64_t local;
    std::size_t global;
    double similarity;
};

}  // namespace

std::map<std::int64_t, std::int64_t> SpeakerLinker::link(const BlockDiarization& block) {
    std::map<std::int64_t, double> seconds;
    for (const auto& span : block.spans) {
        // Every slot with a span gets an entry, even at zero length, and a reversed span adds
        // nothing instead of subtracting. This map decides which slots receive an id; an embedding
        // whose slot has no span is ignored.
        seconds[span.slot] += std::max(span.span.end - span.span.start, 0.0);
    }
    if (seconds.empty()) return {};

    std::map<std::int64_t, std::vector<double>> units;
    for (const auto& [local, _] : seconds) {
        const auto embedding = block.embeddings.find(local);
        if (embedding == block.embeddings.end()) continue;
        if (auto unit = normalized(embedding->second)) units.emplace(local, std::move(*unit));
    }

    std::vector<std::optional<std::vector<double>>> directions;
    directions.reserve(sums_.size());
    for (const auto& sum : sums_) directions.push_back(direction(sum));

    std::vector<LinkCandidate> candidates;
    for (const auto& [local, unit] : units) {
        for (std::size_t global = 0; global < directions.size(); ++global) {
            const auto& c = directions[global];
            // A global speaker whose sum has no direction keeps its id but cannot be matched.
            if (!c) continue;
            const std::size_t n = std::min(unit.size(), c->size());
            double similarity = 0;
            for (std::size_t i = 0; i < n; ++i) similarity += unit[i] * (*c)[i];
            if (similarity >= threshold_) candidates.push_back({local, global, similarity});
        }
    }
    // Best similarity first, with ties broken by the lower slot and then the lower global id, so
    // the result is repeatable. If slot 0 scores 0.9 and slot 1 scores 0.8 against global 0, slot
    // 0 takes it; slot 1 then gets global 1 if that pair also qualified, else a new id.
    std::sort(candidates.begin(), candidates.end(),
              [](const LinkCandidate& a, const LinkCandidate& b) {
                  if (a.similarity != b.similarity) return a.similarity > b.similarity;
                  return std::tie(a.local, a.global) < std::tie(b.local, b.global);
              });

    std::map<std::int64_t, std::int64_t> result;
    std::vector<bool> taken(sums_.size(), false);
    for (const auto& candidate : candidates) {
        if (result.contains(candidate.local) || taken[candidate.global]) continue;
        result[candidate.local] = static_cast<std::int64_t>(candidate.global);
        taken[candidate.global] = true;
    }

    for (const auto& [local, _] : seconds) {
        if (result.contains(local)) continue;
        // The new id is the index of the sum appended just below, so the size must be read before
        // the append. A slot without a usable embedding still gets an id, with an empty sum.
        result[local] = static_cast<std::int64_t>(sums_.size());
        const auto unit = units.find(local);
        sums_.emplace_back(unit == units.end() ? 0 : unit->second.size(), 0.0);
    }

    for (const auto& [local, unit] : units) {
        auto& sum = sums_[static_cast<std::size_t>(result[local])];
        if (sum.size() != unit.size()) sum.assign(unit.size(), 0.0);
        // Weighting by speaking time lets long turns dominate: 10 s in one block count five times
        // as much as 2 s in another. A slot with zero seconds adds nothing, so a new speaker made
        // from it has no direction yet.
        const double weight = seconds[local];
        for (std::size_t i = 0; i < unit.size(); ++i) sum[i] += weight * unit[i];
    }
    return result;
}

std::map<std::int64_t, std::vector<float>> SpeakerLinker::centroids() const {
    std::map<std::int64_t, std::vector<float>> out;
    for (std::size_t global = 0; global < sums_.size(); ++global) {
        // Speakers without a direction are left out, so the keys may have gaps and the map can be
        // smaller than count().
        if (auto unit = direction(sums_[global])) {
            out.emplace(static_cast<std::int64_t>(global),
                        std::vector<float>(unit->begin(), unit->end()));
        }
    }
    return out;
}

}  // namespace OrvoPipeline
