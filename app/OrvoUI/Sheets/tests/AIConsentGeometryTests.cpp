// The consent sheet's numbers without QML: the knob's rectangle and travel,
// the metal's colours to the byte, the label's fade, the spoken value, the
// tremble's bounds, the card's place in the window and what it says.

#include "OrvoUI/Sheets/AIAccess/AIConsentGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

namespace G = AIConsentGeometry;
using Target = Model::AIAccessTarget;

// Without a merge the frame is the knob: 44 square, 4 from the top, its left edge at 4 + progress
// * 248 in a track 300 wide. The merge moves all four numbers in proportion towards the whole
// track. Half merged at the end gives x from 252 to 126, y from 4 to 2, width (44 + 300) / 2 = 172
// and height (44 + 52) / 2 = 48.
TEST(AIConsentGeometry, TheKeyFrameGrowsFromTheKnobIntoTheTrack) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double width, progress, merge;
        G::Rect frame;
    };
    const std::vector<Case> cases = {
        {"at rest", 300, 0, 0, {4, 4, 44, 44}},
        {"halfway", 300, 0.5, 0, {128, 4, 44, 44}},
        {"at the end", 300, 1, 0, {252, 4, 44, 44}},
        {"merged", 300, 1, 1, {0, 0, 300, 52}},
        {"merged from anywhere", 300, 0.3, 1, {0, 0, 300, 52}},
        {"half merged", 300, 1, 0.5, {126, 2, 172, 48}},
        {"progress past the end is the end", 300, 1.7, 0, {252, 4, 44, 44}},
        {"a merge that is not a number is 0", 300, 0.5, nan, {128, 4, 44, 44}},
        {"a progress that is not finite is 0", 300, inf, 0, {4, 4, 44, 44}},
        {"a merge past 1 is 1", 300, 0, 3, {0, 0, 300, 52}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::keyFrame(c.width, c.progress, c.merge), c.frame) << c.name;

    // The travel is the width less 52, the knob with its inset on both sides. It never falls below
    // 1, so a progress worked out as distance over travel has no zero or negative divisor in a
    // narrow track.
    EXPECT_EQ(G::travel(300), 248);
    EXPECT_EQ(G::travel(53), 1);
    EXPECT_EQ(G::travel(52), 1);
    EXPECT_EQ(G::travel(20), 1);
    EXPECT_EQ(G::knobCentre(300, 0.5), 150);
    // The fill ends 4 past the knob's right edge: 128 + 44 + 4 = 176.
    EXPECT_EQ(G::fillWidth(300, 0.5), 176);
    EXPECT_EQ(G::knobRadius(0), 10);
    EXPECT_EQ(G::knobRadius(1), 13);
}

