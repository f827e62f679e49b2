/*
 * Renders Markdown to attributed text and records, for each UTF-16 unit of it, where its source
 * starts and ends, so that a selection in the rendered text can be turned back into Markdown. The
 * parser's tree is walked step by step: inline text with equal marks gathers in a pending piece, a
 * flush hands it to put, which adds block separators and list markers, and appendText writes the
 * text and its offsets. The text and both offset lists must grow together, one entry per unit,
 * because sourceSelection indexes the lists with positions in the text.
 */
#include "OrvoUI/Model/SummaryRichText.h"

#include "OrvoUI/Model/Markdown/MarkdownTree.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace OrvoUI::Model::SummaryRichText {
namespace {

using markdown::Node;
using markdown::NodeKind;

// How far the character walk looks ahead for a character of a run's text:
// far enough to pass the syntax between merged pieces (marks, a link's
// address), short enough that text it cannot find costs linear time.
constexpr std::size_t walkWindow = 2048;
// Counts the "&" and the ";". It bounds the search for the semicolon and so also the length of
// what is parsed as an entity.
constexpr std::size_t longestEntity = 40;

// Built once and shared by the separators and by the plain fallback text.
const std::shared_ptr<const TextAttributes>& separatorAttributes() {
    static const auto separator =
        std::make_shared<const TextAttributes>(attributes("body", "", false, false, false));
    return separator;
}

// Widens byte by byte, which is right for ASCII only; other text has to go through
// utf16::fromUtf8.
std::u16string u16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The paragraph a run belongs to, as the run's attributes need it.
struct Block {
    // The block's node index in the tree. put compares it with the last one written to tell where
    // a new block begins.
    std::uint32_t identity = 0;
    std::string name = "body";
    std::string prefix;
    std::string language;
    bool headerRow = false;
    bool inItem = false;
    bool ordered = false;
    int ordinal = 0;
};

// The marks a piece of inline text carries.
struct Marks {
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;
    std::string link;  // empty when none is kept
    bool operator==(const Marks&) const = default;
};

// One open block container. The stack of them, outermost first, is what blockFor reads to work out
// a block's prefix, list marker and header flag.
struct Container {
    NodeKind kind = NodeKind::other;
    bool ordered = false;    // list
    int next = 1;            // list: the ordinal of its next item
    int ordinal = 0;         // item
    int markerWidth = 0;     // item: the width of its written marker
    bool headerRow = false;  // table row
};

// Made for a single run, which moves the results out of the members. It keeps a view of the
// Markdown, so the caller's text has to outlive it.
class Renderer {
  public:
    explicit Renderer(std::string_view markdown) : markdown_(markdown), index_(markdown) {
        // Holds the byte offset at which each line begins, the first at 0. For "a\r\nb" the table
        // is 0 and 3: the "\r" is passed over because a "\n" follows.
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < markdown.size(); ++i) {
            // Lines end where the parser ends them: "\n", "\r\n" or "\r".
            if (markdown[i] == '\n' ||
                (markdown[i] == '\r' && (i + 1 >= markdown.size() || markdown[i + 1] != '\n')))
                lineStarts_.push_back(i + 1);
        }
    }

    Snapshot run() {
        Snapshot snapshot;
        snapshot.markdown = std::string(markdown_);
        if (const std::optional<markdown::Tree> tree = markdown::parse(markdown_)) {
            walk(*tree);
        } else {
            out_ = {};
            starts_.clear();
            ends_.clear();
            // Without a tree the Markdown itself is shown as plain body text. It is appended
            // without a source, so its units get the offsets 0 to 0 and a selection in it gives no
            // source text.
            appendText(index_.text, separatorAttributes(), std::nullopt);
        }
        snapshot.attributed = std::move(out_);
        snapshot.starts = std::move(starts_);
        snapshot.ends = std::move(ends_);
        return snapshot;
    }

