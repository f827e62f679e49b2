/*
 * Checks which canned answer the sample ask service gives to a typed question or a prompt, when
 * that answer arrives on a hand-driven clock, and how blank questions and cancelled waits end.
 * Every test builds a rig that pairs the service with its own executor. It then either lets
 * runUntilDone drive the answer, or starts it through collectAnswer and inspects the outcome
 * between clock steps. A PendingAnswer has to outlive the coroutine that writes into it. The same
 * rig also backs the shared ask-service contract suite instantiated at the end.
 */
#include "OrvoUI/Model/ContractKit/AIServiceContracts.h"
#include "OrvoUI/Model/SampleData/SampleAskService.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace OrvoUI::Model {
namespace {

// The executor is declared before the service because members are built in that order and the
// service is constructed with it.
struct SampleAskRig {
    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<SampleAskService> ask;

    explicit SampleAskRig(double latency)
        : ask(std::make_shared<SampleAskService>(executor, latency)) {}
    // The service goes first, so that work left in the queue by its teardown still runs while the
    // executor exists.
    ~SampleAskRig() {
        ask.reset();
        executor.runQueued();
    }
};

struct SampleAskFactory {
    static ContractKit::AskServiceSubject make() {
        auto rig = std::make_shared<SampleAskRig>(0.7);
        // The aliasing pointer points at the service but owns the whole rig, so whoever holds only
        // the service also keeps its executor alive.
        return {std::shared_ptr<AskService>(rig, rig->ask.get()),
                [rig](QCoro::Task<void> task) { rig->executor.runUntilDone(std::move(task)); },
                AskScope::meeting("loan"),
                AskScope::live(),
                rig,
                " \n\t "};
    }
};

// The outcome of an answer that was started and left to the executor.
struct PendingAnswer {
    // Once done is true, exactly one of answer and failure is set.
    std::optional<Answer> answer;
    std::exception_ptr failure;
    bool done = false;
};

// The task is taken by value so that it lives in this coroutine's frame across the wait. Callers
// drop the returned task: the body runs up to its first suspension at once and finishes later,
// when the executor resumes it.
QCoro::Task<void> collectAnswer(QCoro::Task<Answer> task, PendingAnswer& out) {
    try {
        out.answer = co_await std::move(task);
    } catch (...) {
        out.failure = std::current_exception();
    }
    // Set last and on both paths, so a test that sees done can read the outcome.
    out.done = true;
}

// The table has no entry for the person prompt, so at() throws for it.
const Answer& canned(CatchUpPrompt prompt) {
    return SampleData::answers().at(prompt);
}

TEST(SampleAskService, TypedQuestionsAreRoutedByTheirWords) {
    struct Case {
        const char* question;
        std::optional<CatchUpPrompt> prompt;  // none: the acronym answer
    };
    // Several rows pin which rule wins when more than one could match: PRD beats "open questions",
    // and "draft" beats "missed". Matching ignores case and works inside words, so "dismissed"
    // counts as a miss question. A question that matches nothing gets the summary.
    const Case cases[] = {
        {"PRD open questions?", std::nullopt},
        {"what does prd mean", std::nullopt},
        {"Which open questions are left?", CatchUpPrompt::oq},
        {"OPEN QUESTIONS please", CatchUpPrompt::oq},
        {"Draft a follow-up", CatchUpPrompt::draft},
        {"write a reply to Thanh", CatchUpPrompt::draft},
        {"Please draft a reply about what I missed", CatchUpPrompt::draft},
        {"What did I miss?", CatchUpPrompt::miss},
        {"what was dismissed", CatchUpPrompt::miss},
        {"Summarize", CatchUpPrompt::sum},
        {"Who owns manual review?", CatchUpPrompt::sum},
    };
    for (const auto& c : cases) {
        SampleAskRig rig(0);
        // The added blanks must be gone from the answer's question, while the inner text and its
        // case stay as typed.
        const std::string typed = std::string("  ") + c.question + "\n";
        const Answer answer =
            rig.executor.runUntilDone(rig.ask->answerQuestion(typed, AskScope::allMeetings()));
        EXPECT_EQ(answer.question, c.question) << "the question as typed, trimmed";
        if (!c.prompt) {
            EXPECT_EQ(answer.text, "The meeting mentioned PRD but did not explain what it means.");
            EXPECT_TRUE(answer.cites.empty());
            EXPECT_TRUE(answer.notInTranscript);
            EXPECT_EQ(answer.suggestion,
                      "PRD usually stands for Product Requirements Document: a "
                      "spec of what a product should do.");
            EXPECT_FALSE(answer.fromNotes);
            EXPECT_EQ(answer.suggestionState, Answer::SuggestionState::open);
            continue;
        }
        // A routed answer is the canned one in every field but the question, which carries the
        // user's own words.
        Answer expected = canned(*c.prompt);
        expected.question = c.question;
        EXPECT_EQ(answer, expected) << c.question;
    }
}

TEST(SampleAskService, PromptsGetTheirCannedAnswerAndPersonIsAnsweredAsMiss) {
    for (CatchUpPrompt prompt :
         {CatchUpPrompt::miss, CatchUpPrompt::sum, CatchUpPrompt::oq, CatchUpPrompt::draft}) {
        EXPECT_EQ(SampleAskService::answer(prompt), canned(prompt)) << rawValue(prompt);
    }
    EXPECT_EQ(SampleAskService::answer(CatchUpPrompt::person), canned(CatchUpPrompt::miss));
    EXPECT_EQ(SampleAskService::answer(CatchUpPrompt::person).question,
              "What did I miss (last 5 min)?");

    SampleAskRig rig(0);
    // The scope must not influence a prompt's answer, so every kind of scope is expected to give
    // the same one.
    for (const AskScope& scope : {AskScope::meeting("plan"), AskScope::folder("f-kelvara"),
                                  AskScope::live(), AskScope::allMeetings()}) {
        EXPECT_EQ(rig.executor.runUntilDone(rig.ask->answer(CatchUpPrompt::sum, scope)),
                  canned(CatchUpPrompt::sum));
    }
}

TEST(SampleAskService, ABlankQuestionFailsAtOnceWithoutAWait) {
    SampleAskRig rig(0.7);
    PendingAnswer pending;
    collectAnswer(rig.ask->answerQuestion(" \n\t\n ", AskScope::live()), pending);
    // The executor has not been run at this point, so the failure must have come before any
    // suspension, despite the 0.7 second latency.
    ASSERT_TRUE(pending.done);
    EXPECT_EQ(rig.executor.timerCount(), 0u);
    try {
        std::rethrow_exception(pending.failure);
    } catch (const AIServiceError& error) {
        EXPECT_EQ(error, AIServiceError::nothingToSend());
    }
}

TEST(SampleAskService, AnswersWaitTheirLatencyOrNone) {
    SampleAskRig instant(0);
    PendingAnswer now;
    collectAnswer(instant.ask->answer(CatchUpPrompt::oq, AskScope::live()), now);
    EXPECT_TRUE(now.done) << "no suspension without a latency";
    EXPECT_EQ(now.answer, canned(CatchUpPrompt::oq));

    SampleAskRig rig(0.7);
    PendingAnswer first, second;
    collectAnswer(rig.ask->answer(CatchUpPrompt::draft, AskScope::live()), first);
    // The first answer started at 0 and is due at 0.7. The second starts here at 0.3 and is due at
    // 1.0, so at 0.7 only the first may be done.
    rig.executor.advanceTo(0.3);
    collectAnswer(rig.ask->answerQuestion("open questions?", AskScope::live()), second);
    rig.executor.advanceTo(0.6999);
    EXPECT_FALSE(first.done);
    rig.executor.advanceTo(0.7);
    EXPECT_TRUE(first.done);
    EXPECT_FALSE(second.done) << "each answer waits from its own start";
    rig.executor.advanceTo(1.0);
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.answer->text, canned(CatchUpPrompt::oq).text);
}

