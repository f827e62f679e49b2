/*
 * Pins down which signals the bridge's areas give for a change and how often. The usual step is to
 * act on the model or an area and then call spies.take(), which returns the counts gathered since
 * the last take and empties them. Whole maps are compared in the main, so an unexpected signal
 * fails a test just as a missing one does. Changes the model works off later need the test
 * executor to run before the signals are taken. Further tests cover a released model, a call from
 * another thread and the account gate.
 */
#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;
using Signals = std::map<std::string, int>;

// The order matters: the bridge is built on the model and the spies on the bridge, and destruction
// runs the other way round.
struct BridgeRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
};

// A QML write: through the property system, as a binding's assignment goes.
struct Write {
    // The area is looked up by its objectName and the property by its declared name, so both
    // strings have to follow any rename.
    const char* area;
    const char* property;
    QVariant value;
    // The full set of signals for the write, including those of properties derived from the one
    // written.
    Signals expected;
};

// An unknown name gives null, which the caller asserts on before using the area.
QObject* areaNamed(AppBridge& bridge, const std::string& name) {
    for (BridgeArea* area : bridge.areas()) {
        if (area->objectName().toStdString() == name) return area;
    }
    return nullptr;
}

TEST(BridgeSignals, AQmlWriteNotifiesItsPropertyOnceAndAnEqualWriteNothing) {
    // Each value has to differ from what a new model holds, or the first write would be an equal
    // one and give no signal. Flags that start out true are therefore written as false, and
    // uiScale goes to 1.2 from 1.0. Enum values are wrapped with fromValue so that they arrive
    // with their own type, as the read-back compares them.
    const Write writes[] = {
        {"navigation", "liveSegment", 1, {{"navigation.liveSegmentChanged", 1}}},
        {"navigation",
         "actionView",
         QVariant::fromValue(AppEnums::ActionView::Board),
         {{"navigation.actionViewChanged", 1}}},
        {"navigation", "homeEmpty", true, {{"navigation.homeEmptyChanged", 1}}},
        {"navigation", "searchQuery", "budget", {{"navigation.searchQueryChanged", 1}}},
        {"navigation",
         "settingsTab",
         QVariant::fromValue(AppEnums::SettingsTab::Models),
         {{"navigation.settingsTabChanged", 1}}},
        {"navigation", "renamePopoverGroup", "t.l1", {{"navigation.renamePopoverGroupChanged", 1}}},
        {"navigation", "workspaceExpanded", false, {{"navigation.workspaceExpandedChanged", 1}}},
        {"navigation",
         "meetingsLayout",
         QVariant::fromValue(AppEnums::MeetingsLayout::Cards),
         {{"navigation.meetingsLayoutChanged", 1}}},
        {"layout",
         "sizeClass",
         QVariant::fromValue(AppEnums::SizeClass::XL),
         {{"layout.sizeClassChanged", 1}, {"layout.sidebarModeChanged", 1}}},
        {"layout",
         "sidebarOverlay",
         true,
         {{"layout.sidebarOverlayChanged", 1}, {"layout.sidebarModeChanged", 1}}},
        {"layout", "uiScale", 1.2, {{"layout.uiScaleChanged", 1}}},
        {"layout",
         "inspectorOpen",
         false,
         {{"layout.openInspectorsChanged", 1}, {"layout.inspectorOpenChanged", 1}}},
        {"toast", "undoSeconds", 5.0, {{"toast.undoSecondsChanged", 1}}},
        {"recording", "newMeetingsAIOn", true, {{"recording.newMeetingsAIOnChanged", 1}}},
        // The Ask scope decides the AI target on screen.
        {"ask",
         "allMeetings",
         true,
         {{"ask.allMeetingsChanged", 1}, {"aiAccess.enabledChanged", 1}}},
        {"ask", "folderID", "f1", {{"ask.folderIDChanged", 1}, {"aiAccess.enabledChanged", 1}}},
        {"ask", "meetingID", "m1", {{"ask.meetingIDChanged", 1}, {"aiAccess.enabledChanged", 1}}},
        {"settings",
         "keepSpeechModelsLoaded",
         false,
         {{"settings.keepSpeechModelsLoadedChanged", 1}}},
        {"settings", "echoCancellation", false, {{"settings.captureFrontEndChanged", 1}}},
        {"settings",
         "speakerEngine",
         QVariant::fromValue(AppEnums::SpeakerEngine::Hybrid),
         {{"settings.captureFrontEndChanged", 1}}},
        {"settings",
         "groupTranscriptParagraphs",
         false,
         {{"settings.groupTranscriptParagraphsChanged", 1}}},
        {"settings",
         "audioRetention",
         QVariant::fromValue(AppEnums::AudioRetention::Week),
         {{"settings.audioRetentionChanged", 1}}},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(std::string(write.area) + "." + write.property);
        // Every row gets a new rig, so no write can change the starting values of the next.
        BridgeRig rig;
        QObject* area = areaNamed(rig.bridge, write.area);
        ASSERT_NE(area, nullptr);
        // False here means that the property is not declared or does not take the value's type, so
        // a bad row stops the test before the signals are compared.
        ASSERT_TRUE(area->setProperty(write.property, write.value));
        EXPECT_EQ(rig.spies.take(), write.expected);
        EXPECT_EQ(area->property(write.property), write.value);
        // The same write once more. It still succeeds, but as the value is unchanged it should
        // give no signal.
        ASSERT_TRUE(area->setProperty(write.property, write.value));
        // Removing an inspector that is already closed is an edit in place,
        // which the model announces even so.
        if (std::string(write.property) != "inspectorOpen") {
            EXPECT_EQ(rig.spies.take(), Signals{});
        }
    }
}

