// The transcript PDF: the blocks a meeting's parts become, and the drawn
// document read back with poppler (page size, information, fonts, where
// words land, page breaks, the translation bar's pixels).

#include "OrvoUI/DesignSystem/ExportLook.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/ContractKit/ExportStore.h"
#include "OrvoUI/Model/Export/PDF/MeetingPDF.h"
#include "OrvoUI/Model/Export/PDF/TranscriptPDF.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "Pdf/Pdf.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <functional>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::TranscriptPDF;
using platform::pdf::Document;
using platform::pdf::Word;

namespace {

// Page coordinate of the lowest edge text may reach, 790 pt measured from the top of the page. It
// equals the 52 pt top margin plus the layout's 738 pt of usable height, so a layout `y` becomes a
// page position by adding 52.
constexpr double bottomMargin = 842 - 52;

// The app's look, as the export sheet draws in.
const MeetingExportLook& appLook() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. Tests that need another look change a copy, because this one is shared.
    static const MeetingExportLook look = OrvoUI::DesignSystem::exportLook();
    return look;
}

// Null stands for "no PDF was drawn" here, so callers check the pointer before they use it.
std::unique_ptr<Document> readPdf(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return nullptr;
    // The length is passed along with the pointer because PDF data may contain zero bytes, which
    // would cut short a view built from a plain C string.
    return Document::openData(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// Draws through the public `data`, so the layout starts at the top of the first page. The check is
// an EXPECT because ASSERT can't be used in a function that returns a value; each caller must
// still stop on null itself.
std::unique_ptr<Document> drawnBlocks(const std::vector<Block>& blocks) {
    auto document = readPdf(TranscriptPDF::data(blocks, appLook()));
    EXPECT_TRUE(document);
    return document;
}

// Every word of the document with its page.
std::vector<std::pair<int, Word>> wordsOf(const Document& document) {
    std::vector<std::pair<int, Word>> all;
    for (int page = 0; page < document.pageCount(); ++page) {
        // A page whose words can't be read adds nothing instead of ending the loop. `value_or`
        // returns a vector by value, which the loop keeps alive, so moving the words out of it is
        // fine.
        for (Word& word : document.pageWords(page).value_or(std::vector<Word>{}))
            all.emplace_back(page, std::move(word));
    }
    return all;
}

std::optional<std::pair<int, Word>> firstWord(const Document& document, const std::string& text) {
    // Compares whole words, case included, in page order, and returns a copy of the first match. A
    // word that occurs twice reports only its earlier place, so the tests on page breaks look for
    // words that occur once in their document.
    for (auto& found : wordsOf(document)) {
        if (found.second.text == text) return found;
    }
    return std::nullopt;
}

// A document drawn by placing `blocks` with the layout first moved to `y`.
std::unique_ptr<Document> drawnFrom(double y, const std::vector<Block>& blocks) {
    // Uses `Layout` directly because `data` offers no way to choose the starting height. Nothing
    // fills the space above `y`, so every word on the page comes from `blocks`.
    auto layout = Layout::begin(appLook());
    if (!layout) return nullptr;
    // Must come before `place`, which decides on page breaks from the current `y`.
    layout->y = y;
    layout->place(blocks);
    return readPdf(layout->finish());
}

// Numbers the words so that each one is distinct: a count of 3 gives "word0 word1 word2", and 0
// gives an empty string. The separator goes before each word but the first, which leaves no space
// at either end.
std::string wordsText(int count, const std::string& word = "word") {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + word + std::to_string(i);
    return text;
}

// One turn each for slot 0 and slot 1, chosen so that the paragraphs differ in every optional
// part: the first has a translation and a bookmark, the second has neither but is highlighted. The
// initials "mt" are in lower case so that a test can tell whether the drawing capitalises them.
TranscriptExport twoSpeakers() {
    TranscriptExport::Paragraph hi{"00:00:05", "Hello there", "Xin chào", {true, false}};
    TranscriptExport::Paragraph bye{"00:01:00", "Goodbye", std::nullopt, {false, true}};
    return {{{"me", "Minh", "mt", 0, std::nullopt, {hi}}, {"ana", "Ana", "AL", 1, "remote", {bye}}},
            "Vietnamese"};
}

}  // namespace

TEST(TranscriptPDFBlocks, FromTheMeetingsParts) {
    // Spells a block list as one letter per block: T title, H heading, B body, E turn header, P
    // paragraph. The letters follow the order of the alternatives in `Block`, so a change to that
    // order or a new alternative needs the same change in this string.
    const auto turnsAndParagraphs = [](const std::vector<Block>& blocks) {
        std::string kinds;
        for (const Block& b : blocks) kinds += "THBEP"[b.index()];
        return kinds;
    };
    EXPECT_EQ(blocks("T", "S", std::nullopt, {}, std::nullopt, {}),
              (std::vector<Block>{Title{"T", "S"}}));
    // An empty summary and a transcript without turns count as absent, so no heading is left
    // standing over nothing.
    EXPECT_EQ(blocks("T", "S", std::string(), {}, TranscriptExport{}, {}).size(), 1u);

    // The expected string also gives the indexes used below: 0 title, 1 and 2 summary, 3 and 4
    // action items, 5 transcript heading, 6 and 7 Minh's turn, 8 and 9 Ana's.
    const auto all = blocks("T", "S", "**Bold**", {"- [ ] One", "- [x] Two"}, twoSpeakers(), {});
    EXPECT_EQ(turnsAndParagraphs(all), "THBHBHEPEP");
    EXPECT_EQ(std::get<Heading>(all[1]).text, "Summary");
    EXPECT_EQ(std::get<Body>(all[2]),
              (Body{SummaryRichText::render("**Bold**").attributed, Style::text()}));
    EXPECT_EQ(std::get<Heading>(all[3]).text, "Action items");
    // The action lines become one Markdown text joined by newlines, and so a single body block,
    // not one block per item.
    EXPECT_EQ(std::get<Body>(all[4]).text,
              SummaryRichText::render("- [ ] One\n- [x] Two").attributed);
    // The language in the heading is the one stored with the transcript; `twoSpeakers` sets it to
    // "Vietnamese".
    EXPECT_EQ(std::get<Heading>(all[5]).text, "Transcript \u00B7 with Vietnamese translation");
    EXPECT_EQ(std::get<TurnHeader>(all[8]), (TurnHeader{"AL", "Ana", "remote", 1}));
    EXPECT_EQ(std::get<Paragraph>(all[7]),
              (Paragraph{"00:00:05", "Hello there", "Xin chào", true, false}));

    // Without speaker names the turn headers drop out and the paragraphs follow each other
    // directly under the heading. Without timestamps a paragraph's time is absent, not an empty
    // string; its marks are kept.
    const auto bare = blocks("T", "S", std::nullopt, {}, twoSpeakers(),
                             {.timestamps = false, .speakerNames = false});
    EXPECT_EQ(turnsAndParagraphs(bare), "THPP");
    EXPECT_EQ(std::get<Paragraph>(bare[3]),
              (Paragraph{std::nullopt, "Goodbye", std::nullopt, false, true}));
}

TEST(TranscriptPDFBlocks, SpeakerColours) {
    const QColor grey = QColor::fromRgbF(0.16f, 0.16f, 0.18f);
    EXPECT_EQ(Style::speaker(appLook(), 0), grey);
    // The look's palette has to agree with the design system's light colours slot by slot, which
    // includes how both treat the higher slots.
    for (int slot : {1, 2, 8, 9, 17}) {
        const auto& light = OrvoUI::DesignSystem::Tok::speaker(slot).light();
        EXPECT_EQ(Style::speaker(appLook(), slot),
                  QColor::fromRgbF(static_cast<float>(light.r), static_cast<float>(light.g),
                                   static_cast<float>(light.b)))
            << slot;
    }
    // Slots cycle through whatever palette the look holds.
    MeetingExportLook three = appLook();
    // With three colours the expected index is (slot - 1) mod 3: slot 3 gives index 2, blue, and
    // slot 4 gives index 0, red again. Slot -2 has to be caught before that sum, since -3 mod 3 is
    // 0 and would pick red instead of grey.
    three.speakers = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(Style::speaker(three, 1), QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(Style::speaker(three, 3), QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(Style::speaker(three, 4), QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(Style::speaker(three, -2), grey);
    // An empty palette has no length to take a remainder by, so each speaker falls back to the
    // user's grey.
    three.speakers.clear();
    EXPECT_EQ(Style::speaker(three, 2), grey);
}

TEST(TranscriptPDFDocument, PageInformationAndFonts) {
    const auto document =
        drawnBlocks(blocks("Launch review", "Today", "Notes", {}, twoSpeakers(), {}));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 1);
    const auto size = document->pageSize(0);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->width, 595);
    EXPECT_DOUBLE_EQ(size->height, 842);
    // The writer names itself as producer; nothing describes the document.
    for (const auto& [key, value] : document->info()) {
        // These two entries are the writer's own. Whatever other keys the document has must be
        // empty, so the meeting's title, for one, doesn't appear in the file's properties.
        if (key == "Producer" || key == "CreationDate") continue;
        EXPECT_EQ(value, "") << key;
    }
    const auto fonts = document->fonts();
    ASSERT_FALSE(fonts.empty());
    bool inter = false;
    for (const auto& font : fonts) {
        // An embedded font travels with the file, so the text looks the same on a machine where
        // the font isn't installed.
        EXPECT_TRUE(font.embedded) << font.name;
        inter = inter || font.name.find("Inter") != std::string::npos;
    }
    EXPECT_TRUE(inter);

    const auto title = firstWord(*document, "Launch");
    ASSERT_TRUE(title);
    // The title starts at the corner of the margins, 48 across and 52 down. The tolerances allow
    // for the gap between a word's reported box and the position it was drawn at.
    EXPECT_NEAR(title->second.box.x, 48, 2);
    EXPECT_NEAR(title->second.box.y, 52, 4);

    // The faces are the look's: with the monospaced family for text, no
    // Inter is embedded.
    MeetingExportLook mono = appLook();
    mono.sans = mono.mono;
    const auto monoDocument = readPdf(TranscriptPDF::data(
        blocks("Launch review", "Today", "Notes", {}, twoSpeakers(), {}), mono));
    ASSERT_TRUE(monoDocument);
    // Both checks are needed: the absence of Inter would also hold for a document with no fonts,
    // so one JetBrains face has to be found as well.
    bool jetBrains = false;
    for (const auto& font : monoDocument->fonts()) {
        EXPECT_EQ(font.name.find("Inter"), std::string::npos) << font.name;
        jetBrains = jetBrains || font.name.find("JetBrains") != std::string::npos;
    }
    EXPECT_TRUE(jetBrains);
}

TEST(TranscriptPDFDocument, WhatTheOptionsAndMarksShow) {
    // An empty subtitle draws no words, which leaves the title as the only one on the page.
    const auto titleOnly = drawnBlocks(blocks("Alone", "", std::nullopt, {}, std::nullopt, {}));
    ASSERT_TRUE(titleOnly);
    EXPECT_EQ(titleOnly->pageCount(), 1);
    EXPECT_EQ(wordsOf(*titleOnly).size(), 1u);

    const auto full = drawnBlocks(blocks("T", "S", "Straße notes", {}, twoSpeakers(), {}));
    ASSERT_TRUE(full);
    for (const char* word : {"SUMMARY", "TRANSCRIPT", "WITH", "VIETNAMESE", "TRANSLATION", "MT",
                             "Minh", "remote", "00:00:05", "Xin", "\u2605"})
        EXPECT_TRUE(firstWord(*full, word)) << word;
    // The lookup is case-sensitive, so together with "MT" above this shows that the initials are
    // drawn in capitals only.
    EXPECT_FALSE(firstWord(*full, "mt"));
    // Body text keeps its case; headings alone are upper-cased, fully.
    EXPECT_TRUE(firstWord(*full, "Straße"));
    // Full upper-casing turns one letter into two here, so a conversion that maps character by
    // character would not give "STRASSE".
    const auto street = drawnFrom(0, {Heading{"Straße"}});
    ASSERT_TRUE(street);
    EXPECT_TRUE(firstWord(*street, "STRASSE"));
    const auto hello = firstWord(*full, "Hello");
    ASSERT_TRUE(hello);
    // Paragraph text starts 58 pt right of the 48 pt margin, which leaves room for the time
    // column.
    EXPECT_NEAR(hello->second.box.x, 106, 1);

    const auto bare = drawnBlocks(blocks("T", "S", std::nullopt, {}, twoSpeakers(),
                                         {.timestamps = false, .speakerNames = false}));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(firstWord(*bare, "Minh"));
    EXPECT_FALSE(firstWord(*bare, "MT"));
    EXPECT_FALSE(firstWord(*bare, "00:00:05"));
    // The text keeps its place at 106 when the times are off: the time column stays reserved and
    // the text does not move left into it.
    const auto untimed = firstWord(*bare, "Hello");
    ASSERT_TRUE(untimed);
    EXPECT_NEAR(untimed->second.box.x, 106, 1);
}

TEST(TranscriptPDFDocument, BlocksNearTheBottomStartAPage) {
    const Paragraph shortParagraph{"00:00:01", "Short", std::nullopt, false, false};
    // Each `y` is picked against the 738 pt of usable height. A heading asks for 60 pt, so 678
    // still fits exactly and 678.5 does not; a title or turn header asks for 70, which puts the
    // limit at 668. At 716 only 22 pt are left, less than the 24 pt any text needs to start, while
    // 700 leaves 38. `page` counts from 0.
    const struct {
        const char* name;
        double y;
        Block block;
        const char* word;
        int page;
    } cases[] = {
        {"heading at 678", 678, Heading{"Risks"}, "RISKS", 0},
        {"heading past 678", 678.5, Heading{"Risks"}, "RISKS", 1},
        {"title at 668", 668, Title{"Plan", ""}, "Plan", 0},
        {"title past 668", 668.5, Title{"Plan", ""}, "Plan", 1},
        {"turn header at 668", 668, TurnHeader{"A", "Ana", std::nullopt, 1}, "Ana", 0},
        {"turn header past 668", 668.5, TurnHeader{"A", "Ana", std::nullopt, 1}, "Ana", 1},
        {"body with too little room", 716,
         Body{SummaryRichText::render("Tail").attributed, Qt::black}, "Tail", 1},
        {"body with room", 700, Body{SummaryRichText::render("Tail").attributed, Qt::black}, "Tail",
         0},
        // A short paragraph passes the paragraph rule but leaves too little
        // room: its time and its text move to the next page together.
        {"short paragraph's time", 716, shortParagraph, "00:00:01", 1},
        {"short paragraph's text", 716, shortParagraph, "Short", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = drawnFrom(c.y, {c.block});
        ASSERT_TRUE(document);
        const auto found = firstWord(*document, c.word);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->first, c.page);
        // The exact count also rules out a blank page added after the block.
        EXPECT_EQ(document->pageCount(), c.page + 1);
        // A block that moved has to start at the top of its new page, so its word lies within 30
        // pt of the top margin.
        if (c.page == 1) {
            EXPECT_LT(found->second.box.y, 52 + 30);
        }
    }
    // At the top no block starts a new page.
    const auto top = drawnFrom(0, {
                                      Heading{"Risks"},
                                  });
    ASSERT_TRUE(top);
    EXPECT_EQ(top->pageCount(), 1);
}

TEST(TranscriptPDFDocument, HeadingsKeepWhatTheyHead) {
    const Heading transcript{"Transcript"};
    const TurnHeader ana{"A", "Ana", std::nullopt, 1};
    const Paragraph hello{"00:00:01", "Hello", std::nullopt, false, false};
    // Five lines: the whole of it moves to a page where it does not fit.
    const Paragraph longer{"00:00:01", "Opening " + wordsText(60), std::nullopt, false, false};
    const Body notes{SummaryRichText::render("Notes").attributed, Qt::black};
    // The starting heights leave enough room for the first block alone, so a move to page 1 comes
    // from what follows it. At 650, for example, 88 pt remain and a heading by itself asks for 60,
    // yet it moves along with the speaker and paragraph after it. With the short summary text
    // behind it, the heading stays on page 0 at the same height.
    const struct {
        const char* name;
        double y;
        std::vector<Block> blocks;
        const char* heading;
        const char* first;
        int page;
    } cases[] = {
        {"transcript heading and a speaker", 650, {transcript, ana, hello}, "TRANSCRIPT", "Ana", 1},
        {"transcript heading, speaker and a long paragraph",
         600,
         {transcript, ana, longer},
         "TRANSCRIPT",
         "Opening",
         1},
        {"transcript heading without names", 650, {transcript, longer}, "TRANSCRIPT", "Opening", 1},
        {"speaker and a long paragraph", 640, {ana, longer}, "Ana", "Opening", 1},
        {"summary heading and its text", 650, {Heading{"Summary"}, notes}, "SUMMARY", "Notes", 0},
        {"everything fits", 500, {transcript, ana, longer}, "TRANSCRIPT", "Opening", 0},
        {"at the top", 0, {transcript, ana, longer}, "TRANSCRIPT", "Opening", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = drawnFrom(c.y, c.blocks);
        ASSERT_TRUE(document);
        const auto heading = firstWord(*document, c.heading);
        const auto first = firstWord(*document, c.first);
        ASSERT_TRUE(heading && first);
        EXPECT_EQ(heading->first, c.page);
        // Heading and first word are checked against the same page, so a heading left behind at
        // the bottom of page 0 fails even when the text after it moved correctly.
        EXPECT_EQ(first->first, c.page);
        EXPECT_EQ(document->pageCount(), c.page + 1);
    }
}

TEST(TranscriptPDFDocument, LongTextFlowsAndEnds) {
    // 3,000 words in one paragraph: no piece starts in the last 24 pt, and
    // no text runs into the bottom margin.
    const auto long_ =
        drawnFrom(600, {Paragraph{"00:00:01", wordsText(3000), "A translation", false, true}});
    ASSERT_TRUE(long_);
    EXPECT_GT(long_->pageCount(), 4);
    for (int page = 0; page < long_->pageCount(); ++page) {
        const auto words = long_->pageWords(page).value_or(std::vector<Word>{});
        // A blank page anywhere in the run fails here, before the positions are compared.
        ASSERT_FALSE(words.empty()) << page;
        // Positions grow downwards, so the highest word is the one with the smallest `y`. Starting
        // from the page height lets any word replace it.
        double highest = 842;
        for (const Word& word : words) {
            EXPECT_LE(word.box.bottom(), bottomMargin + 1) << page << " " << word.text;
            highest = std::min(highest, word.box.y);
        }
        // The first word on each page must lie above 766, so no page holds only a piece squeezed
        // into the last 24 pt. That covers the translation too, wherever it starts after the long
        // text.
        EXPECT_LT(highest, bottomMargin - 24) << page;
        // The first page is left out because its text begins at the chosen `y` of 600; the pages
        // after it have to continue right at the top margin.
        if (page > 0) {
            EXPECT_LT(highest, 52 + 4) << page;
        }
    }

    // One token far wider than the column breaks anywhere.
    const auto token =
        drawnBlocks({Paragraph{std::nullopt, std::string(40000, 'x'), std::nullopt, false, false}});
    ASSERT_TRUE(token);
    EXPECT_GT(token->pageCount(), 1);
    // The upper limit makes sure the token fills its lines, as a break after every few letters
    // would need far more pages.
    EXPECT_LT(token->pageCount(), 20);

    // A line taller than a page is drawn clipped on a page of its own.
    TextAttributes huge;
    // At 900 pt a single line is taller than the 738 pt a page offers, so no page break can make
    // it fit. The newline in the text below gives two such lines.
    huge.font =
        FontDescriptor{FontDescriptor::Family::inter, FontDescriptor::Weight::regular, 900, false};
    const AttributedText tall(u"I\nI", huge);
    const auto clipped = drawnFrom(
        100, {Body{tall, Qt::black}, Paragraph{std::nullopt, "After", std::nullopt, false, false}});
    ASSERT_TRUE(clipped);
    // The first line does not fit below 100 pt: one page each, then the
    // paragraph after them on a fourth.
    EXPECT_EQ(clipped->pageCount(), 4);
    const auto after = firstWord(*clipped, "After");
    ASSERT_TRUE(after);
    // Pages count from 0: page 0 stays empty below the starting height, 1 and 2 hold one line
    // each, and 3 holds the paragraph.
    EXPECT_EQ(after->first, 3);
}

TEST(TranscriptPDFDocument, TranslationBarOnEveryPageItCrosses) {
    const Paragraph translated{"00:00:01", "Source", wordsText(200, "dịch"), false, false};
    // Starting at 650 leaves 88 pt on the first page, too little for 200 words, so the translation
    // has to cross to the second.
    const auto document = drawnFrom(650, {translated});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 2);
    const auto barPixels = [&](int page) {
        // At 72 dots per inch one pixel is one point, so the bar's page position of 107 is also
        // its pixel column.
        const auto bitmap = document->render(page, 72);
        int count = 0;
        // A page that can't be rendered counts as no bar pixels, which fails the checks below
        // without reading the bitmap.
        if (!bitmap) return count;
        for (int y = 0; y < bitmap->height; ++y) {
            // The bitmap holds three bytes per pixel, row after row. In a 595-pixel row, `y` 1
            // gives (595 + 107) * 3 = 2106, the red byte of that pixel.
            const std::size_t at = (static_cast<std::size_t>(y) * bitmap->width + 107) * 3;
            const int r = bitmap->rgb[at], g = bitmap->rgb[at + 1], b = bitmap->rgb[at + 2];
            // Adds 1 for a pixel that is clearly blue. White fails on its red and green values,
            // and dark text on its blue, so neither is taken for the bar.
            count += b > 150 && r < 130 && g < 120;
        }
        return count;
    };
    EXPECT_GT(barPixels(0), 20);
    EXPECT_GT(barPixels(1), 20);
}

TEST(TranscriptPDFDocument, ArabicJoinsAndTimesStayFindable) {
    bool arabicFont = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Arabic))
        arabicFont = arabicFont || !family.isEmpty();
    // The joined forms can only be drawn with a font that has them, so a machine without one skips
    // the test instead of failing it.
    if (!arabicFont) GTEST_SKIP() << "no installed font draws Arabic";
    // "مراجعة" as its joined forms: meem initial, reh final, alef, jeem
    // initial, ain medial, teh marbuta final. Drawn letter by letter, the
    // text would read back as the plain letters.
    const std::string joined = "\uFEE3\uFEAE\u0627\uFE9F\uFECC\uFE94";
    const std::string review = "مراجعة";
    const struct {
        const char* name;
        Block block;
    } cases[] = {
        {"title", Title{review + " Q3", ""}},
        {"paragraph", Paragraph{"00:00:12", review + " 10:30 اليوم", std::nullopt, false, false}},
        {"translation", Paragraph{"00:00:12", "Review at 10:30", review + " 10:30", false, false}},
        {"summary",
         Body{SummaryRichText::render("**" + review + "** at 10:30").attributed, Qt::black}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = drawnFrom(0, {c.block});
        ASSERT_TRUE(document);
        const auto text = document->pageText(0);
        ASSERT_TRUE(text);
        // Looks for the whole sequence, so the joined letters must also read back in the right
        // order and next to each other.
        EXPECT_NE(text->find(joined), std::string::npos) << *text;
        // The title is the one case without a time in its text. In the others the digits run left
        // to right inside or beside right-to-left text and must still read back as one word.
        if (!std::holds_alternative<Title>(c.block)) {
            EXPECT_TRUE(firstWord(*document, "10:30")) << *text;
        }
        // Only paragraphs have a time column, and its entry must stay whole whichever way the text
        // next to it runs.
        if (std::holds_alternative<Paragraph>(c.block)) {
            EXPECT_TRUE(firstWord(*document, "00:00:12")) << *text;
        }
    }
}

TEST(MeetingPDFDocument, MarkdownPagesAndTheMeeting) {
    // Empty Markdown still gives a valid PDF of one blank page, not a missing one.
    const auto empty = readPdf(MeetingPDF::data("", appLook()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pageCount(), 1);
    EXPECT_TRUE(wordsOf(*empty).empty());

    std::string markdown = "# Notes\n\n";
    // Sixty items of 30 words each are more than one page can hold, so the list has to break
    // across pages.
    for (int i = 0; i < 60; ++i) markdown += "- " + wordsText(30, "item") + "\n";
    const auto notes = readPdf(MeetingPDF::data(markdown, appLook()));
    ASSERT_TRUE(notes);
    EXPECT_GT(notes->pageCount(), 1);
    const auto heading = firstWord(*notes, "Notes");
    ASSERT_TRUE(heading);
    EXPECT_NEAR(heading->second.box.x, 48, 2);
    for (const auto& [page, word] : wordsOf(*notes)) EXPECT_LE(word.box.bottom(), bottomMargin + 1);

    ContractKit::ExportStore store;
    ContractKit::addExportFixture(store);
    const auto meeting = readPdf(MeetingExport::pdf("m1", store, {}, appLook()));
    ASSERT_TRUE(meeting);
    // The subtitle as a date with its year, not the list's relative day.
    for (const char* word : {"Launch", "SUMMARY", "ACTION", "TRANSCRIPT", "VIETNAMESE", "Ana",
                             "01:02:05", "Friday)", "2024,", "Chúng"})
        EXPECT_TRUE(firstWord(*meeting, word)) << word;
    // An unknown meeting gives no PDF at all, in contrast to empty Markdown, which gives a blank
    // page.
    EXPECT_FALSE(MeetingExport::pdf("missing", store, {}, appLook()));

    ExportOptions nothing;
    // The parts are on by default, as the meeting drawn above with default options shows, so all
    // three have to be switched off here.
    nothing.summary = nothing.transcript = nothing.actionItems = false;
    const auto bare =
        readPdf(MeetingExport::data(ExportFormat::pdf, "m1", store, nothing, appLook()));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(firstWord(*bare, "SUMMARY"));
    EXPECT_FALSE(firstWord(*bare, "Ana"));

    const auto text = MeetingExport::data(ExportFormat::text, "m1", store, {}, appLook());
    const auto rendered = MeetingExport::render(ExportFormat::text, "m1", store, {});
    ASSERT_TRUE(text && rendered);
    // For text, the bytes handed out are exactly the rendered string, with nothing added before or
    // after it.
    EXPECT_EQ(std::string(text->begin(), text->end()), *rendered);
    // The rule for an unknown meeting holds for the other formats too, shown here with JSON.
    EXPECT_FALSE(MeetingExport::data(ExportFormat::json, "missing", store, {}, appLook()));
}