  private:
    using Range16 = std::optional<std::pair<std::size_t, std::size_t>>;
    using ByteRange = std::optional<std::pair<std::size_t, std::size_t>>;

    // The bytes a source position covers, by the line-start table.
    ByteRange byteRange(const markdown::SourcePosition& p) const {
        // Lines and columns count from 1, so a 0 means there is no position to look up, and the
        // subtractions below would wrap.
        if (p.startLine < 1 || p.endLine < 1) return std::nullopt;
        if (static_cast<std::size_t>(p.startLine) > lineStarts_.size() ||
            static_cast<std::size_t>(p.endLine) > lineStarts_.size())
            return std::nullopt;
        const std::size_t size = markdown_.size();
        const std::size_t start =
            std::min(size, lineStarts_[static_cast<std::size_t>(p.startLine) - 1] +
                               static_cast<std::size_t>(std::max(p.startColumn - 1, 0)));
        // The end column is inclusive, so adding it to the line's start gives the exclusive end.
        // Columns 5 to 6 of the first line become the bytes 4 to 6.
        const std::int64_t rawEnd =
            static_cast<std::int64_t>(lineStarts_[static_cast<std::size_t>(p.endLine) - 1]) +
            p.endColumn;
        // The end is compared as a signed number before the cast, so a reversed position gives no
        // range instead of a negative length.
        if (rawEnd < static_cast<std::int64_t>(start)) return std::nullopt;
        return std::make_pair(start, std::min(size, static_cast<std::size_t>(rawEnd)));
    }

    Range16 units(const ByteRange& bytes) const {
        if (!bytes) return std::nullopt;
        // Either offset may equal the text's size, as byteRange clamps to it, so the table is read
        // one place past the last byte as well.
        return std::make_pair(static_cast<std::size_t>(index_.unitOfByte[bytes->first]),
                              static_cast<std::size_t>(index_.unitOfByte[bytes->second]));
    }

    Block blockFor(std::uint32_t identity, std::string name) const {
        Block b;
        b.identity = identity;
        b.name = std::move(name);
        int quotes = 0;
        const Container* innermostItem = nullptr;
        const Container* innermostList = nullptr;
        int indent = 0;
        for (const Container& c : containers_) {
            if (c.kind == NodeKind::blockQuote) ++quotes;
            if (c.kind == NodeKind::list) innermostList = &c;
            if (c.kind == NodeKind::item) {
                // Only the items around the innermost one add to the indent. A bullet inside item
                // "1." gets three spaces, the width of "1. ", and so the prefix "   - ".
                if (innermostItem) indent += innermostItem->markerWidth;
                innermostItem = &c;
            }
            if (c.kind == NodeKind::tableRow) b.headerRow = c.headerRow;
        }
        // Quote marks come before the item's indent and marker, in whatever order the containers
        // are nested.
        for (int i = 0; i < quotes; ++i) b.prefix += "> ";
        if (innermostItem) {
            b.inItem = true;
            b.ordered = innermostList && innermostList->ordered;
            b.ordinal = innermostItem->ordinal;
            b.prefix.append(static_cast<std::size_t>(indent), ' ');
            b.prefix += b.ordered ? std::to_string(b.ordinal) + ". " : "- ";
        }
        return b;
    }

    std::shared_ptr<const TextAttributes> attributesFor(const Marks& marks, bool marker) {
        // A block has few distinct combinations of marks, so a linear search is enough. The key
        // leaves out the block's own values, which is why enterBlock has to empty the cache.
        for (const auto& [key, isMarker, value] : cache_)
            if (isMarker == marker && key == marks) return value;
        TextAttributes a =
            attributes(block_.name, block_.prefix, marks.strong, marks.emphasis, marks.code);
        a.language = block_.language;
        a.tableHeader = block_.headerRow;
        if (marks.strikethrough) a.strikethrough = 1;
        if (!marks.link.empty()) {
            // A link's colour replaces the text colour that attributes has set.
            a.link = marks.link;
            a.foreground = std::string(SummaryColor::link);
        }
        if (marker) a.marker = true;
        auto value = std::make_shared<const TextAttributes>(std::move(a));
        cache_.emplace_back(marks, marker, value);
        return value;
    }

