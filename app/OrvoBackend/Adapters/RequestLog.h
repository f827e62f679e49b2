#pragma once
// What the AI services share when they log a request in the cloud request
// log: which failures leave no entry, the context hash of the source lines
// when they all went out unchanged, and the call that writes the entries.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::Adapters::RequestLog {

// Failures before anything reached the service, or that the user caused
// before the service accepted the request; never one after it accepted the
// job.
bool isExempt(const API::OrvoAPIError& error);

// The context hash of `source` when `sent` carries every one of its lines,
// in order, redacted and trimmed and nothing else; none otherwise (or when
// the hash cannot be computed).
std::optional<std::string> sourceContextHash(
    const std::vector<API::APITranscriptLine>& sent,
    const std::vector<OrvoUI::Model::TranscriptLine>& source);

using Recorder = std::function<void(const OrvoUI::Model::CloudRequestLog&)>;
using Clock = std::function<double()>;  // seconds since 1970

// Awaits a service call and writes one entry per meeting it carried: after
// the answer with `succeeded` and the answer's model and tokens on the first
// entry only (a sum over the log counts a request once), after a failure
// unless it is exempt. Needs nothing of the caller, which may be gone by
// then.
template <class Response>
QCoro::Task<Response> logged(QCoro::Task<Response> call,
                             std::vector<OrvoUI::Model::CloudRequestLog> entries, Recorder recorder,
                             Clock now) {
    std::optional<Response> response;
    std::optional<API::OrvoAPIError> failure;
    try {
        response = co_await std::move(call);
    } catch (const API::OrvoAPIError& error) {
        failure = error;
    }
    if (failure && (!recorder || isExempt(*failure))) throw *failure;
    for (std::size_t i = 0; i < entries.size() && recorder; ++i) {
        auto& entry = entries[i];
        entry.sentAt = now();
        entry.succeeded = !failure;
        if (!failure && i == 0) {
            entry.model = response->usage.model;
            entry.inputTokens = response->usage.inputTokens;
            entry.outputTokens = response->usage.outputTokens;
        }
        recorder(entry);
    }
    if (failure) throw *failure;
    co_return std::move(*response);
}

}  // namespace OrvoBackend::Adapters::RequestLog
