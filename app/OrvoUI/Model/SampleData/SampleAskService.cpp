/*
 * Answers prompts and typed questions from the sample dataset after an optional wait. The two
 * static overloads choose the answer at once; the coroutines wait first and then call them. All
 * waits share the token of one stop source, so cancelWaiting and the destructor end them together.
 */
#include "OrvoUI/Model/SampleData/SampleAskService.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include "Text/Text.h"

#include <cassert>
#include <utility>

namespace OrvoUI::Model {

SampleAskService::SampleAskService(OrvoRuntime::MainExecutor& executor, double latencySeconds)
    : executor_(executor), latency_(latencySeconds) {}

SampleAskService::~SampleAskService() {
    waiting_.request_stop();
}

Answer SampleAskService::answer(CatchUpPrompt prompt) {
    const auto& answers = SampleData::answers();
    // There is no separate answer for person, so it shares that of miss. A prompt without an entry
    // falls back to miss as well, which must therefore be in the dataset: at() throws if it is
    // not.
    const CatchUpPrompt key = prompt == CatchUpPrompt::person ? CatchUpPrompt::miss : prompt;
    if (auto found = answers.find(key); found != answers.end()) return found->second;
    return answers.at(CatchUpPrompt::miss);
}

Answer SampleAskService::answer(std::string_view question) {
    const std::string asked(platform::text::trimmedWhiteSpace(question));
    assert(!asked.empty() && "a blank question is refused before it is answered");
    // Root-locale lower-casing, so the choice does not depend on the machine.
    const std::string lowered = platform::text::lowercased(asked);
    const auto mentions = [&](std::string_view word) {
        return lowered.find(word) != std::string::npos;
    };
    if (mentions("prd")) {
        Answer acronym;
        acronym.question = asked;
        acronym.text = "The meeting mentioned PRD but did not explain what it means.";
        acronym.notInTranscript = true;
        acronym.suggestion =
            "PRD usually stands for Product Requirements Document: a spec of what a product "
            "should do.";
        return acronym;
    }
    CatchUpPrompt prompt = CatchUpPrompt::sum;
    if (mentions("open question")) {
        prompt = CatchUpPrompt::oq;
    } else if (mentions("draft") || mentions("reply")) {
        prompt = CatchUpPrompt::draft;
    } else if (mentions("miss")) {
        prompt = CatchUpPrompt::miss;
    }
    Answer canned = answer(prompt);
    canned.question = asked;
    return canned;
}

QCoro::Task<void> SampleAskService::wait() {
    // A latency of zero or less skips the sleep, so such an answer cannot be cancelled here.
    if (latency_ > 0) co_await executor_.sleep(latency_, waiting_.get_token());
}

QCoro::Task<Answer> SampleAskService::answer(CatchUpPrompt prompt, AskScope) {
    co_await wait();
    co_return answer(prompt);
}

QCoro::Task<Answer> SampleAskService::answerQuestion(std::string question, AskScope) {
    // A blank question fails before the wait, which also keeps the precondition of the static
    // overload.
    if (platform::text::trimmedWhiteSpace(question).empty()) throw AIServiceError::nothingToSend();
    co_await wait();
    co_return answer(std::string_view(question));
}

void SampleAskService::cancelWaiting() {
    waiting_.request_stop();
    // A stop source stays stopped for good, so later waits need a fresh one. Waits already running
    // keep their token of the old source.
    waiting_ = std::stop_source();
}

}  // namespace OrvoUI::Model
