#pragma once
// Summarizers and an ask service with only the required members, answering
// from what the test gives them and recording what they were asked.

#include "OrvoUI/Model/AskService.h"
#include "OrvoUI/Model/Summarizers.h"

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
    Answer answerGiven;
    std::vector<AskScope> scopes;   // of each call
    std::vector<AskScope> failing;  // answered with nothingToSend

    QCoro::Task<Answer> answer(CatchUpPrompt prompt, AskScope scope) override;
    QCoro::Task<Answer> answerQuestion(std::string question, AskScope scope) override;
};

}  // namespace OrvoUI::Model::ContractKit
