#pragma once
// Styled text without a text system: a UTF-16 string with runs of attributes,
// the summary editor's vocabulary (block, prefix, inline marks, markers, code
// language, table header) beside the look (font descriptor, colour token,
// paragraph values), a strikethrough style and a link. The editor's adapter
// turns it into a text document and back; plain values, any thread.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

// A typeface of the bundled ones, at a size in points.
struct FontDescriptor {
    enum class Family { inter, jetBrainsMono };
    enum class Weight { regular, semiBold, bold };
    Family family = Family::inter;
    Weight weight = Weight::regular;
    double size = 16;
    bool italic = false;
    bool operator==(const FontDescriptor&) const = default;
};

// Paragraph spacing and indents in points.
struct ParagraphValues {
    // Left-aligned stops that line up the cells of table rows.
    static constexpr std::array<double, 8> tabStops = {180, 360, 540, 720, 900, 1080, 1260, 1440};
    double lineSpacing = 6;
    double spacingBefore = 0;
    double spacingAfter = 14;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    bool operator==(const ParagraphValues&) const = default;
};

// The attributes of one run; an absent value is an attribute the run does
// not carry. The flags come first so that comparing two runs that differ
// only in a mark stops before the strings.
struct TextAttributes {
    std::optional<bool> strong;       // "OrvoSummaryStrong"
    std::optional<bool> emphasis;     // "OrvoSummaryEmphasis"
    std::optional<bool> code;         // "OrvoSummaryCode"
    std::optional<bool> marker;       // "OrvoSummaryMarker": a visible list marker
    std::optional<bool> tableHeader;  // "OrvoSummaryTableHeader"
    std::optional<int> strikethrough;
    std::optional<std::string> block;     // "OrvoSummaryBlock"
    std::optional<std::string> prefix;    // "OrvoSummaryPrefix"
    std::optional<std::string> language;  // "OrvoSummaryLanguage"
    std::optional<std::string> link;
    std::optional<std::string> foreground;  // a colour token's name
    std::optional<FontDescriptor> font;
    std::optional<ParagraphValues> paragraph;

    // Sets every attribute `other` carries and keeps the others.
    void merge(const TextAttributes& other);
    bool operator==(const TextAttributes&) const = default;
};

class AttributedText {
  public:
    // A stretch [start, end) over which the attributes do not change.
    struct Run {
        std::size_t start = 0;
        std::size_t end = 0;
        const TextAttributes* attributes = nullptr;
    };

    AttributedText() = default;
    AttributedText(std::u16string text, const TextAttributes& attributes);

    const std::u16string& string() const { return text_; }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    // Runs that share one attribute set (the renderer gives every run of a
    // block the same one) keep a single copy of it.
    void append(std::u16string_view text, std::shared_ptr<const TextAttributes> attributes);
    void append(std::u16string_view text, const TextAttributes& attributes);
    void append(const AttributedText& other);

    // The attributes of the unit at `index` (< length()).
    const TextAttributes& attributesAt(std::size_t index) const;
    // The runs over [begin, end), clipped to it; adjacent runs differ.
    std::vector<Run> runs(std::size_t begin, std::size_t end) const;
    std::vector<Run> runs() const { return runs(0, length()); }

    // Merges `attributes` into every run over [begin, end).
    void addAttributes(std::size_t begin, std::size_t end, const TextAttributes& attributes);
    // Replaces the units [begin, end) with `replacement`.
    void replace(std::size_t begin, std::size_t end, const AttributedText& replacement);
    AttributedText substring(std::size_t begin, std::size_t end) const;

    // Same units with the same attributes at each.
    bool operator==(const AttributedText& other) const;

  private:
    struct Span {
        std::size_t start = 0;
        std::shared_ptr<const TextAttributes> attributes;
    };
    std::size_t spanIndexAt(std::size_t index) const;
    std::size_t spanEnd(std::size_t i) const;
    void appendSpan(std::size_t length, std::shared_ptr<const TextAttributes> attributes);

    std::u16string text_;
    std::vector<Span> spans_;  // by start; the first at 0; no empty span
};

}  // namespace OrvoUI::Model
