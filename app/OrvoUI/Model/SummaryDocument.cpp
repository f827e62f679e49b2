#include "OrvoUI/Model/SummaryDocument.h"

#include "OrvoUI/Model/TranslationHash.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <memory>

namespace OrvoUI::Model::SummaryDocument {
namespace {

std::string itemLine(const SummaryItem& item) {
    std::vector<std::string> parts;
    if (item.number) parts.push_back(*item.number);
    if (item.owner) parts.push_back(*item.owner + ":");
    parts.push_back(item.text);
    const std::string body = unicode::join(parts, " ");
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

// A "<" after an odd number of backslashes is Markdown text, not a tag (the
// editor writes a typed "<" that way), so it is masked before the tag
// search. The mask is no space, so it cannot join what follows to a "](".
std::string withoutEscapedAngles(std::string_view text) {
    std::string masked(text);
    if (text.find("\\<") == std::string_view::npos) return masked;
    std::size_t backslashes = 0;
    for (char& c : masked) {
        if (c == '<' && backslashes % 2 == 1) c = '_';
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
    return !forbidden.find(withoutEscapedAngles(text)).value_or(true);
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
