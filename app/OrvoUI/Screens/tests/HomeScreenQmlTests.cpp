// The home screen on an offscreen window over the bridge and the kit's
// fakes: the empty state and its sample button, the start card's sources,
// AI box, workspace, readiness and template row, the recent meeting cards,
// the user's action items, the rows and grid at the width-class borders,
// the keyboard path, and renders of every size class, light and dark, with
// the demo library and with an empty one.

#include "SwipeGesture.h"
#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Home/HomeScreenModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// The screen sits behind a Loader so that a test can throw it away and build a new one by turning
// `shown` off and on. `screen` follows the Loader's item, so it is null while `shown` is false.
// The outer Item sets no size of its own; HomeRig::setWidth gives it one.
const QByteArray homePage = R"(
    import QtQuick
    import Orvo.Screens
    Item {
        id: page
        property bool shown: true
        readonly property var screen: host.item
        Loader {
            id: host
            anchors.fill: parent
            active: page.shown
            sourceComponent: HomeScreen {}
        }
    })";

// The title is built from `m.id` and not from `id`, which has been moved from by then. The two
// speakers match the people HomeRig adds to the store. `startedAt` is what sets one test meeting
// apart in time from another.
Model::Meeting homeMeeting(std::string id, double startedAt) {
    Model::Meeting m = TestMeetings::ready(std::move(id), "Meeting", std::nullopt, startedAt);
    m.title = "Meeting " + m.id;
    m.speakerIDs = {"me", "p1"};
    return m;
}

// As in homeMeeting, the task text reads `item.id` because `id` is already moved from. The owner
// decides whose item it is: "me" puts it among the user's own, while "p1" counts in the total but
// leaves the user's list empty.
Model::ActionItem homeAction(std::string id, std::string owner, std::string meetingID) {
    Model::ActionItem item;
    item.id = std::move(id);
    item.task = "Task " + item.id;
    item.ownerID = std::move(owner);
    item.due = "Fri";
    item.meetingID = std::move(meetingID);
    item.sourceTime = "12:04";
    return item;
}

// The order of the members matters. The bridge takes the model out of `testing`, so `testing` must
// be built first. Members are destroyed in reverse, so the harness with its QML goes before the
// bridge and the model that the QML reads. Tests seed the store or the live session through
// `testing`, call sync() or announce(), then read the items.
struct HomeRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* page = nullptr;

    // Delegates to the full constructor with default options and no seed. The default of four
    // meetings at a width of 1100 gives the filled layout with the Upcoming card shown, which
    // suits tests that do not care about size.
    explicit HomeRig(int meetings = 4, double width = 1100,
                     DesignSystem::EnvironmentOverrides environment = {})
        : HomeRig(AppModelTesting::Options{}, meetings, width, environment) {}

    // `seed` runs on the model before the screen is made.
    HomeRig(AppModelTesting::Options options, int meetings, double width,
            DesignSystem::EnvironmentOverrides environment,
            const std::function<void(AppModelTesting&)>& seed = {})
        : testing(options) {
        // These two people must be in the store because homeMeeting names "me" and "p1" as
        // speakers. A test that uses further speakers adds those itself.
        testing.store->addPerson(Model::Person{"me", "Me", "ME", "", 0});
        testing.store->addPerson(Model::Person{"p1", "Ann Lee", "AL", "", 2});
        for (int n = 0; n < meetings; ++n) {
            // Start times step down by 100, so m1 is the newest: four meetings start at 5000,
            // 4900, 4800 and 4700.
            testing.store->addMeeting(homeMeeting("m" + std::to_string(n + 1), 5000.0 - n * 100));
        }
        // With the speech models ready, the start card is in its plain idle state unless a test
        // sets another one.
        testing.live->setSpeechModels(Model::SpeechModelState::ready());
        // Runs after the default people, meetings and models are in place and before the QML is
        // loaded. What it sets, such as a hook, is already there when the screen first reads the
        // model, and nothing needs announcing.
        if (seed) seed(testing);
        // Set here whatever the caller passed, so no test has to wait for an animation before it
        // measures or clicks. It is a by-value parameter, so the caller's copy stays as it was.
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        // The bridge has to be on the engine before the page is loaded, since the screen's
        // bindings are first evaluated during the load.
        App::AppBridge::install(harness.engine(), bridge);
        page = harness.loadInline(homePage);
        // A page that failed to load is null, and setWidth writes to it, so sizing is skipped. The
        // constructor does not report the failure; tests assert on `page` or `screen()` before
        // they go on.
        if (page) setWidth(width);
    }

    // Three things must agree on the size: the window, the page Item and the layout context
    // written to the window. The context is written by hand so that the width class follows the
    // new size at once. The sync at the end lets the layout settle before the caller measures.
    void setWidth(double width, double height = 900) {
        harness.window()->resize(static_cast<int>(width), static_cast<int>(height));
        page->setProperty("width", width);
        page->setProperty("height", height);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, height}));
        sync();
    }
    // Work done in one round can queue more for the next: a queued model task changes a property,
    // the scene settles on it, and that may queue again. Three rounds let such chains run out
    // before a test looks.
    void sync() {
        for (int round = 0; round < 3; ++round) {
            testing.executor.runQueued();
            harness.settle();
            // Qt holds deferred deletes back until control returns to the event loop they were
            // posted from, which does not happen inside a test body. Sending them here makes items
            // dropped by a Loader or a view go away now and not linger in the tree.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Null while the page's `shown` is false. child() and startPart() go through it without a
    // check, so they may be called just while the screen exists.
    QQuickItem* screen() const { return page->property("screen").value<QQuickItem*>(); }
    QQuickItem* find(const QString& name) const { return harness.findItem(name); }
    // Reads a property of the screen's root that holds an item. A wrong name gives null and not an
    // error, and shown() then takes that for hidden, so a test that expects a part to be hidden
    // should look at its spelling first.
    QQuickItem* child(const char* alias) const {
        return screen()->property(alias).value<QQuickItem*>();
    }
    // Two steps: the screen's `startCard`, then the card's own property. The card must exist, for
    // its pointer is used unchecked.
    QQuickItem* startPart(const char* alias) const {
        return child("startCard")->property(alias).value<QQuickItem*>();
    }
    // A missing item counts as not shown, so one check covers both a part that was never made and
    // one that is hidden. isVisible() takes the ancestors into account, but an item scrolled out
    // of view still counts as shown.
    bool shown(QQuickItem* item) const { return item && item->isVisible(); }
    void click(QQuickItem* item) {
        harness.click(item);
        sync();
    }
    // `at` is in the item's own coordinates. It serves clicks that must land on a chosen spot,
    // such as a gap between a card's children.
    void click(QQuickItem* item, QPointF at) {
        harness.click(item, at);
        sync();
    }
    // No toast reads as an empty string, so a test can compare both cases with plain text.
    std::string toast() const { return toastsOf(*testing.model).toast().value_or(""); }
    // The kit's store seeds without telling; a test that seeds after the
    // screen is made tells for it.
    void announce(Model::MeetingStore::Topic topic) {
        emit testing.store->changed(topic);
        sync();
    }
};

// Texts of the visible Text items under `root`, in tree order.
void homeTextsUnder(QQuickItem* root, QStringList& out) {
    // A hidden item cuts off its whole subtree, so texts kept in the tree but not on show are left
    // out.
    if (!root || !root->isVisible()) return;
    const QVariant text = root->property("text");
    // Controls can have a `text` property too. Taking just QQuickText and what derives from it
    // keeps a control from adding its caption a second time beside the Text that draws it.
    if (text.isValid() && root->inherits("QQuickText")) out << text.toString();
    for (QQuickItem* child : root->childItems()) homeTextsUnder(child, out);
}

// Depth first, so the first match in tree order wins when a label occurs twice. Labels are
// compared whole. It finds controls that have no objectName, such as the boxes of the action
// items.
QQuickItem* homeItemWithLabel(QQuickItem* root, const QString& label) {
    if (!root) return nullptr;
    if (root->isVisible() && root->property("label").toString() == label) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = homeItemWithLabel(child, label)) return found;
    }
    return nullptr;
}

