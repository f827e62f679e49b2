// The Summary tab in QML over the bridge and the real application model:
// its handles, the comparison area's height, a pending edit saved when the
// web form is chosen, the diagram strip, a document of the longest allowed
// length, the keys, a new document laid out before its first frame, and its
// pictures in light and dark, narrow and wide.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryOverviewModel.h"
#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Drops the output callback without calling it, so a diagram stays in its drawing state. The tests
// on the rig can then check the views and their layout without a web engine.
class SummaryTabQuietRenderer final : public MermaidRenderer {
  public:
    void render(const std::string&, bool, Output) override {}
};

// Reduce motion by default, so that pieces come and go at once.
struct SummaryTabScene {
    int width = 1100;
    int height = 720;
    // The meeting is handed over once the tab is made, as the screen's
    // route does, before the first frame.
    bool meetingAfterMaking = false;
    // A lambda, because the default differs from plain overrides in a single field. A test that
    // wants motion assigns look = {}, which lifts the reduction.
    DesignSystem::EnvironmentOverrides look{[] {
        DesignSystem::EnvironmentOverrides still;
        still.reduceMotion = true;
        return still;
    }()};
};

// The tab on meeting "m1" of the scripted store, inside a window-coloured
// backdrop, with diagram renderers that never finish.
struct SummaryTabQmlRig {
    // The bridge is built from testing.model, so this member has to stay declared ahead of it.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    std::unique_ptr<MermaidRenderers> renderers;
    // These three point into the loaded QML and stay null when loading fails. The constructor
    // cannot assert, so the tests check state, or an item they look up, before going on.
    QQuickItem* root = nullptr;
    QQuickItem* tab = nullptr;
    DetailSummaryTabState* state = nullptr;

    // The prepare callback runs after the two meetings are in the store and before any QML exists,
    // so what it stages is the state the tab first meets, not a change the tab has to follow.
    explicit SummaryTabQmlRig(const std::function<void(AppModelTesting&)>& prepare = {},
                              SummaryTabScene scene = {}) {
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.durationSeconds = 1800;
        testing.store->addMeeting(meeting);
        // A second meeting for the tests that switch the tab away from "m1".
        testing.store->addMeeting([] {
            Model::Meeting other;
            other.id = "m2";
            other.title = "Other";
            return other;
        }());
        if (prepare) prepare(testing);
        testing.executor.runQueued();
        // The look, the bridge and the renderers are all installed before the QML is loaded,
        // because its bindings read AppBridge and tabRenderers while the items are being created.
        harness.setEnvironment(scene.look);
        App::AppBridge::install(harness.engine(), bridge);
        renderers = std::make_unique<MermaidRenderers>(
            testing.executor, [] { return std::make_shared<SummaryTabQuietRenderer>(); });
        harness.engine().rootContext()->setContextProperty(QStringLiteral("tabRenderers"),
                                                           renderers.get());
        // In a window not shown yet when the meeting comes after the tab.
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.DesignSystem
            import Orvo.Screens
            import Orvo.App
            %4 {
                width: %1; height: %2
                color: Tok.win
                property alias tab: tab
                property alias detailModel: detailModel
                property alias backdrop: backdrop
                MeetingDetailModel {
                    id: detailModel
                    bridge: AppBridge
                    meetingID: "%3"
                }
                Item {
                    id: backdrop
                    anchors.fill: parent
                    DetailSummaryTab {
                        id: tab
                        anchors.fill: parent
                        detail: detailModel
                        diagramRenderers: tabRenderers
                    }
                }
            })")
                                .arg(scene.width)
                                .arg(scene.height)
                                .arg(scene.meetingAfterMaking ? "" : "m1")
                                .arg(scene.meetingAfterMaking ? "Window" : "Rectangle");
        QObject* made = harness.loadInline(qml.toUtf8());
        if (!made) return;
        tab = made->property("tab").value<QQuickItem*>();
        // A Window is not an item, so in that form the backdrop inside it serves as the root. In
        // the other form the Rectangle itself does.
        root = scene.meetingAfterMaking ? made->property("backdrop").value<QQuickItem*>()
                                        : qobject_cast<QQuickItem*>(made);
        if (!root || !tab) return;
        // The meeting is set while the window is still hidden, and the window is shown after that,
        // so its first frame already has the meeting.
        if (scene.meetingAfterMaking) {
            made->property("detailModel")
                .value<QObject*>()
                ->setProperty("meetingID", QStringLiteral("m1"));
            qobject_cast<QWindow*>(made)->show();
        }
        if (tab) state = tab->property("tabState").value<DetailSummaryTabState*>();
        settle();
    }
    // Also lays the window out, as drawing it does.
    void settle() {
        // Running the executor can change what the bindings read, so the harness settles both
        // before and after it. The grab then draws a frame. No virtual time passes here, so a save
        // waiting for its pause is still waiting afterwards.
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    // Moves virtual time, which the executor's timed work follows, and then lets the QML catch up
    // with what that work changed.
    void advance(double seconds) {
        testing.executor.advance(seconds);
        settle();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // False both for an item that was never made and for one that is hidden. A test that needs the
    // item to be gone has to check that item() gives null.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Goes from the canvas through its area to the inner text edit, the item that takes focus and
    // keys. Gives null while no document editor exists. A new document makes a new editor, so the
    // pointer must be fetched again after a switch.
    QQuickItem* editorText() const {
        QQuickItem* canvas = item(QStringLiteral("summary.documentCanvas"));
        if (!canvas) return nullptr;
        auto* area = canvas->property("area").value<QQuickItem*>();
        return area ? area->property("textEdit").value<QQuickItem*>() : nullptr;
    }
    // Collects each match under the root, where item() gives a single one. A parent comes before
    // its children and siblings come in child order, so the diagram views are found in the order
    // they were added.
    std::vector<QQuickItem*> all(const QString& name) const {
        std::vector<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == name) found.push_back(at);
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        if (root) walk(root);
        return found;
    }
};

