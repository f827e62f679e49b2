// The live summary panel on an offscreen window over the bridge and the
// kit's fakes: its identifiers and names, the buttons while an update runs,
// wrapping of long error texts, plain error text, the hover, the citation
// chip, the answer block's size and the keyboard path; then the panel drawn
// on the sample services as the snapshot scenes draw it.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::ContractKit::AppModelTesting;
using State = Model::LiveSummaryState;

// A fixed 340 by 900 scene holding the panel and a model on the AppBridge that the rig installs.
// The root carries `sheet`, `doneCount` and `bg2` as properties so that C++ can set the panel's
// style, count its done signals and read the theme colour by name. `WindowLayout.size` is bound to
// the root's size, so setting the width or height from C++ also changes the layout the panel sees.
constexpr const char* summaryScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: scene
        property bool sheet: false
        property int doneCount: 0
        property color bg2: Tok.bg2
        width: 340
        height: 900
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        LiveScreenModel {
            id: live
            bridge: AppBridge
        }
        LiveSummaryPanel {
            objectName: "panelRoot"
            presenter: live.summaryPanel
            anchors.fill: parent
            sheetStyle: scene.sheet
            onDone: scene.doneCount++
        }
    })";

// Derives the citation from the item's id: id "1" cites line "l-1" at "00:11" in "m1". The hover
// test relies on this pattern when it expects "l-2" for the second item.
Model::LiveSummaryItem summaryItem(std::string id, std::string text) {
    // Built before the return statement because `id` is moved there; reading it afterwards could
    // give an empty line id.
    Model::Citation cite("l-" + id, "00:1" + id, "m1");
    return {std::move(id), std::move(text), std::move(cite)};
}

// One section with the ids "1" and "2", which reappear at the end of the identifiers the tests
// look up, such as live.summaryItem.2.
std::vector<Model::LiveSummarySection> twoItems() {
    Model::LiveSummarySection section;
    section.key = "decisions";
    section.title = "Decisions";
    section.items = {summaryItem("1", "First decision"), summaryItem("2", "Second decision")};
    return {section};
}

// Members are destroyed in reverse order, so the harness goes first, then the bridge, then the
// model the bridge was built on. Keep that order when adding members. `root` is a plain pointer
// that the rig never deletes; a test checks it for null before using the scene.
struct PanelQmlRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // Starts signed in with AI on and the summary state ok, then lets `prepare` override any of
    // it. All of this happens before the scene loads, so the panel's first drawing already has the
    // test's state.
    explicit PanelQmlRig(const std::function<void(AppModelTesting&)>& prepare = {},
                         bool sample = false) {
        testing.store->sampleStore = sample;
        testing.account->setAccountState(AccountState::signedIn("Zofia", "me@example.com"));
        testing.live->setAIEnabled(true);
        testing.live->setSummaryState(State::ok);
        if (prepare) prepare(testing);
        // Work queued by the setters above runs here, before the bridge is installed and the scene
        // loaded.
        testing.executor.runQueued();
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(summaryScene);
        settle();
    }
    // Call this after each change to the fakes or the scene and before checking the result. The
    // first pass lets the scene react, the executor then runs what was queued, and the second pass
    // brings those results into the scene. The final grab renders a frame; its image is not
    // needed.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const char* name) const { return harness.findItem(QString::fromUtf8(name)); }
    // False both when no item has the name and when the item, or a parent of it, is hidden. A test
    // that needs to tell these apart must look the item up itself.
    bool shows(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    bool enabled(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isEnabled();
    }
    // Gives the centre in scene coordinates, which is what a mouse event sent to the window
    // expects, however deeply the item is nested.
    QPoint centreOf(QQuickItem* found) const {
        return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
    }
};