TEST(BridgeSignals, QmlWritesRunTheModelsHooks) {
    BridgeRig rig;
    std::vector<double> scales;
    std::vector<bool> expanded;
    hooksOf(*rig.testing).onUIScaleChange = [&](double scale) { scales.push_back(scale); };
    hooksOf(*rig.testing).onWorkspaceExpandedChange = [&](bool value) {
        expanded.push_back(value);
    };
    // Each write is made twice, and the lists below hold one entry each: an equal write does not
    // run the hook again. Code behind a hook can rely on being called for real changes only.
    rig.bridge.layout()->setProperty("uiScale", 1.1);
    rig.bridge.layout()->setProperty("uiScale", 1.1);
    rig.bridge.navigation()->setProperty("workspaceExpanded", false);
    rig.bridge.navigation()->setProperty("workspaceExpanded", false);
    EXPECT_EQ(scales, std::vector<double>({1.1}));
    EXPECT_EQ(expanded, std::vector<bool>({false}));
}

TEST(BridgeSignals, ModelChangesGiveOneSignalEachAndEqualAssignmentsNone) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    // Of these four lines only the first changes anything. The second assigns an equal string, the
    // third the scale already set, and the last merely reads.
    Staging::set(navigationOf(model).searchQuery, std::string("e-KYC"));
    Staging::set(navigationOf(model).searchQuery, std::string("e-KYC"));
    Staging::set(layoutOf(model).uiScale, 1.0);  // the value it has
    toastsOf(model).toast();
    EXPECT_EQ(rig.spies.take(), Signals({{"navigation.searchQueryChanged", 1}}));

    toastsOf(model).showToast("Saved");
    EXPECT_EQ(rig.spies.take(), Signals({{"toast.textChanged", 1}}));
    EXPECT_EQ(rig.bridge.toast()->text(), "Saved");
    EXPECT_TRUE(rig.bridge.toast()->shown());
    EXPECT_FALSE(rig.bridge.toast()->hasUndo());

    // With an action the toast also gets a countdown, so a second signal joins the text's. The
    // countdown lasts 8 seconds, the default for undoing.
    toastsOf(model).showToast("Moved", [] {});
    EXPECT_EQ(rig.spies.take(), Signals({{"toast.textChanged", 1}, {"toast.countdownChanged", 1}}));
    EXPECT_TRUE(rig.bridge.toast()->hasUndo());
    EXPECT_EQ(rig.bridge.toast()->countdown().seconds(), 8.0);

    // A reveal has no equality: every request is announced.
    layoutOf(model).revealTranscriptLine("l1");
    // The second request names the same line and still counts. The token goes up with each one,
    // here to 2, so a reader can tell a repeated request from an old one.
    layoutOf(model).revealTranscriptLine("l1");
    EXPECT_EQ(rig.spies.take(), Signals({{"layout.transcriptRevealChanged", 2}}));
    EXPECT_EQ(rig.bridge.layout()->transcriptReveal().token(), 2);
}

