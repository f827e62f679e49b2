// The status views' rules: the pill per phase, the readiness badge per
// tone and size, the skeleton's bars, the overflow's split and the update
// button over every update status.

#include "OrvoUI/DesignSystem/Components/StatusRules.h"
#include "OrvoUI/DesignSystem/Components/StatusViewRules.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Phase = StatusPill::Phase;
using Indicator = StatusPillLook::Indicator;
using Model::AppUpdateStatus;
using Model::InstallPhase;

// Checks the whole look for each phase. Starting and saving show a spinner and their own word;
// recording and paused show the time. The tooltip and the accessible name are the phase word
// throughout, and the accessible value equals the visible text.
TEST(StatusPillRules, EachPhaseHasItsIndicatorTextTintAndAccessibleTexts) {
    struct Case {
        Phase phase;
        Indicator indicator;
        double size;
        std::string text;
        // True exactly where the text is the running time, so the words "Starting" and "Saving" do
        // not get the face meant for times.
        bool timeFace;
        Token fg, bg;
        std::string word;
        std::string value;
    };
    const std::vector<Case> cases = {
        {Phase::starting, Indicator::spinner, 11, "Starting", false, Token::t2, Token::fill,
         "Starting", "Starting"},
        {Phase::recording, Indicator::liveDot, 9, "12:04", true, Token::danger, Token::liveSoft,
         "Recording", "12:04"},
        {Phase::paused, Indicator::pauseIcon, 12, "12:04", true, Token::warnText, Token::warnSoft,
         "Paused", "12:04"},
        {Phase::saving, Indicator::spinner, 11, "Saving", false, Token::t2, Token::fill, "Saving",
         "Saving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::rawValue(c.phase)));
        // The same time is passed for each phase, which shows that starting and saving ignore it
        // instead of showing 12:04.
        const StatusPillLook look = statusPillLook(c.phase, "12:04");
        EXPECT_EQ(look.indicator, c.indicator);
        EXPECT_DOUBLE_EQ(look.indicatorSize, c.size);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.timeFace, c.timeFace);
        EXPECT_EQ(look.fg, c.fg);
        EXPECT_EQ(look.bg, c.bg);
        EXPECT_EQ(look.tooltip, c.word);
        EXPECT_EQ(look.accessibleName, c.word);
        EXPECT_EQ(look.accessibleValue, c.value);
    }
    // An empty time leaves the text (and the value) empty.
    EXPECT_EQ(statusPillLook(Phase::recording, "").text, "");
    EXPECT_EQ(statusPillLook(Phase::recording, "").accessibleValue, "");
}

// Tries each phase with both flags in both positions. Blinking needs all three conditions at once,
// so paused with both flags on must stay still, and so must recording with either flag off.
TEST(StatusPillRules, OnlyTheRecordingDotBlinksAndOnlyWhenAskedWithMotion) {
    for (const Phase phase : platform::allCases<Phase>()) {
        for (const bool animated : {false, true}) {
            for (const bool motion : {false, true}) {
                EXPECT_EQ(statusPillDotBlinks(phase, animated, motion),
                          phase == Phase::recording && animated && motion)
                    << platform::rawValue(phase) << animated << motion;
            }
        }
    }
}

// Covers each tone in both sizes. Compact shrinks the dot from 7 to 6 and the spinner from 12 to
// 10, but it hides the text only for ready. Working, idle and problem keep their words in either
// size.
TEST(ReadinessBadgeRules, ToneAndSizeChooseTheIndicatorColoursAndText) {
    using Tone = ReadinessTone;
    struct Case {
        Tone tone;
        bool compact;
        bool spinner;
        double size;
        Token dot;
        Token text;
        bool showsText;
    };
    const std::vector<Case> cases = {
        {Tone::ready, false, false, 7, Token::local, Token::t2, true},
        {Tone::ready, true, false, 6, Token::local, Token::t2, false},
        {Tone::working, false, true, 12, Token::t3, Token::t2, true},
        {Tone::working, true, true, 10, Token::t3, Token::t2, true},
        {Tone::idle, false, false, 7, Token::t3, Token::t2, true},
        {Tone::idle, true, false, 6, Token::t3, Token::t2, true},
        {Tone::problem, false, false, 7, Token::warn, Token::warnText, true},
        {Tone::problem, true, false, 6, Token::warn, Token::warnText, true},
    };
    for (const Case& c : cases) {
        // Gives each row its own number, since the tone is doubled before the flag is added:
        // compact and regular rows of one tone differ by one and cannot collide with the next
        // tone.
        SCOPED_TRACE(static_cast<int>(c.tone) * 2 + c.compact);
        const ReadinessBadgeLook look = readinessBadgeLook(c.tone, c.compact);
        EXPECT_EQ(look.spinner, c.spinner);
        EXPECT_DOUBLE_EQ(look.indicatorSize, c.size);
        // The dot colour is compared only where a dot is drawn. The t3 in the two working rows
        // just fills the column.
        if (!c.spinner) {
            EXPECT_EQ(look.dotColor, c.dot);
        }
        EXPECT_EQ(look.textColor, c.text);
        EXPECT_EQ(look.showsText, c.showsText);
    }
}