TEST(SampleAskService, ACancelledWaitEndsWithTheCancellationAndNoAnswer) {
    SampleAskRig rig(0.7);
    PendingAnswer question, prompt;
    collectAnswer(rig.ask->answerQuestion("Summarize", AskScope::live()), question);
    collectAnswer(rig.ask->answer(CatchUpPrompt::miss, AskScope::live()), prompt);
    rig.executor.advanceTo(0.2);
    rig.ask->cancelWaiting();
    // The clock stays at 0.2, so both answers end through the cancellation and not because their
    // latency ran out.
    rig.executor.runQueued();
    for (const PendingAnswer* pending : {&question, &prompt}) {
        ASSERT_TRUE(pending->done);
        EXPECT_FALSE(pending->answer);
        EXPECT_THROW(std::rethrow_exception(pending->failure), platform::CancellationError);
    }
    EXPECT_EQ(rig.executor.timerCount(), 0u);

    // Later questions wait afresh.
    PendingAnswer later;
    collectAnswer(rig.ask->answerQuestion("Summarize", AskScope::live()), later);
    // This advance is relative: the question was asked at 0.2, so its wait ends at 0.9.
    rig.executor.advance(0.7);
    EXPECT_TRUE(later.answer);
}

}  // namespace
}  // namespace OrvoUI::Model

namespace OrvoUI::Model::ContractKit {
// googletest requires the instantiation to stand in the namespace that defines the suite, hence
// the reopened ContractKit.
INSTANTIATE_TYPED_TEST_SUITE_P(Sample, AskServiceContract,
                               ::testing::Types<OrvoUI::Model::SampleAskFactory>);
// Sample mode has no summarizers; their suites come with the same header.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LiveSummarizerContract);
// Without these two lines googletest reports a parameterized suite that is never instantiated as a
// failing test.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MeetingSummarizerContract);
}  // namespace OrvoUI::Model::ContractKit
