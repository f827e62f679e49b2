// The command table over the model's states: each command's title and
// enabled state, what the commands do when run, the keys in the Linux
// names that every hint is written from, and when the table tells its
// change.

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::DetailTab;
using Model::LiveState;
using ModelScreen = Model::Screen;
using ModelSheet = Model::SheetKind;
using Model::ContractKit::AppModelTesting;
using C = CommandID;

// The members are built in declaration order: testing first, because commands is constructed from
// testing.model. They are destroyed in reverse, so commands goes away before the model does.
// Swapping the two lines would hand commands an unbuilt model.
struct Rig {
    AppModelTesting testing;
    OrvoCommands commands{testing.model};

    // Folds title and enabled state into one string, so a single comparison checks both: a
    // disabled Undo reads "Undo (disabled)", an enabled one just "Undo". A command without an
    // entry gives "(missing)", which fails the comparison instead of dereferencing an empty
    // result.
    std::string shown(C id) const {
        const auto entry = commands.item(id);
        if (!entry) return "(missing)";
        return entry->title + (entry->enabled ? "" : " (disabled)");
    }
};

// Each case starts from a fresh model, applies its setUp and compares the whole table with the
// fresh texts overlaid by the case's own. A command that changes without being named in the case
// therefore fails too, not only one that fails to change.
TEST(OrvoCommands, TitlesAndEnabledStatesFollowTheModel) {
    struct Case {
        const char* state;
        std::function<void(Rig&)> setUp;
        // The commands whose title or state the case is about; every other
        // command keeps its fresh-start title and state.
        std::map<C, std::string> expected;
    };
    // The baseline has to name every command in the table: the size check and the at() lookups
    // below fail for one left out. A new command needs a line here before any case can pass.
    const std::map<C, std::string> fresh = {
        {C::settings, "Settings\u2026"},
        {C::quit, "Quit Orvo"},
        {C::undo, "Undo (disabled)"},
        {C::redo, "Redo (disabled)"},
        {C::cut, "Cut (disabled)"},
        {C::copy, "Copy (disabled)"},
        {C::paste, "Paste (disabled)"},
        {C::selectAll, "Select All (disabled)"},
        {C::find, "Find (disabled)"},
        {C::toggleRecording, "Start Recording"},
        {C::pauseResume, "Pause (disabled)"},
        {C::bookmark, "Bookmark (disabled)"},
        {C::toggleOverlay, "Show Overlay"},
        {C::exportMeeting, "Export\u2026"},
        {C::commandPalette, "Command Palette"},
        {C::increaseUIScale, "Increase UI Scale"},
        {C::decreaseUIScale, "Decrease UI Scale"},
        {C::toggleSidebar, "Toggle Sidebar"},
        {C::toggleInspector, "Toggle Inspector"},
        {C::back, "Back (disabled)"},
        {C::forward, "Forward (disabled)"},
        {C::search, "Search"},
        {C::scrollToTop, "Scroll to Top (disabled)"},
        {C::scrollToBottom, "Scroll to Bottom (disabled)"},
        {C::home, "Home"},
        {C::meetings, "Meetings"},
        {C::actions, "Action Items"},
        {C::ask, "Ask"},
        {C::templates, "Templates"},
        {C::glossary, "Glossary"},
        {C::people, "People"},
        {C::keyboardShortcuts, "Keyboard Shortcuts"},
        {C::about, "About Orvo"},
        {C::playPause, "Play/Pause (disabled)"},
        {C::skipBack, "Skip Back 10 s (disabled)"},
        {C::skipForward, "Skip Forward 10 s (disabled)"},
    };
    // For the case where the transcript is beside the summary. Find and the two scroll commands
    // are left out on purpose: there they must stay disabled although the player commands are
    // enabled.
    const std::map<C, std::string> playing = {
        {C::playPause, "Play/Pause"},
        {C::skipBack, "Skip Back 10 s"},
        {C::skipForward, "Skip Forward 10 s"},
    };
    // Builds a setUp from a screen. The inner lambda copies the screen, because it runs later in
    // the loop, when the parameter of the outer call is gone.
    const auto setScreen = [](ModelScreen screen) {
        return [screen](Rig& rig) { Staging::set(navigationOf(*rig.testing).screen, screen); };
    };
    // An empty expected map is a check in its own right: it says that the staged change, such as
    // an open palette or export sheet, leaves the whole table at its fresh texts.
    const std::vector<Case> cases = {
        {"live idle", [](Rig&) {}, {}},
        {"recording",
         [](Rig& rig) { rig.testing.live->start(); },
         {{C::toggleRecording, "Stop Recording"},
          {C::pauseResume, "Pause"},
          {C::bookmark, "Bookmark"}}},
        {"paused",
         [](Rig& rig) {
             rig.testing.live->start();
             // While paused, the toggle reads "Start Recording" again, yet Bookmark stays enabled
             // and Pause becomes Resume. The three commands do not simply switch together with one
             // recording flag.
             rig.testing.live->pause();
         },
         {{C::toggleRecording, "Start Recording"},
          {C::pauseResume, "Resume"},
          {C::bookmark, "Bookmark"}}},
        {"recording while finishing",
         [](Rig& rig) {
             rig.testing.live->start();
             // Sets the finishing flag directly while the session still records. The expected
             // texts equal those of the plain recording case, so the flag alone must neither
             // retitle nor disable the recording commands.
             OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig.testing, true);
         },
         {{C::toggleRecording, "Stop Recording"},
          {C::pauseResume, "Pause"},
          {C::bookmark, "Bookmark"}}},
        {"overlay shown",
         [](Rig& rig) {
             // Staged as compact, although the command itself opens the standard form: the title
             // must turn to "Hide Overlay" for this mode as well.
             Staging::set(navigationOf(*rig.testing).overlay, Model::OverlayMode::compact);
         },
         {{C::toggleOverlay, "Hide Overlay"}}},
        {"palette open",
         [](Rig& rig) {
             Staging::set(navigationOf(*rig.testing).sheet,
                          ModelSheet::of(ModelSheet::Kind::palette));
         },
         {}},
        {"export open",
         [](Rig& rig) {
             Staging::set(navigationOf(*rig.testing).sheet,
                          ModelSheet::of(ModelSheet::Kind::export_));
         },
         {}},
        {"scale 0.8",
         [](Rig& rig) { Staging::set(layoutOf(*rig.testing).uiScale, 0.8); },
         {{C::decreaseUIScale, "Decrease UI Scale (disabled)"}}},
        {"scale 1.2", [](Rig& rig) { Staging::set(layoutOf(*rig.testing).uiScale, 1.2); }, {}},
        {"scale 1.3",
         [](Rig& rig) { Staging::set(layoutOf(*rig.testing).uiScale, 1.3); },
         {{C::increaseUIScale, "Increase UI Scale (disabled)"}}},
        {"after one navigation",
         [](Rig& rig) { navigationOf(*rig.testing).go({ModelScreen::Kind::meetings}); },
         {{C::back, "Back"}}},
        {"after back",
         [](Rig& rig) {
             navigationOf(*rig.testing).go({ModelScreen::Kind::meetings});
             // Going back empties the history behind the screen again, so only Forward is expected
             // to differ; Back falls under the fresh text "Back (disabled)".
             navigationOf(*rig.testing).back();
         },
         {{C::forward, "Forward"}}},
        {"live screen",
         setScreen({ModelScreen::Kind::live}),
         {{C::scrollToTop, "Scroll to Top"}, {C::scrollToBottom, "Scroll to Bottom"}}},
        {"summary tab with the transcript beside",
         [](Rig& rig) {
             Staging::set(navigationOf(*rig.testing).screen,
                          ModelScreen::detail("m1", DetailTab::summary));
             // The open inspector is what makes the difference here: the next case stages the same
             // summary screen with it closed and expects the player commands disabled.
             layoutOf(*rig.testing).setInspectorOpen(true);
         },
         playing},
        {"summary tab alone",
         [](Rig& rig) {
             Staging::set(navigationOf(*rig.testing).screen,
                          ModelScreen::detail("m1", DetailTab::summary));
             layoutOf(*rig.testing).setInspectorOpen(false);
         },
         {}},
        {"transcript tab",
         [](Rig& rig) {
             Staging::set(navigationOf(*rig.testing).screen,
                          ModelScreen::detail("m1", DetailTab::transcript));
             // With the inspector closed, the tab alone has to enable the player, Find and the
             // scroll commands. Leaving it open would not show which of the two did it.
             layoutOf(*rig.testing).setInspectorOpen(false);
         },
         {{C::scrollToTop, "Scroll to Top"},
          {C::scrollToBottom, "Scroll to Bottom"},
          {C::find, "Find"},
          {C::playPause, "Play/Pause"},
          {C::skipBack, "Skip Back 10 s"},
          {C::skipForward, "Skip Forward 10 s"}}},
        {"account gate",
         [](Rig& rig) {
             // Both parts are needed for the gate: an account is required and the user is signed
             // out. The case after this one keeps the requirement but signs in, and expects the
             // fresh table. Behind the gate only Settings, Keyboard Shortcuts and About are
             // disabled; Home and the other screen commands keep their state.
             Staging::set(serviceOf(*rig.testing).requiresAccount, true);
             rig.testing.account->setAccountState({Model::AccountState::Kind::signedOut});
         },
         {{C::settings, "Settings\u2026 (disabled)"},
          {C::keyboardShortcuts, "Keyboard Shortcuts (disabled)"},
          {C::about, "About Orvo (disabled)"}}},
        {"account required and signed in",
         [](Rig& rig) {
             Staging::set(serviceOf(*rig.testing).requiresAccount, true);
             rig.testing.account->setAccountState({Model::AccountState::Kind::signedIn});
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Rig rig;
        c.setUp(rig);
        // Works on a copy of the baseline, so the overrides of one case do not reach the next. For
        // "overlay shown" just one of the entries is replaced and the rest stay as in a fresh
        // start.
        std::map<C, std::string> expected = fresh;
        for (const auto& [id, text] : c.expected) expected[id] = text;
        const auto table = rig.commands.table();
        // Stops this test at once on a wrong count. The loop below walks only the table, so a
        // command missing from it would otherwise go unnoticed.
        ASSERT_EQ(table.size(), expected.size());
        // The items the bar reads are kept by the changes the table follows:
        // after the case's changes they show the table as it is now.
        const QVariantMap items = rig.commands.items();
        for (const CommandItem& item : table) {
            SCOPED_TRACE(std::string(Model::rawValue(item.id)));
            // at() throws for a command that has no expected text, which fails the test;
            // operator[] would quietly insert an empty string instead.
            EXPECT_EQ(rig.shown(item.id), expected.at(item.id));
            // The map is keyed by the raw name of the command. A missing key gives an empty map
            // and so an empty title, which the title comparison below reports.
            const QVariantMap shown =
                items.value(QString::fromUtf8(std::string(Model::rawValue(item.id)))).toMap();
            EXPECT_EQ(shown.value(QStringLiteral("title")).toString().toStdString(), item.title);
            EXPECT_EQ(shown.value(QStringLiteral("enabled")).toBool(), item.enabled);
        }
    }
}

// Compares the whole menu bar as text, so a moved entry, a lost separator or a reordered menu
// shows up in one readable difference. The player commands playPause, skipBack and skipForward are
// in the command table but in none of these menus.
TEST(OrvoCommands, TheMenusHoldTheCommandsInOrderWithTheirSeparators) {
    Rig rig;
    QStringList layout;
    for (const CommandMenuFace& menu : rig.commands.menus()) {
        QStringList entries;
        // An empty string among the entries stands for a separator. It is written as "|" here,
        // since it would vanish in the joined text.
        for (const QString& entry : menu.entries)
            entries.push_back(entry.isEmpty() ? QStringLiteral("|") : entry);
        layout.push_back(menu.title + ": " + entries.join(QLatin1Char(' ')));
    }
    EXPECT_EQ(layout,
              (QStringList{
                  "Orvo: settings | quit",
                  "Edit: undo redo | cut copy paste selectAll | find",
                  "Meeting: toggleRecording pauseResume bookmark | toggleOverlay export "
                  "commandPalette",
                  "View: increaseUIScale decreaseUIScale | toggleSidebar toggleInspector | "
                  "back forward search | scrollToTop scrollToBottom | home meetings actions "
                  "ask templates glossary people",
                  "Help: keyboardShortcuts about",
              }));
}

// The sections share one model and run in order, so each begins with the screen, sheet and history
// the previous one left. Moving or removing a section can change what a later one starts from.
TEST(OrvoCommands, EachCommandDoesWhatItsMenuItemSays) {
    Rig rig;
    AppModel& model = *rig.testing;

    // Meetings shows the whole library, whatever was chosen before.
    rig.testing.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
    // Stages both kinds of filter, the smart folder of the meetings list and the chosen library
    // folder, so that the checks after the trigger show that both are cleared.
    Staging::set(libraryOf(model).meetingsFolder,
                 Model::SmartFolder(Model::SmartFolder::Kind::starred()));
    workspacesOf(model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    EXPECT_TRUE(rig.commands.trigger(C::meetings));
    EXPECT_FALSE(libraryOf(model).meetingsFolder.get().has_value());
    EXPECT_FALSE(libraryOf(model).libraryFolder.get().has_value());
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::meetings});

    // People opens the user's own page.
    EXPECT_TRUE(rig.commands.trigger(C::people));
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen::people("me"));

    // Home on home changes nothing, not even the history.
    navigationOf(model).go({ModelScreen::Kind::home});
    const auto history = navigationOf(model).backStack();
    // The result is true although nothing moves: trigger tells whether the command was enabled and
    // ran, not whether it changed the model. A disabled command gives false, as the third scale
    // step below does.
    EXPECT_TRUE(rig.commands.trigger(C::home));
    EXPECT_EQ(navigationOf(model).backStack(), history);
    EXPECT_TRUE(navigationOf(model).forwardStack().empty());

    // From 1.2 one step gives exactly 1.3, and then the step is disabled.
    Staging::set(layoutOf(model).uiScale, 1.2);
    EXPECT_TRUE(rig.commands.trigger(C::increaseUIScale));
    // EXPECT_EQ compares the doubles exactly, so a step that drifts in the last bit fails here.
    // The same holds for the way down from 1.3 to 1.2.
    EXPECT_EQ(layoutOf(model).uiScale.get(), 1.3);
    EXPECT_FALSE(rig.commands.trigger(C::increaseUIScale));
    EXPECT_EQ(layoutOf(model).uiScale.get(), 1.3);
    EXPECT_TRUE(rig.commands.trigger(C::decreaseUIScale));
    EXPECT_EQ(layoutOf(model).uiScale.get(), 1.2);

    // The palette opens over no sheet, replaces another and closes itself.
    const auto palette = ModelSheet::of(ModelSheet::Kind::palette);
    EXPECT_TRUE(rig.commands.trigger(C::commandPalette));
    EXPECT_EQ(navigationOf(model).sheet.get(), palette);
    EXPECT_TRUE(rig.commands.trigger(C::exportMeeting));
    // The screen is home at this point, and the export sheet that opens names no meeting.
    EXPECT_EQ(navigationOf(model).sheet.get(), ModelSheet::exportMeeting(std::nullopt));
    EXPECT_TRUE(rig.commands.trigger(C::commandPalette));
    EXPECT_EQ(navigationOf(model).sheet.get(), palette);
    EXPECT_TRUE(rig.commands.trigger(C::commandPalette));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());

    // Settings closes the sheet first.
    Staging::set(navigationOf(model).sheet, ModelSheet::of(ModelSheet::Kind::export_));
    EXPECT_TRUE(rig.commands.trigger(C::settings));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::settings});

    // The overlay between hidden and its standard form.
    EXPECT_TRUE(rig.commands.trigger(C::toggleOverlay));
    EXPECT_EQ(navigationOf(model).overlay.get(), Model::OverlayMode::standard);
    EXPECT_TRUE(rig.commands.trigger(C::toggleOverlay));
    // The second toggle leaves no overlay value at all, rather than switching to another mode.
    EXPECT_FALSE(navigationOf(model).overlay.get().has_value());

    // Back and forward walk the history.
    const ModelScreen before = navigationOf(model).screen.get();
    navigationOf(model).go({ModelScreen::Kind::search});
    EXPECT_TRUE(rig.commands.trigger(C::back));
    EXPECT_EQ(navigationOf(model).screen.get(), before);
    EXPECT_TRUE(rig.commands.trigger(C::forward));
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::search});
    EXPECT_FALSE(rig.commands.trigger(C::forward));
}

