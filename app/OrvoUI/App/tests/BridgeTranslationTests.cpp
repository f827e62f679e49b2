// The translation area: the engine's state and plan as QML reads them, its
// writes through the model's hooks, the paragraph maps, and the invokables.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::TranslationEngineState;
using Model::ContractKit::AppModelTesting;
using TranslationSignals = std::map<std::string, int>;

// Members are built in declaration order: the bridge needs the testing model, the spies need the
// bridge, and area is a reference into the bridge. Reordering them would use a member before it is
// constructed. Destruction runs the other way, so nothing outlives what it points to.
struct TranslationBridgeRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
    TranslationArea& area = *bridge.translation();
};

TEST(BridgeTranslation, TheEngineStateReadsAsItsCaseLabelAndDownloadFraction) {
    struct Case {
        TranslationEngineState state;
        AppEnums::TranslationEngine engine;
        double fraction;
    };
    // A fraction of -1 stands for no known progress. Only a download that carries a fraction reads
    // otherwise: {0.25, 1, 4} gives 0.25, while an empty downloading({}) still gives -1.
    const Case cases[] = {
        {TranslationEngineState::notLoaded(), AppEnums::TranslationEngine::NotLoaded, -1},
        {TranslationEngineState::ready(), AppEnums::TranslationEngine::Ready, -1},
        {TranslationEngineState::needsDownload(), AppEnums::TranslationEngine::NeedsDownload, -1},
        {TranslationEngineState::downloading({0.25, 1, 4}),
         AppEnums::TranslationEngine::Downloading, 0.25},
        {TranslationEngineState::downloading({}), AppEnums::TranslationEngine::Downloading, -1},
        {TranslationEngineState::unavailable("Translation model not installed"),
         AppEnums::TranslationEngine::Unavailable, -1},
        {TranslationEngineState::failed("Broken"), AppEnums::TranslationEngine::Failed, -1},
    };
    // Each case gets its own rig, so the expected single engineChanged cannot depend on the state
    // the previous case left.
    for (const Case& c : cases) {
        TranslationBridgeRig rig;
        Staging::set(translationOf(*rig.testing).translationEngine, c.state);
        // take() hands over the counts gathered since the last call and starts again from none.
        // The whole map is compared, so an extra signal from another area fails the test too.
        EXPECT_EQ(rig.spies.take(), TranslationSignals({{"translation.engineChanged", 1}}));
        EXPECT_EQ(rig.area.engine(), c.engine);
        EXPECT_EQ(rig.area.engineLabel(), QString::fromStdString(c.state.label()));
        EXPECT_EQ(rig.area.downloadFraction(), c.fraction);
    }
}

TEST(BridgeTranslation, WritesGoThroughTheModelAndAnEqualWriteSignalsNothing) {
    TranslationBridgeRig rig;
    std::vector<Model::ModelResidency> told;
    // Installed before the write, so that told holds each residency the model reports because of
    // it.
    hooksOf(*rig.testing).onResidencyChange = [&](const Model::ModelResidency& r) {
        told.push_back(r);
    };
    rig.testing.live->setSpeechModels(Model::SpeechModelState::ready());
    rig.spies.take();  // the recording's start availability follows the models

    // The property is written by name, as QML does it. setProperty() returns false for an
    // undeclared name or a value that does not convert, so the assert stops the test before the
    // later checks could mislead.
    ASSERT_TRUE(rig.area.setProperty("memoryBudget",
                                     QVariant::fromValue(AppEnums::ModelMemoryBudget::Gb2)));
    // The one write signals the plan twice. The count is exact, so joining or adding a
    // notification in the bridge shows up here.
    EXPECT_EQ(rig.spies.take(), TranslationSignals({{"translation.memoryBudgetChanged", 1},
                                                    {"translation.planChanged", 2}}));
    EXPECT_EQ(rig.area.memoryBudget(), AppEnums::ModelMemoryBudget::Gb2);
    EXPECT_FALSE(rig.area.translatesWhileRecording());
    EXPECT_EQ(rig.area.planLabel(), "After the meeting, to fit 2 GB");
    // The size is asserted first because told[0] is read next. The memory figure is compared with
    // the model's own residency rather than with a fixed number.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].physicalMemory, Model::modelResidencyOf(*rig.testing).physicalMemory);
    rig.area.setProperty("memoryBudget", QVariant::fromValue(AppEnums::ModelMemoryBudget::Gb2));
    EXPECT_EQ(rig.spies.take(), TranslationSignals{});

    // A new destination also announces the paragraphs, as what they show depends on the language.
    rig.area.setProperty("destination", "en");
    EXPECT_EQ(rig.spies.take(), TranslationSignals({{"translation.destinationChanged", 1},
                                                    {"translation.paragraphsChanged", 1}}));
    EXPECT_EQ(translationsOf(*rig.testing).target(), "en");
    // "xx" is refused without a signal, so the following "en" equals the stored value and is
    // silent as well. Had "xx" been taken, both writes would have signalled.
    rig.area.setProperty("destination", "xx");
    rig.area.setProperty("destination", "en");
    EXPECT_EQ(rig.spies.take(), TranslationSignals{});
    EXPECT_EQ(rig.area.destination(), "en");

    rig.area.setProperty("autoTranslateTranscript", true);
    EXPECT_EQ(rig.spies.take(),
              TranslationSignals({{"translation.autoTranslateTranscriptChanged", 1}}));
}