// Callers ask this list whether it contains a text, and that compares whole entries: "Task a1" is
// not found inside a longer line.
QStringList homeTexts(QQuickItem* root) {
    QStringList out;
    homeTextsUnder(root, out);
    return out;
}

// Left open on Home, the greeting turns at its hour though nothing else
// changes, and turns at once when the wall clock is set past one.
TEST(HomeScreenGreeting, TurnsAtItsHourWhileTheScreenStaysOpen) {
    AppModelTesting::Options options;
    options.wallTime = 1'699'963'140;  // 14 November 2023, 11:59 UTC
    HomeRig rig(options, 2, 1100, {});
    ASSERT_TRUE(rig.screen());
    const auto greets = [&](const char* greeting) {
        return homeTexts(rig.screen()).contains(QString::fromUtf8(greeting));
    };
    EXPECT_TRUE(greets("Good morning"));
    // Two clocks move together: `wallTime` is the time of day, and the executor's advance makes
    // its waits come due. 11:59:00 plus 60 seconds is 12:00:00, where the greeting has not turned
    // yet; one more second brings the wait due and it turns.
    rig.testing.wallTime += 60;
    rig.testing.executor.advance(60);
    rig.sync();
    EXPECT_TRUE(greets("Good morning")) << "a second past the hour, not before";
    rig.testing.wallTime += 1;
    rig.testing.executor.advance(1);
    rig.sync();
    EXPECT_TRUE(greets("Good afternoon"));
    // Set forward past 18:00: the evening at once, not at the hour's wait.
    rig.testing.wallTime += 7 * 60 * 60;
    // No wait is run down here. The time of day jumps from 12:00:01 to 19:00:01 and the executor
    // is told that the clock was set, so the turn to evening has to come from that notice.
    rig.testing.executor.setWallClock();
    rig.sync();
    EXPECT_TRUE(greets("Good evening"));
}

