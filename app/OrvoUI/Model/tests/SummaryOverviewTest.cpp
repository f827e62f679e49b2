/*
 * Checks what the summary overview shows for a parsed outline: counts per theme, colours, card
 * layout, folding, and the citations behind each row. The citation tests start from stored
 * sections, write them as Markdown, parse that text again and look the rows up in an index built
 * from the stored items. The text tests send typed or stored text through the editor's render and
 * serialize steps, or straight to the parser, and compare the plain text shown at the end. Small
 * builders supply the sections, citations and stored items.
 */
#include "OrvoUI/Model/InlineMarkdown.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryOverview.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/Utf16Text.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;
namespace O = SummaryOutline;
namespace V = SummaryOverview;

namespace {

// Makes a section whose weight is set by the number of bullets alone; the title matters where a
// theme is derived from it. Zero items is a valid input and gives an empty section.
O::Section overviewSection(int id, std::string title, int items) {
    O::Section section;
    section.id = id;
    section.title = std::move(title);
    for (int i = 0; i < items; ++i) {
        O::Item item;
        item.id = i;
        item.kind = O::Item::Kind::bullet;
        item.text = "item " + std::to_string(i);
        section.items.push_back(item);
    }
    return section;
}

// Keeps the order of the sections, so comparing the result checks the sequence as well as the
// membership.
std::vector<int> overviewIDs(const std::vector<O::Section>& sections) {
    std::vector<int> ids;
    for (const auto& section : sections) ids.push_back(section.id);
    return ids;
}

// A different prefix for each stored item keeps their citation lists unequal, so a lookup that
// returns another item's list is noticed. Counts up to 10 keep the second argument in the form
// "0:00" to "0:09".
std::vector<Citation> overviewCites(const std::string& prefix, int count) {
    std::vector<Citation> cites;
    for (int i = 0; i < count; ++i) {
        cites.emplace_back(prefix + std::to_string(i), "0:0" + std::to_string(i), "m1");
    }
    return cites;
}

SummaryItem storedItem(std::string text, std::vector<Citation> cites,
                       std::optional<std::string> owner = std::nullopt,
                       std::optional<std::string> number = std::nullopt) {
    SummaryItem item;
    item.text = std::move(text);
    item.cites = std::move(cites);
    item.owner = std::move(owner);
    item.number = std::move(number);
    // An item is a bullet exactly when it has no number. The test is for presence, not for a
    // numeric value, so "REQ-01" makes a numbered item just as "1" does.
    item.bullet = !item.number;
    return item;
}

}  // namespace

TEST(SummaryOverviewStats, CountsItemsByTheme) {
    // "Open questions" and "Risks" share a theme, so four sections make three stats and the last
    // one counts 1 + 2 = 3.
    const std::vector<O::Section> sections = {
        overviewSection(0, "Decisions", 2), overviewSection(1, "Next steps", 3),
        overviewSection(2, "Open questions", 1), overviewSection(3, "Risks", 2)};
    const auto stats = V::stats(sections);
    // Stops the test here if the size is wrong, since the lines below index the vector without a
    // check.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(
        stats[0],
        (V::Stat{
            "decisions", Icon::gavel, "Decisions", 2, {Icon::gavel, "localText", "localSoft"}}));
    EXPECT_EQ(stats[1], (V::Stat{"actions",
                                 Icon::taskAlt,
                                 "Action items",
                                 3,
                                 {Icon::taskAlt, "accentText", "accentSoft"}}));
    EXPECT_EQ(
        stats[2],
        (V::Stat{"open", Icon::help, "Open questions", 3, {Icon::help, "warnText", "warnSoft"}}));
}

TEST(SummaryOverviewStats, KeepsOnlyCountsAboveZero) {
    // A title that names two themes counts once: its 4 items go to actions and none to decisions.
    // "Background" has 5 items but belongs to no counted theme.
    const auto mixed = V::stats(
        {overviewSection(0, "Action items and decisions", 4), overviewSection(1, "Background", 5)});
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].id, "actions");
    EXPECT_EQ(mixed[0].count, 4);
    EXPECT_TRUE(V::stats({overviewSection(0, "Decisions", 0)}).empty());
    EXPECT_TRUE(V::stats({}).empty());
}

