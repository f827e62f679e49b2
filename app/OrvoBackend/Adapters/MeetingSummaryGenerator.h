#pragma once
// The written summary of a finished meeting and its web-page form: the
// transcript as one request, the service's job, one entry in the cloud
// request log, and the answer reduced to what cites lines that were really
// sent (a page also passed through the page sanitiser).

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/GeneratedSummary.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Services/SummarizerRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/WebSummary.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::Adapters {

class MeetingSummaryGenerator {
  public:
    using Clock = std::function<double()>;  // seconds since 1970
    using Recorder = std::function<void(const OrvoUI::Model::CloudRequestLog&)>;

    explicit MeetingSummaryGenerator(std::shared_ptr<API::OrvoAPIClient> client,
                                     Clock now = API::OrvoAPIClient::systemWallClock,
                                     Recorder recorder = {});

    // When set, gets one entry per logged call on the main thread.
    Recorder recorder;

    QCoro::Task<GeneratedSummary> generate(
        std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
        std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
        API::TemplateID template_, std::optional<std::string> customTemplateID,
        std::vector<std::string> glossary, std::optional<double> recordingSeconds,
        std::optional<API::MeetingContext> meeting, std::string instruction, std::string attached,
        std::stop_token stop = {});

    // A new page in the layout; the page the service writes is sanitised and
    // must cite a sent line, else invalidResponse(422).
    QCoro::Task<OrvoUI::Model::WebSummary> generateWeb(
        std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
        std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
        API::TemplateID template_, OrvoUI::Model::WebSummaryLayout layout,
        std::vector<std::string> glossary, std::optional<double> recordingSeconds,
        std::optional<API::MeetingContext> meeting, std::string instruction, std::string attached,
        std::stop_token stop = {});

    // The selected passage of a page rewritten by the instruction; the
    // sanitised passage and what it cites. Document and selection are
    // redacted alike, and a selection the redacted document does not hold
    // is refused (invalidResponse(400)) with nothing sent or logged.
    QCoro::Task<OrvoUI::Model::WebEdit> editWeb(
        std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
        std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
        API::TemplateID template_, OrvoUI::Model::WebSummaryLayout layout, std::string document,
        std::string selection, std::int64_t version, std::string instruction,
        std::vector<std::string> glossary, std::optional<double> recordingSeconds,
        std::optional<API::MeetingContext> meeting, std::string attached,
        std::stop_token stop = {});

    // Keeps the items whose citations resolve (invalid ones removed first),
    // counting the others, and folds reasons and owners into the texts.
    static GeneratedSummary build(const API::SummaryResponse& response,
                                  const std::string& meetingID, const CitationResolver& resolver,
                                  const SpeakerDirectory& directory, double at);
    // "2025-03-07" (dash-separated numbers, others skipped) as local midnight;
    // none for anything that is not exactly three numbers of a real day.
    static std::optional<double> day(std::string_view text);
    // Title (redacted, 400 characters), local day and start with its offset,
    // and up to 100 distinct redacted attendee names.
    static API::MeetingContext context(std::string_view title, double startedAt,
                                       const std::vector<std::string>& attendees);

  private:
    std::shared_ptr<API::OrvoAPIClient> client_;
    Clock now_;
};

}  // namespace OrvoBackend::Adapters