// Tells apart two questions that are easy to mix up: whether the empty state is shown, and whether
// it offers the sample button. The first depends on the meetings that can be seen and on the flag,
// the second on the store itself and on a loader being there.
TEST(HomeScreenEmptyState, ShowsByLibraryAndFlagAndOffersSamplesOnlyToAnEmptyStore) {
    struct Case {
        const char* name;
        int meetings;
        bool homeEmpty;
        bool allPendingDeletion;
        bool loader;
        bool empty;
        bool sampleButton;
    };
    // With three meetings and the flag set, the empty state shows without the button, since the
    // store has content. Two meetings that wait out a swipe give the same result: none is left to
    // see, yet the store still holds them. With no loader there is nothing for the button to call,
    // so it stays hidden even over an empty store.
    const std::vector<Case> cases = {
        {"no meetings", 0, false, false, true, true, true},
        {"no meetings, flag set", 0, true, false, true, true, true},
        {"flag set with meetings", 3, true, false, true, true, false},
        {"all waiting out a swipe", 2, false, true, true, true, false},
        {"no loader", 0, false, false, false, true, false},
        {"meetings", 3, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        HomeRig rig(AppModelTesting::Options{}, c.meetings, 1100, {},
                    [&](AppModelTesting& testing) {
                        // Installed through the seed so that the hook is there before the screen
                        // is made. The "no loader" row leaves it unset.
                        if (c.loader)
                            hooksOf(*testing.model).loadSampleMeetings = [&loads] { ++loads; };
                    });
        ASSERT_NE(rig.page, nullptr);
        // The flag is put straight into the model, after the screen was built, so this also checks
        // that the screen follows the change.
        Staging::set(navigationOf(*rig.testing.model).homeEmpty, c.homeEmpty);
        if (c.allPendingDeletion) {
            for (const Model::Meeting& m : rig.testing.store->meetings()) {
                libraryOf(*rig.testing.model).swipeDeleteMeeting(m.id);
            }
        }
        rig.sync();
        QQuickItem* empty = rig.find("home.empty");
        EXPECT_EQ(rig.shown(empty), c.empty);
        // The scroller and the empty state take turns: exactly one of them is shown in each row of
        // the table.
        EXPECT_EQ(rig.shown(rig.child("scroller")), !c.empty);
        QQuickItem* sample = rig.find("home.loadSampleMeetings");
        EXPECT_EQ(rig.shown(sample), c.sampleButton);
        if (c.sampleButton) {
            rig.click(sample);
            // One click calls the hook once. The counter belongs to this round of the loop, so
            // rows do not add up.
            EXPECT_EQ(loads, 1);
        }
    }
}

TEST(HomeStartCard, TheLastSourceStaysOnAndALiveChangeAppliesAtOnce) {
    HomeRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* mic = rig.find("home.source.microphone");
    QQuickItem* system = rig.find("home.source.systemAudio");
    ASSERT_TRUE(mic && system);
    EXPECT_EQ(mic->property("note").toString(), "");

    // Both sources start on, so this click turns the microphone off and leaves system audio as the
    // last one. The change reaches the saved setting and the live session alike, and the note
    // moves to the source that can no longer be turned off.
    rig.click(mic);
    EXPECT_EQ(settingsOf(*rig.testing.model).captureSources(),
              Model::CaptureSources::systemAudioOnly());
    EXPECT_EQ(rig.testing.live->sources(), Model::CaptureSources::systemAudioOnly());
    EXPECT_EQ(system->property("note").toString(), "At least one source stays on");
    // Turning off one of two sources is allowed and stays silent. The toast comes with the refused
    // click below, which leaves the setting as it was.
    EXPECT_EQ(rig.toast(), "");

    rig.click(system);
    EXPECT_EQ(settingsOf(*rig.testing.model).captureSources(),
              Model::CaptureSources::systemAudioOnly());
    EXPECT_EQ(rig.toast(), "At least one source stays on");

    QQuickItem* note = rig.startPart("sources")->property("note").value<QQuickItem*>();
    EXPECT_FALSE(rig.shown(note));
    // The card's own note is tied to a running recording. After the start, a click on the
    // microphone has to reach the session straight away, which brings it back to both sources.
    rig.testing.live->start();
    rig.sync();
    EXPECT_TRUE(rig.shown(note));
    EXPECT_EQ(note->property("text").toString(), "Changes apply to this recording now");
    rig.click(mic);
    EXPECT_EQ(rig.testing.live->sources(), Model::CaptureSources::both());
}

// The template row needs two things at once, AI on and at least one template. The test adds them
// one by one, then takes AI away again and expects the row to go with it.
TEST(HomeStartCard, TemplateRowNeedsTemplatesAndAIAndTheAIBoxAsksTheModel) {
    HomeRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* row = rig.startPart("templateRow");
    QQuickItem* ai = rig.find("home.useAI");
    ASSERT_TRUE(row && ai);
    rig.testing.live->setAIEnabled(true);
    rig.sync();
    EXPECT_FALSE(rig.shown(row)) << "no templates";
    // The list is written directly into the store, which emits nothing, so the row appears after
    // announce() and not before.
    rig.testing.store->templateList = {Model::SummaryTemplate{}};
    rig.testing.store->templateList[0].name = "Standup";
    rig.announce(Model::MeetingStore::Topic::templates);
    EXPECT_TRUE(rig.shown(row));
    EXPECT_EQ(ai->property("detail").toString(), "Summaries and Ask");

    // Turning AI off takes effect at once and changes the box's detail and note.
    rig.click(ai);
    EXPECT_FALSE(rig.testing.live->aiEnabled());
    EXPECT_FALSE(rig.shown(row));
    EXPECT_EQ(ai->property("detail").toString(), "On this computer only");
    EXPECT_EQ(ai->property("note").toString(), "Nothing leaves this computer");
    // Turning it on asks for consent first.
    rig.click(ai);
    // The second click leaves a request in the model and does not just flip the setting back on.
    EXPECT_TRUE(aiAccessOf(*rig.testing.model).aiAccessRequest.get().has_value());
}

// The label is for the idle state: it says whether a recording could start now. One rig serves the
// whole table, so each row also tests the change from the row before it.
TEST(HomeStartCard, ReadinessShowsOnlyWhileIdleWithNothingPending) {
    HomeRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* label = rig.startPart("readiness");
    ASSERT_NE(label, nullptr);
    struct Case {
        const char* name;
        Model::SpeechModelState models;
        Model::LiveState state;
        bool pending;
        bool shown;
        const char* icon;
        const char* text;
    };
    // "unavailable" is given an empty reason, so its label has an icon and no words but is still
    // shown. "not loaded" has nothing to say yet and hides the label.
    const std::vector<Case> cases = {
        {"ready", Model::SpeechModelState::ready(), Model::LiveState::idle, false, true,
         "check_circle", "Ready"},
        {"unavailable", Model::SpeechModelState::unavailable(""), Model::LiveState::idle, false,
         true, "info", ""},
        {"not loaded", Model::SpeechModelState::notLoaded(), Model::LiveState::idle, false, false,
         "", ""},
        {"pending", Model::SpeechModelState::preparing(), Model::LiveState::idle, true, false, "",
         ""},
        {"recording", Model::SpeechModelState::ready(), Model::LiveState::recording, false, false,
         "", ""},
        {"paused", Model::SpeechModelState::ready(), Model::LiveState::paused, false, false, "",
         ""},
    };
    // In order: the session only moves from idle to recording to paused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state == Model::LiveState::recording) rig.testing.live->start();
        if (c.state == Model::LiveState::paused) rig.testing.live->pause();
        // Stops the test if the session did not reach the row's state, since the checks below
        // would then be about some other state.
        ASSERT_EQ(rig.testing.live->state(), c.state);
        rig.testing.live->setSpeechModels(c.models);
        if (c.pending) {
            // With the models still preparing, the start cannot go ahead and is kept as pending,
            // and that hides the readiness label.
            recordingOf(*rig.testing.model).startRecording(Model::RecordingTrigger::manual);
        } else {
            // Run for each row without a pending start, so that the one left by the "pending" row
            // does not carry over into the "recording" row after it.
            recordingOf(*rig.testing.model).cancelPendingStart();
        }
        rig.sync();
        EXPECT_EQ(recordingOf(*rig.testing.model).pendingStart.get().has_value(), c.pending);
        EXPECT_EQ(rig.shown(label), c.shown);
        if (c.shown) {
            // Holds even for the row with empty text, where the icon alone gives the label its
            // width.
            EXPECT_EQ(label->implicitWidth() > 0, true);
            EXPECT_EQ(label->property("label").value<QQuickItem*>()->property("text").toString(),
                      c.text);
            EXPECT_EQ(
                rig.screen()->property("home").value<QObject*>()->property("readinessIndicator"),
                QString(c.icon));
        }
    }
}

