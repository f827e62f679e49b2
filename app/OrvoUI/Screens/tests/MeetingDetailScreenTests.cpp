// The meeting detail screen on an offscreen window over the bridge and the
// kit's fakes: the handles every control carries, tabs and list rows with
// and without history, Regenerate, what each width class shows, the
// keyboard path, and the screen's scenes rendered at every class in light
// and dark.

#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/UnclaimedKeys.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/AIAccessRequest.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Screens/MeetingDetail/MeetingDetailModel.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

namespace Payload = DesignSystem::DragPayload;
using Model::DetailTab;
using Model::ContractKit::AppModelTesting;

// The screen as the root view's host would make it, following the model's
// screen, with the tab slots `tabs` gives.
QByteArray detailHost(const char* tabs) {
    // The tab slots land inside MeetingDetailScreen as plain property lines, so `tabs` must be
    // valid QML there. `meetingID` and `tab` are bindings on the bridge, so a test that navigates
    // moves the loaded screen along without loading it again, and a new host width reaches
    // WindowLayout.size the same way.
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: 1100; height: 800
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailScreen {
            objectName: "screen"
            anchors.fill: parent
            meetingID: AppBridge.navigation.screen.meetingID
            tab: AppBridge.navigation.screen.tab
            )") +
           tabs + R"(
        }
    })";
}

// A summary slot that shows what it was given, in a file of its own, as
// the screen loads its tabs.
QByteArray detailHostQml() {
    // The static is filled on the first call only, so the slot file is written once per process
    // and each later rig loads the same host text.
    static const QByteArray host = [] {
        const std::filesystem::path file =
            platform::testing::processFolder() / "detail-screen" / "SummarySlot.qml";
        // An output stream makes no folders, so the folder has to exist before the file is opened.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its URL is handed out. The required `detail` means the slot can
        // only be created by a loader that passes the screen's model in.
        std::ofstream(file) << R"(import QtQuick
import Orvo.Screens
Item {
    objectName: "summarySlot"
    required property MeetingDetailModel detail
    property string meetingID
    property bool inspectorVisible
}
)";
        const QString url = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
        return detailHost(("summaryTab: \"" + url + "\"").toUtf8().constData());
    }();
    return host;
}

Model::Meeting screenMeeting(std::string id, std::string title, std::optional<std::string> folder,
                             double startedAt) {
    return TestMeetings::ready(std::move(id), std::move(title), std::move(folder), startedAt);
}