// The expected colours are exact bytes, so a change in the easing, the blend or the rounding shows
// up here. The last colour of each row is the glyph. Pressing subtracts first and rounds
// afterwards: 240 - 20.4 = 219.6 gives 220, and 25 - 20.4 = 4.6 gives 5.
TEST(AIConsentGeometry, TheMetalWarmsChannelByChannelAndPressingDarkens) {
    using C = G::RGB8;
    struct Case {
        const char* name;
        double progress;
        bool dark;
        bool pressed;
        G::Metal metal;
    };
    const std::vector<Case> cases = {
        {"light at rest",
         0,
         false,
         false,
         {C{251, 251, 252}, C{227, 227, 231}, C{196, 196, 202}, C{214, 214, 219}, C{90, 90, 98}}},
        {"light at the end",
         1,
         false,
         false,
         {C{240, 118, 106}, C{212, 56, 43}, C{165, 36, 25}, C{196, 39, 27}, C{255, 255, 255}}},
        {"dark at rest",
         0,
         true,
         false,
         {C{217, 217, 222}, C{166, 166, 173}, C{123, 123, 131}, C{74, 74, 80}, C{42, 42, 46}}},
        {"dark at the end",
         1,
         true,
         false,
         {C{255, 142, 128}, C{229, 72, 58}, C{168, 42, 32}, C{255, 107, 95}, C{255, 255, 255}}},
        // 0.08 of 255 is 20.4 off every channel.
        {"light at the end, pressed",
         1,
         false,
         true,
         {C{220, 98, 86}, C{192, 36, 23}, C{145, 16, 5}, C{176, 19, 7}, C{235, 235, 235}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::metal(c.progress, c.dark, c.pressed), c.metal) << c.name;

    // E = 0.8 puts the glyph at white already; a little less does not.
    const double e08 = 1 - std::cbrt(0.2);
    EXPECT_NEAR(G::eased(e08), 0.8, 1e-12);
    EXPECT_EQ(G::metal(e08, false).glyph, (C{255, 255, 255}));
    EXPECT_EQ(G::metal(e08, true).glyph, (C{255, 255, 255}));
    EXPECT_NE(G::metal(e08 - 0.02, false).glyph, (C{255, 255, 255}));
}

TEST(AIConsentGeometry, LabelValueSheenAndTrembleFollowTheProgress) {
    // The label fades in a straight line and is gone at 0.22, so 0.11 is half. Past that it must
    // stay at 0 and not go negative.
    EXPECT_EQ(G::labelOpacity(0), 1);
    EXPECT_NEAR(G::labelOpacity(0.11), 0.5, 1e-12);
    EXPECT_EQ(G::labelOpacity(0.22), 0);
    EXPECT_EQ(G::labelOpacity(0.5), 0);

    // The percentage is cut and not rounded: 99.9 reads as 99, so "100 percent" is kept for a
    // slide that really is at its end. The quarters are cut the same way, 0.2499 * 4 = 0.9996
    // giving 0.
    EXPECT_EQ(G::valueText(0.999), "99 percent");
    EXPECT_EQ(G::valueText(0.5), "50 percent");
    EXPECT_EQ(G::valueText(1), "100 percent");
    EXPECT_EQ(G::valueText(0), "0 percent");
    EXPECT_EQ(G::quarter(0.2499), 0);
    EXPECT_EQ(G::quarter(0.25), 1);
    EXPECT_EQ(G::quarter(1), 4);

    EXPECT_EQ(G::sheenCentre(0.5, true), 0.5);
    EXPECT_NEAR(G::sheenCentre(0.5, false), 0.5, 1e-12);
    EXPECT_NEAR(G::sheenCentre(0, false), -0.1, 1e-12);
    EXPECT_NEAR(G::sheenPeak(false, 0), 0.28, 1e-12);
    EXPECT_NEAR(G::sheenPeak(true, 1), 0.064, 1e-12);
    EXPECT_NEAR(G::fillOpacity(0), 0.1925, 1e-12);
    EXPECT_NEAR(G::fillOpacity(1), 0.55, 1e-12);

    // The amplitudes bound the shift: 3.5 and 1.2 points near the end.
    double knob = 0;
    double control = 0;
    // The 2000 samples cover 1.4 seconds, many periods of the sines. The vertical amplitude is
    // 0.55 of the horizontal, which gives the upper bounds, about 3.99 and 1.37. The lower bounds
    // make sure that there is a tremble at all, as a shift stuck at zero would pass the upper
    // ones.
    for (int step = 0; step < 2000; ++step) {
        const auto shift = G::tremble(step * 0.0007, 1);
        knob = std::max(knob, std::hypot(shift.knob.x, shift.knob.y));
        control = std::max(control, std::hypot(shift.control.x, shift.control.y));
    }
    EXPECT_LE(knob, 3.5 * std::hypot(1.0, 0.55) + 1e-9);
    EXPECT_GT(knob, 2.5);
    EXPECT_LE(control, 1.2 * std::hypot(1.0, 0.55) + 1e-9);
    EXPECT_GT(control, 0.8);
    const auto rest = G::tremble(123.456, 0);
    // At progress 0 the tremble is small but not gone. The weights 0.7 and 0.3 add up to 1, so the
    // horizontal shift stays within the amplitude of 0.7.
    EXPECT_NEAR(rest.knob.x, 0.7 * (0.7 * std::sin(61 * 123.456) + 0.3 * std::sin(97 * 123.456)),
                1e-9);
    EXPECT_EQ(G::sinceReferenceDate(978'307'200), 0);

    // Each keyframe holds its own duration, not a point in time, so they are summed. The last
    // value must be 0, or the control would stay displaced after a shake.
    double total = 0;
    for (const auto& frame : G::shakeKeyframes) total += frame.seconds;
    EXPECT_NEAR(total, 0.24, 1e-12);
    EXPECT_EQ(G::shakeKeyframes.back().value, 0);
}

// The width is the window's less 32, kept between 280 and 400: 420 gives 388, while 300 would give
// 268 and is raised to 280. The top is 0.12 of the height, kept between 16 and 110: 700 gives 84,
// 100 would give 12 and becomes 16, and 1000 would give 120 and becomes 110.
TEST(AIConsentGeometry, TheCardIsPlacedWithinItsBounds) {
    struct Case {
        double width, height;
        G::CardPlacement placement;
    };
    const Case cases[] = {
        {1000, 700, {400, 84}}, {420, 700, {388, 84}},    {300, 700, {280, 84}},
        {1000, 100, {400, 16}}, {1000, 1000, {400, 110}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::cardPlacement(c.width, c.height), c.placement) << c.width << "x" << c.height;
    // 700 high: 84 above and 16 below leave 600.
    EXPECT_FALSE(G::cardScrolls(600, 700));
    // A card that fills the room exactly does not scroll; half a point more does.
    EXPECT_TRUE(G::cardScrolls(600.5, 700));
}

// The same title, "Planning", is passed for every target, but only a meeting and the live
// recording may show it. The picker's last two texts are empty because it grants nothing itself.
TEST(AIConsentGeometry, EachTargetHasItsTexts) {
    const std::string thisMeeting =
        "This meeting\u2019s transcript and the questions you ask about it.";
    const std::string anyTime =
        "You can turn AI off any time. Anything already sent can\u2019t be recalled.";
    struct Case {
        Target target;
        G::SheetTexts texts;
    };
    const std::vector<Case> cases = {
        {{Target::Meeting{"m1"}}, {"Allow AI for this meeting?", "Planning", thisMeeting, anyTime}},
        {{Target::Scope{Model::AskScope::allMeetings()}},
         {"Choose meetings for AI", "Each meeting is allowed on its own", "", ""}},
        {{Target::NextRecording{}},
         {"Allow AI for your next meeting?", "Applies when you start recording",
          "The transcript of your next meeting and the questions you ask about it.", anyTime}},
        {{Target::Live{}}, {"Allow AI for this recording?", "Planning", thisMeeting, anyTime}},
        {{Target::NewMeetings{}},
         {"Allow AI in new meetings?", "Applies to meetings you start from now on",
          "The transcript of each new meeting and the questions you ask about it.",
          "Existing meetings keep their own choice. You can change this any time."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G::sheetTexts(c.target, "Planning"), c.texts) << c.texts.title;
}

}  // namespace
}  // namespace OrvoUI::Sheets
