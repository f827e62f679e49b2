// Which screen the main window shows, and its history.

#include "OrvoUI/Model/AppModel.h"

namespace OrvoUI::Model {

// Moves the main window between screens and keeps a back and forward history. The screen on show
// sits in neither stack: going somewhere new pushes it onto the back stack and empties the forward
// one, while back and forward carry one screen across. Going to the screen already shown changes
// nothing, so repeated clicks add no duplicates. The sheet is a single optional value outside this
// history, so opening one replaces whichever was open.
void AppModel::go(Screen target) {
    assertMainThread();
    if (target == screen.get()) return;
    backStack_.modify([&](std::vector<Screen>& stack) { stack.push_back(screen.get()); });
    forwardStack_.set(std::vector<Screen>{});
    screen.set(std::move(target));
    // A new screen leaves what floated over the old one behind.
    sidebarOverlay.set(false);
    renamePopoverGroup.set(std::nullopt);
}

namespace {

// Takes the most recent screen of `from`, puts the shown one on `to` and
// shows the taken one. Announces `from` even when it was empty.
template <class Stack, class Shown>
void stepThroughHistory(Stack& from, Stack& to, Shown& screen) {
    std::optional<Screen> taken;
    from.modify([&](std::vector<Screen>& stack) {
        if (stack.empty()) return;
        taken = std::move(stack.back());
        stack.pop_back();
    });
    if (!taken) return;
    // The shown screen has to be pushed before the set below replaces it. With A and B behind and
    // C shown, back shows B and leaves A behind and C ahead.
    to.modify([&](std::vector<Screen>& stack) { stack.push_back(screen.get()); });
    screen.set(std::move(*taken));
}

}  // namespace

void AppModel::back() {
    assertMainThread();
    stepThroughHistory(backStack_, forwardStack_, screen);
}

void AppModel::forward() {
    assertMainThread();
    stepThroughHistory(forwardStack_, backStack_, screen);
}

void AppModel::openSettings(std::optional<SettingsTab> tab) {
    assertMainThread();
    if (tab) settingsTab.set(*tab);
    // Done here because go() returns early when settings is already shown, and the sheet has to
    // close then too.
    sheet.set(std::nullopt);
    go(Screen{Screen::Kind::settings});
}

void AppModel::openSheet(SheetKind kind) {
    assertMainThread();
    sheet.set(std::move(kind));
}

void AppModel::closeSheet() {
    assertMainThread();
    sheet.set(std::nullopt);
}

void AppModel::openExport() {
    openSheet(SheetKind::of(SheetKind::Kind::export_));
}

void AppModel::openPalette() {
    openSheet(SheetKind::of(SheetKind::Kind::palette));
}

void AppModel::togglePalette() {
    // Another open sheet does not count as the palette, so it is replaced rather than closed.
    const auto& open = sheet.get();
    if (open && open->kind == SheetKind::Kind::palette)
        closeSheet();
    else
        openPalette();
}

void AppModel::requestDeleteMeeting(const std::string& meetingID) {
    openSheet(SheetKind::deleteMeeting(meetingID));
}

void AppModel::requestDeleteAudio(const std::string& meetingID) {
    openSheet(SheetKind::deleteAudio(meetingID));
}

void AppModel::closeSettings() {
    assertMainThread();
    if (screen.get().kind != Screen::Kind::settings) return;
    if (canGoBack()) {
        back();
    } else {
        // Set directly, since go() would push settings onto the back stack and the next back would
        // reopen it.
        screen.set(Screen{Screen::Kind::home});
    }
}

void AppModel::openMeeting(std::string meetingID, DetailTab tab) {
    go(Screen::detail(std::move(meetingID), tab));
}

void AppModel::setDetailTab(DetailTab tab) {
    assertMainThread();
    const Screen& shown = screen.get();
    if (shown.kind != Screen::Kind::detail) return;
    // Bypassing go() means a change of tab adds no history entry and leaves the forward stack
    // intact.
    screen.set(Screen::detail(shown.meetingID, tab));
}

std::optional<std::string> AppModel::currentMeetingID() const {
    const Screen& shown = screen.get();
    if (shown.kind != Screen::Kind::detail) return std::nullopt;
    return shown.meetingID;
}

}  // namespace OrvoUI::Model