// skeletonBarFraction takes the bar's index, the number of lines asked for and the fraction for
// the last bar. With 3 lines, bars 0 and 1 get 1 and bar 2 gets the fraction.
TEST(SkeletonRules, CountsBelowOneDrawOneBarAndTheLastTakesItsFraction) {
    EXPECT_EQ(skeletonLineCount(0), 1);
    EXPECT_EQ(skeletonLineCount(-2), 1);
    EXPECT_EQ(skeletonLineCount(4), 4);
    // The one bar is also the last.
    EXPECT_DOUBLE_EQ(skeletonBarFraction(0, 0, 0.4), 0.4);
    // The raw count of -2 is passed here, so the function has to apply the lower limit of one
    // itself. Otherwise bar 0 would not be recognised as the last.
    EXPECT_DOUBLE_EQ(skeletonBarFraction(0, -2, 0.4), 0.4);
    EXPECT_DOUBLE_EQ(skeletonBarFraction(0, 3, 0.4), 1);
    EXPECT_DOUBLE_EQ(skeletonBarFraction(1, 3, 0.4), 1);
    EXPECT_DOUBLE_EQ(skeletonBarFraction(2, 3, 0.4), 0.4);
    // The fraction is passed through unchanged even above one, which lets the last bar be longer
    // than the others.
    EXPECT_DOUBLE_EQ(skeletonBarFraction(2, 3, 1.5), 1.5);
}

// The number of buttons is the visible count held between 0 and the item count, and the menu
// exists when items are left over. For 3 items, -4 gives no buttons and a menu, 2 gives two
// buttons and a menu, and 9 gives three buttons and no menu. No widths enter into it.
TEST(OverflowRules, TheSplitIsByCountAlone) {
    struct Case {
        int count, visible, buttons;
        bool menu;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, false}, {0, 3, 0, false}, {3, 0, 0, true},  {3, -4, 0, true},
        {3, 1, 1, true},  {3, 2, 2, true},  {3, 3, 3, false}, {3, 9, 3, false},
    };
    for (const Case& c : cases) {
        const OverflowSplit split = overflowSplit(c.count, c.visible);
        EXPECT_EQ(split.buttons, c.buttons) << c.count << " " << c.visible;
        EXPECT_EQ(split.menu, c.menu) << c.count << " " << c.visible;
    }
}

