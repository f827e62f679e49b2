/*
 * Walks a piecewise linear curve from (0, 0) to (L, F) whose inner corners are the paired tops. No
 * state is kept between calls.
 */
#include "OrvoUI/Model/SummaryScrollMap.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Model::SummaryScrollMap {

double followerY(double y, double leaderRange, double followerRange,
                 const std::vector<double>& leaderTops, const std::vector<double>& followerTops) {
    const double L = std::max(leaderRange, 0.0);
    const double F = std::max(followerRange, 0.0);
    if (L == 0 || F == 0) return 0;
    y = std::clamp(y, 0.0, L);
    // Without usable pairs the map is one straight line: y 50 with ranges 200 and 400 gives 100.
    if (leaderTops.size() != followerTops.size() || leaderTops.empty()) return F * y / L;
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(leaderTops.size() + 1);
    for (std::size_t i = 0; i < leaderTops.size(); ++i) {
        const double l = leaderTops[i];
        const double f = followerTops[i];
        if (l > 0 && l < L && f > 0 && f < F) pairs.emplace_back(l, f);
    }
    // Pairs kept above lie strictly inside both ranges, so this end pair still passes the order
    // test below.
    pairs.emplace_back(L, F);
    std::pair<double, double> start{0, 0};
    for (const auto& [l, f] : pairs) {
        // A pair that would run backwards is no step of the map.
        if (!(l > start.first && f > start.second && l <= L && f <= F)) continue;
        // Between (100, 300) and (200, 400), y 150 gives 300 + 50 / 100 * 100 = 350.
        if (l >= y)
            return start.second + (y - start.first) / (l - start.first) * (f - start.second);
        start = {l, f};
    }
    return start.second;
}

}  // namespace OrvoUI::Model::SummaryScrollMap
