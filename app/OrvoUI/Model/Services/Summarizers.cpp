/*
 * Gives the summarizer interfaces their fallback behaviour: both web-page members fail through
 * their task with one shared message, and the live rename does nothing, so an implementation
 * without these features need not override them.
 */
#include "OrvoUI/Model/Services/Summarizers.h"

#include "OrvoUI/Model/AIServiceError.h"

namespace OrvoUI::Model {

namespace {

constexpr const char* webSummariesNotInBuild = "Web summaries aren\u2019t available in this build.";

}  // namespace

QCoro::Task<WebSummary> MeetingSummarizer::summarizeWeb(std::string, std::string, WebSummaryLayout,
                                                        std::vector<TranscriptLine>,
                                                        SpeakerNameFunction,
                                                        std::optional<std::int64_t>,
                                                        SummaryContext) {
    throw AIServiceError::failed(webSummariesNotInBuild, AIFailureKind::unknown);
    // Never reached, but its co_return makes this function a coroutine: the error is kept in the
    // task and rethrown where the caller awaits it, not thrown at the call.
    co_return WebSummary{};
}

QCoro::Task<WebEdit> MeetingSummarizer::editWeb(std::string, std::string, WebSummaryLayout,
                                                std::string, std::string, std::int64_t,
                                                std::vector<TranscriptLine>, SpeakerNameFunction,
                                                std::optional<std::int64_t>, SummaryContext) {
    throw AIServiceError::failed(webSummariesNotInBuild, AIFailureKind::unknown);
    co_return WebEdit{};
}

// An implementation that keeps speaker names in its rolling state must override this, or the old
// name stays there.
void LiveSummarizer::renameSpeaker(const std::string&, const std::string&) {}

}  // namespace OrvoUI::Model
