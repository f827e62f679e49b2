#pragma once
// The one place transcript text is made ready to leave the machine: e-mail
// addresses and phone numbers removed, texts cut without splitting a
// character, the app's lines turned into request lines, a transcript kept
// within one request or split into request-sized batches, and the language
// hint and glossary of a request. Stateless; safe from any thread.

#include "OrvoBackend/API/RequestLimits.h"
#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::Adapters::TranscriptPayload {

// What is sent stays within what the client lets through.
inline constexpr std::int64_t maxLineText = API::RequestLimits::maxLineTextChars;
inline constexpr std::int64_t maxSpeakerName = API::RequestLimits::maxSpeakerChars;
inline constexpr auto maxLines = static_cast<std::size_t>(API::RequestLimits::maxLines);
inline constexpr std::int64_t maxText = API::RequestLimits::maxTranscriptChars;
inline constexpr std::int64_t maxGlossaryTerm = API::RequestLimits::maxGlossaryTermChars;
inline constexpr auto maxGlossaryTerms =
    static_cast<std::size_t>(API::RequestLimits::maxGlossaryTerms);
inline constexpr std::int64_t minPhoneDigits = 9;

struct Redaction {
    std::string text;
    // How many addresses and numbers were replaced.
    std::int64_t count = 0;
};

// E-mail addresses become "[email]", then runs that look like phone numbers
// and hold at least nine digits (any script's decimal digits) become
// "[phone]"; the rest of the text is untouched.
Redaction redacted(std::string_view text);
std::string redact(std::string_view text);
// What redact replaced in this text, so a logged figure is what was removed.
std::int64_t redactionCount(std::string_view text);

// The longest leading run of whole user-perceived characters within `limit`
// UTF-16 code units.
std::string clamp(std::string_view text, std::int64_t limit);

using SpeakerName = std::function<std::string(const std::string& speakerID)>;

// Request lines: filler words dropped, redacted, trimmed, clamped; a line
// left empty is dropped. A line ends where the next input line starts (the
// last at endOfLast, when given), never before its own start.
std::vector<API::APITranscriptLine> lines(const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                                          const SpeakerName& speakerName,
                                          std::optional<double> endOfLast = std::nullopt);

// The leading (or trailing) lines that fit one request: at most 20,000 lines
// and 600,000 UTF-16 units of text; the walk stops at the first that does not.
std::vector<API::APITranscriptLine> firstFitting(const std::vector<API::APITranscriptLine>& lines);
std::vector<API::APITranscriptLine> latestFitting(const std::vector<API::APITranscriptLine>& lines);
// Consecutive request-sized batches; a line too long for any batch has its own.
std::vector<std::vector<API::APITranscriptLine>> batches(
    const std::vector<API::APITranscriptLine>& lines);

// en or vi when every line is in it, else mixed; none without lines.
std::optional<API::LanguageHint> languageHint(
    const std::vector<OrvoUI::Model::TranscriptLine>& lines);
// Redacted, trimmed terms of 1 to 100 units, the first 500; none when none
// is left. A term is the user's own text and may hold an address or number.
std::optional<std::vector<std::string>> glossary(const std::vector<std::string>& terms);

}  // namespace OrvoBackend::Adapters::TranscriptPayload
