// The translation area's paragraph half: the display settings written
// through the model, one paragraph's state as the translation block reads it
// and when it moves, and the paragraph's commands.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::TranslationDisplayMode;
using Model::ContractKit::AppModelTesting;
using EntryState = Model::TranslationCoordinator::Entry::State;
using ParagraphSignals = std::map<std::string, int>;

// The speaker and language are the same for every line built here, so two lines differ only in id,
// time and text. A test that needs another speaker or language has to change those fields on the
// returned line.
Model::TranscriptLine paragraphLine(std::string id, std::string time, std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.text = std::move(text);
    line.speakerID = "s1";
    line.language = Model::LineLanguage::en;
    return line;
}

// The live recording holds one paragraph of two lines, "l1" and "l2".
struct ParagraphBridgeRig {
    // The members are built in the order they are declared: the bridge needs the model from
    // testing, and spies and area both need the bridge. They are destroyed in reverse, so the
    // spies go before the bridge they watch. Keep this order when adding members.
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
    TranslationArea& area = *bridge.translation();
    const SpeakerScope live{Model::SpeakerScope::live()};
    const QStringList ids{"l1", "l2"};

    ParagraphBridgeRig() {
        // The mode is staged as inline because off would empty every paragraph's state, and the
        // tests below count on "inline" as their starting value.
        Staging::set(translationOf(*testing).translationDisplayMode,
                     TranslationDisplayMode::inline_);
        testing.live->addLine(paragraphLine("l1", "00:00:01", "Hello"));
        testing.live->addLine(paragraphLine("l2", "00:00:02", "world"));
        // Queued work is run first and the spies are emptied after it, so the signals of the setup
        // are dropped and a test's first take() holds only what the test itself caused.
        testing.executor.runQueued();
        spies.take();
    }
    // The keys are line ids, so they have to match those in ids for state() to pick the entries
    // up.
    void entries(const std::map<std::string, EntryState>& states) {
        translationsOf(*testing).setForPreview(states);
    }
    // The area is asked again on every call, so a test sees the model's present state. A result
    // kept in a variable has to be read again after a change.
    DesignSystem::ParagraphTranslation state() const { return area.paragraphState(ids); }
};

TEST(BridgeParagraphTranslation, TheDisplaySettingsWriteThroughTheModelAndMoveTheParagraphs) {
    ParagraphBridgeRig rig;
    EXPECT_EQ(rig.area.displayMode(), "inline");
    // The revision is kept to show that the write raises it. The check below asks only for a
    // larger number, so the size of the step is left open.
    const int before = rig.area.paragraphRevision();
    // setProperty goes through Qt's property system as a QML assignment does, and returns false
    // for a name that is not a declared property, so the assertion also catches a renamed one.
    ASSERT_TRUE(rig.area.setProperty("displayMode", "off"));
    EXPECT_EQ(translationOf(*rig.testing).translationDisplayMode.get(),
              TranslationDisplayMode::off);
    // One write gives two signals, since the mode is a setting of its own and also decides what
    // each paragraph draws.
    EXPECT_EQ(rig.spies.take(), ParagraphSignals({{"translation.displayModeChanged", 1},
                                                  {"translation.paragraphsChanged", 1}}));
    EXPECT_GT(rig.area.paragraphRevision(), before);
    // Two writes that must leave no trace: a name that is no display mode, and the value already
    // set. A single take() after both covers them, and the mode still reads "off".
    rig.area.setProperty("displayMode", "sideways");
    rig.area.setProperty("displayMode", "off");
    EXPECT_EQ(rig.spies.take(), ParagraphSignals{});
    EXPECT_EQ(rig.area.displayMode(), "off");

    // Refining has its own signal and does not move the paragraphs, so paragraphsChanged is
    // missing from the expected map.
    rig.area.setProperty("refineParagraphTranslations", true);
    EXPECT_TRUE(translationOf(*rig.testing).refineParagraphTranslations.get());
    EXPECT_EQ(rig.spies.take(),
              ParagraphSignals({{"translation.refineParagraphTranslationsChanged", 1}}));
}