TEST(BridgeSignals, TheContextsItemsAreSignalledOnceTheModelSeesTheirChange) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    // AI is switched on first and its signals are thrown away, so the counts below belong to the
    // note alone.
    rig.testing.live->setAIEnabled(true);
    rig.testing.executor.runQueued();
    rig.spies.take();
    // An empty optional means that the note was accepted. The pending context moves at once, while
    // the items follow after the executor has run, so the two are taken separately.
    ASSERT_EQ(contextOf(model).addContextNote("Agenda", "budget"), std::nullopt);
    EXPECT_EQ(rig.spies.take(), Signals({{"context.pendingContextChanged", 1}}));
    rig.testing.executor.runQueued();
    // The panel's headline and describe flag follow the items.
    EXPECT_EQ(rig.spies.take(), Signals({{"context.itemsChanged", 1},
                                         {"context.headlineChanged", 1},
                                         {"context.canDescribeChanged", 1}}));
    EXPECT_EQ(rig.bridge.context()->itemCount(), 1);
}

TEST(BridgeSignals, TheConsentFlowIsSignalledByTheAIAccessArea) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    AIAccessArea& access = *rig.bridge.aiAccess();
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Planning";
    rig.testing.store->addMeeting(meeting);
    // The screen decides what requestChange() is about. On the detail screen of m1 it is that
    // meeting, whose title then appears in the request.
    Staging::set(navigationOf(model).screen,
                 Model::Screen::detail("m1", Model::DetailTab::summary));
    rig.spies.take();

    access.requestChange();
    EXPECT_EQ(rig.spies.take(),
              Signals({{"aiAccess.requestChanged", 1}, {"aiAccess.pickerMeetingsChanged", 1}}));
    EXPECT_TRUE(access.requestOpen());
    EXPECT_EQ(access.requestTitle(), "Planning");
    EXPECT_EQ(access.requestReason(), "");
    // The two equal updates count once and finishSlide() moves the progress from 0.97 to 1.0,
    // which makes two signals in all.
    access.updateSlide(0.97);
    access.updateSlide(0.97);
    access.finishSlide();
    EXPECT_EQ(rig.spies.take(), Signals({{"aiAccess.progressChanged", 2}}));
    EXPECT_EQ(access.progress(), 1.0);
    // A confirmation has to carry the id of the open request, so one meant for another request is
    // refused even with the slide complete.
    EXPECT_FALSE(access.confirm("another id"));
    EXPECT_FALSE(access.currentEnabled());

    // When the store cannot write, confirm() returns false and reports a problem, but the request
    // stays open. The same id is accepted once writing works again.
    rig.testing.store->failWrites = true;
    EXPECT_FALSE(access.confirm(access.requestID()));
    EXPECT_EQ(rig.spies.take(), Signals({{"aiAccess.problemChanged", 1}}));
    EXPECT_FALSE(access.problem().isEmpty());
    rig.testing.store->failWrites = false;
    EXPECT_TRUE(access.confirm(access.requestID()));
    EXPECT_FALSE(access.requestOpen());
    // Part of the effects come through the executor, so the signals are taken after it has run and
    // cover both the closing of the request and the changed flag.
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.spies.take(), Signals({{"aiAccess.requestChanged", 1},
                                         {"aiAccess.progressChanged", 1},
                                         {"aiAccess.problemChanged", 1},
                                         {"toast.textChanged", 1},
                                         {"aiAccess.enabledChanged", 1},
                                         {"aiAccess.pickerMeetingsChanged", 2},
                                         // follow the AI flags
                                         {"context.aiOnChanged", 1},
                                         {"context.canDescribeChanged", 1},
                                         // follows every write of the library's meeting data
                                         {"speakers.speakersChanged", 1}}));
    EXPECT_TRUE(access.currentEnabled());

    // The session's flag is the next recording's on other screens.
    Staging::set(navigationOf(model).screen, Model::Screen{Model::Screen::Kind::home});
    // Leaving the meeting changes the target, so the flag just switched on for m1 no longer counts
    // here.
    EXPECT_FALSE(access.currentEnabled());
    rig.spies.take();
    rig.testing.live->setAIEnabled(true);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.spies.take(), Signals({{"aiAccess.enabledChanged", 1},
                                         {"aiAccess.pickerMeetingsChanged", 1},
                                         {"context.aiOnChanged", 1},
                                         {"context.canDescribeChanged", 1}}));
    EXPECT_TRUE(access.currentEnabled());
    // The target is on at this point, so the request switches it off at once. Only switching on
    // goes through a request that has to be confirmed.
    access.requestChange();
    EXPECT_FALSE(rig.testing.live->aiEnabled());
    EXPECT_FALSE(access.requestOpen());
}