// Work (f1) holds m1 (two tags, two speakers) and m3, Design (f2) m2, m4 is
// unfiled.
struct DetailScreenRig {
    // The first screen is an option of the model, so it is built in a lambda that runs before the
    // model exists. The bridge below is made from this model and must stay declared after it; the
    // harness comes last and so is torn down first, while the bridge its engine was given is still
    // alive.
    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", DetailTab::summary);
        return options;
    }()};
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* host = nullptr;

    // The order matters: the store is filled, then the environment and the bridge are put in
    // place, and only then is the screen loaded, so its first bindings already find the meetings.
    // A failed load leaves `host` null, which is why the tests assert on it before anything else.
    explicit DetailScreenRig(double width, DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addFolder(Model::MeetingFolder{"f1", "Work", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        testing.store->addPerson(Model::Person{"p1", "Ann Lee", "A", "", 1});
        testing.store->addPerson(Model::Person{"p2", "Bo Tran", "B", "", 2});
        Model::Meeting m1 = screenMeeting("m1", "Weekly sync", "f1", 400);
        m1.tags = {"alpha", "beta"};
        m1.speakerIDs = {"p1", "p2"};
        testing.store->addMeeting(m1);
        testing.store->addMeeting(screenMeeting("m2", "Review", "f2", 300));
        testing.store->addMeeting(screenMeeting("m3", "Kick-off", "f1", 200));
        testing.store->addMeeting(screenMeeting("m4", "Loose ends", std::nullopt, 100));
        // Motion is stilled unless the caller chose otherwise: an unset value becomes true, while
        // an explicit false is kept. Still motion lets a test read the end state after settle
        // instead of a frame halfway there.
        environment.staticMotion = environment.staticMotion.value_or(true);
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        host = harness.loadInline(detailHostQml());
        // setWidth writes to `host` without a check, so it must not run after a failed load.
        if (host) setWidth(width);
    }
    // A line in m1's transcript, so that there is something to summarize.
    void transcribe() {
        // Unlike the meetings the constructor adds, this line arrives when the screen is already
        // up. The change is therefore announced on the store and the harness settled, so that a
        // test can look at Regenerate right after the call.
        Model::TranscriptLine line;
        line.id = "l1";
        line.text = "We ship on Friday";
        testing.store->setTranscript("m1", {line});
        emit testing.store->changed(Model::MeetingStore::Topic::meetingData);
        harness.settle();
    }
    // Both sizes have to move together: the host's width picks the width class through
    // WindowLayout.size, and the window must be as wide for clicks and pictures to reach the right
    // edge. 800 is the host's fixed height. The grabbed picture is dropped.
    void setWidth(double width) {
        host->setProperty("width", width);
        harness.window()->resize(static_cast<int>(width), 800);
        harness.settle();
        harness.grab();
    }
    // The lookup is done anew at each call and gives null for a control that is not loaded. Tests
    // use that null to tell an absent column or button from one that is only hidden.
    QQuickItem* item(const QString& name) { return harness.findItem(name); }
    QQuickItem* screen() { return item("screen"); }
    const Model::Screen& shown() const { return navigationOf(*testing).screen.get(); }
};

TEST(MeetingDetailScreenQml, EveryControlCarriesItsHandleAndAPlaceholderHasNoWorkspaceChip) {
    // 1800 is wide enough for the meeting list column, which is not there at 600 or 1400, so the
    // list's rows and group headers can be checked together with the header and the tabs.
    DetailScreenRig rig(1800);
    ASSERT_NE(rig.host, nullptr);
    for (const char* name : {"detail.back",
                             "summary.toggleTranscript",
                             "detail.regenerate",
                             "detail.more",
                             "detail.star",
                             "detail.folder",
                             "meeting.aiAccess",
                             "detail.tab.summary",
                             "detail.tab.transcript",
                             "detail.tab.actions",
                             "detail.tab.chat",
                             "detail.tab.info",
                             "detail.list.meeting.m1",
                             "detail.list.meeting.m2",
                             "detail.list.meeting.m3",
                             "detail.list.meeting.m4",
                             "detail.list.group.f1",
                             "detail.list.group.f2",
                             "detail.list.group.unfiled",
                             "detail.title"}) {
        QQuickItem* found = rig.item(QString::fromLatin1(name));
        // Absence has to stop the test here, since the next lines read the item; a hidden or
        // nameless control only fails its own line and lets the loop go on to the other handles.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->isVisible()) << name;
        EXPECT_FALSE(Testing::accessibleName(found).isEmpty()) << name;
    }
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.back")), "Back");
    // The shortcut belongs to the help text alone, two spaces after the label. The accessible name
    // stays the bare word, so a screen reader does not read the keys out as part of the name.
    EXPECT_EQ(rig.item("detail.back")->property("help").toString(), "Back  Alt+Left");
    EXPECT_EQ(rig.item("detail.share")->property("help").toString(), "Share / Export  Ctrl+E");
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.star")), "Not starred");
    // The slot's file declares `meetingID` without a value, so finding "m1" in it shows that the
    // screen handed its own meeting on to the tab it loaded.
    QQuickItem* slot = rig.item("summarySlot");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->property("meetingID").toString(), "m1");
    EXPECT_EQ(rig.item("detail.list.title")->property("text").toString(), "Meetings");

    // The three editor controls are checked apart from the list above because they show only while
    // the title is edited. Escape closes the editor again, so the move to another meeting below
    // starts from a plain title.
    rig.harness.click(rig.item("detail.title"));
    for (const char* name : {"detail.title.field", "detail.title.save", "detail.title.cancel"}) {
        ASSERT_NE(rig.item(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_TRUE(rig.item(QString::fromLatin1(name))->isVisible()) << name;
    }
    rig.harness.key(Qt::Key_Escape);

    // No stored meeting has the id "gone", so the screen shows its placeholder. The workspace chip
    // is then not loaded at all, while the AI access control stays and the tab still receives the
    // unknown id as it is.
    navigationOf(*rig.testing).go(Model::Screen::detail("gone", DetailTab::summary));
    rig.harness.settle();
    EXPECT_EQ(rig.item("detail.folder"), nullptr);
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.title")), "Meeting not found");
    EXPECT_NE(rig.item("meeting.aiAccess"), nullptr);
    EXPECT_EQ(rig.item("summarySlot")->property("meetingID").toString(), "gone");
}

// The star reads as a toggle, checked while the stored meeting is starred:
// a click checks it through the store, another unchecks it.
TEST(MeetingDetailScreenQml, TheStarReadsCheckedWhileTheMeetingIsStarred) {
    DetailScreenRig rig(1800);
    ASSERT_NE(rig.host, nullptr);
    // Checks that every way of reading the star agrees: its role and state for assistive tools,
    // the control's own properties, and its spoken name. The item and its accessible interface are
    // fetched at each call, so no pointer is kept across a click.
    const auto expectStar = [&](bool starred, const char* when) {
        QQuickItem* star = rig.item("detail.star");
        ASSERT_NE(star, nullptr) << when;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(star);
        ASSERT_NE(access, nullptr) << when;
        // A checkable button: Qt names its role a check box.
        EXPECT_EQ(access->role(), QAccessible::CheckBox) << when;
        EXPECT_TRUE(star->property("checkable").toBool()) << when;
        EXPECT_EQ(access->state().checked, starred) << when;
        EXPECT_EQ(star->property("checked").toBool(), starred) << when;
        EXPECT_EQ(Testing::accessibleName(star), starred ? "Starred" : "Not starred") << when;
    };
    expectStar(false, "at first");
    // Nothing in the test writes the star itself: the click has to go through the store and come
    // back as the new state, so the settle is needed before the star is read again.
    rig.harness.click(rig.item("detail.star"));
    rig.harness.settle();
    expectStar(true, "starred");
    rig.harness.click(rig.item("detail.star"));
    rig.harness.settle();
    expectStar(false, "unstarred");
}

// The tabs given by file, as the route gives them.
const QByteArray detailFileTabsQml = detailHost(R"(
            summaryTab: "qrc:/Orvo/Screens/SummaryTab/DetailSummaryTab.qml"
            transcriptTab: "qrc:/Orvo/Screens/MeetingDetail/DetailTranscriptTab.qml"
            actionsTab: "qrc:/Orvo/Screens/MeetingDetail/DetailActionsTab.qml"
            chatTab: "qrc:/Orvo/Screens/MeetingDetail/DetailChatTab.qml"
            infoTab: "qrc:/Orvo/Screens/MeetingDetail/DetailInfoTab.qml")");

// The screen with its tabs given by file over the bridge, still: its model,
// or null when it did not load.
MeetingDetailModel* loadFileTabs(App::AppBridge& bridge, Testing::QmlHarness& harness) {
    // The environment and the bridge go in before the load because the host's first bindings
    // already read AppBridge. The returned model is for use while the harness lives, so callers
    // keep the harness in the same scope or, like PlayerKeysDesk, keep only whether it loaded.
    DesignSystem::EnvironmentOverrides environment;
    environment.staticMotion = true;
    harness.setEnvironment(environment);
    App::AppBridge::install(harness.engine(), bridge);
    if (!harness.loadInline(detailFileTabsQml)) return nullptr;
    harness.settle();
    return harness.findItem("screen")->property("detail").value<MeetingDetailModel*>();
}

TEST(MeetingDetailScreenQml, ATabGivenByFileShowsTheScreensPresenterAndStartsAfresh) {
    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", DetailTab::actions);
        return options;
    }()};
    // The meeting and its one action item are stored before the screen loads, and the executor is
    // drained so that no queued work is left over when the tabs first ask for their data.
    testing.store->addMeeting(screenMeeting("m1", "Weekly sync", std::nullopt, 400));
    Model::ActionItem item;
    item.id = "a1";
    item.task = "Send deck";
    item.meetingID = "m1";
    testing.store->addActionItem(item);
    testing.executor.drain();
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    auto* const detail = loadFileTabs(bridge, harness);
    ASSERT_NE(detail, nullptr);

    // Each tab, the name its content carries and the part of the screen's
    // model its view must present.
    struct TabCase {
        // `part` is the name of the property on the tab's view, which need not match the accessor
        // on the model: "playerModel" has to hold what detail->player() returns.
        DetailTab tab;
        const char* name;
        const char* part;
        QObject* presenter;
    };
    const TabCase cases[] = {
        {DetailTab::summary, "summary", "summary", detail->summary()},
        {DetailTab::actions, "actions", "actions", detail->actions()},
        {DetailTab::chat, "chat", "chat", detail->chat()},
        {DetailTab::info, "info", "info", detail->info()},
        {DetailTab::transcript, "transcript", "playerModel", detail->player()},
        {DetailTab::transcript, "transcript", "speakerEditing", detail->speakers()},
        {DetailTab::transcript, "transcript", "tabModel", detail->transcript()},
    };
    // Objects are compared by address, so a view that made a presenter of its own fails even if it
    // shows the same data. The transcript tab comes up three times in the table because its view
    // presents three separate parts of the model.
    for (const TabCase& c : cases) {
        navigationOf(*testing).setDetailTab(c.tab);
        harness.settle();
        QQuickItem* const slot =
            harness.findItem(QStringLiteral("detail.tabContent.") + QString::fromLatin1(c.name));
        ASSERT_NE(slot, nullptr) << c.name;
        auto* const view = slot->property("item").value<QObject*>();
        // The content's `item` is null while its tab is not the open one, so the tab has to be
        // chosen and the harness settled before it is read.
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->property("detail").value<QObject*>(), detail) << c.name;
        EXPECT_EQ(view->property(c.part).value<QObject*>(), c.presenter) << c.name;
    }
    EXPECT_EQ(detail->actions()->meetingID(), "m1");
    EXPECT_EQ(detail->actions()->count(), 1);

    // The presenter outlives the tab; a selection does not outlive its
    // showing, as when each showing made its own.
    navigationOf(*testing).setDetailTab(DetailTab::actions);
    // The same presenter is read before and after, so the count going from 1 to 0 can only mean
    // that leaving or showing the tab cleared the selection, not that a new object took its place.
    harness.settle();
    detail->actions()->toggleSelected("a1");
    EXPECT_EQ(detail->actions()->selectedCount(), 1);
    navigationOf(*testing).setDetailTab(DetailTab::info);
    harness.settle();
    navigationOf(*testing).setDetailTab(DetailTab::actions);
    harness.settle();
    EXPECT_EQ(detail->actions()->selectedCount(), 0);

    // Nor does the Summary tab's own state: the assistant opened in one
    // showing is closed in the next.
    navigationOf(*testing).setDetailTab(DetailTab::summary);
    harness.settle();
    // The pointer is held across three showings on purpose: `active` must follow the tab on this
    // one object, true while Summary shows, false on Info and true again, with the assistant
    // closed on return.
    DetailSummaryTabState* const summary = detail->summary()->tabState();
    EXPECT_TRUE(summary->active());
    summary->setAssistantExpanded(true);
    navigationOf(*testing).setDetailTab(DetailTab::info);
    harness.settle();
    EXPECT_FALSE(summary->active());
    navigationOf(*testing).setDetailTab(DetailTab::summary);
    harness.settle();
    EXPECT_FALSE(summary->assistantExpanded());
    EXPECT_TRUE(summary->active());
}

