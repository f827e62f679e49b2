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
    // A copy: QCoro moves from an lvalue that is co_returned, which would
    // leave the next call an empty draft.
    SummaryDraft answer = draft;
    co_return answer;
}

QCoro::Task<LiveSummaryUpdate> FakeLiveSummarizer::update(std::vector<TranscriptLine> lines) {
    updateSizes.push_back(lines.size());
    LiveSummaryUpdate answer = next;
    co_return answer;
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
