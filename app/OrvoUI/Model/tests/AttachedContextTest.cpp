/*
 * Pins down how attached context items are limited, cleaned, cut and joined into one text under a
 * character budget, and how an item is stored as JSON. The digest builds on the steps tested
 * before it: raw text goes to the redactor, is compacted, gets a share of the budget and is
 * clipped if longer than that. Its expected lengths therefore reuse the share and clip numbers.
 */
#include "OrvoUI/Model/AttachedContext.h"

#include "Text/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace OrvoUI::Model;
using AC = AttachedContext;

namespace {

// Braced initialisers are evaluated left to right, so the id is built from name before name is
// moved away; the id has to stay ahead of it.
AC::Item contextItem(std::string name, std::string text, double addedAt = 0, bool included = true) {
    return {"id-" + name,    AC::Kind::file, std::move(name), std::nullopt,
            std::move(text), included,       addedAt};
}

// Limits are measured in graphemes, while std::string::size counts bytes and overstates accented
// text.
std::size_t characters(const std::string& text) {
    return platform::text::graphemeCount(text);
}

}  // namespace

TEST(AttachedContext, ProblemsAndLimits) {
    EXPECT_EQ(AC::message(AC::Problem::aiOff),
              "Turn on AI to add context. With AI off nothing is sent, so there is nothing for "
              "context to do.");
    EXPECT_EQ(AC::message(AC::Problem::tooMany), "A meeting holds up to 12 context items.");
    EXPECT_EQ(AC::message(AC::Problem::empty), "There is nothing to add.");
    EXPECT_EQ(AC::message(AC::Problem::notText), "That file isn\u2019t text Orvo can read.");
    EXPECT_EQ(AC::message(AC::Problem::unreadable), "Couldn\u2019t read that file.");

    EXPECT_EQ(AC::canAdd(0), std::nullopt);
    EXPECT_EQ(AC::canAdd(11), std::nullopt);
    EXPECT_EQ(AC::canAdd(12), AC::Problem::tooMany);
    EXPECT_EQ(AC::canAdd(40), AC::Problem::tooMany);

    // Four characters make a token and a started group counts whole, so 5 gives 2.
    const std::pair<std::int64_t, std::int64_t> tokens[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}};
    for (const auto& [chars, expected] : tokens) EXPECT_EQ(AC::estimatedTokens(chars), expected);
    EXPECT_EQ(contextItem("n", "e\xCC\x81t\xC3\xA9").characters(), 3);
}

