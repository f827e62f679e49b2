// The tray panel's presenter on the kit's fakes and the manual executor:
// its sections, the readiness rules, the recent meetings, the sample rows,
// the overlay and AI items, the clock and the operations of its rows, each
// of which puts the panel away once it ran.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Surfaces/MenuBar/MenuBarPanelModel.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "RecordingSurfaceWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::AppModel;
using Model::CaptureSources;
using Model::LiveState;
using Model::Meeting;
using Model::OverlayMode;
using Model::Screen;
using Model::SheetKind;
using Model::SpeechModelState;
using Model::SpeechModelStatus;
using Model::ContractKit::AppModelTesting;

// Joins the panel's presenter to the test model and a recorder of window calls. Declaration order
// matters: the presenter is built from the model and holds a pointer to the windows, so it comes
// last and is destroyed first.
struct PanelRig {
    AppModelTesting testing;
    RecordingSurfaceWindows windows;
    MenuBarPanelModel presenter{testing.model};

    // Settling here means that a test starts from a presenter that has already taken in the
    // model's initial state, not from work still queued by construction.
    explicit PanelRig(AppModelTesting::Options options = {}) : testing(options) {
        presenter.setWindows(&windows);
        settle();
    }
    // The executor runs nothing by itself, so what the presenter derives from the store, the
    // device or the session is read after this call.
    void settle() { testing.executor.runQueued(); }
    AppModel& model() { return *testing; }
    // Adds meetings with ids m1, m2 and so on, lasting 10 min, 20 min and so on. The topic is
    // announced once after the loop, and the settle lets the library and the presenter take the
    // new list in. Numbering restarts at 1, so a second call on the same rig would repeat the ids.
    void addMeetings(int count) {
        for (int i = 1; i <= count; ++i) {
            Meeting meeting;
            meeting.id = "m" + std::to_string(i);
            meeting.title = "Meeting " + std::to_string(i);
            meeting.duration = std::to_string(10 * i) + " min";
            testing.store->addMeeting(meeting);
        }
        emit testing.store->changed(Model::MeetingStore::Topic::meetings);
        settle();
    }
};

// A paused session still counts as active, so pausing changes the section without ending it. The
// two levels differ so that swapping them would fail.
TEST(MenuBarPanelModel, SectionsFollowTheSessionsState) {
    PanelRig rig;
    EXPECT_FALSE(rig.presenter.active());
    rig.testing.live->setTitle("Weekly sync");
    rig.testing.live->start();
    rig.testing.live->setLevels({0.5, 0.25});
    rig.settle();
    EXPECT_TRUE(rig.presenter.active());
    EXPECT_FALSE(rig.presenter.paused());
    EXPECT_EQ(rig.presenter.title(), "Weekly sync");
    EXPECT_DOUBLE_EQ(rig.presenter.levelMe(), 0.5);
    EXPECT_DOUBLE_EQ(rig.presenter.levelOthers(), 0.25);

    rig.presenter.togglePause();
    rig.settle();
    EXPECT_TRUE(rig.presenter.active());
    EXPECT_TRUE(rig.presenter.paused());
    // The second toggle resumes the same session. The check reads the session itself and not the
    // presenter, so no settle is needed in between.
    rig.presenter.togglePause();
    EXPECT_EQ(rig.testing.live->state(), LiveState::recording);
}

// The rules form a priority list, and several rows satisfy more than one of them to pin the order.
// A missing status wins even over a sample store, a sample store wins over missing models and over
// loading, and missing files win over a speech state that says ready.
TEST(MenuBarPanelModel, ReadinessTakesTheFirstRuleThatApplies) {
    const SpeechModelStatus ready{"Qwen3 ASR", {}, 1, {}};
    const SpeechModelStatus missing{"Qwen3 ASR", {"asr"}, 0, {}};
    const struct {
        const char* name;
        std::optional<SpeechModelStatus> status;
        bool sample;
        SpeechModelState speech;
        const char* text;
    } cases[] = {
        {"no status", std::nullopt, true, SpeechModelState::ready(), "Checking\u2026"},
        {"sample", missing, true, SpeechModelState::preparing(), "Ready \u00b7 Qwen3 ASR"},
        {"missing", missing, false, SpeechModelState::ready(), "Speech model missing"},
        {"unavailable", ready, false, SpeechModelState::unavailable("No input device"),
         "No input device"},
        {"not loaded", ready, false, SpeechModelState::notLoaded(),
         "Ready \u00b7 models load at start"},
        {"preparing", ready, false, SpeechModelState::preparing(), "Loading speech models\u2026"},
        {"ready", ready, false, SpeechModelState::ready(), "Ready"},
    };
    // A new rig for each row keeps one row's status or speech state from deciding the next one's
    // text.
    for (const auto& c : cases) {
        PanelRig rig;
        rig.testing.store->sampleStore = c.sample;
        rig.testing.device->setSpeechModels(c.status);
        rig.testing.live->setSpeechModels(c.speech);
        rig.settle();
        EXPECT_EQ(rig.presenter.readiness().toStdString(), c.text) << c.name;
    }
}

