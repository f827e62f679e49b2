#pragma once
// The numbers of the AI consent sheet and its slide-to-allow control, as
// closed formulas of the slide's progress p (0...1), its merge into the
// "Allow" button (0...1) and the width it is given: where the knob sits,
// how the metal warms, the sheen, the label's fade, the tremble, the shake,
// the spoken value, where the card goes in the window and what it says. Plain C++; the
// QML reads it through `AIConsent` (AIConsentRules.h). Inputs that are not
// finite count as 0.

#include "OrvoUI/Model/AIAccessRequest.h"

#include <array>
#include <cstdint>
#include <string>

namespace OrvoUI::Sheets::AIConsentGeometry {

inline constexpr double controlHeight = 52;
inline constexpr double knobSide = 44;
inline constexpr double knobInset = 4;
inline constexpr double trackRadius = 13;
inline constexpr double grabTolerance = 32;  // from the knob centre, horizontally
inline constexpr double minimumDrag = 2;     // before a drag counts
inline constexpr double labelInset = 52;     // from the track's left edge
inline constexpr double snapFrom = 0.95;     // a release from here completes
inline constexpr double keyStep = 0.25;      // an arrow key or assistive step
inline constexpr double labelGoneAt = 0.22;  // progress at which the label is gone
inline constexpr double pressDarkening = 0.08;

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

// The knob's travel T: the width less the knob and its insets, at least 1.
double travel(double width);
// T × p + 26, p clamped.
double knobCentre(double width, double progress);
// The knob's rectangle: the 44-point knob on the track at merge 0, the whole
// W × 52 track at merge 1, growing smoothly in between.
Rect keyFrame(double width, double progress, double merge);
// E = 1 − (1 − p)³, within 0...1.
double eased(double progress);
double fillWidth(double width, double progress);
double knobRadius(double merge);
// max(0, 1 − p / 0.22).
double labelOpacity(double progress);
double fillOpacity(double progress);
// The sheen band's centre in units of the knob's width.
double sheenCentre(double progress, bool complete);
double sheenPeak(bool dark, double merge);
// The whole part of p × 100 and " percent": 0.999 gives "99 percent".
std::string valueText(double progress);
// Which quarter of the slide p is in, 0...4.
int quarter(double progress);

// An opaque colour as 8-bit channels.
struct RGB8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const RGB8&) const = default;
};

// The metal of the knob and the fill, grey at E 0 and warm red at E 1,
// channel by channel; the chevrons' glyph reaches white at E 0.8. Pressed,
// every colour is 0.08 darker.
struct Metal {
    RGB8 top;
    RGB8 mid;
    RGB8 bottom;
    RGB8 fill;
    RGB8 glyph;
    bool operator==(const Metal&) const = default;
};
Metal metal(double progress, bool dark, bool pressed = false);

struct Offset {
    double x = 0;
    double y = 0;
    bool operator==(const Offset&) const = default;
};
struct Tremble {
    Offset knob;
    Offset control;
};
// At `t` seconds since 1 January 2001: up to 3.5 points on the knob and
// 1.2 on the whole control as p nears the end.
Tremble tremble(double t, double progress);
// Seconds since 1970 to seconds since 2001.
double sinceReferenceDate(double unixSeconds);

// The shake after a short release: from 0 through these values, each
// reached after its duration in seconds, 0.24 s in all.
struct Keyframe {
    double value;
    double seconds;
};
inline constexpr std::array<Keyframe, 4> shakeKeyframes{{
    {-6, 0.05},
    {5, 0.06},
    {-3, 0.06},
    {0, 0.07},
}};

// The card in a window of W × H: W − 32 wide within 280...400, below a gap
// of 12 % of H within 16...110, with 16 below it.
struct CardPlacement {
    double width = 0;
    double top = 0;
    bool operator==(const CardPlacement&) const = default;
};
inline constexpr double cardBottomMargin = 16;
CardPlacement cardPlacement(double windowWidth, double windowHeight);
// Whether a card of that natural height must scroll in that window.
bool cardScrolls(double cardHeight, double windowHeight);

// What the card says for a target: its title, the subtitle (the request's
// title for a meeting and the recording), what AI can read and the footer
// note; a scope has a title and subtitle only.
struct SheetTexts {
    std::string title;
    std::string subtitle;
    std::string canRead;
    std::string footer;
    bool operator==(const SheetTexts&) const = default;
};
SheetTexts sheetTexts(const Model::AIAccessTarget& target, const std::string& requestTitle);

}  // namespace OrvoUI::Sheets::AIConsentGeometry
