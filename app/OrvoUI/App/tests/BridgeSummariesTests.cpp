// The summaries area: the keys of saved documents, finished translations and
// drafts, and the busy flag, each announced alone.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using SummarySignals = std::map<std::string, int>;

// The summaries area's signals among those taken: the store's own change
// announcement of a save reaches other areas too.
SummarySignals summarySignals(AreaSignals& spies) {
    SummarySignals kept;
    for (const auto& [name, count] : spies.take()) {
        if (name.rfind("summaries.", 0) == 0) kept[name] = count;
    }
    return kept;
}

TEST(BridgeSummaries, EachSummaryFieldReadsItsKeysAndSignalsAlone) {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
    SummariesArea& area = *bridge.summaries();

    ASSERT_TRUE(testing->summaryTranslation().saveSummaryMarkdown("Edited", "m1"));
    EXPECT_EQ(summarySignals(spies), SummarySignals({{"summaries.savedDocumentsChanged", 1}}));
    EXPECT_EQ(area.savedDocuments(), QStringList{QStringLiteral("m1#0")});

    testing->summaryTranslation().summaryTranslations.modify(
        [](auto& done) { done["m1#0:vi:x"] = "Xong"; });
    EXPECT_EQ(spies.take(), SummarySignals({{"summaries.translatedKeysChanged", 1}}));
    EXPECT_EQ(area.translatedKeys(), QStringList{QStringLiteral("m1#0:vi:x")});

    testing->summaryTranslation().summaryTranslationBusy.set(true);
    testing->summaryTranslation().summaryTranslationBusy.set(true);
    EXPECT_EQ(spies.take(), SummarySignals({{"summaries.translationBusyChanged", 1}}));
    EXPECT_TRUE(area.translationBusy());
}

}  // namespace
}  // namespace OrvoUI::App