// Two fenced blocks with text around them. The second has two lines, which shows that the line
// break inside a block is kept while the fences and the last break are not.
const std::string twoDiagrams =
    "## Flow\n\nFirst\n\n```mermaid\ngraph TD; A-->B\n```\n\nThen\n\n```mermaid\n"
    "sequenceDiagram\nA->>B: hi\n```\n";

TEST(DetailSummaryTabQml, TheWorkspaceAndTheComparisonAreaAreFoundAndSized) {
    SummaryTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it.");
        // Without this the tab would open on the overview, and there would be no document to
        // measure.
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
    });
    ASSERT_TRUE(rig.state);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.workspace")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.compare.card")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web")));

    // An entry for the meeting in this map is what opens the comparison card; no click is needed.
    Staging::update(summariesOf(*rig.testing).summaryCompare, [](auto& map) { map["m1"] = 1; });
    rig.settle();
    QQuickItem* card = rig.item(QStringLiteral("summary.compare.card"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_DOUBLE_EQ(card->height(), 180);
    QQuickItem* canvas = rig.item(QStringLiteral("summary.documentCanvas"));
    ASSERT_TRUE(canvas);
    // The document follows the comparison, 12 apart.
    const double cardBottom = card->mapToScene(QPointF(0, card->height())).y();
    EXPECT_DOUBLE_EQ(canvas->mapToScene(QPointF(0, 0)).y(), cardBottom + 12);
}

// The overview is the tab's default face; its Edit opens the document.
TEST(DetailSummaryTabQml, TheOverviewShowsFirstAndEditOpensTheDocument) {
    SummaryTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", "## Notes\n\n- Ship it.");
    });
    ASSERT_TRUE(rig.state);
    QQuickItem* overview = rig.item(QStringLiteral("summary.overview"));
    ASSERT_TRUE(overview);
    EXPECT_TRUE(overview->isVisible());
    QQuickItem* canvas = rig.item(QStringLiteral("summary.documentCanvas"));
    // Before Edit the canvas may be missing or merely hidden; either is accepted.
    EXPECT_FALSE(canvas && canvas->isVisible());

    // Calls the overview's own edit, so the path from there to the model's view mode is tested
    // without finding and clicking a button.
    ASSERT_TRUE(QMetaObject::invokeMethod(overview, "edit"));
    rig.settle();
    EXPECT_EQ(summariesOf(*rig.testing).summaryViewMode.get(), Model::SummaryViewMode::document);
    canvas = rig.item(QStringLiteral("summary.documentCanvas"));
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->isVisible());
    // The overview has to be gone, not just hidden, so the lookup itself must find nothing.
    EXPECT_FALSE(rig.item(QStringLiteral("summary.overview")));
}

