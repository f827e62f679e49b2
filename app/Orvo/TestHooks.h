#pragma once
// The hooks UI-test and end-to-end runs drive through the environment: the
// agent switched on, the agent's one folder, the sample store's web-summary
// delay and speaker hint. They exist only in builds made with the
// ORVO_TEST_HOOKS option (the dev and ci presets); a release build passes
// `built` false and ignores every one of them, as it ignores the end-to-end
// run's automatic sign-in.

#include "OrvoUI/Model/Services/MeetingStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {
class AppModel;
}

namespace Orvo {

// Whether this build was made with the test hooks.
bool testHooksBuilt();

// A whole decimal number with an optional "+" or "-"; none for anything else.
std::optional<std::int64_t> decimalInteger(std::string_view text);

// "ORVO_UITEST_AGENT" (exactly "1"), then, over the sample store only,
// "ORVO_UITEST_WEB_SUMMARY_MS" (clamped to 0...60000) and
// "ORVO_UITEST_SPEAKER_HINT" (exactly "1").
void applyUITestHooks(OrvoUI::Model::AppModel& model,
                      const std::shared_ptr<OrvoUI::Model::MeetingStore>& store,
                      const std::map<std::string, std::string>& environment,
                      bool built = testHooksBuilt());

// "ORVO_UITEST_AGENT" (exactly "1"), and only then "ORVO_UITEST_AGENT_ROOT"
// when it is an absolute path.
void applyEndToEndHooks(OrvoUI::Model::AppModel& model,
                        const std::map<std::string, std::string>& environment,
                        bool built = testHooksBuilt());

}  // namespace Orvo
