/*
 * Walks a page's code points once from start to end, keeping a single read position that next()
 * and tag() share. next() decides at each step whether raw text, a tag or a plain text run comes
 * up, and leaves everything that begins with "<" to tag(). When tag() reads the start of a
 * raw-text element it stores the name, and the following call of next() takes the content up to
 * the matching end tag as one run. decode() resolves character references in text and attribute
 * values and needs no tokenizer object.
 */
#include "OrvoUI/Model/HTMLTokens.h"

#include "OrvoUI/Model/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace OrvoUI::Model {
namespace {

// Spelled in lower case because tag() lower-cases a name before it is looked up here.
constexpr std::array<std::string_view, 10> rawTextElements = {
    "script",   "style",  "textarea", "title",    "xmp",
    "noscript", "iframe", "noembed",  "noframes", "plaintext"};

bool isRawTextElement(std::string_view name) {
    for (std::string_view e : rawTextElements)
        if (e == name) return true;
    return false;
}

// Whether the full lower-case form of `c` is exactly `lower` (an ASCII
// character of a pattern).
bool lowersTo(char32_t c, char32_t lower) {
    // ASCII is folded by hand, so the ICU call below runs only for the rare other characters.
    if (c < 0x80) return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower;
    UChar in[2];
    int32_t inLength = 0;
    UBool error = false;
    // Code points above U+FFFF take two UTF-16 units, hence the buffer of two; a value that is no
    // code point sets the error flag.
    U16_APPEND(in, inLength, 2, static_cast<UChar32>(c), error);
    if (error) return false;
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(out, 8, in, inLength, "", &status);
    // A character whose lower-case form is longer than one unit does not match: U+0130 becomes "i"
    // plus a combining dot, so it is not the "i" of "script".
    return U_SUCCESS(status) && length == 1 && out[0] == lower;
}

bool isSpace(char32_t c) {
    return unicode::isWhiteSpace(c);
}

std::u32string_view u32(const char32_t* s) {
    return std::u32string_view(s);
}

struct NamedReference {
    std::u32string_view name;
    char32_t replacement;
};

// Names stand without "&" and ";" and are compared exactly, so "&AMP;" is not found here and stays
// as written.
constexpr std::array<NamedReference, 9> namedReferences = {{
    {U"amp", U'&'},
    {U"lt", U'<'},
    {U"gt", U'>'},
    {U"quot", U'"'},
    {U"apos", U'\''},
    {U"#39", U'\''},
    {U"nbsp", U'\u00A0'},
    {U"ndash", U'\u2013'},
    {U"mdash", U'\u2014'},
}};

// An unsigned 32-bit number in `base`, with an optional leading plus sign.
std::optional<std::uint32_t> unsigned32(std::u32string_view digits, int base) {
    // std::from_chars takes no plus sign, so it is removed first: "+65" reads as 65, while "-65"
    // is refused.
    if (!digits.empty() && digits.front() == U'+') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    std::string ascii;
    for (char32_t c : digits) {
        if (c >= 0x80) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, base);
    // Digits that overflow 32 bits give an error, and a stray character stops the parse early:
    // "12a" in base 10 ends at the "a" and is refused.
    if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// Tries the table first, then the numeric forms: "#x41" passes "41" in base 16 and gives "A", as
// "#65" does in base 10.
std::optional<char32_t> referenced(std::u32string_view name) {
    for (const auto& r : namedReferences)
        if (r.name == name) return r.replacement;
    std::optional<std::uint32_t> code;
    if (name.size() >= 2 && name[0] == U'#' && (name[1] == U'x' || name[1] == U'X')) {
        code = unsigned32(name.substr(2), 16);
    } else if (!name.empty() && name[0] == U'#') {
        code = unsigned32(name.substr(1), 10);
    }
    // Surrogates are refused because they are not characters and have no UTF-8 form.
    if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(*code);
}

std::string asciiLower(std::u32string_view scalars) {
    std::string out;
    out.reserve(scalars.size());
    for (char32_t c : scalars) unicode::appendUtf8(out, c >= U'A' && c <= U'Z' ? c + 32 : c);
    return out;
}

}  // namespace

namespace WebSummarySanitizer {
// Working on bytes is enough for UTF-8, as the bytes of a multi-byte character all lie outside
// A–Z.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}
}  // namespace WebSummarySanitizer

// The input is converted into an own string, so the caller's text need not outlive the tokenizer.
HTMLTokens::HTMLTokens(std::string_view html) : scalars_(unicode::scalars(html)) {}

// Works on code points, as a browser reads references: a combining mark after
// the ";" of "&amp;" must not hide the reference, or a page escaped once would
// read differently the next time it is sanitized.
std::string HTMLTokens::decode(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    const std::u32string s = unicode::scalars(text);
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != U'&') {
            out.push_back(s[i++]);
            continue;
        }
        // The ";" must come within 11 places after the "&", which bounds the work for each "&" and
        // still fits "&#x10FFFF;".
        const std::size_t limit = std::min(s.size(), i + 12);
        std::size_t semicolon = i + 1;
        while (semicolon < limit && s[semicolon] != U';') ++semicolon;
        if (semicolon < limit) {
            if (const auto c =
                    referenced(std::u32string_view(s).substr(i + 1, semicolon - i - 1))) {
                // The replacement goes straight to the output and is not scanned again, which is
                // what keeps this to one pass.
                out.push_back(*c);
                i = semicolon + 1;
                continue;
            }
        }
        // Only the "&" itself is given up, so a reference right behind it is still found: "&&lt;"
        // gives "&<".
        out.push_back(U'&');
        ++i;
    }
    return unicode::utf8(out);
}

