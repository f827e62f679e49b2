// The web-page summary's derivations over one transcript fixture (chip
// labels, quotations cut by user-perceived characters, figures with and
// without the meeting), the layout menu's titles and icons, and the rules
// of the pieces and of the style bar's controls.

#include "OrvoUI/Screens/SummaryTab/WebSummaryRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::WebSummary;
using Model::WebSummaryLayout;

// Counts pieces, not bytes: 221 accented letters of three bytes each make 663 bytes.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// "e" with a combining acute: one character of three bytes, so a cut by
// bytes or code points lands elsewhere than one by characters.
const std::string accented = "e\u0301";

// Three lines, a duplicated id whose second line must never count, one line
// of 221 characters and one of exactly 220.
std::vector<Model::TranscriptLine> derivationLines() {
    // The first text has outer spaces, a filler in braces and a term in brackets. Its quotation
    // loses the spaces and the filler and keeps the term without its brackets: "we ship e-KYC in
    // May".
    return {
        {.id = "l1",
         .time = "00:12:41",
         .speakerID = "s1",
         .text = "  {Um, }we ship [e-KYC] in May "},
        {.id = "l2", .time = "00:13:05", .speakerID = "s2", .text = repeated(accented, 221)},
        {.id = "l3", .time = "00:14:00", .speakerID = "s1", .text = repeated("a", 220)},
        {.id = "l1", .time = "00:20:00", .speakerID = "s2", .text = "later words"},
    };
}

// The citation "gone" has no line in the fixture, which covers a page that outlives a line it
// cites. The version is the caller's choice because quotations and figures depend on it.
WebSummary derivationPage(std::int64_t version) {
    return WebSummary{.layout = WebSummaryLayout::report,
                      .title = "Page",
                      .html = "<p>x</p>",
                      .citations = {"l1", "l2", "gone", "l3"},
                      .version = version};
}

// Any id other than s1 gives Binh, so this fits only the two speakers of the fixture.
std::string derivationName(const std::string& id) {
    return id == "s1" ? "Ana" : "Binh";
}

// Uses derivationName() so that quotations and figures agree on who is speaking.
std::pair<std::string, std::int64_t> derivationPerson(const std::string& id) {
    return {derivationName(id), id == "s1" ? 1 : 2};
}

// A page of version 1 gets no quotations, and no figures even though the meeting has a length. Its
// labels leave out the zero hour, 00:12:41 becoming 12:41, and the missing line is labelled with
// its own id.
TEST(WebSummaryDerivations, FirstVersionPagesGetLabelsOnly) {
    const auto lines = derivationLines();
    const WebSummary page = derivationPage(1);
    const std::map<std::string, std::string> expected{
        {"l1", "12:41"}, {"l2", "13:05"}, {"l3", "14:00"}, {"gone", "gone"}};
    EXPECT_EQ(WebSummaryRules::labels(page, lines), expected);
    EXPECT_TRUE(WebSummaryRules::quotes(page, lines, derivationName).empty());
    Model::Meeting meeting;
    meeting.durationSeconds = 3600;
    EXPECT_EQ(WebSummaryRules::facts(page, lines, meeting, derivationPerson), std::nullopt);
}

// The limit is 220 characters with the ellipsis counted. l2 has 221 and becomes 219 plus the
// ellipsis, while l3 has exactly 220 and stays whole. A cut by bytes or code points would shorten
// l2 much further.
TEST(WebSummaryDerivations, QuotationsDropFillersAndCutAfter219Characters) {
    const auto lines = derivationLines();
    const auto quotes = WebSummaryRules::quotes(derivationPage(2), lines, derivationName);
    const std::map<std::string, std::string> expected{
        {"l1", "Ana, 12:41\nwe ship e-KYC in May"},
        {"l2", "Binh, 13:05\n" + repeated(accented, 219) + "\u2026"},
        {"l3", "Ana, 14:00\n" + repeated("a", 220)},
    };
    EXPECT_EQ(quotes, expected) << "a missing line gets no quotation";
    // Labels do not depend on the version.
    EXPECT_EQ(WebSummaryRules::labels(derivationPage(2), lines).at("gone"), "gone");
}

