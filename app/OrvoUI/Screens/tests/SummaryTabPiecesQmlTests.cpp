// The Summary tab's source rail, translation control and assistant panel in
// QML over the bridge and the real application model: found by their
// handles, driven by keys and clicks, and drawn light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

using Model::Citation;
using Model::ContractKit::AppModelTesting;

// The output callback is never called, so a diagram that is asked for gets no answer and the tests
// need no real renderer.
class PiecesQuietRenderer final : public MermaidRenderer {
  public:
    void render(const std::string&, bool, Output) override {}
};

Model::SummaryItem piecesQmlItem(std::string text, std::vector<Citation> cites) {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = std::move(text);
    item.cites = std::move(cites);
    return item;
}

// Lines made here share one speaker, so they differ only in id, time and text.
Model::TranscriptLine piecesQmlLine(std::string id, std::string time, std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = "s1";
    line.text = std::move(text);
    return line;
}

// The defaults give a wide tab with no inspector. Motion is reduced through a lambda that changes
// one field of a default look, so a test that later sets only the colour scheme keeps that
// setting.
struct PiecesQmlScene {
    int width = 1100;
    int height = 720;
    bool inspector = false;
    DesignSystem::EnvironmentOverrides look{[] {
        DesignSystem::EnvironmentOverrides still;
        still.reduceMotion = true;
        return still;
    }()};
};

// The tab on meeting "m1", whose summary cites its transcript, in document
// mode, inside a window-coloured backdrop.
struct PiecesQmlRig {
    // The order of these members matters: the bridge is built on the model, and the harness, whose
    // QML uses both, is declared after them and so destroyed before them.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    std::unique_ptr<MermaidRenderers> renderers;
    QQuickItem* root = nullptr;
    QQuickItem* tab = nullptr;
    DetailSummaryTabState* state = nullptr;