// A meeting opens within 0.3 s as felt: the overview made with its tab
// stands at rest from the first frame, its cards and counts in place (the
// overview's own entrance is SummaryOverviewJump's).
TEST(DetailSummaryTabQml, TheOverviewMadeWithTheTabStandsAtRest) {
    // Motion is switched on here, since under reduced motion the overview would stand at rest
    // anyway and the test would show nothing.
    SummaryTabScene moving;
    moving.look = {};
    SummaryTabQmlRig rig(
        [](AppModelTesting& t) {
            t.store->setStoredSummaryMarkdown("m1",
                                              "## Notes\n\n- Ship it.\n\n## Risks\n\n- Late.");
        },
        moving);
    QQuickItem* overview = rig.item(QStringLiteral("summary.overview"));
    ASSERT_TRUE(overview);
    auto* model =
        qobject_cast<SummaryOverviewModel*>(overview->property("overview").value<QObject*>());
    ASSERT_TRUE(model);
    // Step 8 is where the entrance ends. The rig has advanced no virtual time, so the steps cannot
    // have been played through to get here.
    EXPECT_EQ(model->entranceStep(), 8);
    EXPECT_TRUE(model->statsShown());
}

// With motion, a meeting opens with its sources rail in place; only a
// change after the tab has drawn slides it.
TEST(DetailSummaryTabQml, TheSourcesRailOpensInPlaceAndSlidesOnlyAfterwards) {
    SummaryTabScene moving;
    moving.look = {};
    // The tab is made without a meeting and gets it before the window is shown. This is the order
    // in which a rail that slides on every change would be caught sliding in.
    moving.meetingAfterMaking = true;
    SummaryTabQmlRig rig(
        [](AppModelTesting& t) {
            t.store->setStoredSummaryMarkdown("m1", "## Notes\n\n- Ship it.");
            Staging::set(summariesOf(*t).summarySourcesVisible, true);
        },
        moving);
    QQuickItem* rail = rig.item(QStringLiteral("summary.sourcesRail"));
    QQuickItem* form = rig.item(QStringLiteral("summary.workspace"));
    ASSERT_TRUE(rail && form);
    // The position below is compared with the workspace's right edge, which makes sense only while
    // the rail stands inline beside the document.
    ASSERT_TRUE(rig.state->railInline());
    // The rail's right edge lies on the workspace's right edge, give or take half a pixel, so it
    // is not on its way in.
    EXPECT_NEAR(rail->x() + rail->width(), form->width(), 0.5);

    // The tab has been drawn by now, so turning the same flag off counts as a change to animate.
    Staging::set(summariesOf(*rig.testing).summarySourcesVisible, false);
    rig.settle();
    // Still on screen right after: it slides out instead of leaving at once.
    EXPECT_LT(rail->x(), form->width());
}

// Typing, then switching the form before the pause has passed: the edit must be written by the
// switch itself, and just once.
TEST(DetailSummaryTabQml, ChoosingTheWebFormSavesAPendingEdit) {
    SummaryTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", "Ship it.");
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
    });
    ASSERT_TRUE(rig.state);
    QQuickItem* text = rig.editorText();
    ASSERT_TRUE(text);
    text->forceActiveFocus();
    // Ctrl+End puts the caret behind the last character, so the typed text is added to "Ship it."
    // and not put in front of it.
    rig.harness.key(Qt::Key_End, Qt::ControlModifier);
    rig.harness.type(QStringLiteral(" Today"));
    rig.settle();
    EXPECT_EQ(rig.state->draft(), QStringLiteral("Ship it. Today"));
    // Settling moves no virtual time, so the edit is in the draft and its save is still pending.
    EXPECT_TRUE(rig.testing.store->summarySaves.empty());

    Staging::update(summariesOf(*rig.testing).summaryStyleChoice,
                    [](auto& choices) { choices["m1"] = Model::SummaryStyle::web; });
    rig.settle();
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.web")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.workspace")));
    // One save with no time advanced, so it came from leaving the document form and not from the
    // pause running out.
    ASSERT_EQ(rig.testing.store->summarySaves.size(), 1u);
    EXPECT_EQ(rig.testing.store->summarySaves[0].second, "Ship it. Today");
    // Two seconds would let the pause of the old edit run out. The count stays at 1, so the
    // pending save was dropped once the switch had written the text.
    rig.advance(2);
    EXPECT_EQ(rig.testing.store->summarySaves.size(), 1u);
}

