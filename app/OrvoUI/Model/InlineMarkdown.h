#pragma once
// Inline Markdown of one summary item read as styled runs: strong, emphasis,
// code, strikethrough and links, with escapes and character references read
// as the characters they stand for. Everything else, block syntax and raw
// HTML included, stays literal, and white space and line breaks are kept as
// written. Links keep their target only when a summary may point there.
// Pure functions, any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::InlineMarkdown {

struct Run {
    std::string text{};
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;
    std::optional<std::string> link{};  // an allowed target only

    bool operator==(const Run&) const = default;
};

// The runs of the text, in order; adjacent runs differ in their marks. Text
// nested too deeply to read comes back as one plain run of the text.
std::vector<Run> parse(std::string_view text);

// The text the runs show, without marks.
std::string plainText(const std::vector<Run>& runs);
// The text inline Markdown shows where no marks are drawn (chips, titles,
// a copy, a name read aloud): escapes and character references read.
std::string plainText(std::string_view text);

}  // namespace OrvoUI::Model::InlineMarkdown
