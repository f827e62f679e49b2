#include "Process/LineSplitter.h"

#include <gtest/gtest.h>

using platform::process::LineSplitter;
using Lines = std::vector<std::string>;

namespace {

Lines split(std::string_view output, std::size_t chunk) {
    LineSplitter splitter;
    Lines lines;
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
        for (std::size_t chunk :
             {c.output.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            EXPECT_EQ(split(c.output, chunk), c.expected) << c.name << ", chunks of " << chunk;
        }
    }
}