Model::TranscriptLine detailScreenLine(std::string id, std::string text) {
    // Each line made here has the same time and the same speaker, "p1". Lines that follow one
    // another in a meeting therefore join into one turn, so lines "a" and "b" give a single row.
    return Model::TranscriptLine{std::move(id), "00:00:05", "p1", Model::LineLanguage::en,
                                 std::move(text)};
}

// The transcript tab's presenter outlives the tab: each showing starts with
// the view state a new tab has and prepares its meeting's playback, as does
// another meeting handed to the tab while it shows; between showings it
// holds no rows.
TEST(MeetingDetailScreenQml, TheTranscriptTabStartsEachShowingAfreshAndPreparesItsMeeting) {
    AppModelTesting testing{[] {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", DetailTab::transcript);
        return options;
    }()};
    testing.store->addPerson(Model::Person{"p1", "Ann Lee", "A", "", 1});
    testing.store->addMeeting(screenMeeting("m1", "Weekly sync", std::nullopt, 400),
                              {detailScreenLine("a", "We ship on Friday."),
                               detailScreenLine("b", "Phase one is upload only.")});
    testing.store->addMeeting(screenMeeting("m2", "Review", std::nullopt, 300),
                              {detailScreenLine("c", "The review is on Monday.")});
    // Runs the work that storing the meetings may have queued before the screen loads, so that the
    // checks right after the load see only what showing the tab did.
    testing.executor.drain();
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    auto* const detail = loadFileTabs(bridge, harness);
    ASSERT_NE(detail, nullptr);
    DetailTranscriptTabModel* const transcript = detail->transcript();
    const auto prepared = [&] { return playbackOf(*testing).playbackMeetingID.get(); };
    EXPECT_EQ(prepared(), std::optional<std::string>("m1"));
    EXPECT_EQ(transcript->rows()->rowCount(), 1) << "one turn of one paragraph";

    // Three separate pieces of view state are changed, so that the next showing has something to
    // reset in each. The search text matters for the rows too: "Friday" occurs in line "a" and not
    // in "b".
    transcript->setEditing(true);
    transcript->setFindText("Friday");
    transcript->setPlayerSheet(true);
    navigationOf(*testing).setDetailTab(DetailTab::info);
    harness.settle();
    EXPECT_EQ(transcript->rows()->rowCount(), 0) << "no rows while the tab is away";
    // With playback left pointing at another meeting while the tab is away, finding "m1" later
    // proves that the new showing prepared it; without this line the old value would pass the
    // check by itself.
    Staging::set(playbackOf(*testing).playbackMeetingID, std::string("m2"));

    navigationOf(*testing).setDetailTab(DetailTab::transcript);
    harness.settle();
    EXPECT_FALSE(transcript->editing());
    EXPECT_EQ(transcript->findText(), "");
    EXPECT_FALSE(transcript->playerSheet());
    EXPECT_EQ(transcript->rows()->rowCount(), 1);
    // Line "b" does not contain "Friday", so finding it in row 0 beside "a" shows that the old
    // search no longer filters the rows.
    EXPECT_EQ(transcript->turnRow("b"), 0) << "every line found again";
    EXPECT_EQ(prepared(), std::optional<std::string>("m1")) << "prepared again";

    // Here the meeting changes while the tab stays open, so no new showing takes place: the tab
    // must take up the new meeting, its rows and its playback from the change of id alone.
    navigationOf(*testing).go(Model::Screen::detail("m2", DetailTab::transcript));
    harness.settle();
    EXPECT_EQ(transcript->meetingID(), "m2");
    EXPECT_EQ(prepared(), std::optional<std::string>("m2"));
    EXPECT_EQ(transcript->turnRow("c"), 0);
}

// The detail screen of meeting "m1", a line and a minute of audio the
// player can play, with the window's keys going to the app's commands as
// in the app: Space plays when no control takes it.
struct PlayerKeysDesk {
    // `testing` is set in the initializer list because the first tab has to be known when the
    // model is built. The members below it are then made from that model before this body fills
    // the store.
    explicit PlayerKeysDesk(DetailTab tab, const std::vector<Model::Person>& speakers = {})
        : testing([tab] {
              AppModelTesting::Options options;
              options.screen = Model::Screen::detail("m1", tab);
              return options;
          }()) {
        Model::Meeting meeting = screenMeeting("m1", "Weekly sync", std::nullopt, 400);
        // Each speaker is stored as a person and listed on the meeting before the meeting is
        // added, so the transcript tab can offer a filter segment such as
        // "detail.speakerFilter.p1".
        for (const Model::Person& person : speakers) {
            testing.store->addPerson(person);
            meeting.speakerIDs.push_back(person.id);
        }
        meeting.durationSeconds = 60;
        testing.store->addMeeting(meeting, {detailScreenLine("a", "We ship on Friday.")});
        testing.store->addAudio("m1", {1});
        Model::AudioFileInfo file;
        file.name = file.url = "a60.m4a";  // a minute of audio
        file.isAvailable = true;
        testing.store->setAudioFiles("m1", {file});
        testing.executor.drain();
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // failed load is kept as a flag for the test to assert on.
        loaded = loadFileTabs(bridge, harness) != nullptr;
        keys.setWindow(harness.window());
        keys.setCommands(&commands);
    }

    // Loading the audio runs in the background, then plays.
    void finishLoads() {
        // One pass may not be enough, since work that finishes in the background can queue more
        // for the next pass. The count is fixed at three, so a chain of loads that needs more
        // rounds would be seen unfinished.
        for (int round = 0; round < 3; ++round) {
            testing.executor.releaseBackground();
            testing.executor.runQueued();
            harness.settle();
        }
    }
    // Playing may only start once the audio is loaded, so the loads are run out after each press;
    // reading isPlaying straight after the key could catch the player still loading.
    void space() {
        harness.key(Qt::Key_Space);
        finishLoads();
    }

    // The declaration order is a rule here: the bridge and the commands are built from
    // `testing.model`, so it comes first. `keys` refers to the window and the commands, so it
    // comes after both and is destroyed before them.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    App::OrvoCommands commands{testing.model};
    Testing::QmlHarness harness;
    App::UnclaimedKeys keys;
    bool loaded = false;
};