    void enterBlock(std::uint32_t identity, std::string name) {
        // The pending text takes its attributes from block_ when it is put, so it has to go out
        // before block_ is replaced.
        flush();
        block_ = blockFor(identity, std::move(name));
        cache_.clear();
    }

    Marks currentMarks(bool code) const {
        Marks m;
        // The marks are counted, not flagged, so that leaving an inner emphasis does not end an
        // outer one.
        m.strong = strong_ > 0;
        m.emphasis = emphasis_ > 0;
        m.strikethrough = strikethrough_ > 0;
        m.code = code;
        // The innermost entry decides. It is empty for an image or a refused target, so such text
        // carries no link even inside another link.
        if (!links_.empty()) m.link = links_.back();
        return m;
    }

    // Appends a piece of a block: the block separator and marker first when
    // it is the first piece of its block.
    void put(std::u16string_view text, const Marks& marks, const Range16& source) {
        // An empty piece returns before the separator and the marker, so a block that never gets
        // text leaves no trace in the output.
        if (text.empty()) return;
        const auto attrs = attributesFor(marks, false);
        // The flag is needed beside the identity because lastIdentity_ starts at 0, which is a
        // possible node index.
        if (!emittedAny_ || block_.identity != lastIdentity_) {
            // The separator goes before the next block and not after each one, so the text does
            // not end in an added newline.
            if (emittedAny_) appendText(u"\n", separatorAttributes(), std::nullopt);
            if (block_.inItem) {
                // The marker is generated and so has no source of its own; it gets the offset
                // where the previous text ended.
                const std::u16string marker =
                    block_.ordered ? u16(std::to_string(block_.ordinal) + ". ") : u"\u2022 ";
                appendText(marker, attributesFor(marks, true), std::nullopt);
            }
            emittedAny_ = true;
            lastIdentity_ = block_.identity;
        }
        appendText(text, attrs, source);
    }

    void flush() {
        if (!pending_) return;
        Range16 source = units(pending_->bytes);
        // Inside a table cell the range is stretched to the cell's end, so that appendText also
        // searches the rest of the cell for the text.
        if (source && cellEnd_ && cellEnd_->second > source->second)
            source->second = units(cellEnd_)->second;
        put(pending_->text, pending_->marks, source);
        pending_.reset();
    }

    void addInline(const Node& node, bool code) {
        const Marks marks = currentMarks(code);
        const ByteRange bytes = byteRange(node.position);
        // Neighbouring pieces with equal marks become one run, and its byte range grows over any
        // syntax between them. In "a ![b](x) c" the image's text has no link, so all three pieces
        // merge to "a b c" with the whole source as range.
        if (pending_ && pending_->marks == marks) {
            pending_->text += utf16::fromUtf8(node.literal);
            if (bytes) {
                if (pending_->bytes)
                    pending_->bytes->second = std::max(pending_->bytes->second, bytes->second);
                else
                    pending_->bytes = bytes;
            }
            return;
        }
        flush();
        pending_ = Pending{utf16::fromUtf8(node.literal), marks, bytes};
    }

    void walk(const markdown::Tree& tree) {
        for (const markdown::Step& step : tree.steps) {
            const Node& node = tree.nodes[step.node];
            if (step.exit) {
                leave(node);
            } else {
                enter(node, step.node);
            }
        }
        // Writes text that no closing step has flushed.
        flush();
    }

