#pragma once
// Navigation of the application model: which screen the main window shows
// (go keeps the history), its back and forward history, the one sheet and
// the overlay over it, and the small fields the screens keep here instead of
// in themselves. No screen keeps a history of its own. Ids are taken as
// given; nothing looks them up in the library. Reached as
// `model.navigation()`; main thread only, as the model is.

#include "OrvoUI/Model/ActionView.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SettingsTab.h"
#include "OrvoUI/Model/SheetKind.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelLayout;
class AppModelSpeakers;
struct AppModelHooks;

class AppModelNavigation final : public AppModelArea {
  public:
    using Topic = AppModelNavigationTopic;

    AppModelNavigation(AppModel& model, Screen start, AppModelLayout& layout,
                       AppModelSpeakers& speakers);

    Observed<AppModelNavigation, Screen> screen;
    // The sheet on screen, none when no sheet is open.
    Observed<AppModelNavigation, std::optional<SheetKind>> sheet{*this, Topic::sheet};
    // The floating overlay's form; none while its window is closed.
    Observed<AppModelNavigation, std::optional<OverlayMode>> overlay{*this, Topic::overlay};
    Observed<AppModelNavigation, SettingsTab> settingsTab{*this, Topic::settingsTab,
                                                          SettingsTab::general};
    // The live screen's segment in xs and s: 0 transcript, 1 summary.
    Observed<AppModelNavigation, std::int64_t> liveSegment{*this, Topic::liveSegment, 0};
    Observed<AppModelNavigation, ActionView> actionView{*this, Topic::actionView, ActionView::list};
    // The home screen shows its empty state even when there are meetings.
    Observed<AppModelNavigation, bool> homeEmpty{*this, Topic::homeEmpty, false};
    // The template editor shows its preview instead of its form.
    Observed<AppModelNavigation, bool> templatePreview{*this, Topic::templatePreview, false};
    // The detail screen's "Split" toggle in l: its inspector beside the content.
    Observed<AppModelNavigation, bool> splitDetail{*this, Topic::splitDetail, false};
    // Empty for a real library; sample mode sets its own at start.
    Observed<AppModelNavigation, std::string> searchQuery{*this, Topic::searchQuery};
    // The template open in the editor; none for a new one.
    Observed<AppModelNavigation, std::optional<std::string>> editingTemplate{
        *this, Topic::editingTemplate};
    // The onboarding screen shows that the microphone was refused.
    Observed<AppModelNavigation, bool> permissionDenied{*this, Topic::permissionDenied, false};
    // Kept between runs: each change is told to onWorkspaceExpandedChange and
    // onMeetingsLayoutChange, which store it under these keys.
    static constexpr std::string_view workspaceExpandedKey = "OrvoSidebarWorkspaceExpanded";
    static constexpr std::string_view meetingsLayoutKey = "OrvoMeetingsLayout";
    Observed<AppModelNavigation, bool> workspaceExpanded{*this, Topic::workspaceExpanded, true};
    Observed<AppModelNavigation, MeetingsLayout> meetingsLayout{*this, Topic::meetingsLayout,
                                                                MeetingsLayout::list};

