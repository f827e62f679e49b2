/*
 * Pins how transcripts are split into words, how the differences are counted and how the counts
 * become a rate. The expected values list substitutions, deletions, insertions and reference
 * words, in that order.
 */
#include "OrvoEvaluation/WordErrorRate.h"

#include <gtest/gtest.h>

using namespace OrvoEvaluation;

TEST(WordErrorRate, CountsEachKindOfErrorAgainstTheReferenceWords) {
    struct Case {
        const char* reference;
        const char* hypothesis;
        WordErrors expected;
    };
    const Case cases[] = {
        {"the release is on friday", "the release is on friday", {0, 0, 0, 5}},
        {"the release is on friday", "the release was on friday", {1, 0, 0, 5}},
        {"the release is on friday", "the release on friday", {0, 1, 0, 5}},
        {"the release is on friday", "so the release is on friday", {0, 0, 1, 5}},
        {"the release is on friday", "", {0, 5, 0, 5}},
        {"", "hello there", {0, 0, 2, 0}},
        // Two words for one: one substitution and one insertion, not two
        // substitutions and a deletion.
        {"we ship tomorrow", "we ship to morrow", {1, 0, 1, 3}},
        // A word moved from the end to the front: one insertion and one deletion.
        {"a b c d", "d a b c", {0, 1, 1, 4}},
    };
    // The trace names the failing pair, which the shared expectation line alone would not tell.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " | " + c.hypothesis);
        EXPECT_EQ(wordErrors(c.reference, c.hypothesis), c.expected);
    }
}

// A hyphen splits a word in two, while an apostrophe stays inside its word. Case folding has to
// reach beyond ASCII, as the accented capital shows.
TEST(WordErrorRate, ComparesWordsNotHowTheyWereWritten) {
    EXPECT_EQ(scoredWords("Good morning, everyone. Let's keep the stand-up short!"),
              (std::vector<std::string>{"good", "morning", "everyone", "let's", "keep", "the",
                                        "stand", "up", "short"}));
    // Typographic punctuation separates words too; the curly apostrophe is
    // the plain one.
    EXPECT_EQ(scoredWords("\u201cQuoted\u201d words\u2026 and \u00c9LAN\u2014isn\u2019t it"),
              (std::vector<std::string>{"quoted", "words", "and", "\u00e9lan", "isn't", "it"}));
    EXPECT_EQ(wordErrors("Agreed. I will write that in the notes.",
                         "agreed i will write that in the notes")
                  .errors(),
              0);
}

// Sums add the counts, not the rates: one deletion in 4 words plus one insertion against 2 words
// gives 2/6, where averaging 0.25 and 0.5 would give 0.375.
TEST(WordErrorRate, RateIsErrorsOverReferenceWordsAndAddsUp) {
    WordErrors total = wordErrors("one two three four", "one two three");
    EXPECT_DOUBLE_EQ(total.rate(), 0.25);
    total += wordErrors("five six", "five seven six");
    EXPECT_EQ(total, (WordErrors{0, 1, 1, 6}));
    EXPECT_DOUBLE_EQ(total.rate(), 2.0 / 6.0);
    // With no reference words the division would be 0/0, so the rate has to be defined as zero
    // here.
    EXPECT_DOUBLE_EQ(wordErrors("", "").rate(), 0.0);
}
