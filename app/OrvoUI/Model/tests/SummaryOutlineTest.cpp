/*
 * Pins how summary Markdown is cut into sections and items, and how those are then read: a title's
 * theme, an item's due date and task, a paragraph's headline, and the normalized form of a text.
 * Tables of cases go through the outline functions and are compared with whole expected values, so
 * a parse case fixes ids and owners as well as text. One helper builds both the expected items of
 * the parser and the inputs of the item tests. The tests share no state, so their order does not
 * matter.
 */
#include "OrvoUI/Model/SummaryOutline.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace O = SummaryOutline;

namespace {

// The defaults stand for an item without number or owner, so a case spells out just what it
// expects to differ. Item ids are passed by hand because the parser numbers items from 0 within
// their section.
O::Item outlineItem(int id, O::Item::Kind kind, std::string text, std::int64_t number = 0,
                    std::optional<std::string> owner = std::nullopt) {
    O::Item item;
    item.id = id;
    item.kind = kind;
    item.text = std::move(text);
    item.number = number;
    item.owner = std::move(owner);
    return item;
}

constexpr auto bullet = O::Item::Kind::bullet;
constexpr auto numbered = O::Item::Kind::numbered;
constexpr auto paragraph = O::Item::Kind::paragraph;

}  // namespace

TEST(SummaryOutline, Parse) {
    struct Case {
        std::string name;
        std::string markdown;
        std::vector<O::Section> sections;
    };
    // Section ids count headings, even those that show nothing: "# A" directly followed by "## B"
    // drops A, yet B keeps id 1. Text before the first heading goes to a section titled "Summary".
    // A number that cannot be read falls back to the item's one-based place, so the fourth and
    // fifth items get 4 and 5 although the third is numbered 9. Owners are split off in list items
    // under an actions title, not in paragraphs; a name of 29 letters passes and one of 30 stays
    // in the text.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"blank", "\n  \n\t\n", {}},
        {"no heading",
         "Hello there",
         {{0, "Summary", {outlineItem(0, paragraph, "Hello there")}, {}}}},
        {"two headings then a bullet",
         "# A\n## B\n- x",
         {{1, "B", {outlineItem(0, bullet, "x")}, {}}}},
        {"closing hashes and no-space hashes",
         "## Title ##\n#nope\n####### seven",
         {{0,
           "Title",
           {outlineItem(0, paragraph, "#nope"), outlineItem(1, paragraph, "####### seven")},
           {}}}},
        {"fences hide lines",
         "# A\n```\n- hidden\n\n- hidden\n```\n~~~js\nx\n~~~\n- shown",
         {{0, "A", {outlineItem(0, bullet, "shown")}, {}}}},
        {"unclosed fence hides the rest",
         "# A\n- a\n```\n- b\n# B\n- c",
         {{0, "A", {outlineItem(0, bullet, "a")}, {}}}},
        {"mermaid before the first heading",
         "```mermaid\ngraph TD\nA-->B\n```\n# Next\n- x",
         {{0, "Summary", {}, {"graph TD\nA-->B"}}, {1, "Next", {outlineItem(0, bullet, "x")}, {}}}},
        {"mermaid under a heading", "# Flow\n```mermaid\na\n```", {{0, "Flow", {}, {"a"}}}},
        {"task boxes",
         "- [x] done\n- [ ] open\n- [X]  caps",
         {{0,
           "Summary",
           {outlineItem(0, bullet, "done"), outlineItem(1, bullet, "open"),
            outlineItem(2, bullet, "caps")},
           {}}}},
        {"numbers kept and unreadable",
         "3. a\n7) b\n9.  c\n\u0663. d\n99999999999999999999. e",
         {{0,
           "Summary",
           {outlineItem(0, numbered, "a", 3), outlineItem(1, numbered, "b", 7),
            outlineItem(2, numbered, "c", 9), outlineItem(3, numbered, "d", 4),
            outlineItem(4, numbered, "e", 5)},
           {}}}},
        {"quote paragraph",
         "> quoted  ",
         {{0, "Summary", {outlineItem(0, paragraph, "quoted")}, {}}}},
        {"owners in an actions section",
         "## Action items\n- Anna: send the deck\n1. Bao Tran: book it\nCarl: plain paragraph\n"
         "- " +
             std::string(29, 'a') + ": long\n- " + std::string(30, 'a') +
             ": too long\n"
             "- 4chan: digit\n- R2D2: digit inside\n- Dana:\n- O’Neil-Smith Jr.: ok",
         {{0,
           "Action items",
           {outlineItem(0, bullet, "send the deck", 0, "Anna"),
            outlineItem(1, numbered, "book it", 1, "Bao Tran"),
            outlineItem(2, paragraph, "Carl: plain paragraph"),
            outlineItem(3, bullet, "long", 0, std::string(29, 'a')),
            outlineItem(4, bullet, std::string(30, 'a') + ": too long"),
            outlineItem(5, bullet, "4chan: digit"), outlineItem(6, bullet, "R2D2: digit inside"),
            outlineItem(7, bullet, "Dana:"), outlineItem(8, bullet, "ok", 0, "O’Neil-Smith Jr.")},
           {}}}},
        {"no owners elsewhere",
         "## Notes\n- Anna: send the deck",
         {{0, "Notes", {outlineItem(0, bullet, "Anna: send the deck")}, {}}}},
        {"crlf", "# A\r\n\r\n- x\r\n", {{0, "A", {outlineItem(0, bullet, "x")}, {}}}},
        {"empty bullets show nothing",
         "# A\n- x\n- \n*\n+  \n- y\n# B\n-",
         {{0, "A", {outlineItem(0, bullet, "x"), outlineItem(1, bullet, "y")}, {}}}},
    };
    // Compares complete sections, so an unexpected extra item, owner or diagram fails the case
    // too.
    for (const Case& c : cases) EXPECT_EQ(O::parse(c.markdown), c.sections) << c.name;
}

