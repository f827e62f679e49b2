/*
 * Stands in for the AI services by recording each request and answering with a copy of what the
 * test prepared. The ask service sends every call through reply, which either answers at once or
 * suspends the caller on a Hold. A later release or fail stores the outcome in that Hold and
 * resumes the caller inside the test's own call. The lists of calls and holds grow together, so
 * one index names the same call in both.
 */
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"

#include <algorithm>
#include <cassert>
#include <coroutine>
#include <utility>

namespace OrvoUI::Model::ContractKit {

QCoro::Task<SummaryDraft> FakeMeetingSummarizer::summarize(std::string meetingID, std::string,
                                                           std::vector<TranscriptLine> lines,
                                                           SpeakerNameFunction,
                                                           std::optional<std::int64_t>,
                                                           SummaryContext) {
    // Thrown before the id is recorded, so a refused call leaves no trace in `summarized`.
    if (lines.empty()) throw AIServiceError::nothingToSend();
    summarized.push_back(std::move(meetingID));
    // A copy: QCoro moves from an lvalue that is co_returned, which would
    // leave the next call an empty draft.
    SummaryDraft answer = draft;
    co_return answer;
}

QCoro::Task<LiveSummaryUpdate> FakeLiveSummarizer::update(std::vector<TranscriptLine> lines) {
    // No lines is accepted here and recorded as 0.
    updateSizes.push_back(lines.size());
    LiveSummaryUpdate answer = next;
    co_return answer;
}

// Shared by the list of holds and the suspended caller's awaiter. A non-null waiter means the call
// is still held; release fills the answer, fail the error.
struct FakeAskService::Hold {
    std::coroutine_handle<> waiter;
    std::optional<Answer> answer;
    std::exception_ptr error;
};

struct FakeAskService::HoldAwaiter {
    std::shared_ptr<Hold> hold;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { hold->waiter = handle; }
    Answer await_resume() const {
        // The error is checked first, since a failed call has no answer to dereference. That is
        // why fail needs a non-null error.
        if (hold->error) std::rethrow_exception(hold->error);
        return *hold->answer;
    }
};

FakeAskService::~FakeAskService() {
    // A call never released would keep its caller's frame alive for ever:
    // it ends failing, when the caller is usually gone already.
    for (std::size_t call = 0; call < holds_.size(); ++call) {
        if (holds_[call] && holds_[call]->waiter) {
            fail(call, std::make_exception_ptr(AIServiceError::nothingToSend()));
        }
    }
}

std::size_t FakeAskService::heldCount() const {
    return static_cast<std::size_t>(std::count_if(
        holds_.begin(), holds_.end(), [](const auto& hold) { return hold && hold->waiter; }));
}

void FakeAskService::release(std::size_t call, Answer answer) {
    resume(call, std::move(answer), nullptr);
}

void FakeAskService::fail(std::size_t call, std::exception_ptr error) {
    resume(call, std::nullopt, std::move(error));
}

void FakeAskService::resume(std::size_t call, std::optional<Answer> answer,
                            std::exception_ptr error) {
    assert(call < holds_.size() && holds_[call] && holds_[call]->waiter &&
           "release names a call that is not held");
    // This copy keeps the Hold alive once its slot is cleared. Slot and waiter are both emptied
    // before the caller runs, so code it reaches sees the call as no longer held.
    const std::shared_ptr<Hold> hold = holds_[call];
    holds_[call] = nullptr;
    hold->answer = std::move(answer);
    hold->error = std::move(error);
    std::exchange(hold->waiter, nullptr).resume();
}

QCoro::Task<Answer> FakeAskService::answer(CatchUpPrompt prompt, AskScope scope) {
    return reply(Call{prompt, {}, std::move(scope)});
}

QCoro::Task<Answer> FakeAskService::answerQuestion(std::string question, AskScope scope) {
    return reply(Call{std::nullopt, std::move(question), std::move(scope)});
}

QCoro::Task<Answer> FakeAskService::answerQuestion(std::string question, AskScope scope,
                                                   std::stop_token stop) {
    // The token is only recorded. A stop request doesn't end a held call; the test still has to
    // release or fail it.
    return reply(Call{std::nullopt, std::move(question), std::move(scope), std::move(stop)});
}

QCoro::Task<Answer> FakeAskService::reply(Call call) {
    calls.push_back(call);
    std::shared_ptr<Hold> hold = holdCalls ? std::make_shared<Hold>() : nullptr;
    // Pushed even when null, to keep the indexes aligned. With calls 0 and 1 held and call 2 not,
    // release(1) resumes the second caller and leaves one held.
    holds_.push_back(hold);
    if (hold) {
        // Named, not a temporary of the awaiting expression: g++ 12 destroys
        // such a temporary twice, which let go of the hold's last reference
        // while its release still used it.
        HoldAwaiter awaiter{hold};
        Answer given = co_await awaiter;
        if (!call.prompt) given.question = call.question;
        co_return given;
    }
    // A failing call is already in `calls` but never reaches `scopes`.
    if (std::find(failing.begin(), failing.end(), call.scope) != failing.end()) {
        throw AIServiceError::nothingToSend();
    }
    scopes.push_back(call.scope);
    Answer answer = answerGiven;
    if (!call.prompt) answer.question = std::move(call.question);
    co_return answer;
}

}  // namespace OrvoUI::Model::ContractKit