TEST(BridgeParagraphTranslation, AParagraphsStateReadsItsLinesAndMovesWithTheirTranslations) {
    ParagraphBridgeRig rig;
    EXPECT_FALSE(rig.state().hasContent());
    // One line is done and the other still pending, which lets the checks below tell a paragraph's
    // text apart from its progress. Both entries are set in one call and give one signal.
    rig.entries({{"l1", EntryState::done("Xin chào")}, {"l2", EntryState::pending()}});
    EXPECT_EQ(rig.spies.take(), ParagraphSignals({{"translation.paragraphsChanged", 1}}));
    const DesignSystem::ParagraphTranslation state = rig.state();
    EXPECT_TRUE(state.hasContent());
    // The text comes from l1 alone, as l2 has none yet, while pending() is true because of l2.
    EXPECT_EQ(state.shownText(), QString::fromUtf8("Xin chào"));
    EXPECT_TRUE(state.pending());
    EXPECT_EQ(state.tag(), "VI");
    // A pending line still counts as a line of the paragraph. The assertion also guards the index
    // used next, where l2 comes second as it does in ids.
    ASSERT_EQ(state.lineCount(), 2);
    EXPECT_EQ(state.value().lines[1].id, "l2");
    // The elements are named after the line id passed in, here the paragraph's first line, so the
    // first identifier ends in "l1".
    const QList<DesignSystem::TranslationElement> elements = state.elements("l1");
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements[0].identifier(), "transcript.paragraphTranslation.l1");

    // Only the lines asked for make the paragraph; none, no state.
    EXPECT_EQ(rig.area.paragraphState({"l1"}).lineCount(), 1);
    // An id that matches no line gives an empty state rather than an error, and so does an empty
    // list.
    EXPECT_FALSE(rig.area.paragraphState({"zz"}).hasContent());
    EXPECT_FALSE(rig.area.paragraphState({}).hasContent());

    // A whole paragraph's translation is stored under "p." followed by the first line's id, so l1
    // and l2 together are "p.l1". Storing it moves both the map and the paragraphs, and the state
    // then reads as refined.
    translationOf(*rig.testing).setParagraphTranslation("Xin chào thế giới", "p.l1");
    EXPECT_EQ(rig.spies.take(), ParagraphSignals({{"translation.translatedParagraphsChanged", 1},
                                                  {"translation.paragraphsChanged", 1}}));
    EXPECT_TRUE(rig.state().refined());

    // The display off draws no block.
    rig.area.setProperty("displayMode", "off");
    EXPECT_FALSE(rig.state().hasContent());
}

TEST(BridgeParagraphTranslation, ThePararaphsCommandsReachTheModelByItsKey) {
    ParagraphBridgeRig rig;
    // A second paragraph, "p.x", is staged so that hide() can be shown to remove its own key and
    // leave the other.
    Staging::set(translationOf(*rig.testing).translatedParagraphs,
                 {{"p.l1", "whole"}, {"p.x", "other"}});
    Staging::set(translationOf(*rig.testing).translatedSelections, {{"p.l1", {"Hello", "Xin"}}});
    // The caller owns the returned object, so the test holds it in a unique_ptr.
    std::unique_ptr<ParagraphTranslationActions> actions(
        rig.area.paragraphActions(rig.live, rig.ids));
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->displayMode(), "inline");
    EXPECT_FALSE(actions->liveTranslation());
    actions->hide();
    EXPECT_EQ(translationOf(*rig.testing).translatedParagraphs.get(),
              (std::map<std::string, std::string>{{"p.x", "other"}}));
    actions->clearSelection();
    EXPECT_TRUE(translationOf(*rig.testing).translatedSelections.get().empty());
    // The command changes the model's one display mode, not a setting of this paragraph. The
    // unknown name further down is dropped and leaves translationOnly in place.
    actions->setDisplayMode("translationOnly");
    EXPECT_EQ(translationOf(*rig.testing).translationDisplayMode.get(),
              TranslationDisplayMode::translationOnly);
    actions->setDisplayMode("nonsense");
    EXPECT_EQ(translationOf(*rig.testing).translationDisplayMode.get(),
              TranslationDisplayMode::translationOnly);
    // The switch read as false above. Writing it here sets the model's autoTranslateTranscript,
    // which is the flag behind liveTranslation.
    actions->setLiveTranslation(true);
    EXPECT_TRUE(translationOf(*rig.testing).autoTranslateTranscript.get());

    // Translate all takes the scope's lines at the time it runs.
    Staging::set(translationOf(*rig.testing).translationEngine,
                 Model::TranslationEngineState::ready());
    translationOf(*rig.testing)
        .setTranslateTexts([](const std::vector<Model::TranslationCoordinator::Request>& requests) {
            return std::vector<std::optional<std::string>>(requests.size());
        });
    // l3 joins after actions was made and is not among its ids, so an entry for it shows that the
    // live scope is read when translateAll runs.
    rig.testing.live->addLine(paragraphLine("l3", "00:00:09", "later"));
    actions->translateAll();
    EXPECT_TRUE(translationsOf(*rig.testing).entry("l3").has_value());

    // Ids that match no line give null instead of an object without effect, so a caller has to
    // test the result first, as the scene further down does.
    EXPECT_EQ(rig.area.paragraphActions(rig.live, {"zz"}), nullptr);
}

