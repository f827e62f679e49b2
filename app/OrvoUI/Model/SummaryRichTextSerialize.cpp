// Styled text back to the normal form of summary Markdown, and the
// replacement of a selected passage built on it.

#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace OrvoUI::Model::SummaryRichText {
namespace {

// Written with a backslash in text that is not code. Beyond what could start
// markup, "~" (strikethrough, fences) and "&" (entities) would otherwise turn
// the text into something else once read back.
constexpr std::u16string_view escaped = u"\\*_[]`<>|#+!~&";

bool isSpaceUnit(char16_t c) {
    return (c & 0xF800) != 0xD800 && u_isUWhiteSpace(c);
}

bool isDigitUnit(char16_t c) {
    return (c & 0xF800) != 0xD800 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

// The quote marks at the start of a prefix, and where its list part begins.
std::size_t quoteCount(std::u16string_view prefix) {
    std::size_t n = 0;
    while (prefix.substr(2 * n).starts_with(u"> ")) ++n;
    return n;
}

// The list part of a prefix: the indent and whether its marker is ordered,
// with the ordinal; nothing when the prefix has no list marker.
struct ListPart {
    std::size_t indent = 0;
    bool ordered = false;
    std::u16string ordinal;
};

std::optional<ListPart> listPart(std::u16string_view prefix) {
    std::u16string_view rest = prefix.substr(2 * quoteCount(prefix));
    ListPart part;
    while (part.indent < rest.size() && rest[part.indent] == u' ') ++part.indent;
    rest.remove_prefix(part.indent);
    if (rest == u"- ") return part;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9') ++digits;
    if (digits == 0 || rest.substr(digits) != u". ") return std::nullopt;
    part.ordered = true;
    part.ordinal = std::u16string(rest.substr(0, digits));
    return part;
}

// The prefix of the lines that continue a list item's block: its marker
// becomes blanks of the same width, its quotes stay.
std::u16string continuation(std::u16string_view prefix) {
    const std::size_t quotes = quoteCount(prefix);
    std::u16string out(prefix.substr(0, 2 * quotes));
    out.append(prefix.size() - 2 * quotes, u' ');
    return out;
}

// A line of only the quote marks, which parts two quoted paragraphs.
std::u16string quoteLine(std::size_t quotes) {
    std::u16string out;
    for (std::size_t i = 0; i < quotes; ++i) out += i == 0 ? u">" : u" >";
    return out;
}

// Whether a numbered item could not begin its list right after the previous
// line: CommonMark lets only a list that starts at 1 interrupt a paragraph,
// so an item numbered otherwise needs a blank line unless it continues the
// ordered list of the previous line's item (or of one it is nested in).
bool needsBlankBeforeItem(std::u16string_view prefix, std::u16string_view previous) {
    const std::optional<ListPart> part = listPart(prefix);
    if (!part || !part->ordered || part->ordinal == u"1") return false;
    if (quoteCount(prefix) != quoteCount(previous)) return true;
    const std::optional<ListPart> before = listPart(previous);
    if (!before) return true;
    if (before->indent > part->indent) return false;
    return !(before->indent == part->indent && before->ordered);
}

// Characters of a link's address that would end it or change it when read
// back.
std::u16string linkAddress(std::u16string_view url) {
    static constexpr std::u16string_view percentEncoded = u" ()<>\\";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::u16string out;
    for (char16_t c : url) {
        if (percentEncoded.find(c) == std::u16string_view::npos) {
            out.push_back(c);
            continue;
        }
        out += u'%';
        out += static_cast<char16_t>(hex[c >> 4]);
        out += static_cast<char16_t>(hex[c & 0xF]);
    }
    return out;
}

class Serializer {
  public:
    explicit Serializer(const AttributedText& text) : in_(text), t_(text.string()) {
        starts_.assign(t_.size(), 0);
        ends_.assign(t_.size(), 0);
        std::size_t longest = 0;
        std::size_t run = 0;
        for (char16_t c : t_) {
            run = c == u'`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        fence_.assign(longest <= 2 ? 3 : longest + 1, u'`');
    }

    Snapshot run() {
        std::size_t pos = 0;
        bool first = true;
        while (pos < t_.size()) {
            const std::size_t newline = t_.find(u'\n', pos);
            const std::size_t end = newline == std::u16string::npos ? t_.size() : newline;
            line(pos, end, first);
            first = false;
            if (end < t_.size()) zeroWidth(end);
            pos = newline == std::u16string::npos ? t_.size() : newline + 1;
        }
        if (codeOpen_) write(u"\n" + codeContinuation_ + fence_);
        Snapshot snapshot;
        snapshot.markdown = utf16::toUtf8(md_);
        snapshot.attributed = in_;
        snapshot.starts = std::move(starts_);
        snapshot.ends = std::move(ends_);
        return snapshot;
    }

  private:
    void write(std::u16string_view s) { md_.append(s); }
    void zeroWidth(std::size_t unit) { starts_[unit] = ends_[unit] = md_.size(); }

    void line(std::size_t begin, std::size_t end, bool first) {
        const TextAttributes& a = in_.attributesAt(begin);
        const std::string block = a.block.value_or("body");
        const std::u16string prefix = utf16::fromUtf8(a.prefix.value_or(""));
        const int level = headingLevel(block);
        const bool heading = level > 0;
        const bool code = block == "code";
        const bool table = block == "table";

        // A code line that begins another block (an item's, or one at other
        // quotes or indent) closes the open one instead of joining it.
        if (codeOpen_ && code &&
            (a.marker.value_or(false) || continuation(prefix) != codeContinuation_)) {
            write(u"\n" + codeContinuation_ + fence_);
            codeOpen_ = false;
        }
        if (codeOpen_ && !code) {
            write(u"\n" + codeContinuation_ + fence_ + u"\n\n");
            codeOpen_ = false;
        } else if (!first) {
            if (code && codeOpen_) {
                write(u"\n");
            } else if (table && previousBlock_ == "table") {
                write(u"\n");
            } else if (!prefix.empty() && !previousPrefix_.empty()) {
                const std::size_t quotes = quoteCount(prefix);
                if (block == "body" && !listPart(prefix) && quotes > 0 &&
                    quoteCount(previousPrefix_) >= quotes &&
                    (previousBlock_ == "body" || previousBlock_ == "table")) {
                    // Inside quotes the previous line already has, this line
                    // would continue its paragraph (or item) without a line
                    // of quote marks between them.
                    write(u"\n" + quoteLine(quotes) + u"\n");
                } else if (needsBlankBeforeItem(prefix, previousPrefix_)) {
                    write(u"\n\n");
                } else {
                    write(u"\n");
                }
            } else {
                write(u"\n\n");
            }
        }

        if (code) {
            if (!codeOpen_) {
                // A block inside a list item keeps the item's indent, and opens
                // on the item's marker line when it begins the item.
                codeContinuation_ = continuation(prefix);
                const bool opensItem = a.marker.value_or(false);
                write(opensItem ? prefix : codeContinuation_);
                write(fence_);
                if (a.language && a.language->find_first_of("`\r\n") == std::string::npos)
                    write(utf16::fromUtf8(*a.language));
                write(u"\n");
                codeOpen_ = true;
            }
            write(codeContinuation_);
        } else if (heading) {
            write(prefix);
            write(std::u16string(static_cast<std::size_t>(level), u'#') + u" ");
        } else if (table) {
            write(u"| ");
        } else if (block == "rule") {
            write(u"---");
        } else {
            write(prefix);
        }

        if (block != "rule") {
            if (block == "body") findLineStarts(begin, end);
            content(begin, end, code, table);
            blanks_.clear();
            escapes_.clear();
        }

        if (table) {
            write(u" |");
            if (a.tableHeader.value_or(false)) {
                const auto cells = static_cast<std::size_t>(std::count(
                                       t_.begin() + static_cast<std::ptrdiff_t>(begin),
                                       t_.begin() + static_cast<std::ptrdiff_t>(end), u'\t')) +
                                   1;
                write(u"\n| ");
                for (std::size_t i = 0; i < cells; ++i) write(i == 0 ? u"---" : u" | ---");
                write(u" |");
            }
        }
        previousPrefix_ = prefix;
        previousBlock_ = block;
    }

    bool isCodeUnit(std::size_t i) const { return in_.attributesAt(i).code.value_or(false); }
    bool isMarkerUnit(std::size_t i) const { return in_.attributesAt(i).marker.value_or(false); }

    // Where a body line, and the text after each hard break in it, begins a
    // Markdown line: leading blanks there are written as character
    // references (they would be dropped or read as indented code), and
    // text that would read as a list item, quote, rule, heading underline or
    // fence gets one escape.
    void findLineStarts(std::size_t begin, std::size_t end) {
        std::size_t s = begin;
        while (s < end && isMarkerUnit(s)) ++s;
        bool firstSegment = true;
        while (true) {
            std::size_t segmentEnd = s;
            while (segmentEnd < end && !(t_[segmentEnd] == u'\u2028' && !isCodeUnit(segmentEnd)))
                ++segmentEnd;
            segmentStart(s, segmentEnd, firstSegment);
            if (segmentEnd >= end) break;
            s = segmentEnd + 1;
            firstSegment = false;
        }
    }

    void segmentStart(std::size_t s, std::size_t end, bool firstSegment) {
        if (s >= end || isCodeUnit(s)) return;
        if (t_[s] == u' ' || t_[s] == u'\t') {
            for (std::size_t i = s; i < end && (t_[i] == u' ' || t_[i] == u'\t') && !isCodeUnit(i);
                 ++i)
                blanks_.push_back(i);
            return;
        }
        const auto endsAt = [&](std::size_t i) { return i >= end || isSpaceUnit(t_[i]); };
        std::size_t digits = s;
        while (digits < end && isDigitUnit(t_[digits])) ++digits;
        if (digits > s && digits < end && (t_[digits] == u'.' || t_[digits] == u')') &&
            endsAt(digits + 1)) {
            escapes_.push_back(digits);
            return;
        }
        const char16_t c = t_[s];
        if ((c == u'-' || c == u'+' || c == u'>') && endsAt(s + 1)) {
            escapes_.push_back(s);
            return;
        }
        for (char16_t underline : {u'-', u'='}) {
            std::size_t i = s;
            while (i < end && t_[i] == underline) ++i;
            if (i == end && (!firstSegment || end - s >= 3)) {
                escapes_.push_back(s);
                return;
            }
        }
    }

    // The positions are found in increasing order.
    static bool contains(const std::vector<std::size_t>& positions, std::size_t i) {
        return std::binary_search(positions.begin(), positions.end(), i);
    }

    // Writes one character of the text (`n` units at `i`) and maps it.
    void character(std::size_t i, std::size_t n, bool code, bool table) {
        const std::size_t before = md_.size();
        const char16_t c = t_[i];
        if (!code && contains(blanks_, i)) {
            write(c == u'\t' ? u"&#9;" : u"&#32;");
        } else if (c == u'\t' && n == 1) {
            write(table ? u" | " : u"\t");
        } else if (code) {
            if (table && c == u'|') write(u"\\");
            write(std::u16string_view(t_).substr(i, n));
        } else if (c == u'\u2028') {
            write(u"\\\n");
        } else {
            if ((n == 1 && escaped.find(c) != std::u16string_view::npos) || contains(escapes_, i))
                write(u"\\");
            write(std::u16string_view(t_).substr(i, n));
        }
        for (std::size_t k = 0; k < n; ++k) {
            starts_[i + k] = before;
            ends_[i + k] = md_.size();
        }
    }

    void characters(std::size_t from, std::size_t to, bool code, bool table) {
        std::size_t i = from;
        while (i < to) {
            const std::size_t n =
                (i + 1 < to && (t_[i] & 0xFC00) == 0xD800 && (t_[i + 1] & 0xFC00) == 0xDC00) ? 2
                                                                                             : 1;
            character(i, n, code, table);
            i += n;
        }
    }

    struct Marks {
        bool marker = false;
        bool strong = false;
        bool emphasis = false;
        bool code = false;
        bool strikethrough = false;
        std::string link;
        bool operator==(const Marks&) const = default;
    };

    static Marks marksOf(const TextAttributes& a) {
        return {a.marker.value_or(false),         a.strong.value_or(false),
                a.emphasis.value_or(false),       a.code.value_or(false),
                a.strikethrough.value_or(0) != 0, a.link.value_or("")};
    }

    void content(std::size_t begin, std::size_t end, bool codeLine, bool table) {
        const std::vector<AttributedText::Run> runs = in_.runs(begin, end);
        std::size_t r = 0;
        while (r < runs.size()) {
            const Marks marks = marksOf(*runs[r].attributes);
            std::size_t last = r;
            while (last + 1 < runs.size() && marksOf(*runs[last + 1].attributes) == marks) ++last;
            span(runs[r].start, runs[last].end, marks, codeLine, table);
            r = last + 1;
        }
    }

    void span(std::size_t begin, std::size_t end, const Marks& marks, bool codeLine, bool table) {
        if (marks.marker) {
            for (std::size_t i = begin; i < end; ++i) zeroWidth(i);
            return;
        }
        if (codeLine) {
            characters(begin, end, true, false);
            return;
        }
        std::size_t coreBegin = begin;
        while (coreBegin < end && t_[coreBegin] == u' ') ++coreBegin;
        std::size_t coreEnd = end;
        while (coreEnd > coreBegin && t_[coreEnd - 1] == u' ') --coreEnd;
        characters(begin, coreBegin, false, table);
        if (coreBegin == coreEnd) return;
        if (!marks.link.empty()) write(u"[");
        std::u16string open;
        if (marks.strong) open += u"**";
        if (marks.emphasis) open += u"*";
        if (marks.strikethrough) open += u"~~";
        bool spaced = false;
        if (marks.code) {
            const auto ticks = std::count(t_.begin() + static_cast<std::ptrdiff_t>(coreBegin),
                                          t_.begin() + static_cast<std::ptrdiff_t>(coreEnd), u'`');
            open.append(static_cast<std::size_t>(ticks) + 1, u'`');
            spaced = t_[coreBegin] == u'`' || t_[coreEnd - 1] == u'`';
        }
        write(open);
        if (spaced) write(u" ");
        characters(coreBegin, coreEnd, marks.code, table);
        if (spaced) write(u" ");
        write(std::u16string(open.rbegin(), open.rend()));
        if (!marks.link.empty()) {
            write(u"](");
            write(linkAddress(utf16::fromUtf8(marks.link)));
            write(u")");
        }
        characters(coreEnd, end, false, table);
    }

    const AttributedText& in_;
    const std::u16string& t_;
    std::u16string md_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;
    std::u16string fence_;
    bool codeOpen_ = false;
    std::u16string codeContinuation_;
    std::u16string previousPrefix_;
    std::string previousBlock_;
    std::vector<std::size_t> blanks_;   // units written as character references
    std::vector<std::size_t> escapes_;  // units written after a backslash
};

}  // namespace

