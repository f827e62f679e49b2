/*
 * Checks services against shared expectations through GoogleTest's type-parameterized suites, so
 * one set of tests runs for whichever factories are instantiated. A fixture builds its subject
 * from the factory, and a test passes the service's task to `awaited` with the subject's runner,
 * which turns the coroutine into a plain value or a thrown exception. That lets ordinary
 * assertions cover both outcomes. The Ask and meeting suites demand AIServiceError when there is
 * nothing to work on, while the live suite demands that updates do not throw.
 */
#pragma once
// The typed suites every AskService, LiveSummarizer and MeetingSummarizer
// passes. Each factory gives `static <Name>Subject make();` with a service
// ready to answer, a function that drives a task to its end, and what the
// service is asked about.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/Summarizers.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

using TaskRunner = std::function<void(QCoro::Task<void>)>;

// The value of a task driven by `run`, or its failure rethrown.
template <class T>
T awaited(const TaskRunner& run, QCoro::Task<T> task) {
    // Optional, so T needs no default constructor.
    std::optional<T> value;
    std::exception_ptr failure;
    // The task and both slots are passed as parameters because a coroutine keeps its parameters in
    // its own frame, while captures would live in this temporary lambda. The two references point
    // at locals of `awaited`, so `run` must not return before the task has ended.
    run([](QCoro::Task<T> inner, std::optional<T>& out,
           std::exception_ptr& error) -> QCoro::Task<void> {
        // Caught inside the coroutine, so the runner sees a task that ends normally and needs no
        // error handling of its own.
        try {
            out = co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
    }(std::move(task), value, failure));
    if (failure) std::rethrow_exception(failure);
    // Relies on `run` having finished the task: with no failure stored, the value has been set.
    return std::move(*value);
}

struct AskServiceSubject {
    std::shared_ptr<AskService> ask;
    TaskRunner run;
    AskScope answerable;    // a scope with text to send
    AskScope unanswerable;  // a scope with nothing to send
    // Type-erased, so a factory can tie whatever its service depends on to the subject's lifetime.
    std::shared_ptr<void> keepAlive;
    // What is asked about `unanswerable`; a service that answers every scope
    // gives a question it refuses.
    std::string unanswerableQuestion = "What was decided?";
};

template <class Factory>
class AskServiceContract : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so `make` runs once per test and no service
    // state is carried over through the subject.
    AskServiceSubject subject = Factory::make();
};

TYPED_TEST_SUITE_P(AskServiceContract);

TYPED_TEST_P(AskServiceContract, QuestionsAndPromptsAreAnsweredForTheirScope) {
    // `this->` is needed because the fixture is a dependent base class, whose members are not
    // found by plain name.
    auto& s = this->subject;
    const Answer answer = awaited(s.run, s.ask->answerQuestion("What was decided?", s.answerable));
    EXPECT_EQ(answer.question, "What was decided?");
    EXPECT_FALSE(answer.text.empty());
    EXPECT_FALSE(awaited(s.run, s.ask->answer(CatchUpPrompt::sum, s.answerable)).text.empty());
}

TYPED_TEST_P(AskServiceContract, FailuresAreTheAppsError) {
    auto& s = this->subject;
    // `awaited` rethrows the task's own exception, so the type checked here is the one the service
    // threw.
    EXPECT_THROW(awaited(s.run, s.ask->answerQuestion(s.unanswerableQuestion, s.unanswerable)),
                 AIServiceError);
}

// A test must be named here as well as defined; GoogleTest reports one that is left out.
REGISTER_TYPED_TEST_SUITE_P(AskServiceContract, QuestionsAndPromptsAreAnsweredForTheirScope,
                            FailuresAreTheAppsError);

struct LiveSummarizerSubject {
    std::shared_ptr<LiveSummarizer> summarizer;
    TaskRunner run;
    std::vector<TranscriptLine> lines;  // enough for a first update
    std::shared_ptr<void> keepAlive;
};

template <class Factory>
class LiveSummarizerContract : public ::testing::Test {
  protected:
    LiveSummarizerSubject subject = Factory::make();
};

TYPED_TEST_SUITE_P(LiveSummarizerContract);

TYPED_TEST_P(LiveSummarizerContract, TheCadenceIsFiveToTwentyMinutes) {
    const double seconds = this->subject.summarizer->interval();
    // Seconds, both ends allowed: 300 is five minutes and 1200 is twenty.
    EXPECT_GE(seconds, 300.0);
    EXPECT_LE(seconds, 1200.0);
}

TYPED_TEST_P(LiveSummarizerContract, UpdatesNeverFailAndAResetStartsAfresh) {
    auto& s = this->subject;
    LiveSummaryUpdate update;
    EXPECT_NO_THROW(update = awaited(s.run, s.summarizer->update(s.lines)));
    // Renaming before the reset, with a name that need not occur in the lines, must not upset the
    // updates that follow.
    s.summarizer->renameSpeaker("Ann", "Anna");
    s.summarizer->reset();
    EXPECT_NO_THROW(update = awaited(s.run, s.summarizer->update(s.lines)));
    // No lines at all is valid input here, unlike for the meeting summarizer below.
    EXPECT_NO_THROW(update = awaited(s.run, s.summarizer->update({})));
}

REGISTER_TYPED_TEST_SUITE_P(LiveSummarizerContract, TheCadenceIsFiveToTwentyMinutes,
                            UpdatesNeverFailAndAResetStartsAfresh);

struct MeetingSummarizerSubject {
    std::shared_ptr<MeetingSummarizer> summarizer;
    TaskRunner run;
    std::string meetingID;
    std::vector<TranscriptLine> lines;
    std::shared_ptr<void> keepAlive;
};

template <class Factory>
class MeetingSummarizerContract : public ::testing::Test {
  protected:
    MeetingSummarizerSubject subject = Factory::make();

    // Fixes the arguments the tests do not vary, so they differ only in the lines. The naming
    // function turns an id "2" into "Speaker 2".
    QCoro::Task<SummaryDraft> summarize(std::vector<TranscriptLine> lines) {
        return subject.summarizer->summarize(
            subject.meetingID, "", std::move(lines),
            [](const std::string& id) { return "Speaker " + id; }, 60, SummaryContext{});
    }
};

TYPED_TEST_SUITE_P(MeetingSummarizerContract);

TYPED_TEST_P(MeetingSummarizerContract, TheLinesBecomeADraft) {
    const SummaryDraft draft = awaited(this->subject.run, this->summarize(this->subject.lines));
    EXPECT_FALSE(draft.sections.empty());
}

TYPED_TEST_P(MeetingSummarizerContract, NothingToSummarizeIsTheAppsError) {
    EXPECT_THROW(awaited(this->subject.run, this->summarize({})), AIServiceError);
}

REGISTER_TYPED_TEST_SUITE_P(MeetingSummarizerContract, TheLinesBecomeADraft,
                            NothingToSummarizeIsTheAppsError);

}  // namespace OrvoUI::Model::ContractKit
