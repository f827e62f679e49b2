#pragma once
// A meeting summary as an editable Markdown document: its Markdown form, the
// safety check every text passes before it is stored or accepted from the
// assistant, the context hash of the transcript lines sent to the service,
// the cutting of a document for translation and a guarded replacement, plus
// the summary assistant's request and result.

#include "Error/Error.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class SummaryDocumentError : public platform::Error {
  public:
    using Error::Error;
};

struct SummaryAssistantRequest {
    std::string meetingID;
    std::string document;   // the whole current Markdown document
    std::string selection;  // the passage the request is about
    std::string instruction;
    std::string operation;  // the kind of edit, as a short name
    std::vector<SummaryMention> mentions;
};

struct SummaryAssistantResult {
    std::string markdown;
    std::vector<Citation> citations;
};

// A selection as text views report it: UTF-16 offset and length.
struct UTF16Range {
    std::int64_t location = 0;
    std::int64_t length = 0;
};

namespace SummaryDocument {

inline constexpr std::size_t maximumCharacters = 160000;
inline constexpr std::size_t maximumInstructionCharacters = 2000;

// "## title" and the items' lines, sections and items apart by blank lines.
// An item's text keeps its inline Markdown; a line of it that would begin a
// block (a heading, list item, quote, fence, rule) gets a backslash, so
// that the item stays within its section.
std::string markdown(const std::vector<SummarySection>& sections);

// A deny-list check: too long, U+0000, an HTML tag that loads or runs
// something, a Markdown image, or a link to a javascript: or data: address.
// It does not catch every dangerous link (reference links, encoded schemes),
// so whatever renders summary Markdown also allows only the targets that
// `isAllowedLinkTarget` accepts, with raw HTML off.
bool isSafe(std::string_view markdown);

// Whether a rendered link may point at this destination: http and https
// addresses with a host, mailto addresses and the app's "orvo-cite://"
// citations. Relative, protocol-relative, encoded and every other scheme are
// refused.
bool isAllowedLinkTarget(std::string_view destination);

bool instructionIsValid(std::string_view instruction);

// SHA-256 (lower-case hex) of the compact JSON [[id, speaker, time, language
// case name, text without filler], ...] of the lines. Throws
// SummaryDocumentError when a line holds text that is not UTF-8, rather than
// giving a hash that would match other transcripts.
std::string contextHash(const std::vector<TranscriptLine>& lines);

// The text's sentences (as ICU finds them for the language), each cut into
// chunks of at most 400 characters at white space.
std::vector<std::string> translationSentences(std::string_view text, std::string_view language);
// Words packed into chunks of at most 400 characters, joined by single spaces;
// a longer word is a chunk of its own.
std::vector<std::string> translationChunks(std::string_view text);

// The document with the range replaced, or nothing when the range is outside
// the document, no longer holds `selected` (compared by canonical
// equivalence) or the result is not safe.
std::optional<std::string> replacingSelection(std::string_view document, UTF16Range range,
                                              std::string_view selected,
                                              std::string_view replacement);

}  // namespace SummaryDocument
}  // namespace OrvoUI::Model
