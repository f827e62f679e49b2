/*
 * Tests how a glossary turns raw lines into terms and terms into a context string. Terms are
 * deduplicated by their normalized key but kept in the spelling seen first, and that kept list is
 * what the context string joins. Tests build glossaries in memory, so no state or order links
 * them.
 */
#include "OrvoDomain/Glossary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoDomain::Glossary;

TEST(Glossary, NormalizesCaseHyphensUnderscoresAndWhitespace) {
    const std::pair<std::string, std::string> cases[] = {
        {"Follow_Up", "follow up"},
        {"follow-up", "follow up"},
        {" follow  up", "follow up"},
        {"A\t-_ B\u00a0C", "a b c"},
        {"\u0130stanbul", "i\u0307stanbul"},  // full lower-casing, not per-byte
        {"cafe\u0301", "caf\u00e9"},          // composed to NFC
        {"-", ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Glossary::normalize(input), expected) << input;
}

TEST(Glossary, KeepsTheFirstSpellingOfEachTerm) {
    const Glossary g(
        {"  Kubernetes ", "kubernetes", "# comment", "", "follow-up", "Follow_Up", "follow  up"});
    // Kept terms lose their outer spaces but not their case: "  Kubernetes " becomes "Kubernetes"
    // and its key "kubernetes" rejects the second entry.
    EXPECT_EQ(g.terms, (std::vector<std::string>{"Kubernetes", "follow-up"}));
    EXPECT_EQ(g.contextString(), "Glossary: Kubernetes, follow-up");
}

TEST(Glossary, ComposedAndCombiningCafeAreOneTerm) {
    const std::string combining = "cafe\u0301";
    const std::string composed = "caf\u00e9";
    EXPECT_EQ(Glossary({combining, composed}).terms, std::vector<std::string>{combining});
    EXPECT_EQ(Glossary({composed, combining}).terms, std::vector<std::string>{composed});
}

TEST(Glossary, CommentsAndPunctuationOnlyTerms) {
    EXPECT_TRUE(Glossary({"#general", "   #general"}).terms.empty());
    // "-" normalises to the empty key, so a later "_" duplicates it.
    EXPECT_EQ(Glossary({"-", "_"}).terms, std::vector<std::string>{"-"});
}

TEST(Glossary, EmptyGlossaryHasNoContext) {
    EXPECT_EQ(Glossary().contextString(), std::nullopt);
    EXPECT_EQ(Glossary({"", "  ", "#x"}).contextString(), std::nullopt);
}

TEST(Glossary, ContextStopsAtTheFirstTermThatDoesNotFit) {
    // The limit is 1000 including the prefix "Glossary: " of 10, so 990 letters just fit and 991
    // leave the bare heading.
    EXPECT_EQ(Glossary({std::string(990, 'a')}).contextString()->size(), 1000u);
    EXPECT_EQ(Glossary({std::string(991, 'a')}).contextString(), "Glossary:");
    // "abc" would still fit after the 500 letters, but the 600 that overflow end the list, so
    // later short terms are not pulled forward.
    const Glossary g({std::string(500, 'a'), std::string(600, 'b'), "abc"});
    EXPECT_EQ(g.contextString(), "Glossary: " + std::string(500, 'a'));
}

TEST(Glossary, ContextLengthCountsGraphemesNotBytes) {
    // 990 user-perceived characters of two bytes (and two code points) each.
    std::string term;
    for (int i = 0; i < 990; ++i) term += "e\u0301";
    const auto context = Glossary({term}).contextString();
    ASSERT_TRUE(context);
    EXPECT_EQ(*context, "Glossary: " + term);
    term += "e";
    EXPECT_EQ(Glossary({term}).contextString(), "Glossary:");
}

TEST(Glossary, FileContentsSplitAtEveryNewlineCharacter) {
    EXPECT_EQ(Glossary::fromFileContents("alpha\r\nbeta\n\n# note\n").terms,
              (std::vector<std::string>{"alpha", "beta"}));
    // The literal is split after \x0b and \x0c because a hex escape would otherwise swallow the
    // following "e" or "f" as another digit.
    EXPECT_EQ(Glossary::fromFileContents("a\u2028b\u0085c\u2029d\x0b"
                                         "e\x0c"
                                         "f\rg")
                  .terms,
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}
