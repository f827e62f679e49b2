#include "OrvoUI/Model/SummaryDocument.h"

#include "OrvoUI/Model/TranslationHash.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace OrvoUI::Model::SummaryDocument {
namespace {

// What the editor writes with a backslash in plain text; a code line inside
// a point is written this way, so that it shows as the text it is.
constexpr std::string_view literalMarks = "\\*_[]`<>|#+!~&";

// The scalar at `at` and the offset after it.
std::pair<char32_t, std::size_t> scalarAt(std::string_view text, std::size_t at) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto next = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT_OR_FFFD(s, next, static_cast<int32_t>(text.size()), c);
    return {static_cast<char32_t>(c), static_cast<std::size_t>(next)};
}

bool endsMarker(std::string_view s, std::size_t at) {
    return at >= s.size() || unicode::isWhiteSpace(scalarAt(s, at).first);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isFence(std::string_view s) {
    return s.starts_with("```") || s.starts_with("~~~");
}

// The characters of a line of point text, as a range of offsets from its
// first one that is not horizontal space, that get a backslash so that the
// line cannot open a block of its own: a heading, quote, fence, list item,
// rule, heading underline or HTML block would leave the point, or end its
// section, once the outline or the editor reads the document.
std::pair<std::size_t, std::size_t> blockMarks(std::string_view s) {
    if (s.empty()) return {0, 0};
    const char first = s.front();
    if (isFence(s)) return {0, std::min(s.find_first_not_of(first), s.size())};
    if (first == '#' || first == '>') return {0, 1};
    if ((first == '-' || first == '+' || first == '*') && endsMarker(s, 1)) return {0, 1};
    if (first == '-' || first == '=' || first == '*' || first == '_') {
        std::size_t count = 0;
        bool only = true;
        for (char c : s) {
            if (c == first)
                ++count;
            else if (c != ' ' && c != '\t')
                only = false;
        }
        if (only && (first == '-' || first == '=' || count >= 3)) return {0, 1};
    }
    if (first == '<' && s.size() > 1) {
        if (s[1] == '!' || s[1] == '?' || s[1] == '/') return {0, 1};
        // A tag's name, not an address's scheme: "<https://…>" stays a link.
        std::size_t end = 1;
        while (end < s.size() && (isAsciiLetter(s[end]) ||
                                  (end > 1 && ((s[end] >= '0' && s[end] <= '9') || s[end] == '-'))))
            ++end;
        if (end > 1 && (end == s.size() || s[end] == '>' || s[end] == '/' || endsMarker(s, end)))
            return {0, 1};
    }
    std::size_t digits = 0;
    while (digits < s.size()) {
        const auto [c, after] = scalarAt(s, digits);
        if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) break;
        digits = after;
    }
    if (digits > 0 && digits < s.size() && (s[digits] == '.' || s[digits] == ')') &&
        endsMarker(s, digits + 1))
        return {digits, digits + 1};
    return {0, 0};
}

bool isSchemeCharacter(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
}

// The length of an address in angle brackets at `at` ("<https://…>") whose
// target a rendered link may point at; 0 for anything else after a "<".
std::size_t allowedAutolink(std::string_view s, std::size_t at) {
    std::size_t i = at + 1;
    while (i < s.size() && isSchemeCharacter(s[i])) ++i;
    if (i == at + 1 || !isAsciiLetter(s[at + 1]) || i >= s.size() || s[i] != ':') return 0;
    const std::size_t close = s.find_first_of("<> \t", i);
    if (close == std::string_view::npos || s[close] != '>') return 0;
    return isAllowedLinkTarget(s.substr(at + 1, close - at - 1)) ? close - at + 1 : 0;
}

