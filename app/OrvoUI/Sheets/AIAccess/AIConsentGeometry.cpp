/*
 * Computes the consent slide's shapes, colours, jitter and wording as pure functions, with no
 * state kept between calls. Callers' numbers pass through unit() or finite() before use in nearly
 * every formula, so a bad input yields a resting value instead of spreading NaN. Position formulas
 * build on travel(), and colour, fill and tremble strength build on eased(), so a change to either
 * moves several visuals together.
 */
#include "OrvoUI/Sheets/AIAccess/AIConsentGeometry.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::Sheets::AIConsentGeometry {

namespace {

// An infinite value becomes 0, not 1: a broken progress reads as a slide at rest, never as a
// completed one.
double unit(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

double finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

struct Channels {
    double r, g, b;
};

struct Ramp {
    Channels base;
    Channels target;
};

// Clamping comes before the cast because darkening can push a channel below 0, which would
// otherwise wrap to a bright value.
std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// Darkening is subtracted after the blend. Light metalTop red at e 1, pressed: 251 + (240 - 251) -
// 20.4 = 219.6, stored as 220.
RGB8 mix(const Ramp& ramp, double e, double darken) {
    const auto channel = [&](double base, double target) {
        return byte(base + (target - base) * e - darken);
    };
    return {channel(ramp.base.r, ramp.target.r), channel(ramp.base.g, ramp.target.g),
            channel(ramp.base.b, ramp.target.b)};
}

// Light, then dark.
constexpr Ramp metalTop[2] = {{{251, 251, 252}, {240, 118, 106}},
                              {{217, 217, 222}, {255, 142, 128}}};
constexpr Ramp metalMid[2] = {{{227, 227, 231}, {212, 56, 43}}, {{166, 166, 173}, {229, 72, 58}}};
constexpr Ramp metalBottom[2] = {{{196, 196, 202}, {165, 36, 25}},
                                 {{123, 123, 131}, {168, 42, 32}}};
constexpr Ramp fillColor[2] = {{{214, 214, 219}, {196, 39, 27}}, {{74, 74, 80}, {255, 107, 95}}};
constexpr Channels glyphBase[2] = {{90, 90, 98}, {42, 42, 46}};

// 1 January 2001 in seconds since 1970.
constexpr double referenceDate = 978'307'200;

// The weights add up to 1, so the result stays within -1...1 and the caller's factor is the
// largest horizontal shift. jy stays within 0.55 of that factor.
double jx(double t, double phase) {
    return 0.7 * std::sin(61 * t + phase) + 0.3 * std::sin(97 * t + 2.1 * phase);
}

double jy(double t, double phase) {
    return 0.55 * std::sin(83 * t + 1.7 * phase);
}

}  // namespace

// A width of 300 gives 300 - 8 - 44 = 248. The floor of 1 keeps the travel positive before layout
// has given a width.
double travel(double width) {
    return std::max(finite(width) - 2 * knobInset - knobSide, 1.0);
}

double knobCentre(double width, double progress) {
    return travel(width) * unit(progress) + knobInset + knobSide / 2;
}

// For width 300 at progress 1: merge 0 gives x 252, y 4, 44 by 44; merge 0.5 gives x 126, y 2, 172
// by 48; merge 1 gives the whole 300 by 52 track at the origin.
Rect keyFrame(double width, double progress, double merge) {
    const double m = unit(merge);
    const double q = unit(progress);
    const double w = finite(width);
    const double height = 8 * m + knobSide;
    return {
        .x = (1 - m) * (travel(w) * q + knobInset),
        .y = (controlHeight - height) / 2,
        .width = (w - knobSide) * m + knobSide,
        .height = height,
    };
}

double eased(double progress) {
    const double rest = 1 - unit(progress);
    return unit(1 - rest * rest * rest);
}

// labelInset equals the knob plus both insets, the amount travel() takes off, so at progress 1 the
// fill is exactly as wide as the track.
double fillWidth(double width, double progress) {
    return travel(width) * unit(progress) + labelInset;
}

double knobRadius(double merge) {
    return 10 + 3 * unit(merge);
}

double labelOpacity(double progress) {
    return std::max(0.0, 1 - unit(progress) / labelGoneAt);
}

double fillOpacity(double progress) {
    return (0.65 * eased(progress) + 0.35) * 0.55;
}

// The band runs from -0.1 to 1.1, starting and ending beyond the knob's edges, and rests in the
// middle once complete.
double sheenCentre(double progress, bool complete) {
    return complete ? 0.5 : 1.2 * unit(progress) - 0.1;
}

double sheenPeak(bool dark, double merge) {
    return (dark ? 0.16 : 0.28) * (1 - 0.6 * unit(merge));
}

// Rounding down means "100 percent" is spoken only at full progress.
std::string valueText(double progress) {
    return std::to_string(static_cast<int>(std::floor(unit(progress) * 100))) + " percent";
}

// 4 is returned only at progress 1; 0.99 is still 3.
int quarter(double progress) {
    return static_cast<int>(std::floor(unit(progress) * 4));
}

// The glyph's factor g reaches 1 at an eased value of 0.8, which is a progress of about 0.42, well
// before the metal is fully red.
Metal metal(double progress, bool dark, bool pressed) {
    const double e = eased(progress);
    const int scheme = dark ? 1 : 0;
    const double darken = pressed ? pressDarkening * 255 : 0;
    const double g = std::clamp(1.25 * e, 0.0, 1.0);
    const Channels& base = glyphBase[scheme];
    const auto toWhite = [&](double channel) {
        return byte(channel + (255 - channel) * g - darken);
    };
    return {
        .top = mix(metalTop[scheme], e, darken),
        .mid = mix(metalMid[scheme], e, darken),
        .bottom = mix(metalBottom[scheme], e, darken),
        .fill = mix(fillColor[scheme], e, darken),
        .glyph = {toWhite(base.r), toWhite(base.g), toWhite(base.b)},
    };
}

// The shift never fades out entirely: at progress 0 the factors are still 0.7 and 0.2. The
// different phases, 0 and 3, keep the knob and the control from moving in step.
Tremble tremble(double t, double progress) {
    const double e = eased(progress);
    const double knob = 2.8 * e + 0.7;
    const double control = e + 0.2;
    const double time = finite(t);
    return {
        .knob = {knob * jx(time, 0), knob * jy(time, 0)},
        .control = {control * jx(time, 3), control * jy(time, 3)},
    };
}

double sinceReferenceDate(double unixSeconds) {
    return unixSeconds - referenceDate;
}

CardPlacement cardPlacement(double windowWidth, double windowHeight) {
    return {
        .width = std::clamp(finite(windowWidth) - 32, 280.0, 400.0),
        .top = std::clamp(finite(windowHeight) * 0.12, 16.0, 110.0),
    };
}

// In a window 800 high the top gap is 96, leaving 800 - 96 - 16 = 688. The width passed as 0 has
// no effect on the gap.
bool cardScrolls(double cardHeight, double windowHeight) {
    const double available =
        finite(windowHeight) - cardPlacement(0, windowHeight).top - cardBottomMargin;
    return finite(cardHeight) > available;
}

// requestTitle is used only for a meeting and a live recording. Whatever kind the tests don't
// match gets the new-meetings text, so a new kind needs its own branch above it.
SheetTexts sheetTexts(const Model::AIAccessTarget& target, const std::string& requestTitle) {
    using Target = Model::AIAccessTarget;
    const std::string thisMeeting =
        "This meeting\u2019s transcript and the questions you ask about it.";
    const std::string anyTime =
        "You can turn AI off any time. Anything already sent can\u2019t be recalled.";
    if (std::holds_alternative<Target::Meeting>(target.kind))
        return {"Allow AI for this meeting?", requestTitle, thisMeeting, anyTime};
    if (std::holds_alternative<Target::Scope>(target.kind))
        return {"Choose meetings for AI", "Each meeting is allowed on its own", "", ""};
    if (std::holds_alternative<Target::NextRecording>(target.kind))
        return {"Allow AI for your next meeting?", "Applies when you start recording",
                "The transcript of your next meeting and the questions you ask about it.", anyTime};
    if (std::holds_alternative<Target::Live>(target.kind))
        return {"Allow AI for this recording?", requestTitle, thisMeeting, anyTime};
    return {"Allow AI in new meetings?", "Applies to meetings you start from now on",
            "The transcript of each new meeting and the questions you ask about it.",
            "Existing meetings keep their own choice. You can change this any time."};
}

}  // namespace OrvoUI::Sheets::AIConsentGeometry