TEST(BridgeSignals, TheAIAccessAreaGivesTargetsByKindTheRequestAndThePickersMeetings) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    AIAccessArea& access = *rig.bridge.aiAccess();
    // Two meetings share folder f1 and the third has none, so a list narrowed to the folder can be
    // told from the full one.
    for (const auto& [id, folder] :
         {std::pair<const char*, const char*>{"m1", "f1"}, {"m2", "f1"}, {"m3", nullptr}}) {
        Model::Meeting meeting;
        meeting.id = id;
        meeting.title = std::string("Meeting ") + id;
        if (folder) meeting.folderID = folder;
        rig.testing.store->addMeeting(meeting);
    }
    using Kind = AIAccessArea::TargetKind;
    using Target = Model::AIAccessTarget;
    // One target in the two forms it has: kind and id as QML passes them, and the model's own
    // value they should turn into.
    struct Case {
        Kind kind;
        const char* id;
        Target target;
    };
    // For a scope the id chooses between two meanings: "f1" is that folder, and an empty id is all
    // meetings. The kinds that need no id also pass an empty one.
    const Case cases[] = {
        {Kind::Meeting, "m1", {Target::Meeting{"m1"}}},
        {Kind::Scope, "f1", {Target::Scope{Model::AskScope::folder("f1")}}},
        {Kind::Scope, "", {Target::Scope{Model::AskScope::allMeetings()}}},
        {Kind::NextRecording, "", {Target::NextRecording{}}},
        {Kind::Live, "", {Target::Live{}}},
        {Kind::NewMeetings, "", {Target::NewMeetings{}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AIAccessArea::target(static_cast<int>(c.kind), c.id), c.target) << c.id;
        // The enum's numbers have to match the order of the alternatives in the model's target.
        // Reordering either without the other breaks this line.
        EXPECT_EQ(static_cast<int>(c.target.kind.index()), static_cast<int>(c.kind));
    }

    EXPECT_TRUE(access.request().id().isEmpty());
    // A scope is not a single meeting, so the request asks for one and the picker offers the two
    // meetings of f1, leaving out m3.
    access.requestChangeFor(static_cast<int>(Kind::Scope), "f1");
    EXPECT_EQ(access.request().targetKind(), static_cast<int>(Kind::Scope));
    EXPECT_EQ(access.request().targetID(), "f1");
    EXPECT_EQ(access.request().title(), "Choose a meeting");
    const QList<AIAccessMeetingFace> rows = access.pickerMeetings();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].id, "m2");
    EXPECT_EQ(rows[1].title, "Meeting m2");

    // Flags are read by calling enabled(), which a QML binding cannot watch by itself, so a
    // revision goes with it. One changed flag raises it by exactly one.
    const int revision = access.revision();
    rig.testing.store->setAIEnabled(true, "m2");
    rig.testing.executor.runQueued();
    EXPECT_EQ(access.revision(), revision + 1);
    EXPECT_TRUE(access.enabled(static_cast<int>(Kind::Meeting), "m2"));
    // One meeting being on does not switch on the folder it lies in.
    EXPECT_FALSE(access.enabled(static_cast<int>(Kind::Scope), "f1"));
    // m2 is on, so asking for a change switches it off directly. The target is now a meeting and
    // not a scope, so the picker has no rows.
    access.requestChangeFor(static_cast<int>(Kind::Meeting), "m2");
    EXPECT_FALSE(rig.testing.store->isAIAllowed("m2"));
    EXPECT_TRUE(access.pickerMeetings().isEmpty());

    Staging::set(navigationOf(model).screen,
                 Model::Screen::detail("m3", Model::DetailTab::summary));
    EXPECT_EQ(access.currentKind(), static_cast<int>(Kind::Meeting));
    EXPECT_EQ(access.currentID(), "m3");
}