    // Builds the whole scene in a fixed order: the stored meeting, the staged model state, the
    // test's own changes, then the QML. A test passes prepare for state that must be there at
    // load, and works on state or the model for what comes later.
    explicit PiecesQmlRig(const std::function<void(AppModelTesting&)>& prepare = {},
                          PiecesQmlScene scene = {}) {
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.durationSeconds = 1800;
        testing.store->addMeeting(
            meeting, {piecesQmlLine("l1", "00:00:05", "We ship [Orvo Beta] {um} on Friday"),
                      piecesQmlLine("l2", "00:01:10", "The budget is approved for the quarter"),
                      piecesQmlLine("l3", "00:02:40", "Mia writes the release note")});
        // Two of the citations are special on purpose. "l3" names no meeting, so opening it must
        // fall back to the meeting on screen, and "l8" is not among the three transcript lines, so
        // it has to show as unavailable.
        testing.store->setSummary(
            "m1",
            {{"Decisions",
              {piecesQmlItem("Ship the beta on Friday",
                             {Citation("l1", "00:05", "m1"), Citation("l2", "01:10", "m1")})}},
             {"Actions",
              {piecesQmlItem("Mia: write the release note",
                             {Citation("l3", "02:40", ""), Citation("l8", "03:00", "m1")})}}});
        // The same two sections as the structured summary above, now as markdown. Keep them in
        // step when either changes.
        testing.store->setStoredSummaryMarkdown(
            "m1",
            "## Decisions\n\n- Ship the beta on Friday\n\n## Actions\n\n1. Mia: write the "
            "release note");
        testing.store->setAIAllowed("m1", true);
        Staging::set(summariesOf(*testing).summaryViewMode, Model::SummaryViewMode::document);
        Staging::set(navigationOf(*testing).screen,
                     Model::Screen::detail("m1", Model::DetailTab::summary));
        // A ready engine makes the translation popover show its options; with needsDownload() it
        // shows the download panel instead.
        Staging::set(translationOf(*testing).translationEngine,
                     Model::TranslationEngineState::ready());
        // Runs after the defaults above, so whatever the test stages wins over them, and before
        // the load, so the QML starts with it. An empty std::function would throw if called, hence
        // the check.
        if (prepare) prepare(testing);
        testing.executor.runQueued();
        harness.setEnvironment(scene.look);
        // The bridge and the renderers must be known to the engine before the load, since the QML
        // below refers to both by name.
        App::AppBridge::install(harness.engine(), bridge);
        renderers = std::make_unique<MermaidRenderers>(
            testing.executor, [] { return std::make_shared<PiecesQuietRenderer>(); });
        // The engine gets a plain pointer and does not take ownership; the rig's unique_ptr keeps
        // the renderers.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("piecesRenderers"),
                                                           renderers.get());
        // Each arg() call fills the lowest marker still open, so the calls must stay in the order
        // width, height, inspector. The flag goes in as the word true or false because it becomes
        // QML source.
        const QString qml =
            QStringLiteral(R"(
            import QtQuick
            import Orvo.DesignSystem
            import Orvo.Screens
            import Orvo.App
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                WindowLayout.contentWidth: width
                property alias tab: tab
                MeetingDetailModel {
                    id: detailModel
                    bridge: AppBridge
                    meetingID: "m1"
                }
                DetailSummaryTab {
                    id: tab
                    anchors.fill: parent
                    detail: detailModel
                    inspectorVisible: %3
                    diagramRenderers: piecesRenderers
                }
            })")
                .arg(scene.width)
                .arg(scene.height)
                .arg(scene.inspector ? QStringLiteral("true") : QStringLiteral("false"));
        root = qobject_cast<QQuickItem*>(harness.loadInline(qml.toUtf8()));
        // ASSERT macros cannot be used in a constructor, so a failed load leaves root, tab and
        // state null. That is why the tests begin by asserting rig.state.
        if (!root) return;
        tab = root->property("tab").value<QQuickItem*>();
        if (tab) state = tab->property("tabState").value<DetailSummaryTabState*>();
        settle();
    }
    // Two rounds are needed: the first lets the QML react, which may queue work on the model's
    // executor, and the second lets the QML take up what that work changed. The grab then draws a
    // frame.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // An item that was never created and one that is hidden both give false. isVisible() also
    // counts hidden ancestors, so a row inside a closed panel is not shown.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // The visible item of that name, where several share it.
    QQuickItem* visible(const QString& name) const {
        // A depth-first walk that returns the first match. It passes over a hidden item of the
        // same name and goes on searching, where item() could hand back the hidden one. It is a
        // std::function so that it can call itself.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            if (at->objectName() == name && at->isVisible()) return at;
            for (QQuickItem* child : at->childItems()) {
                if (QQuickItem* found = walk(child)) return found;
            }
            return nullptr;
        };
        return root ? walk(root) : nullptr;
    }
    QQuickItem* focused() const {
        return harness.window() ? harness.window()->activeFocusItem() : nullptr;
    }
};