// Space is the player's whenever no control took it: a segment clicked
// with the mouse (a tab, a speaker filter) leaves it to the player, as the
// window's key handler gets it, and so does a button clicked before it that
// the new tab hides; a segment that Tab focused takes it.
TEST(MeetingDetailScreenQml, AClickedSegmentLeavesSpaceToThePlayerAndAFocusedOneTakesIt) {
    struct Case {
        // Null when no other button is clicked first. The toggle named in the second case is shown
        // only on the Summary tab, so choosing Transcript hides it, and Space must not get stuck
        // on the hidden button.
        const char* clickedBefore;
        const char* segment;
        // Must not be the chosen segment when the focus part begins, or Space choosing it would
        // change nothing that the test could see.
        const char* focusedSegment;
    };
    const Case cases[] = {
        {nullptr, "detail.tab.transcript", "detail.tab.info"},
        {"summary.toggleTranscript", "detail.tab.transcript", "detail.tab.info"},
        {nullptr, "detail.speakerFilter.p1", "detail.speakerFilter.all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        // A new desk for each case keeps playback and focus from one case out of the next. It
        // opens on Summary, so that clicking the Transcript tab is a real change of tab.
        PlayerKeysDesk desk(DetailTab::summary, {Model::Person{"p1", "Ann Lee", "A", "", 1}});
        ASSERT_TRUE(desk.loaded);
        auto& testing = desk.testing;
        auto& harness = desk.harness;
        const auto finishLoads = [&] { desk.finishLoads(); };
        const auto space = [&] { desk.space(); };
        // The speaker filter lives on the transcript tab, so that tab is opened first in its case.
        // The string_view makes this a comparison of the text; two plain char pointers would be
        // compared by address.
        if (std::string_view(c.segment) != "detail.tab.transcript") {
            navigationOf(*testing).setDetailTab(DetailTab::transcript);
            harness.settle();
        }
        finishLoads();

        if (c.clickedBefore) {
            QQuickItem* const before = harness.findItem(QString::fromLatin1(c.clickedBefore));
            ASSERT_NE(before, nullptr);
            harness.click(before);
            // A click acts without taking the keys.
            EXPECT_FALSE(before->hasActiveFocus());
        }
        QQuickItem* const clicked = harness.findItem(QString::fromLatin1(c.segment));
        ASSERT_NE(clicked, nullptr);
        harness.click(clicked);
        EXPECT_FALSE(clicked->hasActiveFocus());
        EXPECT_EQ(navigationOf(*testing).screen.get().tab, DetailTab::transcript);
        // The first Space starts the player and the second stops it. The stopped player matters
        // for the next part, where a Space that slipped past the focused segment would be seen as
        // playing.
        space();
        EXPECT_TRUE(playerOf(*testing).isPlaying()) << "Space reached the player";
        space();
        EXPECT_FALSE(playerOf(*testing).isPlaying());

        QQuickItem* const focused = harness.findItem(QString::fromLatin1(c.focusedSegment));
        ASSERT_NE(focused, nullptr);
        // The reason is what counts: Qt Quick's controls show visual focus for Tab and not for a
        // plain focus call, so without it this would not stand for a segment reached with the
        // keys.
        focused->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasActiveFocus());
        const auto selected = [&] {
            // `Accessible.selected` is an attached property, which a plain property() call cannot
            // read. QQmlProperty needs the item's QML context to resolve the name Accessible.
            return QQmlProperty::read(focused, "Accessible.selected", qmlContext(focused)).toBool();
        };
        ASSERT_FALSE(selected());
        space();
        EXPECT_FALSE(playerOf(*testing).isPlaying()) << "the focused segment took Space";
        EXPECT_TRUE(selected()) << "and chose itself";

        // A click on another segment takes the keys from the one Tab reached:
        // its ring goes, and Space plays rather than choosing it again.
        QQuickItem* const again = harness.findItem(QString::fromLatin1(c.segment));
        ASSERT_NE(again, nullptr);
        // After Space the choice rests on the focused segment. This click moves it back, so
        // `selected` turns false and must stay so after the next Space, which would choose the
        // segment again if it still had the keys.
        harness.click(again);
        EXPECT_FALSE(focused->hasActiveFocus()) << "the click took the keys from it";
        space();
        EXPECT_TRUE(playerOf(*testing).isPlaying()) << "Space reached the player again";
        EXPECT_FALSE(selected());
    }
}

// A list row keeps the keys a click gives it (its arrows walk the list),
// and then says Space is not its own: Space plays rather than opening the
// row again. Reached from the keys, the row takes Space as a button does.
TEST(MeetingDetailScreenQml, ARowGivenTheKeysByAClickLeavesSpaceToThePlayer) {
    PlayerKeysDesk desk(DetailTab::transcript);
    ASSERT_TRUE(desk.loaded);
    auto& testing = desk.testing;
    auto& harness = desk.harness;
    QQmlComponent component(&harness.engine());
    // StrongFocus lets the row take the focus from a click as well as from Tab. `visualFocus` is
    // true only when the focus came from the keys, so `leavesSpaceToTheApp` is true after a click
    // and false after Tab. `opened` counts each activation, whatever caused it.
    component.setData(R"(
        import QtQuick
        import QtQuick.Templates as T
        T.AbstractButton {
            width: 80; height: 24
            focusPolicy: Qt.StrongFocus
            property int opened: 0
            readonly property bool leavesSpaceToTheApp: !visualFocus
            onClicked: opened++
        })",
                      QUrl(QStringLiteral("file:///orvo-test/Row.qml")));
    // create() leaves the item to its caller, and the parent item set below is only its place in
    // the scene, not its owner. Declared after the desk and the component, the row is destroyed
    // before both.
    std::unique_ptr<QQuickItem> row(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setParentItem(harness.window()->contentItem());
    // The row sits at the window's top left corner, over the loaded screen; the high z keeps it on
    // top, so the click lands on it and not on what lies beneath.
    row->setZ(100);
    harness.settle();
    const auto space = [&] { desk.space(); };

    harness.click(row.get());
    ASSERT_TRUE(row->hasActiveFocus());
    EXPECT_EQ(row->property("opened").toInt(), 1);
    space();
    EXPECT_TRUE(playerOf(*testing).isPlaying()) << "Space reached the player";
    EXPECT_EQ(row->property("opened").toInt(), 1) << "and did not open the row again";

    // The focus is moved off the row first, so that the next call gives it anew with Tab as its
    // reason. Had the row kept it, it would still count as focused by the click.
    harness.findItem("screen")->forceActiveFocus();
    ASSERT_FALSE(row->hasActiveFocus());
    row->forceActiveFocus(Qt::TabFocusReason);
    // The player is still running from the first Space, so one that reached it would stop it.
    // Still playing, together with `opened` going from 1 to 2, shows that the row alone took the
    // key.
    space();
    EXPECT_TRUE(playerOf(*testing).isPlaying()) << "the row reached by Tab took Space";
    EXPECT_EQ(row->property("opened").toInt(), 2);
}

