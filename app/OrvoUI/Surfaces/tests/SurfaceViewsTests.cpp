// The overlay and the tray panel drawn offscreen over the bridge and the
// kit's fakes, with any QML warning failing the test: each mode and
// section light and dark, the keyboard paths, the ask card's chips and
// Done, and reduce motion. PNGs go to $ORVO_SURFACE_PNGS when it is set.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "RecordingSurfaceWindows.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::Answer;
using Model::Citation;
using Model::LiveState;
using Model::OverlayMode;
using Model::PartialLine;
using Model::TranscriptLine;
using Model::ContractKit::AppModelTesting;

// The alias puts the view's mode on the root object, the one that load() returns, so a test
// switches modes with a plain setProperty("mode", ...). The root follows the view's height with 20
// px above and below, and its colour is the backdrop that the see-through test swaps.
constexpr const char* overlayScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Surfaces
    Rectangle {
        property alias mode: view.mode
        width: 480
        height: view.height + 40
        color: Tok.bg2
        FloatingOverlayView {
            id: view
            x: 20
            y: 20
            width: implicitWidth
            height: implicitHeight
        }
    })";

// `focus: true` hands the panel the keys as the scene loads, so the arrow tests can press Down
// without clicking first. The object name is how the see-through test finds the view, as
// "overlay.root" is for the overlay.
constexpr const char* panelScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Surfaces
    Rectangle {
        width: 340
        height: panel.implicitHeight + 40
        color: Tok.bg2
        MenuBarPanel {
            id: panel
            objectName: "panel"
            x: 20
            y: 20
            width: implicitWidth
            height: implicitHeight
            focus: true
        }
    })";

// Lines made here share one time, so a test tells them apart by id. The citations further down
// name those ids.
TranscriptLine viewLine(const std::string& id, const std::string& speaker,
                        const std::string& text) {
    TranscriptLine l;
    l.id = id;
    l.time = "00:00:01";
    l.speakerID = speaker;
    l.text = text;
    return l;
}

// The order of the members matters. The bridge is built on testing.model, so `testing` comes
// first; the harness comes last and is therefore destroyed first, taking the scene down while the
// bridge, the windows and the model it was bound to still live.
struct SurfaceRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    RecordingSurfaceWindows windows;
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit SurfaceRig(AppModelTesting::Options options = {}) : testing(options) {
        // With calls held, a question stays unanswered until the test passes its own answer to
        // release(), so a test can look at the state before and after. The queue is then run once,
        // so that work from setting up the model is done before the test acts.
        testing.ask->holdCalls = true;
        testing.executor.runQueued();
    }
    // The environment, the bridge and the windows have to be in place before loadInline(), because
    // the scene's bindings are evaluated as it is created. `root` is null when creation failed;
    // the harness has reported that already.
    void load(const char* scene, bool dark = false, bool reduceMotion = false) {
        DesignSystem::EnvironmentOverrides env;
        env.colorScheme = dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
        env.reduceMotion = reduceMotion;
        harness.setEnvironment(env);
        App::AppBridge::install(harness.engine(), bridge);
        attachSurfaceWindows(harness.engine(), windows);
        root = harness.loadInline(scene);
        settle();
    }
    // Two executors are at work: the harness's own for the views and the testing one for the
    // model. The first pass lets the scene pass its input on, the middle step runs the model's
    // queued work, and the last pass lets the scene show the result.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    void recordWithLines() {
        testing.live->setTitle("Quarterly planning");
        testing.live->start();
        testing.live->setAIEnabled(true);
        // 754 s is 12 min 34 s, the "12:34" that the clock test searches for; change both
        // together.
        testing.live->setElapsedSeconds(754);
        testing.live->addLine(viewLine("l1", "s1", "We start with the pilot branches."));
        testing.live->addLine(viewLine("l2", "s2", "{Um, }the [e-KYC] checks are the risk."));
        testing.live->setPartial(PartialLine{"s1", "00:00:09", "and the date moves to"});
        testing.live->setLevels({0.6, 0.3});
        testing.executor.runQueued();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // Null when no item has the keys. It needs a window, so call it after load().
    QQuickItem* focused() const { return harness.window()->activeFocusItem(); }
};

