#pragma once
// Where a summary's translation scrolls when the summary beside it scrolls
// (or the reverse): paragraph tops of the two sides are paired so that the
// leader's paragraph n at its top puts the follower's paragraph n at its top,
// with linear steps between, and both reach their ends together. Pure.

#include <vector>

namespace OrvoUI::Model::SummaryScrollMap {

// A follower that moves by no more than this stays where it is, which also
// ends any chance of the two sides rocking each other.
inline constexpr double tolerance = 0.25;

// The follower's content y for the leader's `y`. `leaderRange` and
// `followerRange` are the scroll ranges (content height less viewport
// height); the tops are in content coordinates, in paragraph order. A side
// that fits its viewport puts the follower at its top; with unequal counts
// of paragraphs the follower moves in proportion.
double followerY(double y, double leaderRange, double followerRange,
                 const std::vector<double>& leaderTops, const std::vector<double>& followerTops);

}  // namespace OrvoUI::Model::SummaryScrollMap