TEST(LiveSummaryPanelQml, IdentifiersNamesAndButtonsWhileUpdating) {
    PanelQmlRig rig([](AppModelTesting& t) {
        t.live->setSummary(twoItems());
        t.live->setSummaryPause(Model::LiveSummaryScheduler::Pause::noNewText);
    });
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* panel = rig.item("panelRoot");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Testing::accessibleName(panel), "Live summary");
    EXPECT_TRUE(rig.shows("live.summaryPaused"));
    EXPECT_TRUE(rig.enabled("live.summaryResume"));
    EXPECT_TRUE(rig.shows("live.summaryItem.1"));
    EXPECT_FALSE(rig.shows("live.summaryFailure"));

    rig.testing.live->setUpdatingSummary(true);
    rig.settle();
    // The pause set at the start still stands, so it is the running update that disables Resume.
    EXPECT_FALSE(rig.enabled("live.summaryResume"));
    EXPECT_FALSE(rig.enabled("live.summaryUpdate"));
    EXPECT_EQ(rig.item("live.summaryStatus")->property("text").toString(), "Updating\u2026");

    // An error with a summary: the failure note, its Retry disabled while
    // updating; without a summary the card, whose Retry stays enabled.
    rig.testing.live->setSummaryPause(std::nullopt);
    // The update started above is still running, which is why Retry is first expected to be
    // disabled and then enabled once the flag is cleared.
    rig.testing.live->setSummaryState(State::error);
    rig.settle();
    EXPECT_TRUE(rig.shows("live.summaryFailure"));
    EXPECT_FALSE(rig.enabled("live.summaryRetry"));
    rig.testing.live->setUpdatingSummary(false);
    rig.settle();
    EXPECT_TRUE(rig.enabled("live.summaryRetry"));
    rig.testing.live->setUpdatingSummary(true);
    // Clearing the summary while the error state stays moves the panel from the failure note to
    // the message card.
    rig.testing.live->setSummary({});
    rig.settle();
    EXPECT_FALSE(rig.shows("live.summaryFailure"));
    EXPECT_TRUE(rig.shows("live.summaryMessage.action"));
    EXPECT_TRUE(rig.enabled("live.summaryMessage.action"));
    rig.harness.click(rig.item("live.summaryMessage.action"));
    EXPECT_EQ(rig.testing.live->summaryRetries, 1);

    // Signed out: the sign-in card's button, disabled while signing in.
    rig.testing.account->setAccountState(AccountState::signedOut());
    // The live session is still in its error state with an update running; changing the account
    // state is enough to bring up the sign-in button.
    rig.settle();
    EXPECT_TRUE(rig.shows("ai.signIn"));
    EXPECT_TRUE(rig.enabled("ai.signIn"));
    rig.testing.account->setAccountState(AccountState::signingIn());
    rig.settle();
    EXPECT_FALSE(rig.enabled("ai.signIn"));
}

TEST(LiveSummaryPanelQml, ErrorTextsWrapAndShowAsTyped) {
    // Joins three hard cases: markup at the front, 60 letters with no space to break at, and
    // ordinary words that need further lines.
    const std::string longError = "<img src=x> " + std::string(60, 'w') + " " +
                                  "the provider said something long about the request";
    PanelQmlRig rig([&](AppModelTesting& t) {
        t.live->setSummary(twoItems());
        t.live->setSummaryState(State::error);
        t.live->setSummaryError(longError);
    });
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* note = rig.item("live.summaryFailure");
    QQuickItem* noteText = rig.item("live.summaryFailure.text");
    ASSERT_TRUE(note && noteText);
    EXPECT_GT(noteText->property("lineCount").toInt(), 1);
    // The text's right edge is mapped into the note's coordinates, so the text's own offset inside
    // the note counts too. A text as wide as the note but indented would fail here.
    EXPECT_LE(noteText->mapToItem(note, QPointF(noteText->width(), 0)).x(), note->width());
    EXPECT_GT(note->height(), noteText->height());

    rig.testing.live->setSummary({});
    rig.settle();
    QQuickItem* body = rig.item("live.summaryMessage.body");
    ASSERT_NE(body, nullptr);
    // The card appends its own sentence to the error. Comparing the whole string shows that the
    // tag is passed on unchanged, and the plain text format below keeps it from being read as
    // markup.
    EXPECT_EQ(body->property("text").toString().toStdString(),
              longError + " Transcription is unaffected.");
    EXPECT_EQ(body->property("textFormat").toInt(), 0) << "plain text";
    EXPECT_GT(body->property("lineCount").toInt(), 1);
    EXPECT_LE(body->width(), rig.item("panelRoot")->width());
    // The rich text of the note drew the tag's characters, not an image.
    rig.testing.live->setSummary(twoItems());
    rig.settle();
    // `noteText` was found before the summary was cleared, so this line needs the panel to keep
    // the same item through that change. The note holds rich text, so the error's angle brackets
    // must arrive escaped.
    EXPECT_NE(noteText->property("text").toString().indexOf("&lt;img src=x&gt;"), -1);
}

