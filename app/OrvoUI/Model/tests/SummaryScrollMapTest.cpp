// The follower's position for the leader's, as a table.

#include "OrvoUI/Model/SummaryScrollMap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OrvoUI::Model;

TEST(SummaryScrollMap, PairsParagraphTopsAndReachesTheEndTogether) {
    // Paragraph tops of both sides, matched by index. The follower's differ unevenly, so plain
    // proportion would give wrong positions: 200 has to map to 300, not 320.
    const std::vector<double> leader{0, 200, 600, 900};
    const std::vector<double> follower{0, 300, 500, 1400};
    struct Case {
        const char* what;
        double y, leaderRange, followerRange;
        std::vector<double> leaderTops, followerTops;
        double expected;
    };
    // Between two pairs the position is interpolated: 400 is halfway from 200 to 600, so the
    // follower is halfway from 300 to 500. After the last pair the two ends act as one more pair,
    // so 950 gives 1500. With the backward pair 600 to 250 dropped, 400 lies 200 into the 700
    // between 200 and 900. Unequal counts fall back to proportion: 250 / 1000 * 1600 = 400.
    const Case cases[] = {
        {"at the top", 0, 1000, 1600, leader, follower, 0},
        {"paragraph 2 at the top", 200, 1000, 1600, leader, follower, 300},
        {"paragraph 3 at the top", 600, 1000, 1600, leader, follower, 500},
        {"halfway between 2 and 3", 400, 1000, 1600, leader, follower, 400},
        {"between the last top and the end", 950, 1000, 1600, leader, follower, 1500},
        {"the end", 1000, 1000, 1600, leader, follower, 1600},
        {"past the end", 1300, 1000, 1600, leader, follower, 1600},
        {"other counts: in proportion", 250, 1000, 1600, leader, {0, 300}, 400},
        {"no paragraphs: in proportion", 500, 1000, 1600, {}, {}, 800},
        {"the leader fits", 0, 0, 1600, leader, follower, 0},
        {"the follower fits", 400, 1000, 0, leader, follower, 0},
        {"a backward pair is skipped",
         400,
         1000,
         1600,
         {0, 200, 600, 900},
         {0, 300, 250, 1400},
         300 + (200.0 / 700) * 1100},
        {"a top beyond the range is no pair", 500, 1000, 1600, {0, 1200}, {0, 800}, 800},
    };
    for (const Case& c : cases) {
        // The interpolated values are fractions, so they are compared within a tolerance.
        EXPECT_NEAR(SummaryScrollMap::followerY(c.y, c.leaderRange, c.followerRange, c.leaderTops,
                                                c.followerTops),
                    c.expected, 1e-9)
            << c.what;
    }
}