TEST(BridgeParagraphTranslation, OnceTheModelIsGoneNothingIsDrawnAndCommandsDoNothing) {
    ParagraphBridgeRig rig;
    rig.entries({{"l1", EntryState::done("Xin chào")}});
    // The commands are made while the model is alive so that they can outlive it, as an object
    // held by QML might.
    std::unique_ptr<ParagraphTranslationActions> actions(
        rig.area.paragraphActions(rig.live, rig.ids));
    ASSERT_NE(actions, nullptr);
    // An expired weak pointer proves that neither the bridge nor actions keeps the model alive.
    // Without that the rest of the test would say nothing about a missing model.
    const std::weak_ptr<AppModel> released = rig.testing.release();
    ASSERT_TRUE(released.expired());
    EXPECT_FALSE(rig.state().hasContent());
    EXPECT_EQ(rig.area.paragraphActions(rig.live, rig.ids), nullptr);
    // With no model the mode falls back to a default of its own, sideBySide, and not to the inline
    // the rig had set.
    EXPECT_EQ(rig.area.displayMode(), "sideBySide");
    // There is no model left to inspect, so these calls pass by returning without a crash.
    actions->retranslate();
    actions->retry();
    actions->hide();
    actions->translateAll();
    actions->translateParagraph();
    actions->translateSelection("x");
}

}  // namespace
}  // namespace OrvoUI::App

namespace OrvoUI::App {
namespace {

// A paragraph view's use of the area: the block drawn from the paragraph's
// state at each revision and hidden through its commands.
constexpr const char* paragraphScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    Rectangle {
        width: 700; height: 120
        color: Tok.win
        readonly property var ids: ["l1", "l2"]
        readonly property paragraphTranslation state:
            bridgeTranslation.paragraphState(ids, bridgeTranslation.paragraphRevision)
        TranslationBlock {
            objectName: "block"
            y: 10
            visible: parent.state.hasContent
            firstLineID: "l1"
            translation: parent.state
            onHide: {
                const actions = bridgeTranslation.paragraphActions(
                    bridgeSpeakers.liveScope(), parent.ids);
                if (actions) actions.hide();
            }
        }
    })";

TEST(BridgeParagraphTranslation, ABlockOverTheAreaRedrawsAndHidesThroughTheModel) {
    ParagraphBridgeRig rig;
    Testing::QmlHarness harness;
    AppBridge::install(harness.engine(), rig.bridge);
    // The areas a paragraph view's presenter forwards to, handed to the
    // scene as the presenter would hold them.
    harness.engine().rootContext()->setContextProperty("bridgeTranslation",
                                                       rig.bridge.translation());
    harness.engine().rootContext()->setContextProperty("bridgeSpeakers", rig.bridge.speakers());
    // The context properties are set before this call because the scene's bindings look those
    // names up as soon as it is created.
    ASSERT_NE(harness.loadInline(paragraphScene), nullptr);
    QQuickItem* block = harness.findItem("block");
    ASSERT_NE(block, nullptr);
    // No line has a translation yet, so hasContent is false and the block starts hidden.
    EXPECT_FALSE(block->isVisible());

    // The scene passes paragraphRevision as an argument to paragraphState, which makes its binding
    // depend on that number. Storing the translation raises the revision, the binding runs again,
    // and the block receives the new state once the harness has settled.
    translationOf(*rig.testing).setParagraphTranslation("Xin chào thế giới", "p.l1");
    harness.settle();
    EXPECT_TRUE(block->isVisible());
    QObject* element = harness.find("transcript.lineTranslation.l1");
    ASSERT_NE(element, nullptr);
    // Accessible.name is an attached property, which a plain property() call would not find, so it
    // is read through QQmlProperty with the element's own QML context.
    EXPECT_EQ(QQmlProperty(element, "Accessible.name", qmlContext(element)).read().toString(),
              QString::fromUtf8("Xin chào thế giới"));

    // The click makes the round trip: the block's onHide asks for the paragraph's actions, hide()
    // removes "p.l1" from the model, the revision moves, and the empty state hides the block.
    harness.click(harness.findItem("transcript.paragraphTranslation.delete.l1"));
    harness.settle();
    EXPECT_TRUE(translationOf(*rig.testing).translatedParagraphs.get().empty());
    EXPECT_FALSE(block->isVisible());
}

}  // namespace
}  // namespace OrvoUI::App
