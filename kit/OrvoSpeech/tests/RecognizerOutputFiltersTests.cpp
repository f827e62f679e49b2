/*
 * Pins down the text clean-up applied to recognizer output, through tables of input and exact
 * expected text. The Qwen filter is tested as a whole, with and without a glossary context, and
 * its phrase-loop step also by itself; the Moss filter is tested on bracketed marks. Rows that
 * must stay unchanged matter as much as the others, since they mark where a rule stops.
 */
#include "OrvoSpeech/RecognizerOutputFilters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace OrvoSpeech;

namespace {

// Without a context there is no glossary to match, so an echo in text must survive.
struct CleanCase {
    const char* text;
    std::optional<std::string> context;
    const char* expected;
};

TEST(QwenOutputFilter, CleansEchoesAndLoops) {
    const std::optional<std::string> glossary = "Glossary: Acme, Orbit";
    // An echo is cut from the glossary's heading on when its first non-empty term follows, in any
    // case: "Orbit" is second and stays. Four equal words in a row are removed and three are kept;
    // if just one other word is left, as in "well", the result is empty. Of a repeated phrase the
    // last copy survives, hence "cảm ơn!" with its mark. Accents count, so "Cam" differs from
    // "cảm".
    const CleanCase cases[] = {
        {"  hello there \n", std::nullopt, "hello there"},
        {" \t\n\u3000", std::nullopt, ""},
        {"thanks everyone for joining Glossary: acme, orbit", glossary,
         "thanks everyone for joining"},
        {"okay Glossary: Acme", glossary, ""},
        {"we all met GLOSSARY:  ACME and more", glossary, "we all met"},
        {"we met at noon glossary: Orbit", glossary, "we met at noon glossary: Orbit"},
        {"thanks everyone Glossary: acme", std::nullopt, "thanks everyone Glossary: acme"},
        {"thanks everyone Glossary: acme", std::optional<std::string>("Terms: Acme"),
         "thanks everyone Glossary: acme"},
        {"thanks all of you Glossary: acme", std::optional<std::string>("Glossary: , "),
         "thanks all of you Glossary: acme"},
        {"thanks all of you Glossary: acme", std::optional<std::string>("Glossary:,,Acme"),
         "thanks all of you"},
        {"yes yes yes yes", std::nullopt, ""},
        {"Yes, yes. yes yes!", std::nullopt, ""},
        {"I said no no no no", std::nullopt, "I said"},
        {"no no no", std::nullopt, "no no no"},
        {"well ... ... ... ...", std::nullopt, ""},
        {"we will see we will see we will see you", std::nullopt, "we will see you"},
        {"we will see we will see you", std::nullopt, "we will see we will see you"},
        {"Thank you. thank you, Thank you thank you", std::nullopt, "thank you"},
        {"Cảm ơn. cảm ơn, cảm ơn!", std::nullopt, "cảm ơn!"},
        {"Cam ơn cảm ơn cảm ơn", std::nullopt, "Cam ơn cảm ơn cảm ơn"},
        // Full-width letters fold with their case; ideographic spaces split words.
        {"好的\u3000ＯＫ\u3000ｏｋ！\u3000Ｏｋ\u3000ｏＫ", std::nullopt, ""},
        {"我们 开始 ＯＫ ｏｋ ｏｋ ＯＫ", std::nullopt, "我们 开始"},
        {"Straße STRASSE strasse strasse", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QwenOutputFilter::clean(c.text, c.context), c.expected) << c.text;
    }
}

TEST(QwenOutputFilter, CollapsesPhraseLoopsOnly) {
    // Three copies in a row shrink to one, even twice in a text: "x y" and "z w" both do. Text
    // without a loop keeps its spacing.
    const std::pair<const char*, const char*> cases[] = {
        // Fewer than six words: never changed, spacing kept.
        {"go  on go on go", "go  on go on go"},
        {"a b a b a b", "a b"},
        {"keep  my   spacing please now ok", "keep  my   spacing please now ok"},
        {"so a b c a b c a b c d", "so a b c d"},
        {"x y x y x y z w z w z w", "x y z w"},
        {"one two three four five six one two three four five six one two three four five six end",
         "one two three four five six end"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(QwenOutputFilter::collapsePhraseLoops(text), expected) << text;
    }
}

TEST(MossOutputFilter, StripsMarks) {
    // A closed mark holds a number, or S with digits, and may have spaces inside; "[S]" and "[x1]"
    // do not qualify and stay. An unfinished mark goes only at the end of the text. Runs of
    // spaces, ideographic ones included, become one.
    const std::pair<const char*, const char*> cases[] = {
        {"[S1] hello [0.5]  world [12.", "hello world"},
        {"[\u00A012\u2003] hi [ S2 ]", "hi"},
        {"a [3.] b [S] c", "a b [S] c"},
        {"open [S", "open"},
        {"open [", "open"},
        {"[x1] stays\u3000\u3000here", "[x1] stays here"},
        {"num [\u0663] arabic digit", "num arabic digit"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(MossOutputFilter::clean(text), expected) << text;
    }
}

}  // namespace