TEST(HomeStartCard, UnfiledOverTheMeetingsWorkspaceAndAChoiceDuringARecording) {
    HomeRig rig;
    ASSERT_NE(rig.page, nullptr);
    rig.testing.store->addFolder(
        Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
    rig.testing.store->addFolder(
        Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
    rig.announce(Model::MeetingStore::Topic::folders);
    // No folder has been chosen for the recording yet, so the picker falls back to the workspace
    // open in Meetings, which is why the chip reads f1.
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    rig.sync();
    QQuickItem* picker = rig.startPart("folderPicker");
    QQuickItem* note = picker->property("note").value<QQuickItem*>();
    QQuickItem* chip = rig.find("home.folder");
    ASSERT_TRUE(note && chip);
    EXPECT_EQ(note->property("text").toString(), "the workspace open in Meetings");
    EXPECT_EQ(chip->property("current").toString(), "f1");

    // An empty id stands for "unfiled". It is a choice of its own and not the lack of one:
    // recordingFolderChoice holds unfiled, and f1 from Meetings no longer applies. Were it treated
    // as no choice, the picker would fall back to f1. The chip's function is called directly,
    // without opening its menu.
    QMetaObject::invokeMethod(chip, "choose", Q_ARG(QString, QString()));
    rig.sync();
    EXPECT_EQ(workspacesOf(*rig.testing.model).recordingFolderID(), std::nullopt);
    EXPECT_EQ(libraryOf(*rig.testing.model).recordingFolderChoice.get(),
              Model::FolderScope::unfiled());
    EXPECT_EQ(note->property("text").toString(), "where the new meeting is saved");

    rig.testing.live->start();
    // Ties the running recording to m2, so the next choice has a meeting to file. From here on
    // choosing a workspace moves that meeting in the store and is more than a preference for the
    // next one.
    rig.testing.live->setRecordedMeetingID("m2");
    rig.sync();
    EXPECT_EQ(note->property("text").toString(), "This recording is filed here");
    QMetaObject::invokeMethod(chip, "choose", Q_ARG(QString, QStringLiteral("f2")));
    rig.sync();
    EXPECT_EQ(rig.testing.store->meeting("m2")->folderID, std::optional<std::string>("f2"));
}

// With no meetings the start card's picker has to work inside the empty state too. It stays hidden
// while there is no folder to pick, and the first folder brings it up.
TEST(HomeStartCard, TheEmptyStateShowsTheWorkspacePickerOnceAWorkspaceExists) {
    HomeRig rig(0);
    ASSERT_NE(rig.page, nullptr);
    EXPECT_FALSE(rig.shown(rig.find("home.folder")));
    rig.testing.store->addFolder(
        Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
    rig.announce(Model::MeetingStore::Topic::folders);
    EXPECT_TRUE(rig.shown(rig.find("home.folder")));
}

// m1 carries everything a card can show at once: a long title, a star, six speakers and a warning
// status. m2 is the plain card to compare with.
TEST(HomeMeetingCard, ClickAnywhereOpensTheSummaryAndTheCardShowsItsParts) {
    HomeRig rig(0);
    ASSERT_NE(rig.page, nullptr);
    for (const char* id : {"p2", "p3", "p4", "p5"}) {
        rig.testing.store->addPerson(Model::Person{id, std::string("P ") + id, "PP", "", 3});
    }
    Model::Meeting m = homeMeeting("m1", 5000);
    m.title =
        "A long title that goes on about the quarterly planning review with the whole "
        "regional team and every one of its partners";
    m.starred = true;
    m.speakerIDs = {"me", "p1", "p2", "p3", "p4", "p5"};
    m.tone = Model::MeetingTone::queued;
    m.status = "Summary failed";
    rig.testing.store->addMeeting(m);
    rig.testing.store->addMeeting(homeMeeting("m2", 4000));
    rig.announce(Model::MeetingStore::Topic::meetings);

    QQuickItem* card = rig.find("home.meeting.m1");
    QQuickItem* plain = rig.find("home.meeting.m2");
    ASSERT_TRUE(card && plain);
    EXPECT_TRUE(rig.shown(card->property("star").value<QQuickItem*>()));
    EXPECT_FALSE(rig.shown(plain->property("star").value<QQuickItem*>()));
    QQuickItem* title = card->property("titleText").value<QQuickItem*>();
    // The long title has to wrap to more lines and must not be cut short.
    EXPECT_GT(title->property("lineCount").toInt(), 1);
    EXPECT_FALSE(title->property("truncated").toBool());
    QQuickItem* status = card->property("status").value<QQuickItem*>();
    EXPECT_EQ(status->property("icon").toString(), "schedule");
    // The colour is looked up in the status label's own QML context, where `Tok` is known. The
    // test thus compares with the token as it stands in the current theme, with no colour value
    // copied here.
    QQmlExpression warnText(qmlContext(status), status, QStringLiteral("Tok.warnText"));
    EXPECT_EQ(status->property("tint").value<QColor>(), warnText.evaluate().value<QColor>());
    EXPECT_EQ(status->property("text").toString(), "Summary failed");
    // Six speakers with four faces drawn leave 6 - 4 = 2 for the counter.
    EXPECT_TRUE(homeTexts(card).contains("+2"));

    // Hover swaps the border and nothing else.
    QQuickItem* cardRect = card->property("card").value<QQuickItem*>();
    QQmlExpression border(qmlContext(status), status, QStringLiteral("Tok.border"));
    QQmlExpression strong(qmlContext(status), status, QStringLiteral("Tok.borderStrong"));
    EXPECT_EQ(cardRect->property("borderColor").value<QColor>(), border.evaluate().value<QColor>());
    // The pointer goes to the middle of the card, 4 pixels below its top edge. Moving it to (2, 2)
    // in the window afterwards leaves the card, and the border must return to its first colour.
    QTest::mouseMove(rig.harness.window(),
                     card->mapToScene(QPointF(card->width() / 2, 4)).toPoint());
    rig.sync();
    EXPECT_EQ(cardRect->property("borderColor").value<QColor>(), strong.evaluate().value<QColor>());
    QTest::mouseMove(rig.harness.window(), QPoint(2, 2));
    rig.sync();
    EXPECT_EQ(cardRect->property("borderColor").value<QColor>(), border.evaluate().value<QColor>());

    // Between the title and the subtitle, where no child takes the click.
    const QPointF between =
        title->mapToItem(card, QPointF(title->width() - 2, title->height() + 3));
    // The point lies 3 pixels below the title and 2 in from its right end, converted into the
    // card's coordinates. A click there tests that the card as a whole takes it.
    rig.click(card, between);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
}

TEST(HomeMeetingCard, ASwipeDeletesThroughTheScreensEntriesBehindTheUndoToast) {
    HomeRig rig(2);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* card = rig.find("home.meeting.m2");
    ASSERT_NE(card, nullptr);
    // The gesture belongs to the swipe row around the card and not to the card, so that row is
    // looked up from it.
    auto* swipe = SwipeGesture::rowOf(card);
    ASSERT_NE(swipe, nullptr);
    SwipeGesture::across(*swipe);
    // This is the harness's executor, not the model's, which sync() runs. The gesture's own short
    // wait is on this one and has to be moved on before the deletion shows in the model.
    rig.harness.executor().advance(0.2);
    rig.sync();
    // The meeting is marked as pending, with an undo on offer, and the recent cards leave it out
    // from that moment.
    EXPECT_EQ(libraryOf(*rig.testing.model).pendingMeetingDeletions.get(),
              std::set<std::string>{"m2"});
    EXPECT_TRUE(static_cast<bool>(toastsOf(*rig.testing.model).toastUndo()));
    EXPECT_EQ(rig.find("home.meeting.m2"), nullptr) << "the recents wait it out";
    EXPECT_NE(rig.find("home.meeting.m1"), nullptr);
}

// The two empty texts differ by cause. With no action items at all the text explains where they
// come from; with items that belong to others it says that none is the user's.
TEST(HomeScreenActions, MyItemsDoneOverdueAndTheLinks) {
    HomeRig rig(2);
    ASSERT_NE(rig.page, nullptr);
    QObject* home = rig.screen()->property("home").value<QObject*>();
    EXPECT_EQ(home->property("actionsLinkTitle").toString(), "All 0");
    EXPECT_EQ(home->property("myItemsEmptyText").toString(),
              "No action items yet. Summaries suggest them from the transcript.");
    rig.testing.store->addActionItem(homeAction("x1", "p1", "m1"));
    rig.announce(Model::MeetingStore::Topic::actionItems);
    EXPECT_EQ(home->property("myItemsEmptyText").toString(), "Nothing assigned to you.");
    for (int n = 1; n <= 7; ++n) {
        // Seven items for "me", three of them special: a2 is overdue, a3 gets marked done below,
        // and a4 names a meeting that is not in the store.
        Model::ActionItem item = homeAction("a" + std::to_string(n), "me", n == 4 ? "gone" : "m1");
        item.overdue = n == 2;
        rig.testing.store->addActionItem(item);
    }
    rig.testing.store->setDone("a3", true);
    rig.announce(Model::MeetingStore::Topic::actionItems);
    // The link counts all items, whoever owns them and done or not: a1 to a7 plus x1 makes 8. The
    // list on Home holds the user's first five, a1 to a5, so a6 and a7 are left out.
    EXPECT_EQ(home->property("actionsLinkTitle").toString(), "All 8");
    EXPECT_EQ(home->property("myItemsEmptyText").toString(), "");
    const auto items = home->property("myItems").value<QList<HomeItemFace>>();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].id(), "a1");
    EXPECT_EQ(items[4].id(), "a5");
    EXPECT_EQ(items[1].due(), "Fri \u00b7 overdue");
    // A done item keeps its place in the list: a3 is still the third.
    EXPECT_TRUE(items[2].done());
    // a4's meeting cannot be found, so its row has no prefix and is still listed.
    EXPECT_EQ(items[3].prefix(), "");

    const QStringList texts = homeTexts(rig.child("scroller"));
    EXPECT_TRUE(texts.contains("Task a5"));
    EXPECT_FALSE(texts.contains("Task a6"));
    EXPECT_TRUE(texts.contains("Fri \u00b7 overdue"));

    // The done item's box marks it not done, and again done.
    const auto isDone = [&rig](const char* id) {
        for (const Model::ActionItem& item : rig.testing.store->actionItems()) {
            if (item.id == id) return rig.testing.store->isDone(item);
        }
        return false;
    };
    QQuickItem* box = homeItemWithLabel(rig.screen(), "Mark done: Task a3");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->property("checked").toBool());
    // From the keyboard: the rows sit below the fold here.
    const auto press = [&rig](QQuickItem* target) {
        target->forceActiveFocus();
        rig.harness.key(Qt::Key_Space);
        rig.announce(Model::MeetingStore::Topic::actionItems);
    };
    press(box);
    EXPECT_FALSE(isDone("a3"));
    // Looked up again because the announced change may have rebuilt the rows, and the old pointer
    // could then lead to a deleted item.
    box = homeItemWithLabel(rig.screen(), "Mark done: Task a3");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->property("checked").toBool());
    press(box);
    EXPECT_TRUE(isDone("a3"));
}

