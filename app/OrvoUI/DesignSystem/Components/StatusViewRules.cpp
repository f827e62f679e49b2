/*
 * Pure functions that turn a phase, a tone or a few counts into what a status view draws. The two
 * look builders start from the defaults of their structs and overwrite what a case changes, so a
 * field left alone in a branch keeps its default. The skeleton's count and width rules share one
 * clamp and so agree on which bar is the last.
 */
#include "OrvoUI/DesignSystem/Components/StatusViewRules.h"

#include <algorithm>

namespace OrvoUI::DesignSystem {

StatusPillLook statusPillLook(StatusPill::Phase phase, std::string_view time) {
    using Indicator = StatusPillLook::Indicator;
    StatusPillLook look;
    switch (phase) {
        case StatusPill::Phase::starting:
        case StatusPill::Phase::saving: {
            const std::string word = phase == StatusPill::Phase::starting ? "Starting" : "Saving";
            look.indicator = Indicator::spinner;
            look.indicatorSize = 11;
            look.text = word;
            look.fg = Token::t2;
            look.bg = Token::fill;
            look.tooltip = word;
            look.accessibleName = word;
            look.accessibleValue = word;
            return look;
        }
        case StatusPill::Phase::recording:
            look.indicator = Indicator::liveDot;
            look.indicatorSize = 9;
            look.fg = Token::danger;
            look.bg = Token::liveSoft;
            look.tooltip = "Recording";
            break;
        case StatusPill::Phase::paused:
            look.indicator = Indicator::pauseIcon;
            look.indicatorSize = 12;
            look.fg = Token::warnText;
            look.bg = Token::warnSoft;
            look.tooltip = "Paused";
            break;
    }
    // Only recording and paused get here, as the spinner phases have returned. The tooltip set
    // above doubles as the accessible name: paused at "12:30" is named "Paused" with the value
    // "12:30".
    look.text = std::string(time);
    look.timeFace = true;
    look.accessibleName = look.tooltip;
    look.accessibleValue = look.text;
    return look;
}

bool statusPillDotBlinks(StatusPill::Phase phase, bool animated, bool motionAllowed) {
    return phase == StatusPill::Phase::recording && animated && motionAllowed;
}

ReadinessBadgeLook readinessBadgeLook(ReadinessTone tone, bool compact) {
    ReadinessBadgeLook look;
    look.indicatorSize = compact ? 6 : 7;
    switch (tone) {
        case ReadinessTone::ready:
            look.dotColor = Token::local;
            look.showsText = !compact;
            break;
        case ReadinessTone::working:
            look.spinner = true;
            // Replaces the dot size set before the switch, since a spinner is drawn larger than a
            // dot.
            look.indicatorSize = compact ? 10 : 12;
            break;
        case ReadinessTone::idle:
            look.dotColor = Token::t3;
            break;
        case ReadinessTone::problem:
            look.dotColor = Token::warn;
            look.textColor = Token::warnText;
            break;
    }
    return look;
}

int skeletonLineCount(int lines) {
    return std::max(lines, 1);
}

double skeletonBarFraction(int index, int lines, double lastWidth) {
    // With 3 lines, bars 0 and 1 are full and bar 2 takes `lastWidth`. With 0 lines the count is
    // held at 1, so bar 0 is the last one.
    return index == skeletonLineCount(lines) - 1 ? lastWidth : 1.0;
}

OverflowSplit overflowSplit(int count, int visible) {
    // Without this floor a negative `visible` would give a negative button count. For 5 items, 3
    // visible gives 3 buttons and a menu, 5 visible gives 5 buttons and no menu, and -1 gives the
    // menu alone.
    const int shown = std::max(visible, 0);
    return {std::min(count, shown), shown < count};
}

}  // namespace OrvoUI::DesignSystem