// Five meetings are more than the panel shows, so the cut to three is exercised. The rows are
// compared with the library's own list and not with fixed ids, which leaves the sort order to the
// library.
TEST(MenuBarPanelModel, ListsTheFirstThreeMeetings) {
    PanelRig empty;
    EXPECT_TRUE(empty.presenter.recent().isEmpty());

    PanelRig rig;
    rig.addMeetings(5);
    const auto& recent = rig.presenter.content().recent;
    ASSERT_EQ(recent.size(), 3u);
    const auto meetings = libraryOf(rig.model()).libraryMeetings();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recent[i].id, meetings[i].id);
        EXPECT_EQ(recent[i].duration, meetings[i].duration);
    }
    // Takes the second row, so a presenter that ignored the id and opened the first meeting would
    // fail.
    rig.presenter.openMeeting(QString::fromStdString(recent[1].id));
    EXPECT_EQ(navigationOf(rig.model()).screen.get(),
              Screen::detail(recent[1].id, Model::DetailTab::summary));
}

// The choice goes in through the settings area and comes back as the presenter's text, which
// covers the path between them as well as the wording.
TEST(MenuBarPanelModel, TheSampleSourceRowNamesTheCaptureSources) {
    const struct {
        CaptureSources sources;
        const char* text;
    } cases[] = {
        {CaptureSources::both(), "Source: Mic + System"},
        {CaptureSources::microphoneOnly(), "Source: Mic only"},
        {CaptureSources::systemAudioOnly(), "Source: System only"},
    };
    for (const auto& c : cases) {
        AppModelTesting::Options options;
        // The sample store is asked for in the options, so the model is built on it, whereas the
        // readiness test flips the flag on a store already in use.
        options.sampleStore = true;
        PanelRig rig(options);
        settingsOf(rig.model()).setCaptureSources(c.sources);
        rig.settle();
        EXPECT_TRUE(rig.presenter.sample());
        EXPECT_EQ(rig.presenter.source().toStdString(), c.text);
    }
}

// With the microphone off the second flag makes no difference: a choice with both sources off
// reads the same as system audio alone, so the row has a text for that combination too.
TEST(MenuBarPanelModel, AnyChoiceWithoutTheMicrophoneReadsSystemOnly) {
    EXPECT_EQ(captureSourceName(CaptureSources{false, false}), "System only");
    EXPECT_EQ(captureSourceName(CaptureSources{false, true}), "System only");
}

// The toggle has two outcomes: with no overlay it shows the standard one, and with an overlay in
// whatever mode it hides it. Staging writes the mode straight into the navigation state, which
// reaches the compact and ask modes that the toggle itself does not produce.
TEST(MenuBarPanelModel, TheOverlayItemShowsStandardOrHides) {
    PanelRig rig;
    EXPECT_EQ(rig.presenter.overlayLabel(), "Show overlay");
    rig.presenter.toggleOverlay();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::standard);
    EXPECT_EQ(rig.presenter.overlayLabel(), "Hide overlay");
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::compact);
    rig.presenter.toggleOverlay();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), std::nullopt);
    Staging::set(navigationOf(rig.model()).overlay, OverlayMode::ask);
    // The first call hides the ask overlay and the second shows the standard one, so the mode that
    // was hidden is not remembered.
    rig.presenter.toggleOverlay();
    rig.presenter.toggleOverlay();
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), OverlayMode::standard);
}