TEST(MeetingDetailScreenQml, ATabIsChosenWithoutHistoryAndAListRowThroughIt) {
    DetailScreenRig rig(1800);
    ASSERT_NE(rig.host, nullptr);
    rig.harness.click(rig.item("detail.tab.actions"));
    // A tab change rewrites the current screen in place, so the back stack stays empty. That is
    // why the entry pushed by the row click further down holds m1 on Actions and not on Summary,
    // where the screen began.
    EXPECT_EQ(rig.shown(), Model::Screen::detail("m1", DetailTab::actions));
    EXPECT_TRUE(navigationOf(*rig.testing).backStack().empty());
    EXPECT_EQ(rig.item("detail.tabContent.summary")->property("item").value<QObject*>(), nullptr)
        << "only the open tab is loaded";
    EXPECT_EQ(rig.item("detail.tabs")->property("selection").toInt(), 2);

    rig.harness.click(rig.item("detail.list.meeting.m2"));
    EXPECT_EQ(rig.shown(), Model::Screen::detail("m2", DetailTab::actions)) << "the tab stays";
    ASSERT_EQ(navigationOf(*rig.testing).backStack().size(), 1u);
    EXPECT_EQ(navigationOf(*rig.testing).backStack().back(),
              Model::Screen::detail("m1", DetailTab::actions));

    // The screen's Back goes to the meetings list as a new step; it does not pop the history. The
    // stack therefore grows from one entry to two, m1 and then m2, and both can still be returned
    // to.
    rig.harness.click(rig.item("detail.back"));
    EXPECT_EQ(rig.shown().kind, Model::Screen::Kind::meetings);
    EXPECT_EQ(navigationOf(*rig.testing).backStack().size(), 2u);
}

TEST(MeetingDetailScreenQml, RegenerateWaitsForARunningJobAndAsksForAIFirst) {
    DetailScreenRig rig(1100);
    ASSERT_NE(rig.host, nullptr);
    // Without a transcript Regenerate is disabled whatever the job's state, so the line has to be
    // there before the job alone can decide it.
    rig.transcribe();
    QQuickItem* regenerate = rig.item("detail.regenerate");
    EXPECT_TRUE(regenerate->isEnabled());
    Staging::set(summariesOf(*rig.testing).summaryJobs, {{"m1", Model::AIJobStatus::generating()}});
    rig.harness.settle();
    EXPECT_FALSE(regenerate->isEnabled());
    // A failed job counts as finished: only one that is still generating holds the button back, so
    // the user can try again after an error.
    Staging::set(summariesOf(*rig.testing).summaryJobs,
                 {{"m1", Model::AIJobStatus::failed(Model::AIServiceError::signInRequired())}});
    rig.harness.settle();
    EXPECT_TRUE(regenerate->isEnabled());

    // Starting from Info shows that the click also brings the Summary tab back. AI has not been
    // allowed here, so the click leaves a request for access and no request to generate; both are
    // checked, as either alone could hide the other.
    navigationOf(*rig.testing).setDetailTab(DetailTab::info);
    rig.harness.settle();
    rig.harness.click(regenerate);
    EXPECT_EQ(rig.shown(), Model::Screen::detail("m1", DetailTab::summary));
    EXPECT_FALSE(summariesOf(*rig.testing).summaryGenerationRequest.get().has_value());
    EXPECT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
}

// With no transcript there is nothing to send: Regenerate is greyed, and
// both the pointer resting on it and assistive tools learn why.
TEST(MeetingDetailScreenQml, AGreyedRegenerateSaysWhy) {
    DetailScreenRig rig(1100);
    ASSERT_NE(rig.host, nullptr);
    QQuickItem* regenerate = rig.item("detail.regenerate");
    ASSERT_TRUE(regenerate);
    EXPECT_FALSE(regenerate->isEnabled());
    EXPECT_EQ(Testing::accessibleDescription(regenerate),
              QStringLiteral("There\u2019s no transcript to summarize yet."));
    // The button's centre in scene coordinates, which for the window's content are also the window
    // coordinates that mouseMove takes.
    const QPoint over =
        regenerate->mapToScene(QPointF(regenerate->width() / 2, regenerate->height() / 2))
            .toPoint();
    // From elsewhere: the pointer may rest where an earlier window left it.
    QTest::mouseMove(rig.harness.window(), over + QPoint(0, 200));
    rig.harness.settle();
    QTest::mouseMove(rig.harness.window(), over);
    rig.harness.settle();
    // `pointed` has to turn true although the button is disabled at this point, since the pointer
    // resting on it is what brings up the reason. Moving 200 pixels down must clear it again.
    EXPECT_TRUE(regenerate->property("pointed").toBool());
    QTest::mouseMove(rig.harness.window(), over + QPoint(0, 200));
    rig.harness.settle();
    EXPECT_FALSE(regenerate->property("pointed").toBool());

    rig.transcribe();
    EXPECT_TRUE(regenerate->isEnabled());
    // The description gives the reason for being disabled and nothing else, so it has to go once a
    // transcript exists, or assistive tools would go on reading out an obstacle that is no longer
    // there.
    EXPECT_EQ(Testing::accessibleDescription(regenerate), QString());
}

TEST(MeetingDetailScreenQml, EachWidthClassShowsItsButtonsColumnsAndInspector) {
    // One rig is resized through 600, 1400 and 1800, so the later checks also cover moving from
    // one class to the next with the state of the last still set.
    DetailScreenRig rig(600);
    ASSERT_NE(rig.host, nullptr);
    for (const char* name :
         {"detail.ask", "detail.regenerate", "detail.share", "summary.toggleTranscript"}) {
        EXPECT_FALSE(rig.item(QString::fromLatin1(name))->property("showsTitle").toBool())
            << name << " shows its icon only in xs";
    }
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.regenerate")), "Regenerate");
    EXPECT_EQ(rig.item("detail.list"), nullptr);
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.tab.actions")), "Actions");
    // There is no room for a transcript beside the summary at 600, so the button opens the
    // Transcript tab instead. The stored setting for the column beside the summary must stay
    // false, or it would open on its own once the window grew.
    rig.harness.click(rig.item("summary.toggleTranscript"));
    EXPECT_EQ(rig.shown(), Model::Screen::detail("m1", DetailTab::transcript));
    EXPECT_FALSE(layoutOf(*rig.testing).summaryTranscriptVisible.get());
    EXPECT_FALSE(rig.item("summary.toggleTranscript")->isVisible()) << "summary tab only";

    navigationOf(*rig.testing).setDetailTab(DetailTab::actions);
    rig.setWidth(1400);
    QQuickItem* split = rig.item("detail.split");
    ASSERT_TRUE(split->isVisible()) << "l";
    EXPECT_TRUE(split->property("showsTitle").toBool());
    EXPECT_EQ(rig.item("detail.inspector"), nullptr);
    // The click sets `splitDetail`, which belongs to the model and not to the width. The inspector
    // it opens therefore survives the change to 1800, where the button itself is gone, and only
    // grows from 360 to 420.
    rig.harness.click(split);
    EXPECT_TRUE(navigationOf(*rig.testing).splitDetail.get());
    rig.harness.settle();
    ASSERT_NE(rig.item("detail.inspector"), nullptr);
    EXPECT_EQ(rig.item("detail.inspector")->width(), 360);
    EXPECT_EQ(rig.item("detail.list"), nullptr);

    rig.setWidth(1800);
    EXPECT_FALSE(split->isVisible()) << "l only";
    ASSERT_NE(rig.item("detail.list"), nullptr);
    EXPECT_EQ(rig.item("detail.list")->width(), 260);
    EXPECT_EQ(rig.item("detail.inspector")->width(), 420);
    EXPECT_EQ(Testing::accessibleName(rig.item("detail.tab.actions")), "Action Items");
    // The split setting is still on here; the Transcript tab alone makes the inspector go away.
    rig.harness.click(rig.item("detail.tab.transcript"));
    EXPECT_EQ(rig.item("detail.inspector"), nullptr) << "never beside it";
}

