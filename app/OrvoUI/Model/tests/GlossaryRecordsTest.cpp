/*
 * Pins down the text handling beneath a glossary import: finding the first line with text,
 * choosing a delimiter, splitting text into records, and reading the term, alias and language
 * fields. The functions are called one at a time with literal strings, mostly from tables of input
 * and expected output. Many cases turn on what counts as one character, so the bytes of accents,
 * combining marks and unusual line ends are written as escapes.
 */
#include "OrvoUI/Model/GlossaryImport.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace G = GlossaryImport;

TEST(GlossaryRecords, DelimiterChoice) {
    struct Case {
        std::string text, delimiter;
    };
    // Commas and semicolons are counted on the first line that has text, and the semicolon wins
    // only with the higher count. "a;b,c;d" has two against one and gives ";", while the tie in
    // "a,b;c" and the absence of both in "abc" give ",". Delimiters inside quotes count as well,
    // so "\"a,b,c\";d" is two commas against one semicolon.
    const std::vector<Case> cases = {
        {"a;b;c", ";"},       {"a,b;c", ","},       {"a;b,c;d", ";"},     {"abc", ","},
        {"\n\nx;y", ";"},     {"a,b\nc;d;e", ","},  {"\r\n\r\nx;y", ";"}, {"", ","},
        {"\"a,b\";c;d", ";"}, {"\"a,b,c\";d", ","},  // quotes are not considered
    };
    for (const auto& c : cases) EXPECT_EQ(G::delimiter(c.text), c.delimiter) << c.text;
}

TEST(GlossaryRecords, Splitting) {
    using R = G::Record;
    struct Case {
        std::string text;
        std::string delimiter;
        std::vector<R> expected;
    };
    const std::vector<Case> cases = {
        {"a,b\nc,d", ",", {R{{"a", "b"}, 1}, R{{"c", "d"}, 2}}},
        {"a,b\r\nc,d", ",", {R{{"a", "b"}, 1}, R{{"c", "d"}, 2}}},
        {"a\r\rb", ",", {R{{"a"}, 1}, R{{"b"}, 3}}},
        {",", ",", {R{{"", ""}, 1}}},
        {"   ", ",", {R{{"   "}, 1}}},
        {"\"x,y\",z", ",", {R{{"x,y", "z"}, 1}}},
        {"\"said\"\"hi\"\"\",2", ",", {R{{"said\"hi\"", "2"}, 1}}},
        {"\"a\nb\",c\nd", ",", {R{{"a\nb", "c"}, 1}, R{{"d"}, 3}}},
        {"\"a\r\nb\",c\r\nd", ",", {R{{"a\r\nb", "c"}, 1}, R{{"d"}, 3}}},
        {"a\"b,c", ",", {R{{"a\"b", "c"}, 1}}},
        {"\"ab\"c,d", ",", {R{{"abc", "d"}, 1}}},
        {"a,\"b", ",", {R{{"a", "b"}, 1}}},
        {"a,\"b\nc", ",", {R{{"a", "b\nc"}, 1}}},
        {"a,", ",", {R{{"a", ""}, 1}}},
        {"a\n", ",", {R{{"a"}, 1}}},
        {"", ",", {}},
        {"\n\r\n\r", ",", {}},
        {"a,b;c\td", "\t", {R{{"a,b;c", "d"}, 1}}},
        {"\"a\tb\"\tc", "\t", {R{{"a\tb", "c"}, 1}}},
        {"x\xE2\x80\xA8y\xC2\x85z\x0Bw\x0Cv",
         ",",
         {R{{"x"}, 1}, R{{"y"}, 2}, R{{"z"}, 3}, R{{"w"}, 4}, R{{"v"}, 5}}},
        {"caf\xC3\xA9;cafe\xCC\x81", ";", {R{{"caf\xC3\xA9", "cafe\xCC\x81"}, 1}}},
        {"a,\xCC\x81"
         "b",
         ",",
         {R{{"a,\xCC\x81"
             "b"},
            1}}},  // a comma carrying a mark is no comma
    };
    for (const auto& c : cases) EXPECT_EQ(G::records(c.text, c.delimiter), c.expected) << c.text;
}

