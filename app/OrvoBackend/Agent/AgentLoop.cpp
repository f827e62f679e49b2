/*
 * Drives one goal to an answer: it asks the host for a step, answers a tool step with a result or
 * an error entry, and asks again with the longer history. A tool call passes three gates in turn:
 * it must be offered and shaped into an action, not be repeated too often, and be approved or
 * pre-approved. The run ends with a Final event and an Answer, or with a Failed event and nullopt.
 * History, call counts and known ids are locals of the run, while the cancel flag is a member that
 * is tested around the awaits.
 */
#include "OrvoBackend/Agent/AgentLoop.h"

#include "OrvoBackend/API/APIError.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace OrvoBackend::Agent {

namespace {

using OrvoUI::Model::AgentDecision;
using OrvoUI::Model::AgentEvent;

constexpr std::string_view stoppedText = "Stopped.";
constexpr std::string_view tooManyStepsText =
    "The agent took too many steps. Try a narrower question.";

// nlohmann::json keeps its object members sorted, which makes the call key
// and the history entry independent of the order the service sent them in.
nlohmann::json sorted(const AnyDecodable& value) {
    // Integers and doubles keep separate overloads, so 1 and 1.0 dump differently and count as
    // different calls.
    struct Visitor {
        nlohmann::json operator()(std::nullptr_t) const { return nullptr; }
        nlohmann::json operator()(bool b) const { return b; }
        nlohmann::json operator()(std::int64_t i) const { return i; }
        nlohmann::json operator()(double d) const { return d; }
        nlohmann::json operator()(const std::string& s) const { return s; }
        nlohmann::json operator()(const AnyDecodable::Array& array) const {
            nlohmann::json out = nlohmann::json::array();
            for (const auto& element : array) out.push_back(sorted(element));
            return out;
        }
        nlohmann::json operator()(const AnyDecodable::Object& object) const {
            return sortedObject(object);
        }
        static nlohmann::json sortedObject(const AnyDecodable::Object& object) {
            nlohmann::json out = nlohmann::json::object();
            // Assignment by key means a later member with the same key replaces the earlier one.
            for (const auto& member : object) out[member.key] = sorted(member.value);
            return out;
        }
    };
    return std::visit(Visitor{}, value.value);
}

nlohmann::json sortedObject(const AnyDecodable::Object& object) {
    return sorted(AnyDecodable{object});
}

// Compact; nullopt when the text is not UTF-8.
std::optional<std::string> dumped(const nlohmann::json& value) {
    try {
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

AgentLoop::AgentLoop(std::shared_ptr<AgentHost> host, std::vector<AgentToolSpec> tools)
    : host_(std::move(host)), tools_(std::move(tools)) {}

std::string AgentLoop::json(std::string_view text) {
    // Dumping a one-element array and cutting off its brackets lets the library do the escaping:
    // a"b becomes ["a\"b"], then "a\"b".
    auto array = dumped(nlohmann::json::array({std::string(text)}));
    // Text that cannot be dumped becomes an empty literal, so JSON the caller builds around it
    // stays well formed.
    if (!array || array->size() < 2) return "\"\"";
    return array->substr(1, array->size() - 2);
}

std::string AgentLoop::encode(const AnyDecodable::Object& args, std::string_view name) {
    // A tool "read" with path "a" gives {"args":{"path":"a"},"tool":"read","type":"tool"}.
    nlohmann::json call = nlohmann::json::object();
    call["args"] = sortedObject(args);
    call["tool"] = std::string(name);
    call["type"] = "tool";
    return dumped(call).value_or("{}");
}

std::string AgentLoop::callKey(const AnyDecodable::Object& args, std::string_view name) {
    // Arguments that cannot be dumped leave just "name|", so such calls of one tool share a count.
    return std::string(name) + "|" + dumped(sortedObject(args)).value_or("");
}

std::string AgentLoop::words(std::exception_ptr error) {
    try {
        // A null pointer throws nothing and falls through to the general sentence, as does an
        // exception that is not an API error.
        if (error) std::rethrow_exception(error);
    } catch (const API::OrvoAPIError& apiError) {
        using Case = API::OrvoAPIError::Case;
        switch (apiError.errorCase()) {
            case Case::unauthorized:
            case Case::notSignedIn:
                return "Sign in to Orvo to use AI features.";
            case Case::aiDisabled:
                return "AI is off for this meeting. Turn it on to send transcript text (never "
                       "audio).";
            case Case::emptyTranscript:
                return "There is no transcript to send yet.";
            default:
                return apiError.userDescription();
        }
    } catch (...) {
    }
    return "The agent could not continue. Try again.";
}

QCoro::Task<std::optional<AgentLoop::Answer>> AgentLoop::run(std::string goal) {
    // Held for the whole run, so a host dropped elsewhere stays alive.
    auto host = host_;
    auto report = [&](AgentEvent::Kind kind) { host->record(AgentEvent::make(std::move(kind))); };
    auto stopped = [&] { report(AgentEvent::Failed{std::string(stoppedText)}); };

    std::vector<AgentStepMessage> history;
    std::map<std::string, int> callCounts;
    std::vector<std::string> knownIDs;
    std::size_t stepIndex = 0;

    if (cancelled_) {
        stopped();
        co_return std::nullopt;
    }
    while (true) {
        std::optional<AgentStep> step;
        std::exception_ptr failure;
        // A throwing request leaves the step empty; the exception is kept so that words() can
        // phrase the Failed event below.
        try {
            step = co_await host->nextStep(goal, tools_, history, knownIDs);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!step) {
            report(AgentEvent::Failed{words(failure)});
            co_return std::nullopt;
        }
        // Tested after the failure, so a failed request keeps its own words even if cancel came
        // meanwhile. A step that arrives after a cancel is dropped before its thought is reported.
        if (cancelled_) {
            stopped();
            co_return std::nullopt;
        }
        if (step->thought && !step->thought->empty()) report(AgentEvent::Thought{*step->thought});

        if (auto* final = std::get_if<AgentStep::Final>(&step->kind)) {
            // Keeps only ids that tool outputs of this run have supplied, in the order cited. With
            // m1~l1 known, citing m1~l1 and m1~l9 leaves m1~l1.
            std::vector<std::string> citations;
            for (const auto& id : final->citations)
                if (std::find(knownIDs.begin(), knownIDs.end(), id) != knownIDs.end())
                    citations.push_back(id);
            report(AgentEvent::Final{final->markdown, citations});
            co_return Answer{final->markdown, std::move(citations)};
        }

        // Both refer into this iteration's step, which stays in the coroutine frame across the
        // awaits below.
        const auto& name = std::get<AgentStep::Tool>(step->kind).name;
        const auto& args = step->rawArgs;
        // The count includes this call, even if it proves invalid: with a limit of 2, the first
        // two identical calls may run and the third is refused.
        const int count = ++callCounts[callKey(args, name)];
        // Added before the gates, so whichever tool entry follows has its call right before it.
        history.push_back({"assistant", encode(args, name)});

        const bool offered =
            std::any_of(tools_.begin(), tools_.end(),
                        [&](const AgentToolSpec& tool) { return tool.name == name; });
        auto action = offered ? host->action(name, args) : std::nullopt;
        if (!action) {
            report(AgentEvent::Tool{name, true, "Not available."});
            history.push_back({"tool", R"({"error":"unknown or invalid tool call"})"});
        } else if (count > maxRepeatedCalls) {
            // A refused repeat goes into the history without an event, and still uses up a step.
            history.push_back(
                {"tool", R"({"error":"this call was already made; use its result"})"});
        } else {
            bool denied = false;
            // alwaysAsk outranks pre-approval, so such an action is put to the user each time.
            if (!host->isPreApproved(*action) || action->alwaysAsk) {
                const auto decision = co_await host->approve(*action);
                if (cancelled_) {
                    stopped();
                    co_return std::nullopt;
                }
                denied = decision == AgentDecision::deny;
            }
            if (denied) {
                report(AgentEvent::Tool{name, true, action->summary});
                history.push_back({"tool", R"({"denied":true})"});
            } else {
                // The last test before the tool acts; a pre-approved action has skipped the one
                // after approve.
                if (cancelled_) {
                    stopped();
                    co_return std::nullopt;
                }
                auto output = co_await host->run(*action, name, args);
                AgentEvent::Tool ran{name, false, action->summary};
                if (output.failed) ran.failure = output.words.empty() ? output.text : output.words;
                report(std::move(ran));
                // Later Final steps may cite these ids; they are added for failed outputs too.
                knownIDs.insert(knownIDs.end(), output.lineIDs.begin(), output.lineIDs.end());
                if (output.failed) {
                    // Cut before escaping, so the limit cannot split an escape sequence and break
                    // the JSON.
                    history.push_back({"tool", "{\"error\":" +
                                                   json(platform::text::graphemePrefix(
                                                       output.text, maxFailureChars)) +
                                                   "}"});
                } else {
                    history.push_back(
                        {"tool", platform::text::graphemePrefix(output.text, maxToolResultChars)});
                }
            }
        }

        // At stepIndex 11 the twelfth step was a tool call: its outcome is recorded, but no
        // thirteenth request is made. A Final as twelfth step has already returned above.
        if (stepIndex + 1 == maxSteps) {
            report(AgentEvent::Failed{std::string(tooManyStepsText)});
            co_return std::nullopt;
        }
        ++stepIndex;
        if (cancelled_) {
            stopped();
            co_return std::nullopt;
        }
    }
}

}  // namespace OrvoBackend::Agent
