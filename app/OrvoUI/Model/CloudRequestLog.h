#pragma once
// The log of requests sent to the Orvo service, shown so the user can see
// what left the machine. The kinds' raw values are what the library stores.

#include "OrvoUI/Model/RawValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

enum class CloudRequestKind {
    liveSummary,
    catchUp,
    ask,
    askAcross,
    finalSummary,
    summaryEdit,
    agent,
};

constexpr auto rawValueTable(CloudRequestKind) {
    return platform::rawValues<CloudRequestKind>({
        {CloudRequestKind::liveSummary, "live-summary"},
        {CloudRequestKind::catchUp, "catch-up"},
        {CloudRequestKind::ask, "ask"},
        {CloudRequestKind::askAcross, "ask-all"},
        {CloudRequestKind::finalSummary, "final-summary"},
        {CloudRequestKind::summaryEdit, "summary-edit"},
        {CloudRequestKind::agent, "agent"},
    });
}

std::string_view label(CloudRequestKind kind);

struct CloudRequestLog {
    std::int64_t id = 0;  // assigned by the library when stored
    std::optional<std::string> meetingID{};
    CloudRequestKind kind = CloudRequestKind::ask;
    double sentAt = 0;  // seconds since 1970
    std::int64_t lineCount = 0;
    std::int64_t charCount = 0;
    std::int64_t redactions = 0;
    std::int64_t meetingCount = 0;
    std::optional<std::string> model{};
    std::optional<std::int64_t> inputTokens{};
    std::optional<std::int64_t> outputTokens{};
    std::optional<double> costUSD{};
    bool succeeded = false;
    // Context hash of the transcript lines sent; set by the AI services after
    // construction and compared by the store with the current transcript.
    std::optional<std::string> sourceContextHash{};

    // "12 lines · 1.2k chars · 3 meetings · 2 redacted · failed"
    std::string summary() const;
    // "1.2k / 340" when both token counts are known.
    std::optional<std::string> tokensLabel() const;

    bool operator==(const CloudRequestLog&) const = default;
};

}  // namespace OrvoUI::Model