TEST(BridgeTranslation, TheParagraphMapsReadByKeyAndTheInvokablesReachTheModel) {
    TranslationBridgeRig rig;
    AppModel& model = *rig.testing;
    // The text comes first and the paragraph key last. Each of the three writes uses another key,
    // so every map below ends up with exactly one entry.
    translationOf(model).setParagraphTranslation("Xin chào", "p.l1");
    translationOf(model).setSelectionTranslation("thế giới", "world", "p.l2");
    translationOf(model).translationDidFail("p.l3", true);
    // Each write signals its own collection once and the shared paragraphsChanged as well, which
    // makes three of the latter.
    EXPECT_EQ(rig.spies.take(), TranslationSignals({{"translation.translatedParagraphsChanged", 1},
                                                    {"translation.translatedSelectionsChanged", 1},
                                                    {"translation.failedParagraphsChanged", 1},
                                                    {"translation.paragraphsChanged", 3}}));
    EXPECT_EQ(rig.area.translatedParagraphs(), (QVariantMap{{"p.l1", "Xin chào"}}));
    const QVariantMap selections = rig.area.translatedSelections();
    EXPECT_EQ(selections.keys(), QStringList{"p.l2"});
    // The face holds the two texts in the opposite order to the write: setSelectionTranslation()
    // took "thế giới" before "world".
    EXPECT_EQ(selections.value("p.l2").value<TranslatedSelectionFace>(),
              (TranslatedSelectionFace{"world", "thế giới"}));
    EXPECT_EQ(rig.area.failedParagraphs(), QStringList{"p.l3"});
    EXPECT_EQ(rig.area.translatingParagraphs(), QStringList{});

    // Clearing goes by key. Each map held a single entry, so removing it leaves the map empty.
    rig.area.clearParagraphTranslation("p.l1");
    rig.area.clearSelectionTranslation("p.l2");
    EXPECT_EQ(rig.area.translatedParagraphs(), QVariantMap{});
    EXPECT_EQ(rig.area.translatedSelections(), QVariantMap{});

    int downloads = 0;
    // The hook stands in for the real download and only counts, so the test shows that the
    // invokable reaches it exactly once.
    hooksOf(model).onDownloadTranslator = [&] { ++downloads; };
    Staging::set(translationOf(model).translationEngine, TranslationEngineState::needsDownload());
    EXPECT_FALSE(rig.area.translatorAvailable());
    rig.area.downloadTranslationModel();
    EXPECT_EQ(downloads, 1);
    // This clears the failures too: "p.l3" was marked as failed above and no call by key has
    // removed it.
    rig.area.clearAllTranslations();
    EXPECT_EQ(toastsOf(model).toast(), "Stored translations deleted");
    EXPECT_EQ(rig.area.failedParagraphs(), QStringList{});
}

}  // namespace
}  // namespace OrvoUI::App
