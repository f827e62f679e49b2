/*
 * Decides whether a failed call leaves a log entry, from how far the request got, and whether an
 * entry can carry a hash of its source transcript, from comparing that line by line with what was
 * sent.
 */
#include "OrvoBackend/Adapters/RequestLog.h"

#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "Text/Text.h"

namespace OrvoBackend::Adapters::RequestLog {

bool isExempt(const API::OrvoAPIError& error) {
    using Case = API::OrvoAPIError::Case;
    // The service holds what was sent, so the log shows it, however the job
    // ended: a connection lost while polling, or the user's stop.
    if (error.jobAccepted()) return false;
    switch (error.errorCase()) {
        case Case::requestTooLarge:
        case Case::notSignedIn:
        case Case::aiDisabled:
        case Case::emptyTranscript:
        case Case::offline:
        case Case::cancelled:
            return true;
        // A case not listed above is logged, so a new kind of failure shows up until it is
        // exempted here.
        default:
            return false;
    }
}

std::optional<std::string> sourceContextHash(
    const std::vector<API::APITranscriptLine>& sent,
    const std::vector<OrvoUI::Model::TranscriptLine>& source) {
    if (source.empty() || sent.size() != source.size()) return std::nullopt;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].id != source[i].id ||
            sent[i].text != platform::text::trimmedWhiteSpace(
                                TranscriptPayload::redact(source[i].plainText(false)))) {
            return std::nullopt;
        }
    }
    try {
        return OrvoUI::Model::SummaryDocument::contextHash(source);
    } catch (const std::exception&) {
        // A hashing error only leaves the hash out, so the caller can still send its request.
        return std::nullopt;
    }
}

}  // namespace OrvoBackend::Adapters::RequestLog
