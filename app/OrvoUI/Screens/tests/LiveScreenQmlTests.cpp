// The live recording screen in an offscreen window over the kit's fakes:
// the frame's rows and summary panel by window size, segment and inspector;
// the toolbar's items by state and class, each control inside the window
// beside a docked sidebar, its buttons, the privacy button's texts and
// targets, the compact levels and the More menu; the title edited in place
// from the mouse and the keyboard; the translation popover's flag on a
// start; the finishing status on the manual executor; and pictures of each
// class idle, recording, paused, finishing and with the summary segment,
// light and dark (kept in ORVO_LIVE_PNG when set), with the live scenes at
// every class.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Screens/Live/LiveScreenModel.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::LiveState;
using Model::ContractKit::AppModelTesting;

// Both markers are filled by load(): the width, then the height. The screen takes its size class
// from WindowLayout.size, bound here to the host's own size, and tests find the screen by the name
// screenRoot. The scenes test at the end rewrites the size line and the WindowLayout.size line by
// matching their exact text; reword either one and that replacement silently does nothing, leaving
// the markers in the QML.
const char* const liveScreenHost = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        width: %1; height: %2
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        LiveScreen {
            objectName: "screenRoot"
            anchors.fill: parent
        }
    })";

// The screen where the window's frame puts it: beside a docked sidebar
// (%3 wide), or with the toolbar's room for "Show sidebar" (%4) while none
// is docked, with the toolbar's three menus.
const char* const liveFrameHost = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: %1; height: %2
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        WindowLayout.contentWidth: width - %3
        LiveScreen {
            objectName: "screenRoot"
            x: %3
            width: parent.width - x
            height: parent.height
            Chrome.toolbarLeadingInset: %4
            sourceMenu: "qrc:/Orvo/Screens/Live/LiveSourceMenu.qml"
            contextMenu: "qrc:/Orvo/Screens/Live/LiveContextMenu.qml"
            translationMenu: "qrc:/Orvo/Screens/Live/LiveTranslationMenu.qml"
        }
    })";

// Builds a transcript line whose text is the same in every case, so lines differ in id, time and
// speaker alone. The id is what bookmarks refer to, as in bookmarks().contains("l1").
Model::TranscriptLine liveScreenLine(std::string id, std::string time, std::string speaker) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = std::move(speaker);
    line.text = "We should ship the beta on Thursday.";
    return line;
}

// One test's model, bridge and QML engine. The member order matters: the bridge is built from
// testing.model, so testing comes first, and since members are destroyed in reverse, the harness
// with its QML goes before the bridge and the model behind it.
struct LiveScreenRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Null until load() or loadInFrame() has run. The rig does not delete it, and live() uses it
    // without a check.
    QObject* root = nullptr;

    // The rig always starts on the live screen. The environment is set and the bridge installed
    // before any QML is loaded, so the first bindings already see both; a setting such as
    // staticMotion therefore has to be passed here and not after a load.
    explicit LiveScreenRig(bool sampleStore = false,
                           DesignSystem::EnvironmentOverrides environment = {})
        : testing(AppModelTesting::Options{.screen = Model::Screen{Model::Screen::Kind::live},
                                           .sampleStore = sampleStore}) {
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
    }
    // Each arg() call fills the lowest-numbered marker left, so the calls must stay in the order
    // width, height.
    void load(int width, int height) {
        root =
            harness.loadInline(QString::fromUtf8(liveScreenHost).arg(width).arg(height).toUtf8());
        draw();
    }
    // Loads the screen at the right of a sidebar of the given width. The third arg() fills both
    // places that hold %3, the screen's x and the amount taken off contentWidth, so the two cannot
    // disagree: 1300 with a sidebar of 220 gives a screen at x 220 with 1080 points of room.
    void loadInFrame(int width, int height, int sidebar, int inset) {
        root = harness.loadInline(QString::fromUtf8(liveFrameHost)
                                      .arg(width)
                                      .arg(height)
                                      .arg(sidebar)
                                      .arg(inset)
                                      .toUtf8());
        draw();
    }
    // Settles twice on purpose: the first pass lets input and bindings queue work on the model's
    // executor, runQueued() carries it out, and the second pass brings the resulting model changes
    // into the QML. Checks on items after a model change need this call; checks on the model
    // itself often do not.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    // Starts the session and runs the work that start queued. It does not settle the QML, so tests
    // call it before a load, or would have to follow it with draw().
    void record() {
        testing.live->start();
        testing.executor.runQueued();
    }
    QQuickItem* item(const QString& objectName) const { return harness.findItem(objectName); }
    // A missing item, a hidden one and one squeezed to zero width all count as not shown.
    // isVisible() also takes hidden ancestors into account, so an item inside a hidden row is not
    // shown either. The height is not looked at.
    bool shows(const QString& objectName) const {
        QQuickItem* found = item(objectName);
        return found && found->isVisible() && found->width() > 0;
    }
    // Reads the presenter the loaded screen exposes through its "live" property. Call it only
    // after a load, since root is null before. findChild() searches below root, which works
    // because the host wraps the screen in a Rectangle.
    LiveScreenModel* live() const {
        return root->findChild<QObject*>(QStringLiteral("screenRoot"))
            ->property("live")
            .value<LiveScreenModel*>();
    }
};