TEST(LiveSummaryPanelQml, HoverMovesFromItemToItemAndTheChipOpensTheCitation) {
    PanelQmlRig rig([](AppModelTesting& t) { t.live->setSummary(twoItems()); });
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* first = rig.item("live.summaryItem.1");
    QQuickItem* second = rig.item("live.summaryItem.2");
    ASSERT_TRUE(first && second);
    QTest::mouseMove(rig.harness.window(), rig.centreOf(first));
    rig.settle();
    EXPECT_TRUE(first->property("hovered").toBool());
    QTest::mouseMove(rig.harness.window(), rig.centreOf(second));
    rig.settle();
    // Moving to the second item must also clear the first; checking the second alone would miss
    // two items highlighted at once.
    EXPECT_FALSE(first->property("hovered").toBool());
    EXPECT_TRUE(second->property("hovered").toBool());

    rig.harness.click(rig.item("live.summaryItem.2.cite"));
    rig.settle();
    // The chip belongs to item 2, whose citation was built with the line id "l-2", so playback
    // must be on that line.
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l-2");
}

TEST(LiveSummaryPanelQml, AnswerBlockOnlyInSampleModeAtXL) {
    // A window size and mode with the block height expected there. The last two rows each differ
    // from the first in one value, the width or the sample flag, so each shows that this condition
    // alone hides the block. The height is no fixed share of the window: 400 of 1000, but 220 of
    // 500.
    struct Case {
        bool sample;
        int width;
        int height;
        double block;  // 0: none
    };
    const Case cases[] = {{true, 1920, 1000, 400},
                          {true, 1920, 500, 220},
                          {true, 1600, 1000, 0},
                          {false, 1920, 1000, 0}};
    for (const Case& c : cases) {
        // Each case gets a new rig, as the sample flag is set in the constructor before the scene
        // loads.
        PanelQmlRig rig({}, c.sample);
        ASSERT_NE(rig.root, nullptr);
        rig.root->setProperty("width", c.width);
        rig.root->setProperty("height", c.height);
        rig.settle();
        QQuickItem* block = rig.item("live.summaryHistory");
        // The block must exist even where it is not shown: a hidden case is checked through its
        // visibility, not its absence.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->isVisible(), c.block > 0) << c.width << "x" << c.height;
        if (c.block > 0) {
            EXPECT_DOUBLE_EQ(block->height(), c.block);
        }
    }
}

TEST(LiveSummaryPanelQml, KeyboardReachesUpdateCadenceAndTheCard) {
    PanelQmlRig rig([](AppModelTesting& t) { t.live->setSummaryState(State::waiting); });
    ASSERT_NE(rig.root, nullptr);
    // With no summary set, the error state shows the card, whose Retry the loop has to reach.
    rig.testing.live->setSummaryState(State::error);
    rig.settle();
    QQuickWindow* window = rig.harness.window();
    // Tab by Tab until each control has had the focus once.
    bool update = false, card = false, manual = false;
    // Twelve presses bound the loop if a control can't be reached; the checks after it then fail.
    // The flags keep a control from being pressed again should the focus come round a second time.
    for (int i = 0; i < 12 && !(update && card && manual); ++i) {
        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        QQuickItem* focused = window->activeFocusItem();
        if (!focused) continue;
        const QString name = Testing::accessibleName(focused);
        if (name == "Update now" && !update) {
            update = true;
            rig.harness.key(Qt::Key_Space);
            rig.settle();
            // Update now and Retry raise the same counter, so expecting 1 here and 2 at Retry also
            // fixes their Tab order: Update now comes first.
            EXPECT_EQ(rig.testing.live->summaryRetries, 1);
        } else if (name == "Retry" && !card) {
            card = true;
            rig.harness.key(Qt::Key_Space);
            rig.settle();
            EXPECT_EQ(rig.testing.live->summaryRetries, 2);
        } else if (name == "Manual" && !manual) {
            manual = true;
            rig.harness.key(Qt::Key_Space);
            rig.settle();
            EXPECT_EQ(rig.item("live.summaryCadence")->property("selection").toInt(), 3);
        }
    }
    EXPECT_TRUE(update);
    EXPECT_TRUE(card);
    EXPECT_TRUE(manual);
    // Choosing Manual changed the cadence's selection without any interval call reaching the
    // account.
    EXPECT_TRUE(rig.testing.account->intervalCalls.empty());
}

