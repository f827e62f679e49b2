#pragma once
// The summary work of the Orvo service, behind two interfaces: written,
// web-page and part-edited summaries of a finished meeting, and the rolling
// outline of a recording. Both are used on the main thread only; arguments of
// the asynchronous members are taken by value because the work outlives the
// call.
//
// For implementers: send text only (redacted transcript lines, names,
// glossary, instruction, attached context), never audio.

#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/Services/SummarizerRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/WebSummary.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

// Speaker key → display name; called on the main thread only.
using SpeakerNameFunction = std::function<std::string(const std::string& speakerID)>;

// Fails with AIServiceError.
class MeetingSummarizer {
  public:
    virtual ~MeetingSummarizer() = default;

    virtual QCoro::Task<SummaryDraft> summarize(std::string meetingID, std::string templateName,
                                                std::vector<TranscriptLine> lines,
                                                SpeakerNameFunction speakerName,
                                                std::optional<std::int64_t> durationSeconds,
                                                SummaryContext context) = 0;
    // Defaults: fail with "Web summaries aren’t available in this build."
    virtual QCoro::Task<WebSummary> summarizeWeb(std::string meetingID, std::string templateName,
                                                 WebSummaryLayout layout,
                                                 std::vector<TranscriptLine> lines,
                                                 SpeakerNameFunction speakerName,
                                                 std::optional<std::int64_t> durationSeconds,
                                                 SummaryContext context);
    virtual QCoro::Task<WebEdit> editWeb(std::string meetingID, std::string templateName,
                                         WebSummaryLayout layout, std::string document,
                                         std::string selection, std::int64_t version,
                                         std::vector<TranscriptLine> lines,
                                         SpeakerNameFunction speakerName,
                                         std::optional<std::int64_t> durationSeconds,
                                         SummaryContext context);
};

// Never fails: every failure is reported inside the update it returns.
class LiveSummarizer {
  public:
    virtual ~LiveSummarizer() = default;

    // Seconds to aim for between automatic updates.
    virtual double interval() const = 0;
    // Takes every sendable line so far, each time the whole list; sends what
    // is new and returns the whole merged outline. One call at a time.
    virtual QCoro::Task<LiveSummaryUpdate> update(std::vector<TranscriptLine> lines) = 0;
    // Forgets the rolling state, so the next update starts afresh.
    virtual void reset() = 0;
    // Renames a speaker (by displayed name) inside the rolling state.
    virtual void renameSpeaker(const std::string& from, const std::string& to);
};

// One summarizer per recording, made with the recording's meeting id; null
// means no live summary runs.
using LiveSummarizerFactory =
    std::function<std::shared_ptr<LiveSummarizer>(const std::string& meetingID)>;

}  // namespace OrvoUI::Model
