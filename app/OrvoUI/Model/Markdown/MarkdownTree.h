#pragma once
// Summary Markdown parsed into a tree: CommonMark with tables and
// strikethrough (no smart punctuation, autolinked bare addresses or task
// lists), every node with its source position. The nodes are stored flat in
// document order and walked through enter and exit steps, so that no
// recursion follows the nesting of hostile input. Plain values, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::markdown {

enum class NodeKind {
    document,
    blockQuote,
    list,
    item,
    codeBlock,
    htmlBlock,
    paragraph,
    heading,
    thematicBreak,
    table,
    tableRow,
    tableCell,
    text,
    softBreak,
    lineBreak,
    code,
    htmlInline,
    emphasis,
    strong,
    strikethrough,
    link,
    image,
    other,
};

// Lines and columns count from 1, columns in UTF-8 bytes, the end column
// inclusive; 0 where the parser gives none (line breaks).
struct SourcePosition {
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;
};

struct Node {
    NodeKind kind = NodeKind::other;
    SourcePosition position;
    std::string literal;  // text, code, raw HTML and code block contents
    std::string info;     // a fenced code block's info string
    std::string url;      // a link's or image's destination
    int headingLevel = 0;
    bool ordered = false;    // list
    int listStart = 1;       // ordered list
    bool headerRow = false;  // table row
};

struct Step {
    bool exit = false;  // leaves get an enter step only
    std::uint32_t node = 0;
};

struct Tree {
    std::vector<Node> nodes;
    std::vector<Step> steps;
};

// How deeply quotes and list items may nest. The parser takes time in the
// product of the nesting and the number of inline pieces, so text nested
// deeper (which no summary is) is not parsed at all.
inline constexpr int maximumNesting = 100;

// Nothing when the parser fails (it reports no other errors) or a line opens
// more than `maximumNesting` quotes and list items.
std::optional<Tree> parse(std::string_view markdown);

// Whether a node holds no children and so has no exit step.
bool isLeaf(NodeKind kind);

}  // namespace OrvoUI::Model::markdown