TEST(SummaryOutline, Themes) {
    struct Case {
        std::string title;
        O::Theme theme;
    };
    // Matching ignores case, and the order of the themes counts: a title naming both action items
    // and decisions is an actions title. "Reopened tickets" lands in risks although "open" stands
    // inside a word.
    const std::vector<Case> cases = {
        {"Action items and decisions", O::Theme::actions},
        {"NEXT STEPS", O::Theme::actions},
        {"Decisions", O::Theme::decisions},
        {"Reopened tickets", O::Theme::risks},
        {"Scope", O::Theme::requirements},
        {"Summary", O::Theme::overview},
        {"Budget", O::Theme::other},
    };
    for (const Case& c : cases) EXPECT_EQ(O::theme(c.title), c.theme) << c.title;
    // The member gives the same kind of answer from the section's own title; items are not needed
    // for it.
    EXPECT_EQ((O::Section{0, "Follow-up", {}, {}}).theme(), O::Theme::actions);
}

TEST(SummaryOutline, DueAndTask) {
    struct Case {
        std::string text;
        std::optional<std::string> due;
        std::string task;
    };
    // The last "due" marker splits the text, so with two of them the first stays in the task. A
    // "due" marker wins over a later "hạn", which then remains part of the date. A marker with
    // nothing after it gives no date but is still cut from the task.
    const std::vector<Case> cases = {
        {"Send deck · due Mon · due Fri ", "Fri", "Send deck · due Mon"},
        {"Send deck · due Mon · hạn thứ Sáu", "Mon · hạn thứ Sáu", "Send deck"},
        {"Gửi báo cáo · hạn thứ Hai", "thứ Hai", "Gửi báo cáo"},
        {"Trailing · due ", std::nullopt, "Trailing"},
        {"No marker", std::nullopt, "No marker"},
    };
    for (const Case& c : cases) {
        const O::Item item = outlineItem(0, bullet, c.text);
        EXPECT_EQ(item.due(), c.due) << c.text;
        EXPECT_EQ(item.task(), c.task) << c.text;
    }
}

TEST(SummaryOutline, Headline) {
    struct Case {
        std::string text;
        std::optional<O::Headline> headline;
    };
    // The first two rows lie on either side of a length: "Elevenchar." has 11 characters and gives
    // no headline, "Twelvechars!" has 12 and does. The end mark stays with the headline, the space
    // after it goes, and a lone sentence has no rest to split off.
    const std::vector<Case> cases = {
        {"Elevenchar. Rest", std::nullopt},
        {"Twelvechars! Rest here", O::Headline{"Twelvechars!", "Rest here"}},
        {"Only one sentence here.", std::nullopt},
        {"Version a.b is out now. Yes", std::nullopt},
        {"Waiting for it… and then", O::Headline{"Waiting for it…", "and then"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outlineItem(0, paragraph, c.text).headline(), c.headline) << c.text;
    // This text would be long enough and has a rest, so it is the bullet kind that rules the
    // headline out.
    EXPECT_EQ(outlineItem(0, bullet, "Twelve chars! Rest here").headline(), std::nullopt);
}

TEST(SummaryOutline, Normalized) {
    // Emphasis and code marks vanish without leaving a space, hence "buildnow", while a run of
    // white space, line breaks and U+2028 included, becomes one space.
    EXPECT_EQ(O::normalized("**Ship** the `build`_now_\n\n  Then   REST\u2028x"),
              "ship the buildnow then rest x");
    EXPECT_EQ(O::normalized("  "), "");
}