// The pattern has to be in lower case. The position must not lie past the end, or the subtraction
// would wrap around.
bool HTMLTokens::match(std::u32string_view pattern) const {
    if (scalars_.size() - position_ < pattern.size()) return false;
    for (std::size_t k = 0; k < pattern.size(); ++k)
        if (!lowersTo(scalars_[position_ + k], pattern[k])) return false;
    return true;
}

std::optional<std::size_t> HTMLTokens::find(std::u32string_view pattern, std::size_t from) const {
    if (from > scalars_.size()) return std::nullopt;
    const std::size_t at = std::u32string_view(scalars_).find(pattern, from);
    if (at == std::u32string_view::npos) return std::nullopt;
    return at;
}

std::optional<HTMLTokens::Token> HTMLTokens::next() {
    const std::size_t n = scalars_.size();
    while (position_ < n) {
        // Set by the start tag returned just before. It is cleared before the scan, so the end tag
        // found there is then read as an ordinary tag.
        if (rawTextElement_) {
            std::u32string pattern = U"</";
            for (char c : *rawTextElement_) pattern.push_back(static_cast<unsigned char>(c));
            // These two hold text in which references count; in the others "&amp;" stays as it is
            // written.
            const bool decoded = *rawTextElement_ == "title" || *rawTextElement_ == "textarea";
            rawTextElement_.reset();
            std::size_t end = position_;
            for (; end < n; ++end) {
                if (scalars_[end] != U'<' || n - end < pattern.size()) continue;
                bool same = true;
                for (std::size_t k = 0; k < pattern.size() && same; ++k)
                    same = lowersTo(scalars_[end + k], pattern[k]);
                if (same) break;
            }
            const std::string text =
                unicode::utf8(std::u32string_view(scalars_).substr(position_, end - position_));
            // The position stays on the "<" of the end tag, or at the end of the input when there
            // is none.
            position_ = end;
            if (text.empty()) continue;
            return Token{Token::Kind::text, decoded ? decode(text) : text, {}, false};
        }
        if (scalars_[position_] == U'<') {
            Token token;
            switch (tag(token)) {
                case TagResult::token:
                    return token;
                case TagResult::skipped:
                    continue;
                // tag() has not moved the position in this case, so stepping over the "<" here is
                // what keeps the loop going. "a < b" comes out as three text tokens: "a ", "<" and
                // " b".
                case TagResult::notATag:
                    ++position_;
                    return Token{Token::Kind::text, "<", {}, false};
            }
        }
        std::size_t end = position_;
        while (end < n && scalars_[end] != U'<') ++end;
        const std::string text =
            unicode::utf8(std::u32string_view(scalars_).substr(position_, end - position_));
        position_ = end;
        return Token{Token::Kind::text, decode(text), {}, false};
    }
    return std::nullopt;
}