TEST(AttachedContext, Compact) {
    const std::string long81(81, 'L');
    struct Case {
        std::string in, out;
    };
    // A line of three or more equal marks vanishes, even with spaces between them. One to six #
    // are stripped only before a space. A repeat is dropped only directly after its twin, ignoring
    // letter case, and the 81-character pair shows that long lines are exempt.
    const std::vector<Case> cases = {
        {"a\r\nb\rc\n", "a\nb\nc"},
        {"\t x\t\ty   z  \t", "x y z"},
        {"a\n---\n= = =\n___\n***\n~ ~ ~ ~\n###\nb", "a\nb"},
        {"--\n-=-\n-*-", "--\n-=-\n-*-"},  // too short, or mixed
        {"# Title\n###### Six\n####### Seven\n#Tight", "Title\nSix\n####### Seven\n#Tight"},
        {"A **bold** and **more** word, ** not", "A bold and more word, ** not"},
        {"Hello\nHELLO\nhello there", "Hello\nhello there"},
        {long81 + "\n" + long81, long81 + "\n" + long81},
        {"\n\n a\n\n\n\nb\n\n\n", "a\n\nb"},
        // Repeats further apart stay: code and table rows repeat short lines.
        {"if a {\n}\nif b {\n}", "if a {\n}\nif b {\n}"},
        {"| 1 |\n| x |\n| 1 |", "| 1 |\n| x |\n| 1 |"},
        {"X\n\nX\n\nY", "X\n\nX\n\nY"},
        // A dropped rule line is no previous line: the empty lines around it merge.
        {"a\n\n----\n\nb", "a\n\nb"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AC::compact(c.in), c.out) << c.in;
}

TEST(AttachedContext, ClipAndShares) {
    EXPECT_EQ(AC::clip("abc", 3), "abc");
    // A cut sets aside 12 characters of the limit, so 12 and 5 leave no head, only the
    // six-character mark, which may exceed the limit. Below, 26 gives a head of 14 with its break
    // at 12, 25 gives 13 with the break at 9, and 33 gives 21.
    EXPECT_EQ(AC::clip(std::string(20, 'x'), 12), "\n[cut]");
    EXPECT_EQ(AC::clip(std::string(20, 'x'), 5), "\n[cut]");
    // The last break keeps more than three quarters of the head: cut there.
    EXPECT_EQ(AC::clip(std::string(12, 'a') + "\n" + std::string(20, 'b'), 26),
              std::string(12, 'a') + "\n[cut]");
    // Exactly three quarters is not more.
    EXPECT_EQ(AC::clip(std::string(9, 'a') + "\n" + std::string(20, 'b'), 25),
              std::string(9, 'a') + "\nbbb\n[cut]");
    // Counted in characters, never splitting one.
    EXPECT_EQ(AC::clip(std::string(20, 'x') + "e\xCC\x81" + std::string(20, 'y'), 33),
              std::string(20, 'x') + "e\xCC\x81\n[cut]");

    struct Case {
        std::vector<std::int64_t> lengths, overheads;
        std::int64_t budget;
        std::vector<std::int64_t> shares;
    };
    // Overheads come off the budget first, then short bodies are met in full and the rest is split
    // evenly: 200000 − 14 − 100 = 199886. With 45 for 10, 20 and 30, the remaining 35 makes 17
    // each and one stays unspent.
    const std::vector<Case> cases = {
        {{100, 300000}, {7, 7}, 200000, {100, 199886}},
        {{10, 20, 30}, {0, 0, 0}, 45, {10, 17, 17}},
        {{10, 20, 30}, {0, 0, 0}, 100, {10, 20, 30}},
        {{0, 5}, {0, 0}, 100, {0, 5}},
        {{50, 50}, {30, 30}, 60, {0, 0}},
        {{}, {}, 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AC::shares(c.lengths, c.overheads, c.budget), c.shares);
}

TEST(AttachedContext, DigestSharesTheBudgetFairly) {
    const auto short100 = std::string(100, 's');
    const auto long300k = std::string(300000, 'x');
    const std::string digest =
        AC::digest({contextItem("b", long300k, 2), contextItem("a", short100, 1)}, 200000);
    EXPECT_LE(characters(digest), 200000u);
    EXPECT_EQ(digest.substr(0, 5 + 100 + 2 + 5), "## a\n" + short100 + "\n\n## b\n");
    EXPECT_TRUE(digest.ends_with("x\n[cut]"));
    // b's share is 199886; clipping takes 12 off and adds the 6 of the mark, so the whole is
    // 199992 characters, below the budget.
    EXPECT_EQ(characters(digest), 5u + 100 + 2 + 5 + 199886 - 12 + 6);

    EXPECT_EQ(AC::digest({contextItem("a", "t", 0, false)}, 1000), "");
    EXPECT_EQ(AC::digest({contextItem("a", "t")}, 0), "");
    EXPECT_EQ(AC::digest({}, 1000), "");
}

TEST(AttachedContext, DigestLeavesOutItemsTooSmallToShow) {
    // Two items of 7 characters' overhead each: 60 + 14 leaves 60 for the bodies.
    const std::string body(100, 'y');
    // 14 pays both overheads and 5 the whole of "short", leaving b exactly 40. A body that must be
    // cut needs more than that, or its heading goes too. With 41, 29 characters remain before the
    // mark.
    const std::string at40 =
        AC::digest({contextItem("a", "short", 1), contextItem("b", body, 2)}, 14 + 5 + 40);
    EXPECT_EQ(at40, "## a\nshort");
    const std::string at41 =
        AC::digest({contextItem("a", "short", 1), contextItem("b", body, 2)}, 14 + 5 + 41);
    EXPECT_EQ(at41, "## a\nshort\n\n## b\n" + std::string(29, 'y') + "\n[cut]");
    // A small body given whole shows, an empty one never does.
    EXPECT_EQ(AC::digest({contextItem("a", "tiny"), contextItem("e", " \n\t")}, 1000),
              "## a\ntiny");
}

TEST(AttachedContext, DigestRedactsBeforeCompacting) {
    std::vector<std::string> seen;
    const AC::Redactor redact = [&](std::string_view text) {
        seen.emplace_back(text);
        std::string out(text);
        // The replacement ends in extra spaces, which would survive into the digest if compacting
        // ran before redaction.
        if (auto at = out.find("Alice"); at != std::string::npos) out.replace(at, 5, "[name]   ");
        return out;
    };
    const auto digest =
        AC::digest({contextItem("n", "Ask  Alice\n\n\nnow", 1), contextItem("m", "x", 0, false)},
                   1000, redact);
    // One entry with its blanks intact: the redactor saw raw text, and the excluded item was not
    // passed to it.
    EXPECT_EQ(seen, std::vector<std::string>{"Ask  Alice\n\n\nnow"});
    EXPECT_EQ(digest, "## n\nAsk [name]\n\nnow");
}

TEST(AttachedContext, ItemJson) {
    AC::Item file{"c1", AC::Kind::file, "plan.md", "/home/u/plan.md", "text", false, 1700000000.5};
    // ordered_json keeps the order in which fields are written; plain json sorts its keys, and the
    // dumped text would differ.
    const nlohmann::ordered_json encoded = file;
    EXPECT_EQ(encoded.dump(),
              R"({"id":"c1","kind":"file","name":"plan.md","origin":"/home/u/plan.md",)"
              R"("text":"text","included":false,"addedAt":1700000000.5})");
    EXPECT_EQ(encoded.get<AC::Item>(), file);

    // A missing origin is left out of the object, and addedAt prints as 12.0 because it is a
    // double.
    AC::Item note{"c2", AC::Kind::note, "Note", std::nullopt, "typed", true, 12};
    const nlohmann::ordered_json noteJson = note;
    EXPECT_EQ(
        noteJson.dump(),
        R"({"id":"c2","kind":"note","name":"Note","text":"typed","included":true,"addedAt":12.0})");
    EXPECT_EQ(nlohmann::json::parse(noteJson.dump()).get<AC::Item>(), note);
    auto withNull = nlohmann::json::parse(noteJson.dump());
    withNull["origin"] = nullptr;
    EXPECT_EQ(withNull.get<AC::Item>(), note);

    // Each text has a single defect, in letter case, presence or type. Reading must throw the
    // library's exception and not coerce the value.
    const std::vector<std::string> broken = {
        R"({"id":"c","kind":"Note","name":"n","text":"t","included":true,"addedAt":1})",
        R"({"id":"c","kind":"note","name":"n","included":true,"addedAt":1})",
        R"({"id":"c","kind":"note","name":"n","text":"t","included":1,"addedAt":1})",
        R"({"id":"c","kind":"note","name":"n","text":"t","included":true,"addedAt":"1"})",
        R"({"id":"c","kind":"note","name":"n","text":"t","included":true,"addedAt":true})",
        R"({"id":"c","kind":"note","name":"n","origin":3,"text":"t","included":true,"addedAt":1})",
    };
    for (const auto& text : broken)
        EXPECT_THROW(nlohmann::json::parse(text).get<AC::Item>(), nlohmann::json::exception)
            << text;
}