// The recording length wins over the lines while there is a meeting: 3600 seconds, although the
// last line starts at 20:00. Four lines still give two speakers, since they are counted by id.
TEST(WebSummaryDerivations, FiguresTakeTheRecordingLengthFromTheMeetingWhileItExists) {
    const auto lines = derivationLines();
    Model::Meeting meeting;
    meeting.durationSeconds = 3600;
    const auto withMeeting =
        WebSummaryRules::facts(derivationPage(2), lines, meeting, derivationPerson);
    ASSERT_TRUE(withMeeting);
    EXPECT_DOUBLE_EQ(withMeeting->duration, 3600);
    ASSERT_EQ(withMeeting->speakers.size(), 2U);

    const auto gone =
        WebSummaryRules::facts(derivationPage(2), lines, std::nullopt, derivationPerson);
    ASSERT_TRUE(gone);
    EXPECT_LT(gone->duration, 3600) << "without the meeting only the lines measure it";
    // The last line starts at 20:00, or 1200 seconds, so the length measured from the lines cannot
    // be less. The test sets bounds and leaves open how long that last line is taken to last.
    EXPECT_GE(gone->duration, 20 * 60);
}

// The id l1 occurs twice, at 12:41 and at 20:00, and the earlier entry in the list wins. An
// unknown id gives a null pointer, which callers must check.
TEST(WebSummaryDerivations, FindLineGivesTheFirstLineOfAnId) {
    const auto lines = derivationLines();
    const Model::TranscriptLine* found = WebSummaryRules::findLine(lines, "l1");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->time, "00:12:41");
    EXPECT_EQ(WebSummaryRules::findLine(lines, "gone"), nullptr);
}

// The entries keep one order, whatever is current or made. A layout without a page gets "make it"
// in its title and the add icon, but the check of the current layout takes precedence over both
// other icons.
TEST(WebSummaryLayoutMenu, TitlesAndIconsFollowTheCurrentAndTheMadeLayouts) {
    const auto entries = WebSummaryRules::layoutEntries(
        WebSummaryLayout::dashboard, {WebSummaryLayout::brief, WebSummaryLayout::free});
    // Must stop the test on a mismatch, since the loop below indexes four entries.
    ASSERT_EQ(entries.size(), 4U);
    struct Row {
        WebSummaryLayout layout;
        const char* title;
        const char* icon;
    };
    const Row rows[] = {
        {WebSummaryLayout::brief,
         "Brief \u2014 One screen: the outcome, decisions, actions and questions", "article"},
        {WebSummaryLayout::report,
         "Report \u00b7 make it \u2014 By subject, with decisions and an action table", "add"},
        // The current layout is checked even before its page is made.
        {WebSummaryLayout::dashboard,
         "Dashboard \u00b7 make it \u2014 Key numbers first, then cards and a timeline", "check"},
        {WebSummaryLayout::free,
         "Free layout \u2014 The AI picks the structure that fits the meeting", "article"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i);
        EXPECT_EQ(entries[i].layout, rows[i].layout);
        EXPECT_EQ(entries[i].title, rows[i].title);
        EXPECT_EQ(entries[i].icon, rows[i].icon);
    }
    // Current and made.
    EXPECT_EQ(
        WebSummaryRules::layoutEntries(WebSummaryLayout::brief, {WebSummaryLayout::brief})[0].icon,
        "check");
}

