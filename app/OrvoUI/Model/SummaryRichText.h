#pragma once
// Summary Markdown as the editor's styled text and back. `render` turns
// Markdown into styled text with, for every UTF-16 unit, the Markdown range it
// came from; `serialize` writes styled text back as the one normal form that
// is stored (and hashed for translations), with the same kind of map;
// `replacingSelection` puts an assistant's passage into a document in place
// of the Markdown the user selected. Pure functions, any thread; none fails:
// unreadable input renders as plain text with an empty map.
//
// Offsets and ranges count UTF-16 units (of the Markdown for the source
// map). Paragraphs are the lines of the text, split at "\n" only; a hard line
// break is U+2028 inside a line.

#include "OrvoUI/Model/AttributedText.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// The names under which the editor's document stores the summary attributes.
namespace SummaryAttributeKey {
inline constexpr std::string_view summaryBlock = "OrvoSummaryBlock";
inline constexpr std::string_view summaryPrefix = "OrvoSummaryPrefix";
inline constexpr std::string_view summaryStrong = "OrvoSummaryStrong";
inline constexpr std::string_view summaryEmphasis = "OrvoSummaryEmphasis";
inline constexpr std::string_view summaryCode = "OrvoSummaryCode";
inline constexpr std::string_view summaryMarker = "OrvoSummaryMarker";
inline constexpr std::string_view summaryLanguage = "OrvoSummaryLanguage";
inline constexpr std::string_view summaryTableHeader = "OrvoSummaryTableHeader";
}  // namespace SummaryAttributeKey

// Colour tokens of the look.
namespace SummaryColor {
inline constexpr std::string_view text = "t1";
inline constexpr std::string_view link = "accentText";
}  // namespace SummaryColor

namespace SummaryRichText {

struct SourceSelection {
    UTF16Range range;
    std::string text;
    bool operator==(const SourceSelection& o) const {
        return range.location == o.range.location && range.length == o.range.length &&
               text == o.text;
    }
};

struct Snapshot {
    std::string markdown;
    AttributedText attributed;
    // Per unit of `attributed`: where its Markdown begins and ends (exclusive).
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;

    // The Markdown behind a range of the styled text; location 0, length 0
    // and "" for an empty range or one past the end.
    SourceSelection sourceSelection(UTF16Range range) const;
};

Snapshot render(std::string_view markdown);

// The look and summary attributes of text in a paragraph of that block name
// and prefix with those marks: font, foreground, paragraph, block, prefix,
// strong, emphasis and code.
TextAttributes attributes(std::string_view block, std::string_view prefix, bool strong,
                          bool emphasis, bool code);

// The level of a block name "h1" to "h6" (the decimal after the "h"); 0 for
// any other name.
int headingLevel(std::string_view block);

Snapshot serialize(const AttributedText& text);

// The whole new Markdown, or nothing when the range does not fit the
// document, no longer holds `selected`, covers no rendered text, or the
// replacement or the result is not safe.
std::optional<std::string> replacingSelection(std::string_view markdown, UTF16Range range,
                                              std::string_view selected,
                                              std::string_view replacement);

}  // namespace SummaryRichText
}  // namespace OrvoUI::Model
