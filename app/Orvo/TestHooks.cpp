/*
 * Turns environment variables into test-only settings on the model and the sample store. Both
 * apply functions take the environment as a map and do nothing when `built` is false, so a caller
 * needs no check of its own. Flags must equal "1" exactly, and the one numeric value goes through
 * a strict integer parser, so a malformed value leaves its setting untouched.
 */
#include "Orvo/TestHooks.h"

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Services/AgentSession.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#ifndef ORVO_TEST_HOOKS
#define ORVO_TEST_HOOKS 0
#endif

namespace Orvo {

using namespace OrvoUI::Model;

namespace {

std::optional<std::string> variable(const std::map<std::string, std::string>& environment,
                                    const std::string& key) {
    const auto found = environment.find(key);
    return found == environment.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

bool testHooksBuilt() {
    return ORVO_TEST_HOOKS != 0;
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // One sign only: "+-5" is no number.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    // from_chars accepts a leading "-" but not a "+", hence the stripping above. Requiring `stop`
    // to reach the end refuses "12ms", and a value too large for 64 bits comes back as an error,
    // not as a wrapped number.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

void applyUITestHooks(AppModel& model, const std::shared_ptr<MeetingStore>& store,
                      const std::map<std::string, std::string>& environment, bool built) {
    if (!built) return;
    if (variable(environment, "ORVO_UITEST_AGENT") == "1") askOf(model).enableAgent(true);
    // A null store or one of another kind ends here, with the agent switch already applied.
    auto* sample = dynamic_cast<SampleMeetingStore*>(store.get());
    if (!sample) return;
    if (const auto delay = variable(environment, "ORVO_UITEST_WEB_SUMMARY_MS")) {
        // "90000" is clamped to 60000 and becomes 60.0 seconds; "-5" becomes 0.
        if (const auto ms = decimalInteger(*delay))
            sample->setWebGenerationDelay(
                static_cast<double>(std::clamp<std::int64_t>(*ms, 0, 60000)) / 1000.0);
    }
    if (variable(environment, "ORVO_UITEST_SPEAKER_HINT") == "1")
        sample->setSampleSpeakerHints({SpeakerHint::sample()});
}

void applyEndToEndHooks(AppModel& model, const std::map<std::string, std::string>& environment,
                        bool built) {
    if (!built || variable(environment, "ORVO_UITEST_AGENT") != "1") return;
    askOf(model).enableAgent(true);
    const auto root = variable(environment, "ORVO_UITEST_AGENT_ROOT");
    if (root && root->starts_with('/')) agentOf(model).setRoots({std::filesystem::path(*root)});
}

}  // namespace Orvo
