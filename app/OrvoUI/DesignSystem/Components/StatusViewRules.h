#pragma once
// The rules of the status views: what the recording pill shows for each
// phase, the readiness badge's indicator and text per tone, how many bars
// the skeleton text draws and how wide, and how the toolbar overflow splits
// its items between buttons and the "More" menu. QML only lays them out.

#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/ReadinessBadge.h"
#include "RawValue/RawValue.h"

#include <string>
#include <string_view>

namespace OrvoUI::DesignSystem {

struct StatusPill {
    enum class Phase { starting, recording, paused, saving };
};

constexpr auto rawValueTable(StatusPill::Phase) {
    return platform::rawValues<StatusPill::Phase>({
        {StatusPill::Phase::starting, "starting"},
        {StatusPill::Phase::recording, "recording"},
        {StatusPill::Phase::paused, "paused"},
        {StatusPill::Phase::saving, "saving"},
    });
}

struct StatusPillLook {
    enum class Indicator { spinner, liveDot, pauseIcon };

    Indicator indicator = Indicator::spinner;
    double indicatorSize = 0;
    std::string text;
    // The time's monospaced semibold face rather than the label style.
    bool timeFace = false;
    Token fg = Token::t2;
    Token bg = Token::fill;
    std::string tooltip;
    std::string accessibleName;
    std::string accessibleValue;
};

// `time` shows only while recording or paused.
StatusPillLook statusPillLook(StatusPill::Phase phase, std::string_view time);
// The recording dot blinks only when asked and motion is allowed.
bool statusPillDotBlinks(StatusPill::Phase phase, bool animated, bool motionAllowed);

using ReadinessTone = Model::ReadinessBadge::Tone;

struct ReadinessBadgeLook {
    bool spinner = false;  // else a dot
    double indicatorSize = 0;
    Token dotColor = Token::t3;
    Token textColor = Token::t2;
    // A compact ready badge is its dot alone; the tooltip and the
    // accessible name keep the text all the same.
    bool showsText = true;
};

ReadinessBadgeLook readinessBadgeLook(ReadinessTone tone, bool compact);

// Any count below 1 draws one bar.
int skeletonLineCount(int lines);
// The width of bar `index` as a share of the space offered: the last bar
// takes `lastWidth` unclamped, so above 1 it overhangs.
double skeletonBarFraction(int index, int lines, double lastWidth);

struct OverflowSplit {
    int buttons = 0;    // the first items, shown as buttons
    bool menu = false;  // the rest, in order, behind "More"
};

// By count alone; a negative `visible` counts as 0.
OverflowSplit overflowSplit(int count, int visible);

}  // namespace OrvoUI::DesignSystem