TEST(SummaryTabPiecesQml, TheRailSitsBesideTheColumnWhenWideAndOpensALine) {
    // Staged before the load, so the rail is already open when the tab first appears.
    PiecesQmlRig rig(
        [](AppModelTesting& t) { Staging::set(summariesOf(*t).summarySourcesVisible, true); });
    ASSERT_TRUE(rig.state);
    ASSERT_TRUE(rig.state->railInline());
    QQuickItem* rail = rig.item(QStringLiteral("summary.sourcesRail"));
    ASSERT_TRUE(rail);
    EXPECT_TRUE(rail->isVisible());
    EXPECT_DOUBLE_EQ(rail->width(), 290);
    // The rail's right edge is mapped into the root's coordinates and must meet the window's edge
    // at 1100. With a width of 290 the rail therefore starts at 810, the limit for the column
    // below.
    EXPECT_DOUBLE_EQ(rail->mapToItem(rig.root, QPointF(rail->width(), 0)).x(), 1100);
    // The column leaves the rail its room.
    QQuickItem* canvas = rig.item(QStringLiteral("summary.documentCanvas"));
    ASSERT_TRUE(canvas);
    EXPECT_LE(canvas->mapToItem(rig.root, QPointF(canvas->width(), 0)).x(), 1100 - 290);

    // Covers the rail, its button, both kinds of chip and two source rows, one of them with no
    // line behind it. Each must exist and have a name for screen readers.
    for (const char* name :
         {"summary.sourcesRail", "summary.hideSources", "summary.sources.all",
          "summary.section.Decisions", "summary.source.l1", "summary.source.l8"}) {
        QQuickItem* found = rig.item(QString::fromUtf8(name));
        ASSERT_TRUE(found) << name;
        EXPECT_FALSE(Testing::accessibleName(found).isEmpty()) << name;
    }
    // "l8" is cited by the summary but is not in the transcript.
    EXPECT_TRUE(Testing::accessibleName(rig.item(QStringLiteral("summary.source.l8")))
                    .contains(QStringLiteral("Source is unavailable")));

    // A chip from the keyboard narrows the list.
    QQuickItem* chip = rig.item(QStringLiteral("summary.section.Actions"));
    // Focus is given with the Tab reason, as if the user had come by keyboard, and Space then
    // presses the chip.
    chip->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(summariesOf(*rig.testing).summarySourceScope.get(),
              std::optional<std::string>("Actions"));
    // "l1" is cited only under Decisions and "l3" only under Actions, so the pair shows that the
    // filter removes and keeps the right rows.
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.source.l1")));
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.source.l3")));

    // The line without a meeting opens the meeting on screen; wide, in the
    // inspector.
    rig.harness.click(rig.item(QStringLiteral("summary.source.l3")));
    rig.settle();
    // Opening a line swaps one panel for the other: the rail closes, the transcript shows, and the
    // line clicked becomes the playing one.
    EXPECT_FALSE(summariesOf(*rig.testing).summarySourcesVisible.get());
    EXPECT_TRUE(layoutOf(*rig.testing).summaryTranscriptVisible.get());
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), std::optional<std::string>("l3"));
    EXPECT_FALSE(rig.state->railInline());
}

TEST(SummaryTabPiecesQml, ASwipeToTheTrailingSideClosesTheRailOnlyPast55) {
    // 55 itself still leaves the rail open and 56 closes it, so the two rows pin the limit from
    // both sides.
    const struct {
        int drag;
        bool open;
    } swipes[] = {{39, true}, {55, true}, {56, false}};
    for (const auto& swipe : swipes) {
        SCOPED_TRACE(swipe.drag);
        // A new rig for each swipe, as a rail closed by one would spoil the next.
        PiecesQmlRig rig(
            [](AppModelTesting& t) { Staging::set(summariesOf(*t).summarySourcesVisible, true); });
        ASSERT_TRUE(rig.state);
        QQuickWindow* window = rig.harness.window();
        // At a width of 1100 the rail covers 810 to 1100, so the press at 900 lands on it, and
        // even the longest swipe, ending at 956, stays inside.
        const QPoint start(900, 650);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // The pointer moves one pixel at a time and is released at exactly start plus drag, so the
        // distance at release is the number in the table.
        for (int x = 1; x <= swipe.drag; ++x) {
            QTest::mouseMove(window, start + QPoint(x, 0));
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(swipe.drag, 0));
        rig.settle();
        EXPECT_EQ(summariesOf(*rig.testing).summarySourcesVisible.get(), swipe.open);
    }
}

