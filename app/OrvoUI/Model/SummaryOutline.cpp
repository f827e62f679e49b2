/*
 * Reads summary Markdown line by line into titled sections of items and diagram sources, and
 * derives display values from them on demand. `parse` drives the helpers: a line is tested in turn
 * as a diagram's start, a fence, a heading and at last an item, so the order of the tests decides
 * what it becomes. An owner is split off during parsing, while a due date stays in the item's text
 * and is searched for again by `due` and `task`. No state is kept between calls.
 */
#include "OrvoUI/Model/SummaryOutline.h"

#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/uchar.h>

#include <array>
#include <limits>

namespace OrvoUI::Model::SummaryOutline {
namespace {

constexpr std::string_view defaultTitle = "Summary";
constexpr std::string_view dueMarker = " \u00B7 due ";
constexpr std::string_view vietnameseDueMarker = " \u00B7 h\u1EA1n ";

std::string_view trimmed(std::string_view s) {
    return platform::text::trimmedHorizontalSpace(s);
}

std::string_view trimmedOf(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    while (!s.empty() && s.back() == c) s.remove_suffix(1);
    return s;
}

std::optional<std::string> heading(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes < 1 || hashes > 6 || hashes == line.size() || line[hashes] != ' ')
        return std::nullopt;
    // "## Risks ##" leaves "Risks ##", then "Risks " without the closing marks, hence the second
    // trim. With nothing left there is no heading, and `parse` reads the line as an item.
    const std::string_view title = trimmed(trimmedOf(trimmed(line.substr(hashes)), '#'));
    if (title.empty()) return std::nullopt;
    return std::string(title);
}

// The length of a leading run of white space (ICU's \s) at `at`.
std::size_t spaceRun(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size()) {
        const char32_t c = unicode::firstScalar(text.substr(end));
        if (!unicode::isWhiteSpace(c)) break;
        // Encoding the scalar again gives its width in bytes, as `end` is a byte offset and white
        // space may be longer than one byte.
        std::string encoded;
        unicode::appendUtf8(encoded, c);
        end += encoded.size();
    }
    return end - at;
}

// "[x] Done" becomes "Done", but "[x]Done" is left whole because white space must follow the
// bracket. The result is a view into `text`, and the checked state is not kept.
std::string_view stripCheckbox(std::string_view text) {
    if (text.size() < 3 || text[0] != '[' || (text[1] != ' ' && text[1] != 'x' && text[1] != 'X') ||
        text[2] != ']')
        return text;
    const std::size_t spaces = spaceRun(text, 3);
    return spaces == 0 ? text : text.substr(3 + spaces);
}

bool isDecimalDigit(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

// "^\d+[.)]\s+": the length of the match and its number, if it reads.
struct NumberMatch {
    // In bytes: the digits, the mark and the white space after it.
    std::size_t length = 0;
    // Empty when the digits exceed 64 bits or include one outside ASCII; `item` then numbers by
    // position.
    std::optional<std::int64_t> number;
};

std::optional<NumberMatch> numberPrefix(std::string_view line) {
    std::size_t i = 0;
    bool ascii = true;
    std::int64_t value = 0;
    bool overflow = false;
    while (i < line.size()) {
        const char32_t c = unicode::firstScalar(line.substr(i));
        if (!isDecimalDigit(c)) break;
        if (c >= U'0' && c <= U'9') {
            const int digit = static_cast<int>(c - U'0');
            // Tested before multiplying because signed overflow is undefined. Later digits are
            // still consumed, so the match length stays right even without a usable number.
            if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
                overflow = true;
            else
                value = value * 10 + digit;
            i += 1;
        } else {
            ascii = false;
            std::string encoded;
            unicode::appendUtf8(encoded, c);
            i += encoded.size();
        }
    }
    // Digits alone, such as "2024", are no list number; nor is "1.5 litres", which fails the white
    // space test below.
    if (i == 0 || i >= line.size() || (line[i] != '.' && line[i] != ')')) return std::nullopt;
    const std::size_t spaces = spaceRun(line, i + 1);
    if (spaces == 0) return std::nullopt;
    NumberMatch match;
    match.length = i + 1 + spaces;
    if (ascii && !overflow) match.number = value;
    return match;
}

// Expects a trimmed line that is not empty; `id` is the item's position in its section, from 0.
Item item(std::string_view line, int id) {
    Item result;
    result.id = id;
    if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")) {
        result.kind = Item::Kind::bullet;
        result.text = std::string(stripCheckbox(trimmed(line.substr(2))));
        return result;
    }
    if (const std::optional<NumberMatch> number = numberPrefix(line)) {
        result.kind = Item::Kind::numbered;
        // The second item of a section has id 1, so an unreadable number becomes 2.
        result.number = number->number.value_or(static_cast<std::int64_t>(id) + 1);
        result.text = std::string(line.substr(number->length));
        return result;
    }
    result.kind = Item::Kind::paragraph;
    result.text = std::string(line.starts_with(">") ? trimmed(line.substr(1)) : line);
    return result;
}