// The item reads a different permission depending on what is on screen: the open meeting's own,
// the scope of the Ask screen, or else that of the live or next recording. Rows set a conflicting
// value where a wrong choice of target would otherwise pass.
TEST(MenuBarPanelModel, TheAIItemFollowsTheCurrentTarget) {
    const struct {
        const char* name;
        std::function<void(PanelRig&)> prepare;
        bool on;
    } cases[] = {
        {"meeting allowed",
         [](PanelRig& r) {
             r.testing.store->setAIAllowed("m1", true);
             navigationOf(r.model()).go(Screen::detail("m1", Model::DetailTab::summary));
         },
         true},
        {"meeting not allowed",
         [](PanelRig& r) {
             r.testing.store->setAIAllowed("m1", false);
             // AI is on for the recording while the open meeting forbids it, so reading the live
             // setting here would wrongly give the on label.
             r.testing.live->setAIEnabled(true);
             navigationOf(r.model()).go(Screen::detail("m1", Model::DetailTab::summary));
         },
         false},
        {"Ask scope",
         [](PanelRig& r) {
             // One allowed meeting does not turn the item on when the question covers all
             // meetings.
             r.testing.store->setAIAllowed("m1", true);
             Staging::set(askOf(r.model()).askAllMeetings, true);
             navigationOf(r.model()).go(Screen{Screen::Kind::ask});
         },
         false},
        {"live on",
         [](PanelRig& r) {
             r.testing.live->start();
             r.testing.live->setAIEnabled(true);
         },
         true},
        {"next recording off", [](PanelRig& r) { r.testing.live->setAIEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        PanelRig rig;
        // The meeting has to exist before the row's preparation, which sets the permission of m1
        // and opens its detail screen.
        rig.addMeetings(1);
        c.prepare(rig);
        rig.settle();
        EXPECT_EQ(rig.presenter.aiLabel(), c.on ? "AI on \u00b7 turn AI off" : "Review AI access")
            << c.name;
        EXPECT_EQ(rig.presenter.aiIcon(), c.on ? "cloud" : "lock") << c.name;
    }
}

// Hours are the total and not the hour of a day: 3725 seconds are 1 hour, 2 minutes and 5 seconds,
// and 360000 seconds give 100 hours, which takes a third digit instead of starting again.
TEST(MenuBarPanelModel, TheClockDoesNotWrapHours) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{59, "00:00:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}};
    for (const auto& c : cases) {
        PanelRig rig;
        rig.testing.live->setElapsedSeconds(c.seconds);
        rig.settle();
        EXPECT_EQ(rig.presenter.clock().toStdString(), c.text);
    }
}

TEST(MenuBarPanelModel, StopWhileFinishingDoesNothing) {
    PanelRig rig;
    // Keeps the session in its finishing state after the first stop, so that the second one
    // arrives in the middle of it.
    rig.testing.live->holdFinish = true;
    rig.testing.live->start();
    rig.settle();
    rig.presenter.stop();
    rig.settle();
    // Without this precondition the second stop could meet a session that has already ended, and
    // the count below would prove nothing about finishing.
    ASSERT_TRUE(Model::isFinishingOf(rig.model()));
    rig.presenter.stop();
    rig.settle();
    const auto& calls = rig.testing.live->commandCalls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "stop"), 1);
    rig.testing.live->releaseFinish();
    rig.settle();
}

// One rig is used throughout, so the recorded window calls pile up: the four rows that bring the
// window forward add a pair each, and quitting adds the last pair. A row inserted here changes the
// long list further down.
TEST(MenuBarPanelModel, RowsBringTheMainWindowForwardOrQuit) {
    PanelRig rig;
    rig.addMeetings(1);
    rig.presenter.openOrvo();
    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{"forward", "close panel"}));

    // An open sheet would cover the settings screen, so the row has to close it as well as
    // navigate.
    Staging::set(navigationOf(rig.model()).sheet, SheetKind::of(SheetKind::Kind::palette));
    rig.presenter.openSettings();
    EXPECT_EQ(navigationOf(rig.model()).sheet.get(), std::nullopt);
    EXPECT_EQ(navigationOf(rig.model()).screen.get().kind, Screen::Kind::settings);

    // AI off for the next recording: the consent request opens.
    navigationOf(rig.model()).go(Screen{Screen::Kind::home});
    rig.presenter.changeAI();
    EXPECT_TRUE(aiAccessOf(rig.model()).aiAccessRequest.get().has_value());

    // A recent meeting shows in the window, closed or minimised as it was,
    // without a sheet opened over the screen before it.
    Staging::set(navigationOf(rig.model()).sheet, SheetKind::exportMeeting("m0"));
    rig.presenter.openMeeting("m1");
    EXPECT_EQ(navigationOf(rig.model()).screen.get(),
              Screen::detail("m1", Model::DetailTab::summary));
    EXPECT_EQ(navigationOf(rig.model()).sheet.get(), std::nullopt);

    rig.presenter.quit();
    EXPECT_EQ(
        rig.windows.calls,
        (std::vector<std::string>{"forward", "close panel", "forward", "close panel", "forward",
                                  "close panel", "forward", "close panel", "quit", "close panel"}));

    // Quitting was only recorded by the fake windows, so the same rig can go on to start a
    // recording. The speech models are reported ready first.
    rig.testing.live->setSpeechModels(SpeechModelState::ready());
    rig.presenter.startRecording();
    rig.settle();
    // Accepts whatever state starting has reached, as long as the session has left idle.
    EXPECT_NE(rig.testing.live->state(), LiveState::idle);
}