// A picture with something drawn on it: more than a handful of colours.
bool drawn(const QImage& image) {
    // Sampling every second row and column reads about a quarter of the pixels, enough to tell a
    // drawn scene from an empty one: a flat fill gives one colour and fails, and so does a picture
    // with exactly eight.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

// The folder must exist, since QImage::save() creates none. The name becomes the file name, such
// as panel-idle-dark.png.
void keep(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("ORVO_SURFACE_PNGS"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// `prepare` may be empty, which leaves the model idle, and `mode` is null for the panel, whose
// scene has no such property. `sample` goes into the model's options, so it has to be known before
// the rig is built.
struct Drawing {
    std::string name;
    bool sample;
    std::function<void(SurfaceRig&)> prepare;
    const char* scene;
    const char* mode;  // overlay only
};

TEST(SurfaceViews, EachModeAndSectionDrawsLightAndDark) {
    const auto recording = [](SurfaceRig& r) { r.recordWithLines(); };
    const auto paused = [](SurfaceRig& r) {
        r.recordWithLines();
        r.testing.live->pause();
    };
    const auto answered = [](SurfaceRig& r) {
        r.recordWithLines();
        // The order counts: askCatchUp() starts the question, running the queue brings it to the
        // fake, where it is held as call 0, and release(0, ...) then answers it. The citations
        // point at l1 and l2, the ids that recordWithLines() gave its lines.
        askOf(*r.testing).askCatchUp(Model::CatchUpPrompt::miss);
        r.testing.executor.runQueued();
        Answer answer;
        answer.text = "The pilot branches go first; the checks are the main risk.";
        answer.cites = {Citation("l1", "00:01", ""), Citation("l2", "00:05", "")};
        r.testing.ask->release(0, answer);
    };
    const std::vector<Drawing> drawings = {
        {"overlay-compact", false, recording, overlayScene, "compact"},
        {"overlay-compact-idle", false, {}, overlayScene, "compact"},
        {"overlay-standard", false, recording, overlayScene, "standard"},
        {"overlay-standard-idle", false, {}, overlayScene, "standard"},
        {"overlay-standard-sample", true, recording, overlayScene, "standard"},
        {"overlay-ask-empty", false, recording, overlayScene, "ask"},
        {"overlay-ask-answered", false, answered, overlayScene, "ask"},
        {"overlay-ask-sample", true, recording, overlayScene, "ask"},
        {"panel-idle", false, {}, panelScene, nullptr},
        {"panel-idle-sample", true, {}, panelScene, nullptr},
        {"panel-recording", false, recording, panelScene, nullptr},
        {"panel-paused", false, paused, panelScene, nullptr},
    };
    for (const auto& d : drawings) {
        QImage images[2];
        // Each picture gets a fresh rig, so no mode, answer or focus carries over from one drawing
        // to the next.
        for (const bool dark : {false, true}) {
            AppModelTesting::Options options;
            options.sampleStore = d.sample;
            SurfaceRig rig(options);
            if (d.prepare) d.prepare(rig);
            // At rest: the mode set below would otherwise still be on its way.
            rig.load(d.scene, dark, true);
            ASSERT_NE(rig.root, nullptr) << d.name;
            if (d.mode) rig.root->setProperty("mode", QString::fromUtf8(d.mode));
            rig.settle();
            // The bool serves as the index: false is 0, the light image, and true is 1, the dark
            // one.
            images[dark] = rig.harness.grab();
            keep(images[dark], d.name + (dark ? "-dark" : "-light"));
            EXPECT_TRUE(drawn(images[dark])) << d.name << (dark ? " dark" : " light");
        }
        // Both images may be well drawn and still be wrong: a scene that ignored the colour scheme
        // would give the same picture twice.
        EXPECT_NE(images[0], images[1]) << d.name;
    }
}

// The pixels of `view`, inset past its rounded corners, that differ between
// two images of the scene.
int surfacePixelsThatDiffer(const QImage& a, const QImage& b, const QQuickItem& view,
                            double radius) {
    // A rounded corner's curve lies within 0.3 of its radius of the edges
    // along the diagonal; one pixel more keeps its edge's smoothing out.
    const double inset = 0.3 * radius + 1;
    // With a radius of 10 the inset is 4: on the diagonal the curve is 10 * (1 - 0.707), about
    // 2.9, from both edges. A view 100 wide then has its middle 92 compared. Mapping to the scene
    // adds the view's own offset of 20.
    const QRectF inner = view.mapRectToScene(
        QRectF(inset, inset, view.width() - 2 * inset, view.height() - 2 * inset));
    // A grabbed image can hold more pixels than the window has units, so the rectangle is scaled
    // from one to the other. At a ratio of 1 it stays as it is.
    const double scale = double(a.width()) / view.window()->width();
    // toAlignedRect() rounds outwards, so a pixel that the rectangle covers only in part is
    // compared too.
    const QRect pixels(QRectF(inner.topLeft() * scale, inner.size() * scale).toAlignedRect());
    int differ = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence `<=`.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differ;
    return differ;
}

TEST(SurfaceViews, OverlayAndPanelHideWhatLiesBehindThemInLightAndDark) {
    // No compositor blurs behind these windows, so a translucent surface
    // would let the windows behind show through.
    struct Surface {
        const char* scene;
        const char* mode;
        const char* view;
    };
    const std::vector<Surface> surfaces = {
        {overlayScene, "compact", "overlay.root"},
        {overlayScene, "standard", "overlay.root"},
        {overlayScene, "ask", "overlay.root"},
        {panelScene, nullptr, "panel"},
    };
    for (const Surface& surface : surfaces) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(surface.view) + " " + (surface.mode ? surface.mode : "") +
                         (dark ? " dark" : " light"));
            SurfaceRig rig;
            rig.recordWithLines();
            // Reduce motion is on so that the two grabs below differ by the backdrop alone and not
            // by a frame of some animation.
            rig.load(surface.scene, dark, true);
            ASSERT_NE(rig.root, nullptr);
            if (surface.mode) rig.root->setProperty("mode", QString::fromUtf8(surface.mode));
            rig.settle();
            QQuickItem* view = rig.item(QString::fromUtf8(surface.view));
            ASSERT_NE(view, nullptr);
            // A view without this property reads as 0 and stops at the assertion, instead of going
            // on with an inset too small for its corners.
            const double radius = view->property("cornerRadius").toReal();
            ASSERT_GT(radius, 0);
            // Magenta and green are opposites, 255 apart in red, green and blue alike. Even a
            // surface 98 % opaque would let about 5 levels of that through and be counted, while a
            // fully covered pixel is the same in both grabs.
            rig.root->setProperty("color", QColor(Qt::magenta));
            const QImage magenta = rig.harness.grab();
            rig.root->setProperty("color", QColor(Qt::green));
            const QImage green = rig.harness.grab();
            EXPECT_EQ(surfacePixelsThatDiffer(magenta, green, *view, radius), 0);
        }
    }
}

