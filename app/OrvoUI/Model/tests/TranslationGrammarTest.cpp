/*
 * Runs TranslationGrammar::correct() over tables of text and checks the spacing, white space and
 * sentence capitals it leaves behind. The first test pairs each input and language with one exact
 * output, and the second feeds a result back in and expects no further change. Nothing is shared
 * between the two, so a new rule needs a row of its own in the table.
 */
#include "OrvoUI/Model/TranslationGrammar.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(TranslationGrammar, Corrections) {
    struct Case {
        std::string text;
        std::string language;
        std::string expected;
    };
    // Capitals depend on the language being "en" in either case: "En" gives "Hello", while "en-US"
    // and "vi" leave the letters alone. A digit can open a sentence, so "3 apples" stays, but the
    // full stop in "2. item" starts another one and gives "2. Item".
    const std::vector<Case> cases = {
        {"hello , world .how are you ?fine", "en", "Hello, world. How are you? Fine"},
        {"hello , world .how are you ?fine", "vi", "hello, world. how are you? fine"},
        {"( note )", "vi", "(note)"},
        {"a,b", "vi", "a,b"},
        {"a;b", "vi", "a; b"},
        {"a:b", "vi", "a: b"},
        {"x!y", "vi", "x! y"},
        {"(see above.)", "vi", "(see above.)"},
        {"[1.]", "vi", "[1.]"},
        {" \t\n ", "en", ""},
        {"", "vi", ""},
        {"one\ntwo\r\nthree", "vi", "one two three"},
        {"2. item", "en", "2. Item"},
        {"EN text", "EN", "EN text"},
        {"hello", "En", "Hello"},
        {"hello", "en-US", "hello"},
        {"\"quoted\" start. \"next\"", "en", "\"Quoted\" start. \"Next\""},
        {"stra\xC3\x9F"
         "e. \xC3\x9F"
         "e",
         "en",
         "Stra\xC3\x9F"
         "e. SSe"},
        // Numbers, times, ellipses, runs of punctuation and dotted names stay whole.
        {"3.14", "vi", "3.14"},
        {"pi is 3.14 or so", "en", "Pi is 3.14 or so"},
        {"10:30", "vi", "10:30"},
        {"at 10:30.see you", "vi", "at 10:30.see you"},  // a digit before the full stop
        {"at 10:30 ok .see you", "vi", "at 10:30 ok. see you"},
        {"wait...", "vi", "wait..."},
        {"wait...then", "vi", "wait... then"},
        {"really?!", "vi", "really?!"},
        {"really?!ok", "vi", "really?! ok"},
        {"visit example.com today", "en", "Visit example.com today"},
        {"see e.g. this", "en", "See e.g. This"},
        {"3 apples", "en", "3 apples"},
        {"done. 3 apples", "en", "Done. 3 apples"},
        {"world .how", "en", "World. How"},  // a detached full stop still ends the sentence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslationGrammar::correct(c.text, c.language), c.expected)
            << c.text << " / " << c.language;
    }
}

TEST(TranslationGrammar, OutputIsStableWhenCorrectedAgain) {
    for (const std::string text :
         {"hello , world .how are you ?fine", "wait . . . ok", "a ;b :c"}) {
        // The second pass is compared with the first, not with a literal, so this checks stability
        // without fixing what "wait . . . ok" turns into.
        const std::string once = TranslationGrammar::correct(text, "en");
        EXPECT_EQ(TranslationGrammar::correct(once, "en"), once) << text;
    }
}