// Runs the panel's rows through one table, each on its own rig, and checks both the row's effect
// and that the panel was closed last and exactly once.
TEST(MenuBarPanelModel, EveryRowPutsThePanelAwayOnceItRanAndEscapeOnlyPutsItAway) {
    struct Case {
        const char* row;
        std::function<void(PanelRig&)> run;
        // What the row did before the panel went away.
        std::function<bool(PanelRig&)> ran;
    };
    const Case cases[] = {
        {"Start recording", [](PanelRig& r) { r.presenter.startRecording(); },
         [](PanelRig& r) { return r.testing.live->state() != LiveState::idle; }},
        {"Pause", [](PanelRig& r) { r.presenter.togglePause(); },
         [](PanelRig& r) { return r.testing.live->state() == LiveState::paused; }},
        {"Stop", [](PanelRig& r) { r.presenter.stop(); },
         [](PanelRig& r) { return r.testing.live->state() == LiveState::idle; }},
        {"Show overlay", [](PanelRig& r) { r.presenter.toggleOverlay(); },
         [](PanelRig& r) {
             return navigationOf(r.model()).overlay.get() == OverlayMode::standard;
         }},
        {"Open Orvo", [](PanelRig& r) { r.presenter.openOrvo(); },
         [](PanelRig& r) { return r.windows.calls.front() == "forward"; }},
        {"Review AI access",
         [](PanelRig& r) {
             // On the home screen no meeting is open, so the item concerns the next recording,
             // whose AI is off, and the consent request is what must appear.
             navigationOf(r.model()).go(Screen{Screen::Kind::home});
             r.presenter.changeAI();
         },
         [](PanelRig& r) { return aiAccessOf(r.model()).aiAccessRequest.get().has_value(); }},
        {"Settings…", [](PanelRig& r) { r.presenter.openSettings(); },
         [](PanelRig& r) {
             return navigationOf(r.model()).screen.get().kind == Screen::Kind::settings;
         }},
        {"Quit Orvo", [](PanelRig& r) { r.presenter.quit(); },
         [](PanelRig& r) { return r.windows.calls.front() == "quit"; }},
        {"a recent meeting", [](PanelRig& r) { r.presenter.openMeeting("m1"); },
         [](PanelRig& r) {
             return navigationOf(r.model()).screen.get() ==
                    Screen::detail("m1", Model::DetailTab::summary);
         }},
    };
    for (const Case& c : cases) {
        PanelRig rig;
        rig.addMeetings(1);
        rig.testing.live->setSpeechModels(SpeechModelState::ready());
        // Copied into a string so that the comparisons below look at the text and not at pointers.
        const std::string row = c.row;
        // Pause and Stop need a running session: without one, Stop would find the session idle
        // already and its check would pass for nothing.
        if (row == "Pause" || row == "Stop") rig.testing.live->start();
        rig.settle();
        c.run(rig);
        rig.settle();
        EXPECT_TRUE(c.ran(rig)) << c.row;
        // Must abort the test when nothing was recorded, because the next line takes the last
        // element of the list.
        ASSERT_FALSE(rig.windows.calls.empty()) << c.row;
        EXPECT_EQ(rig.windows.calls.back(), "close panel") << c.row;
        EXPECT_EQ(std::count(rig.windows.calls.begin(), rig.windows.calls.end(), "close panel"), 1)
            << c.row;
    }

    // Dismissing closes the panel and touches neither the recording nor the overlay, so the close
    // is the sole call recorded.
    PanelRig rig;
    rig.presenter.dismiss();
    rig.settle();
    EXPECT_EQ(rig.windows.calls, std::vector<std::string>{"close panel"});
    EXPECT_EQ(rig.testing.live->state(), LiveState::idle);
    EXPECT_EQ(navigationOf(rig.model()).overlay.get(), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::Surfaces