// The overview and the web form take turns, the overview in one column and
// in two.
TEST(DetailSummaryTabQml, TheOverviewGivesWayToTheWebFormAndBack) {
    for (const Model::SizeClass sizeClass : {Model::SizeClass::m, Model::SizeClass::l}) {
        SCOPED_TRACE(static_cast<int>(sizeClass));
        SummaryTabScene scene;
        scene.width = 1280;
        SummaryTabQmlRig rig(
            [sizeClass](AppModelTesting& t) {
                // The size class is staged directly. It chooses between one column and two here,
                // while the scene stays 1280 wide in both rounds.
                Staging::set(layoutOf(*t).sizeClass, sizeClass);
                t.store->setStoredSummaryMarkdown(
                    "m1",
                    "## Decisions\n\n- Ship it.\n- Then test it.\n\n## Risks\n\n- Late vendor.");
            },
            scene);
        ASSERT_TRUE(rig.state);
        ASSERT_TRUE(rig.shows(QStringLiteral("summary.overview")));
        // The tab starts on the overview, so each of the three steps is a real change, and the web
        // form is entered a second time after having been left.
        for (const auto style :
             {Model::SummaryStyle::web, Model::SummaryStyle::text, Model::SummaryStyle::web}) {
            Staging::update(summariesOf(*rig.testing).summaryStyleChoice,
                            [style](auto& choices) { choices["m1"] = style; });
            rig.settle();
            const bool web = style == Model::SummaryStyle::web;
            // The two forms are checked as opposites at each step: one that stays behind fails
            // here just as one that does not come does.
            EXPECT_EQ(rig.shows(QStringLiteral("summary.web")), web);
            EXPECT_EQ(rig.shows(QStringLiteral("summary.overview")), !web);
        }
    }
}

TEST(DetailSummaryTabQml, EachMermaidBlockGetsAViewInOrderAndNoneGivesNoStrip) {
    SummaryTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", twoDiagrams);
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
    });
    ASSERT_TRUE(rig.state);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.diagrams")));
    const auto views = rig.all(QStringLiteral("summary.mermaid"));
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->property("source").toString(), QStringLiteral("graph TD; A-->B"));
    EXPECT_EQ(views[1]->property("source").toString(),
              QStringLiteral("sequenceDiagram\nA->>B: hi"));
    // The list above is in tree order, so the positions are compared too: the first block's view
    // must also stand higher on screen.
    EXPECT_LT(views[0]->mapToScene(QPointF()).y(), views[1]->mapToScene(QPointF()).y());
    QQuickItem* strip = rig.item(QStringLiteral("summary.diagrams"));
    ASSERT_TRUE(strip);
    // The strip is limited to 280 high, however many diagrams it holds.
    EXPECT_LE(strip->height(), 280);

    // The strip follows the draft itself and not the saved text: no time is advanced here, so
    // nothing has been saved when the views are gone.
    rig.state->setDraft(QStringLiteral("## Flow\n\nNo diagrams now."));
    rig.settle();
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.diagrams")));
    EXPECT_TRUE(rig.all(QStringLiteral("summary.mermaid")).empty());
}