TEST(SummaryTabPiecesQml, WithTheInspectorTheRailFloatsAndHideClosesIt) {
    PiecesQmlScene scene;
    // The window is as wide as in the inline test; the inspector alone makes the rail float.
    scene.inspector = true;
    PiecesQmlRig rig(
        [](AppModelTesting& t) { Staging::set(summariesOf(*t).summarySourcesVisible, true); },
        scene);
    ASSERT_TRUE(rig.state);
    EXPECT_TRUE(rig.state->railFloating());
    QQuickItem* canvas = rig.item(QStringLiteral("summary.documentCanvas"));
    ASSERT_TRUE(canvas);
    // Over the column, which keeps its width.
    EXPECT_GT(canvas->mapToItem(rig.root, QPointF(canvas->width(), 0)).x(), 1100 - 290);
    QQuickItem* hide = rig.item(QStringLiteral("summary.hideSources"));
    ASSERT_TRUE(hide);
    hide->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_FALSE(summariesOf(*rig.testing).summarySourcesVisible.get());
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.sourcesRail")));
}

// The popover is used twice in one rig: first opened, walked and left with Escape, then opened
// again to ask for a translation. The request count at the end covers both rounds.
TEST(SummaryTabPiecesQml, ThePopoverOpensWithSpaceMovesByKeysAndClosesWithEscape) {
    PiecesQmlRig rig;
    ASSERT_TRUE(rig.state);
    QQuickItem* control = rig.item(QStringLiteral("summary.translationSettings"));
    ASSERT_TRUE(control);
    EXPECT_EQ(Testing::accessibleName(control), QStringLiteral("Summary translation"));
    control->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_TRUE(rig.state->translationOpen());
    for (const char* name : {"summary.translationDisplay", "summary.translationTarget.vi",
                             "summary.translateDocument"}) {
        EXPECT_TRUE(rig.shows(QString::fromUtf8(name))) << name;
    }
    // No translation is stored yet, so there is nothing to remove.
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.removeTranslation")));

    // Tab and the arrows walk the rows.
    QQuickItem* target = rig.item(QStringLiteral("summary.translationTarget.vi"));
    target->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Down);
    rig.settle();
    QQuickItem* next = rig.focused();
    ASSERT_TRUE(next);
    // Only a change of focus is checked, not which row comes next, so rows may be added or
    // reordered. Up must lead back to the starting row.
    EXPECT_NE(next, target);
    rig.harness.key(Qt::Key_Up);
    rig.settle();
    EXPECT_EQ(rig.focused(), target);

    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(rig.state->translationOpen());

    // "Translate summary" from the keyboard closes the popover and asks.
    control->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    QQuickItem* translate = rig.item(QStringLiteral("summary.translateDocument"));
    translate->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_FALSE(rig.state->translationOpen());
    EXPECT_TRUE(rig.state->translationEnabled());
    // One request for the whole test: the first opening and its Escape must not have asked as
    // well.
    EXPECT_EQ(rig.state->translationRequest(), 1);
}

TEST(SummaryTabPiecesQml, TheDownloadPanelReplacesTheOptionsWhileTheModelIsMissing) {
    PiecesQmlRig rig([](AppModelTesting& t) {
        Staging::set(translationOf(*t).translationEngine,
                     Model::TranslationEngineState::needsDownload());
    });
    ASSERT_TRUE(rig.state);
    // Opened through the state, as the control itself is covered by the popover test.
    rig.state->setTranslationOpen(true);
    rig.settle();
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.translationDownload")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.translationDownloadCancel")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.translateDocument")));
    // The engine changes while the popover is open, so the panel has to move from the download
    // button to progress and cancel without being reopened.
    Staging::set(translationOf(*rig.testing).translationEngine,
                 Model::TranslationEngineState::downloading({0.4, std::nullopt, std::nullopt}));
    rig.settle();
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.translationDownloadProgress")));
    EXPECT_EQ(
        Testing::accessibleName(rig.item(QStringLiteral("summary.translationDownloadProgress"))),
        QStringLiteral("Downloading 40%"));
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.translationDownloadCancel")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.translationDownload")));
}