    void enter(const Node& node, std::uint32_t id) {
        switch (node.kind) {
            case NodeKind::blockQuote:
                flush();
                containers_.push_back({NodeKind::blockQuote});
                break;
            case NodeKind::list:
                flush();
                // The list keeps the ordinal its next item will take, beginning with the number
                // written in the source.
                containers_.push_back({NodeKind::list, node.ordered, node.listStart});
                break;
            case NodeKind::item: {
                flush();
                Container item{NodeKind::item};
                // The nearest open list numbers the item. This must be finished before push_back,
                // which may move the containers the iterator points into.
                for (auto c = containers_.rbegin(); c != containers_.rend(); ++c) {
                    if (c->kind != NodeKind::list) continue;
                    item.ordinal = c->next++;
                    // Counts the marker with its space: "10. " is two digits and 2, so 4, and "- "
                    // is 2.
                    item.markerWidth =
                        c->ordered ? static_cast<int>(std::to_string(item.ordinal).size()) + 2 : 2;
                    break;
                }
                containers_.push_back(item);
                break;
            }
            case NodeKind::paragraph:
                // A paragraph in a table cell is the row's.
                if (!inRow_) enterBlock(id, "body");
                break;
            case NodeKind::heading:
                enterBlock(id, "h" + std::to_string(node.headingLevel));
                break;
            case NodeKind::codeBlock: {
                enterBlock(id, "code");
                // The language is the info string up to the first space or tab, or all of it
                // without one. It is set after enterBlock, which replaces block_, and before put,
                // which reads it.
                block_.language = node.info.substr(0, node.info.find_first_of(" \t"));
                std::u16string text = utf16::fromUtf8(node.literal);
                // Drops the newline that ends the last code line; otherwise the separator would
                // leave an empty line before the next block.
                if (!text.empty() && text.back() == u'\n') text.pop_back();
                put(text, Marks{}, codeSource(node));
                break;
            }
            case NodeKind::htmlBlock: {
                enterBlock(id, "body");
                std::u16string text = utf16::fromUtf8(node.literal);
                if (!text.empty() && text.back() == u'\n') text.pop_back();
                put(text, Marks{}, units(byteRange(node.position)));
                break;
            }
            case NodeKind::thematicBreak:
                enterBlock(id, "rule");
                put(u"\u2014\u2014\u2014", Marks{}, units(byteRange(node.position)));
                break;
            case NodeKind::tableRow: {
                flush();
                Container row{NodeKind::tableRow};
                row.headerRow = node.headerRow;
                // The row goes on the stack before enterBlock, because blockFor takes the header
                // flag from there. A row is one block, so its cells end up in one paragraph.
                containers_.push_back(row);
                enterBlock(id, "table");
                inRow_ = true;
                column_ = 0;
                break;
            }
            case NodeKind::tableCell:
                flush();
                // Every cell after the first is parted by a tab, empty ones too,
                // so that cells keep their columns.
                if (column_ > 0) put(u"\t", Marks{}, std::nullopt);
                ++column_;
                // Kept until the cell is left, for flush to read.
                cellEnd_ = byteRange(node.position);
                break;
            case NodeKind::text:
                addInline(node, false);
                break;
            case NodeKind::code:
                addInline(node, true);
                break;
            case NodeKind::softBreak:
                flush();
                // The space stands for a line end in the source and has no range; it takes the
                // offset where the text before it ended.
                put(u" ", currentMarks(false), std::nullopt);
                break;
            case NodeKind::lineBreak:
                flush();
                // U+2028 breaks the line without ending the paragraph, which "\n" would do, as
                // that is what parts the blocks.
                put(u"\u2028", currentMarks(false), std::nullopt);
                break;
            case NodeKind::htmlInline:
                flush();
                put(utf16::fromUtf8(node.literal), currentMarks(false),
                    units(byteRange(node.position)));
                break;
            case NodeKind::emphasis:
                // No flush is needed here: the next piece has other marks, and addInline then
                // writes out the pending one.
                ++emphasis_;
                break;
            case NodeKind::strong:
                ++strong_;
                break;
            case NodeKind::strikethrough:
                ++strikethrough_;
                break;
            case NodeKind::link:
                // A refused target still pushes an entry, an empty one, so that leaving the link
                // pops its own entry and not that of a link around it.
                links_.push_back(SummaryDocument::isAllowedLinkTarget(node.url) ? node.url
                                                                                : std::string());
                break;
            case NodeKind::image:
                // An image shows its description as plain text.
                links_.emplace_back();
                break;
            default:
                break;
        }
    }