TEST(HomeScreenActions, ALaunchMakesTheRowsOnceItsFirstFrameIsShown) {
    HomeRig rig(2);
    ASSERT_NE(rig.page, nullptr);
    for (int n = 1; n <= 3; ++n)
        rig.testing.store->addActionItem(homeAction("a" + std::to_string(n), "me", "m1"));
    rig.announce(Model::MeetingStore::Topic::actionItems);
    // The launching flag is read by a screen as it is made, so the flag is set first and the
    // screen is then dropped and built anew. The rig's first screen was made without it.
    rig.bridge.setLaunching(true);
    rig.page->setProperty("shown", false);
    rig.sync();
    rig.page->setProperty("shown", true);
    rig.sync();
    // The section and its link show at once; no row yet, and no word that
    // there is none.
    QStringList texts = homeTexts(rig.child("scroller"));
    EXPECT_TRUE(texts.contains("My action items"));
    EXPECT_TRUE(texts.contains("All 3"));
    EXPECT_FALSE(texts.contains("Task a1"));
    EXPECT_FALSE(texts.contains("Nothing assigned to you."));
    // The rows must appear in the same screen once launching ends, with no rebuild and no new
    // change from the store.
    rig.bridge.setLaunching(false);
    rig.sync();
    texts = homeTexts(rig.child("scroller"));
    EXPECT_TRUE(texts.contains("Task a1"));
    EXPECT_TRUE(texts.contains("Task a3"));
    EXPECT_NE(homeItemWithLabel(rig.screen(), "Mark done: Task a2"), nullptr);
}

