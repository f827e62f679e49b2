/*
 * Turns inline Markdown into a flat list of runs, each a piece of text with the marks that apply
 * to it. parse() starts a Reader, whose read() looks for the closer of every opening mark, then
 * reads the inside recursively with the new mark added to those around it. Marks without a closer
 * stay as text. Finished pieces go through put(), which joins neighbours with equal marks. Both
 * the reading and the search for closers count their depth, and going too deep ends the whole
 * attempt with an exception that parse() turns into one plain run.
 */
#include "OrvoUI/Model/InlineMarkdown.h"

#include "OrvoUI/Model/Markdown/MarkdownTree.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include <algorithm>
#include <cstddef>

namespace OrvoUI::Model::InlineMarkdown {
namespace {

// Deeper nesting than this is no summary's; it is read as plain text
// instead of recursing without bound.
constexpr int maximumDepth = 24;

// Thrown by findCloser() and Reader::read() and caught in parse(), so no caller sees it.
struct TooDeep {};

// The ASCII marks a backslash can escape. Before any other character, as in "\a", the backslash
// stays in the text.
bool isPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every byte of a non-ASCII character counts as part of a word, so an underscore beside "é" is
// treated like one beside "e".
bool isWordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::size_t runLength(std::string_view s, std::size_t at) {
    std::size_t end = at;
    while (end < s.size() && s[end] == s[at]) ++end;
    return end - at;
}

// Where the code span opened by the backtick run at `at` closes (the start of
// the closing run of the same length), or npos.
std::size_t codeClose(std::string_view s, std::size_t at) {
    // In "``a`b``" the opening run has length 2, the single backtick at 3 is passed over and the
    // result is 5. Backslashes have no meaning here.
    const std::size_t length = runLength(s, at);
    std::size_t k = at + length;
    while (k < s.size()) {
        if (s[k] != '`') {
            ++k;
            continue;
        }
        const std::size_t run = runLength(s, k);
        if (run == length) return k;
        // Steps over the whole run, so the tail of a longer one is not mistaken for the closer.
        k += run;
    }
    return std::string_view::npos;
}

// A run followed by white space or the end opens nothing, so the star in "2 * 3" is text. An
// underscore after a word character does not open either, which keeps "snake_case" whole.
bool canOpen(std::string_view s, std::size_t at, std::size_t length) {
    const std::size_t after = at + length;
    if (after >= s.size() || isSpace(s[after])) return false;
    if (s[at] == '_' && at > 0 && isWordCharacter(s[at - 1])) return false;
    return true;
}

// Whether the delimiter run at `at` of `length` can close: no white space
// before it, and for underscores no word character after it.
bool canClose(std::string_view s, std::size_t at, std::size_t length) {
    if (at == 0 || isSpace(s[at - 1])) return false;
    const std::size_t after = at + length;
    if (s[at] == '_' && after < s.size() && isWordCharacter(s[after])) return false;
    return true;
}

// How many marks of the run count as one delimiter: two for tildes, where 0 means a lone "~" is
// text, and up to three for stars and underscores.
std::size_t delimiterLength(std::string_view s, std::size_t at) {
    const std::size_t run = runLength(s, at);
    if (s[at] == '~') return run >= 2 ? 2 : 0;
    return std::min<std::size_t>(run, 3);
}

// The start of the delimiter closing the one of `length` at `at`, or npos.
// Code spans, escapes and nested pairs of other lengths are stepped over.
std::size_t findCloser(std::string_view s, std::size_t at, std::size_t length, int depth) {
    // The search calls itself for nested pairs, so it needs this limit as much as read() does.
    if (depth > maximumDepth) throw TooDeep{};
    const char mark = s[at];
    std::size_t k = at + length;
    while (k < s.size()) {
        const char c = s[k];
        if (c == '\\' && k + 1 < s.size() && isPunctuation(s[k + 1])) {
            k += 2;
            continue;
        }
        if (c == '`') {
            const std::size_t close = codeClose(s, k);
            // A closed code span is skipped whole, so a star inside it closes nothing. Unclosed
            // backticks are skipped as text.
            k = close == std::string_view::npos ? k + runLength(s, k) : close + runLength(s, close);
            continue;
        }
        if (c != mark) {
            ++k;
            continue;
        }
        const std::size_t run = runLength(s, k);
        // The second condition demands something between opener and closer. When the run is longer
        // than needed its last marks close: in "*a**" the closer is at 3 and the star at 2 stays
        // inside.
        if (run >= length && k > at + length && canClose(s, k, run)) {
            return k + run - length;
        }
        // In "*a **b** c*" the pair at 3 and 6 is stepped over and the star at 10 closes. Without
        // this, the "**" after "b" would end the emphasis early.
        if (run != length && canOpen(s, k, run)) {
            const std::size_t inner = delimiterLength(s, k);
            if (inner > 0) {
                const std::size_t close = findCloser(s, k, inner, depth + 1);
                if (close != std::string_view::npos) {
                    k = close + inner;
                    continue;
                }
            }
        }
        k += run;
    }
    return std::string_view::npos;
}

bool isDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the character reference at `at` ("&amp;", "&#38;",
// "&#x26;"), or 0 when none stands there.
std::size_t referenceLength(std::string_view s, std::size_t at) {
    std::size_t k = at + 1;
    if (k < s.size() && s[k] == '#') {
        ++k;
        const bool hex = k < s.size() && (s[k] == 'x' || s[k] == 'X');
        if (hex) ++k;
        // Takes at most 6 hexadecimal or 7 decimal digits. With more, the scan stops on a digit
        // instead of ";" and the result is 0.
        const std::size_t digits = k;
        while (k < s.size() && k - digits < (hex ? 6u : 7u) && isDigit(s[k], hex)) ++k;
        if (k == digits) return 0;
    } else {
        const std::size_t name = k;
        while (k < s.size() && k - name < 32 && (isAsciiLetter(s[k]) || isDigit(s[k], false))) ++k;
        // The test for an empty name comes first, since the name may start at the end of the text,
        // where nothing can be read.
        if (k == name || !isAsciiLetter(s[name])) return 0;
    }
    return k < s.size() && s[k] == ';' ? k + 1 - at : 0;
}

// The text a character reference stands for as the editor's parser reads
// it, so that the row shows what the document shows; empty for a name it
// does not know.
std::string referenced(std::string_view reference) {
    const std::optional<markdown::Tree> tree = markdown::parse(reference);
    if (!tree) return {};
    std::string text;
    int texts = 0;
    for (const markdown::Node& node : tree->nodes) {
        if (node.kind == markdown::NodeKind::text) {
            ++texts;
            text = node.literal;
        } else if (node.kind != markdown::NodeKind::document &&
                   node.kind != markdown::NodeKind::paragraph) {
            return {};
        }
    }
    // A result equal to the input means the parser left the reference as it was, so it counts as
    // unknown.
    return texts == 1 && text != reference ? text : std::string();
}

class Reader {
  public:
    explicit Reader(std::vector<Run>& out) : out_(out) {}

    // Appends the runs of `s`, all carrying at least `marks`. Each branch moves `i` forward, so
    // the loop ends.
    void read(std::string_view s, const Run& marks, int depth) {
        if (depth > maximumDepth) throw TooDeep{};
        std::size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '\\' && i + 1 < s.size() && isPunctuation(s[i + 1])) {
                put(marks, s.substr(i + 1, 1));
                i += 2;
                continue;
            }
            if (c == '`') {
                const std::size_t length = runLength(s, i);
                const std::size_t close = codeClose(s, i);
                if (close == std::string_view::npos) {
                    // The whole run becomes text at once; going on one backtick at a time could
                    // let its shorter tail open a span.
                    put(marks, s.substr(i, length));
                    i += length;
                    continue;
                }
                std::string_view body = s.substr(i + length, close - i - length);
                // One space is taken off each end unless the body is all spaces, so a span can
                // begin or end with a backtick: "`` `a` ``" shows "`a`".
                if (body.size() >= 2 && body.front() == ' ' && body.back() == ' ' &&
                    body.find_first_not_of(' ') != std::string_view::npos) {
                    body = body.substr(1, body.size() - 2);
                }
                Run code = marks;
                code.code = true;
                // The body is put as it stands and not read again, so stars and backslashes in
                // code are literal.
                put(code, body);
                i = close + length;
                continue;
            }
            if (c == '&') {
                if (const std::size_t length = referenceLength(s, i); length > 0) {
                    if (const std::string character = referenced(s.substr(i, length));
                        !character.empty()) {
                        // The character is put directly, so it cannot act as a mark: "&#42;a&#42;"
                        // shows stars and no emphasis.
                        put(marks, character);
                        i += length;
                        continue;
                    }
                }
            }
            if (c == '[') {
                if (const std::size_t next = link(s, i, marks, depth); next != 0) {
                    i = next;
                    continue;
                }
            }
            if (c == '*' || c == '_' || c == '~') {
                const std::size_t run = runLength(s, i);
                const std::size_t length = delimiterLength(s, i);
                if (length > 0 && canOpen(s, i, length)) {
                    const std::size_t close = findCloser(s, i, length, depth + 1);
                    if (close != std::string_view::npos) {
                        Run inner = marks;
                        if (c == '~') {
                            inner.strikethrough = true;
                        } else {
                            // One mark is emphasis, two are strong and three are both. The "or"
                            // keeps what the surrounding text already has.
                            inner.strong = inner.strong || length >= 2;
                            inner.emphasis = inner.emphasis || length != 2;
                        }
                        read(s.substr(i + length, close - i - length), inner, depth + 1);
                        i = close + length;
                        continue;
                    }
                }
                put(marks, s.substr(i, run));
                i += run;
                continue;
            }
            const std::size_t start = i;
            while (i < s.size() && !isSpecial(s[i])) ++i;
            // A special character that no branch above has used, such as a "[" without a link, is
            // taken as text by itself; otherwise the loop would stand still.
            if (i == start) ++i;
            put(marks, s.substr(start, i - start));
        }
    }

