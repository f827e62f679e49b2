#pragma once
// What the main window's root view shows and where, worked out from plain
// values: what fills the window (gate, settings, onboarding or the frame),
// the frame's sidebar, content width, toolbar inset and title strip for a
// window size, which layers are drawn over it, where each sheet sits and the
// glossary tips the transcript views show. No Qt: `RootRules` hands these to
// QML, tests call them directly.

#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SheetKind.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::App {

struct RootLayout {
    // The room a screen's toolbar leaves for "Show sidebar" while the
    // sidebar is hidden.
    static constexpr double hiddenSidebarInset = 50;
    // The group holding "Show sidebar" at the top-leading corner; 52 high in
    // a short window too.
    static constexpr double controlGroupWidth = 48;
    static constexpr double controlGroupHeight = 52;
    static constexpr double railWidth = 64;
    // The window's smallest size.
    static constexpr double minimumWidth = 420;
    static constexpr double minimumHeight = 480;

    // The window's classes follow its size; the content width is what the
    // docked sidebar leaves.
    Model::LayoutContext context{};
    // Hidden while the sidebar floats.
    Model::SidebarMode mode = Model::SidebarMode::hidden;
    double sidebarWidth = 0;
    // The scrim and the floating sidebar over the frame (xs and s only).
    bool floatingSidebar = false;
    // The group with "Show sidebar", exactly while the mode is hidden.
    bool controlGroup = false;
    double toolbarInset = 0;
    // The title-bar strip behind the screens: 40 in a short window, else 52.
    double stripHeight = 52;

    // `chosen` is the user's sidebar mode for m and wider; `storedWidth` the
    // user's width of the full sidebar in the window's class, read within
    // the sidebar's range (none or not a number: 220).
    static RootLayout derive(Model::LayoutSize size, bool overlay,
                             std::optional<Model::SidebarMode> chosen,
                             std::optional<double> storedWidth);
};

// How long the next screen fades in over the one it replaces, given how
// long it took to make. A switch is felt done once the new screen stands
// still, within 0.1 s of the key or click: the fade takes what is left of
// that once the screen is made and drawn, and is left out where too little
// is left for it to show.
struct ScreenFade {
    static constexpr double feltMilliseconds = 100;
    // The first frame's layout and drawing after the screen is made.
    static constexpr double frameMilliseconds = 40;
    // Shorter than this a fade is only a flicker.
    static constexpr double shortestMilliseconds = 30;

    static int milliseconds(double madeMilliseconds);
};

// What fills the window, first rule first.
enum class RootContent { gate, settings, onboarding, frame };
RootContent rootContent(bool gated, Model::Screen::Kind screen);

// A sheet shows only in the frame: one set while settings shows is not drawn.
bool showsSheet(RootContent content);
// The toast shows over everything that fills the window but under the
// end-of-meeting sheet, which holds the user's attention until it closes.
bool showsToast(RootContent content, bool toast, const std::optional<Model::SheetKind>& sheet);
// A click on the scrim closes every sheet but the end-of-meeting one.
bool scrimCloses(const Model::SheetKind& sheet);
// The distance from the top of the window to the sheet's card; none for the
// sheets that place themselves (end of meeting, export).
std::optional<double> sheetTopPadding(Model::SheetKind::Kind kind);

// Where a sheet drawn in the content area stands in a window too short for
// it. A sheet keeps its kind's top distance while it fits below it with
// `edge` to spare; a taller one first gives up the distance, down to `edge`
// (or to its own distance when that is less); a sheet taller than the
// window holds even then shows in a frame as high as the window leaves,
// through which it scrolls. So its header and its buttons stay reachable
// whatever the window's height.
struct SheetPlacement {
    static constexpr double edge = 16;

    double top = 0;
    double frameHeight = 0;
    bool scrolls = false;

    // What a sheet has below its top distance in a content area
    // `areaHeight` high: what a sheet that can give up a part of its height
    // (a list that scrolls by itself) fits into first.
    static double room(double areaHeight, double topPadding);
    static SheetPlacement place(double areaHeight, double topPadding, double sheetHeight);
};

// The name in a screen's identifier "screen.<name>": "detail" for any meeting,
// "people" for any person.
std::string_view accessibilityName(Model::Screen::Kind kind);
// The words a screen's panel is announced by, as its title reads: the
// sidebar's section names, "Live recording", and "Meeting" for a detail
// screen whose view does not name its meeting.
std::string_view screenTitle(Model::Screen::Kind kind);
// The key a sheet's view is registered under: "endOfMeeting", "newFolder", ...
std::string_view sheetName(Model::SheetKind::Kind kind);

// The tips transcript lines show, term -> definition: the sample library's
// fixed tips, else the glossary's terms with a definition, the first of a
// term winning.
std::map<std::string, std::string, std::less<>> glossaryTips(
    bool sampleStore, const std::vector<Model::GlossaryTerm>& glossary);

}  // namespace OrvoUI::App
