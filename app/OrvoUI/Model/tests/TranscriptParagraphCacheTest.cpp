/*
 * Tests how transcript lines become paragraphs and speaker turns, and how a cache keeps the
 * result. The language, text and turn tests run on hand-built lines with no shared state. The
 * cache test drives one object whose lookups answer for its latest paragraphs() call, so the order
 * of its steps matters.
 */
#include "OrvoUI/Model/TranscriptParagraphCache.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

namespace {

// The line lasts exactly one second, so the pause between two neighbours is the difference of
// their starts less one: starts of 0 and 1.2 leave 0.2 s.
TranscriptLine oneSecondLine(std::string id, std::string speaker, std::string text, double start,
                             LineLanguage language = LineLanguage::en) {
    TranscriptLine l;
    l.id = std::move(id);
    l.speakerID = std::move(speaker);
    l.text = std::move(text);
    l.startSeconds = start;
    l.endSeconds = start + 1;
    l.language = language;
    l.time = "00:00:00";
    return l;
}

}  // namespace

TEST(TranscriptParagraph, LanguageOfLines) {
    using L = LineLanguage;
    struct Case {
        std::vector<TranscriptLine> lines;
        double share;
        L expected;
    };
    // Shares go by words, and reaching the limit exactly is enough: 8 English against 2 Vietnamese
    // is 0.8 and gives en, 7 against 3 is 0.7 and gives mixed. At 2 against 2 with a limit of 0.5
    // both qualify, and en wins although the vi line comes first. Lines without counted words
    // still weigh in: the result fits one word for each, so en has 2 of 3, above 0.6.
    const std::vector<Case> cases = {
        {{}, 0.8, L::mixed},
        {{oneSecondLine("a", "s", "x y", 0, L::mixed)}, 0.8, L::mixed},
        {{oneSecondLine("a", "s", "one", 0, L::en)}, 0.8, L::en},
        {{oneSecondLine("a", "s", "a b c d e f g h", 0, L::en),
          oneSecondLine("b", "s", "x y", 1, L::vi)},
         0.8,
         L::en},
        {{oneSecondLine("a", "s", "a b c d e f g", 0, L::en),
          oneSecondLine("b", "s", "x y z", 1, L::vi)},
         0.8,
         L::mixed},
        {{oneSecondLine("a", "s", "a b", 0, L::vi), oneSecondLine("b", "s", "x y", 1, L::en)},
         0.5,
         L::en},
        {{oneSecondLine("a", "s", "a b", 0, L::vi), oneSecondLine("b", "s", "x y", 1, L::en)},
         0.8,
         L::mixed},
        {{oneSecondLine("a", "s", "{um}", 0, L::vi), oneSecondLine("b", "s", "", 1, L::en),
          oneSecondLine("c", "s", "", 2, L::en)},
         0.6,
         L::en},
        // One language throughout: every share up to all of it, never above.
        {{oneSecondLine("a", "s", "xin chao", 0, L::vi), oneSecondLine("b", "s", "", 1, L::vi)},
         1.0,
         L::vi},
        {{oneSecondLine("a", "s", "one two", 0, L::en), oneSecondLine("b", "s", "three", 1)},
         1.5,
         L::mixed},
        {{oneSecondLine("a", "s", "one two", 0, L::mixed),
          oneSecondLine("b", "s", "three", 1, L::mixed)},
         0.5,
         L::mixed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptParagraph::language(c.lines, c.share), c.expected);
}

TEST(TranscriptParagraph, PlainTextAndIdentity) {
    const TranscriptParagraph p({oneSecondLine("L7", "s1", "hello ", 0),
                                 oneSecondLine("L8", "s1", "{um}", 1),
                                 oneSecondLine("L9", "s1", " world\n", 2)});
    // Joining leaves one space between words although the pieces bring their own, and the dropped
    // filler line opens no gap. The closing newline stays.
    EXPECT_EQ(p.plainText(false), "hello world\n");
    EXPECT_EQ(p.plainText(true), "hello um world\n");
    EXPECT_EQ(p.id(), "p.L7");
    EXPECT_EQ(p.lineIDs(), (std::vector<std::string>{"L7", "L8", "L9"}));
}

TEST(TranscriptTurn, Grouping) {
    const std::vector<TranscriptParagraph> paragraphs = {
        TranscriptParagraph({oneSecondLine("L7", "A", "x", 0)}),
        TranscriptParagraph({oneSecondLine("L8", "A", "x", 5)}),
        TranscriptParagraph({oneSecondLine("L9", "B", "x", 9)}),
        TranscriptParagraph({oneSecondLine("L10", "A", "x", 12)})};
    // A turn spans neighbouring paragraphs of one speaker. L10 is by A again but starts a third
    // turn, because B spoke in between.
    const auto turns = TranscriptTurn::group(paragraphs);
    ASSERT_EQ(turns.size(), 3u);
    EXPECT_EQ(turns[0].paragraphs.size(), 2u);
    EXPECT_EQ(turns[0].id(), "t.L7");
    EXPECT_EQ(turns[0].paragraphs[0].id(), "p.L7");
    EXPECT_EQ(turns[1].speakerID(), "B");
    EXPECT_EQ(turns[2].id(), "t.L10");
    EXPECT_TRUE(TranscriptTurn::group({}).empty());
}

TEST(TranscriptParagraphCache, ModesAndLookups) {
    TranscriptParagraphCache cache;
    EXPECT_EQ(cache.paragraphID("a"), std::nullopt);
    EXPECT_EQ(cache.turnID("a"), std::nullopt);

    const std::vector<TranscriptLine> lines = {
        oneSecondLine("a", "A", "one two three four", 0),
        oneSecondLine("b", "A", "five six seven eight", 1.2),
        oneSecondLine("c", "B", "nine ten eleven twelve", 2.4)};
    const auto& grouped = cache.paragraphs(lines, true);
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(cache.paragraphID("b"), "p.a");
    EXPECT_EQ(cache.turnID("c"), "t.c");
    EXPECT_EQ(cache.paragraphID("zz"), std::nullopt);
    EXPECT_EQ(cache.dominantLanguage(), LineLanguage::en);

    const auto& singles = cache.paragraphs(lines, false);
    EXPECT_EQ(singles.size(), 3u);
    const TranscriptParagraph* memo = singles.data();
    // The lookup follows the latest mode: b was in p.a when grouped and is now its own paragraph.
    // Its turn is still t.a, since turns go by speaker.
    EXPECT_EQ(cache.paragraphID("b"), "p.b");
    EXPECT_EQ(cache.turnID("b"), "t.a");
    // The memo is returned as it is (not rebuilt) while the lines stay the
    // same, across a grouped call in between.
    EXPECT_EQ(cache.paragraphs(lines, false).data(), memo);
    cache.paragraphs(lines, true);
    EXPECT_EQ(cache.paragraphs(lines, false).data(), memo);
    std::vector<TranscriptLine> changed = lines;
    // The ids and the number of lines stay the same, so only a comparison of the content can tell
    // that the memo is stale.
    changed[2].text = "other";
    EXPECT_EQ(cache.paragraphs(changed, false).back().lines.back().text, "other");
}