Snapshot serialize(const AttributedText& text) {
    return Serializer(text).run();
}

std::optional<std::string> replacingSelection(std::string_view markdown, UTF16Range range,
                                              std::string_view selected,
                                              std::string_view replacement) {
    const std::u16string document = utf16::fromUtf8(markdown);
    if (range.location < 0 || range.length < 0 ||
        static_cast<std::uint64_t>(range.location) + static_cast<std::uint64_t>(range.length) >
            document.size())
        return std::nullopt;
    const auto from = static_cast<std::size_t>(range.location);
    const auto to = from + static_cast<std::size_t>(range.length);
    if (!utf16::isBoundary(document, from) || !utf16::isBoundary(document, to)) return std::nullopt;
    if (utf16::toUtf8(std::u16string_view(document).substr(from, to - from)) != selected)
        return std::nullopt;
    if (!SummaryDocument::isSafe(replacement)) return std::nullopt;

    const Snapshot rendered = render(markdown);
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = 0; i < rendered.starts.size(); ++i) {
        if (rendered.starts[i] >= from && rendered.ends[i] <= to &&
            rendered.starts[i] < rendered.ends[i]) {
            if (!first) first = i;
            last = i;
        }
    }
    if (!first) return std::nullopt;

    AttributedText passage = render(replacement).attributed;
    if (!passage.empty() && passage.string().find(u'\n') == std::u16string::npos &&
        passage.attributesAt(0).block.value_or("body") == "body" &&
        passage.attributesAt(0).prefix.value_or("").empty()) {
        const TextAttributes& there = rendered.attributed.attributesAt(*first);
        const std::string block = there.block.value_or("body");
        const std::string prefix = there.prefix.value_or("");
        AttributedText restyled;
        for (const AttributedText::Run& run : passage.runs()) {
            TextAttributes a = *run.attributes;
            a.merge(attributes(block, prefix, a.strong.value_or(false), a.emphasis.value_or(false),
                               a.code.value_or(false)));
            restyled.append(
                std::u16string_view(passage.string()).substr(run.start, run.end - run.start), a);
        }
        passage = std::move(restyled);
    }
    AttributedText edited = rendered.attributed;
    edited.replace(*first, last + 1, passage);
    std::string result = serialize(edited).markdown;
    if (!SummaryDocument::isSafe(result)) return std::nullopt;
    return result;
}

}  // namespace OrvoUI::Model::SummaryRichText