// Beside the tabs the facts keep one line; the ones it cuts (the workspace,
// AI access, the tags) stay in reach from the button at its end: the keys
// reach it, ringed though it draws no frame, and it opens every fact in a
// popover the keys go through.
TEST(MeetingDetailScreenQml, TheFactsTheRowBesideTheTabsCutsAreInItsPopover) {
    for (const double width : {760.0, 1000.0}) {
        SCOPED_TRACE(width);
        DetailScreenRig rig(width);
        ASSERT_NE(rig.host, nullptr);
        QQuickItem* more = rig.item("detail.facts.more");
        ASSERT_NE(more, nullptr);
        ASSERT_TRUE(more->isVisible() && more->isEnabled());
        EXPECT_EQ(Testing::accessibleName(more), "Meeting details");
        // The cut facts are out of the keys: the tab chain meets the button,
        // not a control no one sees.
        std::set<QString> reached;
        // The walk ends as soon as the button has the focus. The limit of 30 keeps a button that
        // Tab never reaches from hanging the test, and the assertion after the loop reports that
        // case.
        for (int step = 0; step < 30 && !more->hasActiveFocus(); ++step) {
            rig.harness.key(Qt::Key_Tab);
            if (QQuickItem* focused = rig.harness.window()->activeFocusItem())
                reached.insert(focused->objectName());
        }
        ASSERT_TRUE(more->hasActiveFocus());
        EXPECT_TRUE(Testing::showsFocusRing(more));
        // The check depends on what was cut: at a width where the chip still fits it stays enabled
        // and may take the focus, but a disabled chip must not have been met on the way to the
        // button.
        if (QQuickItem* chip = rig.item("detail.folder"); chip && !chip->isEnabled()) {
            EXPECT_FALSE(reached.contains("detail.folder"));
        }

        rig.harness.key(Qt::Key_Return);
        auto* popup = more->property("popup").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->property("visible").toBool());
        auto* card = popup->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(card, nullptr);
        // The popover's items carry the same names as those in the row, so a lookup through the
        // whole window could return the row's cut copy. Walking down from the card alone makes
        // sure that what is checked is inside the popover.
        std::map<QString, QQuickItem*> inCard;
        std::vector<QQuickItem*> items{card};
        while (!items.empty()) {
            QQuickItem* at = items.back();
            items.pop_back();
            if (!at->objectName().isEmpty()) inCard[at->objectName()] = at;
            for (QQuickItem* child : at->childItems()) items.push_back(child);
        }
        for (const char* name : {"detail.facts.all", "detail.folder", "meeting.aiAccess"}) {
            ASSERT_TRUE(inCard.contains(QString::fromLatin1(name))) << name;
            QQuickItem* found = inCard[QString::fromLatin1(name)];
            EXPECT_TRUE(found->isVisible() && found->isEnabled()) << name;
        }
        // The tags are told by their text, which begins with '#'. An item with no `text` property
        // yields an empty string and is passed over, hidden copies are left out, and the set folds
        // repeats, so exactly m1's two tags remain.
        std::set<QString> tags;
        items = {card};
        while (!items.empty()) {
            QQuickItem* at = items.back();
            items.pop_back();
            const QString text = at->property("text").toString();
            if (text.startsWith('#') && at->isVisible()) tags.insert(text);
            for (QQuickItem* child : at->childItems()) items.push_back(child);
        }
        EXPECT_EQ(tags, (std::set<QString>{"#alpha", "#beta"}));
        std::set<QString> reachedInCard;
        // Focus is now inside the popover, so these steps walk its own controls; the names are
        // gathered in a set of their own, since `reached` holds those from the row.
        for (int step = 0; step < 8; ++step) {
            rig.harness.key(Qt::Key_Tab);
            if (QQuickItem* focused = rig.harness.window()->activeFocusItem())
                reachedInCard.insert(focused->objectName());
        }
        EXPECT_TRUE(reachedInCard.contains("detail.folder"));
        EXPECT_TRUE(reachedInCard.contains("meeting.aiAccess"));
        rig.harness.key(Qt::Key_Escape);
        EXPECT_FALSE(popup->property("visible").toBool());
    }
}

// The date and the length at the head of the facts are read out as what
// they show, on a wide header and on one that keeps its facts to one line.
TEST(MeetingDetailScreenQml, TheDateAndLengthAreReadAsTheyShow) {
    for (const double width : {1800.0, 1000.0}) {
        SCOPED_TRACE(width);
        DetailScreenRig rig(width);
        ASSERT_NE(rig.host, nullptr);
        auto* detail = rig.screen()->property("detail").value<MeetingDetailModel*>();
        ASSERT_NE(detail, nullptr);
        // An empty text has to be ruled out first: a static item with no name would be heard as an
        // empty string, and the search below would then match it and pass.
        ASSERT_FALSE(detail->whenText().isEmpty());
        ASSERT_FALSE(detail->durationText().isEmpty());
        QStringList heard;
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window())) {
            if (at->role() == QAccessible::StaticText) heard << at->text(QAccessible::Name);
        }
        EXPECT_TRUE(heard.contains(detail->whenText())) << heard.join(" | ").toStdString();
        EXPECT_TRUE(heard.contains(detail->durationText())) << heard.join(" | ").toStdString();
    }
}