TEST(SummaryTabPiecesQml, AProposalShowsItsActionsAndSourcesOpenTheRail) {
    PiecesQmlRig rig;
    ASSERT_TRUE(rig.state);
    rig.state->setAssistantExpanded(true);
    // The proposal is begun before it is received, the same order a real answer would take.
    rig.state->beginProposal("refine");
    rig.state->receiveProposal({"## Decisions\n\n- Ship on **Friday**",
                                {Citation("l1", "00:05", "m1"), Citation("l2", "01:10", "m1")}});
    rig.settle();
    for (const char* name :
         {"summary.assistant", "summary.proposal", "summary.applyProposal",
          "summary.dismissProposal", "summary.copyProposal", "summary.proposalSources"}) {
        QQuickItem* found = rig.item(QString::fromUtf8(name));
        ASSERT_TRUE(found) << name;
        EXPECT_TRUE(found->isVisible()) << name;
        EXPECT_FALSE(Testing::accessibleName(found).isEmpty()) << name;
    }
    QQuickItem* sources = rig.item(QStringLiteral("summary.proposalSources"));
    // The number comes from the two citations received with the proposal.
    EXPECT_EQ(Testing::accessibleName(sources), QStringLiteral("Sources (2)"));
    sources->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_TRUE(summariesOf(*rig.testing).summarySourcesVisible.get());
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.proposalSource.1")));
    // "l1" is cited by the summary as well as by the proposal. Its summary row must be absent,
    // which shows that the rail lists the proposal's sources in place of the summary's.
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.source.l1")));
}