    void leave(const Node& node) {
        switch (node.kind) {
            case NodeKind::blockQuote:
            case NodeKind::list:
            case NodeKind::item:
                // A paragraph that follows the container must not find text of this one still
                // pending.
                flush();
                if (!containers_.empty()) containers_.pop_back();
                break;
            case NodeKind::tableRow:
                flush();
                if (!containers_.empty()) containers_.pop_back();
                inRow_ = false;
                break;
            case NodeKind::tableCell:
                // flush reads cellEnd_, so the reset has to come after it.
                flush();
                cellEnd_.reset();
                break;
            case NodeKind::paragraph:
            case NodeKind::heading:
                flush();
                break;
            case NodeKind::emphasis:
                --emphasis_;
                break;
            case NodeKind::strong:
                --strong_;
                break;
            case NodeKind::strikethrough:
                --strikethrough_;
                break;
            case NodeKind::link:
            case NodeKind::image:
                if (!links_.empty()) links_.pop_back();
                break;
            default:
                break;
        }
    }

    // A fenced block's source without its fence lines.
    Range16 codeSource(const Node& node) const {
        Range16 range = units(byteRange(node.position));
        if (!range) return range;
        const std::u16string_view inside =
            std::u16string_view(index_.text).substr(range->first, range->second - range->first);
        // An indented block has no fence lines to cut off and keeps its range.
        if (!(inside.starts_with(u"```") || inside.starts_with(u"~~~"))) return range;
        const std::size_t first = inside.find(u'\n');
        const std::size_t last = inside.rfind(u'\n');
        if (first == std::u16string_view::npos || first >= last) return range;
        // From "```\nab\n```" the newlines are found at 3 and 6, which gives 4 to 6, just "ab".
        return std::make_pair(range->first + first + 1, range->first + last);
    }

    // Text without a source is placed here, with start and end equal, so it adds nothing to a
    // selection and keeps the offsets in order.
    std::size_t lastEnd() const { return ends_.empty() ? 0 : ends_.back(); }

    // The character an entity stands for, as the parser reads it; empty when
    // it reads as anything else.
    const std::u16string& entity(std::u16string_view source) {
        const std::u16string key(source);
        // Parsing for each "&" would be slow in a text that repeats an entity, so every answer is
        // kept, the empty ones too.
        if (auto found = entities_.find(key); found != entities_.end()) return found->second;
        std::u16string value;
        if (const auto tree = markdown::parse(utf16::toUtf8(source))) {
            int texts = 0;
            for (const Node& n : tree->nodes) {
                if (n.kind == NodeKind::text) {
                    ++texts;
                    value = utf16::fromUtf8(n.literal);
                } else if (n.kind != NodeKind::document && n.kind != NodeKind::paragraph) {
                    // Any node besides the text, the paragraph and the document pushes the count
                    // past 1, so the value is cleared below.
                    texts = 2;
                }
            }
            if (texts != 1) value.clear();
        }
        return entities_.emplace(key, std::move(value)).first->second;
    }