// The detail route as the app shows it, with the app's renderers installed:
// its tab hands them to every diagram view, and the first diagram opens the
// web engine module, which a test program has none of beside it.
TEST(DetailSummaryTabQml, TheDetailRouteDrawsWithTheAppsRenderersAndSaysWhyWithoutTheEngine) {
    // The rig is not used here, because it builds the tab itself and hands it quiet renderers.
    // This test needs the tab that the app's own route makes.
    AppModelTesting testing;
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Launch review";
    testing.store->addMeeting(meeting);
    testing.store->setStoredSummaryMarkdown("m1", twoDiagrams);
    Staging::set(summariesOf(*testing).summaryViewMode, Model::SummaryViewMode::document);
    // The screen is set before the QML is loaded, since the loader copies it from the bridge into
    // the route as soon as the route's item exists.
    Staging::set(navigationOf(*testing).screen,
                 Model::Screen::detail("m1", Model::DetailTab::summary));
    testing.executor.runQueued();
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // The document fades in over real time, which settling does not wait
    // for; without motion it is shown at once.
    harness.setEnvironment(SummaryTabScene{}.look);
    App::AppBridge::install(harness.engine(), bridge);
    MermaidRenderers app(testing.executor, WebEngine::mermaidRendererFactory(testing.executor));
    // Installed before loading, so the diagram views find the app's renderers when they are
    // created.
    AppDiagrams::install(harness.engine(), app);
    auto* root = qobject_cast<QQuickItem*>(harness.loadInline(R"(
        import QtQuick
        import Orvo.App
        import Orvo.Screens
        Item {
            width: 1100; height: 720
            MainRoutes { id: routes }
            Loader {
                id: route
                anchors.fill: parent
                source: routes.screens.detail
                onLoaded: route.item.screen = AppBridge.navigation.screen
            }
        })"));
    ASSERT_TRUE(root);
    const auto settle = [&] {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    };
    settle();
    std::vector<QQuickItem*> views;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName() == QStringLiteral("summary.mermaid")) views.push_back(at);
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(root);
    ASSERT_EQ(views.size(), 2u);
    // Compared by address: each view must hold this very object, not merely one of the same type.
    for (QQuickItem* view : views)
        EXPECT_EQ(view->property("renderers").value<MermaidRenderers*>(), &app);

    // Drawing starts after a short wait on the executor's clock. After 0.4 s it has been tried and
    // has failed for want of the engine module.
    testing.executor.advance(0.4);
    settle();
    for (QQuickItem* view : views) {
        auto* failure = view->findChild<QQuickItem*>(QStringLiteral("summary.mermaid.failure"));
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isVisible()) << "a diagram left drawing for good";
        auto* message = view->findChild<QQuickItem*>(QStringLiteral("summary.mermaid.message"));
        ASSERT_TRUE(message);
        // Only the start of the message is fixed; the reason after the colon is left open and is
        // printed if the check fails.
        EXPECT_TRUE(message->property("text").toString().startsWith(
            QStringLiteral("The web engine could not be loaded: ")))
            << message->property("text").toString().toStdString();
    }
}

TEST(DetailSummaryTabQml, TheLongestDocumentOpensScrollsAndSaves) {
    // 160,000 characters, as long as a saved document may be: paragraphs
    // of 98 letters and spaces, each ending in a letter.
    std::string paragraph;
    // Fourteen words give 7 + 13 × 8 = 111 characters, enough to cut to 98. The cut falls at "su",
    // and the last letter then becomes x.
    for (int word = 0; word < 14; ++word) paragraph += word == 0 ? "summary" : " summary";
    paragraph.resize(98);
    paragraph.back() = 'x';
    std::string longText;
    // Each round adds 98 letters and spaces and two line breaks, 100 in all. With a limit of
    // 160,000 the loop stops at 159,900, because another 100 would no longer be below the limit.
    while (longText.size() + 100 < Model::SummaryDocument::maximumCharacters) {
        longText += paragraph + "\n\n";
    }
    // The last paragraph gets two letters where the others have their line breaks: 159,900 + 98 +
    // 2 = 160,000. The text is plain ASCII, so its size in bytes is also its length in characters.
    longText += paragraph + "yy";
    ASSERT_EQ(longText.size(), Model::SummaryDocument::maximumCharacters);
    SummaryTabQmlRig rig([&](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", longText);
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
        Staging::update(summariesOf(*t).summaryCompare, [](auto& map) { map["m1"] = 1; });
    });
    ASSERT_TRUE(rig.state);
    EXPECT_EQ(rig.state->draft().size(), static_cast<qsizetype>(longText.size()));
    QQuickItem* card = rig.item(QStringLiteral("summary.compare.card"));
    ASSERT_TRUE(card);
    // Kept for the end of the test: neither scrolling nor typing in the document may move the
    // comparison card.
    const QPointF cardAt = card->mapToScene(QPointF());

    QQuickItem* viewport = rig.item(QStringLiteral("summary.documentViewport"));
    ASSERT_TRUE(viewport);
    // The content has to be far taller than the viewport, or scrolling to its middle would prove
    // little.
    EXPECT_GT(viewport->property("contentHeight").toDouble(), 10 * viewport->height());
    viewport->setProperty("contentY", viewport->property("contentHeight").toDouble() / 2);
    rig.settle();
    EXPECT_GT(viewport->property("contentY").toDouble(), 0);

    // The last letter typed over: still the longest allowed.
    QQuickItem* text = rig.editorText();
    ASSERT_TRUE(text);
    text->forceActiveFocus();
    const int length = text->property("length").toInt();
    // Selecting the last character makes the next key replace it. The length stays at 160,000,
    // whereas a character added at the end would go over the limit.
    QMetaObject::invokeMethod(text, "select", Q_ARG(int, length - 1), Q_ARG(int, length));
    rig.harness.type(QStringLiteral("z"));
    rig.settle();
    // Long enough for the pause after typing to pass, so the edit is saved once and at full
    // length.
    rig.advance(0.35);
    ASSERT_EQ(rig.testing.store->summarySaves.size(), 1u);
    EXPECT_EQ(rig.testing.store->summarySaves[0].second.size(), longText.size());
    EXPECT_EQ(rig.testing.store->summarySaves[0].second.back(), 'z');
    EXPECT_EQ(card->mapToScene(QPointF()), cardAt);
    EXPECT_DOUBLE_EQ(card->height(), 180);
}