TEST(SurfaceViews, OverlayButtonsGoByTabAndRunFromTheKeyboard) {
    SurfaceRig rig;
    // Holding the finish keeps the model in its finishing state after Stop, so the check below can
    // see it before releaseFinish() lets it end.
    rig.testing.live->holdFinish = true;
    rig.recordWithLines();
    // The scene's text does not bind the view's mode to the model's overlay state, so the test
    // sets both to standard. The later check that the model went to ask mode would mean little
    // without a known start.
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
    rig.load(overlayScene);
    rig.root->setProperty("mode", QStringLiteral("standard"));
    rig.settle();
    std::vector<std::string> names;
    // Six Tabs for six names: the first Tab lands on the first button, and the loop ends with the
    // keys on "Catch me up", where the Space below needs them.
    for (int i = 0; i < 6; ++i) {
        rig.harness.key(Qt::Key_Tab);
        ASSERT_NE(rig.focused(), nullptr);
        names.push_back(Testing::accessibleName(rig.focused()).toStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bookmark", "Pause", "Stop", "Compact",
                                               "Open main window", "Catch me up"}));

    // "Catch me up" from the keyboard asks once and opens ask mode.
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(rig.testing.ask->calls.size(), 1u);
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), OverlayMode::ask);

    // Stop from the keyboard.
    QQuickItem* stop = rig.item(QStringLiteral("overlay.stop"));
    ASSERT_NE(stop, nullptr);
    // Focus is given straight to the button, so this part does not depend on where the Tab order
    // stands once ask mode is open. The reason is the one a real Tab gives, so the control takes
    // it as keyboard focus.
    stop->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_TRUE(Model::isFinishingOf(*rig.testing));
    rig.testing.live->releaseFinish();
    rig.settle();
}

