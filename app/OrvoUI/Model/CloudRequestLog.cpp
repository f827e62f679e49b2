/*
 * Words logged requests for display, building each text from the stored counts on every call.
 */
#include "OrvoUI/Model/CloudRequestLog.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <vector>

namespace OrvoUI::Model {

std::string_view label(CloudRequestKind kind) {
    switch (kind) {
        case CloudRequestKind::liveSummary:
            return "Live summary";
        case CloudRequestKind::catchUp:
            return "Catch me up";
        case CloudRequestKind::ask:
            return "Ask";
        case CloudRequestKind::askAcross:
            return "Ask · all meetings";
        case CloudRequestKind::finalSummary:
            return "Final summary";
        case CloudRequestKind::summaryEdit:
            return "Summary assistance";
        case CloudRequestKind::agent:
            return "Agent";
    }
    return {};
}

std::string CloudRequestLog::summary() const {
    std::vector<std::string> parts;
    // Lines and characters are always listed, even at zero. The parts after them appear only when
    // they add something, so a successful request over one meeting without redactions shows just
    // these two.
    parts.push_back(std::to_string(lineCount) + (lineCount == 1 ? " line" : " lines"));
    parts.push_back(CountFormat::compact(charCount) + " chars");
    if (meetingCount > 1) parts.push_back(std::to_string(meetingCount) + " meetings");
    if (redactions > 0) parts.push_back(std::to_string(redactions) + " redacted");
    if (!succeeded) parts.push_back("failed");
    return unicode::join(parts, " · ");
}

std::optional<std::string> CloudRequestLog::tokensLabel() const {
    // A single known count gives none rather than half a label. A count of zero is still known and
    // is shown.
    if (!inputTokens || !outputTokens) return std::nullopt;
    return CountFormat::compact(*inputTokens) + " / " + CountFormat::compact(*outputTokens);
}

}  // namespace OrvoUI::Model