// A sheet belongs to the screen it was opened over: a command that shows
// another screen closes it first, whatever the sheet, and one that shows no
// other screen (a disabled Back) leaves it open.
TEST(OrvoCommands, EveryScreenCommandClosesTheOpenSheetFirst) {
    const ModelScreen meeting = ModelScreen::detail("m1", DetailTab::summary);
    const ModelScreen meetings{ModelScreen::Kind::meetings};
    struct Case {
        C command;
        ModelScreen shows;
    };
    // Back and Forward depend on the history built in the loop, so their targets, Meetings and
    // Ask, have to match the steps made there. Keyboard Shortcuts expects the Settings screen,
    // since it opens a tab of it.
    const Case cases[] = {
        {C::back, meetings},
        {C::forward, ModelScreen{ModelScreen::Kind::ask}},
        {C::search, ModelScreen{ModelScreen::Kind::search}},
        {C::home, ModelScreen{ModelScreen::Kind::home}},
        {C::meetings, meetings},
        {C::actions, ModelScreen{ModelScreen::Kind::actions}},
        {C::ask, ModelScreen{ModelScreen::Kind::ask}},
        {C::templates, ModelScreen{ModelScreen::Kind::templates}},
        {C::glossary, ModelScreen{ModelScreen::Kind::glossary}},
        {C::people, ModelScreen::people("me")},
        {C::settings, ModelScreen{ModelScreen::Kind::settings}},
        {C::keyboardShortcuts, ModelScreen{ModelScreen::Kind::settings}},
    };
    const ModelSheet sheets[] = {
        ModelSheet::exportMeeting("m1"),
        ModelSheet::deleteMeeting("m1"),
        ModelSheet::newFolder("m1"),
        ModelSheet::glossaryTerm("API"),
        ModelSheet::of(ModelSheet::Kind::palette),
        ModelSheet::endOfMeeting(0),
    };
    for (const Case& c : cases) {
        for (const ModelSheet& sheet : sheets) {
            SCOPED_TRACE(std::string(Model::rawValue(c.command)) + " over sheet kind " +
                         std::to_string(static_cast<int>(sheet.kind)));
            Rig rig;
            AppModel& model = *rig.testing;
            // Meetings, then Ask, back to the meeting: a step each way.
            navigationOf(model).go(meetings);
            navigationOf(model).go(meeting);
            navigationOf(model).go({ModelScreen::Kind::ask});
            // Leaves the meeting on screen with Meetings behind it and Ask ahead, which enables
            // both Back and Forward. None of the commands targets the meeting itself, so each of
            // them really changes the screen.
            navigationOf(model).back();
            // The sheet is set last, after the navigation, so that it is open over the meeting
            // when the command runs.
            Staging::set(navigationOf(model).sheet, sheet);
            EXPECT_TRUE(rig.commands.trigger(c.command));
            EXPECT_EQ(navigationOf(model).screen.get(), c.shows);
            EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
        }
    }

    // A new rig has no history, which is what makes Back disabled here. The refused command must
    // not touch the sheet on its way out.
    Rig rig;
    Staging::set(navigationOf(*rig.testing).sheet, ModelSheet::exportMeeting("m1"));
    EXPECT_FALSE(rig.commands.trigger(C::back));
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), ModelSheet::exportMeeting("m1"));
}

