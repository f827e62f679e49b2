/*
 * Recognises, writes and finds Mermaid source in text. looksLikeDiagram() splits pasted text at
 * Unicode newlines, drops blank and "%%" lines, then judges the header keyword and, for some
 * keywords, the lines after it. fenced() trims a source and picks a fence longer than the backtick
 * runs inside it. blocks() walks lines split at line feeds with one optional Open as its state,
 * and sources() keeps just the text of what it finds. The splitters return views, so the caller's
 * text must outlive them, while Block owns a copy.
 */
#include "OrvoUI/Model/MermaidDiagram.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace OrvoUI::Model::MermaidDiagram {
namespace {

bool isNewline(char32_t c) {
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// Pieces of the text between newline characters, each one apart, as views.
std::vector<std::string_view> splitAtNewlines(std::string_view text) {
    // A "\r\n" counts as two newlines here and leaves an empty piece between them, which
    // looksLikeDiagram() drops with the other blank lines.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (const platform::text::ScalarRange& s : platform::text::scalarRanges(text)) {
        if (!isNewline(s.scalar)) continue;
        pieces.push_back(text.substr(start, s.range.begin - start));
        start = s.range.end;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Splits at "\n" alone so that the indices match those promised for Block. n feeds give n + 1
// lines, and empty text gives one empty line.
std::vector<std::string_view> splitAtLineFeeds(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) break;
        std::string_view line = text.substr(start, feed - start);
        // Removes one "\r" directly before the feed; the last line, which has no feed after it, is
        // taken as it is.
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = feed + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string_view trimmed(std::string_view s) {
    return platform::text::trimmedHorizontalSpace(s);
}

// The hyphen belongs to the keyword, so that "sankey-beta" or "statediagram-v2" is read whole.
// Other clusters are judged by their first scalar.
bool isKeywordCharacter(std::string_view cluster) {
    return cluster == "-" || unicode::isAlphanumeric(unicode::firstScalar(cluster));
}

bool anyContains(const std::vector<std::string_view>& lines,
                 std::initializer_list<std::string_view> needles) {
    return std::any_of(lines.begin(), lines.end(), [&](std::string_view line) {
        return std::any_of(needles.begin(), needles.end(),
                           [&](std::string_view n) { return line.find(n) != line.npos; });
    });
}

// Keywords accepted only when nothing follows them on their line. They are in lower case because
// the header line is lowercased before the comparison.
constexpr std::array<std::string_view, 17> bareKeywords = {
    "sequencediagram", "classdiagram", "statediagram",       "statediagram-v2", "erdiagram",
    "journey",         "gantt",        "requirementdiagram", "gitgraph",        "mindmap",
    "sankey-beta",     "xychart-beta", "block-beta",         "packet-beta",     "architecture-beta",
    "quadrantchart",   "kanban"};

std::size_t longestRun(std::string_view text, char c) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char ch : text) {
        // Any other character resets the run: for "a``b```" the backtick result is 3.
        run = ch == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

std::size_t leadingRun(std::string_view text, char c) {
    std::size_t n = 0;
    while (n < text.size() && text[n] == c) ++n;
    return n;
}

// A block whose closing fence has not been met yet. The body views point into the Markdown passed
// to blocks().
struct Open {
    char fence = '`';
    std::size_t length = 0;
    std::size_t start = 0;
    std::vector<std::string_view> body;
};

std::optional<Open> opening(std::string_view line, std::size_t index) {
    for (char fence : {'`', '~'}) {
        const std::size_t run = leadingRun(line, fence);
        // A line starts with one character, so at most one of the two fences gets past this check.
        if (run < 3) continue;
        const std::string info = platform::text::lowercased(trimmed(line.substr(run)));
        // The space after the word keeps "mermaidx" out while letting "mermaid title" in.
        if (info == "mermaid" || info.starts_with("mermaid ")) return Open{fence, run, index, {}};
    }
    return std::nullopt;
}

}  // namespace

bool looksLikeDiagram(std::string_view text) {
    std::vector<std::string_view> meaningful;
    for (std::string_view piece : splitAtNewlines(text)) {
        const std::string_view line = trimmed(piece);
        if (!line.empty() && !line.starts_with("%%")) meaningful.push_back(line);
    }
    // A header alone is not enough: at least one more line that is neither blank nor a "%%"
    // comment is needed.
    if (meaningful.size() < 2) return false;
    // A named string, because the keyword and the rest below are views into it.
    const std::string first = platform::text::lowercased(meaningful.front());
    std::size_t keywordEnd = 0;
    for (std::string_view cluster : unicode::graphemes(first)) {
        if (!isKeywordCharacter(cluster)) break;
        keywordEnd += cluster.size();
    }
    const std::string_view keyword = std::string_view(first).substr(0, keywordEnd);
    const std::string_view rest = trimmed(std::string_view(first).substr(keywordEnd));
    const std::vector<std::string_view> later(meaningful.begin() + 1, meaningful.end());

    if (keyword == "graph" || keyword == "flowchart") {
        // For "graph TD" the keyword is "graph" and the rest "td", which passes if a later line
        // holds an arrow such as "A-->B". Other words after the keyword, as in "graph of sales",
        // make it prose.
        const bool direction = rest.empty() || rest == "td" || rest == "tb" || rest == "bt" ||
                               rest == "lr" || rest == "rl";
        return direction && anyContains(later, {"-->", "---", "==>"});
    }
    if (std::find(bareKeywords.begin(), bareKeywords.end(), keyword) != bareKeywords.end())
        return rest.empty();
    if (keyword == "pie")
        return (rest.empty() || rest == "showdata" || rest.starts_with("title ")) &&
               anyContains(later, {":"});
    if (keyword == "timeline") return rest.empty() && anyContains(later, {":"});
    return false;
}

std::string fenced(std::string_view source) {
    // White space and newline characters, from both ends.
    const std::vector<platform::text::ScalarRange> scalars = platform::text::scalarRanges(source);
    const auto isTrimmed = [](char32_t c) {
        return c == U'\t' || unicode::isSpaceSeparator(c) || isNewline(c);
    };
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && isTrimmed(scalars[begin].scalar)) ++begin;
    while (end > begin && isTrimmed(scalars[end - 1].scalar)) --end;
    // An empty or blank source has no scalar to index, hence the separate case; the result is then
    // a fence around one empty line.
    const std::string_view inner =
        begin == end ? std::string_view()
                     : source.substr(scalars[begin].range.begin,
                                     scalars[end - 1].range.end - scalars[begin].range.begin);
    // An inner run of 3 backticks gives a fence of 4; no backticks give the minimum of 3.
    const std::string fence(std::max<std::size_t>(3, longestRun(inner, '`') + 1), '`');
    std::string out;
    out.reserve(inner.size() + 2 * fence.size() + 10);
    out.append(fence).append("mermaid\n").append(inner).append("\n").append(fence);
    return out;
}

std::vector<Block> blocks(std::string_view markdown) {
    std::vector<Block> found;
    std::optional<Open> open;
    const std::vector<std::string_view> lines = splitAtLineFeeds(markdown);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trimmed(lines[index]);
        if (!open) {
            // Lines outside a block are only tested as openings, and the opening line itself is
            // not part of the body.
            open = opening(line, index);
            continue;
        }
        const std::size_t run = leadingRun(line, open->fence);
        // A closing fence uses the opening's character, is at least as long and has nothing else
        // on its line. A block opened with 4 backticks therefore keeps a line of 3 as body.
        if (run >= open->length && run == line.size()) {
            std::string source;
            for (std::size_t i = 0; i < open->body.size(); ++i) {
                if (i > 0) source.push_back('\n');
                source.append(open->body[i]);
            }
            found.push_back({std::move(source), open->start, index});
            open.reset();
        } else {
            // The untrimmed line is stored, since indentation belongs to the source; trimming
            // serves only the fence test.
            open->body.push_back(lines[index]);
        }
    }
    // A block still open at the end of the text is dropped, so half-written Markdown yields no
    // diagram for it.
    return found;
}

std::vector<std::string> sources(std::string_view markdown) {
    std::vector<std::string> result;
    for (Block& block : blocks(markdown)) result.push_back(std::move(block.source));
    return result;
}

}  // namespace OrvoUI::Model::MermaidDiagram