  private:
    // Has to name each character that read() tests for, or a plain run would swallow it.
    static bool isSpecial(char c) {
        return c == '\\' || c == '`' || c == '[' || c == '*' || c == '_' || c == '~' || c == '&';
    }

    // The ")" that closes the target starting at `at`, or npos. An address
    // may hold parentheses ("https://x.org/a_(b)") when they pair up or are
    // escaped; white space ends it, and an address with it is no link.
    static std::size_t targetEnd(std::string_view s, std::size_t at) {
        // Counts the parentheses still open: in "a(b))" the one at 3 pairs with the one at 1, and
        // the one at 4 ends the target.
        int open = 0;
        for (std::size_t k = at; k < s.size(); ++k) {
            const char c = s[k];
            if (c == '\\' && k + 1 < s.size() && isPunctuation(s[k + 1])) {
                ++k;
            } else if (c == '(') {
                ++open;
            } else if (c == ')') {
                if (open == 0) return k;
                --open;
            } else if (isSpace(c)) {
                return std::string_view::npos;
            }
        }
        return std::string_view::npos;
    }

    // The target as it points: an escaped punctuation mark is the mark.
    static std::string unescaped(std::string_view target) {
        std::string out;
        out.reserve(target.size());
        for (std::size_t k = 0; k < target.size(); ++k) {
            if (target[k] == '\\' && k + 1 < target.size() && isPunctuation(target[k + 1])) ++k;
            out.push_back(target[k]);
        }
        return out;
    }