TEST(OrvoCommands, TheRecordingCommandsDriveTheSessionOnlyWhileItRecords) {
    Rig rig;
    auto& live = *rig.testing.live;
    // A line exists before the session starts, so the empty bookmarks below come from the disabled
    // command and not from a lack of lines to mark.
    live.addLine({"l1"});
    // Idle: pause and bookmark are disabled and do nothing.
    EXPECT_FALSE(rig.commands.trigger(C::pauseResume));
    EXPECT_FALSE(rig.commands.trigger(C::bookmark));
    EXPECT_TRUE(live.bookmarks().empty());

    live.start();
    live.addLine({"l2"});
    EXPECT_TRUE(rig.commands.trigger(C::bookmark));
    // The bookmark lands on the newest line: l1 was added earlier and must not be in the set.
    EXPECT_EQ(live.bookmarks(), (std::set<std::string>{"l2"}));
    EXPECT_TRUE(rig.commands.trigger(C::pauseResume));
    EXPECT_EQ(live.state(), LiveState::paused);
    EXPECT_TRUE(rig.commands.trigger(C::pauseResume));
    EXPECT_EQ(live.state(), LiveState::recording);
}

// How many of the recorded events are recording starts.
int starts(const AppModelTesting& testing) {
    int count = 0;
    for (const std::string& text : testing.analytics->texts())
        if (text.rfind("recording_started(", 0) == 0) ++count;
    return count;
}

