#pragma once
// A small, forgiving HTML tokenizer for AI-written summary pages: a flat
// stream of text runs, start tags and end tags. It never fails and never
// builds a tree; comments and declarations are skipped, the content of
// raw-text elements is one text run, and a fixed set of character references
// is decoded. Everything it returns is filtered and re-escaped by
// WebSummarySanitizer, so it only has to be exact about where tags begin and
// end and what their names and attribute values are.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class HTMLTokens {
  public:
    struct Token {
        enum class Kind { text, open, close };

        Kind kind = Kind::text;
        std::string text;  // the text of a run, or the (ASCII lower-cased) tag name
        std::map<std::string, std::string>
            attributes;  // start tags: lower-cased names, decoded values
        bool selfClosing = false;

        bool operator==(const Token&) const = default;
    };

    explicit HTMLTokens(std::string_view html);

    // The next token, or nothing at the end of the input. Skipped comments,
    // declarations and empty raw text are passed over in a loop, never by
    // recursion, so the stack depth does not grow with the input.
    std::optional<Token> next();

    // Decodes the named references amp, lt, gt, quot, apos, #39, nbsp, ndash
    // and mdash, and numeric ones (&#65; &#x41;) of valid code points. One
    // pass: "&amp;lt;" gives "&lt;".
    static std::string decode(std::string_view text);

  private:
    enum class TagResult { token, skipped, notATag };

    TagResult tag(Token& token);
    bool match(std::u32string_view pattern) const;
    std::optional<std::size_t> find(std::u32string_view pattern, std::size_t from) const;

    std::u32string scalars_;
    std::size_t position_ = 0;
    std::optional<std::string> rawTextElement_;
};

namespace WebSummarySanitizer {
// The text with A–Z lower-cased and every other character unchanged.
std::string asciiLower(std::string_view text);
}  // namespace WebSummarySanitizer

}  // namespace OrvoUI::Model
