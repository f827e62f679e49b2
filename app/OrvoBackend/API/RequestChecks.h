#pragma once
// The checks a request passes before anything is sent: transcript sizes,
// chat questions, notes and history, the previous live outline, and the
// profile update. Each gives the first limit the request breaks, or none.
// The three ways of counting text are named where they are used.

#include "OrvoBackend/API/RequestLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::API {
struct APITranscriptLine;
struct ChatRequest;
struct LiveOutline;
struct LiveSummaryRequest;
struct MeUpdate;
struct SummaryRequest;
}  // namespace OrvoBackend::API

namespace OrvoBackend::API::RequestLimits {

// UTF-16 code units (an emoji outside the BMP counts 2; an invalid byte 1).
std::int64_t utf16Length(std::string_view utf8);
// User-perceived characters.
std::int64_t graphemeLength(std::string_view utf8);
// Encoded bytes.
inline std::int64_t utf8Length(std::string_view utf8) {
    return static_cast<std::int64_t>(utf8.size());
}

std::optional<Violation> check(std::string_view meetingID,
                               const std::vector<APITranscriptLine>& lines,
                               const std::optional<std::vector<std::string>>& glossary);
std::optional<Violation> check(const SummaryRequest& request);
std::optional<Violation> check(const ChatRequest& request);
std::optional<Violation> check(const LiveSummaryRequest& request);
std::optional<Violation> check(const MeUpdate& update);

// The outline's compact JSON in UTF-16 code units; 0 when it cannot be encoded.
std::int64_t previousOutlineChars(const LiveOutline& outline);

}  // namespace OrvoBackend::API::RequestLimits