TEST(OrvoCommands, TheRecordingItemTogglesThroughTheModelWithTheShortcutTrigger) {
    Rig rig;
    auto& live = *rig.testing.live;
    // This test starts through the command instead of calling start() on the session as the others
    // do, so the speech models are staged as ready beforehand.
    live.setSpeechModels(Model::SpeechModelState::ready());
    EXPECT_TRUE(rig.commands.trigger(C::toggleRecording));
    EXPECT_EQ(live.state(), LiveState::recording);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::live});
    // An ASSERT, because back() in the next check needs at least one recorded event.
    ASSERT_EQ(starts(rig.testing), 1);
    EXPECT_NE(rig.testing.analytics->texts().back().find("trigger=shortcut"), std::string::npos);

    // While a finish runs, a stop does nothing.
    OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig.testing, true);
    // True again although the recording goes on: the item stays enabled during a finish, and the
    // stop it asks for is dropped further in.
    EXPECT_TRUE(rig.commands.trigger(C::toggleRecording));
    EXPECT_EQ(live.state(), LiveState::recording);
    // Clears the flag again; while it is set, the stop at the end of this test would do nothing.
    OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig.testing, false);

    // Paused, the item reads "Start Recording" and takes the start path: the
    // live screen again, no second start.
    live.pause();
    // Leaves the live screen first, so that the command's return to it can be seen. The start
    // count of 1 then shows that the paused session was reused.
    navigationOf(*rig.testing).go({ModelScreen::Kind::home});
    EXPECT_EQ(rig.shown(C::toggleRecording), "Start Recording");
    EXPECT_TRUE(rig.commands.trigger(C::toggleRecording));
    EXPECT_EQ(live.state(), LiveState::paused);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::live});
    EXPECT_EQ(starts(rig.testing), 1);

    // Recording: the item stops and finishes.
    live.resume();
    EXPECT_TRUE(rig.commands.trigger(C::toggleRecording));
    // Runs the work queued by the finish before the state is read; the session is expected to be
    // idle only after that.
    rig.testing.executor.runQueued();
    EXPECT_EQ(live.state(), LiveState::idle);
    EXPECT_EQ(rig.shown(C::toggleRecording), "Start Recording");
}