    void appendText(std::u16string_view text, const std::shared_ptr<const TextAttributes>& attrs,
                    const Range16& source) {
        // Offsets are found in the cheapest way that fits: none given, source equal to the text,
        // the text as one stretch inside the source, and last a walk character by character.
        out_.append(text, attrs);
        const std::u16string_view md = index_.text;
        if (!source) {
            const std::size_t at = lastEnd();
            starts_.insert(starts_.end(), text.size(), at);
            ends_.insert(ends_.end(), text.size(), at);
            return;
        }
        const std::size_t c = source->first;
        const std::size_t l = source->second - source->first;
        const std::u16string_view range = md.substr(c, l);
        if (range == text) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                starts_.push_back(c + i);
                ends_.push_back(c + i + 1);
            }
            return;
        }
        if (const std::size_t found = range.find(text); found != std::u16string_view::npos) {
            const std::size_t p = c + found;
            for (std::size_t i = 0; i < text.size(); ++i) {
                starts_.push_back(p + i);
                ends_.push_back(p + i + 1);
            }
            // An escaped first character takes its backslash along, so that a selection starting
            // there copies valid Markdown.
            if (p > c && md[p - 1] == u'\\' && !text.empty())
                starts_[starts_.size() - text.size()] = p - 1;
            return;
        }
        // o is the next unread place in the source range and i the place in the text. For "a\_b"
        // shown as "a_b", the units get 0 to 1, 1 to 3 and 3 to 4, the middle one including the
        // backslash.
        std::size_t o = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            // A surrogate pair is matched as one character, and both of its units get the same
            // range.
            const std::size_t n = (i + 1 < text.size() && (text[i] & 0xFC00) == 0xD800 &&
                                   (text[i + 1] & 0xFC00) == 0xDC00)
                                      ? 2
                                      : 1;
            const std::u16string_view ch = text.substr(i, n);
            std::size_t match = 0;
            bool matched = false;
            // An entity is tried first, because its letters could be taken for later characters of
            // the text. For "&amp;" the one character shown covers five source units.
            if (o < l && range[o] == u'&') {
                const std::u16string_view ahead = range.substr(o, longestEntity);
                const std::size_t semicolon = ahead.find(u';');
                if (semicolon != std::u16string_view::npos &&
                    entity(ahead.substr(0, semicolon + 1)) == ch) {
                    match = semicolon + 1;
                    matched = true;
                }
            }
            if (!matched) {
                // A character that is not found leaves match at 0 and o where it is: it gets an
                // empty range, and the characters after it can still be found.
                const std::size_t found = range.substr(o, walkWindow).find(ch);
                if (found != std::u16string_view::npos) {
                    o += found;
                    match = n;
                }
            }
            std::size_t start = c + o;
            if (o > 0 && range[o - 1] == u'\\') --start;
            o += match;
            for (std::size_t k = 0; k < n; ++k) {
                starts_.push_back(start);
                ends_.push_back(c + o);
            }
            i += n;
        }
    }

    struct Pending {
        std::u16string text;
        Marks marks;
        ByteRange bytes;
    };

    std::string_view markdown_;
    // Holds the Markdown as UTF-16 and the table from byte offsets to units.
    utf16::Index index_;
    std::vector<std::size_t> lineStarts_;

    AttributedText out_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;

    std::vector<Container> containers_;
    Block block_;
    std::vector<std::tuple<Marks, bool, std::shared_ptr<const TextAttributes>>> cache_;
    std::optional<Pending> pending_;
    bool emittedAny_ = false;
    std::uint32_t lastIdentity_ = 0;
    bool inRow_ = false;
    int column_ = 0;
    ByteRange cellEnd_;
    int strong_ = 0;
    int emphasis_ = 0;
    int strikethrough_ = 0;
    std::vector<std::string> links_;
    std::unordered_map<std::u16string, std::u16string> entities_;
};

// Looks for a marker anywhere in the prefix, since quote marks or spaces may stand before it: "-
// ", or digits followed by ". ", as in "> 10. ".
bool hasListMarker(std::string_view prefix) {
    if (prefix.find("- ") != std::string_view::npos) return true;
    for (std::size_t i = 0; i + 1 < prefix.size(); ++i) {
        if (prefix[i] < '0' || prefix[i] > '9') continue;
        std::size_t j = i;
        while (j < prefix.size() && prefix[j] >= '0' && prefix[j] <= '9') ++j;
        if (j + 1 < prefix.size() && prefix[j] == '.' && prefix[j + 1] == ' ') return true;
        // Continues behind the digits just read, so a long number is not read again from each of
        // its digits.
        i = j;
    }
    return false;
}

}  // namespace