TEST(BridgeSignals, TheBridgeSignalsWhatTheModelAnnouncedAndNothingElse) {
    BridgeRig rig;
    // The counter watches the model itself, so what the model announces can be set beside what the
    // bridge passes on.
    Model::ContractKit::ChangeCounter<AppModel> announced(*rig.testing.model);
    AppModel& model = *rig.testing;
    navigationOf(model).go(Model::Screen{Model::Screen::Kind::ask});
    // Announced: backStack (an edit in place) and screen; the forward list
    // and the overlay were already empty and off.
    EXPECT_EQ(announced.total(), 2u);
    // Two announcements become five signals, because the inspector, the transcript's scrolling and
    // the AI access also depend on the screen.
    EXPECT_EQ(rig.spies.take(), Signals({{"navigation.screenChanged", 1},
                                         {"navigation.backStackChanged", 1},
                                         {"layout.inspectorOpenChanged", 1},
                                         {"layout.canScrollTranscriptChanged", 1},
                                         {"aiAccess.enabledChanged", 1}}));
    // Going to the screen already shown is not a step: nothing is added to the history and nothing
    // is signalled.
    navigationOf(model).go(Model::Screen{Model::Screen::Kind::ask});
    EXPECT_EQ(rig.spies.take(), Signals{});
}