TEST(LiveSummaryPanelQml, SheetStyleIsRoundedWithDoneAndTheSideStyleSquare) {
    PanelQmlRig rig;
    ASSERT_NE(rig.root, nullptr);
    // Read from the scene instead of written as a number, so the pixel checks follow the theme's
    // value.
    const QColor bg2 = rig.root->property("bg2").value<QColor>();
    EXPECT_FALSE(rig.shows("live.summaryDone"));
    // The corner is the panel's own colour at the side, the window's past
    // the rounding as a sheet.
    EXPECT_EQ(QColor(rig.harness.grab().pixel(2, 2)), bg2);
    rig.root->setProperty("sheet", true);
    rig.settle();
    EXPECT_NE(QColor(rig.harness.grab().pixel(2, 2)), bg2);
    // A point halfway across the 340 wide panel still has the panel's colour, so the change at the
    // corner comes from its shape and not from a new background.
    EXPECT_EQ(QColor(rig.harness.grab().pixel(170, 400)), bg2);
    ASSERT_TRUE(rig.shows("live.summaryDone"));
    rig.harness.click(rig.item("live.summaryDone"));
    EXPECT_EQ(rig.root->property("doneCount").toInt(), 1);
}

// The panel as the live screen would show it, on the sample services: at
// the side from M on, as a sheet below that. Drawn as the snapshot scenes
// draw, light and dark at every class.
constexpr const char* hostScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: host
        readonly property bool narrow: width < 960
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        Text {
            x: 24; y: 24
            text: "Transcript"
            textFormat: Text.PlainText
            color: Tok.t3
        }
        LiveScreenModel {
            id: live
            bridge: AppBridge
        }
        LiveSummaryPanel {
            presenter: live.summaryPanel
            x: host.narrow ? 0 : host.width - width
            y: host.narrow ? 48 : 0
            width: host.narrow ? host.width : 360
            height: host.height - y
            sheetStyle: host.narrow
        }
    })";

TEST(LiveSummaryPanelScenes, RenderLightAndDarkAtEveryClass) {
    // Declared first so that it outlives the folder, the scenes and the rendering below.
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-live-summary"};
    // The scenes take their root as a URL, so the QML text is written to a real file first.
    const QUrl root = QUrl::fromLocalFile(
        QString::fromStdString(folder.write("LiveSummaryHost.qml", hostScene).string()));
    using Snapshot::SnapshotScene;
    const Model::AccountState demo = Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    // Three states of the same host: signed in, signed out, and signed in with AI turned off. The
    // last stays signed in so that its images differ from the sign-in ones by the live state.
    const std::vector<SnapshotScene> scenes = {
        SnapshotScene::window("live", Model::Screen{Model::Screen::Kind::live}, true, demo,
                              Model::AppUpdateStatus::notChecked(), root),
        SnapshotScene::window("live-sum-signin", Model::Screen{Model::Screen::Kind::live}, true,
                              Model::AccountState::signedOut(),
                              Model::AppUpdateStatus::notChecked(), root),
        SnapshotScene::window("live-sum-off", Model::Screen{Model::Screen::Kind::live}, true, demo,
                              Model::AppUpdateStatus::notChecked(), root,
                              [](Model::AppModel&, Model::SampleLiveSession& live) {
                                  live.setAIEnabled(false);
                                  live.setSummaryState(State::off);
                              }),
    };
    // Set this variable to a folder to have the images written there for viewing; otherwise they
    // go into the temporary folder.
    const char* kept = std::getenv("ORVO_LIVE_SUMMARY_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // Three scenes at five size classes in light and dark make 30 files. Adding a scene or a size
    // class means changing this product.
    EXPECT_EQ(files.size(), 3u * 5u * 2u);
    for (const auto& file : files) {
        const QImage image(QString::fromStdString(file.string()));
        // A null image means the file could not be read or decoded. What the picture shows is not
        // compared with anything.
        EXPECT_FALSE(image.isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
