// Delimited text records and the character classes of the glossary import.
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/GlossaryImportText.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model::GlossaryImport {
namespace detail {
namespace {

bool isLineEndScalar(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

bool isLineEnd(std::string_view character) {
    return isLineEndScalar(unicode::firstScalar(character));
}

std::vector<std::string_view> split(std::string_view text,
                                    const std::vector<std::string_view>& separators) {
    std::vector<std::string_view> pieces;
    // Most aliases and language texts hold no separator at all.
    const bool anySeparator = std::any_of(separators.begin(), separators.end(), [&](auto s) {
        return text.find(s) != std::string_view::npos;
    });
    if (!anySeparator) {
        if (!text.empty()) pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    unicode::forEachGrapheme(text, [&](std::string_view c) {
        const auto at = static_cast<std::size_t>(c.data() - text.data());
        bool separator = false;
        for (std::string_view s : separators) separator = separator || c == s;
        if (!separator) return;
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + c.size();
    });
    if (text.size() > start) pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::string_view c : unicode::graphemes(text)) {
        if (!isLineEnd(c)) continue;
        const auto at = static_cast<std::size_t>(c.data() - text.data());
        out.push_back(text.substr(start, at - start));
        start = at + c.size();
    }
    out.push_back(text.substr(start));
    return out;
}

bool containsCharacter(std::string_view text, std::string_view character) {
    if (text.find(character) == std::string_view::npos) return false;
    for (std::string_view c : unicode::graphemes(text))
        if (c == character) return true;
    return false;
}

}  // namespace detail

namespace {

// The length of the line end starting at byte `at`, 0 for none. Line ends
// are controls, so each begins a character of its own: finding them by
// their bytes cuts where the walk over characters would.
std::size_t lineEndLength(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    const char c = rest.front();
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == '\r') return rest.size() > 1 && rest[1] == '\n' ? 2 : 1;
    if (rest.starts_with("\xC2\x85")) return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) return 3;
    return 0;
}

}  // namespace

// Reads no further than the first line with text: a large import is asked
// for its first line on every edit.
std::string firstLine(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        std::size_t length = 0;
        while (end < text.size() && (length = lineEndLength(text, end)) == 0) ++end;
        if (end > start) return std::string(text.substr(start, end - start));
        start = end + length;
    }
    return {};
}

std::string_view delimiter(std::string_view text) {
    const std::string first = firstLine(text);
    std::size_t semicolons = 0;
    std::size_t commas = 0;
    for (std::string_view c : unicode::graphemes(first)) {
        if (c == ";") ++semicolons;
        if (c == ",") ++commas;
    }
    return semicolons > commas ? ";" : ",";
}

std::vector<Record> records(std::string_view text, std::string_view delimiter) {
    // Canonically equivalent characters are equal.
    const std::string wanted = platform::text::nfc(delimiter);
    const auto isDelimiter = [&](std::string_view c) {
        if (c.size() == 1) return wanted.size() == 1 && c[0] == wanted[0];
        return c == wanted ||
               (static_cast<unsigned char>(c[0]) >= 0x80 && platform::text::nfc(c) == wanted);
    };
    const auto isQuote = [](std::string_view c) { return c.size() == 1 && c[0] == '"'; };
    std::vector<Record> out;
    std::vector<std::string> fields;
    std::string field;
    // In quotes, a quote either closes them or, doubled, stands for itself:
    // which one shows only at the next character.
    enum class Quoting { none, open, quoteSeen };
    Quoting quoting = Quoting::none;
    std::int64_t line = 1;
    std::int64_t recordLine = 1;
    const auto endRecord = [&] {
        fields.push_back(std::move(field));
        field.clear();
        if (!(fields.size() == 1 && fields[0].empty()))
            out.push_back({std::move(fields), recordLine});
        fields.clear();
    };
    unicode::forEachGrapheme(text, [&](std::string_view c) {
        if (quoting == Quoting::quoteSeen) {
            if (isQuote(c)) {
                field.push_back('"');
                quoting = Quoting::open;
                return;
            }
            quoting = Quoting::none;
        }
        if (quoting == Quoting::open) {
            if (isQuote(c)) {
                quoting = Quoting::quoteSeen;
            } else {
                field.append(c);
                if (detail::isLineEnd(c)) ++line;
            }
        } else if (isQuote(c) && field.empty()) {
            quoting = Quoting::open;
        } else if (isDelimiter(c)) {
            fields.push_back(std::move(field));
            field.clear();
        } else if (detail::isLineEnd(c)) {
            endRecord();
            ++line;
            recordLine = line;
        } else {
            field.append(c);
        }
    });
    if (!(field.empty() && fields.empty())) endRecord();
    return out;
}

}  // namespace OrvoUI::Model::GlossaryImport
