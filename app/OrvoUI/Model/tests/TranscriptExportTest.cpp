// The transcript export model built from a store (turns, marks, presences,
// translations, the options that filter and group) and its Markdown and
// plain-text lines.

#include "OrvoUI/Model/ContractKit/ExportStore.h"
#include "OrvoUI/Model/Export/TranscriptExport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace OrvoUI::Model;
using ContractKit::exportLine;
using ContractKit::ExportStore;
using Lines = std::vector<std::string>;

namespace {

// Meeting "t" with Ana (slot 1), Bao (slot 2) and the user (slot 0).
std::unique_ptr<ExportStore> transcriptStoreWith(std::vector<TranscriptLine> lines) {
    // The store is returned by pointer, so each case owns a fresh one and can go on filling it
    // after this function ends.
    auto store = std::make_unique<ExportStore>();
    store->addPerson({"me", "Minh", "MT", "", 0});
    store->addPerson({"ana", "Ana", "AL", "", 1});
    store->addPerson({"bao", "Bao", "BN", "", 2});
    Meeting meeting;
    // The seeds store marks, presences and translations under this id, and the export is made for
    // the same id. Changing it in one place would leave the others without effect.
    meeting.id = "t";
    meeting.title = "T";
    store->addMeeting(meeting, std::move(lines));
    return store;
}

TranscriptExport exportOf(const ExportStore& store, TranscriptExport::Options options = {}) {
    // The target is fixed to Vietnamese, so only translations stored under "vi" can appear in the
    // export.
    return TranscriptExport::make("t", store, options, TranslationDestination::vietnamese);
}

// Far enough apart that every line of more than three words is a paragraph
// of its own (shorter ones are fragments, which join their neighbours).
TranscriptLine apartLine(std::string id, std::string speaker, std::string text, double start) {
    // The time label is made up and separate from the real start: start 20 gives "00:00:12".
    // Adding 10 keeps the seconds at two digits for the small starts used here.
    return exportLine(std::move(id), "00:00:" + std::to_string(10 + static_cast<int>(start) / 10),
                      std::move(speaker), std::move(text), start, 1.5);
}

}  // namespace

