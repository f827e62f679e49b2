#pragma once
// The app's spacings, corner radii, insets, fixed dimensions, icon sides and
// animation timings, in points and seconds, and the motion rules: the eases every
// animation uses, the panel animation and rising transition under reduce
// motion, and how a spring becomes a timed animation. Plain values; QML
// reads them through the Metrics singleton.

#include <array>

namespace OrvoUI::DesignSystem {

namespace Space {
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
inline constexpr double xl = 24;
inline constexpr double xxl = 32;
inline constexpr std::array<double, 6> scale = {xs, s, m, l, xl, xxl};

// The steps between those that the design uses, named for where they are
// used. Not in `scale`: they are for the places named here, not for laying
// out a new screen.
// A line and its sub-line; the segments of a control.
inline constexpr double xxs = 2;
// A small glyph and its label in small text.
inline constexpr double tight = 5;
// The parts of one compact group: an icon and its label in a pill, the
// buttons of a floating toolbar, the lines of a placeholder.
inline constexpr double snug = 6;
// The items of a card, a banner, a toast or a screen's toolbar.
inline constexpr double group = 10;
// The blocks of a page or a panel.
inline constexpr double block = 14;
}  // namespace Space

namespace Radius {
inline constexpr double tag = 4;
inline constexpr double control = 6;
inline constexpr double button = 7;
inline constexpr double popover = 10;
inline constexpr double card = 12;
inline constexpr double window = 12;
inline constexpr double sheet = 14;
inline constexpr double pill = 20;
// Chips, the small buttons in a row, an editable title's field.
inline constexpr double chip = 5;
// Menus, floating toolbars, and the frames and small cards inside a screen.
inline constexpr double frame = 8;
// Banners, section cards and the panels of the first-run pages.
inline constexpr double banner = 9;
// The highlight behind a menu's entry.
inline constexpr double menuEntry = 5;
}  // namespace Radius

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    bool operator==(const EdgeInsets&) const = default;
};

namespace Inset {
inline constexpr EdgeInsets card{16, 16, 16, 16};
inline constexpr EdgeInsets banner{9, 12, 9, 12};
inline constexpr EdgeInsets toolbar{0, 16, 0, 16};
inline constexpr EdgeInsets row{8, 12, 8, 12};
inline constexpr double sheetTop = 70;
// What a menu leaves around its entries.
inline constexpr double menu = 5;
// What a small sheet or an alert leaves around its content.
inline constexpr double alert = 18;
// What a large sheet leaves at its sides: the steps of the end-of-meeting
// sheet, the export sheet, a settings pane.
inline constexpr double sheetSide = 22;
}  // namespace Inset

struct Extent {
    double width = 0;
    double height = 0;
};

namespace Dim {
inline constexpr double toolbar = 52;
// The toolbar and title-bar strip of a window of the short height class.
inline constexpr double toolbarShort = 40;
inline constexpr double sidebar = 220;
inline constexpr double rail = 64;
inline constexpr double readingWidth = 720;
inline constexpr double hitTarget = 28;
// The compact buttons and pickers of cards, composers and control rows.
inline constexpr double compactControl = 26;
// An entry of a menu.
inline constexpr double menuRow = 26;
// A row of a sidebar: the window's navigation and folder rows, and the
// settings' tabs with the Back row above them.
inline constexpr double sidebarRow = 28;
// A divider's thickness and a border's width.
inline constexpr double hairline = 1;
// The keyboard-focus ring around a control: a gap in the window's colour
// next to the control's edge, then the ring, each this wide and never
// scaled, so the ring stays 2 pixels at any size.
inline constexpr double focusGap = 2;
inline constexpr double focusRing = 2;
// The small buttons, chips and fields of panels, filter bars and headers.
inline constexpr double smallControl = 24;
// The thickness of the bar of a speech model's download.
inline constexpr double progressBar = 5;
// The widest a centred message runs: the home's empty state, the line a
// summary page shows in its place when it cannot be shown, and a meeting's
// transcript that is still to be made.
inline constexpr double messageWidth = 460;
// The widest a person's name runs in a chip or a speaker's segment: a longer
// one elides there, so that the chips beside it stay in view.
inline constexpr double nameChip = 160;
inline constexpr Extent minWindow{420, 480};
inline constexpr Extent firstLaunchWindow{1200, 780};
// What the screen toolbar leaves at its leading edge while the sidebar is
// hidden.
inline constexpr double hiddenSidebarInset = 104;
}  // namespace Dim

// The sides of icons, in points before the UI scale, named for where they
// stand.
namespace IconSide {
// The icon of a menu's entry, its check and its submenu's chevron.
inline constexpr double menuEntry = 14;
}  // namespace IconSide

// The rows of a transcript, the same in the live and the detail views: the
// room above a turn (none above the first), between the paragraphs of one
// turn, and a turn's header row with the room under it.
namespace TranscriptRows {
inline constexpr double turnGap = 14;
inline constexpr double paragraphGap = 6;
inline constexpr double headerHeight = 26;
inline constexpr double headerGap = 6;
}  // namespace TranscriptRows

// A cubic Bezier ease from (0, 0) to (1, 1) through two control points, or
// an ease that overshoots its target and settles back.
struct Easing {
    enum class Kind { bezier, overshoot };
    Kind kind = Kind::bezier;
    std::array<double, 4> controlPoints{0, 0, 1, 1};
    // How far past the target an overshooting ease goes, as a fraction of
    // the distance.
    double overshoot = 0;

    bool operator==(const Easing&) const = default;
};

// A duration of 0 applies the change at once.
struct Animation {
    double duration = 0;
    Easing easing;

    bool operator==(const Animation&) const = default;
};

// How an inserted view enters (and a removed one leaves): fading, and
// moving by `offsetY` points down from where it rests.
struct Transition {
    double offsetY = 0;
    bool fades = true;

    bool operator==(const Transition&) const = default;
};

namespace Motion {
inline constexpr double fast = 0.15;
inline constexpr double standard = 0.18;
inline constexpr double slow = 0.2;

inline constexpr Easing easeOut{Easing::Kind::bezier, {0, 0, 0.58, 1}, 0};
inline constexpr Easing easeIn{Easing::Kind::bezier, {0.42, 0, 1, 1}, 0};
inline constexpr Easing easeInOut{Easing::Kind::bezier, {0.42, 0, 0.58, 1}, 0};

// An ease-out of `standard`, or of `fast` under reduce motion: the panel
// still moves, only sooner.
Animation panel(bool reduceMotion);
// A fade alone under reduce motion; otherwise a rise of 8 points with it.
Transition rise(bool reduceMotion);
// A spring of `response` seconds (its undamped period) and damping
// fraction `damping` as a timed animation: it lasts until the spring has
// settled within 0.1 % of its target, and overshoots as far as the spring
// does; at or above critical damping it is an ease-out. `still` (reduce
// motion or static motion) applies it at once.
Animation spring(double response, double damping, bool still);

}  // namespace Motion

}  // namespace OrvoUI::DesignSystem