bool isLetter(char32_t c) {
    return unicode::isAlphanumeric(c) && !unicode::isNumeric(c);
}

bool isNameCharacter(std::string_view cluster) {
    if (cluster == " " || cluster == "." || cluster == "'" || cluster == "\u2019" || cluster == "-")
        return true;
    for (char32_t c : unicode::scalars(cluster))
        if (!isLetter(c)) return false;
    return true;
}

struct Owner {
    std::string owner;
    std::string rest;
};

// "^[\p{L}][\p{L} .'’-]{0,28}:\s+", counted in characters.
std::optional<Owner> splitOwner(std::string_view text) {
    const std::vector<std::string_view> clusters = unicode::graphemes(text);
    if (clusters.empty() || clusters.front() == " " || !isNameCharacter(clusters.front()))
        return std::nullopt;
    // `isNameCharacter` also lets through a full stop, apostrophe or hyphen, none of which may
    // begin a name.
    for (char32_t c : unicode::scalars(clusters.front()))
        if (!isLetter(c)) return std::nullopt;
    // The first character plus up to 28 more allows names of 29; a longer one stops short of its
    // colon and is refused.
    std::size_t n = 1;
    while (n < clusters.size() && n <= 28 && isNameCharacter(clusters[n])) ++n;
    if (n >= clusters.size() || clusters[n] != ":") return std::nullopt;
    // The clusters are views into `text`, so the pointer difference is the colon's byte offset.
    const auto colonEnd =
        static_cast<std::size_t>(clusters[n].data() - text.data()) + clusters[n].size();
    const std::size_t spaces = spaceRun(text, colonEnd);
    if (spaces == 0) return std::nullopt;
    const std::string_view rest = text.substr(colonEnd + spaces);
    if (rest.empty()) return std::nullopt;
    std::string_view owner = trimmed(text.substr(0, colonEnd));
    owner.remove_suffix(1);
    return Owner{std::string(trimmed(owner)), std::string(rest)};
}

struct ThemeKeywords {
    Theme theme;
    std::array<std::string_view, 6> keywords;
};

// Order matters: the first row with a match wins, so "Open actions" is `actions` although "open"
// belongs to `risks`. Keywords must be lower-case, as they are sought in a lower-cased title.
// Short rows are filled up with empty views.
constexpr std::array<ThemeKeywords, 5> themeKeywords = {{
    {Theme::actions, {"action", "next step", "to-do", "todo", "follow-up", "follow up"}},
    {Theme::decisions, {"decision", "agreed", "resolution", "outcome"}},
    {Theme::risks, {"risk", "question", "issue", "blocker", "open", "concern"}},
    {Theme::requirements, {"requirement", "rule", "scope", "constraint"}},
    {Theme::overview, {"overview", "summary", "purpose", "background", "context"}},
}};

// The marker of the item's due date: the last English one, else the last
// Vietnamese one.
std::optional<std::pair<std::size_t, std::size_t>> dueMarkerIn(std::string_view text) {
    // An English marker wins even when a Vietnamese one stands later in the text.
    for (std::string_view marker : {dueMarker, vietnameseDueMarker}) {
        const std::size_t at = text.rfind(marker);
        if (at != std::string_view::npos) return std::make_pair(at, marker.size());
    }
    return std::nullopt;
}

void ensureSection(std::vector<Section>& sections) {
    if (sections.empty()) sections.push_back({0, std::string(defaultTitle), {}, {}});
}

}  // namespace

std::optional<std::string> Item::due() const {
    const auto marker = dueMarkerIn(text);
    if (!marker) return std::nullopt;
    const std::string_view date =
        trimmed(std::string_view(text).substr(marker->first + marker->second));
    if (date.empty()) return std::nullopt;
    return std::string(date);
}

// "Send notes · due Friday" gives "Send notes" here and "Friday" from `due`.
std::string Item::task() const {
    const auto marker = dueMarkerIn(text);
    return marker ? text.substr(0, marker->first) : text;
}