TEST(HomeScreenActions, UpcomingSwitchesAreTheScreensOwnAndStartAfreshWithIt) {
    HomeRig rig(2);
    ASSERT_NE(rig.page, nullptr);
    // Finds the switch afresh at each call, since it goes away together with the screen further
    // down.
    const auto toggle = [&rig] {
        return homeItemWithLabel(rig.screen(), "Record Sprint 14 Review when it starts");
    };
    ASSERT_NE(toggle(), nullptr);
    // The first state is read and not assumed, so the test holds whichever way the entry starts
    // out.
    const bool initial = toggle()->property("isOn").toBool();
    toggle()->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.sync();
    EXPECT_EQ(toggle()->property("isOn").toBool(), !initial);
    // The screen keeps the choice in a map keyed by the entry's title. It is lost with the screen,
    // which is what the rebuild below checks.
    EXPECT_EQ(rig.screen()->property("autoRecord").toMap().value("Sprint 14 Review").toBool(),
              !initial);
    // Nothing leaves the screen: a new screen starts from the entries again.
    rig.page->setProperty("shown", false);
    rig.sync();
    rig.page->setProperty("shown", true);
    rig.sync();
    ASSERT_NE(toggle(), nullptr);
    EXPECT_EQ(toggle()->property("isOn").toBool(), initial);
}

// The Upcoming card's time column grows with the text it holds, so a time
// reads whole at every UI scale.
TEST(HomeScreenLayout, UpcomingTimesReadWholeAtEveryUIScale) {
    for (const double scale : {0.8, 1.0, 1.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        DesignSystem::EnvironmentOverrides environment;
        environment.uiScale = scale;
        // A rig of its own for each scale, because the environment is handed over before the QML
        // is loaded.
        HomeRig rig(2, 1100, environment);
        ASSERT_NE(rig.page, nullptr);
        std::vector<QQuickItem*> times;
        // A std::function and not a plain lambda, since it has to call itself by name.
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->inherits("QQuickText") && item->property("text").toString() == "14:00")
                times.push_back(item);
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(rig.find("home.upcoming"));
        // Exactly one time must match, or the check below could look at another text. A shortened
        // Text keeps its full string in `text`, so the match works even when the time is cut, and
        // `truncated` is what tells.
        ASSERT_EQ(times.size(), 1u);
        EXPECT_FALSE(times.front()->property("truncated").toBool());
    }
}

// The rig adds no meetings of its own here; the store's sample content supplies them. The greeting
// and the day line come from the default clock of the options, so a change to that default or to
// the samples shows up in this test.
TEST(HomeScreenActions, TheDemoLibraryReadsAllNine) {
    AppModelTesting::Options options;
    options.sampleStore = true;
    HomeRig rig(options, 0, 1100, {});
    ASSERT_NE(rig.page, nullptr);
    QObject* home = rig.screen()->property("home").value<QObject*>();
    EXPECT_EQ(home->property("actionsLinkTitle").toString(), "All 9");
    EXPECT_EQ(home->property("greeting").toString(), "Good morning");
    EXPECT_EQ(home->property("dayLine").toString(),
              "Wednesday, 7 October \u00b7 2 meetings on your calendar");
}

// Checks the widths on both sides of 700, 960, 1280 and 1680. One rig is resized through them all,
// so the layout must also rearrange a screen that is already open, not just come out right when
// built.
TEST(HomeScreenLayout, RowsGridAndPaddingsAtTheWidthClassBorders) {
    struct Case {
        double width;
        bool upcoming;
        bool sideBySide;
        int columns;
        double padX;
    };
    // Nothing in this table changes at 700; its two rows guard against the layout switching there.
    // At 960 the Upcoming card joins the start card, at 1280 the recents share their row, and at
    // 1680 the grid goes from two columns to four.
    const std::vector<Case> cases = {
        {699, false, false, 1, 16}, {700, false, false, 1, 16}, {959, false, false, 1, 16},
        {960, true, false, 2, 20},  {1279, true, false, 2, 20}, {1280, true, true, 2, 24},
        {1679, true, true, 2, 24},  {1680, true, true, 4, 24},
    };
    HomeRig rig(3);
    ASSERT_NE(rig.page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        rig.setWidth(c.width);
        QQuickItem* start = rig.child("startCard");
        QQuickItem* upcoming = rig.find("home.upcoming");
        EXPECT_EQ(rig.shown(upcoming), c.upcoming);
        const double w = c.width - 2 * c.padX;
        EXPECT_DOUBLE_EQ(start->mapToItem(rig.screen(), QPointF()).x(), c.padX);
        if (c.upcoming) {
            // The two cards share the row 1.3 to 1 after a gap of 16, rounded down. At 960 the
            // padding of 20 leaves w = 920, so 904 is shared out: 510 for the start card and 393
            // for Upcoming. With the gap that is 919, one less than the row.
            EXPECT_DOUBLE_EQ(start->width(), std::floor((w - 16) * 1.3 / 2.3));
            EXPECT_DOUBLE_EQ(upcoming->width(), std::floor((w - 16) / 2.3));
        } else {
            EXPECT_DOUBLE_EQ(start->width(), w);
        }
        QQuickItem* grid = rig.child("grid");
        EXPECT_EQ(grid->property("columns").toInt(), c.columns);
        QQuickItem* first = rig.find("home.meeting.m1");
        QQuickItem* third = rig.find("home.meeting.m3");
        const QPointF a = first->mapToItem(rig.screen(), QPointF());
        const QPointF b = third->mapToItem(rig.screen(), QPointF());
        // m1 and m3 have the same top just when three cards fit on one row. With one or two
        // columns m3 wraps below.
        EXPECT_EQ(a.y() == b.y(), c.columns >= 3) << "three cards on one row only with 4 columns";
        const double recentsWidth = grid->width();
        if (c.sideBySide) {
            // Side by side, the recents take 1.45 parts of 2.45 after a gap of 22. At 1280, w is
            // 1232, and 1210 * 1.45 / 2.45 rounded down is 716.
            EXPECT_DOUBLE_EQ(recentsWidth, std::floor((w - 22) * 1.45 / 2.45));
        } else {
            EXPECT_DOUBLE_EQ(recentsWidth, w);
        }
    }
}