// Whether "](" at `at` opens the target of a link to a javascript: or data:
// address, which no rendered link follows.
bool opensRefusedTarget(std::string_view s, std::size_t at) {
    std::size_t i = at + 2;
    while (i < s.size() && unicode::isWhiteSpace(scalarAt(s, i).first)) i = scalarAt(s, i).second;
    std::size_t end = i;
    while (end < s.size() && isAsciiLetter(s[end])) ++end;
    const std::string scheme = platform::text::lowercased(s.substr(i, end - i));
    if (scheme != "javascript" && scheme != "data") return false;
    while (end < s.size() && unicode::isWhiteSpace(scalarAt(s, end).first))
        end = scalarAt(s, end).second;
    return end < s.size() && s[end] == ':';
}

// The offsets of one line of point text that get a backslash so that the
// line reads as the text it is wherever the service wrote something that
// Markdown would take for HTML, an image or a link to a script: a "<" that
// opens no allowed address, the "[" of "![", the "]" of a link to a
// javascript: or data: address, and, inside a code span that holds such
// text (where a backslash is no escape), every mark of the span, which is
// then written as plain text. What the editor saves escapes the same way.
std::vector<bool> inlineMarks(std::string_view s) {
    std::vector<bool> marks(s.size(), false);
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '`') {
            std::size_t run = i;
            while (run < s.size() && s[run] == '`') ++run;
            const std::size_t length = run - i;
            std::size_t close = run;
            while ((close = s.find('`', close)) != std::string_view::npos) {
                std::size_t end = close;
                while (end < s.size() && s[end] == '`') ++end;
                if (end - close == length) break;
                close = end;
            }
            if (close == std::string_view::npos) {
                i = run;
                continue;
            }
            const std::size_t end = close + length;
            if (!isSafe(s.substr(i, end - i))) {
                for (std::size_t k = i; k < end; ++k)
                    marks[k] = literalMarks.find(s[k]) != std::string_view::npos;
            }
            i = end;
        } else if (c == '<') {
            if (const std::size_t link = allowedAutolink(s, i)) {
                i += link;
                continue;
            }
            marks[i] = true;
            ++i;
        } else if (c == '!' && i + 1 < s.size() && s[i + 1] == '[') {
            marks[i + 1] = true;
            i += 2;
        } else if (c == ']' && i + 1 < s.size() && s[i + 1] == '(' && opensRefusedTarget(s, i)) {
            marks[i] = true;
            i += 2;
        } else {
            ++i;
        }
    }
    return marks;
}

// A point's text as it goes into the document: its inline Markdown as it
// stands, with every line kept inside the point. The lines of a fenced
// block in it are written as plain text, which the overview shows where it
// would hide a code block.
std::string pointText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inFence = false;
    std::size_t start = 0;
    while (true) {
        // "\r" ends a line for the editor's reader as "\n" does.
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const std::string_view trimmed = platform::text::trimmedHorizontalSpace(line);
        const std::size_t lead =
            trimmed.empty() ? line.size() : static_cast<std::size_t>(trimmed.data() - line.data());
        const auto [from, to] = blockMarks(line.substr(lead));
        const bool fence = isFence(line.substr(lead));
        const bool plain = inFence && !fence;
        const std::vector<bool> inline_ =
            plain ? std::vector<bool>(line.size(), false) : inlineMarks(line);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const bool marked = (i >= lead + from && i < lead + to) || inline_[i];
            if (marked || (plain && literalMarks.find(line[i]) != std::string::npos))
                out.push_back('\\');
            out.push_back(line[i]);
        }
        if (fence) inFence = !inFence;
        if (end == text.size()) break;
        out.push_back(text[end]);
        start = end + 1;
    }
    return out;
}

std::string itemLine(const SummaryItem& item) {
    std::vector<std::string> parts;
    if (item.number) parts.push_back(*item.number);
    if (item.owner) parts.push_back(*item.owner + ":");
    parts.push_back(item.text);
    const std::string body = pointText(unicode::join(parts, " "));
    if (!item.number && !item.owner && !item.bullet) return body;
    return "- " + body;
}