TEST(DetailSummaryTabQml, KeysReachTheDraftAndEveryControlIsNamed) {
    SummaryTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", "Ship it.");
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
        // The comparison is opened as well, so that its card is among the controls whose names are
        // checked below.
        Staging::update(summariesOf(*t).summaryCompare, [](auto& map) { map["m1"] = 1; });
    });
    ASSERT_TRUE(rig.state);
    // Keys typed into the document reach the draft.
    QQuickItem* text = rig.editorText();
    ASSERT_TRUE(text);
    text->forceActiveFocus();
    rig.harness.key(Qt::Key_End, Qt::ControlModifier);
    rig.harness.type(QStringLiteral(" Now"));
    rig.settle();
    EXPECT_EQ(rig.state->draft(), QStringLiteral("Ship it. Now"));

    for (const char* name : {"summary.workspace", "summary.compare.card", "summary.documentCanvas",
                             "summary.editMode"}) {
        QQuickItem* found = rig.item(QString::fromUtf8(name));
        ASSERT_TRUE(found) << name;
        // The accessible name is what a screen reader announces. The loop gives the item's handle
        // when one has none.
        EXPECT_FALSE(Testing::accessibleName(found).isEmpty()) << name;
    }
}

// Typing while a new version arrives: the new editor takes over the focus
// the old one had, so the next keys land in the document on screen at the
// end of the paragraph the caret was in, and
// what was typed into the old version stays there. An editor without the
// focus does not take it.
TEST(DetailSummaryTabQml, TypingGoesOnInTheNewVersionsEditor) {
    // The same change of version is run with the caret in the editor and without it, so that
    // taking over the focus is told apart from simply grabbing it.
    for (const bool typing : {true, false}) {
        SCOPED_TRACE(typing ? "typing" : "not in the editor");
        SummaryTabQmlRig rig([](AppModelTesting& t) {
            t.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it.");
            t.store->setSummaryVersions("m1", {{1, "Version 1", true}});
            Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
        });
        ASSERT_TRUE(rig.state);
        QQuickItem* text = rig.editorText();
        ASSERT_TRUE(text);
        if (typing) {
            text->forceActiveFocus();
            rig.harness.key(Qt::Key_End, Qt::ControlModifier);
            rig.harness.type(QStringLiteral(" Now"));
            rig.settle();
            ASSERT_EQ(rig.state->draft(), QStringLiteral("## Notes\n\nShip it. Now"));
        }
        // The new version list and its text are both in the store before the signal goes out, so
        // the tab reads version 2 together with its own document.
        rig.testing.store->setSummaryVersions("m1",
                                              {{2, "Version 2", true}, {1, "Version 1", false}});
        rig.testing.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it on Monday.");
        emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
        rig.settle();

        QQuickItem* fresh = rig.editorText();
        ASSERT_TRUE(fresh);
        ASSERT_NE(fresh, text);
        EXPECT_EQ(fresh->hasActiveFocus(), typing);
        // No focus is set for the new editor here. The keys go wherever the focus is, so in the
        // second round they must leave the draft unchanged.
        rig.harness.type(QStringLiteral(" Later"));
        rig.settle();
        // At the end of the paragraph the caret was in.
        EXPECT_EQ(rig.state->draft(), typing
                                          ? QStringLiteral("## Notes\n\nShip it on Monday. Later")
                                          : QStringLiteral("## Notes\n\nShip it on Monday."));
        using Saves = std::vector<std::pair<std::string, std::string>>;
        // The old text was saved under "m1#1" when its document was replaced, as no time has been
        // advanced. " Later" is still waiting for its pause and so is not in the list. Without
        // typing there is nothing to save.
        EXPECT_EQ(rig.testing.store->summaryVersionSaves,
                  (typing ? Saves{{"m1#1", "## Notes\n\nShip it. Now"}} : Saves{}));
    }
}