// What of `root`'s shown items reaches past `within`'s left or right edge,
// by name (its objectName, else its type) and how far.
void homeOverflowUnder(QQuickItem* root, QQuickItem* within, QStringList& out) {
    // Fully transparent items are passed over along with hidden ones, since neither they nor their
    // children can be seen.
    if (!root || !root->isVisible() || root->opacity() == 0) return;
    // `within` is the measure and is not checked against itself. An item without size draws no box
    // of its own, but its children are still visited below.
    if (root != within && root->width() > 0 && root->height() > 0) {
        const QRectF box = root->mapRectToItem(within, QRectF(0, 0, root->width(), root->height()));
        // The larger of the two sides, and positive when the item sticks out. In a card 388 wide,
        // an item from 380 to 392 gives max(-380, 4) = 4. Up to half a pixel is let through as
        // rounding.
        const double past = std::max(-box.left(), box.right() - within->width());
        if (past > 0.5) {
            const QString name = root->objectName().isEmpty()
                                     ? QString::fromUtf8(root->metaObject()->className())
                                     : root->objectName();
            const QString text = root->property("text").toString();
            out << QStringLiteral("%1 \"%2\" by %3").arg(name, text).arg(past);
        }
    }
    // A clipping item shows nothing of its children beyond itself.
    if (root != within && root->clip()) return;
    for (QQuickItem* child : root->childItems()) homeOverflowUnder(child, within, out);
}

// At the narrowest window the card's rows wrap or stack: the start row
// with its key and the models' state, the sources, the context.
TEST(HomeStartCard, NothingReachesPastTheCardAtTheNarrowestWidth) {
    // Each case fills the card in a different way: a long message about the models, the short
    // ready state, and the extra rows of a running recording with AI on.
    const struct {
        const char* name;
        Model::SpeechModelState models;
        bool live;
    } cases[] = {
        {"models missing", Model::SpeechModelState::unavailable("Speech models not installed"),
         false},
        {"ready", Model::SpeechModelState::ready(), false},
        {"recording, with the sources' note", Model::SpeechModelState::ready(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeRig rig(2, Model::sampleSize(Model::SizeClass::xs).width);
        ASSERT_NE(rig.page, nullptr);
        rig.testing.live->setSpeechModels(c.models);
        if (c.live) {
            rig.testing.live->setAIEnabled(true);
            rig.testing.live->start();
        }
        // Sized after the state is set, so the sync inside also settles the changes made above
        // before anything is measured.
        rig.setWidth(420);
        QQuickItem* card = rig.child("startCard");
        ASSERT_NE(card, nullptr);
        // The card itself must end inside the 420 pixels. The walk below compares its contents
        // with the card, so it could not notice a card that is too wide.
        EXPECT_LE(card->mapToItem(rig.screen(), QPointF(card->width(), 0)).x(), 420);
        QStringList past;
        homeOverflowUnder(card, card, past);
        EXPECT_TRUE(past.isEmpty()) << past.join(QStringLiteral("\n")).toStdString();
        // A live recording hides the readiness label, so it is expected in the two idle cases.
        if (!c.live) {
            EXPECT_TRUE(rig.shown(rig.startPart("readiness")));
        }
    }
}

// At the narrowest width of each column count the card's footer fits: the
// avatars keep their faces and a long status ends in an ellipsis where four
// columns leave it too little, whole in its tooltip.
TEST(HomeMeetingCard, TheFooterFitsTheCardAtTheNarrowestWidthOfEachColumnCount) {
    // The widest window has the narrowest cards. At 420 one column gets 388, at 1280 two columns
    // share 716, and at 1680 four columns share 952, at most 238 each. That is why the status is
    // cut in the last row.
    const struct {
        double width;
        int columns;
        bool cut;
    } cases[] = {
        {420, 1, false},
        {1280, 2, false},
        {1680, 4, true},
    };
    HomeRig rig(0);
    ASSERT_NE(rig.page, nullptr);
    for (const char* id : {"p2", "p3", "p4", "p5"}) {
        rig.testing.store->addPerson(Model::Person{id, std::string("P ") + id, "PP", "", 3});
    }
    const struct {
        const char* id;
        const char* status;
        Model::MeetingTone tone;
    } statuses[] = {
        {"m1", "Queued \u00b7 offline", Model::MeetingTone::queued},
        {"m2", "Generating summary", Model::MeetingTone::ready},
    };
    for (const auto& s : statuses) {
        // Six speakers fill the avatars up to their "+2", so both sides of the footer compete for
        // the width.
        Model::Meeting m = homeMeeting(s.id, 5000);
        m.speakerIDs = {"me", "p1", "p2", "p3", "p4", "p5"};
        m.status = s.status;
        m.tone = s.tone;
        rig.testing.store->addMeeting(m);
    }
    rig.announce(Model::MeetingStore::Topic::meetings);
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        rig.setWidth(c.width);
        // The widths are chosen for their column counts; if a border moves, the test stops here
        // and the results below are not misread.
        ASSERT_EQ(rig.child("grid")->property("columns").toInt(), c.columns);
        for (const auto& s : statuses) {
            SCOPED_TRACE(s.status);
            QQuickItem* card = rig.find(QStringLiteral("home.meeting.") + s.id);
            ASSERT_NE(card, nullptr);
            QStringList past;
            homeOverflowUnder(card, card, past);
            EXPECT_TRUE(past.isEmpty()) << past.join(QStringLiteral("\n")).toStdString();
            QQuickItem* status = card->property("status").value<QQuickItem*>();
            // Read in the label's own file, which imports the tooltip.
            QQmlContext* inside = qmlContext(status->childItems().constLast());
            // Attached properties such as `ToolTip.text` are resolved through the imports of a QML
            // context, so a plain property() call cannot read them. QQmlProperty is given the
            // label's inner context for that.
            const auto attached = [status, inside](const char* name) {
                return QQmlProperty(status, QLatin1String(name), inside).read();
            };
            EXPECT_EQ(status->property("truncated").toBool(), c.cut);
            EXPECT_TRUE(homeTexts(card).contains("+2")) << "the avatars give nothing up";
            // The accessible name stays whole even where the drawn text is cut.
            EXPECT_EQ(attached("Accessible.name").toString(), s.status);
            if (c.cut) {
                EXPECT_EQ(attached("ToolTip.text").toString(), s.status);
            }
        }
    }
}

TEST(HomeScreenKeyboard, TabReachesEveryControlAndReturnActs) {
    HomeRig rig(2);
    ASSERT_NE(rig.page, nullptr);
    rig.testing.store->addActionItem(homeAction("a1", "me", "m1"));
    rig.announce(Model::MeetingStore::Topic::actionItems);
    QQuickWindow* window = rig.harness.window();
    // The test asks that each of these is reached, not in which order. Stops outside the list are
    // allowed.
    const QStringList wanted = {"toolbar.search",
                                "home.startRecording",
                                "home.source.microphone",
                                "home.source.systemAudio",
                                "home.useAI",
                                "home.folder",
                                "home.askBar",
                                "home.meeting.m1",
                                "home.meeting.m2"};
    QStringList reached;
    int checkboxes = 0;
    // Sixty presses are an upper bound, more than one trip around the page needs; the loop does
    // not expect a certain count of stops.
    for (int press = 0; press < 60; ++press) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focus = window->activeFocusItem();
        // Focus may land on an inner item without a name, so the walk climbs the parents until it
        // meets a wanted name that has not been recorded yet.
        for (QQuickItem* at = focus; at; at = at->parentItem()) {
            if (!at->objectName().isEmpty() && wanted.contains(at->objectName()) &&
                !reached.contains(at->objectName())) {
                reached << at->objectName();
                break;
            }
        }
        // The boxes of the action items are told by their label, as they are not in the list of
        // names.
        if (focus && focus->inherits("QQuickAbstractButton") &&
            focus->property("label").toString().startsWith("Mark done: ")) {
            ++checkboxes;
        }
    }
    for (const QString& name : wanted) EXPECT_TRUE(reached.contains(name)) << name.toStdString();
    EXPECT_GT(checkboxes, 0);

    rig.harness.window()->requestActivate();
    rig.find("home.askBar")->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    rig.sync();
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind, Model::Screen::Kind::ask);
}