// A JSON string as the platform's default encoder writes it: the solidus is
// escaped too, other control characters as \u00xx, everything else raw.
void appendJSONString(std::string& out, std::string_view s) {
    if (!platform::text::isValidUtf8(s))
        throw SummaryDocumentError("transcript text is not valid UTF-8");
    out.push_back('"');
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

// Byte offset of a UTF-16 offset, or nothing when it lies past the end or
// inside a surrogate pair.
std::optional<std::size_t> byteOffset(std::string_view text, std::int64_t utf16) {
    if (utf16 < 0) return std::nullopt;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    std::int64_t units = 0;
    while (units < utf16) {
        if (i >= length) return std::nullopt;
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        units += U16_LENGTH(c);
    }
    if (units != utf16) return std::nullopt;
    return static_cast<std::size_t>(i);
}

// ICU's \s is the White_Space property.
bool isRegexSpace(char32_t c) {
    return unicode::isWhiteSpace(c);
}

// Whether "!\[[^\]]*\]\s*\(" matches anywhere, in one pass: every "![" before
// a given "]" reaches that same "]" first, so each "]" is tried once. A
// backtracking search of the same pattern takes quadratic time on a
// document of repeated "![".
bool containsMarkdownImage(std::string_view text) {
    std::size_t from = 0;
    while (true) {
        const std::size_t open = text.find("![", from);
        if (open == std::string_view::npos) return false;
        const std::size_t close = text.find(']', open + 2);
        if (close == std::string_view::npos) return false;
        std::size_t i = close + 1;
        while (i < text.size()) {
            const auto* s = reinterpret_cast<const uint8_t*>(text.data());
            int32_t next = static_cast<int32_t>(i);
            UChar32 c;
            U8_NEXT_OR_FFFD(s, next, static_cast<int32_t>(text.size()), c);
            if (!isRegexSpace(static_cast<char32_t>(c))) break;
            i = static_cast<std::size_t>(next);
        }
        if (i < text.size() && text[i] == '(') return true;
        from = close + 1;
    }
}

// A "<" or "]" after an odd number of backslashes is Markdown text, not a
// tag or the end of a link's text (the editor writes a typed "<", "[" and
// "]" that way), so it is masked before the tag and link search. The mask
// is no space, so it cannot join what follows to a "](".
std::string withoutEscapedMarks(std::string_view text) {
    std::string masked(text);
    if (text.find("\\<") == std::string_view::npos && text.find("\\]") == std::string_view::npos)
        return masked;
    std::size_t backslashes = 0;
    for (char& c : masked) {
        if ((c == '<' || c == ']') && backslashes % 2 == 1) c = '_';
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return masked;
}

}  // namespace

std::string markdown(const std::vector<SummarySection>& sections) {
    std::vector<std::string> blocks;
    for (const SummarySection& section : sections) {
        std::vector<std::string> lines;
        for (const SummaryItem& item : section.items) lines.push_back(itemLine(item));
        blocks.push_back("## " + section.title + "\n\n" + unicode::join(lines, "\n\n"));
    }
    return unicode::join(blocks, "\n\n");
}

bool isSafe(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    if (text.size() > maximumCharacters && platform::text::graphemeCount(text) > maximumCharacters)
        return false;
    if (containsMarkdownImage(text)) return false;
    // The rest of "(?is)<\s*(script|iframe|object|embed|img|svg|style)\b|
    // !\[[^\]]*\]\s*\(|(?:\]\(\s*|<)(?:javascript|data)\s*:", whose searches
    // stay linear. A search ICU had to give up on counts as unsafe.
    static const unicode::Regex forbidden(
        R"((?is)<\s*(script|iframe|object|embed|img|svg|style)\b|(?:\]\(\s*|<)(?:javascript|data)\s*:)");
    return !forbidden.find(withoutEscapedMarks(text)).value_or(true);
}

bool isAllowedLinkTarget(std::string_view destination) {
    while (!destination.empty() && destination.front() == ' ') destination.remove_prefix(1);
    while (!destination.empty() && destination.back() == ' ') destination.remove_suffix(1);
    for (char ch : destination) {
        const auto c = static_cast<unsigned char>(ch);
        // Browsers drop tabs and line breaks inside addresses, which would
        // let "java\tscript:" through a check of the written text.
        if (c < 0x20 || c == 0x7F) return false;
    }
    const auto colon = destination.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = platform::text::lowercased(destination.substr(0, colon));
    const std::string_view rest = destination.substr(colon + 1);
    const auto hasHost = [&] {
        if (!rest.starts_with("//") || rest.size() == 2) return false;
        const char first = rest[2];
        return first != '/' && first != '?' && first != '#' && first != ' ';
    };
    if (scheme == "http" || scheme == "https" || scheme == "orvo-cite") return hasHost();
    if (scheme == "mailto") return !rest.empty();
    return false;
}

bool instructionIsValid(std::string_view instruction) {
    if (instruction.find('\0') != std::string_view::npos) return false;
    return instruction.size() <= maximumInstructionCharacters ||
           platform::text::graphemeCount(instruction) <= maximumInstructionCharacters;
}

std::string contextHash(const std::vector<TranscriptLine>& lines) {
    std::string json = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TranscriptLine& line = lines[i];
        if (i > 0) json.push_back(',');
        json.push_back('[');
        appendJSONString(json, line.id);
        json.push_back(',');
        appendJSONString(json, line.speakerID);
        json.push_back(',');
        appendJSONString(json, line.time);
        json.push_back(',');
        appendJSONString(json, caseName(line.language));
        json.push_back(',');
        appendJSONString(json, line.plainText(false));
        json.push_back(']');
    }
    json.push_back(']');
    return TranslationHash::sha256(json);
}