// A new document (a regenerated version made current, another meeting)
// makes the editor afresh. The tab may be laid out again before the next
// frame, once the old editor is gone: as the window is resized, or as the
// finished job's card leaves the column above the document.
TEST(DetailSummaryTabQml, ANewDocumentShowsWhenTheTabIsLaidOutBeforeTheNextFrame) {
    // One case: how the document is replaced, what lays the tab out again before the next frame,
    // and the text that must be on show afterwards. The generating flag puts a job card above the
    // document first.
    struct Row {
        const char* name;
        bool generating;
        std::function<void(SummaryTabQmlRig&)> replace;
        std::function<void(SummaryTabQmlRig&)> layOut;
        std::string shown;
    };
    const auto newVersion = [](SummaryTabQmlRig& rig) {
        rig.testing.store->setSummaryVersions("m1",
                                              {{2, "Version 2", true}, {1, "Version 1", false}});
        rig.testing.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it on Monday.");
        emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    };
    // Goes through the screen's model, as switching meetings does, and not through the tab's
    // state.
    const auto otherMeeting = [](SummaryTabQmlRig& rig) {
        rig.root->property("detailModel")
            .value<QObject*>()
            ->setProperty("meetingID", QStringLiteral("m2"));
    };
    // A new height for the root reaches the tab through its anchors and so forces a layout.
    const auto shorter = [](SummaryTabQmlRig& rig) {
        rig.root->setHeight(rig.root->height() - 40);
    };
    // The card goes, and the next frame lays the column out without it.
    const auto jobDone = [](SummaryTabQmlRig& rig) {
        // Removing the job takes its card out of the column, so the document below has to move up
        // and grow.
        Staging::update(summariesOf(*rig.testing).summaryJobs,
                        [](auto& jobs) { jobs.erase("m1"); });
        rig.testing.executor.runQueued();
        rig.harness.grab();
    };
    const std::vector<Row> rows = {
        {"a new version, the window resized", false, newVersion, shorter,
         "## Notes\n\nShip it on Monday."},
        {"a new version, its job's card leaving", true, newVersion, jobDone,
         "## Notes\n\nShip it on Monday."},
        {"another meeting, the window resized", false, otherMeeting, shorter,
         "## Other\n\nHire in May."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SummaryTabQmlRig rig([&](AppModelTesting& t) {
            t.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it.");
            t.store->setStoredSummaryMarkdown("m2", "## Other\n\nHire in May.");
            t.store->setSummaryVersions("m1", {{1, "Version 1", true}});
            Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
            if (row.generating) {
                Staging::update(summariesOf(*t).summaryJobs,
                                [](auto& jobs) { jobs["m1"] = Model::AIJobStatus::generating(); });
            }
        });
        ASSERT_TRUE(rig.state);
        ASSERT_EQ(rig.shows(QStringLiteral("summary.jobCard")), row.generating);
        // A QPointer turns null when its item is deleted, which is how the test sees the old
        // editor go.
        const QPointer<QQuickItem> old = rig.item(QStringLiteral("summary.documentCanvas"));
        ASSERT_TRUE(old);

        row.replace(rig);
        // The executor is run by itself, without the rig's settle, because settle draws a frame
        // and would end the very state this test is about.
        rig.testing.executor.runQueued();
        // What the event loop does with the old editor before the next frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(old) << "the old editor outlived its document";
        row.layOut(rig);
        rig.settle();

        EXPECT_EQ(rig.state->draft().toStdString(), row.shown);
        // This holds for each row: two never had a card, and in the third the job has been
        // removed.
        EXPECT_FALSE(rig.shows(QStringLiteral("summary.jobCard")));
        QQuickItem* canvas = rig.item(QStringLiteral("summary.documentCanvas"));
        ASSERT_TRUE(canvas);
        EXPECT_TRUE(canvas->isVisible());
        // It fills the room under the controls, down to the tab's inset.
        const double bottom = canvas->mapToItem(rig.tab, QPointF(0, canvas->height())).y();
        // The bottom edge is measured in the tab's own coordinates and must lie 20 above the tab's
        // end, within one pixel. A canvas left with no height or with its old one would miss it.
        EXPECT_NEAR(bottom, rig.tab->height() - 20, 1);
    }
}

// What a user sees in each form. Kept in ORVO_SUMMARY_TAB_PNG when set.
TEST(DetailSummaryTabScenes, RenderLightAndDarkNarrowAndWide) {
    platform::testing::TemporaryFolder folder{"orvo-summary-tab"};
    const char* kept = std::getenv("ORVO_SUMMARY_TAB_PNG");
    // Without the variable the pictures go into the temporary folder, so an ordinary run only
    // shows that each form can be drawn and saved.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    struct Form {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
    };
    const std::string document =
        "## Decisions\n\n- Ship the **beta** on Friday\n- Keep the old importer\n\n## Actions\n\n"
        "1. Mia: write the release note\n2. Jon: check the installer";
    const std::vector<Form> forms = {
        {"document",
         [&](AppModelTesting& t) {
             t.store->setStoredSummaryMarkdown("m1", document);
             Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
         }},
        {"compare",
         [&](AppModelTesting& t) {
             t.store->setStoredSummaryMarkdown("m1", document);
             Staging::update(summariesOf(*t).summaryCompare, [](auto& map) { map["m1"] = 1; });
         }},
        {"generating",
         [&](AppModelTesting& t) {
             Staging::update(summariesOf(*t).summaryJobs,
                             [](auto& jobs) { jobs["m1"] = Model::AIJobStatus::generating(); });
             // The job started 12 s before the rig's wall time, so the card has a running time to
             // show, and the same one in each run.
             Staging::update(summariesOf(*t).summaryJobStarted,
                             [&](auto& map) { map["m1"] = t.wallTime - 12; });
         }},
        {"diagrams",
         [&](AppModelTesting& t) { t.store->setStoredSummaryMarkdown("m1", twoDiagrams); }},
        {"web-empty",
         [&](AppModelTesting& t) {
             // The web style is chosen with no summary stored, so the picture shows the form's
             // empty state.
             Staging::update(summariesOf(*t).summaryStyleChoice,
                             [](auto& choices) { choices["m1"] = Model::SummaryStyle::web; });
         }},
    };
    // Five forms at two widths in two colour schemes make 20 pictures, each from a rig of its own,
    // so nothing staged for one carries over into the next.
    for (const Form& form : forms) {
        for (const int width : {600, 1100}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(form.name) + " " + std::to_string(width) +
                             (dark ? " dark" : " light"));
                SummaryTabScene scene;
                scene.width = width;
                scene.look.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                scene.look.reduceMotion = true;
                SummaryTabQmlRig rig(
                    [&](AppModelTesting& t) {
                        // The size class is staged to go with the width: 600 is under 700 and gets
                        // xs, 1100 gets m. Staged before the form's own state, so a form could
                        // still override it.
                        Staging::set(layoutOf(*t).sizeClass,
                                     width < 700 ? Model::SizeClass::xs : Model::SizeClass::m);
                        form.prepare(t);
                    },
                    scene);
                ASSERT_TRUE(rig.state);
                const QImage image = rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                // The name carries the form, the width and the scheme, as in
                // summary-tab-compare-600-dark.png, so no picture overwrites another.
                const auto file =
                    out / (std::string("summary-tab-") + form.name + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
