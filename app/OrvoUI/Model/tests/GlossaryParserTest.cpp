/*
 * Feeds texts of many shapes to G::parse and compares the whole result: the format chosen, the
 * rows with the line or item they came from, and the records skipped with a reason. The format
 * comes from the extension and the content together, and text that cannot be read as JSON ends up
 * as a delimited table or a plain list instead of an error. The one refusal checked here is for
 * input over the size limit. The table in the first test covers the shapes, and the later tests
 * cover byte order marks, sorting, bounds and repeated keys.
 */
#include "OrvoUI/Model/GlossaryImport.h"

#include "GlossaryRows.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace OrvoUI::Model;
namespace G = GlossaryImport;
using OrvoUI::Model::test_support::row;

namespace OrvoUI::Model::GlossaryImport {
// GoogleTest finds this function by the namespace of its argument, so it has to stand in the
// namespace of Parsed. Elsewhere a failed comparison would not use it to print the rows and
// reasons.
void PrintTo(const Parsed& p, std::ostream* os) {
    *os << rawValue(p.format) << " rows:";
    for (const Row& r : p.rows) {
        *os << " [" << r.term << " | " << r.aliases << " | " << r.definition << " | "
            << r.languageText() << " @" << r.line << "]";
    }
    *os << " skipped:";
    for (const Skipped& s : p.skipped) *os << " [" << s.line << " " << s.reason << "]";
}
}  // namespace OrvoUI::Model::GlossaryImport
using G::Format;

namespace {

// An object of as many keys as the size limit allows once took minutes.
std::string definitionMap(std::size_t keys) {
    std::string text = "{";
    char key[48];
    // The decrement is part of the condition, so the body sees keys - 1 down to 0 and the unsigned
    // counter is not tested below zero. For three keys the order is 000002, 000001, 000000, which
    // leaves the sorting to the parser.
    for (std::size_t i = keys; i-- > 0;) {
        // Padding to six digits makes the order as text the same as the order as numbers, up to a
        // million keys.
        std::snprintf(key, sizeof key, "%06zu", i);
        // i + 1 equals keys on the first pass alone, so a comma goes before each key but the
        // first.
        text += (i + 1 == keys ? "\"" : ",\"") + std::string(key) + "\":\"d\"";
    }
    return text + "}";
}

G::Parsed parsed(Format format, std::vector<G::Row> rows, std::vector<G::Skipped> skipped = {}) {
    return {format, std::move(rows), std::move(skipped)};
}

}  // namespace

