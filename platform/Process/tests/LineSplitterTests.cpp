/*
 * Feeds the splitter the same text whole and in small pieces and expects the same lines each time,
 * so terminators and UTF-8 sequences cut between two feeds are covered. Lines come out of feed as
 * they end, and finish hands over an unterminated rest. The second test sets a limit of 8 bytes
 * and also checks the count of dropped lines.
 */
#include "Process/LineSplitter.h"

#include <gtest/gtest.h>

using platform::process::LineSplitter;
using Lines = std::vector<std::string>;

namespace {

Lines split(std::string_view output, std::size_t chunk) {
    LineSplitter splitter;
    Lines lines;
    // The chunk must be above 0 or the loop would not advance; substr shortens the last piece by
    // itself.
    for (std::size_t at = 0; at < output.size(); at += chunk) {
        for (auto& line : splitter.feed(output.substr(at, chunk))) lines.push_back(std::move(line));
    }
    for (auto& line : splitter.finish()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

TEST(LineSplitter, EndsLinesAtEveryTerminatorWhateverTheChunks) {
    struct Case {
        const char* name;
        std::string output;
        Lines expected;
    };
    // A carriage return with a line feed ends one line, while two carriage returns leave an empty
    // line between them. A sequence cut short, such as E2 80 before an x, becomes one replacement
    // character and the x is kept.
    const std::vector<Case> cases = {
        {"line feeds", "a\nb\n", {"a", "b"}},
        {"carriage returns", "a\rb\r\nc\r\rd", {"a", "b", "c", "", "d"}},
        {"unicode terminators", "a\u0085b\u2028c\u2029d\n", {"a", "b", "c", "d"}},
        {"empty lines kept", "\n\na\n", {"", "", "a"}},
        {"rest without terminator", "done\npartial", {"done", "partial"}},
        {"invalid bytes repaired", "a\xFF\xC3\n\xE2\x80x\n", {"a\uFFFD\uFFFD", "\uFFFDx"}},
        {"look-alike bytes are text", "\xC2\xA0\xE2\x80\xA6.\n", {"\u00A0\u2026."}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        // The first size exceeds the whole text, so it goes in at once; the small ones cut the
        // two- and three-byte terminators at different places.
        for (std::size_t chunk :
             {c.output.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            EXPECT_EQ(split(c.output, chunk), c.expected) << c.name << ", chunks of " << chunk;
        }
    }
}

// A line past the limit is dropped whole, wherever the chunks cut it, and
// the lines around it come through; what is kept never outgrows the limit
// by more than a chunk.
TEST(LineSplitter, DropsLinesLongerThanItsLimit) {
    struct Case {
        const char* name;
        std::string output;
        Lines expected;
        std::size_t overlong;
    };
    // The limit counts the line without its terminator: 8 bytes pass and 9 are dropped.
    const std::vector<Case> cases = {
        {"at the limit", "12345678\nb\n", {"12345678", "b"}, 0},
        {"one over", "123456789\nb\n", {"b"}, 1},
        {"long then short",
         std::string("a\n").append(40, 'x').append("\r\nb\u2028c"),
         {"a", "b", "c"},
         1},
        {"two long ones",
         std::string(20, 'x').append("\n").append(9, 'y').append("\u2029ok\n"),
         {"ok"},
         2},
        {"unterminated at the end", std::string("a\n").append(30, 'z'), {"a"}, 1},
    };
    for (const auto& c : cases) {
        // In chunks of 5, "one over" arrives as "12345", then "6789" with its line feed, so it
        // passes the limit in the same feed that ends it.
        for (std::size_t chunk :
             {c.output.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            LineSplitter splitter(8);
            Lines lines;
            for (std::size_t at = 0; at < c.output.size(); at += chunk) {
                for (auto& line : splitter.feed(std::string_view(c.output).substr(at, chunk)))
                    lines.push_back(std::move(line));
            }
            for (auto& line : splitter.finish()) lines.push_back(std::move(line));
            EXPECT_EQ(lines, c.expected) << c.name << ", chunks of " << chunk;
            EXPECT_EQ(splitter.overlongLines(), c.overlong) << c.name << ", chunks of " << chunk;
        }
    }

    // Counted while the line is still arriving, not when it ends.
    LineSplitter endless(8);
    EXPECT_TRUE(endless.feed(std::string(5, 'x')).empty());
    EXPECT_EQ(endless.overlongLines(), 0u);
    // Some four million more bytes of the same line raise the count once, not once per feed.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(endless.feed(std::string(4096, 'x')).empty());
    EXPECT_EQ(endless.overlongLines(), 1u);
    // The line feed ends the dropped line without yielding even an empty one, and the next line is
    // whole again.
    EXPECT_EQ(endless.feed("\nnext\n"), Lines{"next"});
}