TEST(BridgeSignals, InvokablesReachTheModel) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    NavigationArea& navigation = *rig.bridge.navigation();
    LayoutArea& layout = *rig.bridge.layout();

    navigation.go(AppEnums::Screen::Meetings);
    EXPECT_EQ(navigationOf(model).screen.get(), Model::Screen{Model::Screen::Kind::meetings});
    navigation.openMeeting("m1", AppEnums::DetailTab::Transcript);
    EXPECT_EQ(navigationOf(model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::transcript));
    EXPECT_EQ(navigation.currentMeetingID(), "m1");
    EXPECT_TRUE(layout.canScrollTranscript());
    navigation.back();
    EXPECT_EQ(navigationOf(model).screen.get(), Model::Screen{Model::Screen::Kind::meetings});
    EXPECT_TRUE(navigation.canGoForward());
    // Going forward brings back the whole screen, its tab included, not just the kind of screen.
    navigation.forward();
    EXPECT_EQ(navigation.screen().kind(), AppEnums::Screen::Detail);
    EXPECT_EQ(navigation.screen().tab(), AppEnums::DetailTab::Transcript);
    // One call makes two changes, the screen and the tab, and both are checked in the model.
    navigation.openSettingsTab(AppEnums::SettingsTab::Models);
    EXPECT_EQ(navigationOf(model).screen.get().kind, Model::Screen::Kind::settings);
    EXPECT_EQ(navigationOf(model).settingsTab.get(), Model::SettingsTab::models);
    navigation.openSheet(AppEnums::Sheet::Palette);
    EXPECT_EQ(navigation.sheet().kind(), AppEnums::Sheet::Palette);
    navigation.closeSheet();
    EXPECT_FALSE(navigation.sheetOpen());

    // The width class m shows the rail; the toggle takes the window's class.
    EXPECT_EQ(layout.sidebarMode(), AppEnums::SidebarMode::Rail);
    layout.toggleSidebar();
    // The toggle starts from what is on show, a rail, and stores the opposite as an override
    // instead of changing the size class.
    EXPECT_EQ(layoutOf(model).sidebarOverride.get(), Model::SidebarMode::full);
    EXPECT_EQ(layout.sidebarMode(), AppEnums::SidebarMode::Full);
    layout.adjustUIScale(0.1);
    EXPECT_DOUBLE_EQ(layoutOf(model).uiScale.get(), 1.1);
    EXPECT_EQ(layout.uiScalePercent(), 110);
    // The request for 500 is cut to the panel's limit, 320 in this size class. Widths are kept per
    // panel and size class, which gives the key "sidebar.M" below.
    layout.setPanelWidth(AppEnums::Panel::Sidebar, 500, false);
    EXPECT_EQ(layout.panelWidth(AppEnums::Panel::Sidebar), 320);
    EXPECT_EQ(layout.panelWidths().value("sidebar.M").toDouble(), 320);

    // The undo action leaves its mark in homeEmpty, so the checks below can tell a toast that was
    // undone from one that merely closed.
    toastsOf(model).showToast("Deleted",
                              [&model] { Staging::set(navigationOf(model).homeEmpty, true); });
    rig.bridge.toast()->dismissToast(true);
    EXPECT_FALSE(toastsOf(model).toast().has_value());
    EXPECT_TRUE(navigationOf(model).homeEmpty.get());
}

TEST(BridgeSignals, AfterTheModelIsReleasedReadsGiveDefaultsAndCallsDoNothing) {
    BridgeRig rig;
    // This reference dangles once the model has been released, so nothing below that point may use
    // it.
    AppModel& model = *rig.testing;
    // Screen, scale, toast and search are all moved away from their defaults, so a default read
    // after the release cannot be a value that was simply left over.
    navigationOf(model).go(Model::Screen{Model::Screen::Kind::ask});
    Staging::set(layoutOf(model).uiScale, 1.2);
    toastsOf(model).showToast("Saved");
    Staging::set(navigationOf(model).searchQuery, std::string("q"));
    rig.spies.take();

    const std::weak_ptr<AppModel> weak = rig.testing.release();
    // The bridge must not keep the model alive. If it did, the reads below would reach the old
    // model and not the defaults.
    ASSERT_TRUE(weak.expired());
    // Every signal once, so bindings read the defaults.
    const Signals afterRelease = rig.spies.take();
    // The map has one entry per signal name, so a size equal to signalCount() means that every
    // signal the spies watch has fired. The loop then checks that none fired twice.
    EXPECT_EQ(afterRelease.size(), rig.spies.signalCount());
    for (const auto& [name, count] : afterRelease) EXPECT_EQ(count, 1) << name;

    NavigationArea& navigation = *rig.bridge.navigation();
    EXPECT_EQ(navigation.screen().kind(), AppEnums::Screen::Home);
    EXPECT_FALSE(navigation.canGoBack());
    EXPECT_EQ(navigation.searchQuery(), "");
    EXPECT_TRUE(navigation.workspaceExpanded());
    EXPECT_EQ(rig.bridge.layout()->uiScale(), 1.0);
    EXPECT_EQ(rig.bridge.layout()->sizeClass(), AppEnums::SizeClass::M);
    EXPECT_FALSE(rig.bridge.toast()->shown());
    EXPECT_EQ(rig.bridge.toast()->undoSeconds(), 8.0);

    navigation.go(AppEnums::Screen::Meetings);
    navigation.back();
    rig.bridge.layout()->toggleSidebar();
    rig.bridge.layout()->adjustUIScale(0.1);
    rig.bridge.toast()->dismissToast(true);
    // setProperty returns true because the property exists and takes the type, not because the
    // value was kept. The scale still reads 1.0 and no signal is given.
    EXPECT_TRUE(rig.bridge.layout()->setProperty("uiScale", 1.3));
    EXPECT_EQ(rig.spies.take(), Signals{});
    EXPECT_EQ(rig.bridge.layout()->uiScale(), 1.0);
}

