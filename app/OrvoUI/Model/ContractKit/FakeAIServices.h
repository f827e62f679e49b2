#pragma once
// Summarizers and an ask service with only the required members, answering
// from what the test gives them and recording what they were asked. The ask
// service can hold its calls until the test releases each one, in any order.

#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/Summarizers.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class FakeMeetingSummarizer : public MeetingSummarizer {
  public:
    // Given for any lines; no lines is nothingToSend.
    SummaryDraft draft;
    std::vector<std::string> summarized;  // meeting ids

    QCoro::Task<SummaryDraft> summarize(std::string meetingID, std::string templateName,
                                        std::vector<TranscriptLine> lines,
                                        SpeakerNameFunction speakerName,
                                        std::optional<std::int64_t> durationSeconds,
                                        SummaryContext context) override;
};

class FakeLiveSummarizer : public LiveSummarizer {
  public:
    double intervalSeconds = 300;
    LiveSummaryUpdate next;
    std::vector<std::size_t> updateSizes;  // lines passed to each update
    int resets = 0;

    double interval() const override { return intervalSeconds; }
    QCoro::Task<LiveSummaryUpdate> update(std::vector<TranscriptLine> lines) override;
    void reset() override { ++resets; }
};

class FakeAskService : public AskService {
  public:
    // One call as it was asked: a prompt, or a typed question.
    struct Call {
        std::optional<CatchUpPrompt> prompt;
        std::string question;
        AskScope scope;
        // The caller's, for a typed question asked with one.
        std::stop_token stop{};
    };

    Answer answerGiven;
    std::vector<AskScope> scopes;   // of each call that got past `failing`
    std::vector<AskScope> failing;  // answered with nothingToSend
    // Every call in order, held or not.
    std::vector<Call> calls;
    // The scopes whose conversation the model asked to forget, in order.
    std::vector<AskScope> forgotten;
    // Each call from now on waits until release or fail names it by its
    // index in `calls`; it then resumes the caller at once. Held calls skip
    // `answerGiven`, `failing` and `scopes`. Calls still held at destruction
    // fail with nothingToSend.
    bool holdCalls = false;

    ~FakeAskService() override;

    std::size_t heldCount() const;
    // The answer goes out as given, its question filled in for a typed one.
    void release(std::size_t call, Answer answer);
    void fail(std::size_t call, std::exception_ptr error);

    QCoro::Task<Answer> answer(CatchUpPrompt prompt, AskScope scope) override;
    QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope) override;
    QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope,
                                       std::stop_token stop) override;
    void forgetConversation(const AskScope& scope) override { forgotten.push_back(scope); }

  private:
    struct Hold;
    struct HoldAwaiter;

    QCoro::Task<Answer> reply(Call call);
    void resume(std::size_t call, std::optional<Answer> answer, std::exception_ptr error);

    std::vector<std::shared_ptr<Hold>> holds_;  // by call index; null when not held
};

}  // namespace OrvoUI::Model::ContractKit