// Expects a "<" at the position. It moves the position only when it returns token or skipped.
HTMLTokens::TagResult HTMLTokens::tag(Token& token) {
    const std::size_t n = scalars_.size();
    const std::size_t p = position_;
    // Has to come before the test for "<!", which would end a comment at the first ">" inside it.
    if (match(u32(U"<!--"))) {
        const auto close = find(u32(U"-->"), p + 4);
        position_ = close ? *close + 3 : n;
        return TagResult::skipped;
    }
    if (match(u32(U"<!")) || match(u32(U"<?"))) {
        const auto close = find(u32(U">"), p);
        position_ = close ? *close + 1 : n;
        return TagResult::skipped;
    }
    std::size_t i = p + 1;
    if (i >= n) return TagResult::notATag;
    const bool endTag = scalars_[i] == U'/';
    if (endTag) {
        i = p + 2;
        if (i >= n) return TagResult::notATag;
    }
    // A name must begin with a letter, so "<3" stays text.
    if (!unicode::isAlphabetic(scalars_[i])) return TagResult::notATag;

    const std::size_t nameStart = i;
    while (i < n && (unicode::isAlphabetic(scalars_[i]) || unicode::isNumeric(scalars_[i]) ||
                     scalars_[i] == U'-'))
        ++i;
    token.text = asciiLower(std::u32string_view(scalars_).substr(nameStart, i - nameStart));
    token.attributes.clear();
    token.selfClosing = false;

    while (i < n) {
        while (i < n && isSpace(scalars_[i])) ++i;
        if (i >= n) break;
        if (scalars_[i] == U'>') {
            ++i;
            break;
        }
        if (scalars_[i] == U'/') {
            token.selfClosing = true;
            ++i;
            continue;
        }
        const std::size_t attributeStart = i;
        while (i < n && !isSpace(scalars_[i]) && scalars_[i] != U'=' && scalars_[i] != U'>' &&
               scalars_[i] != U'/')
            ++i;
        const std::u32string_view name =
            std::u32string_view(scalars_).substr(attributeStart, i - attributeStart);
        while (i < n && isSpace(scalars_[i])) ++i;
        std::u32string_view value;
        if (i < n && scalars_[i] == U'=') {
            ++i;
            while (i < n && isSpace(scalars_[i])) ++i;
            if (i < n && (scalars_[i] == U'"' || scalars_[i] == U'\'')) {
                // Inside quotes only the same quote ends the value, so a ">" or the other kind of
                // quote belongs to it.
                const char32_t quote = scalars_[i++];
                const std::size_t valueStart = i;
                while (i < n && scalars_[i] != quote) ++i;
                value = std::u32string_view(scalars_).substr(valueStart, i - valueStart);
                if (i < n) ++i;
            } else {
                // A "/" is part of an unquoted value: in "<a href=/x/>" the value is "/x/" and the
                // tag is not self-closing.
                const std::size_t valueStart = i;
                while (i < n && !isSpace(scalars_[i]) && scalars_[i] != U'>') ++i;
                value = std::u32string_view(scalars_).substr(valueStart, i - valueStart);
            }
        }
        if (name.empty()) {
            if (i < n) ++i;
            continue;
        }
        const std::string key = asciiLower(name);
        // The first of several attributes with the same name wins, and "HREF" and "href" count as
        // the same. An attribute without "=" gets an empty value.
        if (!token.attributes.contains(key))
            token.attributes.emplace(key, decode(unicode::utf8(value)));
    }
    position_ = i;
    // Attributes of an end tag are read only to find its real ">", then dropped.
    if (endTag) {
        token.kind = Token::Kind::close;
        token.attributes.clear();
        token.selfClosing = false;
        return TagResult::token;
    }
    token.kind = Token::Kind::open;
    if (!token.selfClosing && isRawTextElement(token.text)) rawTextElement_ = token.text;
    return TagResult::token;
}

}  // namespace OrvoUI::Model
