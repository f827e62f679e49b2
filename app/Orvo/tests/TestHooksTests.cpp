// The UI-test and end-to-end hooks as a release build has them: every one
// ignored, whatever the environment holds.

#include "Orvo/TestHooks.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Orvo {
namespace {

using OrvoUI::Model::ContractKit::AppModelTesting;

// The flag is an argument of the hook functions, so one binary can check both behaviours; only the
// first expectation depends on how this build was configured.
TEST(TestHooks, AReleaseBuildIgnoresEveryHookAndABuildHasThemAsConfigured) {
    // The build has them exactly when it was configured with them.
    EXPECT_EQ(testHooksBuilt(), ORVO_TEST_HOOKS_CONFIGURED != 0);
    // Every variable holds a value that has an effect when the hooks are on, so an unchanged model
    // in the release pass is due to the flag alone.
    const std::map<std::string, std::string> environment{
        {"ORVO_UITEST_AGENT", "1"},
        {"ORVO_UITEST_AGENT_ROOT", "/srv/agent"},
        {"ORVO_UITEST_WEB_SUMMARY_MS", "250"},
        {"ORVO_UITEST_SPEAKER_HINT", "1"},
    };
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "with the hooks" : "release");
        AppModelTesting::Options options;
        options.sampleStore = true;
        AppModelTesting app(options);
        // The defaults are read before the hooks run, since the release pass must find exactly
        // these values again.
        const double delay = app.sampleStore->webGenerationDelay();
        const auto hints = app.sampleStore->sampleSpeakerHints();
        applyUITestHooks(*app, app.sampleStore, environment, built);
        applyEndToEndHooks(*app, environment, built);
        EXPECT_EQ(askOf(*app).agentEnabled.get(), built);
        EXPECT_EQ(agentOf(*app).roots().size(), built ? 1u : 0u);
        if (built) {
            // The variable is in milliseconds and the delay in seconds, so 250 becomes 0.25.
            EXPECT_DOUBLE_EQ(app.sampleStore->webGenerationDelay(), 0.25);
            EXPECT_NE(app.sampleStore->sampleSpeakerHints(), hints);
        } else {
            EXPECT_DOUBLE_EQ(app.sampleStore->webGenerationDelay(), delay);
            EXPECT_EQ(app.sampleStore->sampleSpeakerHints(), hints);
        }
    }
}

// The whole text has to be the number. A parser that stops at the first foreign character would
// read 25 from "25ms" and 1 from "1.5"; here both give none, as do a leading space, a sign without
// digits and a second sign.
TEST(TestHooks, ADecimalIntegerTakesOneSignAndDigitsOnly) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"250", 250},
        {"+250", 250},
        {"-5", -5},
        {"0", 0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"25ms", std::nullopt},
        {" 25", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(decimalInteger(text), value) << text;
}

}  // namespace
}  // namespace Orvo