// The first text item showing `text` under the scene's root.
QQuickItem* textShowing(QQuickItem* root, const QString& text) {
    // A stack walks the visual tree, and the text must match in full. Children are popped last to
    // first, so if two items show the same words, the one under the later sibling is found. The
    // class is asked for by name, which also takes in types derived from Text.
    std::vector<QQuickItem*> items{root};
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (item->inherits("QQuickText") && item->property("text").toString() == text) return item;
        for (QQuickItem* child : item->childItems()) items.push_back(child);
    }
    return nullptr;
}

TEST(SurfaceViews, TheClockGrowsWithTheUIScaleAsTheTextsBesideIt) {
    // Only the ratio of the two sizes is compared, so the test holds for any font size. If the
    // title grew by 1.5 and the clock stood still, the ratio would fall to two thirds of its first
    // value, far outside the 0.05 allowed for typical sizes.
    std::vector<double> ratios;
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        SurfaceRig rig;
        rig.recordWithLines();
        // load() has no parameter for the UI scale, so its steps are repeated here in the same
        // order: environment, bridge and windows first, the scene after them.
        DesignSystem::EnvironmentOverrides env;
        env.uiScale = scale;
        rig.harness.setEnvironment(env);
        App::AppBridge::install(rig.harness.engine(), rig.bridge);
        attachSurfaceWindows(rig.harness.engine(), rig.windows);
        rig.root = rig.harness.loadInline(overlayScene);
        rig.root->setProperty("mode", QStringLiteral("standard"));
        rig.settle();
        QQuickItem* clock = textShowing(rig.harness.window()->contentItem(), "12:34");
        QQuickItem* title = textShowing(rig.harness.window()->contentItem(), "Quarterly planning");
        ASSERT_NE(clock, nullptr);
        ASSERT_NE(title, nullptr);
        ratios.push_back(clock->property("font").value<QFont>().pointSizeF() /
                         title->property("font").value<QFont>().pointSizeF());
    }
    EXPECT_NEAR(ratios[1], ratios[0], 0.05);
}