// In JSON the number of a row is its place in the list, counted from 1 and including skipped
// items. In a map of definitions it is the place after sorting, so "A" is 1 although "b" is
// written first. In tables and lists it is the line of the text, with blank lines and comments
// counted.
TEST(GlossaryParser, Shapes) {
    struct Case {
        std::string name;
        std::string text;
        // Without an extension the text alone decides the format. The extension is matched in
        // either letter case, and "json" on text that is not JSON does not stop it from being read
        // as a list.
        std::optional<std::string> ext;
        G::Parsed expected;
    };
    const std::vector<Case> cases = {
        {"json array", "[\"apple\", \" pear \", 3]", std::nullopt,
         parsed(Format::json, {row("apple", 1), row("pear", 2)}, {{3, "Not a term"}})},
        {"json items of every kind",
         "[\"\", \"" + std::string(81, 'x') + "\", null, true, [1], {}]", "JSON",
         parsed(Format::json, {},
                {{1, "No term"},
                 {2, "Longer than 80 characters"},
                 {3, "Not a term"},
                 {4, "Not a term"},
                 {5, "Not a term"},
                 {6, "No term"}})},
        {"terms before items", "{\"items\": [\"b\"], \"terms\": [\"a\"]}", std::nullopt,
         parsed(Format::json, {row("a", 1)})},
        {"map of definitions", "{\"b\": \"x\", \"A\": \"y\"}", std::nullopt,
         parsed(Format::json, {row("A", 1, "", "y"), row("b", 2, "", "x")})},
        {"empty object", "{}", std::nullopt, parsed(Format::json, {})},
        {"object items",
         "{\"glossary\": [{\"Term\": \" eKYC \", \"Heard As\": [\"e kyc\", \"E-KYC\"], \"Lang\": "
         "\"en|vi\", "
         "\"Meaning\": \" Know your customer \"}, {\"word\": \"OTP\", \"aliases\": \"\", "
         "\"alias\": \"one time; "
         "One Time\", \"languages\": [\"English\", \"vi\", \"en\"], \"note\": 5}, {\"definition\": "
         "\"no term\"}, "
         "{\"term\": 7}]}",
         std::nullopt,
         parsed(Format::json,
                {row("eKYC", 1, "e kyc, E-KYC", "Know your customer", {"EN", "VI"}),
                 row("OTP", 2, "one time", "", {"EN", "VI"})},
                {{3, "No term"}, {4, "No term"}})},
        {"not json with json extension", "apple\npear", "json",
         parsed(Format::list, {row("apple", 1), row("pear", 2)})},
        {"bracket text without extension", "[not json", "txt",
         parsed(Format::list, {row("[not json", 1)})},
        {"capitalised key falls back", "{\"Terms\": [\"a\"]}", std::nullopt,
         parsed(Format::list, {row("{\"Terms\": [\"a\"]}", 1)})},
        {"tsv extension wins over commas", "a,b\tc", "tsv",
         parsed(Format::tsv, {row("a,b", 1, "c")})},
        {"csv with semicolons", "a;b;c", "CSV", parsed(Format::csv, {row("a", 1, "b", "c")})},
        {"tsv header", "Term\tAliases\nekyc\te kyc", std::nullopt,
         parsed(Format::tsv, {row("ekyc", 2, "e kyc")})},
        {"csv without header", "apple, pear\nfig", std::nullopt,
         parsed(Format::csv, {row("apple", 1, "pear"), row("fig", 2)})},
        {"header order", "Meaning,Word\nred fruit,apple", std::nullopt,
         parsed(Format::csv, {row("apple", 2, "", "red fruit")})},
        {"header without term name", "Aliases,Definition\nx,y", std::nullopt,
         parsed(Format::csv, {row("x", 2, "x", "y")})},
        {"short first record limits columns", "a,b\nc,d,e,f", std::nullopt,
         parsed(Format::csv, {row("a", 1, "b"), row("c", 2, "d")})},
        {"blank and termless records", "term,alias\n,,\n  ,  \n,x\nok,y", std::nullopt,
         parsed(Format::csv, {row("ok", 5, "y")}, {{4, "No term"}})},
        {"quoted cells",
         "term,definition,language\n\"a, b\",\"says \"\"hi\"\"\nand more\",en|vi\nnext,,",
         std::nullopt,
         parsed(Format::csv,
                {row("a, b", 2, "", "says \"hi\"\nand more", {"EN", "VI"}), row("next", 4)})},
        {"list", "apple\n\n# fruit\npear", std::nullopt,
         parsed(Format::list, {row("apple", 1), row("pear", 4)})},
        {"list limits", " # note\n" + std::string(81, 'a') + "\n\t\n", std::nullopt,
         parsed(Format::list, {}, {{2, "Longer than 80 characters"}})},
        {"first line decides", "apple\npear, plum", std::nullopt,
         parsed(Format::list, {row("apple", 1), row("pear, plum", 2)})},
        {"line numbers keep leading lines", "\n\napple,x\r\npear,y", std::nullopt,
         parsed(Format::csv, {row("apple", 3, "x"), row("pear", 4, "y")})},
        {"CR LF is one line end", "a\r\nb\r\n\r\nc", std::nullopt,
         parsed(Format::list, {row("a", 1), row("b", 2), row("c", 4)})},
        {"invalid bytes become replacement characters", "caf\xFF", std::nullopt,
         parsed(Format::list, {row("caf\xEF\xBF\xBD", 1)})},
        {"empty", "", std::nullopt, parsed(Format::list, {})},
    };
    for (const auto& c : cases) {
        // The view points into the case's own string, which lives as long as the table does.
        const auto ext = c.ext ? std::optional<std::string_view>(*c.ext) : std::nullopt;
        EXPECT_EQ(G::parse(c.text, ext), c.expected) << c.name;
    }
}

TEST(GlossaryParser, ByteOrderMarkKeepsLineNumbers) {
    const std::string text = "apple\n\npear";
    // Comparing whole results shows that the mark becomes neither part of the first term nor a
    // change in the line numbers.
    EXPECT_EQ(G::parse("\xEF\xBB\xBF" + text, std::nullopt), G::parse(text, std::nullopt));
    // The mark has to go before the text is tried as JSON, or the bracket would not come first.
    EXPECT_EQ(G::parse("\xEF\xBB\xBF[\"a\"]", "json").format, Format::json);
}

TEST(GlossaryParser, CanonicalEquivalenceOfTerms) {
    // Both spellings of "café" sort as one text in a definition map, and
    // compare alike when planned.
    const auto p = G::parse("{\"cafe\xCC\x81\": \"decomposed\", \"cafa\": \"x\"}", std::nullopt);
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0].term, "cafa");
    // Normalising serves the sorting only, and the term comes back in the spelling it was written
    // in.
    EXPECT_EQ(p.rows[1].term, "cafe\xCC\x81");
    // Composed, "caf\u00E9" sorts after "caff"; its decomposed bytes alone
    // ("cafe" and a combining accent) would sort before it.
    const auto q = G::parse("{\"cafe\xCC\x81\": \"decomposed\", \"caff\": \"x\"}", std::nullopt);
    ASSERT_EQ(q.rows.size(), 2u);
    EXPECT_EQ(q.rows[0].term, "caff");
    EXPECT_EQ(q.rows[1].term, "cafe\xCC\x81");
}