TEST(OrvoCommands, ScrollRequestsOnlyWhereATranscriptScrolls) {
    Rig rig;
    AppModel& model = *rig.testing;
    Staging::set(navigationOf(model).screen, ModelScreen::detail("m1", DetailTab::summary));
    EXPECT_FALSE(rig.commands.trigger(C::scrollToTop));
    // A refused command must leave no request behind, or a transcript shown later could still find
    // it.
    EXPECT_FALSE(layoutOf(model).scrollRequest.get().has_value());

    Staging::set(navigationOf(model).screen, {ModelScreen::Kind::live});
    EXPECT_TRUE(rig.commands.trigger(C::scrollToTop));
    // Guards the arrow operator below, which is undefined on an empty optional.
    ASSERT_TRUE(layoutOf(model).scrollRequest.get().has_value());
    EXPECT_EQ(layoutOf(model).scrollRequest.get()->edge, Model::ScrollRequest::Edge::top);
    // Copies the token out, because the next trigger replaces the request that holds it. The two
    // requests must carry different tokens, so a later one can be told from the one before.
    const auto first = layoutOf(model).scrollRequest.get()->token;
    EXPECT_TRUE(rig.commands.trigger(C::scrollToBottom));
    EXPECT_EQ(layoutOf(model).scrollRequest.get()->edge, Model::ScrollRequest::Edge::bottom);
    EXPECT_NE(layoutOf(model).scrollRequest.get()->token, first);
}

TEST(OrvoCommands, QuitGoesThroughTheShellsHookAndSettingsWaitForTheGate) {
    Rig rig;
    int quits = 0;
    EXPECT_TRUE(rig.commands.trigger(C::quit));  // no hook yet: nothing
    rig.commands.quit = [&quits] { ++quits; };
    // Runs the command by its raw name, the form the menu entries carry. An unknown name is
    // refused with false, as the last check of this test shows.
    EXPECT_TRUE(rig.commands.trigger(QStringLiteral("quit")));
    EXPECT_EQ(quits, 1);

    Staging::set(serviceOf(*rig.testing).requiresAccount, true);
    // Requirement and signed-out state together close the gate. Settings is then refused and the
    // screen stays what it was, which on a new rig is not Settings.
    rig.testing.account->setAccountState({Model::AccountState::Kind::signedOut});
    EXPECT_FALSE(rig.commands.trigger(C::settings));
    EXPECT_NE(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::settings});
    EXPECT_FALSE(rig.commands.trigger(QStringLiteral("no such command")));
}