// Goes through the statuses and install phases and checks the complete look. The ring appears
// while an update is running, and the bar only while it downloads. Statuses that do not show the
// button have an empty title but still a tooltip, which also serves as their accessible name and
// value.
TEST(UpdateButtonRules, EveryStatusHasItsLook) {
    using Content = UpdateButtonLook::Content;
    using Bar = UpdateButtonLook::Bar;
    // A fraction that is not a number must be treated like an unknown one: an indeterminate bar,
    // no percentage and no progress. It may not be passed on, since a NaN is unequal even to
    // itself and would fail the comparison of progress below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        AppUpdateStatus status;
        bool shown;
        std::string title;
        std::string tooltip;
        std::string value;
        bool offered;
        Content content;
        Bar bar;
        // Empty unless a download reports a usable fraction. The extracting row passes in 0.5 and
        // still expects none, so progress outside the download is dropped.
        std::optional<double> progress;
        // The share of the circle the arc covers. It is 0.28 whenever there is no progress, even
        // in statuses that show the glyph and not the ring.
        double arc;
    };
    // Added to the tooltip of an available update only. The title and the accessible name stay at
    // the short "Update to 2.1".
    const std::string installsText = " \u00B7 installs and restarts Orvo";
    // Percentages are rounded to whole numbers, so 0.004 reads 0% and 0.996 reads 100% before the
    // download is complete. Only the arc has a lower limit: at 0.004 the progress stays 0.004
    // while the arc is drawn at 0.04. At 0.5 and 0.996 the arc equals the progress.
    const std::vector<Case> cases = {
        {"available",
         AppUpdateStatus::available("2.1", 210),
         true,
         "Update to 2.1",
         "Update to 2.1" + installsText,
         "Available",
         true,
         Content::glyph,
         Bar::none,
         {},
         0.28},
        {"needs a newer system",
         AppUpdateStatus::needsNewerMacOS("2.1", "Debian GNU/Linux 13"),
         false,
         "",
         "Version 2.1 needs Debian GNU/Linux 13",
         "Version 2.1 needs Debian GNU/Linux 13",
         false,
         Content::glyph,
         Bar::none,
         {},
         0.28},
        {"updating",
         AppUpdateStatus::updating("2.1"),
         true,
         "Updating\u2026",
         "Updating to 2.1\u2026",
         "Installing",
         false,
         Content::ring,
         Bar::none,
         {},
         0.28},
        {"downloading, unknown",
         AppUpdateStatus::installing("2.1", InstallPhase::downloading, {}),
         true,
         "Downloading\u2026",
         "Downloading 2.1\u2026",
         "Installing",
         false,
         Content::ring,
         Bar::indeterminate,
         {},
         0.28},
        {"downloading, not a number",
         AppUpdateStatus::installing("2.1", InstallPhase::downloading, nan),
         true,
         "Downloading\u2026",
         "Downloading 2.1\u2026",
         "Installing",
         false,
         Content::ring,
         Bar::indeterminate,
         {},
         0.28},
        {"downloading, just begun",
         AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.004), true,
         "Downloading 0%", "Downloading 2.1\u2026 0%", "Installing", false, Content::ring,
         Bar::determinate, 0.004, 0.04},
        {"downloading, halfway", AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.5),
         true, "Downloading 50%", "Downloading 2.1\u2026 50%", "Installing", false, Content::ring,
         Bar::determinate, 0.5, 0.5},
        {"downloading, nearly done",
         AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.996), true,
         "Downloading 100%", "Downloading 2.1\u2026 100%", "Installing", false, Content::ring,
         Bar::determinate, 0.996, 0.996},
        {"extracting",
         AppUpdateStatus::installing("2.1", InstallPhase::extracting, 0.5),
         true,
         "Preparing\u2026",
         "Preparing 2.1\u2026",
         "Installing",
         false,
         Content::ring,
         Bar::none,
         {},
         0.28},
        {"installing",
         AppUpdateStatus::installing("2.1", InstallPhase::installing, {}),
         true,
         "Restarting\u2026",
         "Restarting to finish\u2026",
         "Installing",
         false,
         Content::ring,
         Bar::none,
         {},
         0.28},
        {"failed",
         AppUpdateStatus::failed("The download was cut off."),
         false,
         "",
         "The download was cut off.",
         "The download was cut off.",
         false,
         Content::glyph,
         Bar::none,
         {},
         0.28},
        {"not checked",
         AppUpdateStatus::notChecked(),
         false,
         "",
         "Not checked yet",
         "Not checked yet",
         false,
         Content::glyph,
         Bar::none,
         {},
         0.28},
        {"checking",
         AppUpdateStatus::checking(),
         false,
         "",
         "Checking\u2026",
         "Checking\u2026",
         false,
         Content::glyph,
         Bar::none,
         {},
         0.28},
        {"up to date",
         AppUpdateStatus::upToDate(),
         false,
         "",
         "Up to date",
         "Up to date",
         false,
         Content::glyph,
         Bar::none,
         {},
         0.28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(updateButtonIsShown(c.status), c.shown);
        const UpdateButtonLook look = updateButtonLook(c.status);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.tooltip, c.tooltip);
        // An offered update is named by its title, the action a click performs. Otherwise the
        // fuller tooltip is the name, so a running update is announced as "Updating to 2.1…" and
        // not by its shorter title.
        EXPECT_EQ(look.accessibleName, c.offered ? c.title : c.tooltip);
        EXPECT_EQ(look.accessibleValue, c.value);
        EXPECT_EQ(look.offered, c.offered);
        EXPECT_EQ(look.content, c.content);
        EXPECT_EQ(look.bar, c.bar);
        // Compares exactly, and an empty value equals only another empty one. Rounding the stored
        // progress to match the percentage text would fail here.
        EXPECT_EQ(look.progress, c.progress);
        EXPECT_DOUBLE_EQ(look.arcFraction, c.arc);
        // The form the button reads names the same look.
        const UpdateButtonFace face = StatusRules::updateButton(UpdateStatusFace(c.status));
        EXPECT_EQ(face.shown, c.shown);
        EXPECT_EQ(face.accessibleValue.toStdString(), c.value);
        // The face carries plain words in place of the enum values. Renaming an enum value does no
        // harm, but changing one of these words also affects any reader that compares them.
        EXPECT_EQ(face.content, c.content == Content::ring ? "ring" : "glyph");
        EXPECT_EQ(face.bar, c.bar == Bar::none          ? "none"
                            : c.bar == Bar::determinate ? "determinate"
                                                        : "indeterminate");
        // The face has a separate flag for whether progress is known, which keeps a download at 0
        // apart from one whose fraction is unknown.
        EXPECT_EQ(face.hasProgress, c.progress.has_value());
    }
}

// The limit takes effect below a side of 20: side 10 would give 1 and side 4 would give 0.4, and
// both are raised to 2. Above it the width follows the side without rounding, so 24 gives 2.4 and
// 28 gives 2.8.
TEST(UpdateButtonRules, TheRingIsATenthOfTheSideAndNeverThinnerThanTwo) {
    EXPECT_DOUBLE_EQ(updateRingWidth(10), 2);
    EXPECT_DOUBLE_EQ(updateRingWidth(4), 2);
    EXPECT_DOUBLE_EQ(updateRingWidth(24), 2.4);
    EXPECT_DOUBLE_EQ(updateRingWidth(28), 2.8);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