    // "[label](target)" at `at`: the position after it once read, else 0.
    std::size_t link(std::string_view s, std::size_t at, const Run& marks, int depth) {
        // Brackets inside the label pair up, so "[a [b] c](x)" closes at the last "]". An escaped
        // bracket does not count.
        int nesting = 0;
        std::size_t close = std::string_view::npos;
        for (std::size_t k = at + 1; k < s.size(); ++k) {
            if (s[k] == '\\' && k + 1 < s.size()) {
                ++k;
            } else if (s[k] == '[') {
                ++nesting;
            } else if (s[k] == ']') {
                if (nesting == 0) {
                    close = k;
                    break;
                }
                --nesting;
            }
        }
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != '(') {
            return 0;
        }
        const std::size_t end = targetEnd(s, close + 2);
        if (end == std::string_view::npos) return 0;
        const std::string target = unescaped(s.substr(close + 2, end - close - 2));
        if (target.empty() || target.find_first_of("<>") != std::string::npos) return 0;
        Run inner = marks;
        // With a target that is not allowed the label is still read and shown, but this target is
        // not attached to it.
        if (SummaryDocument::isAllowedLinkTarget(target)) inner.link = target;
        read(s.substr(at + 1, close - at - 1), inner, depth + 1);
        // Lies past `at`, so it is never 0 and cannot be confused with "no link".
        return end + 1;
    }

    void put(const Run& marks, std::string_view text) {
        if (text.empty()) return;
        if (!out_.empty()) {
            Run& last = out_.back();
            // A mark added to Run must be compared here too, or runs that differ only in it would
            // be merged.
            if (last.strong == marks.strong && last.emphasis == marks.emphasis &&
                last.code == marks.code && last.strikethrough == marks.strikethrough &&
                last.link == marks.link) {
                last.text.append(text);
                return;
            }
        }
        Run run = marks;
        run.text = std::string(text);
        out_.push_back(std::move(run));
    }

    std::vector<Run>& out_;
};

}  // namespace

std::vector<Run> parse(std::string_view text) {
    std::vector<Run> runs;
    try {
        Reader(runs).read(text, Run{}, 0);
    } catch (const TooDeep&) {
        // Drops the runs read before the limit was hit, so the text does not appear twice.
        runs.clear();
        if (!text.empty()) runs.push_back(Run{.text = std::string(text)});
    }
    return runs;
}

// Link labels stay and their targets are left out, since a target is kept beside the text of a
// run.
std::string plainText(const std::vector<Run>& runs) {
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

std::string plainText(std::string_view text) {
    return plainText(parse(text));
}

}  // namespace OrvoUI::Model::InlineMarkdown