// Checks two things over the whole set of commands: the one key text shown in hints, and that no
// key sequence is bound twice, with second and third keys included.
TEST(OrvoCommands, KeysReadInTheLinuxNamesAndNoTwoCommandsShareOne) {
    const std::map<C, QString> texts = {
        {C::settings, "Ctrl+,"},
        {C::quit, "Ctrl+Q"},
        {C::toggleRecording, "Ctrl+Shift+R"},
        {C::pauseResume, "Ctrl+P"},
        {C::bookmark, "Ctrl+B"},
        {C::toggleOverlay, "Ctrl+Shift+O"},
        {C::exportMeeting, "Ctrl+E"},
        {C::commandPalette, "Ctrl+K"},
        {C::increaseUIScale, "Ctrl++"},
        {C::decreaseUIScale, "Ctrl+-"},
        {C::toggleSidebar, "Ctrl+Meta+S"},
        {C::toggleInspector, "Ctrl+Alt+I"},
        {C::undo, "Ctrl+Z"},
        {C::redo, "Ctrl+Shift+Z"},
        {C::cut, "Ctrl+X"},
        {C::copy, "Ctrl+C"},
        {C::paste, "Ctrl+V"},
        {C::selectAll, "Ctrl+A"},
        {C::find, "Ctrl+F"},
        {C::back, "Alt+Left"},
        {C::forward, "Alt+Right"},
        {C::search, "Ctrl+Shift+F"},
        {C::scrollToTop, "Ctrl+Up"},
        {C::scrollToBottom, "Ctrl+Down"},
        {C::home, "Ctrl+1"},
        {C::meetings, "Ctrl+2"},
        {C::actions, "Ctrl+3"},
        {C::ask, "Ctrl+4"},
        {C::templates, "Ctrl+5"},
        {C::glossary, "Ctrl+6"},
        {C::people, "Ctrl+7"},
        {C::keyboardShortcuts, ""},
        {C::about, ""},
        {C::playPause, "Space"},
        {C::skipBack, "Left"},
        {C::skipForward, "Right"},
    };
    std::set<QString> bound;
    for (const C id : Model::allCases<C>()) {
        SCOPED_TRACE(std::string(Model::rawValue(id)));
        EXPECT_EQ(OrvoCommands::keyText(id), texts.at(id));
        // The set spans all commands, so insert reports false when an earlier command, or an
        // earlier key of the same one, already has the sequence. PortableText gives the same
        // spelling whatever the locale, which makes the strings comparable.
        for (const QKeySequence& keys : OrvoCommands::keys(id))
            EXPECT_TRUE(bound.insert(keys.toString(QKeySequence::PortableText)).second);
    }
    // By the scale presses tested further below, the three are Ctrl++, Ctrl+= and Ctrl+Shift++.
    // The hint text shows only the first of these.
    EXPECT_EQ(OrvoCommands::keys(C::increaseUIScale).size(), 3u);
    // The brackets stay as second keys of history; Ctrl+Y also redoes.
    EXPECT_EQ(OrvoCommands::keys(C::back).back().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+["));
    EXPECT_EQ(OrvoCommands::keys(C::forward).back().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+]"));
    EXPECT_EQ(OrvoCommands::keys(C::redo).back().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Y"));
    // Label and key are joined by two spaces. CommandKeys gives the same answers from the raw name
    // of a command instead of its id.
    EXPECT_EQ(OrvoCommands::hint(QStringLiteral("Bookmark"), C::bookmark),
              QStringLiteral("Bookmark  Ctrl+B"));
    EXPECT_EQ(CommandKeys::hint(QStringLiteral("Search"), QStringLiteral("search")),
              QStringLiteral("Search  Ctrl+Shift+F"));
    EXPECT_EQ(CommandKeys::sequence(QStringLiteral("search")), QStringLiteral("Ctrl+Shift+F"));
    // Nothing binds an unknown command: the label stands alone.
    EXPECT_EQ(CommandKeys::hint(QStringLiteral("Ask"), QStringLiteral("askAnything")),
              QStringLiteral("Ask"));
    EXPECT_EQ(CommandKeys::keyText(QStringLiteral("askAnything")), QString());
}

// On X11 and Wayland a press with Shift is offered both as the unshifted
// key with Shift and as the key it makes without Shift, and the window's
// shortcuts match every spelling offered: two bindings found make the press
// ambiguous, and Qt runs neither. Each press finds one binding, of the
// command it means.
TEST(OrvoCommands, EachSpellingOfAScalePressFindsOneBinding) {
    const auto keys = [](Qt::KeyboardModifiers modifiers, Qt::Key key) {
        return QKeySequence(QKeyCombination(modifiers, key));
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // One key press: offered lists the spellings the window system passes on for it, and command
    // is the one that must be found through exactly one of them.
    struct Case {
        const char* press;
        std::vector<QKeySequence> offered;
        C command;
    };
    // As X11 offers them, but the last, where a window system offers only
    // the key the press made.
    const Case cases[] = {
        {"US Ctrl+Shift+=",
         {keys(ctrlShift, Qt::Key_Equal), keys(ctrl, Qt::Key_Plus)},
         C::increaseUIScale},
        {"US Ctrl+=", {keys(ctrl, Qt::Key_Equal)}, C::increaseUIScale},
        {"Ctrl and the keypad's +", {keys(ctrl, Qt::Key_Plus)}, C::increaseUIScale},
        {"German Ctrl+Shift+0, which is =",
         {keys(ctrlShift, Qt::Key_0), keys(ctrl, Qt::Key_Equal)},
         C::increaseUIScale},
        {"German Ctrl+Shift and +, which is *",
         {keys(ctrlShift, Qt::Key_Plus), keys(ctrl, Qt::Key_Asterisk)},
         C::increaseUIScale},
        {"US Ctrl+-", {keys(ctrl, Qt::Key_Minus)}, C::decreaseUIScale},
        {"the key made alone", {keys(ctrlShift, Qt::Key_Plus)}, C::increaseUIScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        // Collects a name per matching binding, not per command, so two matching keys of the same
        // command fail as well; Qt would find that press ambiguous too. For US Ctrl+Shift+= the
        // match is Ctrl++, which means Ctrl+Shift+= itself must stay unbound.
        std::vector<std::string> found;
        for (const C id : Model::allCases<C>()) {
            for (const QKeySequence& bound : OrvoCommands::keys(id))
                if (std::ranges::find(c.offered, bound) != c.offered.end())
                    found.emplace_back(Model::rawValue(id));
        }
        EXPECT_EQ(found, std::vector<std::string>{std::string(Model::rawValue(c.command))});
    }
}

// The editor's keys are read through the same table, yet no menu shows them
// and nothing binds them app-wide: the text view takes them while focused.
TEST(OrvoCommands, TheEditorsFormatKeysAreInTheTableButBoundByNoMenu) {
    using E = EditorCommand;
    // Bold has the same key as Bookmark, Ctrl+B. That is no clash for the uniqueness test, which
    // walks only the CommandID values.
    const std::map<E, QString> texts = {{E::bold, QStringLiteral("Ctrl+B")},
                                        {E::italic, QStringLiteral("Ctrl+I")},
                                        {E::strikethrough, QStringLiteral("Ctrl+Shift+X")}};
    std::set<QString> menuIDs;
    // Despite the variable's name, this gathers the ids of all bindings. A null model is enough
    // here, as the keys do not depend on the state.
    for (const CommandBindingFace& binding : OrvoCommands(nullptr).bindings())
        menuIDs.insert(binding.id);
    for (const auto& [id, text] : texts) {
        const QString raw = QString::fromUtf8(std::string(Model::rawValue(id)));
        SCOPED_TRACE(raw.toStdString());
        EXPECT_EQ(OrvoCommands::keyText(id), text);
        EXPECT_EQ(CommandKeys::keyText(raw), text);
        EXPECT_EQ(CommandKeys::sequence(raw), text);
        EXPECT_EQ(menuIDs.count(raw), 0u);
    }
    EXPECT_EQ(CommandKeys::hint(QStringLiteral("Bold"), QStringLiteral("bold")),
              QStringLiteral("Bold  Ctrl+B"));
}

TEST(OrvoCommands, TellsAChangeOnlyWhenATitleOrStateMoved) {
    Rig rig;
    QSignalSpy changes(&rig.commands, &OrvoCommands::changed);
    // Two real model changes that move no title and no enabled state. The signal must stay silent
    // for them, so counting raw property changes would fail here.
    Staging::set(navigationOf(*rig.testing).searchQuery, "standup");
    Staging::set(navigationOf(*rig.testing).sheet, ModelSheet::of(ModelSheet::Kind::export_));
    EXPECT_EQ(changes.count(), 0);
    rig.testing.live->start();
    // Starting retitles the recording item and also enables Pause and Bookmark, yet listeners hear
    // one signal for all of it.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(rig.commands.items()
                  .value(QStringLiteral("toggleRecording"))
                  .toMap()
                  .value(QStringLiteral("title"))
                  .toString(),
              QStringLiteral("Stop Recording"));
    Staging::set(navigationOf(*rig.testing).overlay, Model::OverlayMode::standard);
    EXPECT_EQ(changes.count(), 2);
}

// With no field to undo in, Undo (Ctrl+Z) undoes what the toast offers to,
// while it does; a toast without undo leaves it disabled.
TEST(OrvoCommands, UndoTakesTheToastsUndoWhileItOffersOne) {
    Rig rig;
    AppModel& model = *rig.testing;
    EXPECT_EQ(rig.shown(C::undo), "Undo (disabled)");
    int undone = 0;
    int committed = 0;
    // The first callback undoes, the second commits. The checks below expect the command to call
    // only the first and to take the toast away, after which Undo is disabled again.
    toastsOf(model).showToast(
        "Meeting deleted", [&] { ++undone; }, [&] { ++committed; });
    EXPECT_EQ(rig.shown(C::undo), "Undo");
    EXPECT_TRUE(rig.commands.trigger(C::undo));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(toastsOf(model).toast(), std::nullopt);
    EXPECT_EQ(rig.shown(C::undo), "Undo (disabled)");

    toastsOf(model).showToast("Saved");
    EXPECT_EQ(rig.shown(C::undo), "Undo (disabled)");
}

// An access key is the underlined letter of a title. It has to occur in the title at the given
// index and be unique among its neighbours: across the bar for the menus, within one menu for the
// items.
TEST(OrvoCommands, EachMenuAndItemHasAnAccessKeyOfItsOwnInEveryTitle) {
    std::set<QString> barKeys;
    for (const CommandMenuFace& menu : OrvoCommands(nullptr).menus()) {
        SCOPED_TRACE(menu.title.toStdString());
        ASSERT_GE(menu.accessKeyAt, 0);
        // The key is stored in upper case while the title keeps its own case, so the letter at the
        // index is raised before comparing.
        EXPECT_EQ(menu.title.mid(menu.accessKeyAt, 1).toUpper(), menu.accessKey);
        EXPECT_TRUE(barKeys.insert(menu.accessKey).second);
    }
    EXPECT_EQ(barKeys, (std::set<QString>{"O", "E", "M", "V", "H"}));

    // The titles that change with the state keep their letter.
    const std::vector<std::function<void(Rig&)>> states = {
        [](Rig&) {},
        [](Rig& rig) { rig.testing.live->start(); },
        [](Rig& rig) {
            rig.testing.live->start();
            rig.testing.live->pause();
            Staging::set(navigationOf(*rig.testing).overlay, Model::OverlayMode::standard);
        },
    };
    for (const auto& setUp : states) {
        Rig rig;
        setUp(rig);
        const QVariantMap items = rig.commands.items();
        for (const CommandMenuFace& menu : rig.commands.menus()) {
            // A new set for each menu, so the same letter may serve in two menus but not twice in
            // one.
            std::set<QString> keys;
            for (const QString& id : menu.entries) {
                if (id.isEmpty()) continue;
                SCOPED_TRACE(id.toStdString());
                const QVariantMap item = items.value(id).toMap();
                const QString title = item.value(QStringLiteral("title")).toString();
                const QString key = item.value(QStringLiteral("accessKey")).toString();
                const int at = item.value(QStringLiteral("accessKeyAt")).toInt();
                // The two scroll items have no access key, marked by the index -1. They are
                // skipped before the checks below, which need a real position in the title.
                if (id.startsWith(QStringLiteral("scrollTo"))) {
                    EXPECT_EQ(at, -1);
                    continue;
                }
                ASSERT_GE(at, 0) << title.toStdString();
                EXPECT_EQ(title.mid(at, 1).toUpper(), key) << title.toStdString();
                EXPECT_TRUE(keys.insert(key).second) << "twice in its menu: " << key.toStdString();
            }
        }
    }
    // Where the letter is given in its case, that one is underlined.
    Rig rig;
    const auto recording = rig.commands.item(C::toggleRecording);
    ASSERT_TRUE(recording && recording->accessKeyAt);
    // "Start " is 6 characters long, so the index must point at the capital R of "Recording". A
    // search that ignored case would stop at index 3, the small r in "Start".
    EXPECT_EQ(*recording->accessKeyAt, std::string("Start ").size());
}

TEST(OrvoCommands, HelpOpensSettingsOnItsTabsAndFindAsksTheTranscriptOnScreen) {
    Rig rig;
    AppModel& model = *rig.testing;
    Staging::set(navigationOf(model).sheet, ModelSheet::of(ModelSheet::Kind::export_));
    EXPECT_TRUE(rig.commands.trigger(C::keyboardShortcuts));
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::settings});
    EXPECT_EQ(navigationOf(model).settingsTab.get(), Model::SettingsTab::shortcuts);
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    // Settings is already on screen, so only the tab moves. This shows that About selects its own
    // tab and does not keep the one chosen before.
    EXPECT_TRUE(rig.commands.trigger(C::about));
    EXPECT_EQ(navigationOf(model).settingsTab.get(), Model::SettingsTab::about);

    Staging::set(navigationOf(model).screen, ModelScreen::detail("m1", DetailTab::summary));
    EXPECT_FALSE(rig.commands.trigger(C::find));
    // findRequest is a counter rather than a flag. A refused Find leaves it at 0, and the two
    // triggers below bring it to 2, so asking again while a search is open still counts as a new
    // request.
    EXPECT_EQ(layoutOf(model).findRequest.get(), 0);
    Staging::set(navigationOf(model).screen, ModelScreen::detail("m1", DetailTab::transcript));
    EXPECT_TRUE(rig.commands.trigger(C::find));
    EXPECT_TRUE(rig.commands.trigger(C::find));
    EXPECT_EQ(layoutOf(model).findRequest.get(), 2);
}

TEST(OrvoCommands, ThePlayerKeysRunUnmodifiedOnTheMeetingOnScreen) {
    Rig rig;
    AppModel& model = *rig.testing;
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Launch plan";
    std::vector<Model::TranscriptLine> lines;
    // Two lines, from 0 to 1 s and from 99 to 100 s, give the meeting a length well beyond two
    // skips of 10 s, so that neither skip runs into the end.
    for (int i = 0; i < 2; ++i) {
        Model::TranscriptLine line;
        line.id = "l" + std::to_string(i);
        line.time = i == 0 ? "00:00:00" : "00:01:39";
        line.speakerID = "s1";
        line.text = "Line";
        line.startSeconds = i * 99.0;
        line.endSeconds = i * 99.0 + 1;
        lines.push_back(line);
    }
    rig.testing.store->addMeeting(meeting, lines);
    Staging::set(navigationOf(model).screen, ModelScreen::detail("m1", DetailTab::transcript));
    // Reads the model anew at each call, so the checks below see the position after the latest
    // key.
    const auto position = [&model] { return playbackOf(model).playPosition.get(); };

    // With a modifier the key is another command's, or none.
    EXPECT_FALSE(rig.commands.triggerUnclaimedKey(Qt::Key_Right, Qt::ShiftModifier, false));
    EXPECT_EQ(position(), 0);
    EXPECT_FALSE(rig.commands.triggerUnclaimedKey(Qt::Key_Up, 0, false));
    EXPECT_TRUE(rig.commands.triggerUnclaimedKey(Qt::Key_Right, 0, false));
    // Takes whatever one skip yields as the measure, so the test does not depend on the unit of
    // the position. The walk is 0, one step, two steps, then one step again.
    const double ten = position();
    EXPECT_GT(ten, 0);
    // The keypad flag says where the key sits and is not a modifier held down, so unlike Shift it
    // does not stop the skip.
    EXPECT_TRUE(rig.commands.triggerUnclaimedKey(Qt::Key_Right, Qt::KeypadModifier, true));
    EXPECT_NEAR(position(), 2 * ten, 1e-9);
    EXPECT_TRUE(rig.commands.triggerUnclaimedKey(Qt::Key_Left, 0, false));
    EXPECT_NEAR(position(), ten, 1e-9);

    // Away from a meeting nothing runs.
    navigationOf(model).go({ModelScreen::Kind::home});
    EXPECT_FALSE(rig.commands.triggerUnclaimedKey(Qt::Key_Left, 0, false));
    EXPECT_FALSE(rig.commands.triggerUnclaimedKey(Qt::Key_Space, 0, false));
}

TEST(OrvoCommands, OnceTheModelIsGoneTheTableIsEmptyAndNothingRuns) {
    // Held by a pointer and kept out of Rig, because Rig destroys its commands before the model.
    // Here the model has to go first while the commands live on.
    auto testing = std::make_unique<AppModelTesting>();
    OrvoCommands commands(testing->model);
    testing.reset();
    // With the model gone, the table and the items come back empty and trigger refuses. A caller
    // that outlives the model at shutdown gets these answers instead of reaching into a destroyed
    // object.
    EXPECT_TRUE(commands.table().empty());
    EXPECT_FALSE(commands.trigger(C::home));
    EXPECT_TRUE(commands.items().isEmpty());
}

}  // namespace
}  // namespace OrvoUI::App