    // The shown screen changes nothing at all; asked again with a request,
    // it is shown with that request and nothing else changes. Another one
    // goes after the shown one (without its request) on the back history,
    // the forward history empties, and the floating sidebar and the rename
    // popover close. Each request is numbered as it is made.
    void go(Screen target);
    // Each does nothing with its history empty, and closes nothing.
    void back();
    void forward();
    bool canGoBack() const { return !backStack_.get().empty(); }
    bool canGoForward() const { return !forwardStack_.get().empty(); }
    // Most recent last.
    const std::vector<Screen>& backStack() const { return backStack_.get(); }
    const std::vector<Screen>& forwardStack() const { return forwardStack_.get(); }
    // On `tab` when given, else the tab last shown; closes any sheet. With
    // settings on screen only the tab changes.
    void openSettings(std::optional<SettingsTab> tab);
    // Back to where settings was opened from (forward reopens it), else home
    // with no history; away from settings it does nothing.
    void closeSettings();
    // The one sheet: these are its only writers outside the model, so each
    // way of opening or closing one reads the same.
    void openSheet(SheetKind kind);
    void closeSheet();
    // The export sheet for the meeting; none shows its empty state.
    // exportMeeting goes to the meeting first.
    void openExport(std::optional<std::string> meetingID);
    // The export sheet for the meeting on the detail screen, else the
    // recorded one, else none: what the export command means.
    void openExport();
    void openPalette();
    // Closes the palette when it is open, else opens it over any other sheet.
    void togglePalette();
    // The confirmation alerts before a deletion.
    void requestDeleteMeeting(const std::string& meetingID);
    void requestDeleteAudio(const std::string& meetingID);
    void openMeeting(std::string meetingID, DetailTab tab);
    // Another tab of the meeting on screen, without history; on any other
    // screen nothing.
    void setDetailTab(DetailTab tab);
    // The meeting of a detail screen.
    std::optional<std::string> currentMeetingID() const;
    // currentMeetingID, else the live session's recorded meeting.
    std::optional<std::string> shownMeetingID() const;

    // The screens' own small fields: each shows what it is given.
    void showOverlay(std::optional<OverlayMode> mode) { overlay.set(std::move(mode)); }
    // Closes the open overlay, else opens the standard one.
    void toggleOverlay() {
        showOverlay(overlay.get() ? std::nullopt : std::optional(OverlayMode::standard));
    }
    void editTemplate(std::optional<std::string> name) { editingTemplate.set(std::move(name)); }
    void showSettingsTab(SettingsTab tab) { settingsTab.set(tab); }
    void showLiveSegment(std::int64_t segment) { liveSegment.set(segment); }
    void showActionView(ActionView view) { actionView.set(view); }
    void showHomeEmpty(bool empty) { homeEmpty.set(empty); }
    void showTemplatePreview(bool preview) { templatePreview.set(preview); }
    void showSplitDetail(bool split) { splitDetail.set(split); }
    void editSearchQuery(std::string query) { searchQuery.set(std::move(query)); }
    void showPermissionDenied(bool denied) { permissionDenied.set(denied); }
    void expandWorkspaces(bool expanded) { workspaceExpanded.set(expanded); }
    void showMeetingsAs(MeetingsLayout layout) { meetingsLayout.set(layout); }

    // The folder a file or folder dialog of the screens, named by `dialog`,
    // opens in: the one last chosen in it during this run, while it is still
    // a folder; none before that. A dialog that asks for files remembers the
    // folder that holds the chosen one.
    std::optional<std::filesystem::path> dialogFolder(std::string_view dialog) const;
    void rememberDialogChoice(std::string_view dialog, const std::filesystem::path& chosen);

  private:
    // Takes the most recent screen of `from`, puts the shown one on `to` and
    // shows the taken one. Announces `from` even when it was empty.
    void stepThroughHistory(Observed<AppModelNavigation, std::vector<Screen>>& from,
                            Observed<AppModelNavigation, std::vector<Screen>>& to);

    friend class AppModel;

    // Tells the stored fields' changes to the root's slots.
    void installHooks(const AppModelHooks& hooks);
    // The model's own reaction to each assignment of the screen.
    void setScreenHook(Observed<AppModelNavigation, Screen>::Hook hook) {
        screen.setHook(std::move(hook));
    }

    // The screens to return to and those left by going back, the most recent
    // last.
    Observed<AppModelNavigation, std::vector<Screen>> backStack_{*this, Topic::backStack};
    Observed<AppModelNavigation, std::vector<Screen>> forwardStack_{*this, Topic::forwardStack};
    std::uint64_t requestsMade_ = 0;
    // Not kept between runs, and no screen follows it.
    std::map<std::string, std::filesystem::path, std::less<>> dialogFolders_;

    // The areas it works with, given by the model that makes them all.
    AppModelLayout& layout_;
    AppModelSpeakers& speakers_;
};

// The model's navigation area, reached with the model only declared.
AppModelNavigation& navigationOf(const AppModel& model);

}  // namespace OrvoUI::Model