TEST(MeetingDetailScreenQml, TabReachesEveryControlAndTheKeysRenameInPlace) {
    DetailScreenRig rig(1800);
    ASSERT_NE(rig.host, nullptr);
    // Tab passes over disabled controls, so without a transcript the chain would miss
    // "detail.regenerate".
    rig.transcribe();
    std::set<QString> reached;
    // Sixty steps leave room to go round the chain more than once if it is short; names are kept
    // in a set, so repeats do no harm and the order is not checked.
    for (int step = 0; step < 60; ++step) {
        rig.harness.key(Qt::Key_Tab);
        if (QQuickItem* focused = rig.harness.window()->activeFocusItem())
            reached.insert(focused->objectName());
    }
    for (const char* name :
         {"detail.back", "detail.ask", "summary.toggleTranscript", "detail.regenerate",
          "detail.share", "detail.more", "detail.title", "detail.star", "detail.folder",
          "meeting.aiAccess", "detail.tab.summary", "detail.tab.info", "detail.list.group.f1",
          "detail.list.meeting.m1", "detail.list.meeting.m4"}) {
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name;
    }

    rig.item("detail.title")->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    QQuickItem* field = rig.item("detail.title.field");
    ASSERT_TRUE(field->hasActiveFocus());
    // Selecting all first makes the typed text replace the old title, so what is stored is "Retro"
    // alone and not "Retro" joined to "Weekly sync".
    rig.harness.key(Qt::Key_A, Qt::ControlModifier);
    rig.harness.type("Retro");
    rig.harness.key(Qt::Key_Return);
    EXPECT_EQ(rig.testing.store->meeting("m1")->title, "Retro");
    EXPECT_FALSE(field->isVisible());

    rig.item("detail.title")->forceActiveFocus();
    // Key_Enter is the keypad's key and a different code from the Key_Return used above, so this
    // covers the second way into the editor. The typed "x" must be lost on Escape and leave the
    // stored title as it was.
    rig.harness.key(Qt::Key_Enter);
    ASSERT_TRUE(field->hasActiveFocus());
    rig.harness.type("x");
    rig.harness.key(Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(rig.testing.store->meeting("m1")->title, "Retro");
}

TEST(MeetingDetailScreenQml, RenamingStoresTheTrimmedTitleAndABlankOneKeepsTheEditorOpen) {
    struct Case {
        const char* what;
        // Text outside ASCII is told by its bytes: U+00A0 is one byte in Latin-1 and two in UTF-8,
        // so the two forms differ and the draft is set directly. For plain text such as "  Retro
        // " they are equal, and the keys type it.
        QString typed;
        std::string stored;
        // True for a title with nothing left after trimming: Save is disabled, Return does
        // nothing, and `stored` is then the title the meeting had before.
        bool staysOpen;
    };
    const Case cases[] = {
        {"trimmed", QStringLiteral("  Retro  "), "Retro", false},
        {"unchanged, padded", QStringLiteral(" Weekly sync "), "Weekly sync", false},
        {"blank", QStringLiteral("   "), "Weekly sync", true},
        {"blank in other spaces", QStringLiteral("\u00A0\u2003"), "Weekly sync", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailScreenRig rig(1100);
        ASSERT_NE(rig.host, nullptr);
        rig.item("detail.title")->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        QQuickItem* field = rig.item("detail.title.field");
        ASSERT_TRUE(field->hasActiveFocus());
        // Select all and Backspace leave the field empty, so that `typed` is the whole new title,
        // spaces at both ends included.
        rig.harness.key(Qt::Key_A, Qt::ControlModifier);
        rig.harness.key(Qt::Key_Backspace);
        // The keyboard types ASCII only; other text goes in as a paste would.
        if (c.typed.toLatin1() == c.typed.toUtf8())
            rig.harness.type(c.typed);
        else
            rig.screen()->property("titleEditor").value<QObject*>()->setProperty("draft", c.typed);
        rig.harness.settle();
        EXPECT_EQ(rig.item("detail.title.save")->isEnabled(), !c.staysOpen);
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_EQ(rig.testing.store->meeting("m1")->title, c.stored);
        EXPECT_EQ(field->isVisible(), c.staysOpen);
    }
}

TEST(MeetingDetailScreenQml, ARenameRequestOpensTheTitleOnceForEachAsking) {
    DetailScreenRig rig(1100);
    ASSERT_NE(rig.host, nullptr);
    // Puts another meeting on screen, so the rename request below has to change the screen as well
    // as open the editor.
    navigationOf(*rig.testing).openMeeting("m2", DetailTab::summary);
    rig.harness.settle();
    // From the list while another meeting is on screen: the screen follows
    // with the request and the editor opens on this meeting's title.
    libraryOf(*rig.testing).requestRenameMeeting("m1");
    rig.harness.settle();
    QQuickItem* field = rig.item("detail.title.field");
    ASSERT_TRUE(field->hasActiveFocus());
    // The field has to start from m1's title; "Review" here would mean that the editor opened
    // before the screen had moved on from m2.
    EXPECT_EQ(field->property("text").toString(), "Weekly sync");
    rig.harness.key(Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());

    // The same meeting is asked for twice in a row, so a request noticed only when its meeting id
    // differs from the last one would be missed here.
    libraryOf(*rig.testing).requestRenameMeeting("m1");
    rig.harness.settle();
    EXPECT_TRUE(field->hasActiveFocus()) << "asked again on its own screen";
    rig.harness.key(Qt::Key_Escape);

    // Back leaves m1 and Forward returns to it, so the screen for m1 is entered again with no new
    // request. The editor staying closed shows that the earlier request was used up and not stored
    // with the history.
    navigationOf(*rig.testing).back();
    navigationOf(*rig.testing).forward();
    rig.harness.settle();
    EXPECT_EQ(rig.shown(), Model::Screen::detail("m1", DetailTab::summary));
    EXPECT_FALSE(field->isVisible()) << "the history asks nothing";
}

// The font of the text that an entry of a menu shows: its label's, found
// by the entry's text; empty when it has none.
std::string entryFont(QQuickItem* entry) {
    // A null entry gives the empty string, the same answer as an entry without a label, so callers
    // may pass a lookup straight in and test only for empty.
    if (!entry) return {};
    const QString text = entry->property("text").toString();
    std::vector<QQuickItem*> under = {entry};
    while (!under.empty()) {
        QQuickItem* item = under.back();
        under.pop_back();
        // The entry itself carries the same text as its label and may have a font of its own, so
        // it is skipped: what matters is the font of the item that draws the words.
        if (item != entry && item->property("text").toString() == text &&
            item->property("font").isValid()) {
            return item->property("font").value<QFont>().toString().toStdString();
        }
        for (QQuickItem* child : item->childItems()) under.push_back(child);
    }
    return {};
}

TEST(MeetingDetailScreenQml, TheMoreMenuExportsMovesAndAsksToDeleteThisMeeting) {
    DetailScreenRig rig(1100);
    ASSERT_NE(rig.host, nullptr);
    QQuickItem* more = rig.item("detail.more");
    EXPECT_EQ(Testing::accessibleName(more), "More");
    more->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    // The menu is a popup, which is a plain object and not an item in the scene, so it is looked
    // up with find and not with item.
    QObject* menu = rig.harness.find("detail.more.menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->property("visible").toBool());
    // The destructive entry differs in colour only: every entry is in the
    // menus' one type style.
    const std::string font = entryFont(rig.item("detail.more.export"));
    // Two entries that were both missing would compare equal as empty strings, so the first font
    // has to be real before the others are held against it.
    ASSERT_FALSE(font.empty());
    EXPECT_EQ(entryFont(rig.item("detail.more.move")), font);
    EXPECT_EQ(entryFont(rig.item("detail.more.delete")), font);
    // Choosing Delete only opens the sheet that asks; the meeting must still be in the store, with
    // its folder, until that sheet is answered.
    rig.harness.click(rig.item("detail.more.delete"));
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::deleteMeeting("m1"));
    EXPECT_EQ(rig.testing.store->meeting("m1")->folderID, "f1") << "nothing deleted yet";

    // The menu closed when Delete was chosen, so it is opened again, this time with the mouse,
    // where the first opening used Return.
    rig.harness.click(more);
    rig.harness.click(rig.item("detail.more.export"));
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(), Model::SheetKind::exportMeeting("m1"));
}

TEST(MeetingDetailScreenQml, RendersEditingAHoveredDropAndACollapsedGroupInLightAndDark) {
    // These pictures go to a fixed folder under the system's temporary path and stay there after
    // the run, to be looked at by eye; a later run writes over them.
    const QString folder = QDir::tempPath() + "/orvo-detail-views";
    QDir().mkpath(folder);
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        DetailScreenRig rig(1800, environment);
        ASSERT_NE(rig.host, nullptr);
        rig.harness.click(rig.item("detail.list.group.unfiled"));
        // Collapsing takes the rows out of the list and does not just hide them, so the lookup for
        // m4 must find nothing.
        EXPECT_EQ(rig.item("detail.list.meeting.m4"), nullptr) << "collapsed";
        EXPECT_NE(rig.item("detail.list.group.unfiled"), nullptr) << "its header stays";
        rig.harness.click(rig.item("detail.title"));
        // m2 lives in Design, so holding it over the header of Work is a drop that would move it.
        // The event only borrows the payload, so `data` has to live until the leave event has been
        // handled.
        const auto data = App::meetingDragData("m2");
        QQuickItem* work = rig.item("detail.list.group.f1");
        const QPoint at =
            work->mapToScene(QPointF(work->width() / 2, work->height() / 2)).toPoint();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // The event is sent straight to the window, so no real drag by the platform is needed to
        // light the header under the pointer.
        QCoreApplication::sendEvent(rig.harness.window(), &enter);
        rig.harness.settle();
        const QImage image = rig.harness.grab();
        // The two pixels compared next are one 60 to the right of the header's centre and one at x
        // 130, the middle of the 260 wide list column, 20 pixels above the window's bottom edge.
        EXPECT_EQ(image.size(), QSize(1800, 800));
        // The lit header's fill differs from the column's background.
        EXPECT_NE(image.pixelColor(at.x() + 60, at.y()), image.pixelColor(130, 780));
        image.save(folder + (dark ? "/detail-editing-dark.png" : "/detail-editing-light.png"));
        // Ends the drag before the rig and the payload go away, so that nothing is left waiting
        // for a drop.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(rig.harness.window(), &leave);
        rig.harness.settle();
    }
}