// The first row meets all the conditions and makes a page. Each later row breaks exactly one: the
// layout is already made, AI is off, or a job is running.
TEST(WebSummaryLayoutMenu, OnlyAnUnmadeLayoutWithAIOnAndNoJobIsMade) {
    const std::vector<WebSummaryLayout> made{WebSummaryLayout::brief};
    struct Row {
        WebSummaryLayout layout;
        bool ai;
        bool generating;
        bool makes;
    };
    const Row rows[] = {
        {WebSummaryLayout::report, true, false, true},
        {WebSummaryLayout::brief, true, false, false},
        {WebSummaryLayout::report, false, false, false},
        {WebSummaryLayout::report, true, true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(WebSummaryRules::choosingMakes(row.layout, made, row.ai, row.generating),
                  row.makes)
            << rawValue(row.layout) << " ai " << row.ai << " generating " << row.generating;
    }
}

// Fields left out of a row are false, so each row lists only what is on, and a piece that appears
// without being named fails the comparison.
TEST(WebSummaryPieces, EachPieceFollowsItsFacts) {
    using WebSummaryRules::Facts;
    using WebSummaryRules::Pieces;
    struct Row {
        const char* name;
        Facts facts;
        Pieces pieces;
    };
    // The rows pin these rules. The empty state needs neither a page nor a job. Both composers
    // need a page, so a request to rewrite or a chosen part without one shows nothing. Part
    // editing follows AI being on with no generation running, even when there is no page yet. A
    // failed job still shows its piece but no longer blocks part editing.
    const Row rows[] = {
        {"no page, no job, AI off", {}, {.empty = true}},
        {"no page, no job, AI on", {.aiAllowed = true}, {.empty = true, .partEditing = true}},
        {"generating without a page, composer asked for",
         {.hasJob = true, .generating = true, .aiAllowed = true, .rewriteHere = true},
         {.job = true}},
        {"failed without a page",
         {.hasJob = true, .aiAllowed = true},
         {.job = true, .partEditing = true}},
        {"page with the composer and a part",
         {.hasPage = true, .aiAllowed = true, .rewriteHere = true, .hasPart = true},
         {.pageComposer = true, .partComposer = true, .page = true, .partEditing = true}},
        {"page being made again",
         {.hasPage = true,
          .hasJob = true,
          .generating = true,
          .aiAllowed = true,
          .rewriteHere = true},
         {.job = true, .page = true}},
        {"a part without a page",
         {.aiAllowed = true, .hasPart = true},
         {.empty = true, .partEditing = true}},
    };
    // The name is printed on failure because the flags alone do not say which situation broke.
    for (const Row& row : rows) {
        EXPECT_EQ(WebSummaryRules::pieces(row.facts), row.pieces) << row.name;
    }
}

// The segment is 0 for web and 1 for text. The page buttons need the web style and a made page,
// and stay while a new one is generated. The menu is disabled only by a running job, whereas
// rewriting needs AI on as well.
TEST(WebSummaryStyleBar, ControlsFollowTheStyleThePageAndTheJob) {
    using Model::SummaryStyle;
    using WebSummaryRules::Bar;
    struct Row {
        const char* name;
        SummaryStyle style;
        bool currentMade;
        bool ai;
        bool generating;
        Bar bar;
    };
    // The text row has its layout made and still shows no page buttons, which proves that the
    // style decides and not the page alone.
    const Row rows[] = {
        {"text",
         SummaryStyle::text,
         true,
         true,
         false,
         {.segment = 1,
          .web = false,
          .menuEnabled = true,
          .pageButtons = false,
          .rewriteEnabled = true}},
        {"web, page made",
         SummaryStyle::web,
         true,
         true,
         false,
         {.segment = 0,
          .web = true,
          .menuEnabled = true,
          .pageButtons = true,
          .rewriteEnabled = true}},
        {"web, layout not made",
         SummaryStyle::web,
         false,
         true,
         false,
         {.segment = 0,
          .web = true,
          .menuEnabled = true,
          .pageButtons = false,
          .rewriteEnabled = true}},
        {"web, generating",
         SummaryStyle::web,
         true,
         true,
         true,
         {.segment = 0,
          .web = true,
          .menuEnabled = false,
          .pageButtons = true,
          .rewriteEnabled = false}},
        {"web, AI off",
         SummaryStyle::web,
         true,
         false,
         false,
         {.segment = 0,
          .web = true,
          .menuEnabled = true,
          .pageButtons = true,
          .rewriteEnabled = false}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(WebSummaryRules::bar(row.style, row.currentMade, row.ai, row.generating), row.bar)
            << row.name;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