int headingLevel(std::string_view block) {
    if (block.size() < 2 || block.front() != 'h') return 0;
    int level = 0;
    for (char c : block.substr(1)) {
        // The limit on level stops a long row of digits before the multiplication can overflow.
        // "h2" gives 2, while "h7", "h" and "h2x" give 0.
        if (c < '0' || c > '9' || level > 100) return 0;
        level = level * 10 + (c - '0');
    }
    return level >= 1 && level <= 6 ? level : 0;
}

TextAttributes attributes(std::string_view block, std::string_view prefix, bool strong,
                          bool emphasis, bool code) {
    const int level = headingLevel(block);
    const bool heading = level > 0;
    FontDescriptor font;
    // Code has its own font and size even inside a heading; the paragraph spacing below still
    // follows the heading.
    if (code || block == "code") {
        font.family = FontDescriptor::Family::jetBrainsMono;
        font.size = 13;
        font.weight = strong ? FontDescriptor::Weight::bold : FontDescriptor::Weight::regular;
    } else {
        font.size = level == 1 ? 30 : level == 2 ? 22 : heading ? 18 : 16;
        font.weight = strong    ? FontDescriptor::Weight::bold
                      : heading ? FontDescriptor::Weight::semiBold
                                : FontDescriptor::Weight::regular;
    }
    font.italic = emphasis;

    ParagraphValues paragraph;
    paragraph.spacingBefore = heading && level >= 2 ? 12 : 0;
    paragraph.spacingAfter = heading ? 16 : 14;
    if (hasListMarker(prefix)) {
        const std::size_t spaces = std::min(prefix.find_first_not_of(' '), prefix.size());
        // Each leading space adds 6 to the basic 20, so the prefix "   - " gives 38.
        paragraph.headIndent = 20 + 6 * static_cast<double>(spaces);
    }
    if (prefix.starts_with("> ")) {
        // Added to a list's indent, so an item inside a quote keeps both: "> - " gives 36.
        paragraph.headIndent += 16;
        paragraph.firstLineHeadIndent = 16;
    }

    TextAttributes a;
    a.font = font;
    a.foreground = std::string(SummaryColor::text);
    a.paragraph = paragraph;
    a.block = std::string(block);
    a.prefix = std::string(prefix);
    a.strong = strong;
    a.emphasis = emphasis;
    a.code = code;
    return a;
}

Snapshot render(std::string_view markdown) {
    return Renderer(markdown).run();
}

SourceSelection Snapshot::sourceSelection(UTF16Range range) const {
    // A negative location is refused before the casts, which would turn it into a huge number. The
    // sum may equal the size, for a selection up to the end.
    if (range.length <= 0 || range.location < 0 ||
        static_cast<std::uint64_t>(range.location) + static_cast<std::uint64_t>(range.length) >
            starts.size())
        return {};
    // Takes the start of the first unit and the end of the last, so syntax between them comes
    // along and syntax outside does not. In "**ab** c", selecting "ab " gives 2 to 7, which is
    // "ab** ".
    const std::size_t s = starts[static_cast<std::size_t>(range.location)];
    const std::size_t e = ends[static_cast<std::size_t>(range.location + range.length - 1)];
    const std::u16string md = utf16::fromUtf8(markdown);
    if (e < s || e > md.size()) return {};
    return {{static_cast<std::int64_t>(s), static_cast<std::int64_t>(e - s)},
            utf16::toUtf8(std::u16string_view(md).substr(s, e - s))};
}

}  // namespace OrvoUI::Model::SummaryRichText