// The suite's name ends in DeathTest so that GoogleTest runs it ahead of the others, before other
// tests may have started threads.
TEST(BridgeSignalsDeathTest, AnAreaUsedOffTheMainThreadStopsDebugBuilds) {
    BridgeRig rig;
    // In a debug build the call must end the process with this message. With NDEBUG the block
    // simply runs with no death expected, so the worker has to be joined for that case.
    EXPECT_DEBUG_DEATH(
        {
            std::thread worker([&rig] { rig.bridge.navigation()->go(AppEnums::Screen::Ask); });
            worker.join();
        },
        "off the main thread");
}

TEST(BridgeSignals, TheGateNotifiesOnlyWhenItsScreenChanges) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    EXPECT_EQ(rig.bridge.gate()->kind(), AppEnums::AccountGate::None);
    // Nobody is signed in yet, so requiring an account brings up the sign-in screen at once.
    Staging::set(serviceOf(model).requiresAccount, true);
    EXPECT_EQ(rig.spies.take(),
              Signals({{"account.requiresAccountChanged", 1}, {"gate.kindChanged", 1}}));
    EXPECT_EQ(rig.bridge.gate()->kind(), AppEnums::AccountGate::SignIn);

    // Signing in moves the screen once; the state's own steps are the account's.
    // The status card follows the account and the speech files as well, and
    // missing files bring the banner, never a screen.
    rig.testing.account->setAccountState(Model::AccountState::signingIn());
    // The gate gives no signal here, because its screen stays on SignIn while the sign-in is under
    // way.
    EXPECT_EQ(rig.spies.take(),
              Signals({{"account.stateChanged", 1}, {"statusCard.usageChanged", 1}}));
    // Two changes, one take: the models become required and then their files go missing. It needs
    // both for the banner to appear.
    Staging::set(modelSetupOf(model).modelsRequired, true);
    rig.testing.device->setSpeechFilesPresent(false);
    EXPECT_EQ(rig.spies.take(), Signals({{"gate.modelsRequiredChanged", 1},
                                         {"gate.missingModelsBannerChanged", 1},
                                         {"statusCard.deviceChanged", 1},
                                         {"statusCard.readinessChanged", 1}}));
    EXPECT_TRUE(rig.bridge.gate()->missingModelsBanner());
    rig.testing.account->setAccountState(Model::AccountState::signedIn("Ann", "a@example.com"));
    EXPECT_EQ(rig.spies.take(), Signals({{"account.stateChanged", 1},
                                         {"gate.kindChanged", 1},
                                         {"statusCard.usageChanged", 1}}));
    EXPECT_EQ(rig.bridge.gate()->kind(), AppEnums::AccountGate::None);

    // Progress within the setup is the setup's signal alone.
    Staging::set(modelSetupOf(model).modelSetup, Model::ModelSetup::downloading({0.5, {}, {}}));
    // An equal progress value gives no second signal, so the count below stays at one.
    Staging::set(modelSetupOf(model).modelSetup, Model::ModelSetup::downloading({0.5, {}, {}}));
    EXPECT_EQ(rig.spies.take(), Signals({{"gate.modelSetupChanged", 1}}));
    EXPECT_EQ(rig.bridge.gate()->setupStep(), AppEnums::ModelSetup::Downloading);
    EXPECT_TRUE(rig.bridge.gate()->setupRunning());

    // The files arriving take the banner away, as dismissing it does.
    rig.testing.device->setSpeechFilesPresent(true);
    EXPECT_EQ(rig.spies.take(), Signals({{"gate.missingModelsBannerChanged", 1},
                                         {"statusCard.deviceChanged", 1},
                                         {"statusCard.readinessChanged", 1}}));
    EXPECT_FALSE(rig.bridge.gate()->missingModelsBanner());
    // The files go missing again to bring the banner back, and those signals are dropped so that
    // dismissing it is counted alone.
    rig.testing.device->setSpeechFilesPresent(false);
    rig.spies.take();
    // Dismissing hides the banner while the files are still missing, so the status card, which
    // follows the files, gives no signal.
    rig.bridge.gate()->dismissMissingModelsBanner();
    EXPECT_EQ(rig.spies.take(), Signals({{"gate.missingModelsBannerChanged", 1}}));
    EXPECT_FALSE(rig.bridge.gate()->missingModelsBanner());
}