TEST(SummaryOverviewTint, EachTheme) {
    struct Case {
        O::Theme theme;
        V::Tint tint;
    };
    // Overview and actions share their colours and differ by icon, as do requirements and other; a
    // change to one pair of colour names therefore touches two rows.
    const std::vector<Case> cases = {
        {O::Theme::overview, {Icon::summarize, "accentText", "accentSoft"}},
        {O::Theme::decisions, {Icon::gavel, "localText", "localSoft"}},
        {O::Theme::actions, {Icon::taskAlt, "accentText", "accentSoft"}},
        {O::Theme::risks, {Icon::help, "warnText", "warnSoft"}},
        {O::Theme::requirements, {Icon::assignment, "t2", "fill"}},
        {O::Theme::other, {Icon::subject, "t2", "fill"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(V::tint(c.theme), c.tint) << static_cast<int>(c.theme);
    }
}

TEST(SummaryOverviewLayout, SplitsByWeightWithTiesToTheLeft) {
    // Item counts alone would send D to the right, since the left holds 3 and the right 1 + 1 = 2.
    // The expected result needs a section to weigh something by itself: with one added for each,
    // the left stands at 4 and the right at 2 + 2 = 4, and the tie sends D left.
    const auto [left, right] = V::split({overviewSection(1, "A", 3), overviewSection(2, "B", 1),
                                         overviewSection(3, "C", 1), overviewSection(4, "D", 4)});
    EXPECT_EQ(overviewIDs(left), (std::vector<int>{1, 4}));
    EXPECT_EQ(overviewIDs(right), (std::vector<int>{2, 3}));
    // A section without items still gets a place, in the left column.
    const auto [one, none] = V::split({overviewSection(7, "A", 0)});
    EXPECT_EQ(overviewIDs(one), (std::vector<int>{7}));
    EXPECT_TRUE(none.empty());
}

TEST(SummaryOverviewLayout, LeadCardAndColumns) {
    // With the lead taken out, one section is left to follow it, which is too few for two columns
    // even at size l.
    const std::vector<O::Section> withLead = {overviewSection(0, "Overview", 1),
                                              overviewSection(2, "Decisions", 2)};
    const auto lone = V::cards(withLead, SizeClass::l);
    // The lead is optional and is dereferenced on the next line, so the test must end here if it
    // is absent.
    ASSERT_TRUE(lone.lead);
    EXPECT_EQ(lone.lead->id, 0);
    EXPECT_EQ(overviewIDs(lone.following), (std::vector<int>{2}));
    EXPECT_FALSE(lone.twoColumns);

    // Two sections follow the lead here, so the size class alone decides between one column and
    // two.
    const std::vector<O::Section> three = {overviewSection(0, "Summary", 1),
                                           overviewSection(2, "Decisions", 5),
                                           overviewSection(5, "Risks", 1)};
    struct Case {
        SizeClass sizeClass;
        bool twoColumns;
    };
    // The switch to two columns lies between m and l. The list of following sections must stay the
    // same on both sides of it.
    for (const auto& c : std::vector<Case>{{SizeClass::xs, false},
                                           {SizeClass::s, false},
                                           {SizeClass::m, false},
                                           {SizeClass::l, true},
                                           {SizeClass::xl, true}}) {
        const auto layout = V::cards(three, c.sizeClass);
        EXPECT_EQ(layout.twoColumns, c.twoColumns) << static_cast<int>(c.sizeClass);
        EXPECT_EQ(overviewIDs(layout.following), (std::vector<int>{2, 5}));
        // The column lists are compared just for the wide sizes; the first section, Decisions,
        // opens the left column and Risks goes to the right.
        if (c.twoColumns) {
            EXPECT_EQ(overviewIDs(layout.left), (std::vector<int>{2}));
            EXPECT_EQ(overviewIDs(layout.right), (std::vector<int>{5}));
        }
    }

    // Without an overview section at the front there is no lead, and both sections count as
    // following, enough for two columns.
    const auto noLead = V::cards(
        {overviewSection(0, "Decisions", 1), overviewSection(1, "Risks", 1)}, SizeClass::xl);
    EXPECT_FALSE(noLead.lead);
    EXPECT_TRUE(noLead.twoColumns);
    EXPECT_FALSE(V::cards({}, SizeClass::l).lead);
}

TEST(SummaryOverviewLayout, OrderIsThePositionOfTheID) {
    const std::vector<O::Section> sections = {
        overviewSection(0, "A", 1), overviewSection(3, "B", 1), overviewSection(9, "C", 1)};
    EXPECT_EQ(V::order(sections[2], sections), 2);
    // The id decides: a section with another title and no items is still found at place 1.
    EXPECT_EQ(V::order(overviewSection(3, "renamed", 0), sections), 1);
    // An id that is not in the list gives 0, even though the title "C" does occur at place 2.
    EXPECT_EQ(V::order(overviewSection(4, "C", 0), sections), 0);
}

TEST(SummaryOverviewLayout, EntranceDelayIsCappedAtEightPlaces) {
    struct Case {
        int order;
        double seconds;
    };
    // Each place adds 0.07 seconds up to the eighth, 8 × 0.07 = 0.56, and place 10 gets that same
    // delay.
    for (const auto& c : std::vector<Case>{{0, 0.0}, {1, 0.07}, {2, 0.14}, {8, 0.56}, {10, 0.56}}) {
        EXPECT_DOUBLE_EQ(V::entranceDelay(c.order), c.seconds) << c.order;
    }
}

TEST(SummaryOverviewFolding, FoldAllAndUnfoldAll) {
    // Ids with a gap show that the folded set holds section ids and not positions.
    const std::vector<O::Section> sections = {overviewSection(0, "A", 1),
                                              overviewSection(4, "B", 1)};
    EXPECT_FALSE(V::allFolded({}, sections));
    EXPECT_EQ(V::toggledAll({}, sections), (std::set<int>{0, 4}));
    // A partly folded page counts as not all folded, so the toggle folds the rest first; it takes
    // a fully folded page to make the toggle empty the set.
    EXPECT_EQ(V::toggledAll({4}, sections), (std::set<int>{0, 4}));
    EXPECT_TRUE(V::allFolded({0, 4}, sections));
    EXPECT_TRUE(V::toggledAll({0, 4}, sections).empty());
    // Nothing to fold: the button offers expanding and leaves the set empty.
    EXPECT_TRUE(V::allFolded({}, {}));
    EXPECT_TRUE(V::toggledAll({}, {}).empty());
}

TEST(SummaryOverviewCitations, OpeningNamesTheMeetingAndTheInspector) {
    // The meeting passed in fills a gap and does not override: a citation that already names "m2"
    // keeps it.
    EXPECT_EQ(V::inMeeting(Citation("l1", "0:01", ""), "m9").meetingID, "m9");
    EXPECT_EQ(V::inMeeting(Citation("l1", "0:01", "m2"), "m9").meetingID, "m2");
    // Runs through the size classes so that the two smallest are the exceptions and the others
    // open the inspector.
    for (const auto sizeClass : allSizeClasses) {
        EXPECT_EQ(V::opensInspector(sizeClass),
                  sizeClass != SizeClass::xs && sizeClass != SizeClass::s);
    }
}

TEST(SummaryOverviewCitations, KeyDropsMarksEscapesAndNumbers) {
    // The key joins the normalized title, the owner if there is one, and the normalized text, as
    // in "title|owner: text". Without an owner the text follows the bar directly.
    EXPECT_EQ(V::citationKey("Action items", std::string("QA"), "Send the **minutes**"),
              "action items|qa: send the minutes");
    EXPECT_EQ(V::citationKey("Notes", std::nullopt, "Rename snake\\_case  files"),
              "notes|rename snakecase files");
    // An underscore saved with an escape and a bare one must meet in the same key, or a row would
    // lose its citations once the editor had saved the text.
    EXPECT_EQ(V::citationKey("Notes", std::nullopt, "Rename snake_case files"),
              V::citationKey("Notes", std::nullopt, "Rename snake\\_case files"));
}

// Each outline row finds exactly the citations of the stored item it shows:
// in the Markdown written from the stored summary, in a document written as a
// numbered list, and in both after the editor has put them in its normal form.
TEST(SummaryOverviewCitations, RowsFindTheirOwnCitations) {
    // "Ship on Friday" stands under two titles with 1 and 3 citations, so a lookup that ignored
    // the title would return a wrong list for one of them. "Book the room" has none, which checks
    // that an empty list is matched to its row too.
    const std::vector<SummarySection> stored = {
        {"Action items",
         {storedItem("Send the **minutes**", overviewCites("minutes-", 2), "QA", "1"),
          storedItem("Book the room", {}, "Ann", "2")}},
        {"Decisions",
         {storedItem("Ship on Friday", overviewCites("ship-decided-", 1)),
          storedItem("Cited six times", overviewCites("six-", 6))}},
        {"Risks",
         {storedItem("Ship on Friday", overviewCites("ship-risk-", 3)),
          storedItem("Rename snake_case files", overviewCites("snake-", 1))}},
        {"Requirements", {storedItem("Upload documents", overviewCites("req-", 1), {}, "REQ-01")}},
    };
    // The same content as the stored sections, but with the action items as a numbered list and
    // the underscore already escaped.
    const std::string listed =
        "## Action items\n\n1. QA: Send the **minutes**\n2. Ann: Book the room\n\n"
        "## Decisions\n\n- Ship on Friday\n- Cited six times\n\n"
        "## Risks\n\n- Ship on Friday\n- Rename snake\\_case files\n\n"
        "## Requirements\n\n- REQ-01 Upload documents\n";
    // Built once from the stored items and used for all the texts below, so it has to match
    // whichever form a row was written in.
    const V::CitationIndex index(stored);
    // Finds the stored item for a row without using the index, so the expected value does not
    // depend on the code under test. The explicit return type is needed because a pointer and
    // nullptr would otherwise give the lambda two different types.
    const auto storedFor = [&](const std::string& title,
                               const O::Item& item) -> const SummaryItem* {
        const std::string shown = O::normalized(item.text);
        for (const auto& section : stored) {
            if (section.title != title) continue;
            for (const auto& candidate : section.items) {
                std::string text = O::normalized(candidate.text);
                std::erase(text, '\\');
                std::string row = shown;
                std::erase(row, '\\');
                // Compares the end of the row, since a row may begin with something that is not in
                // the stored text: "REQ-01 Upload documents" must find "Upload documents".
                if (row.size() >= text.size() && row.ends_with(text)) return &candidate;
            }
        }
        return nullptr;
    };
    for (const auto& markdown : {SummaryDocument::markdown(stored), listed}) {
        // Rendering and serializing again gives the text in the form the editor would save, which
        // may differ from the input in escapes and spacing.
        const std::string normal =
            SummaryRichText::serialize(SummaryRichText::render(markdown).attributed).markdown;
        for (const auto& text : {markdown, normal}) {
            std::size_t rows = 0;
            for (const auto& section : O::parse(text)) {
                for (const auto& item : section.items) {
                    const SummaryItem* source = storedFor(section.title, item);
                    // Ends the test before the pointer is read below when a row has no stored
                    // counterpart.
                    ASSERT_NE(source, nullptr) << section.title << " / " << item.text;
                    EXPECT_EQ(index.citations(section.title, item), source->cites)
                        << section.title << " / " << item.text << "\n"
                        << text;
                    ++rows;
                }
            }
            // The stored sections hold 2 + 2 + 2 + 1 items. Without this count, a text that parsed
            // to fewer rows would pass, as the loops would simply check less.
            EXPECT_EQ(rows, 7u) << text;
        }
    }
}

TEST(SummaryOverviewCitations, TitleLessKeyServesOtherTitles) {
    const auto first = overviewCites("first-", 1);
    const auto later = overviewCites("later-", 1);
    // Both items have the same text and no owner, so the title is all that tells their keys apart.
    const V::CitationIndex index(
        {{"Decisions", {storedItem("Ship it", first)}}, {"Risks", {storedItem("Ship it", later)}}});
    O::Item item;
    item.text = "Ship it";
    // The key with the title is tried before the one without it; otherwise the later item would
    // answer here as well.
    EXPECT_EQ(index.citations("Decisions", item), first);
    // A heading renamed in the editor: the later duplicate answers.
    EXPECT_EQ(index.citations("Renamed", item), later);
    item.text = "Something else";
    EXPECT_TRUE(index.citations("Decisions", item).empty());
}

TEST(SummaryOverviewCache, ParsesAndIndexesOncePerText) {
    // The citations call takes no text: it relies on the text last given to sections, so sections
    // has to be called first each time.
    V::ParsedSummaryCache cache;
    int builds = 0;
    // Counts its own calls, which is how the test sees whether the cache used the index it had or
    // built a new one.
    const auto build = [&] {
        ++builds;
        return V::CitationIndex();
    };
    const std::string text = "## Decisions\n- Ship it\n";
    EXPECT_EQ(cache.sections(text).size(), 1u);
    cache.citations(build);
    EXPECT_EQ(cache.sections(text).front().title, "Decisions");
    cache.citations(build);
    // The second pair of calls used the same text, so the index from the first pair was kept.
    EXPECT_EQ(builds, 1);

    // White space alone is a different text.
    EXPECT_EQ(cache.sections(text + " ").size(), 1u);
    cache.citations(build);
    EXPECT_EQ(builds, 2);

    EXPECT_TRUE(cache.sections("").empty());
    cache.citations(build);
    // Another change of text means another build, whether or not the text holds sections.
    EXPECT_EQ(builds, 3);
}

namespace {

// The Markdown the editor saves for a document typed as a heading and one
// list line under it: the typed texts go into the paragraphs the editor
// made of "## Heading" and "- Line", with those paragraphs' attributes.
std::string typedDocument(const std::u16string& heading, const std::u16string& line) {
    AttributedText text = SummaryRichText::render("## Heading\n\n- Line").attributed;
    const std::size_t atLine = text.string().find(u"Line");
    // The line is replaced before the heading because the heading stands in front of it: a heading
    // of another length would shift the position found above. The 4 and the 7 are the lengths of
    // "Line" and "Heading".
    text.replace(atLine, atLine + 4, AttributedText(line, text.attributesAt(atLine)));
    text.replace(0, 7, AttributedText(heading, text.attributesAt(0)));
    return SummaryRichText::serialize(text).markdown;
}

}  // namespace

// What the user typed in the editor comes back in the overview as typed: the
// title, the task, the owner and due chips show neither the escapes the
// editor saved nor markup read out of the text.
TEST(SummaryOverviewText, TypedTextShowsAsTyped) {
    struct Case {
        std::u16string title, owner, task, due;
    };
    // The titles are all ones that count as actions, since owners are split off under that theme
    // alone. The other characters look like emphasis, escapes, tags, links, code or character
    // references, and must come back as plain characters.
    const std::vector<Case> cases = {
        {u"Action items", u"Ana", u"Send the deck", u"Friday<script>x</script>"},
        {u"Next steps & risks", u"Ana", u"Send the deck & notes", u"Fri & Mon"},
        {u"Actions *now*", u"Bo", u"2*3 = 6 and a_b_c", u"*Friday*"},
        {u"Action \\ items", u"Chi", u"Path C:\\tmp\\ and \\*", u"Fri\\"},
        {u"Actions <b>bold</b>", u"Dana", u"Keep <img src=x> as text", u"<i>soon</i>"},
        {u"Action [items](https://x.org)", u"Eve", u"`code` and ~~old~~", u"[Mon](y)"},
        {u"Follow-up #1 | two", u"O'Brien", u"Reply &amp; file it", u"&lt;Monday&gt;"},
    };
    // The typed line has the form "Ana: Send the deck · due Friday", so the parser has to find the
    // owner and the date again in the escaped text.
    for (const Case& c : cases) {
        const std::string markdown =
            typedDocument(c.title, c.owner + u": " + c.task + u" \u00B7 due " + c.due);
        SCOPED_TRACE(markdown);
        const std::vector<O::Section> sections = O::parse(markdown);
        // One section with one item shows that nothing typed was taken for a further heading or
        // list item; the references below also depend on it.
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections.front().items.size(), 1u);
        const O::Item& item = sections.front().items.front();
        // The outline keeps the Markdown as saved, escapes included, so title, owner, task and
        // date each go through plainText before they are compared with what was typed.
        EXPECT_EQ(InlineMarkdown::plainText(sections.front().title), utf16::toUtf8(c.title));
        ASSERT_TRUE(item.owner.has_value());
        EXPECT_EQ(InlineMarkdown::plainText(*item.owner), utf16::toUtf8(c.owner));
        EXPECT_EQ(InlineMarkdown::plainText(item.task()), utf16::toUtf8(c.task));
        ASSERT_TRUE(item.due().has_value());
        EXPECT_EQ(InlineMarkdown::plainText(*item.due()), utf16::toUtf8(c.due));
    }
}

// A document from the store may hold character references the editor reads
// as the characters they stand for; the overview shows those characters too.
TEST(SummaryOverviewText, StoredReferencesShowAsTheEditorShowsThem) {
    // Mixes named, decimal and hexadecimal references with an unknown name and one inside a code
    // span. The last two must stay as written.
    const std::string markdown =
        "## Actions &amp; risks\n\n- Ana: Check &lt;script&gt; &#38; &#x26; &copy; &nope; "
        "`&amp;` \u00B7 due Fri &amp; Mon\n";
    const std::vector<O::Section> sections = O::parse(markdown);
    ASSERT_EQ(sections.size(), 1u);
    const O::Item& item = sections.front().items.front();
    EXPECT_EQ(InlineMarkdown::plainText(sections.front().title), "Actions & risks");
    // Comparing the optional with a string also fails when no owner was found.
    EXPECT_EQ(item.owner, "Ana");
    EXPECT_EQ(InlineMarkdown::plainText(item.task()), "Check <script> & & \u00A9 &nope; &amp;");
    EXPECT_EQ(InlineMarkdown::plainText(*item.due()), "Fri & Mon");
    // As the editor shows the same lines.
    const std::u16string shown = SummaryRichText::render(markdown).attributed.string();
    EXPECT_NE(shown.find(u"Actions & risks"), std::u16string::npos);
    EXPECT_NE(shown.find(u"Check <script> & & \u00A9 &nope; &amp; \u00B7 due Fri & Mon"),
              std::u16string::npos);
}