TEST(GlossaryParser, OutsideInputIsBounded) {
    std::string big(G::maximumInputBytes, 'a');
    // The limit itself is allowed. The push_back below adds the one byte that is too many.
    EXPECT_NO_THROW(G::parse(big, "txt"));
    big.push_back('a');
    try {
        G::parse(big, "txt");
        // Reached only when parse does not throw, so accepting the text counts as a failure.
        FAIL() << "oversized input was read";
    } catch (const GlossaryImportError& e) {
        EXPECT_EQ(e.userDescription(), "That file is over 2 MB: a glossary is a list of words.");
    }
    // Deep JSON is not read as JSON; it falls back to a one-line list.
    const std::string deep = std::string(40, '[') + "\"a\"" + std::string(40, ']');
    EXPECT_EQ(G::parse(deep, "json").format, Format::list);
    const std::string shallow = std::string(3, '[') + "\"a\"" + std::string(3, ']');
    // Three levels still count as JSON and forty do not. The test leaves open where between them
    // the limit lies.
    EXPECT_EQ(G::parse(shallow, "json").format, Format::json);
    // Very deep nesting neither crashes nor recurses.
    const std::string abyss = std::string(500000, '[');
    EXPECT_EQ(G::parse(abyss, "json").format, Format::list);
}

TEST(GlossaryParser, ObjectsOfManyKeys) {
    const std::string text = definitionMap(150000);
    // Each key takes 12 bytes and a comma, so the text has 1,950,001 bytes and stays within the
    // limit of 2 MiB. With more keys, parse could refuse it for its size before reaching the part
    // under test.
    ASSERT_LE(text.size(), G::maximumInputBytes);
    const auto p = G::parse(text, "json");
    ASSERT_EQ(p.rows.size(), 150000u);
    // The keys were written in falling order, so the first and last rows show both the sorting and
    // the numbering after it.
    EXPECT_EQ(p.rows.front(), row("000000", 1, "", "d"));
    EXPECT_EQ(p.rows.back(), row("149999", 150000, "", "d"));

    // Writes each pair of letters twice in a row, from "aa" to "zz": 1352 entries, of which 676
    // are different. The result has to drop the repeats, keep the order and turn the codes into
    // capitals.
    std::string languages = "[{\"term\": \"t\", \"languages\": [";
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            languages += std::string(a == 'a' && b == 'a' ? "" : ",") + "\"" + a + b + "\",\"" + a +
                         b + "\"";
    const auto many = G::parse(languages + "]}]", "json");
    ASSERT_EQ(many.rows.size(), 1u);
    EXPECT_EQ(many.rows[0].languages.size(), 26u * 26u);
    EXPECT_EQ(many.rows[0].languages.back(), "ZZ");
}

TEST(GlossaryParser, RepeatedKeys) {
    // A key written twice keeps its first place and its last value; of keys
    // that differ only in letter case the first written counts.
    EXPECT_EQ(G::parse("{\"b\": \"x\", \"a\": \"y\", \"b\": \"z\"}", std::nullopt),
              parsed(Format::json, {row("a", 1, "", "y"), row("b", 2, "", "z")}));
    // The second "term" replaces the first, so the item is "b", and "note" is read as its
    // definition.
    EXPECT_EQ(G::parse("[{\"term\": \"a\", \"note\": \"n\", \"term\": \"b\"}]", std::nullopt),
              parsed(Format::json, {row("b", 1, "", "n")}));
    EXPECT_EQ(G::parse("[{\"Term\": \"a\", \"term\": \"b\"}]", std::nullopt),
              parsed(Format::json, {row("a", 1)}));
    // Taking the last value matters for the format too: with the 1 there would be no list of terms
    // to read, while the array gives one row.
    EXPECT_EQ(G::parse("{\"terms\": 1, \"terms\": [\"a\"]}", std::nullopt),
              parsed(Format::json, {row("a", 1)}));
}

// Languages are joined by a bar, the same form a table cell uses for several of them, and no
// languages give an empty text.
TEST(GlossaryParser, RowLanguageText) {
    EXPECT_EQ(row("a", 1, "", "", {"EN", "VI"}).languageText(), "EN|VI");
    EXPECT_EQ(row("a", 1).languageText(), "");
    EXPECT_EQ(rawValue(Format::tsv), "tsv");
}