// At the window's first size the later cards and the action items sit
// below the fold: each stop Tab reaches on the page, around and back to
// the top, is scrolled into view, and Page Down and Page Up that the
// focused item leaves move the page.
TEST(HomeScreenKeyboard, TheFocusedItemScrollsIntoViewAndPageKeysMoveThePage) {
    // Four meetings and five items make the page taller than the window, so Tab has to lead to
    // controls that start out of view.
    HomeRig rig(4);
    ASSERT_NE(rig.page, nullptr);
    for (int n = 1; n <= 5; ++n)
        rig.testing.store->addActionItem(homeAction("a" + std::to_string(n), "me", "m1"));
    rig.announce(Model::MeetingStore::Topic::actionItems);
    rig.setWidth(1100, 808);
    QQuickWindow* window = rig.harness.window();
    QQuickItem* scroller = rig.child("scroller");
    ASSERT_NE(scroller, nullptr);
    // The page must be more than 100 pixels taller than its viewport, or Page Down could not move
    // by the 100 asked for at the end.
    ASSERT_GT(scroller->property("contentHeight").toDouble(), scroller->height() + 100);
    const auto contentY = [scroller] { return scroller->property("contentY").toDouble(); };

    int belowTheFold = 0;
    for (int press = 0; press < 60; ++press) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focus = window->activeFocusItem();
        // Stops outside the page, and presses that leave no item focused, are not about scrolling
        // and are skipped.
        if (!focus || !scroller->isAncestorOf(focus)) continue;
        // Mapped into the scroller and not its content, so the scroll position is already counted
        // in: 0 to the scroller's height is what can be seen.
        const QRectF shown = focus->mapRectToItem(scroller, focus->boundingRect());
        EXPECT_GE(shown.top(), 0) << focus->objectName().toStdString() << " at press " << press;
        EXPECT_LE(shown.bottom(), scroller->height())
            << focus->objectName().toStdString() << " at press " << press;
        if (contentY() > 0) ++belowTheFold;
    }
    // Without this the loop could pass on a page that never had to scroll.
    EXPECT_GT(belowTheFold, 0);

    window->requestActivate();
    QQuickItem* askBar = rig.find("home.askBar");
    askBar->forceActiveFocus();
    // Lets any scrolling caused by the new focus finish first, so that it cannot undo the reset to
    // the top that follows.
    rig.sync();
    ASSERT_TRUE(askBar->hasActiveFocus());
    scroller->setProperty("contentY", 0);
    // The ask bar has focus and does not use this key, so the press has to travel on to the page.
    // Page Up must then bring it back to exactly 0.
    rig.harness.key(Qt::Key_PageDown);
    EXPECT_GE(contentY(), 100);
    rig.harness.key(Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(contentY(), 0);
}

// Writes one picture for each size class, colour scheme and form to a folder under the temp path,
// for looking at by eye. The test itself checks that the page loads and that the picture has the
// window's width.
TEST(HomeScreenRender, EverySizeClassLightAndDarkDemoAndEmpty) {
    const QString folder = QDir::tempPath() + "/orvo-home-screen";
    QDir().mkpath(folder);
    for (const Model::SizeClass sizeClass : Model::allSizeClasses) {
        const Model::LayoutSize size = Model::sampleSize(sizeClass);
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            for (const char* form : {"home", "home-empty", "home-live"}) {
                // "home" and "home-live" use the sample store. "home-empty" has no meetings and
                // shows the empty state.
                const bool demo = std::string_view(form) != "home-empty";
                SCOPED_TRACE(std::string(Model::label(sizeClass)) + " " + form);
                DesignSystem::EnvironmentOverrides environment;
                environment.colorScheme = scheme;
                AppModelTesting::Options options;
                options.sampleStore = demo;
                // The empty library offers the demo meetings.
                HomeRig rig(options, 0, size.width, environment, [demo](AppModelTesting& testing) {
                    if (!demo) hooksOf(*testing.model).loadSampleMeetings = [] {};
                });
                ASSERT_NE(rig.page, nullptr);
                if (std::string_view(form) == "home-live") {
                    // A recording with AI on: the sources' note and the template row.
                    rig.testing.live->setAIEnabled(true);
                    rig.testing.live->start();
                }
                // The constructor used the default height of 900; this sets the sample size's own
                // height, and its sync also settles the recording started above before the picture
                // is taken.
                rig.setWidth(size.width, size.height);
                const QImage image = rig.harness.grab();
                EXPECT_EQ(image.width(), static_cast<int>(size.width));
                image.save(folder +
                           QStringLiteral("/%1-%2-%3.png")
                               .arg(QString::fromUtf8(form))
                               .arg(QString::fromUtf8(Model::label(sizeClass).data()))
                               .arg(scheme == DesignSystem::ColorScheme::dark ? "dark" : "light"));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
