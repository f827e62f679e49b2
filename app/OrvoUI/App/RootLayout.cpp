/*
 * Works out how the root view is laid out and what it shows from the window's size, the sidebar's
 * state and the current screen and sheet. RootLayout::derive() settles the sidebar's mode first,
 * since its width, the room left for the content and the toolbar's inset all follow from it. The
 * free functions pick the root's content, decide whether a sheet or toast may show over it, and
 * give sheets their offset and screens and sheets their names. They keep no state of their own
 * between calls.
 */
#include "OrvoUI/App/RootLayout.h"

#include "OrvoUI/Model/Panel.h"
#include "OrvoUI/Model/SampleData.h"
#include "OrvoUI/Model/TranscriptMetrics.h"

namespace OrvoUI::App {

using Model::HeightClass;
using Model::Screen;
using Model::SheetKind;
using Model::SidebarMode;

RootLayout RootLayout::derive(Model::LayoutSize size, bool overlay,
                              std::optional<SidebarMode> chosen,
                              std::optional<double> storedWidth) {
    const Model::SizeClass sizeClass = Model::sizeClass(size.width);
    RootLayout layout;
    // The model's flag is honoured only where the sidebar can float, so a
    // window grown past s docks its sidebar by the wider class's rule.
    layout.floatingSidebar = sizeClass <= Model::SizeClass::s && overlay;
    // A sidebar that can float takes no room from the content, so its docked mode is hidden and
    // `chosen` is not asked. In the wider classes sidebarMode() decides.
    layout.mode = layout.floatingSidebar
                      ? SidebarMode::hidden
                      : Model::sidebarMode(sizeClass, overlay, std::move(chosen));
    switch (layout.mode) {
        case SidebarMode::full:
            layout.sidebarWidth = Model::shownWidth(Model::Panel::sidebar, sizeClass, storedWidth);
            break;
        case SidebarMode::rail:
            layout.sidebarWidth = railWidth;
            break;
        case SidebarMode::hidden:
            layout.sidebarWidth = 0;
            break;
    }
    // Has to come after the switch, which sets the width subtracted here, and before the strip
    // height, which reads the context's height class. A window 1200 wide with a 240 sidebar leaves
    // the content 960.
    layout.context = Model::LayoutContext(size, size.width - layout.sidebarWidth);
    // True for a floating sidebar too, since its mode is hidden; the inset goes with it.
    layout.controlGroup = layout.mode == SidebarMode::hidden;
    layout.toolbarInset = layout.controlGroup ? hiddenSidebarInset : 0;
    layout.stripHeight = layout.context.heightClass == HeightClass::short_ ? 40 : 52;
    return layout;
}

RootContent rootContent(bool gated, Screen::Kind screen) {
    // The gate is tested first, so it wins over the settings and onboarding screens as well.
    if (gated) return RootContent::gate;
    if (screen == Screen::Kind::settings) return RootContent::settings;
    if (screen == Screen::Kind::onboarding) return RootContent::onboarding;
    return RootContent::frame;
}

bool showsSheet(RootContent content) {
    return content == RootContent::frame;
}

// With a toast up, an end-of-meeting sheet hides it in the frame, but the same sheet held while
// settings fill the root does not.
bool showsToast(RootContent content, bool toast, const std::optional<SheetKind>& sheet) {
    if (!toast) return false;
    // The sheet is drawn only in the frame, so only there can it cover the
    // toast.
    return !(showsSheet(content) && sheet && sheet->kind == SheetKind::Kind::endOfMeeting);
}

bool scrimCloses(const SheetKind& sheet) {
    return sheet.kind != SheetKind::Kind::endOfMeeting;
}

// No value means the sheet has no fixed distance from the top, so the caller has to place it
// another way.
std::optional<double> sheetTopPadding(SheetKind::Kind kind) {
    switch (kind) {
        case SheetKind::Kind::endOfMeeting:
        case SheetKind::Kind::export_:
            return std::nullopt;
        case SheetKind::Kind::newFolder:
        case SheetKind::Kind::renameFolder:
        case SheetKind::Kind::newRecordingFolder:
            return 130;
        case SheetKind::Kind::deleteFolder:
        case SheetKind::Kind::deleteAudio:
        case SheetKind::Kind::deleteMeeting:
            return 150;
        case SheetKind::Kind::glossaryTerm:
        case SheetKind::Kind::signIn:
            return 110;
        case SheetKind::Kind::palette:
            return 70;
        case SheetKind::Kind::glossaryImport:
            return 60;
    }
    // Reached by a kind with no case above. The switch has no `default`, so a compiler that warns
    // about unhandled enumerators can point out a new one.
    return std::nullopt;
}

// The views returned here point at string literals, so they stay valid for the whole run.
std::string_view accessibilityName(Screen::Kind kind) {
    switch (kind) {
        case Screen::Kind::home:
            return "home";
        case Screen::Kind::live:
            return "live";
        case Screen::Kind::meetings:
            return "meetings";
        case Screen::Kind::detail:
            return "detail";
        case Screen::Kind::search:
            return "search";
        case Screen::Kind::ask:
            return "ask";
        case Screen::Kind::actions:
            return "actions";
        case Screen::Kind::people:
            return "people";
        case Screen::Kind::templates:
            return "templates";
        case Screen::Kind::templateEditor:
            return "templateEditor";
        case Screen::Kind::glossary:
            return "glossary";
        case Screen::Kind::onboarding:
            return "onboarding";
        case Screen::Kind::settings:
            return "settings";
    }
    return "home";
}

// Each name is spelled as its enumerator, except `export_`, which drops the underscore it needs
// because `export` is a C++ keyword.
std::string_view sheetName(SheetKind::Kind kind) {
    switch (kind) {
        case SheetKind::Kind::endOfMeeting:
            return "endOfMeeting";
        case SheetKind::Kind::newFolder:
            return "newFolder";
        case SheetKind::Kind::renameFolder:
            return "renameFolder";
        case SheetKind::Kind::deleteFolder:
            return "deleteFolder";
        case SheetKind::Kind::glossaryTerm:
            return "glossaryTerm";
        case SheetKind::Kind::export_:
            return "export";
        case SheetKind::Kind::deleteAudio:
            return "deleteAudio";
        case SheetKind::Kind::deleteMeeting:
            return "deleteMeeting";
        case SheetKind::Kind::palette:
            return "palette";
        case SheetKind::Kind::newRecordingFolder:
            return "newRecordingFolder";
        case SheetKind::Kind::signIn:
            return "signIn";
        case SheetKind::Kind::glossaryImport:
            return "glossaryImport";
    }
    return "palette";
}

// With the sample store the tips come from the sample data and `glossary` is ignored.
std::map<std::string, std::string, std::less<>> glossaryTips(
    bool sampleStore, const std::vector<Model::GlossaryTerm>& glossary) {
    if (sampleStore) return Model::SampleData::glossaryTips();
    return Model::glossaryTipsOf(glossary);
}

}  // namespace OrvoUI::App
