/*
 * Decides what the root view shows and with which measures, from values passed in and with nothing
 * kept between calls. The window's size and the sidebar's settings become one layout; the gate and
 * the current screen pick the content, which in turn settles whether a sheet or a toast may show.
 * Sheets get a top padding by kind, and from it a place and a frame height. The rest maps screens
 * and sheets to names and titles, and picks the glossary's tips.
 */
#include "OrvoUI/App/Window/RootLayout.h"

#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

#include <algorithm>
#include <cmath>

namespace OrvoUI::App {

using Model::HeightClass;
using Model::SidebarMode;

// The order matters: floating decides the mode, the mode the sidebar's width, and the width what
// is left for the content.
RootLayout RootLayout::derive(Model::LayoutSize size, bool overlay,
                              std::optional<SidebarMode> chosen,
                              std::optional<double> storedWidth) {
    const Model::SizeClass sizeClass = Model::sizeClass(size.width);
    RootLayout layout;
    // The model's flag is honoured only where the sidebar can float, so a
    // window grown past s docks its sidebar by the wider class's rule.
    layout.floatingSidebar = sizeClass <= Model::SizeClass::s && overlay;
    // A floating sidebar counts as hidden, whatever mode was chosen, so it takes no width from the
    // content and the control group shows.
    layout.mode = layout.floatingSidebar
                      ? SidebarMode::hidden
                      : Model::sidebarMode(sizeClass, overlay, std::move(chosen));
    switch (layout.mode) {
        case SidebarMode::full:
            // The stored width counts in this mode alone; the rail has a fixed width.
            layout.sidebarWidth = Model::shownWidth(Model::Panel::sidebar, sizeClass, storedWidth);
            break;
        case SidebarMode::rail:
            layout.sidebarWidth = railWidth;
            break;
        case SidebarMode::hidden:
            layout.sidebarWidth = 0;
            break;
    }
    // Takes both the whole window's size and the width beside the sidebar: a 1000 wide window with
    // a 240 wide sidebar leaves 760.
    layout.context = Model::LayoutContext(size, size.width - layout.sidebarWidth);
    layout.controlGroup = layout.mode == SidebarMode::hidden;
    layout.toolbarInset = layout.controlGroup ? hiddenSidebarInset : 0;
    layout.stripHeight = layout.context.heightClass == HeightClass::short_ ? 40 : 52;
    return layout;
}

// The fade gets what remains of the felt time once one frame and the making of the screen are
// taken off. Were the felt time 200, the frame 16 and the shortest fade 60, a screen made in 50
// would fade for 134, while one made in 130 would leave 54 and not fade at all.
int ScreenFade::milliseconds(double madeMilliseconds) {
    // Rounding a NaN or an infinity to an integer has no defined result, so such a time means no
    // fade.
    if (!std::isfinite(madeMilliseconds)) return 0;
    // A negative making time counts as zero, so it cannot lengthen the fade.
    const double left = feltMilliseconds - frameMilliseconds - std::max(0.0, madeMilliseconds);
    return left < shortestMilliseconds ? 0 : static_cast<int>(std::lround(left));
}

RootContent rootContent(bool gated, Model::Screen::Kind screen) {
    // The gate comes before the screen, so while gated even settings and onboarding give way to
    // it.
    if (gated) return RootContent::gate;
    if (screen == Model::Screen::Kind::settings) return RootContent::settings;
    if (screen == Model::Screen::Kind::onboarding) return RootContent::onboarding;
    return RootContent::frame;
}

bool showsSheet(RootContent content) {
    return content == RootContent::frame;
}

bool showsToast(RootContent content, bool toast, const std::optional<Model::SheetKind>& sheet) {
    if (!toast) return false;
    // The sheet is drawn only in the frame, so only there can it cover the
    // toast.
    return !(showsSheet(content) && sheet && sheet->kind == Model::SheetKind::Kind::endOfMeeting);
}

bool scrimCloses(const Model::SheetKind& sheet) {
    return sheet.kind != Model::SheetKind::Kind::endOfMeeting;
}

// No value means the kind has no fixed top padding; callers must handle that before they place the
// sheet.
std::optional<double> sheetTopPadding(Model::SheetKind::Kind kind) {
    switch (kind) {
        case Model::SheetKind::Kind::endOfMeeting:
        case Model::SheetKind::Kind::export_:
            return std::nullopt;
        case Model::SheetKind::Kind::newFolder:
        case Model::SheetKind::Kind::renameFolder:
        case Model::SheetKind::Kind::newRecordingFolder:
            return 130;
        case Model::SheetKind::Kind::deleteFolder:
        case Model::SheetKind::Kind::deleteAudio:
        case Model::SheetKind::Kind::deleteMeeting:
            return 150;
        case Model::SheetKind::Kind::glossaryTerm:
        case Model::SheetKind::Kind::signIn:
            return 110;
        case Model::SheetKind::Kind::palette:
            return 70;
        case Model::SheetKind::Kind::glossaryImport:
            return 60;
    }
    return std::nullopt;
}

// The height left for a sheet that stays at its top padding, with the edge kept free below; zero
// when the area is too low for both.
double SheetPlacement::room(double areaHeight, double topPadding) {
    return std::max(0.0, areaHeight - topPadding - edge);
}

// The sheet starts at its top padding and moves up only as far as it must to keep the edge free
// below. Were the edge 20, in an area 600 high with a padding of 130, a sheet of 500 would move up
// to 80 and fit whole. One of 700 would stop at 20 with a frame of 560, and scroll.
SheetPlacement SheetPlacement::place(double areaHeight, double topPadding, double sheetHeight) {
    SheetPlacement placement;
    // The smaller of the two, because clamp needs its lower bound to be no greater than its upper
    // one, and a padding may be less than the edge.
    const double highest = std::min(edge, topPadding);
    placement.top = std::clamp(areaHeight - edge - sheetHeight, highest, topPadding);
    // In an area too low for top and edge together the difference is negative, and the frame
    // becomes zero high.
    placement.frameHeight = std::max(0.0, std::min(sheetHeight, areaHeight - placement.top - edge));
    // Below half a point the sheet is taken to fit: a frame cut to whole
    // points must not make it scroll.
    placement.scrolls = sheetHeight > placement.frameHeight + 0.5;
    return placement;
}

std::string_view accessibilityName(Model::Screen::Kind kind) {
    switch (kind) {
        case Model::Screen::Kind::home:
            return "home";
        case Model::Screen::Kind::live:
            return "live";
        case Model::Screen::Kind::meetings:
            return "meetings";
        case Model::Screen::Kind::detail:
            return "detail";
        case Model::Screen::Kind::search:
            return "search";
        case Model::Screen::Kind::ask:
            return "ask";
        case Model::Screen::Kind::actions:
            return "actions";
        case Model::Screen::Kind::people:
            return "people";
        case Model::Screen::Kind::templates:
            return "templates";
        case Model::Screen::Kind::templateEditor:
            return "templateEditor";
        case Model::Screen::Kind::glossary:
            return "glossary";
        case Model::Screen::Kind::onboarding:
            return "onboarding";
        case Model::Screen::Kind::settings:
            return "settings";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is not handled.
    return "home";
}

// Screens that match a sidebar section take that section's label, so the two cannot drift apart;
// the others have their titles here.
std::string_view screenTitle(Model::Screen::Kind kind) {
    using Model::NavSection;
    switch (kind) {
        case Model::Screen::Kind::home:
            return Model::label(NavSection::home);
        case Model::Screen::Kind::live:
            return "Live recording";
        case Model::Screen::Kind::meetings:
            return Model::label(NavSection::meetings);
        case Model::Screen::Kind::detail:
            return "Meeting";
        case Model::Screen::Kind::search:
            return Model::label(NavSection::search);
        case Model::Screen::Kind::ask:
            return Model::label(NavSection::ask);
        case Model::Screen::Kind::actions:
            return Model::label(NavSection::actions);
        case Model::Screen::Kind::people:
            return Model::label(NavSection::people);
        case Model::Screen::Kind::templates:
            return Model::label(NavSection::templates);
        case Model::Screen::Kind::templateEditor:
            return "Template";
        case Model::Screen::Kind::glossary:
            return Model::label(NavSection::glossary);
        case Model::Screen::Kind::onboarding:
            return "Welcome";
        case Model::Screen::Kind::settings:
            return "Settings";
    }
    return Model::label(NavSection::home);
}

std::string_view sheetName(Model::SheetKind::Kind kind) {
    switch (kind) {
        case Model::SheetKind::Kind::endOfMeeting:
            return "endOfMeeting";
        case Model::SheetKind::Kind::newFolder:
            return "newFolder";
        case Model::SheetKind::Kind::renameFolder:
            return "renameFolder";
        case Model::SheetKind::Kind::deleteFolder:
            return "deleteFolder";
        case Model::SheetKind::Kind::glossaryTerm:
            return "glossaryTerm";
        case Model::SheetKind::Kind::export_:
            // The enumerator has its underscore because `export` is a C++ keyword; the name leaves
            // it out.
            return "export";
        case Model::SheetKind::Kind::deleteAudio:
            return "deleteAudio";
        case Model::SheetKind::Kind::deleteMeeting:
            return "deleteMeeting";
        case Model::SheetKind::Kind::palette:
            return "palette";
        case Model::SheetKind::Kind::newRecordingFolder:
            return "newRecordingFolder";
        case Model::SheetKind::Kind::signIn:
            return "signIn";
        case Model::SheetKind::Kind::glossaryImport:
            return "glossaryImport";
    }
    return "palette";
}

std::map<std::string, std::string, std::less<>> glossaryTips(
    bool sampleStore, const std::vector<Model::GlossaryTerm>& glossary) {
    // With the sample store the glossary passed in is not read.
    if (sampleStore) return Model::SampleData::glossaryTips();
    return Model::glossaryTipsOf(glossary);
}

}  // namespace OrvoUI::App
