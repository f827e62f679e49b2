/*
 * Runs a table of texts through correct and compares each result with the exact string expected.
 * The rows cover spacing around punctuation for any language, and sentence capitals for English
 * alone. Each row stands by itself, so a new rule needs only a new row.
 */
#include "Orvo/LocalTranslationGrammar.h"

#include <gtest/gtest.h>

using Orvo::LocalTranslationGrammar::correct;

TEST(LocalTranslationGrammar, Corrections) {
    struct Case {
        const char* text;
        const char* language;
        const char* expected;
    };
    // Capitals are added only when the language is "en" in either case: "EN" gives "Hello. World",
    // while "en-US" and "english" only gain the space. A number takes the place of a sentence's
    // first word, so "2 pears" stays lower case, but "1." ends a sentence and "apples" after it
    // becomes "Apples".
    const std::vector<Case> cases = {
        {"", "en", ""},
        {" \n\t ", "vi", ""},
        {"  one\n\ntwo \t three  ", "fr", "one two three"},
        {"a , b . c ! d ? e ; f : g", "fr", "a, b. c! d? e; f: g"},
        {"( inside )", "fr", "(inside)"},
        {"xin chào , bạn .tên", "vi", "xin chào, bạn. tên"},
        {"hello.world", "EN", "Hello. World"},
        {"hello.world", "en-US", "hello. world"},
        {"hello.world", "english", "hello. world"},
        {"end.) next.] last.\"q\"", "fr", "end.) next.] last. \"q\""},
        {"wait...what", "fr", "wait. . . what"},
        {"so\u2026then", "fr", "so\u2026then"},
        {"one;two:three", "en", "One; two: three"},
        {"who? me! yes. no", "en", "Who? Me! Yes. No"},
        {"\"quoted\" start. (bracket) next", "en", "\"Quoted\" start. (Bracket) next"},
        {"e.g. word", "en", "E. G. Word"},
        {"ßa. straße", "en", "SSa. Straße"},
        {"ß.ß", "en", "SS. SS"},
        // Numbers, links and addresses stay whole.
        {"it costs 3.5 at 10:30.then", "fr", "it costs 3.5 at 10:30. then"},
        {"3 apples", "en", "3 apples"},
        {"3.5 apples. 2 pears", "en", "3.5 apples. 2 pears"},
        {"1. apples", "en", "1. Apples"},
        {"see https://a.b/c now", "en", "See https://a.b/c now"},
        {"https://a.b/c", "en", "https://a.b/c"},
        {"write a@b.co.then", "en", "Write a@b.co.then"},
        {"visit www.x.org. then", "en", "Visit www.x.org. Then"},
        {"a@b.co is here", "en", "a@b.co is here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(correct(c.text, c.language), c.expected) << c.text << " / " << c.language;
    }
}
