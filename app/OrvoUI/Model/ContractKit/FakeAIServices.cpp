#include "OrvoUI/Model/ContractKit/FakeAIServices.h"

namespace OrvoUI::Model::ContractKit {

QCoro::Task<SummaryDraft> FakeMeetingSummarizer::summarize(std::string meetingID, std::string,
                                                           std::vector<TranscriptLine>,
                                                           SpeakerNameFunction,
                                                           std::optional<std::int64_t>,
                                                           SummaryContext) {
    summarized.push_back(std::move(meetingID));
    co_return draft;
}

QCoro::Task<LiveSummaryUpdate> FakeLiveSummarizer::update(std::vector<TranscriptLine> lines) {
    updateSizes.push_back(lines.size());
    co_return next;
}

QCoro::Task<Answer> FakeAskService::answer(CatchUpPrompt, AskScope scope) {
    scopes.push_back(std::move(scope));
    co_return answerGiven;
}

QCoro::Task<Answer> FakeAskService::answerQuestion(std::string question, AskScope scope) {
    scopes.push_back(std::move(scope));
    Answer answer = answerGiven;
    answer.question = std::move(question);
    co_return answer;
}

}  // namespace OrvoUI::Model::ContractKit