// Builds a fresh rig for each row of the table and stages the recording, segment and inspector
// before loading, so what is checked is the first layout and not a change made while the screen is
// up.
TEST(LiveScreenFrame, RowsAndThePanelFollowTheWindowSegmentAndInspector) {
    // The fields up to inspector are what the test stages; those from caption on say which parts
    // must then be visible.
    struct Case {
        const char* name;
        int width;
        int height;
        bool recording;
        int segment;
        bool inspector;
        bool caption;
        bool segmentRow;
        bool timeline;
        bool transcript;
        bool panel;
    };
    // Widths and heights come in pairs on either side of a switch. At 699 the caption header
    // stands in for the segment row; 700 to 959 has the segment row; from 960 neither is there.
    // The timeline needs a height of 600, so 599 drops it. Segment 1 brings the panel at 600 and
    // 800 but not at 1000, where the inspector decides; at 800 it replaces the transcript, at 600
    // the transcript stays beneath.
    const Case cases[] = {
        {"699", 699, 800, true, 0, false, true, false, false, true, false},
        {"700", 700, 800, true, 0, false, false, true, true, true, false},
        {"959", 959, 800, true, 0, false, false, true, true, true, false},
        {"960", 960, 800, true, 0, true, false, false, true, true, true},
        {"1280", 1280, 800, true, 0, false, false, false, true, true, false},
        {"1680", 1680, 900, true, 0, true, false, false, true, true, true},
        {"1280 x 599", 1280, 599, true, 0, false, false, false, false, true, false},
        {"1280 x 600", 1280, 600, true, 0, false, false, false, true, true, false},
        {"idle, no lines", 1280, 800, false, 0, false, false, false, false, true, false},
        {"s summary", 800, 800, true, 1, false, false, true, true, false, true},
        {"xs summary", 600, 800, true, 1, false, true, false, false, true, true},
        {"segment 1 in m", 1000, 800, true, 1, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveScreenRig rig;
        // The idle row skips this, so it has neither a recording nor lines, and the timeline must
        // stay away even though the window is large enough for it.
        if (c.recording) rig.record();
        Staging::set(navigationOf(*rig.testing).liveSegment, c.segment);
        layoutOf(*rig.testing).setInspectorOpen(c.inspector);
        rig.load(c.width, c.height);
        EXPECT_EQ(rig.shows(QStringLiteral("live.captionHeader")), c.caption);
        EXPECT_EQ(rig.shows(QStringLiteral("live.segmentRow")), c.segmentRow);
        EXPECT_EQ(rig.shows(QStringLiteral("live.timelineRow")), c.timeline);
        EXPECT_EQ(rig.shows(QStringLiteral("live.transcriptColumn")), c.transcript);
        // The catch-up bar goes with the column.
        EXPECT_EQ(rig.shows(QStringLiteral("live.askField")), c.transcript);
        EXPECT_EQ(rig.shows(QStringLiteral("live.summaryPanel")), c.panel);
    }
}

// The tokens sent are a count: cut, "0 tok \u00b7 local" reads as another
// number. Where the cadence leaves too little room they go under it.
TEST(LiveScreenFrame, TheSummaryPanelsTokenCountIsNeverCut) {
    struct Case {
        const char* name;
        int width;
        int segment;
        bool inspector;
    };
    // Covers both ways the panel comes up: the open inspector from 960 points, and segment 1 in
    // the narrower windows.
    const Case cases[] = {
        {"960 inspector", 960, 0, true},
        {"1680 inspector", 1680, 0, true},
        {"s summary", 800, 1, false},
        {"xs summary", 600, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveScreenRig rig;
        rig.record();
        Staging::set(navigationOf(*rig.testing).liveSegment, c.segment);
        layoutOf(*rig.testing).setInspectorOpen(c.inspector);
        rig.load(c.width, 800);
        QQuickItem* usage = rig.item(QStringLiteral("live.summaryUsage"));
        ASSERT_NE(usage, nullptr);
        // A hidden label could report that it is not truncated without ever having been laid out,
        // so visibility is required before the text is judged.
        ASSERT_TRUE(usage->isVisible());
        // The whole text is compared as well, because a label holding a shorter string would pass
        // the truncation check without proving anything.
        EXPECT_EQ(usage->property("text").toString(), QStringLiteral("0 tok \u00b7 local"));
        EXPECT_FALSE(usage->property("truncated").toBool()) << usage->width();
    }
}

// Drives the sheet from the caption header's buttons and checks the stored segment after each
// press, then compares positions on screen. The segment is the state behind the sheet: 1 while it
// is up, 0 once Done is pressed.
TEST(LiveScreenFrame, TheXsSummaryCoversTheTranscriptBelowItsTop44PointsUntilDone) {
    // Still pictures: the sheet stands where it comes to rest.
    DesignSystem::EnvironmentOverrides still;
    still.staticMotion = true;
    LiveScreenRig rig(false, still);
    rig.record();
    rig.load(600, 800);
    rig.harness.click(rig.item(QStringLiteral("live.caption.summary")));
    // The press changes the segment in the model; the panel has to be laid out before its position
    // can be read below.
    rig.draw();
    EXPECT_EQ(navigationOf(*rig.testing).liveSegment.get(), 1);
    QQuickItem* panel = rig.item(QStringLiteral("live.summaryPanel"));
    QQuickItem* column = rig.item(QStringLiteral("live.transcriptColumn"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(column, nullptr);
    // The transcript stays visible under the sheet here, unlike the 800-point window, where
    // segment 1 hides it.
    EXPECT_TRUE(column->isVisible());
    // Both tops are taken in scene coordinates, because the two items need not share a parent.
    // With the column starting at 100, for instance, the panel must start at 144.
    EXPECT_DOUBLE_EQ(panel->mapToScene({0, 0}).y(), column->mapToScene({0, 0}).y() + 44);
    // Pressing Summary again changes nothing; Done goes back.
    rig.harness.click(rig.item(QStringLiteral("live.caption.summary")));
    rig.draw();
    EXPECT_EQ(navigationOf(*rig.testing).liveSegment.get(), 1);
    rig.harness.click(rig.item(QStringLiteral("live.summaryDone")));
    rig.draw();
    EXPECT_EQ(navigationOf(*rig.testing).liveSegment.get(), 0);
    EXPECT_FALSE(rig.shows(QStringLiteral("live.summaryPanel")));
    rig.harness.click(rig.item(QStringLiteral("live.caption.overlay")));
    // Reads the model directly after the press, so no draw() is needed in between.
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), Model::OverlayMode::standard);
}

// Shows that a stored panel width belongs to one size class: it is written under the key for M and
// then looked at in windows of M and wider.
TEST(LiveScreenFrame, ThePanelWidthIsTheStoredOneForItsClassFromM) {
    struct Case {
        int width;
        // No value means nothing is stored, and the class's default width must appear.
        std::optional<double> storedInM;
        double shown;
    };
    // At 1100 the M entry applies: nothing stored gives 300, 420 is used as it is, and 1000 is
    // held to 560. At 1400 and 1700 the same 420 is ignored, since it was stored for M, and those
    // windows show 340 and 380.
    const Case cases[] = {
        {1100, std::nullopt, 300}, {1100, 420, 420}, {1100, 1000, 560},
        {1400, 420, 340},          {1700, 420, 380},
    };
    for (const Case& c : cases) {
        // The -1 stands for "nothing stored" in the failure message and is never put into the
        // model.
        SCOPED_TRACE(::testing::Message() << c.width << " " << c.storedInM.value_or(-1));
        LiveScreenRig rig;
        rig.record();
        layoutOf(*rig.testing).setInspectorOpen(true);
        // The whole map is replaced by this one entry, so the wider windows have no stored width
        // of their own to pick up.
        if (c.storedInM)
            Staging::set(layoutOf(*rig.testing).panelWidths, {{"liveInspector.M", *c.storedInM}});
        rig.load(c.width, 800);
        QQuickItem* panel = rig.item(QStringLiteral("live.summaryPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_DOUBLE_EQ(panel->width(), c.shown);
    }
}

// Works on LiveScreenModel directly, without a window or QML: the flag is raised by the presenter
// as it watches the session, so a model and its executor are enough.
TEST(LiveScreenFrame, TheTranslationPopoverFlagRisesOnAStartWhileTheModelIsMissing) {
    struct Case {
        const char* name;
        Model::TranslationEngineState engine;
        bool opens;
    };
    const Case cases[] = {
        {"missing", Model::TranslationEngineState::needsDownload(), true},
        {"ready", Model::TranslationEngineState::ready(), false},
        {"loading", Model::TranslationEngineState::loading(), false},
        {"not loaded", Model::TranslationEngineState::notLoaded(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        // The engine's state has to be in place before start(), because the start is the moment at
        // which the flag is decided.
        Staging::set(translationOf(*testing).translationEngine, c.engine);
        // The presenter is built while the session is still idle, so that it sees the change into
        // recording. It is declared after testing and so is destroyed before the model it refers
        // to.
        LiveScreenModel live(testing.model);
        EXPECT_FALSE(live.translationOpen());
        testing.live->start();
        // The start may queue work on the executor; running it first means the flag is read after
        // the presenter has had its chance to react.
        testing.executor.runQueued();
        EXPECT_EQ(live.translationOpen(), c.opens);
        live.setTranslationOpen(false);
        testing.live->pause();
        EXPECT_EQ(live.translationOpen(), c.opens);
    }
    // A recording already under way when the screen is built opens nothing.
    AppModelTesting testing;
    Staging::set(translationOf(*testing).translationEngine,
                 Model::TranslationEngineState::needsDownload());
    // The engine state is the one that opened the popover in the loop; the difference is that the
    // session starts before the presenter exists, which shows that the flag follows the change and
    // not the state.
    testing.live->start();
    LiveScreenModel live(testing.model);
    EXPECT_FALSE(live.translationOpen());
}

// Collects the listed names that are visible and compares the whole set with the expected one, so
// an item too many fails as surely as one missing.
TEST(LiveToolbarView, ItemsShowByStateAndClass) {
    // Only these names are looked up. A new toolbar item goes unnoticed by this test until it is
    // added here and to the sets below.
    const QStringList names = {
        QStringLiteral("live.title"),
        QStringLiteral("live.timer"),
        QStringLiteral("live.start"),
        QStringLiteral("live.template"),
        QStringLiteral("live.saving"),
        QStringLiteral("live.pause"),
        QStringLiteral("live.stop"),
        QStringLiteral("live.privacy"),
        QStringLiteral("live.bookmark"),
        QStringLiteral("live.more"),
        QStringLiteral("live.summaryPanelButton"),
        QStringLiteral("live.levels"),
        QStringLiteral("live.compactLevels"),
    };
    enum class Phase { idle, recording, paused, finishing };
    struct Case {
        Phase phase;
        int width;
        std::set<QString> shown;
    };
    // Shared by the two wide idle rows. There is no timer, meter, pause, stop or bookmark before a
    // recording.
    const std::set<QString> idleWide = {
        "live.title", "live.start", "live.template", "live.privacy", "live.summaryPanelButton",
        "live.more"};
    // Used for recording and paused alike: pausing does not change which items are there.
    const std::set<QString> recordingWide = {
        "live.title",   "live.timer",    "live.pause",
        "live.stop",    "live.levels",   "live.template",
        "live.privacy", "live.bookmark", "live.summaryPanelButton",
        "live.more"};
    // Differs from recordingWide in one place: the saving status takes the room of pause and stop.
    const std::set<QString> finishingWide = {
        "live.title",    "live.timer",   "live.saving",   "live.levels",
        "live.template", "live.privacy", "live.bookmark", "live.summaryPanelButton",
        "live.more"};
    // At 600 points the title, template, levels and summary panel button are gone. At 800 the
    // title is back, and the compact levels come with it except when idle. From 1100 the full
    // meters replace the compact ones and the template and panel button appear.
    const std::vector<Case> cases = {
        {Phase::idle, 600, {"live.start", "live.privacy", "live.more"}},
        {Phase::idle, 800, {"live.title", "live.start", "live.privacy", "live.more"}},
        {Phase::idle, 1100, idleWide},
        {Phase::idle, 1400, idleWide},
        {Phase::recording,
         600,
         {"live.timer", "live.pause", "live.stop", "live.privacy", "live.bookmark", "live.more"}},
        {Phase::recording,
         800,
         {"live.title", "live.timer", "live.pause", "live.stop", "live.compactLevels",
          "live.privacy", "live.bookmark", "live.more"}},
        {Phase::recording, 1100, recordingWide},
        {Phase::recording, 1400, recordingWide},
        {Phase::paused,
         600,
         {"live.timer", "live.pause", "live.stop", "live.privacy", "live.bookmark", "live.more"}},
        {Phase::paused,
         800,
         {"live.title", "live.timer", "live.pause", "live.stop", "live.compactLevels",
          "live.privacy", "live.bookmark", "live.more"}},
        {Phase::paused, 1100, recordingWide},
        {Phase::paused, 1400, recordingWide},
        {Phase::finishing,
         600,
         {"live.timer", "live.saving", "live.privacy", "live.bookmark", "live.more"}},
        {Phase::finishing,
         800,
         {"live.title", "live.timer", "live.saving", "live.compactLevels", "live.privacy",
          "live.bookmark", "live.more"}},
        {Phase::finishing, 1100, finishingWide},
        {Phase::finishing, 1400, finishingWide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.phase) << " at " << c.width);
        LiveScreenRig rig(true);
        // Paused and finishing both begin as a recording, so the session is started for every
        // phase but idle.
        if (c.phase != Phase::idle) rig.record();
        if (c.phase == Phase::paused) rig.testing.live->pause();
        // Finishing is staged as a flag on a session still recording. A real stop would not do,
        // since the fakes finish at once and the state would be over before the screen loads.
        if (c.phase == Phase::finishing)
            OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig.testing, true);
        rig.load(c.width, 800);
        std::set<QString> shown;
        for (const QString& name : names) {
            if (rig.shows(name)) shown.insert(name);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// The window's class overstates the room beside a docked sidebar: the
// labelled row of l at 1300 points beside the sidebar of 220 put the
// privacy button at the window's edge and bookmark, the summary panel
// button and More beyond it. Every control stays in the window, and the
// labels, meters and menus stay where they fit.
TEST(LiveToolbarView, EveryControlStaysInTheWindowBesideTheSidebar) {
    // sidebar is the docked width and inset the room kept for "Show sidebar" when none is docked.
    // labelled and menus are the expected result: whether the controls carry their titles, and
    // whether the full meters and menus fit at all.
    struct Case {
        int width;
        int sidebar;
        int inset;
        bool labelled;
        bool menus;
    };
    // What counts is the room left, not the window. 1500 beside 220 leaves 1280 and gets labels,
    // while 1440 beside 220 leaves 1220 and does not. Likewise 1116 beside 220 leaves 896 and
    // keeps the menus, while 1100 beside 220 leaves 880 and falls back to the compact levels.
    const Case cases[] = {
        {1280, 220, 0, false, true}, {1300, 220, 0, false, true},  {1430, 220, 0, false, true},
        {1440, 220, 0, false, true}, {1500, 220, 0, true, true},   {1280, 64, 0, false, true},
        {1280, 0, 50, true, true},   {1680, 320, 0, true, true},   {1280, 320, 0, false, true},
        {960, 64, 0, false, true},   {1200, 64, 0, false, true},   {960, 0, 50, false, true},
        {1116, 220, 0, false, true}, {1100, 220, 0, false, false}, {960, 320, 0, false, false},
        {700, 0, 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " beside " << c.sidebar);
        LiveScreenRig rig(true);
        rig.record();
        // A long title competes with the controls for room, which makes this the harder case for
        // keeping them inside.
        rig.testing.live->setTitle("Quarterly planning with the design team");
        rig.loadInFrame(c.width, 900, c.sidebar, c.inset);
        // The screen hands out its toolbar, and the toolbar its row, as properties. The test goes
        // through them to reach the controls themselves and not a named few.
        auto* toolbar = rig.root->findChild<QObject*>(QStringLiteral("screenRoot"))
                            ->property("toolbar")
                            .value<QQuickItem*>();
        ASSERT_NE(toolbar, nullptr);
        auto* row = toolbar->property("row").value<QQuickItem*>();
        ASSERT_NE(row, nullptr);
        // Goes through the row's direct children, so a control added to the row later is checked
        // without being listed here.
        for (QQuickItem* control : row->childItems()) {
            // Hidden or empty children have no box on screen, and their leftover positions would
            // give false failures.
            if (!control->isVisible() || control->width() <= 0) continue;
            // The box is mapped to the scene because the limits are window positions: with a
            // window of 1300 and a sidebar of 220, every control must lie between 220 and 1300.
            const QRectF box = control->mapRectToScene(control->boundingRect());
            EXPECT_GE(box.left(), c.sidebar) << control->objectName().toStdString();
            EXPECT_LE(box.right(), c.width) << control->objectName().toStdString();
        }
        for (const char* name : {"live.privacy", "live.bookmark", "live.more"})
            EXPECT_TRUE(rig.shows(QString::fromLatin1(name))) << name;
        // This button goes by the window's width and not by the room: 960 beside a sidebar of 320
        // still has it with 640 points left, while 700 with no sidebar does not.
        EXPECT_EQ(rig.shows(QStringLiteral("live.summaryPanelButton")), c.width >= 960);
        // The full meters and the sources menu come and go together, and the compact levels take
        // their place, so exactly one form of the levels is shown.
        EXPECT_EQ(rig.shows(QStringLiteral("live.levels")), c.menus);
        EXPECT_EQ(rig.shows(QStringLiteral("live.sources")), c.menus);
        EXPECT_EQ(rig.shows(QStringLiteral("live.compactLevels")), !c.menus);
        // Labels are compared only where the full controls are present; in the compact rows there
        // are no labelled forms to look at.
        if (c.menus) {
            QQuickItem* picker = rig.item(QStringLiteral("live.template"));
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->property("showsTitle").toBool(), c.labelled);
            // The sources menu must agree with the template picker, so the two switch between
            // labelled and plain at the same width.
            EXPECT_EQ(rig.item(QStringLiteral("live.sources"))
                          ->property("presenter")
                          .value<QObject*>()
                          ->property("wide")
                          .toBool(),
                      c.labelled);
        }
    }
}

// Presses the real buttons and reads the session behind them. The order matters: the recording is
// paused and resumed, then bookmarked, and stopped last, since the earlier steps need it running.
TEST(LiveToolbarView, ThePillPauseStopAndBookmarkDriveTheSession) {
    LiveScreenRig rig;
    rig.record();
    rig.load(1100, 780);
    QQuickItem* pill = rig.item(QStringLiteral("live.timer"));
    ASSERT_NE(pill, nullptr);
    // The steps sit on the edges of the format: 3599 seconds is the last before the hour turns
    // over, and 360000 is 100 hours, which must widen to three digits and not wrap at a day or at
    // 99.
    for (const auto& [seconds, text] : std::vector<std::pair<std::int64_t, QString>>{
             {0, "00:00:00"}, {3599, "00:59:59"}, {3600, "01:00:00"}, {360000, "100:00:00"}}) {
        rig.testing.live->setElapsedSeconds(seconds);
        // The pill takes its text through a binding, so the new time shows only after a draw.
        rig.draw();
        EXPECT_EQ(pill->property("time").toString(), text);
    }
    QQuickItem* pause = rig.item(QStringLiteral("live.pause"));
    // The keys are the description: a screen reader reads the name alone.
    EXPECT_EQ(Testing::accessibleName(pause), QStringLiteral("Pause"));
    EXPECT_EQ(Testing::accessibleDescription(pause), QStringLiteral("Ctrl+P"));
    rig.harness.click(pause);
    EXPECT_EQ(rig.testing.live->state(), LiveState::paused);
    // The same item is pressed again: one button both pauses and resumes, and the session's state
    // changes with the press itself.
    rig.harness.click(pause);
    EXPECT_EQ(rig.testing.live->state(), LiveState::recording);
    rig.draw();
    EXPECT_EQ(Testing::accessibleName(pause), QStringLiteral("Pause"));

    // The session needs a line for the bookmark to attach to. With l1 the only one, the press can
    // mark no other.
    rig.testing.live->addLine(liveScreenLine("l1", "00:00:05", "s1"));
    rig.harness.click(rig.item(QStringLiteral("live.bookmark")));
    EXPECT_TRUE(rig.testing.live->bookmarks().contains("l1"));

    // Each stop starts finishing once; the fakes finish at once.
    int finishingStarts = 0;
    // The topic is announced whenever the flag changes, both up and down, so the callback also
    // reads the flag and counts only the rises. It captures locals by reference and is of use only
    // within this test.
    connectChanged(*rig.testing.model, [&finishingStarts, &rig](Model::AppModelTopic topic) {
        if (topic == Model::AppModelOwnTopic::isFinishing && Model::isFinishingOf(*rig.testing))
            ++finishingStarts;
    });
    QQuickItem* stop = rig.item(QStringLiteral("live.stop"));
    EXPECT_EQ(Testing::accessibleName(stop), QStringLiteral("Stop recording"));
    rig.harness.click(stop);
    // The press may leave work queued, and the draw runs it before the count is read.
    rig.draw();
    EXPECT_EQ(finishingStarts, 1);
    EXPECT_NE(rig.testing.live->state(), LiveState::recording);
}

// Uses two separate rigs, one idle and one recording, because the same button asks about different
// things: the next recording before a start, the live meeting after it.
TEST(LiveToolbarView, ThePrivacyButtonTargetsTheLiveMeetingOrTheNextRecording) {
    {
        LiveScreenRig rig;
        // With AI off for new meetings a press asks for access. This is set before the load so
        // that the button's first text is the one checked.
        OrvoUI::Model::ContractKit::AppModelTesting::stageNewMeetingsAIOn(*rig.testing, false);
        rig.load(1100, 780);
        QQuickItem* privacy = rig.item(QStringLiteral("live.privacy"));
        ASSERT_NE(privacy, nullptr);
        EXPECT_EQ(Testing::accessibleName(privacy),
                  QStringLiteral("Nothing is sent to the cloud."));
        rig.harness.click(privacy);
        const auto request = aiAccessOf(*rig.testing).aiAccessRequest.get();
        // An assertion and not an expectation, because the next check looks inside the optional.
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(
            std::holds_alternative<Model::AIAccessTarget::NextRecording>(request->target.kind));
    }
    {
        LiveScreenRig rig;
        rig.record();
        // Turned off on the session itself and not through the new-meetings setting, since a
        // running recording carries its own choice.
        rig.testing.live->setAIEnabled(false);
        rig.load(1100, 780);
        QQuickItem* privacy = rig.item(QStringLiteral("live.privacy"));
        rig.harness.click(privacy);
        const auto request = aiAccessOf(*rig.testing).aiAccessRequest.get();
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(std::holds_alternative<Model::AIAccessTarget::Live>(request->target.kind));
        // Cleared by hand, so that the check at the end of this block tells whether the last press
        // made a new request and does not find this one.
        Staging::set(aiAccessOf(*rig.testing).aiAccessRequest, std::nullopt);
        rig.testing.live->setAIEnabled(true);
        rig.draw();
        EXPECT_EQ(Testing::accessibleName(privacy),
                  QStringLiteral("Audio stays local. Transcript text is sent to Orvo."));
        // On, a press turns it off at once.
        rig.harness.click(privacy);
        EXPECT_FALSE(rig.testing.live->aiEnabled());
        // Turning AI off needs no question, so no request may have been raised.
        EXPECT_FALSE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
    }
}

// Loaded at 800 points, where the toolbar has the compact levels. The second banner shows that the
// dot answers to silence and not to banners in general.
TEST(LiveToolbarView, TheCompactOthersDotGoesDarkWhileTheSystemAudioIsSilent) {
    LiveScreenRig rig;
    rig.record();
    rig.load(800, 780);
    QQuickItem* levels = rig.item(QStringLiteral("live.compactLevels"));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(Testing::accessibleName(levels), QStringLiteral("Me and Others audio levels"));
    auto* others = levels->property("othersDot").value<QQuickItem*>();
    ASSERT_NE(others, nullptr);
    // Lit at first, so that the dark state below is known to come from the banner.
    EXPECT_TRUE(others->property("active").toBool());
    rig.testing.live->setBanner(Model::LiveBannerKind::silent);
    rig.draw();
    EXPECT_FALSE(others->property("active").toBool());
    rig.testing.live->setBanner(Model::LiveBannerKind::echo);
    rig.draw();
    EXPECT_TRUE(others->property("active").toBool());
}

// Turns the audio-only flag on and off under a loaded screen, so the line has to appear and vanish
// by itself without a reload.
TEST(LiveScreenFrame, ARecordingWithoutSpeechModelsSaysSoInOneLine) {
    const QString note =
        QStringLiteral("Transcript pending \u2014 install speech models to transcribe");
    LiveScreenRig rig;
    rig.record();
    rig.load(1000, 780);
    EXPECT_FALSE(rig.shows(QStringLiteral("live.audioOnly")));
    rig.testing.live->setAudioOnly(true);
    rig.draw();
    rig.harness.grab();  // a frame lays the header out again
    ASSERT_TRUE(rig.shows(QStringLiteral("live.audioOnly")));
    EXPECT_EQ(Testing::accessibleName(rig.item(QStringLiteral("live.audioOnly"))), note);
    // The accessible name and the presenter's note are compared with the same string, which keeps
    // what is read aloud equal to what the presenter supplies.
    EXPECT_EQ(rig.live()->audioOnlyNote(), note);
    // One line, under the toolbar: it never wraps, whatever the width.
    QQuickItem* line = rig.item(QStringLiteral("live.audioOnly"));
    // The limit of 30 points leaves room for one line of text but not for two.
    EXPECT_LT(line->height(), 30);
    rig.testing.live->setAudioOnly(false);
    rig.draw();
    EXPECT_FALSE(rig.shows(QStringLiteral("live.audioOnly")));
}

// Opens the menu by mouse and counts its visible entries, then triggers the overlay entry to check
// that its title and the model's overlay mode move together.
TEST(LiveToolbarView, TheMoreMenuHoldsTwoItemsFromMAndThreeBelowEachWhole) {
    struct Case {
        int width;
        int entries;
    };
    for (const Case c : {Case{1100, 2}, Case{800, 3}}) {
        SCOPED_TRACE(c.width);
        LiveScreenRig rig;
        rig.record();
        rig.load(c.width, 780);
        rig.harness.click(rig.item(QStringLiteral("live.more")));
        rig.draw();
        QQuickItem* overlay = rig.item(QStringLiteral("live.more.toggleOverlay"));
        ASSERT_NE(overlay, nullptr);
        int shown = 0;
        // All three actions are looked up at both widths. One that is absent, hidden or without
        // height is passed over, so the count reflects what a user would see.
        for (const char* action : {"toggleOverlay", "toggleSummary", "commandPalette"}) {
            QQuickItem* entry = rig.item(QStringLiteral("live.more.") + action);
            if (!entry || !entry->isVisible() || entry->height() <= 0) continue;
            ++shown;
            // Each title shows whole beside its key.
            EXPECT_GE(entry->width(), entry->property("naturalWidth").toReal()) << action;
        }
        EXPECT_EQ(shown, c.entries);
        EXPECT_EQ(overlay->property("text").toString(), QStringLiteral("Show Floating Overlay"));
        // The signal is raised directly and not by a click, so the test does not depend on where
        // the entry sits and can go on reading its text afterwards.
        QMetaObject::invokeMethod(overlay, "triggered");
        rig.draw();
        EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), Model::OverlayMode::standard);
        // The title comes from the current mode, so it turns to Hide once the overlay is up.
        EXPECT_EQ(overlay->property("text").toString(), QStringLiteral("Hide Floating Overlay"));
        // Compact is a second way of being shown. Triggering the entry from it must clear the mode
        // altogether and not step over to standard.
        Staging::set(navigationOf(*rig.testing).overlay, Model::OverlayMode::compact);
        rig.draw();
        QMetaObject::invokeMethod(overlay, "triggered");
        EXPECT_FALSE(navigationOf(*rig.testing).overlay.get().has_value());
    }
}

// Moves by Tab and presses with Return, with no mouse at any point. Focus carries over from one
// button to the next, so each search goes on from where the last one ended.
TEST(LiveToolbarView, TheKeyboardReachesAndPressesTheButtons) {
    LiveScreenRig rig;
    rig.record();
    rig.load(1100, 780);
    // Presses Tab until the target has focus, at most 40 times, so a control outside the Tab order
    // fails the test and does not hang it. A target that already has focus needs no press, and a
    // missing one returns false.
    const auto tabTo = [&rig](const QString& name) {
        QQuickItem* target = rig.item(name);
        for (int step = 0; step < 40 && target && !target->hasActiveFocus(); ++step)
            rig.harness.key(Qt::Key_Tab);
        return target && target->hasActiveFocus();
    };
    ASSERT_TRUE(tabTo(QStringLiteral("live.pause")));
    rig.harness.key(Qt::Key_Return);
    EXPECT_EQ(rig.testing.live->state(), LiveState::paused);
    // The starting state is read and not assumed, so the checks below hold whether the inspector
    // begins open or closed.
    const bool open = layoutOf(*rig.testing).inspectorOpen();
    EXPECT_EQ(rig.shows(QStringLiteral("live.summaryPanel")), open);
    ASSERT_TRUE(tabTo(QStringLiteral("live.summaryPanelButton")));
    rig.harness.key(Qt::Key_Return);
    // The model has changed as soon as the key is handled; the panel follows only after the draw
    // on the next line.
    EXPECT_EQ(layoutOf(*rig.testing).inspectorOpen(), !open);
    rig.draw();
    EXPECT_EQ(rig.shows(QStringLiteral("live.summaryPanel")), !open);
    ASSERT_TRUE(tabTo(QStringLiteral("live.more")));
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    QQuickItem* menu = rig.item(QStringLiteral("live.more.commandPalette"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QMetaObject::invokeMethod(menu, "triggered");
    // An assertion, because the next line reads through the optional.
    ASSERT_TRUE(navigationOf(*rig.testing).sheet.get().has_value());
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get()->kind, Model::SheetKind::Kind::palette);
}

// Takes the title through one long session: edit and leave by mouse, empty it, then edit again by
// keyboard. Each part starts from the text and focus the one before left behind.
TEST(EditableTitleView, EditsWriteTheSessionTitleAndLeavingKeepsThem) {
    LiveScreenRig rig;
    rig.record();
    rig.testing.live->setTitle("Weekly sync");
    rig.load(1100, 780);
    QQuickItem* title = rig.item(QStringLiteral("live.title"));
    QQuickItem* field = rig.item(QStringLiteral("live.title.field"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(field, nullptr);
    // The text field exists from the start and is only hidden, so its being there says nothing
    // about editing; its visibility does.
    EXPECT_FALSE(field->isVisible());
    rig.harness.click(title);
    EXPECT_TRUE(field->hasActiveFocus());
    // Puts the caret at the end wherever the click left it, so the typed character is appended and
    // the result is known.
    rig.harness.key(Qt::Key_End);
    rig.harness.type(QStringLiteral("!"));
    // Read before editing ends: each key goes straight into the session's title and there is no
    // separate commit.
    EXPECT_EQ(rig.testing.live->title(), "Weekly sync!");
    // Clicking elsewhere ends editing and keeps what was typed.
    rig.harness.click(rig.item(QStringLiteral("live.timelineRow")));
    rig.draw();
    EXPECT_FALSE(title->property("editing").toBool());
    EXPECT_EQ(rig.testing.live->title(), "Weekly sync!");
    // Emptied, it stays empty.
    rig.harness.click(title);
    // Selects everything first, so a single Backspace empties the field.
    rig.harness.key(Qt::Key_A, Qt::ControlModifier);
    rig.harness.key(Qt::Key_Backspace);
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    // The empty title must be kept as it is, with no return to "Weekly sync!".
    EXPECT_EQ(rig.testing.live->title(), "");
    EXPECT_FALSE(title->property("editing").toBool());
    // Ending with Return hands focus from the field back to the title; without that, the next
    // Return would have nothing to act on.
    EXPECT_TRUE(title->hasActiveFocus());
    // Return starts editing again from the keyboard.
    rig.harness.key(Qt::Key_Return);
    EXPECT_TRUE(title->property("editing").toBool());
    EXPECT_TRUE(field->hasActiveFocus());
    rig.harness.type(QStringLiteral("Retro"));
    rig.harness.key(Qt::Key_Return);
    // The field was empty when editing began again, so the result is exactly what was typed.
    EXPECT_EQ(rig.testing.live->title(), "Retro");
    EXPECT_FALSE(title->property("editing").toBool());
}

TEST(EditableTitleView, TabReachesItAndALongTitleElides) {
    LiveScreenRig rig;
    rig.record();
    // Two hundred wide letters are more than any room the toolbar can give at 1100 points, which
    // makes the cut certain.
    rig.testing.live->setTitle(std::string(200, 'w'));
    rig.load(1100, 780);
    QQuickItem* title = rig.item(QStringLiteral("live.title"));
    ASSERT_NE(title, nullptr);
    // More than the class's 170: the toolbar's spare room, and still cut.
    EXPECT_GT(title->width(), 170);
    auto* label = title->property("label").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->property("truncated").toBool());
    EXPECT_EQ(Testing::accessibleName(title), QStringLiteral("Meeting title"));
    bool reached = false;
    // Stops at the first press that lands on the title, so that the Return below acts on it; the
    // limit of 30 keeps an unreachable title from looping forever.
    for (int step = 0; step < 30 && !reached; ++step) {
        rig.harness.key(Qt::Key_Tab);
        reached = title->hasActiveFocus();
    }
    EXPECT_TRUE(reached);
    rig.harness.key(Qt::Key_Return);
    EXPECT_TRUE(title->property("editing").toBool());
}

// Has a fixed size and no markers, so it is loaded as it stands. settling and since sit on the
// root item because that is the object loadInline() returns, and the test changes them there with
// setProperty().
const char* const finishingHost = R"(
    import QtQuick
    import Orvo.App
    import Orvo.Screens
    Item {
        width: 320; height: 60
        property bool settling: false
        property var since
        LiveScreenModel {
            id: live
            bridge: AppBridge
        }
        FinishingStatus {
            objectName: "status"
            presenter: live.finishingStatus
            settlingSpeakers: parent.settling
            since: parent.since
        }
    })";

// Shows the status on its own, outside the toolbar, and steps time by hand. The expected texts are
// running totals of the waits: 7, then 8, 12, 40 and 41 seconds after the start.
TEST(FinishingStatusView, CountsFromSinceOnTheModelsClockAcrossTheStages) {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    App::AppBridge::install(harness.engine(), bridge);
    QObject* root = harness.loadInline(finishingHost);
    ASSERT_NE(root, nullptr);
    // The start is taken from the model's clock and not the system's, because that is the clock
    // the test moves.
    const double start = testing.wallTime;
    root->setProperty("since", start);
    harness.settle();
    QQuickItem* status = harness.findItem(QStringLiteral("status"));
    ASSERT_NE(status, nullptr);
    auto* texts = status->property("status").value<QObject*>();
    ASSERT_NE(texts, nullptr);
    // Two things must advance together: the model's clock, which gives the elapsed time, and the
    // harness's executor, which fires the timers. The clock goes first, so that a tick sees the
    // new time; settling then brings the text into the QML.
    const auto wait = [&](double seconds) {
        testing.wallTime += seconds;
        harness.executor().advance(seconds);
        harness.settle();
    };
    EXPECT_EQ(texts->property("detail").toString(), QStringLiteral("0:00"));
    wait(7);
    EXPECT_EQ(texts->property("detail").toString(), QStringLiteral("0:07"));
    // One more second crosses from 7 to 8, where the added words begin, so the two checks together
    // pin the switch to that second.
    wait(1);
    EXPECT_EQ(texts->property("detail").toString(), QStringLiteral("0:08 · saving follows"));
    wait(4);
    // The spoken form gives the seconds in words and leaves out the added hint, so a screen reader
    // is not read the whole line.
    EXPECT_EQ(Testing::accessibleName(status),
              QStringLiteral("Finishing the last words…, 12 seconds"));
    // Brings the total to 40 seconds: 7 + 1 + 4 + 28.
    wait(28);
    root->setProperty("settling", true);
    // No time passes in this step. The title changes with the stage, while the count goes on from
    // the same start and does not begin again at zero.
    harness.settle();
    EXPECT_EQ(texts->property("title").toString(), QStringLiteral("Finishing speaker labels…"));
    EXPECT_EQ(texts->property("detail").toString(),
              QStringLiteral("0:40 · long meetings take longer; nothing is lost"));
    wait(1);
    EXPECT_EQ(texts->property("detail").toString(),
              QStringLiteral("0:41 · long meetings take longer; nothing is lost"));
    // A start still to come reads 0:00.
    root->setProperty("settling", false);
    // The start lies 30 seconds ahead, so the difference is negative and must be held at zero.
    root->setProperty("since", testing.wallTime + 30);
    harness.settle();
    EXPECT_EQ(texts->property("detail").toString(), QStringLiteral("0:00"));
    EXPECT_EQ(Testing::accessibleName(status),
              QStringLiteral("Finishing the last words…, 0 seconds"));
}

// Walks through five phases, the size classes and both colour schemes with a new rig for each. The
// pictures are checked for being drawn and saved, not compared with stored ones; they are there to
// be looked at.
TEST(LiveScreenPictures, RenderEachClassRecordingPausedAndFinishingLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-live-screen"};
    const char* kept = std::getenv("ORVO_LIVE_PNG");
    // Without the variable the pictures go to the temporary folder and are not meant to outlast
    // the test.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    // "summary": the segment chosen in a narrow window.
    enum class Phase { recording, paused, finishing, summary, idle };
    for (const Phase phase :
         {Phase::recording, Phase::paused, Phase::finishing, Phase::summary, Phase::idle}) {
        for (const auto sizeClass : Model::allSizeClasses) {
            for (const bool dark : {false, true}) {
                const Model::LayoutSize size = Model::sampleSize(sizeClass);
                SCOPED_TRACE(::testing::Message()
                             << static_cast<int>(phase) << " " << Model::label(sizeClass)
                             << (dark ? " dark" : ""));
                DesignSystem::EnvironmentOverrides look;
                look.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                // Animations are held still, so a picture does not depend on the moment it was
                // grabbed.
                look.staticMotion = true;
                LiveScreenRig rig(true, look);
                if (phase != Phase::idle) rig.record();
                rig.testing.live->setTitle("Quarterly planning with the design team");
                // 782 seconds read as 00:13:02 in the timer, later than the last line at 00:09:30,
                // so the picture is consistent.
                rig.testing.live->setElapsedSeconds(782);
                rig.testing.live->setLevels({0.6, 0.3});
                rig.testing.live->setLines({liveScreenLine("l1", "00:00:10", "me"),
                                            liveScreenLine("l2", "00:04:00", "s1"),
                                            liveScreenLine("l3", "00:09:30", "s2")});
                // Comes after setLines(), because the bookmark refers to the id of a line that has
                // to be there.
                rig.testing.live->toggleBookmark("l2");
                layoutOf(*rig.testing).setInspectorOpen(true);
                // The finishing pictures are taken from a paused session with the finishing flag
                // added below, so the recording is no longer running in them.
                if (phase == Phase::paused || phase == Phase::finishing) rig.testing.live->pause();
                if (phase == Phase::summary)
                    Staging::set(navigationOf(*rig.testing).liveSegment, 1);
                if (phase == Phase::finishing) {
                    OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*rig.testing,
                                                                                  true);
                    // Nine seconds back on the model's clock gives an elapsed time past the eighth
                    // second, where the status gains its added words.
                    Staging::set(recordingOf(*rig.testing).finishingSince,
                                 rig.testing.wallTime - 9);
                }
                rig.load(static_cast<int>(size.width), static_cast<int>(size.height));
                const QImage image = rig.harness.grab();
                // A failed grab leaves the whole test, so the remaining combinations are not
                // drawn.
                ASSERT_FALSE(image.isNull());
                // Indexed by the value of Phase, so the order here must be that of the
                // enumerators: paused is 1 and idle is 4. A phase added or moved there has to be
                // added or moved here too, or pictures get the wrong name.
                const char* names[] = {"recording", "paused", "finishing", "summary", "idle"};
                const auto file = out / (std::string("live-") + names[static_cast<int>(phase)] +
                                         "-" + std::string(Model::label(sizeClass)) +
                                         (dark ? "-dark.png" : "-light.png"));
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

// Runs the live scenes through the snapshot renderer, which takes its QML from a file. The inline
// host is therefore adapted, written to a folder and passed on by URL.
TEST(LiveScreenPictures, TheLiveScenesRenderAtEveryClass) {
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-live-scenes"};
    // Turns the inline host into one that fills whatever holds it: the markers give way to a
    // nominal 100 by 100, and anchors.fill then takes the size from the parent. The literals split
    // over two lines are joined by the compiler and must match the host's text exactly.
    const std::string host = QString::fromUtf8(liveScreenHost)
                                 .replace(QStringLiteral("width: %1; height: %2"),
                                          QStringLiteral("width: 100; height: 100"))
                                 .replace(QStringLiteral("WindowLayout.size: Qt.size(width, "
                                                         "height)"),
                                          QStringLiteral("WindowLayout.size: Qt.size(width, "
                                                         "height); anchors.fill: parent"))
                                 .toStdString();
    // The scenes load this file while they are rendered, so the folder has to stay alive until
    // renderAll() has returned.
    const QUrl root =
        QUrl::fromLocalFile(QString::fromStdString(folder.write("LiveHost.qml", host).string()));
    using Snapshot::SnapshotScene;
    const Model::AccountState demo = Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    const Model::Screen live{Model::Screen::Kind::live};
    const auto update = Model::AppUpdateStatus::notChecked();
    // The scenes share one account, update status and root, and differ in the optional last
    // argument, a function that changes the model or the session for that scene.
    const std::vector<SnapshotScene> scenes = {
        SnapshotScene::window("live", live, true, demo, update, root),
        SnapshotScene::window("live-sum-off", live, true, demo, update, root,
                              [](Model::AppModel&, Model::SampleLiveSession& session) {
                                  session.setAIEnabled(false);
                                  session.setSummaryState(Model::LiveSummaryState::off);
                              }),
        SnapshotScene::window("end1", live, true, demo, update, root,
                              [](Model::AppModel& model, Model::SampleLiveSession& session) {
                                  // The session is paused before the end-of-meeting sheet goes up,
                                  // so the picture shows the sheet over a recording that has
                                  // stopped counting.
                                  session.pause();
                                  Staging::set(
                                      navigationOf(model).sheet,
                                      Model::SheetKind::of(Model::SheetKind::Kind::endOfMeeting));
                              }),
        SnapshotScene::window("live-translation", live, true, demo, update, root,
                              [](Model::AppModel& model, Model::SampleLiveSession&) {
                                  Staging::set(translationOf(model).autoTranslateTranscript, true);
                              }),
    };
    const char* kept = std::getenv("ORVO_LIVE_PNG");
    // The default is a subfolder, which keeps the pictures apart from LiveHost.qml in the same
    // temporary folder.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // Four scenes at five classes in two colour schemes make 40 files. Adding a scene or a class
    // means changing this product.
    EXPECT_EQ(files.size(), 4u * 5u * 2u);
    for (const auto& file : files) {
        // Each file is read back from disk, so one that was written but cannot be decoded fails as
        // well, and its path is printed.
        EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
