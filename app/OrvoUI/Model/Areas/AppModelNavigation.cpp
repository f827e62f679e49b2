// Which screen the main window shows, and its history.

#include "OrvoUI/Model/Areas/AppModelNavigation.h"

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Services/LiveSession.h"

namespace OrvoUI::Model {

// Moves the main window between screens and keeps the browser-like history behind it. New
// destinations pass through go, which puts the shown screen on the back stack and empties the
// forward stack, while back and forward move one entry between the stacks. With settings opened
// from home, back leaves home on screen and settings on the forward stack. Changes that should not
// become a step, such as another detail tab, assign the screen directly. The sheet is separate
// state, and go does not touch it.
AppModelNavigation::AppModelNavigation(AppModel& model, Screen start, AppModelLayout& layout,
                                       AppModelSpeakers& speakers)
    : AppModelArea(model),
      screen(*this, Topic::screen, std::move(start)),
      layout_(layout),
      speakers_(speakers) {}

void AppModelNavigation::installHooks(const AppModelHooks& hooks) {
    workspaceExpanded.tellChanges(hooks.onWorkspaceExpandedChange);
    meetingsLayout.tellChanges(hooks.onMeetingsLayoutChange);
}

void AppModelNavigation::go(Screen target) {
    assertMainThread();
    // The count starts at 0, so the first request gets number 1, and two equal requests for one
    // place still differ by number. A target that asks for nothing gets a blank request, so no old
    // number travels with it.
    if (target.request.asks())
        target.request.number = ++requestsMade_;
    else
        target.request = {};
    if (target.samePlace(screen.get())) {
        // Asked of the screen on show: it answers where it is, and neither
        // the history nor what floats over it changes.
        if (target.request.asks()) screen.set(std::move(target));
        return;
    }
    // place() drops the request, so coming back to this screen later does not carry out an old
    // request again.
    backStack_.modify([&](std::vector<Screen>& stack) { stack.push_back(screen.get().place()); });
    forwardStack_.set(std::vector<Screen>{});
    screen.set(std::move(target));
    // A new screen leaves what floated over the old one behind.
    layout_.showSidebarOverlay(false);
    speakers_.showRenamePopover(std::nullopt);
}

// Does not use go, which would empty the forward stack and record the step as a new visit. With
// back [A, B] and C shown, back() leaves back [A], forward [C] and B shown.
void AppModelNavigation::stepThroughHistory(Observed<AppModelNavigation, std::vector<Screen>>& from,
                                            Observed<AppModelNavigation, std::vector<Screen>>& to) {
    std::optional<Screen> taken;
    from.modify([&](std::vector<Screen>& stack) {
        if (stack.empty()) return;
        taken = std::move(stack.back());
        stack.pop_back();
    });
    // Nothing was taken, so the other stack and the screen stay as they are.
    if (!taken) return;
    // Has to come before the screen is assigned, since it records the screen being left.
    to.modify([&](std::vector<Screen>& stack) { stack.push_back(screen.get().place()); });
    screen.set(std::move(*taken));
}

void AppModelNavigation::back() {
    assertMainThread();
    stepThroughHistory(backStack_, forwardStack_);
}

void AppModelNavigation::forward() {
    assertMainThread();
    stepThroughHistory(forwardStack_, backStack_);
}

void AppModelNavigation::openSettings(std::optional<SettingsTab> tab) {
    assertMainThread();
    if (tab) settingsTab.set(*tab);
    // Closed here because go leaves the sheet alone, and returns early when settings is already
    // shown.
    sheet.set(std::nullopt);
    go(Screen{Screen::Kind::settings});
}

void AppModelNavigation::openSheet(SheetKind kind) {
    assertMainThread();
    sheet.set(std::move(kind));
}

void AppModelNavigation::closeSheet() {
    assertMainThread();
    sheet.set(std::nullopt);
}

void AppModelNavigation::openExport(std::optional<std::string> meetingID) {
    openSheet(SheetKind::exportMeeting(std::move(meetingID)));
}

void AppModelNavigation::openExport() {
    openExport(shownMeetingID());
}

void AppModelNavigation::openPalette() {
    openSheet(SheetKind::of(SheetKind::Kind::palette));
}

void AppModelNavigation::togglePalette() {
    const auto& open = sheet.get();
    if (open && open->kind == SheetKind::Kind::palette)
        closeSheet();
    else
        openPalette();
}

void AppModelNavigation::requestDeleteMeeting(const std::string& meetingID) {
    openSheet(SheetKind::deleteMeeting(meetingID));
}

void AppModelNavigation::requestDeleteAudio(const std::string& meetingID) {
    openSheet(SheetKind::deleteAudio(meetingID));
}

// Going back, rather than to a fixed screen, returns the user to the place settings covered.
void AppModelNavigation::closeSettings() {
    assertMainThread();
    if (screen.get().kind != Screen::Kind::settings) return;
    if (canGoBack()) {
        back();
    } else {
        // Assigned without go, so that settings does not land on the back stack; this happens, for
        // example, when settings was the start screen.
        screen.set(Screen{Screen::Kind::home});
    }
}

void AppModelNavigation::openMeeting(std::string meetingID, DetailTab tab) {
    go(Screen::detail(std::move(meetingID), tab));
}

// Skips go, so one step back leaves the meeting however many tabs were looked at. The new screen
// is built before set replaces the one that `shown` refers to.
void AppModelNavigation::setDetailTab(DetailTab tab) {
    assertMainThread();
    const Screen& shown = screen.get();
    if (shown.kind != Screen::Kind::detail || shown.tab == tab) return;
    screen.set(Screen::detail(shown.meetingID, tab));
}

std::optional<std::string> AppModelNavigation::currentMeetingID() const {
    const Screen& shown = screen.get();
    if (shown.kind != Screen::Kind::detail) return std::nullopt;
    return shown.meetingID;
}

std::optional<std::string> AppModelNavigation::shownMeetingID() const {
    if (auto meetingID = currentMeetingID()) return meetingID;
    return live().recordedMeetingID();
}

std::optional<std::filesystem::path> AppModelNavigation::dialogFolder(
    std::string_view dialog) const {
    assertMainThread();
    const auto found = dialogFolders_.find(dialog);
    if (found == dialogFolders_.end()) return std::nullopt;
    // A folder removed or renamed since would leave the dialog nowhere.
    std::error_code error;
    // The error_code overload reports a failed check as false instead of throwing. The entry stays
    // in the map, so a folder that reappears is offered again.
    if (!std::filesystem::is_directory(found->second, error)) return std::nullopt;
    return found->second;
}

// A later choice in the same dialog replaces the earlier one.
void AppModelNavigation::rememberDialogChoice(std::string_view dialog,
                                              const std::filesystem::path& chosen) {
    assertMainThread();
    // An empty path is not absolute either, so such a choice keeps the folder remembered before.
    if (!chosen.is_absolute()) return;
    std::error_code error;
    const bool folder = std::filesystem::is_directory(chosen, error);
    // A file that does not exist yet also counts as no folder: /a/b/new.txt is remembered as /a/b.
    dialogFolders_.insert_or_assign(std::string(dialog), folder ? chosen : chosen.parent_path());
}

}  // namespace OrvoUI::Model
