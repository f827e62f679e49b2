#include "OrvoUI/DesignSystem/Metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

TEST(MetricsValues, SpacingHasSixStepsAndNoTwoPointOne) {
    EXPECT_EQ(Space::scale, (std::array<double, 6>{4, 8, 12, 16, 24, 32}));
    EXPECT_EQ(Inset::banner, (EdgeInsets{9, 12, 9, 12}));
    EXPECT_EQ(Inset::toolbar, (EdgeInsets{0, 16, 0, 16}));
}

TEST(MotionRules, PanelAndRiseUnderReduceMotion) {
    EXPECT_EQ(Motion::panel(true), (Animation{0.15, Motion::easeOut}));
    EXPECT_EQ(Motion::panel(false), (Animation{0.18, Motion::easeOut}));
    EXPECT_EQ(Motion::rise(true), (Transition{0, true}));
    EXPECT_EQ(Motion::rise(false), (Transition{8, true}));
    EXPECT_EQ(Motion::easeOut.controlPoints, (std::array<double, 4>{0, 0, 0.58, 1}));
    EXPECT_EQ(Motion::easeIn.controlPoints, (std::array<double, 4>{0.42, 0, 1, 1}));
    EXPECT_EQ(Motion::easeInOut.controlPoints, (std::array<double, 4>{0.42, 0, 0.58, 1}));
}

TEST(MotionRules, SpringsBecomeTimedAnimations) {
    struct Case {
        const char* name;
        double response;
        double damping;
        bool still;
        // The spring is last 0.1 % away from its target between these.
        double earliest;
        double latest;
        Easing::Kind kind;
        double overshoot;
    };
    // Underdamped: its envelope e^(-zeta w t) / sqrt(1 - zeta^2) falls to
    // 0.001 at most half an oscillation (0.25 s here) after its last swing
    // that far out.
    const double w = 2 * std::numbers::pi / 0.3;
    const double envelope = std::log(1000 / std::sqrt(1 - 0.64)) / (0.8 * w);
    const std::vector<Case> cases = {
        {"underdamped", 0.3, 0.8, false, envelope - 0.25, envelope, Easing::Kind::overshoot,
         std::exp(-0.8 * std::numbers::pi / 0.6)},
        // (1 + w t) e^(-w t) = 0.001 at w t = 9.233.
        {"critically damped", 0.5, 1, false, 9.228 / (2 * std::numbers::pi / 0.5),
         9.238 / (2 * std::numbers::pi / 0.5), Easing::Kind::bezier, 0},
        {"reduce motion", 0.3, 0.8, true, 0, 0, Easing::Kind::bezier, 0},
        {"no response", 0, 0.8, false, 0, 0, Easing::Kind::bezier, 0},
        {"a response that is not a number", NAN, 0.8, false, 0, 0, Easing::Kind::bezier, 0},
        {"no damping stops at the longest", 0.3, 0, false, 10, 10, Easing::Kind::overshoot, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Animation animation = Motion::spring(c.response, c.damping, c.still);
        EXPECT_GE(animation.duration, c.earliest);
        EXPECT_LE(animation.duration, c.latest + 0.002);
        EXPECT_EQ(animation.easing.kind, c.kind);
        EXPECT_NEAR(animation.easing.overshoot, c.overshoot, 1e-9);
    }
    // More damping settles sooner and overshoots less.
    const Animation loose = Motion::spring(0.4, 0.5, false);
    const Animation firm = Motion::spring(0.4, 0.9, false);
    EXPECT_GT(loose.duration, firm.duration);
    EXPECT_GT(loose.easing.overshoot, firm.easing.overshoot);
    // Overdamped springs are slower than critical ones of the same response.
    EXPECT_GT(Motion::spring(0.4, 2, false).duration, Motion::spring(0.4, 1, false).duration);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