std::optional<Headline> Item::headline() const {
    if (kind != Kind::paragraph) return std::nullopt;
    const std::vector<std::string_view> clusters = unicode::graphemes(text);
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const std::string_view c = clusters[i];
        if (c != "." && c != "!" && c != "?" && c != "\u2026") continue;
        // The first end mark decides alone: in "Version 1.2 is out. Test it." the point before "2"
        // has no space after it, so there is no headline.
        if (i + 1 >= clusters.size() || clusters[i + 1] != " ") return std::nullopt;
        const auto end = static_cast<std::size_t>(c.data() - text.data()) + c.size();
        const std::string_view rest = trimmed(std::string_view(text).substr(end));
        // `i + 1` is the sentence's length in characters with its end mark. "We ship on Monday.
        // Tests follow." passes with 18.
        if (rest.empty() || i + 1 < 12) return std::nullopt;
        return Headline{text.substr(0, end), std::string(rest)};
    }
    return std::nullopt;
}

Theme Section::theme() const {
    return SummaryOutline::theme(title);
}

Theme theme(std::string_view title) {
    const std::string lower = platform::text::lowercased(title);
    for (const ThemeKeywords& entry : themeKeywords) {
        // Keywords match anywhere in the title, so plurals count too. Without the test for empty
        // ones, the padding would match every title, as an empty string is found in any text.
        for (std::string_view keyword : entry.keywords)
            if (!keyword.empty() && lower.find(keyword) != std::string::npos) return entry.theme;
    }
    return Theme::other;
}

std::string normalized(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    // Marks go before white space is collapsed, so the gaps around a lone "**" merge into one
    // space. Working by bytes is sound because ASCII bytes never occur inside a longer UTF-8
    // sequence.
    for (char c : text)
        if (c != '*' && c != '_' && c != '`') kept.push_back(c);
    return platform::text::lowercased(unicode::collapseWhiteSpace(kept));
}

std::vector<Section> parse(std::string_view markdown) {
    const std::vector<MermaidDiagram::Block> diagrams = MermaidDiagram::blocks(markdown);
    std::size_t nextDiagram = 0;
    std::vector<Section> sections;
    bool inFence = false;
    std::size_t start = 0;
    for (std::size_t index = 0; start <= markdown.size(); ++index) {
        const std::size_t feed = markdown.find('\n', start);
        std::string_view raw = markdown.substr(
            start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        // Lines are counted as the diagram reader counts them, "\r\n" being
        // one line end.
        if (feed != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
        // One past the end stops the loop after a last line without a line feed; `size()` itself
        // would still pass the loop's test.
        start = feed == std::string_view::npos ? markdown.size() + 1 : feed + 1;

        // The cursor only moves forward, so the blocks must come in order of `firstLine`, counted
        // from 0 like `index`.
        while (nextDiagram < diagrams.size() && diagrams[nextDiagram].firstLine < index)
            ++nextDiagram;
        // Done before the fence and blank line tests, since both skip the rest of the loop and
        // would lose the diagram.
        if (nextDiagram < diagrams.size() && diagrams[nextDiagram].firstLine == index) {
            ensureSection(sections);
            sections.back().diagrams.push_back(diagrams[nextDiagram].source);
            ++nextDiagram;
        }
        const std::string_view line = trimmed(raw);
        if (line.starts_with("```") || line.starts_with("~~~")) {
            inFence = !inFence;
            continue;
        }
        if (line.empty() || inFence) continue;
        // A bullet left empty ("- " trimmed to its mark) is no point of the
        // summary; read as a paragraph it would show its bare mark.
        if (line == "-" || line == "*" || line == "+") continue;
        if (std::optional<std::string> title = heading(line)) {
            sections.push_back({static_cast<int>(sections.size()), std::move(*title), {}, {}});
            continue;
        }
        ensureSection(sections);
        // Taken only after `ensureSection`, because adding a section can move the vector's storage
        // and leave a reference dangling.
        Section& section = sections.back();
        Item next = item(line, static_cast<int>(section.items.size()));
        if (section.theme() == Theme::actions && next.kind != Item::Kind::paragraph) {
            // `Owner` holds copies, so `next.text` can be overwritten although it was the source
            // of the split.
            if (std::optional<Owner> owner = splitOwner(next.text)) {
                next.owner = std::move(owner->owner);
                next.text = std::move(owner->rest);
            }
        }
        section.items.push_back(std::move(next));
    }
    std::vector<Section> kept;
    // A heading with neither items nor diagrams is dropped only now, so for "# A", "# B", "- x"
    // the section B remains with id 1.
    for (Section& section : sections)
        if (!section.items.empty() || !section.diagrams.empty()) kept.push_back(std::move(section));
    return kept;
}

}  // namespace OrvoUI::Model::SummaryOutline