TEST(SurfaceViews, TheRootNamesStateAndClock) {
    SurfaceRig rig;
    rig.testing.live->start();
    rig.testing.live->pause();
    // 247 s is 4 min 7 s, which the name gives as 04:07 with both parts padded to two digits.
    rig.testing.live->setElapsedSeconds(247);
    rig.load(overlayScene);
    QQuickItem* root = rig.item(QStringLiteral("overlay.root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Testing::accessibleName(root), "Orvo overlay, paused 04:07");
}

TEST(SurfaceViews, AChipHandsOverToTheMainWindowAndDoneClears) {
    SurfaceRig rig;
    rig.recordWithLines();
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::ask);
    // The question is asked and answered before the scene is loaded, so the view is created with a
    // finished answer and its chip is there to be found at once.
    askOf(*rig.testing).askCatchUp(Model::CatchUpPrompt::miss);
    rig.testing.executor.runQueued();
    Answer answer;
    answer.text = "Said at the start.";
    answer.cites = {Citation("l1", "00:01", "")};
    rig.testing.ask->release(0, answer);
    rig.load(overlayScene);
    rig.root->setProperty("mode", QStringLiteral("ask"));
    rig.settle();

    // Looked up before the click, as it is used again further down, after the overlay has gone and
    // come back.
    QQuickItem* done = rig.item(QStringLiteral("overlay.ask.done"));
    ASSERT_NE(done, nullptr);
    QQuickItem* chip = rig.item(QStringLiteral("overlay.ask.chip.l1"));
    ASSERT_NE(chip, nullptr);
    rig.harness.click(chip);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::live);

    // The chip has just put the overlay away in the model, so ask mode is set again before Done is
    // tried.
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::ask);
    rig.settle();
    done->forceActiveFocus(Qt::TabFocusReason);
    // Drawn hovered for good, it still shows that the keys are on it.
    EXPECT_TRUE(done->property("showsFocusRing").toBool());
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // Done does two things, and both are checked: the answered turn is dropped, and the overlay
    // steps back to standard instead of closing.
    EXPECT_EQ(askOf(*rig.testing).catchUpTurn.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), OverlayMode::standard);
}

TEST(SurfaceViews, ReduceMotionAnimatesNothing) {
    for (const bool reduce : {false, true}) {
        SurfaceRig rig;
        rig.recordWithLines();
        rig.load(overlayScene, false, reduce);
        QQuickItem* root = rig.item(QStringLiteral("overlay.root"));
        ASSERT_NE(root, nullptr);
        // The mode changes after the load, so there is a change of size to animate. Compact is 440
        // wide: with motion reduced the width is there after one settle(), otherwise the view must
        // still be on its way.
        rig.root->setProperty("mode", QStringLiteral("compact"));
        rig.settle();
        // Without motion the new size is there at once; with it, the first
        // frame is still on its way.
        EXPECT_EQ(root->implicitWidth() == 440, reduce) << reduce;
        // findChildren() goes through all levels below the root. Items without a `pulsing`
        // property give an invalid value and are passed over; with motion allowed nothing is asked
        // of them, as pulsing is then fine.
        const auto dots = root->findChildren<QQuickItem*>();
        for (QQuickItem* item : dots) {
            if (item->property("pulsing").isValid() && reduce) {
                EXPECT_FALSE(item->property("pulsing").toBool());
            }
        }
    }
}

TEST(SurfaceViews, ThePanelGoesByArrowsAndRunsByReturnOrSpace) {
    SurfaceRig rig;
    rig.load(panelScene);
    QQuickItem* start = rig.focused();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Testing::accessibleName(start), "Start recording");

    std::vector<std::string> names;
    // The store holds no meetings here, so no recent rows come between these entries. The fifth
    // Down ends on "Quit Orvo", which the Space below then runs.
    for (int i = 0; i < 5; ++i) {
        rig.harness.key(Qt::Key_Down);
        names.push_back(Testing::accessibleName(rig.focused()).toStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Show overlay", "Open Orvo", "Review AI access",
                                               "Settings…", "Quit Orvo"}));
    rig.harness.key(Qt::Key_Space);
    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{"quit", "close panel"}));

    // Four steps back from "Quit Orvo": Settings, Review AI access, Open Orvo, Show overlay.
    for (int i = 0; i < 4; ++i) rig.harness.key(Qt::Key_Up);
    EXPECT_EQ(Testing::accessibleName(rig.focused()), "Show overlay");
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), OverlayMode::standard);
    EXPECT_EQ(Testing::accessibleName(rig.focused()), "Hide overlay");
    // The row's label has turned from Show to Hide, yet it is still the same item and still has
    // the keys; a row created anew for the new label would have lost them.
    QQuickItem* overlayItem = rig.item(QStringLiteral("menubar.item.overlay"));
    EXPECT_EQ(overlayItem, rig.focused());

    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Return);
    // The recorder keeps calls from the whole test. The first two are from Quit, the third is the
    // panel closing after Show overlay, and the last two come from the row one Tab further on,
    // Open Orvo.
    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{"quit", "close panel", "close panel",
                                                           "forward", "close panel"}));
}