TEST(SummaryTabPiecesQml, TheTranslatedDocumentNamesItsLanguageAndRemovesItself) {
    PiecesQmlRig rig([](AppModelTesting& t) {
        // The key is made from the meeting and its markdown together, so the translation has to be
        // filed under the text that the tab is showing.
        const std::string key = summaryTranslationOf(*t).summaryTranslationKey(
            "m1", summaryTranslationOf(*t).summaryMarkdown("m1"));
        Staging::update(summaryTranslationOf(*t).summaryTranslations,
                        [&](auto& done) { done[key] = "## Quy\u1ebft \u0111\u1ecbnh"; });
    });
    ASSERT_TRUE(rig.state);
    EXPECT_TRUE(rig.visible(QStringLiteral("summary.translation")));
    EXPECT_TRUE(rig.visible(QStringLiteral("summary.translationCanvas")));
    QQuickItem* remove = rig.visible(QStringLiteral("summary.translation.remove"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(Testing::accessibleName(remove), QStringLiteral("Remove translation"));
    // Switched on first, so that the false expected below can only come from the removal. The
    // stored translation was already visible without it.
    rig.state->setTranslationEnabled(true);
    remove->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    // The entry itself must be gone from the model, not merely hidden.
    EXPECT_TRUE(summaryTranslationOf(*rig.testing).summaryTranslations.get().empty());
    EXPECT_FALSE(rig.state->translationEnabled());
    EXPECT_FALSE(rig.visible(QStringLiteral("summary.translation")));
}

// What a user sees of each piece. Kept in ORVO_SUMMARY_PIECES_PNG when set.
TEST(SummaryTabPiecesScenes, RenderLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-summary-pieces"};
    const char* kept = std::getenv("ORVO_SUMMARY_PIECES_PNG");
    // Without the variable the pictures go to the temporary folder, which must live until the end
    // of the test because every file is written there.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    struct Form {
        const char* name;
        int width;
        bool inspector;
        // prepare stages the model before the QML loads, and then acts on the tab's state after
        // it. Either may be empty: the rig skips an empty prepare and the loop an empty then.
        std::function<void(AppModelTesting&)> prepare;
        std::function<void(DetailSummaryTabState&)> then;
    };
    // Stages a half-done translation. The one flag sets both the draft's failure and the busy
    // state, so a scene is either running or paused and never both. Forms capture this lambda by
    // reference, so it must be declared before them.
    const auto drafted = [](AppModelTesting& t, bool failed) {
        const std::string key = summaryTranslationOf(*t).summaryTranslationKey(
            "m1", summaryTranslationOf(*t).summaryMarkdown("m1"));
        Staging::modify(summaryTranslationOf(*t).summaryTranslationDrafts, [&](auto& drafts) {
            drafts[key] = {"## Quyết định\n\n- Phát hành bản beta vào thứ Sáu\n\n## \u2026", 3, 7,
                           failed, "r1"};
        });
        Staging::set(summaryTranslationOf(*t).summaryTranslationBusy, !failed);
    };
    const std::vector<Form> forms = {
        {"rail-inline",
         1100,
         false,
         [](AppModelTesting& t) { Staging::set(summariesOf(*t).summarySourcesVisible, true); },
         {}},
        {"rail-floating",
         700,
         false,
         [](AppModelTesting& t) {
             // The small size class is staged together with the 700 width, so that the model and
             // the window agree.
             Staging::set(layoutOf(*t).sizeClass, Model::SizeClass::s);
             Staging::set(summariesOf(*t).summarySourcesVisible, true);
         },
         {}},
        {"translation-running", 1100, false, [&](AppModelTesting& t) { drafted(t, false); }, {}},
        {"translation-paused",
         700,
         false,
         [&](AppModelTesting& t) {
             Staging::set(layoutOf(*t).sizeClass, Model::SizeClass::s);
             drafted(t, true);
         },
         {}},
        {"translation-done",
         1100,
         false,
         [](AppModelTesting& t) {
             const std::string key = summaryTranslationOf(*t).summaryTranslationKey(
                 "m1", summaryTranslationOf(*t).summaryMarkdown("m1"));
             Staging::update(summaryTranslationOf(*t).summaryTranslations, [&](auto& done) {
                 done[key] = "## Quy\u1ebft \u0111\u1ecbnh\n\n- Ph\u00e1t h\u00e0nh b\u1ea3n beta";
             });
         },
         {}},
        {"popover-options",
         1100,
         false,
         {},
         [](DetailSummaryTabState& s) { s.setTranslationOpen(true); }},
        {"popover-download", 1100, false,
         [](AppModelTesting& t) {
             Staging::set(
                 translationOf(*t).translationEngine,
                 Model::TranslationEngineState::downloading({0.4, 600'000'000, 1'500'000'000}));
         },
         [](DetailSummaryTabState& s) { s.setTranslationOpen(true); }},
        {"proposal",
         1100,
         false,
         {},
         [](DetailSummaryTabState& s) {
             s.setAssistantExpanded(true);
             s.beginProposal("refine");
             s.receiveProposal(
                 {"## Decisions\n\n- Ship the beta on **Friday**, after the "
                  "installer check",
                  {Citation("l1", "00:05", "m1"), Citation("l2", "01:10", "m1")}});
             // Set after the proposal has arrived, so the scene carries a proposal and an error at
             // once.
             s.setAssistantError(QStringLiteral("There is no transcript to send yet."));
         }},
    };
    for (const Form& form : forms) {
        // Eight forms in two colour schemes make sixteen pictures, each from a rig of its own.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (dark ? " dark" : " light"));
            PiecesQmlScene scene;
            scene.width = form.width;
            scene.inspector = form.inspector;
            scene.look.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            scene.look.reduceMotion = true;
            // Motion is stopped as well as reduced, so a picture does not depend on the moment it
            // is grabbed.
            scene.look.staticMotion = true;
            PiecesQmlRig rig(form.prepare, scene);
            ASSERT_TRUE(rig.state);
            // The rig has settled once by now, so a change made here needs another settle before
            // the grab.
            if (form.then) {
                form.then(*rig.state);
                rig.settle();
            }
            const QImage image = rig.harness.grab();
            ASSERT_FALSE(image.isNull());
            // The form's name and the scheme make the file name, for example
            // summary-pieces-proposal-dark.png, so two forms with one name would overwrite each
            // other.
            const auto file = out / (std::string("summary-pieces-") + form.name +
                                     (dark ? "-dark.png" : "-light.png"));
            EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