// The screen a recording finished on keeps the gate away until the user
// leaves it; the gate says so each time it comes or goes.
TEST(BridgeSignals, TheGateWaitsWhileAMeetingJustRecordedIsShown) {
    BridgeRig rig;
    AppModel& model = *rig.testing;
    Model::Meeting meeting;
    meeting.id = "m1";
    rig.testing.store->addMeeting(meeting, {});
    // This puts the gate on SignIn before the first step, which is why finishing counts as a
    // change to None.
    Staging::set(serviceOf(model).requiresAccount, true);
    rig.spies.take();
    // Picks the gate's own signal out of everything fired since the last call, with 0 if it did
    // not fire. Calling it empties the spies, so it can be asked once per step.
    const auto gateChanges = [&rig] {
        const Signals fired = rig.spies.take();
        const auto found = fired.find("gate.kindChanged");
        return found == fired.end() ? 0 : found->second;
    };
    // The kind is what the gate shows after the step, and changes is how often it signalled during
    // it. Together they catch a gate that flickers and ends up right.
    struct Step {
        const char* name;
        std::function<void()> act;
        AppEnums::AccountGate kind;
        int changes;
    };
    // The steps build on one another and have to run in this order, since each begins from the
    // screen, sheet and gate the last one left.
    const std::vector<Step> steps{
        {"finishing",
         [&] { OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(model, true); },
         AppEnums::AccountGate::None, 1},
        {"landed on the meeting",
         [&] {
             // The finished meeting and its screen are set while finishing is still on. With
             // finishing switched off first, nothing would hold the gate back for a moment, and it
             // would signal twice where 0 changes are expected.
             AppModelTesting::setFinishedMeetingID(model, "m1");
             navigationOf(model).go(Model::Screen::detail("m1", Model::DetailTab::summary));
             OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(model, false);
         },
         AppEnums::AccountGate::None, 0},
        {"left it", [&] { navigationOf(model).go(Model::Screen{Model::Screen::Kind::meetings}); },
         AppEnums::AccountGate::SignIn, 1},
        {"the end-of-meeting sheet",
         [&] { Staging::set(navigationOf(model).sheet, Model::SheetKind::endOfMeeting(1)); },
         AppEnums::AccountGate::None, 1},
        {"the sheet closed", [&] { Staging::set(navigationOf(model).sheet, std::nullopt); },
         AppEnums::AccountGate::SignIn, 1},
    };
    // The gate is read before its signals are taken. SCOPED_TRACE adds the step's name to a
    // failure, as the steps share the same two checks.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(rig.bridge.gate()->kind(), step.kind);
        EXPECT_EQ(gateChanges(), step.changes);
    }
}

}  // namespace
}  // namespace OrvoUI::App