// The panel's window is shown again, not made again: each opening starts
// on its first row, whatever row the keys were on when it went.
TEST(SurfaceViews, EachOpeningOfThePanelStartsOnItsFirstRow) {
    SurfaceRig rig;
    rig.load(panelScene);
    for (int i = 0; i < 5; ++i) rig.harness.key(Qt::Key_Down);
    // Makes sure the keys really left the first row; otherwise the check after reopening would
    // pass without proving anything.
    ASSERT_EQ(Testing::accessibleName(rig.focused()), "Quit Orvo");
    rig.harness.window()->hide();
    rig.settle();
    rig.harness.window()->show();
    rig.settle();
    ASSERT_NE(rig.focused(), nullptr);
    EXPECT_EQ(Testing::accessibleName(rig.focused()), "Start recording");
    EXPECT_TRUE(rig.windows.calls.empty());
}

TEST(SurfaceViews, EscapeFromAnyRowPutsThePanelAwayAndRunsNothing) {
    // 0 tries the first row, Start recording, and 3 tries one further down, Review AI access.
    for (const int downs : {0, 3}) {
        SurfaceRig rig;
        rig.load(panelScene);
        for (int i = 0; i < downs; ++i) rig.harness.key(Qt::Key_Down);
        rig.harness.key(Qt::Key_Escape);
        rig.settle();
        // One call and no other shows that the row under the keys did not run. The idle recording
        // and the absent overlay rule out Start recording and Show overlay, which would show in
        // the model and not only in the windows.
        EXPECT_EQ(rig.windows.calls, std::vector<std::string>{"close panel"}) << downs;
        EXPECT_EQ(rig.testing.live->state(), LiveState::idle) << downs;
        EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), std::nullopt) << downs;
    }
}

TEST(SurfaceViews, ThePanelListsRecentMeetingsAndHintsFromTheCommandTable) {
    SurfaceRig rig;
    for (int i = 1; i <= 5; ++i) {
        Model::Meeting meeting;
        meeting.id = "m" + std::to_string(i);
        meeting.title = "Meeting " + std::to_string(i);
        meeting.duration = "30 min";
        // Five meetings are more than the panel lists, so the limit shows: m1 to m3 get a row and
        // m4 gets none.
        rig.testing.store->addMeeting(meeting);
    }
    rig.load(panelScene);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(rig.item(QStringLiteral("menubar.recent.m%1").arg(i)), nullptr) << i;
    EXPECT_EQ(rig.item(QStringLiteral("menubar.recent.m4")), nullptr);
    QQuickItem* recent = rig.item(QStringLiteral("menubar.recent.m2"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->property("keysMono").toBool(), false);
    EXPECT_EQ(rig.item(QStringLiteral("menubar.item.overlay"))->property("keys").toString(),
              "Ctrl+Shift+O");
    // A click on a recent row sets the screen to that meeting's summary, then brings the main
    // window forward and closes the panel, in that order.
    rig.harness.click(recent);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m2", Model::DetailTab::summary));
    EXPECT_EQ(rig.windows.calls, (std::vector<std::string>{"forward", "close panel"}));
}

}  // namespace
}  // namespace OrvoUI::Surfaces
