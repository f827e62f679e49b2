#pragma once
// What the AI services share when they log a request in the cloud request
// log: which failures leave no entry, and the context hash of the source
// lines when they all went out unchanged.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::Adapters::RequestLog {

// Failures before anything reached the service, or that the user caused.
bool isExempt(const API::OrvoAPIError& error);

// The context hash of `source` when `sent` carries every one of its lines,
// in order, redacted and trimmed and nothing else; none otherwise (or when
// the hash cannot be computed).
std::optional<std::string> sourceContextHash(
    const std::vector<API::APITranscriptLine>& sent,
    const std::vector<OrvoUI::Model::TranscriptLine>& source);

}  // namespace OrvoBackend::Adapters::RequestLog