// A meeting recorded without its speech models shows, among its facts, how
// far the transcript made from its audio has got, as the list says it; the
// other meetings show nothing of it.
TEST(MeetingDetailScreenQml, AMeetingWaitingForItsTranscriptShowsHowFarItHasGot) {
    DetailScreenRig rig(1100);
    ASSERT_NE(rig.host, nullptr);
    const auto progress = [&] { return rig.item("detail.transcriptProgress"); };
    ASSERT_NE(progress(), nullptr);
    // The item is loaded even when there is nothing to report, and only its visibility changes;
    // the earlier assertion that it exists and this one that it is hidden belong together.
    EXPECT_FALSE(progress()->isVisible());

    struct Case {
        // The finished share by meeting id, from 0 to 1. A meeting that is not in the map is not
        // waiting, so m2 alone must show nothing on m1's screen.
        std::map<std::string, double> waiting;
        const char* spoken;  // empty: not shown
    };
    // Exactly 0 reads as pending and not as 0%. The percentage is cut, not rounded: 0.427 is 42.7
    // percent and shows as 42%. A share of 1.0 still shows, at 100%, as long as the meeting is in
    // the map.
    const Case cases[] = {
        {{{"m1", 0.0}}, "Transcript pending"},
        {{{"m1", 0.427}, {"m2", 0.9}}, "Transcribing \u00B7 42%"},
        {{{"m1", 1.0}}, "Transcribing \u00B7 100%"},
        {{{"m2", 0.5}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        Staging::set(recordingOf(*rig.testing).transcriptProgress, c.waiting);
        rig.harness.settle();
        SCOPED_TRACE(c.spoken);
        const bool shown = *c.spoken != '\0';
        EXPECT_EQ(progress()->isVisible(), shown);
        // A hidden item has no text or size worth checking, so the cases with an empty `spoken`
        // end here.
        if (!shown) continue;
        EXPECT_EQ(Testing::accessibleName(progress()), QString::fromUtf8(c.spoken));
        // A visible item can still be squeezed to nothing by the row it sits in, so its size is
        // checked as well as its visibility.
        EXPECT_GT(progress()->width(), 0);
        EXPECT_GT(progress()->height(), 0);
    }
}

// The scene root: the screen on the model's screen under the consent sheet.
const char* detailSceneQml = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    import Orvo.Sheets
    Rectangle {
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailScreen {
            anchors.fill: parent
            meetingID: AppBridge.navigation.screen.meetingID
            tab: AppBridge.navigation.screen.tab
            chatTab: "qrc:/Orvo/Screens/MeetingDetail/DetailChatTab.qml"
        }
        AIAccessHost {
            anchors.fill: parent
            access: AIAccessPresenter {
                bridge: AppBridge
            }
        }
    })";

TEST(MeetingDetailScenes, RenderLightAndDarkAtEveryClass) {
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-detail-screen"};
    // The renderer takes its root by URL, so the QML text is written to a real file first; it
    // lives in the temporary folder, which has to outlast renderAll.
    const QUrl root = QUrl::fromLocalFile(
        QString::fromStdString(folder.write("DetailSceneHost.qml", detailSceneQml).string()));
    using Snapshot::SnapshotScene;
    const Model::AccountState signedIn =
        Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    // Builds one scene on the detail screen with everything but the name, tab, meeting and set-up
    // held the same, so that two scenes differ only in what they are meant to show. An empty
    // `configure` leaves the sample model as it comes.
    const auto scene = [&](std::string name, DetailTab tab, SnapshotScene::Configure configure,
                           std::string meetingID = "loan") {
        return SnapshotScene::window(std::move(name), Model::Screen::detail(meetingID, tab), false,
                                     signedIn, Model::AppUpdateStatus::notChecked(), root,
                                     std::move(configure));
    };
    const std::vector<SnapshotScene> scenes = {
        scene("detail-summary", DetailTab::summary, {}),
        scene("detail-actions", DetailTab::actions, {}),
        scene("detail-chat", DetailTab::chat, {}),
        scene("detail-info", DetailTab::info, {}),
        scene("detail-generating", DetailTab::summary,
              [](Model::AppModel& model, Model::SampleLiveSession&) {
                  // Each set-up function gets its scene's own model and puts the state in
                  // directly, so no job has to run for the picture to show one in progress.
                  Staging::set(summariesOf(model).summaryJobs,
                               {{"loan", Model::AIJobStatus::generating()}});
              }),
        scene("detail-failed", DetailTab::summary,
              [](Model::AppModel& model, Model::SampleLiveSession&) {
                  Staging::set(summariesOf(model).summaryJobs,
                               {{"loan", Model::AIJobStatus::failed(
                                             Model::AIServiceError::signInRequired())}});
              }),
        scene("detail-transcribing", DetailTab::summary,
              [](Model::AppModel& model, Model::SampleLiveSession&) {
                  Staging::set(recordingOf(model).transcriptProgress, {{"loan", 0.42}});
              }),
        scene(
            "ai-access-meeting", DetailTab::chat,
            [](Model::AppModel& model, Model::SampleLiveSession&) {
                // Asking for the change is what brings up the consent sheet, which the scene root
                // lays over the screen through its AIAccessHost.
                aiAccessOf(model).requestAIChange(
                    Model::AIAccessTarget{Model::AIAccessTarget::Meeting{"vqb"}}, "");
            },
            "vqb"),
    };
    // Without the variable the pictures go into the temporary folder and vanish with it; when it
    // names a folder they are written there and outlive the test.
    const char* kept = std::getenv("ORVO_DETAIL_SCREEN_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // One file for each of the 8 scenes at each of 5 size classes in light and in dark, 80 in all.
    // A new scene or size class has to be counted in here.
    EXPECT_EQ(files.size(), 8u * 5u * 2u);
    for (const auto& file : files) {
        // Reading each file back proves only that it holds a picture that can be decoded; what the
        // picture shows is not compared with anything.
        const QImage image(QString::fromStdString(file.string()));
        EXPECT_FALSE(image.isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
