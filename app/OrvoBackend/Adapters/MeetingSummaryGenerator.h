#pragma once
// The written summary of a finished meeting: the transcript as one summary
// request, the service's summary job, one entry in the cloud request log, and
// the answer reduced to what cites lines that were really sent.

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/GeneratedSummary.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/TranscriptLine.h"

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
