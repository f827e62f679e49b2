/*
 * Turns Markdown into a flat node list and a list of enter and exit steps, using cmark-gfm as the
 * parser. The raw lines are scanned for excessive nesting first; then the text is fed to a parser
 * with the table and strikethrough extensions attached, and cmark's iterator walks the finished
 * document. An enter event adds a node and a step, and an exit event adds a step naming the node
 * entered earlier. The mapping of node kinds and the list of leaf kinds must agree with the
 * iterator, because they decide which nodes wait for an exit.
 */
#include "OrvoUI/Model/Markdown/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <string_view>

namespace OrvoUI::Model::markdown {
namespace {

// These deleters give each cmark object back through its own free function, so the early returns
// in parse release whatever was made up to then.
struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct IterDeleter {
    void operator()(cmark_iter* i) const { cmark_iter_free(i); }
};

// A pointer stays null when the library knows no extension of that name; parse then returns
// nothing.
struct Extensions {
    cmark_syntax_extension* table = nullptr;
    cmark_syntax_extension* strikethrough = nullptr;
};

// The extension registry is global in the library; it is filled once.
const Extensions& extensions() {
    // A function-local static is initialised once even if several threads arrive together, so
    // registration and lookup do not race.
    static const Extensions found = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return Extensions{cmark_find_syntax_extension("table"),
                          cmark_find_syntax_extension("strikethrough")};
    }();
    return found;
}

// A std::string must not be built from a null pointer, so an absent string becomes an empty one.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

NodeKind kindOf(cmark_node* node, const Extensions& ext) {
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
        case CMARK_NODE_DOCUMENT:
            return NodeKind::document;
        case CMARK_NODE_BLOCK_QUOTE:
            return NodeKind::blockQuote;
        case CMARK_NODE_LIST:
            return NodeKind::list;
        case CMARK_NODE_ITEM:
            return NodeKind::item;
        case CMARK_NODE_CODE_BLOCK:
            return NodeKind::codeBlock;
        case CMARK_NODE_HTML_BLOCK:
            return NodeKind::htmlBlock;
        case CMARK_NODE_PARAGRAPH:
            return NodeKind::paragraph;
        case CMARK_NODE_HEADING:
            return NodeKind::heading;
        case CMARK_NODE_THEMATIC_BREAK:
            return NodeKind::thematicBreak;
        case CMARK_NODE_TEXT:
            return NodeKind::text;
        case CMARK_NODE_SOFTBREAK:
            return NodeKind::softBreak;
        case CMARK_NODE_LINEBREAK:
            return NodeKind::lineBreak;
        case CMARK_NODE_CODE:
            return NodeKind::code;
        case CMARK_NODE_HTML_INLINE:
            return NodeKind::htmlInline;
        case CMARK_NODE_EMPH:
            return NodeKind::emphasis;
        case CMARK_NODE_STRONG:
            return NodeKind::strong;
        case CMARK_NODE_LINK:
            return NodeKind::link;
        case CMARK_NODE_IMAGE:
            return NodeKind::image;
        default:
            break;
    }
    // Extension node types are numbered when the extensions register and
    // are not exported, so they are told apart by the extension's names.
    if (cmark_node_get_syntax_extension(node) != ext.table &&
        cmark_node_get_syntax_extension(node) != ext.strikethrough)
        return NodeKind::other;
    const std::string_view name = cmark_node_get_type_string(node);
    if (name == "table") return NodeKind::table;
    // Both row types share one kind; parse records the difference in headerRow.
    if (name == "table_header" || name == "table_row") return NodeKind::tableRow;
    if (name == "table_cell") return NodeKind::tableCell;
    if (name == "strikethrough") return NodeKind::strikethrough;
    return NodeKind::other;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// An upper bound of the containers a line opens or continues: its quote
// marks, its list markers and half its indent, counted over the leading run
// of those.
int lineNesting(std::string_view line) {
    // The result may exceed the real depth but serves as a limit. For "> > - a" the three markers
    // give 3 and the two blanks after the quote marks give 2 / 2 = 1, so the result is 4.
    int nesting = 0;
    int columns = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (isBlank(c)) {
            ++columns;
            ++i;
        } else if (c == '>') {
            ++nesting;
            ++i;
        } else if ((c == '-' || c == '+' || c == '*') && i + 1 < line.size() &&
                   isBlank(line[i + 1])) {
            // The blank after the marker is consumed with it and does not count as indent.
            ++nesting;
            i += 2;
        } else if (c >= '0' && c <= '9') {
            // CommonMark list numbers have at most nine digits. With a tenth digit, line[j] is no
            // delimiter and the scan ends; "12. x" counts one container and continues at "x".
            std::size_t j = i;
            while (j < line.size() && j - i < 9 && line[j] >= '0' && line[j] <= '9') ++j;
            if (j + 1 < line.size() && (line[j] == '.' || line[j] == ')') && isBlank(line[j + 1])) {
                ++nesting;
                i = j + 2;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    return nesting + columns / 2;
}

bool nestsTooDeeply(std::string_view markdown) {
    std::size_t start = 0;
    // After the last line, start becomes size + 1 and ends the loop. A CRLF pair only yields an
    // extra empty line, whose nesting is 0.
    while (start <= markdown.size()) {
        std::size_t end = markdown.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = markdown.size();
        if (lineNesting(markdown.substr(start, end - start)) > maximumNesting) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Parse keeps these kinds off its stack of open nodes. If a kind listed here did get an exit event
// from cmark, that exit would not match the stack and parse would return nothing.
bool isLeaf(NodeKind kind) {
    switch (kind) {
        case NodeKind::codeBlock:
        case NodeKind::htmlBlock:
        case NodeKind::thematicBreak:
        case NodeKind::text:
        case NodeKind::softBreak:
        case NodeKind::lineBreak:
        case NodeKind::code:
        case NodeKind::htmlInline:
            return true;
        default:
            return false;
    }
}

std::optional<Tree> parse(std::string_view markdown) {
    if (nestsTooDeeply(markdown)) return std::nullopt;
    const Extensions& ext = extensions();
    if (!ext.table || !ext.strikethrough) return std::nullopt;
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_SOURCEPOS));
    if (!parser) return std::nullopt;
    // The extensions must be attached before the text is fed, since blocks such as tables are
    // recognised while feeding.
    if (!cmark_parser_attach_syntax_extension(parser.get(), ext.table) ||
        !cmark_parser_attach_syntax_extension(parser.get(), ext.strikethrough))
        return std::nullopt;
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document) return std::nullopt;
    // Declared after the document so that it is destroyed first, as the iterator refers to the
    // document's nodes.
    std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
    if (!iter) return std::nullopt;

    // A document with one paragraph holding the text "hi" gives nodes 0, 1 and 2 and the steps
    // enter 0, enter 1, enter 2, exit 1, exit 0; the text is a leaf and has no exit.
    Tree tree;
    // The index of each open node, so that its exit step names it.
    struct Open {
        cmark_node* node;
        std::uint32_t index;
    };
    std::vector<Open> open;
    for (cmark_event_type event = cmark_iter_next(iter.get()); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iter.get())) {
        cmark_node* n = cmark_iter_get_node(iter.get());
        const NodeKind kind = kindOf(n, ext);
        if (event == CMARK_EVENT_EXIT) {
            // Nodes close in the reverse order of opening, so the innermost open node must be the
            // one that ends. Otherwise the whole tree is dropped rather than returned with
            // unbalanced steps.
            if (open.empty() || open.back().node != n) return std::nullopt;
            tree.steps.push_back({true, open.back().index});
            open.pop_back();
            continue;
        }
        Node node;
        node.kind = kind;
        node.position = {cmark_node_get_start_line(n), cmark_node_get_start_column(n),
                         cmark_node_get_end_line(n), cmark_node_get_end_column(n)};
        switch (kind) {
            case NodeKind::text:
            case NodeKind::code:
            case NodeKind::htmlInline:
            case NodeKind::htmlBlock:
            case NodeKind::codeBlock:
                node.literal = text(cmark_node_get_literal(n));
                break;
            default:
                break;
        }
        if (kind == NodeKind::codeBlock) {
            // The call needs these three outputs, but only its return value is used: an indented
            // code block is not fenced and keeps an empty info string.
            int length = 0;
            int offset = 0;
            char fenceCharacter = 0;
            if (cmark_node_get_fenced(n, &length, &offset, &fenceCharacter))
                node.info = text(cmark_node_get_fence_info(n));
        }
        if (kind == NodeKind::heading) node.headingLevel = cmark_node_get_heading_level(n);
        if (kind == NodeKind::list) {
            node.ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
            node.listStart = cmark_node_get_list_start(n);
        }
        if (kind == NodeKind::link || kind == NodeKind::image)
            node.url = text(cmark_node_get_url(n));
        if (kind == NodeKind::tableRow)
            node.headerRow = cmark_gfm_extensions_get_table_row_is_header(n) != 0 ||
                             std::string_view(cmark_node_get_type_string(n)) == "table_header";
        // Taken before the node is appended, so it equals the node's position in the list, and
        // both its steps can refer to it.
        const auto index = static_cast<std::uint32_t>(tree.nodes.size());
        tree.nodes.push_back(std::move(node));
        tree.steps.push_back({false, index});
        // cmark gives an exit event to every node that may hold children,
        // empty ones included.
        if (!isLeaf(kind)) open.push_back({n, index});
    }
    return tree;
}

}  // namespace OrvoUI::Model::markdown