TEST(GlossaryFields, TermProblems) {
    EXPECT_EQ(G::problem(std::string(80, 'a')), std::nullopt);
    EXPECT_EQ(G::problem(std::string(81, 'a')), "Longer than 80 characters");
    // The length is taken after trimming, so the surrounding white space does not push 80 letters
    // over the limit.
    EXPECT_EQ(G::problem("  " + std::string(80, 'a') + "\t\n"), std::nullopt);
    std::string accented;
    // Each round adds one visible character made of two code points and three bytes. Eighty of
    // them are 240 bytes and still fit, which shows that the limit counts characters.
    for (int i = 0; i < 80; ++i) accented += "e\xCC\x81";
    EXPECT_EQ(G::problem(accented), std::nullopt);
    EXPECT_EQ(G::problem(accented + "e"), "Longer than 80 characters");
    // The last value mixes plain spaces with a line separator, a no-break space and an ideographic
    // space, so trimming has to know Unicode white space and not just ASCII.
    for (const std::string blank :
         {"", "   ", "\t\t", "\n\r\n", " \xE2\x80\xA8 \xC2\xA0\xE3\x80\x80"})
        EXPECT_EQ(G::problem(blank), "No term") << blank;
}

TEST(GlossaryFields, Aliases) {
    struct Case {
        std::string text, canonical;
        std::vector<std::string> list;
    };
    // Pieces are trimmed, empty ones dropped, and repeats that differ only in letter case removed,
    // keeping the first spelling: "a; b, A" leaves "a" and "b". Lower-casing covers accented
    // letters too. The canonical text is the list joined with ", ", whichever separators the input
    // used.
    const std::vector<Case> cases = {
        {"e KYC; eKYC|E-KYC, ekyc", "e KYC, eKYC, E-KYC", {"e KYC", "eKYC", "E-KYC"}},
        {" , ;| \n ", "", {}},
        {"e KYC, eKYC", "e KYC, eKYC", {"e KYC", "eKYC"}},
        {"a; b, A", "a, b", {"a", "b"}},
        {"x\ny\r\nz", "x, y\r\nz", {"x", "y\r\nz"}},  // CR LF is no line feed separator
        {"\xC3\x89t\xC3\xA9, \xC3\xA9T\xC3\x89", "\xC3\x89t\xC3\xA9", {"\xC3\x89t\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(G::normalisedAliases(c.text), c.canonical) << c.text;
        EXPECT_EQ(G::aliasList(c.text), c.list) << c.text;
    }
}

TEST(GlossaryFields, Languages) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        V codes;
    };
    // A piece may be a language name, a word such as "mixed" or "any" that stands for ALL, or a
    // code of exactly two letters, known or not: "xx" is accepted but "eng" and "e1" are dropped.
    // A region after "-" or "_" is ignored, so "vi-VN / en_US" gives VI and EN. Codes are
    // upper-cased and listed once, in order of first appearance.
    const std::vector<Case> cases = {
        {"English, vi", V{"EN", "VI"}},
        {"en|vi|EN", V{"EN", "VI"}},
        {"vi-VN / en_US", V{"VI", "EN"}},
        {"all", V{"ALL"}},
        {"mixed", V{"ALL"}},
        {"Vietnamese & Thai", V{"VI", "TH"}},
        {"Mandarin+any", V{"ZH", "ALL"}},
        {"eng", V{}},
        {"123", V{}},
        {"e1", V{}},
        {"xx", V{"XX"}},
        {"", V{}},
        {"en vi en", V{"EN", "VI"}},
        {"-en", V{"EN"}},
        {"--", V{}},
        {"\xC4\x91\xC3\xA9", V{"\xC4\x90\xC3\x89"}},  // any two letters
        {"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", V{"VI"}},
        {"Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t", V{"VI"}},  // decomposed
        {"en\r\nvi", V{}},  // CR LF is one character: the piece is not two letters
    };
    for (const auto& c : cases) EXPECT_EQ(G::languages(c.text), c.codes) << c.text;
}

TEST(GlossaryRecords, TheFirstLineIsTheFirstWithTextAfterAnyLineEnd) {
    struct Case {
        std::string text;
        std::string first;
    };
    // The line is returned untrimmed, as "  ;x" shows. A combining mark after a line feed does not
    // attach to it, so the break still counts and the mark opens the next line; a comma, by
    // contrast, is changed by such a mark.
    const std::vector<Case> cases = {
        {"", ""},
        {"\n\r\n", ""},
        {"term,alias\nnext", "term,alias"},
        {"\n\n  ;x\n", "  ;x"},
        {"\r\n\ra\rb", "a"},
        {"\v\fb", "b"},
        {"\xC2\x85next", "next"},
        {"\xE2\x80\xA8l\xE2\x80\xA9p", "l"},
        {"\n\xCC\x81"
         "accent",
         "\xCC\x81"
         "accent"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(G::firstLine(c.text), c.first) << c.text;
}
