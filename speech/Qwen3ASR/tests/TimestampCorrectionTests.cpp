/*
 * Checks the repair of timestamp sequences that run backwards.
 * longestIncreasingSubsequencePositions picks the anchors, and enforceMonotonicity keeps those
 * values and refills the entries between them. Fixed examples pin the exact choices, and random
 * sequences check the general rules against a slow count.
 */
#include "Qwen3ASR/TimestampCorrection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace Qwen3ASR {
namespace {

using Values = std::vector<std::int64_t>;
using namespace TimestampCorrection;

TEST(TimestampCorrection, Examples) {
    // In the third case the anchors are 0, 1, 2, 6, 7, and the three entries between 2 and 6 are
    // spread evenly as 3, 4, 5. A single bad entry copies a neighbouring anchor instead, as 2
    // becomes 11 in the second case.
    const std::pair<Values, Values> cases[] = {
        {{0, 5, 3, 8}, {0, 0, 3, 8}},
        {{10, 11, 2, 13, 14, 15}, {10, 11, 11, 13, 14, 15}},
        {{0, 1, 2, 50, 50, 50, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{5, 1, 2, 3}, {1, 1, 2, 3}},
        {{1, 2, 3, 0}, {1, 2, 3, 3}},
        {{4, 4, 4}, {4, 4, 4}},
        {{}, {}},
        {{9}, {9}},
        {{3, 1}, {1, 1}},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(enforceMonotonicity(input), expected) << ::testing::PrintToString(input);
    }
    // The increase is strict, so equal values give one anchor, and the last of them wins.
    EXPECT_EQ(longestIncreasingSubsequencePositions({4, 4, 4}), (std::vector<std::size_t>{2}));
    EXPECT_EQ(longestIncreasingSubsequencePositions({}), (std::vector<std::size_t>{}));
    // Both 1, 2, 5 and 1, 2, 4 have length three; the one with the smaller end is chosen.
    EXPECT_EQ(longestIncreasingSubsequencePositions({3, 1, 2, 5, 4}),
              (std::vector<std::size_t>{1, 2, 4}));
}

TEST(TimestampCorrection, RandomSequencesBecomeNonDecreasingAroundTheirAnchors) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Up to 40 values from only 61 choices make duplicates common, and lengths 0 and 1 occur
        // too.
        std::uniform_int_distribution<int> length(0, 40);
        std::uniform_int_distribution<std::int64_t> value(0, 60);
        Values input(static_cast<std::size_t>(length(random)));
        for (auto& v : input) v = value(random);
        const Values output = enforceMonotonicity(input);
        ASSERT_EQ(output.size(), input.size());
        EXPECT_TRUE(std::is_sorted(output.begin(), output.end()));
        const std::vector<std::size_t> anchors = longestIncreasingSubsequencePositions(input);
        for (std::size_t k = 1; k < anchors.size(); ++k) {
            ASSERT_LT(anchors[k - 1], anchors[k]);
            ASSERT_LT(input[anchors[k - 1]], input[anchors[k]]);
        }
        // As long as a quadratic count of the longest increasing run.
        std::vector<std::size_t> best(input.size(), 1);
        std::size_t longest = 0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                // best[i] is the length of the longest strictly increasing subsequence that ends
                // at i.
                if (input[j] < input[i]) best[i] = std::max(best[i], best[j] + 1);
            }
            longest = std::max(longest, best[i]);
        }
        EXPECT_EQ(anchors.size(), longest);
        if (input.size() >= 2) {
            for (std::size_t a : anchors) EXPECT_EQ(output[a], input[a]);
        }
    }
}

}  // namespace
}  // namespace Qwen3ASR