TEST(TranscriptExport, BuildsTurnsMarksAndTranslations) {
    // The seed changes the store after the lines are in it and before the export is made. The
    // check gets the finished export.
    struct Case {
        const char* name;
        std::vector<TranscriptLine> lines;
        std::function<void(ExportStore&)> seed;
        TranscriptExport::Options options;
        // Returns void because ASSERT needs that. A failed ASSERT leaves only the check itself, so
        // the remaining cases still run.
        std::function<void(const TranscriptExport&)> check;
    };
    const std::vector<Case> cases = {
        {"no lines",
         {},
         [](ExportStore&) {},
         {},
         [](const TranscriptExport& e) {
             // Without lines there are no turns, no language name and no output lines, not even
             // the blank line that otherwise comes first.
             EXPECT_TRUE(e.turns.empty());
             EXPECT_EQ(e.lineCount(), 0u);
             EXPECT_EQ(e.translationLanguage, std::nullopt);
             EXPECT_TRUE(e.markdown({}).empty());
             EXPECT_TRUE(e.text({}).empty());
         }},
        {"bookmarks only, none bookmarked",
         {apartLine("a", "ana", "Line one is here.", 0),
          apartLine("b", "ana", "Line two is here.", 20)},
         [](ExportStore&) {},
         {.bookmarksOnly = true},
         [](const TranscriptExport& e) { EXPECT_TRUE(e.turns.empty()); }},
        {"bookmarks only keeps the bookmarked lines alone",
         {apartLine("a", "ana", "Line one is here.", 0),
          apartLine("b", "bao", "Line two is here.", 20),
          apartLine("c", "ana", "Line three is here.", 40)},
         [](ExportStore& s) {
             s.toggleMark(LineMark::bookmark, "t", "a");
             s.toggleMark(LineMark::bookmark, "t", "c");
         },
         {.bookmarksOnly = true},
         [](const TranscriptExport& e) {
             // Without Bao's line between them, Ana's two lines form one turn.
             ASSERT_EQ(e.turns.size(), 1u);
             // Still two paragraphs: filtering joins the lines into one turn, but not into one
             // block of text.
             ASSERT_EQ(e.turns[0].paragraphs.size(), 2u);
             for (const auto& p : e.turns[0].paragraphs) EXPECT_TRUE(p.mark.bookmarked);
             EXPECT_EQ(e.turns[0].paragraphs[1].text, "Line three is here.");
         }},
        {"A, B, A gives three turns; adjacent paragraphs share one",
         {apartLine("a", "ana", "Line one is here.", 0),
          apartLine("b", "ana", "Line two is here.", 20),
          apartLine("c", "bao", "Line three is here.", 40),
          apartLine("d", "ana", "Line four is here.", 60)},
         [](ExportStore&) {},
         {},
         [](const TranscriptExport& e) {
             // A turn ends where the speaker changes, not where a paragraph does. "a" and "b"
             // share the first turn, and Ana's later line "d" opens a third one instead of going
             // back to it.
             ASSERT_EQ(e.turns.size(), 3u);
             EXPECT_EQ(e.turns[0].paragraphs.size(), 2u);
             EXPECT_EQ(e.turns[1].name, "Bao");
             EXPECT_EQ(e.turns[1].initials, "BN");
             EXPECT_EQ(e.turns[1].slot, 2);
             EXPECT_EQ(e.turns[2].speakerID, "ana");
             EXPECT_EQ(e.lineCount(), 4u);
         }},
        {"the user never has a presence",
         {apartLine("a", "me", "Hi from the user.", 0),
          apartLine("b", "ana", "Hello from Ana here.", 20)},
         [](ExportStore& s) {
             // A presence is stored for the user as well, so the missing value in the export comes
             // from the export's own rule and not from missing data.
             s.setPresence("t", "me", SpeakerPresence::both);
             s.setPresence("t", "ana", SpeakerPresence::remote);
         },
         {},
         [](const TranscriptExport& e) {
             ASSERT_EQ(e.turns.size(), 2u);
             EXPECT_EQ(e.turns[0].presence, std::nullopt);
             EXPECT_EQ(e.turns[1].presence, "remote");
         }},
        {"an empty paragraph translation falls back to the line translations",
         {exportLine("a", "00:00:01", "ana", "One", 1, 1),
          exportLine("b", "00:00:02", "ana", "two", 2.1, 1),
          exportLine("c", "00:00:03", "ana", "three.", 3.2, 1)},
         [](ExportStore& s) {
             // The three short lines follow each other closely and form one paragraph, whose
             // translation is stored under the id of its first line, "a". The empty string there
             // counts as no translation.
             s.setParagraphTranslation("t", "vi", "a", "");
             s.setLineTranslation("t", "vi", "a", "Một");
             s.setLineTranslation("t", "vi", "b", "");
             s.setLineTranslation("t", "vi", "c", "ba.");
         },
         {},
         [](const TranscriptExport& e) {
             ASSERT_EQ(e.lineCount(), 1u);
             EXPECT_EQ(e.turns[0].paragraphs[0].text, "One two three.");
             // Line "b" has an empty translation and is skipped without leaving a second space
             // between the two others.
             EXPECT_EQ(e.turns[0].paragraphs[0].translation, "Một ba.");
             EXPECT_EQ(e.translationLanguage, "Vietnamese");
         }},
        {"a stored paragraph translation wins over the lines'",
         {exportLine("a", "00:00:01", "ana", "One", 1, 1)},
         [](ExportStore& s) {
             s.setParagraphTranslation("t", "vi", "a", "Đoạn");
             s.setLineTranslation("t", "vi", "a", "Một");
             // A translation for another target must not be picked up, neither as text nor as the
             // language name.
             s.setLineTranslation("t", "en", "a", "Other target");
         },
         {},
         [](const TranscriptExport& e) {
             EXPECT_EQ(e.turns[0].paragraphs[0].translation, "Đoạn");
         }},
        {"translations off",
         {exportLine("a", "00:00:01", "ana", "One", 1, 1)},
         [](ExportStore& s) {
             // Both kinds are stored, so the check shows that the option hides them rather than
             // that there was nothing to show.
             s.setParagraphTranslation("t", "vi", "a", "Đoạn");
             s.setLineTranslation("t", "vi", "a", "Một");
         },
         {.translations = false},
         [](const TranscriptExport& e) {
             EXPECT_EQ(e.turns[0].paragraphs[0].translation, std::nullopt);
             EXPECT_EQ(e.translationLanguage, std::nullopt);
         }},
        {"paragraphs off gives a paragraph per line, marks per line",
         {exportLine("a", "00:00:01", "ana", "{Um }one", 1, 1),
          exportLine("b", "00:00:02", "ana", "two.", 2.1, 1)},
         [](ExportStore& s) { s.toggleMark(LineMark::highlight, "t", "b"); },
         {.paragraphs = false},
         [](const TranscriptExport& e) {
             // The two lines would join into one paragraph by default, as in the cases above. With
             // the option off they stay apart, but the shared speaker still gives a single turn.
             ASSERT_EQ(e.turns.size(), 1u);
             ASSERT_EQ(e.turns[0].paragraphs.size(), 2u);
             // The stored text is "{Um }one"; the part in braces is left out of the export.
             EXPECT_EQ(e.turns[0].paragraphs[0].text, "one");
             EXPECT_EQ(e.turns[0].paragraphs[1].time, "00:00:02");
             EXPECT_FALSE(e.turns[0].paragraphs[0].mark.highlighted);
             EXPECT_TRUE(e.turns[0].paragraphs[1].mark.highlighted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so that marks and translations of one case cannot reach the
        // next.
        auto store = transcriptStoreWith(c.lines);
        c.seed(*store);
        c.check(exportOf(*store, c.options));
    }
}

TEST(TranscriptExport, WritesMarkdownAndTextLines) {
    // The fields are time, text, translation and the marks, bookmarked first and highlighted
    // second. Setting both shows their order in the output: in Markdown the highlight wraps the
    // text and the star follows it outside.
    const TranscriptExport::Paragraph hello{"00:12", "Hello", std::nullopt, {true, true}};
    const TranscriptExport::Turn both{"s", "Sam", "S", 3, "in the room + remote", {hello}};
    const TranscriptExport worked{{both}, std::nullopt};
    // The output opens with an empty line, which separates the first heading from what a caller
    // has written before it. Plain text shows only the bookmark, as "*"; the highlight is not
    // written there.
    EXPECT_EQ(worked.markdown({}),
              (Lines{"", "### Sam \u00B7 in the room + remote", "", "`00:12` ==Hello== \u2605"}));
    EXPECT_EQ(worked.text({}), (Lines{"", "Sam (in the room + remote)", "00:12  Hello  *"}));

    // The translation has two lines but fills one entry of the result. In Markdown each of its
    // lines needs its own "> ", while in plain text only the first has the indent and the arrow.
    TranscriptExport::Paragraph translated{"00:13", "Hi", "A\nB", {}};
    const TranscriptExport twoLines{{{"s", "Sam", "S", 3, std::nullopt, {translated}}}, "French"};
    EXPECT_EQ(twoLines.markdown({}), (Lines{"", "### Sam", "", "`00:13` Hi", "", "> A\n> B"}));
    EXPECT_EQ(twoLines.text({}), (Lines{"", "Sam", "00:13  Hi", "    \u2192 A\nB"}));

    // Without names there are no headings, so the border between Sam's turn and Tom's disappears
    // and the two "There" paragraphs look alike. Markdown still puts a blank line before each
    // paragraph to keep them apart; plain text puts each on its own line with none between.
    const TranscriptExport::Options bare{.timestamps = false, .speakerNames = false};
    const TranscriptExport::Paragraph second{"00:14", "There", std::nullopt, {}};
    const TranscriptExport plain{{{"s", "Sam", "S", 3, "remote", {hello, second}},
                                  {"t", "Tom", "T", 4, std::nullopt, {second}}},
                                 std::nullopt};
    EXPECT_EQ(plain.markdown(bare), (Lines{"", "==Hello== \u2605", "", "There", "", "There"}));
    EXPECT_EQ(plain.text(bare), (Lines{"Hello  *", "There", "There"}));
}

// Text from an older build or a paste can hold carriage returns and bytes
// that are not UTF-8. The lines are UTF-8 throughout; a name, a time and a
// paragraph stay on their line, and a translation's "\r" or "\r\n" ends its
// line as its "\n" does.
TEST(TranscriptExport, WritesStoredLineEndsAndBrokenBytesAsWellFormedLines) {
    using Paragraph = TranscriptExport::Paragraph;
    struct Case {
        const char* name;
        TranscriptExport::Turn turn;
        Lines markdown;
        Lines text;
    };
    // In the name and the paragraph a line end becomes a space. "\r\n" in a translation counts as
    // one end, and the final "\r" leaves an empty last line, written as "> ". Of the broken bytes,
    // C3 without its second byte becomes one replacement character and the "(" after it is kept;
    // the cut E2 82 also becomes one; ED A0 80, an encoded surrogate, becomes three.
    const std::vector<Case> cases = {
        {"line ends in the name and the paragraph",
         {"s",
          "Sam\rLee",
          "S",
          3,
          std::nullopt,
          {Paragraph{"00:12", "Hello\rthere\nfriend", std::nullopt, {false, true}}}},
         {"", "### Sam Lee", "", "`00:12` ==Hello there friend=="},
         {"", "Sam Lee", "00:12  Hello there friend"}},
        {"CR, CRLF and LF in a translation",
         {"s", "Sam", "S", 3, std::nullopt, {Paragraph{"00:13", "Hi", "A\rB\r\nC\nD\r", {}}}},
         {"", "### Sam", "", "`00:13` Hi", "", "> A\n> B\n> C\n> D\n> "},
         {"", "Sam", "00:13  Hi", "    \u2192 A\nB\nC\nD\n"}},
        {"bytes that are not UTF-8",
         {"s",
          "Bad \xC3\x28",
          "B",
          3,
          std::nullopt,
          {Paragraph{"00:1\xFF", "cut \xE2\x82", "x \xED\xA0\x80 y", {true, false}}}},
         {"", "### Bad \uFFFD(", "", "`00:1\uFFFD` cut \uFFFD \u2605", "",
          "> x \uFFFD\uFFFD\uFFFD y"},
         {"", "Bad \uFFFD(", "00:1\uFFFD  cut \uFFFD  *", "    \u2192 x \uFFFD\uFFFD\uFFFD y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly from the turn, without a store, so the strings reach the two writers
        // exactly as listed and the repair seen in the output is the writers' own.
        const TranscriptExport written{{c.turn}, std::nullopt};
        EXPECT_EQ(written.markdown({}), c.markdown);
        EXPECT_EQ(written.text({}), c.text);
    }
}
