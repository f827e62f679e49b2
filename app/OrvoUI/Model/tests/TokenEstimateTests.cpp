#include "OrvoUI/Model/TokenEstimate.h"

#include "testing/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

// Lines whose texts add up to `chars` once each line's 12 is counted.
std::vector<TranscriptLine> estimateLinesOfChars(std::int64_t chars) {
    std::vector<TranscriptLine> lines;
    while (chars >= 12) {
        const std::int64_t text = std::min<std::int64_t>(chars - 12, 900);
        lines.push_back({.text = std::string(static_cast<std::size_t>(text), 'a')});
        chars -= text + 12;
    }
    EXPECT_EQ(chars, 0) << "the fixture cannot make this count";
    return lines;
}

// A decimal comma for every C++ stream made after it is set.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(TokenEstimateText, CountsAndFormats) {
    struct Case {
        std::int64_t chars;
        std::string text;
    };
    const std::vector<Case> cases = {
        {12, "~3 tokens"},      {15, "~3 tokens"},      {16, "~4 tokens"},
        {3999, "~999 tokens"},  {4000, "~1.0k tokens"}, {8000, "~2.0k tokens"},
        {9748, "~2.4k tokens"}, {9800, "~2.5k tokens"}, {4'000'008, "~1000.0k tokens"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TokenEstimate::text(estimateLinesOfChars(c.chars)), c.text)
            << ::testing::Message() << c.chars << " characters";
    }
    EXPECT_EQ(TokenEstimate::text({}), "~1 tokens");
    EXPECT_EQ(TokenEstimate::text({TranscriptLine{}}), "~3 tokens");
}

TEST(TokenEstimateText, CountsUserPerceivedCharacters) {
    // Four graphemes and 12: 16 characters, 4 tokens. Counted as bytes or code
    // points the family emoji and the combining accents would give more.
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string accented = "e\xCC\x81";
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    EXPECT_EQ(TokenEstimate::text({{.text = family + accented + flag + "a"}}), "~4 tokens");
    // Two lines of two characters each: 2 + 12 + 2 + 12 = 28 characters.
    EXPECT_EQ(TokenEstimate::text({{.text = family + accented}, {.text = flag + "b"}}),
              "~7 tokens");
}

TEST(TokenEstimateText, IgnoresTheProcessLocale) {
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(TokenEstimate::text(estimateLinesOfChars(9748)), "~2.4k tokens");
    std::locale::global(previous);

    // The C library's own locale too.
    const platform::testing::CommaDecimalLocale comma;
    EXPECT_EQ(TokenEstimate::text(estimateLinesOfChars(9748)), "~2.4k tokens");
}

}  // namespace
}  // namespace OrvoUI::Model