std::vector<std::string> translationChunks(std::string_view text) {
    std::vector<std::string> chunks;
    std::string chunk;
    std::size_t chunkLength = 0;
    for (std::string_view word : unicode::wordsSeparatedByWhiteSpace(text)) {
        const std::size_t wordLength = platform::text::graphemeCount(word);
        if (!chunk.empty() && chunkLength + 1 + wordLength > 400) {
            chunks.push_back(std::move(chunk));
            chunk.clear();
            chunkLength = 0;
        }
        if (!chunk.empty()) {
            chunk.push_back(' ');
            ++chunkLength;
        }
        chunk.append(word);
        chunkLength += wordLength;
    }
    if (!chunk.empty()) chunks.push_back(std::move(chunk));
    return chunks;
}

std::vector<std::string> translationSentences(std::string_view text, std::string_view language) {
    std::vector<std::string> result;
    if (!text.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        const std::string code(language);
        std::unique_ptr<icu::BreakIterator> sentences(
            icu::BreakIterator::createSentenceInstance(icu::Locale(code.c_str()), status));
        UText* ut =
            utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status) && sentences) {
            sentences->setText(ut, status);
            int32_t start = sentences->first();
            for (int32_t end = sentences->next();
                 end != icu::BreakIterator::DONE && U_SUCCESS(status); end = sentences->next()) {
                for (std::string& chunk : translationChunks(text.substr(
                         static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))))
                    result.push_back(std::move(chunk));
                start = end;
            }
        }
        sentences.reset();
        if (ut) utext_close(ut);
    }
    if (result.empty()) return translationChunks(text);
    return result;
}

std::optional<std::string> replacingSelection(std::string_view document, UTF16Range range,
                                              std::string_view selected,
                                              std::string_view replacement) {
    if (range.length < 0) return std::nullopt;
    const std::optional<std::size_t> begin = byteOffset(document, range.location);
    if (!begin) return std::nullopt;
    const std::optional<std::size_t> length = byteOffset(document.substr(*begin), range.length);
    if (!length) return std::nullopt;
    const std::string_view current = document.substr(*begin, *length);
    if (platform::text::nfc(current) != platform::text::nfc(selected)) return std::nullopt;
    std::string result;
    result.reserve(document.size() - current.size() + replacement.size());
    result.append(document.substr(0, *begin))
        .append(replacement)
        .append(document.substr(*begin + *length));
    if (!isSafe(result)) return std::nullopt;
    return result;
}

}  // namespace OrvoUI::Model::SummaryDocument
