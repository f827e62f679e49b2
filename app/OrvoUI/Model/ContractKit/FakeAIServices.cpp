#include "OrvoUI/Model/ContractKit/FakeAIServices.h"

#include <algorithm>

namespace OrvoUI::Model::ContractKit {

QCoro::Task<SummaryDraft> FakeMeetingSummarizer::summarize(std::string meetingID, std::string,
                                                           std::vector<TranscriptLine> lines,
                                                           SpeakerNameFunction,
                                                           std::optional<std::int64_t>,
                                                           SummaryContext) {
    if (lines.empty()) throw AIServiceError::nothingToSend();
    summarized.push_back(std::move(meetingID));
    co_return draft;
}

QCoro::Task<LiveSummaryUpdate> FakeLiveSummarizer::update(std::vector<TranscriptLine> lines) {
    updateSizes.push_back(lines.size());
    co_return next;
}

QCoro::Task<Answer> FakeAskService::answer(CatchUpPrompt, AskScope scope) {
    if (std::find(failing.begin(), failing.end(), scope) != failing.end()) {
        throw AIServiceError::nothingToSend();
    }
    scopes.push_back(std::move(scope));
    co_return answerGiven;
}

QCoro::Task<Answer> FakeAskService::answerQuestion(std::string question, AskScope scope) {
    if (std::find(failing.begin(), failing.end(), scope) != failing.end()) {
        throw AIServiceError::nothingToSend();
    }
    scopes.push_back(std::move(scope));
    Answer answer = answerGiven;
    answer.question = std::move(question);
    co_return answer;
}

}  // namespace OrvoUI::Model::ContractKit
