/*
 * Tests the rules that split transcript lines into paragraphs, and the grouper that keeps the
 * paragraphs up to date as lines arrive. Word counts and sentence ends come first, since the break
 * rules build on them. Fixed cases then pin each limit from both sides. The last tests feed a
 * growing transcript to one grouper and compare it with a fresh grouping of the same lines, which
 * must give equal paragraphs after each update.
 */
#include "OrvoUI/Model/TranscriptParagraph.h"

#include <gtest/gtest.h>

#include <random>

using namespace OrvoUI::Model;
using Rules = TranscriptParagraphRules;

namespace {

// Leaving out the end makes the rules estimate one from the word count, which the cases on
// estimated ends rely on.
TranscriptLine line(std::string id, std::string speaker, std::string text,
                    std::optional<double> start, std::optional<double> end = std::nullopt,
                    LineLanguage language = LineLanguage::en) {
    TranscriptLine l;
    l.id = std::move(id);
    l.speakerID = std::move(speaker);
    l.text = std::move(text);
    l.startSeconds = start;
    l.endSeconds = end;
    l.language = language;
    l.time = "00:00:00";
    return l;
}

std::string words(int n, const std::string& word = "word") {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + word;
    return s;
}

// The paragraphs as lists of line ids.
std::vector<std::vector<std::string>> shape(const std::vector<TranscriptParagraph>& paragraphs) {
    std::vector<std::vector<std::string>> out;
    for (const auto& p : paragraphs) out.push_back(p.lineIDs());
    return out;
}

std::vector<std::vector<std::string>> grouped(const std::vector<TranscriptLine>& lines) {
    return shape(TranscriptParagrapher::paragraphs(lines, Rules::standard()));
}

using Shape = std::vector<std::vector<std::string>>;

}  // namespace

TEST(TranscriptParagraphRules, WordCounts) {
    struct Case {
        std::string text;
        std::int64_t words;
    };
    // A run with ideographs counts half of them, rounded down but at least 1: four give 2, five
    // give 2, one gives 1, and digits attached to two add nothing. Punctuation alone is no word.
    // Some literals are split in two because a hex escape takes in every hex digit after it, so a
    // following 2 or d would become part of the byte.
    const std::vector<Case> cases = {
        {"Hello, world", 2},
        {"\xE2\x80\x94 ...", 0},
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE5\xAD\xA6", 2},  // four ideographs
        {"\xE6\x9D\xB1\xE4\xBA\xAC"
         "2024",
         1},
        {"\xE6\x9D\xB1", 1},
        {"\xE6\x9D\xB1\xE4\xBA\xAC\xE5\xA4\xA7\xE5\xAD\xA6\xE7\x94\x9F", 2},  // five count 2
        {"  a\n\tb\r\nc\xE2\x80\xA8"
         "d  ",
         4},
        {"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", 2},
        {"e\xCC\x81", 1},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::wordCount(c.text), c.words) << c.text;
    // The filler is left out and the brackets are only markers, so e-KYC and works remain.
    EXPECT_EQ(Rules::wordCount(line("a", "s1", "{um} [e-KYC] works", 0)), 2);
}

// A line counts the words of its plain text, markers, filler and every
// ASCII oddity included.
TEST(TranscriptParagraphRules, LineWordCountsAreThoseOfItsPlainText) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "Sentence 12 goes over the plan for the week.",
        "a{um}b and c",
        "{um} [e-KYC] works",
        "[glossary term]s next",
        "{unclosed filler and more",
        "[unclosed glossary",
        "stray] and } brackets {",
        "{a [b} c] d",
        "-- !! ... 42",
        "x\ty\r\nz\vw\fv",
        "one\x1ctwo\x1fthree",
        "don't e.g. U.S.A",
        "a\r\n\r\nb {x\r\ny} c",
        "Ti\xE1\xBA\xBFng {\xE1\xBB\x87} Vi\xE1\xBB\x87t",
        "e\xCC\x81 {um} x",
    };
    for (const std::string& text : texts) {
        const TranscriptLine spoken = line("a", "s1", text, 0);
        // The overload for a line must agree with counting its plain text without filler, also
        // where markers are unclosed, nested or in the middle of a word.
        EXPECT_EQ(Rules::wordCount(spoken), Rules::wordCount(spoken.plainText(false)))
            << ::testing::PrintToString(text);
    }
}

TEST(TranscriptParagraphRules, SentenceEnds) {
    // Trailing spaces, closing quotes and closing brackets are skipped before the last character
    // is judged. A text of closers alone has nothing left to judge and ends no sentence, and a
    // period inside a word does not count.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"The end.", true},    {"He said \u201Cstop!\u201D", true},
        {"and so", false},     {"see (below", false},
        {"", false},           {" \"') ", false},
        {"What? ", true},      {"\u3002\u300D", true},
        {"wait\u2026", true},  {"ok\uFF01\u300F ", true},
        {"end.\u00BB]", true}, {"a.b", false},
    };
    for (const auto& [text, ends] : cases) EXPECT_EQ(Rules::endsSentence(text), ends) << text;
}

// A line of up to three words is a fragment and does not open a paragraph by a pause. It stays
// with the lines before it, or moves on with the next line when that one follows closely: Yes.
// ends at 6.5, so a line at 6.8 takes it along and one at 9.5 does not. A new speaker breaks even
// before a fragment. A language switch needs 8 words, so 7 stay, and mixed lines do not switch.
TEST(TranscriptParagrapher, BreakRules) {
    using L = LineLanguage;
    struct Case {
        std::string name;
        std::vector<TranscriptLine> lines;
        Shape expected;
    };
    // A pause of 2.5 s breaks and 2.4 s does not; after a sentence end 1.3 s is enough, unless
    // only a fragment came before. A missing end is estimated at 0.4 s a word, at least 0.6 s: ten
    // words from 0 end at 4, so a start at 6.5 breaks and one at 6.4 does not. One word ends at
    // 0.6, so 3.1 breaks.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"long pause",
         {line("a", "s1", words(4), 0, 2), line("b", "s1", words(4), 4.5, 6)},
         {{"a"}, {"b"}}},
        {"short of the pause",
         {line("a", "s1", words(4), 0, 2), line("b", "s1", words(4), 4.4, 6)},
         {{"a", "b"}}},
        {"a fragment at the end stays",
         {line("a", "s1", words(4), 0, 2), line("b", "s1", "Yes.", 4.5, 5)},
         {{"a", "b"}}},
        {"sentence pause",
         {line("a", "s1", "We ship on Friday.", 0, 2), line("b", "s1", words(4), 3.3, 5)},
         {{"a"}, {"b"}}},
        {"sentence pause after a fragment",
         {line("a", "s1", "Friday.", 0, 2), line("b", "s1", words(4), 3.3, 5)},
         {{"a", "b"}}},
        {"sentence pause without a sentence end",
         {line("a", "s1", "we ship on friday", 0, 2), line("b", "s1", words(4), 3.3, 5)},
         {{"a", "b"}}},
        {"speaker change",
         {line("a", "s1", words(4), 0, 2), line("b", "s2", "ok", 2, 3)},
         {{"a"}, {"b"}}},
        {"estimated ends",
         {line("a", "s1", words(10), 0), line("b", "s1", words(4), 6.5)},
         {{"a"}, {"b"}}},
        {"estimated ends short of the pause",
         {line("a", "s1", words(10), 0), line("b", "s1", words(4), 6.4)},
         {{"a", "b"}}},
        {"a one-word line lasts 0.6 s",
         {line("a", "s1", "one", 0), line("b", "s1", words(4), 3.1),
          line("c", "s1", words(4), 7.1)},
         {{"a"}, {"b", "c"}}},
        {"language switch",
         {line("a", "s1", words(10), 0, 4), line("b", "s1", words(8, "xin"), 4.1, 7, L::vi)},
         {{"a"}, {"b"}}},
        {"too short to switch",
         {line("a", "s1", words(10), 0, 4), line("b", "s1", words(7, "xin"), 4.1, 7, L::vi)},
         {{"a", "b"}}},
        {"a mixed line never switches",
         {line("a", "s1", words(10), 0, 4), line("b", "s1", words(9, "xin"), 4.1, 7, L::mixed)},
         {{"a", "b"}}},
        {"fragment moves to the next paragraph",
         {line("a", "s1", "A long sentence of several words here.", 0, 3),
          line("b", "s1", "Yes.", 6, 6.5),
          line("c", "s1", "and then we went on with the plan", 6.8, 9)},
         {{"a"}, {"b", "c"}}},
        {"fragment stays before a long pause",
         {line("a", "s1", "A long sentence of several words here.", 0, 3),
          line("b", "s1", "Yes.", 6, 6.5),
          line("c", "s1", "and then we went on with the plan", 9.5, 12)},
         {{"a", "b"}, {"c"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(grouped(c.lines), c.expected) << c.name;
}

TEST(TranscriptParagrapher, LengthLimits) {
    // 90 words in, the paragraph waits for a sentence end.
    std::vector<TranscriptLine> soft;
    // Pauses of 0.1 s and a single speaker keep the other rules quiet, so the length limit alone
    // can cause the break.
    for (int i = 0; i < 9; ++i)
        soft.push_back(line("l" + std::to_string(i), "s1", words(10), i * 4.0, i * 4.0 + 3.9));
    // The nine lines reach 90 words without a sentence end, so this line still joins. It closes
    // the sentence at 100 words, and the next line starts a new paragraph.
    soft.push_back(line("end", "s1", words(9) + " done.", 36, 39.9));
    soft.push_back(line("next", "s1", words(5), 40, 42));
    const Shape softShape = grouped(soft);
    ASSERT_EQ(softShape.size(), 2u);
    EXPECT_EQ(softShape[1], std::vector<std::string>{"next"});

    // 140 words always break, sentence end or not.
    std::vector<TranscriptLine> hard;
    // Fourteen lines of ten words make 140 in about 56 s, which stays below the limit on the span.
    for (int i = 0; i < 14; ++i)
        hard.push_back(line("h" + std::to_string(i), "s1", words(10), i * 4.0, i * 4.0 + 3.9));
    hard.push_back(line("more", "s1", words(5), 56, 58));
    const Shape hardShape = grouped(hard);
    ASSERT_EQ(hardShape.size(), 2u);
    EXPECT_EQ(hardShape[1], std::vector<std::string>{"more"});

    // 75 s span always breaks.
    std::vector<TranscriptLine> span = {line("x", "s1", words(4), 0, 75),
                                        line("y", "s1", words(4), 75.5, 77)};
    EXPECT_EQ(grouped(span), (Shape{{"x"}, {"y"}}));
}

TEST(TranscriptParagrapher, IncrementalUpdates) {
    TranscriptParagrapher grouper;
    grouper.update({});
    EXPECT_TRUE(grouper.paragraphs().empty());
    EXPECT_EQ(grouper.dominantLanguage(), std::nullopt);

    std::vector<TranscriptLine> lines;
    // Pauses of 8 s and five words a line give six paragraphs of one line. With three words or
    // fewer the lines would be fragments and could join their neighbours.
    for (int i = 0; i < 6; ++i)
        lines.push_back(line("l" + std::to_string(i), i < 3 ? "s1" : "s2", words(5) + ".", i * 10.0,
                             i * 10.0 + 2));
    grouper.update(lines);
    // This has to be a copy, because the next update changes what the grouper holds.
    const std::vector<TranscriptParagraph> before = grouper.paragraphs();
    // Four words keep the line above fragment size, so the number of paragraphs cannot change with
    // the edit.
    lines.back().text = "changed text here now.";
    grouper.update(lines);
    ASSERT_EQ(grouper.paragraphs().size(), before.size());
    for (std::size_t i = 0; i + 1 < before.size(); ++i)
        EXPECT_EQ(grouper.paragraphs()[i], before[i]);
    EXPECT_EQ(grouper.paragraphs().back().lines.back().text, "changed text here now.");
    EXPECT_EQ(grouper.paragraphs().front().id(), "p.l0");
    EXPECT_EQ(grouper.dominantLanguage(), LineLanguage::en);
}

TEST(TranscriptParagrapher, ParagraphIndex) {
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(5, {0, 4, 9}), 1u);
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(4, {0, 4, 9}), 1u);
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(9, {0, 4, 9}), 2u);
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(3, {0, 4, 9}), 0u);
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(5, {0}), 0u);
    EXPECT_EQ(TranscriptParagrapher::paragraphIndex(5, {}), 0u);
}

TEST(TranscriptParagrapher, DominantLanguage) {
    using L = LineLanguage;
    const auto dominant = [](std::vector<TranscriptLine> lines) {
        TranscriptParagrapher g;
        g.update(lines);
        return g.dominantLanguage();
    };
    // At 3 words each en wins the tie, although the vi line comes first.
    EXPECT_EQ(
        dominant({line("a", "s1", words(3), 0, 1, L::vi), line("b", "s1", words(3), 1, 2, L::en)}),
        L::en);
    EXPECT_EQ(dominant({line("a", "s1", "", 0, 1, L::mixed), line("b", "s1", "", 1, 2, L::ru)}),
              L::mixed);
    // No minimum share applies here: 5 of 8 words are enough for vi.
    EXPECT_EQ(
        dominant({line("a", "s1", words(5), 0, 1, L::vi), line("b", "s1", words(3), 1, 2, L::en)}),
        L::vi);
}

namespace {

// Random transcripts that exercise every rule: pauses around 1.2 s and 2.5 s,
// fragments, sentence ends, language switches, missing end times, long lines.
std::vector<TranscriptLine> randomLines(std::mt19937& random, std::size_t count) {
    std::vector<TranscriptLine> lines;
    double t = 0;
    // The negative gap lets a line start before the previous one has ended.
    const std::vector<double> gaps = {0, 0.3, 1.1, 1.2, 1.3, 2.4, 2.5, 3, 8, -0.5};
    const std::vector<int> lengths = {1, 2, 3, 3, 3, 4, 5, 8, 9, 12, 25, 40};
    for (std::size_t i = 0; i < count; ++i) {
        const int n = lengths[random() % lengths.size()];
        // Both word forms count as one word per repetition, since the filler is not counted. The
        // number n therefore stays the line's word count.
        std::string text = words(n, random() % 2 ? "word" : "{um} w");
        if (random() % 3 == 0) text += ".";
        // Fragments lean to another language, so moved fragments can outweigh the line after them.
        const LineLanguage language =
            n <= 3 && random() % 2
                ? LineLanguage::vi
                : std::array{LineLanguage::en, LineLanguage::vi, LineLanguage::mixed,
                             LineLanguage::en}[random() % 4];
        const std::string speaker = random() % 7 == 0 ? "s2" : "s1";
        t += gaps[random() % gaps.size()];
        // The occasional extra 20 s brings the limit on a paragraph's span within reach.
        const double duration = 0.3 * n + (random() % 5 == 0 ? 20 : 0);
        const bool hasEnd = random() % 4 != 0;
        lines.push_back(line("l" + std::to_string(i), speaker, text, t,
                             hasEnd ? std::optional(t + duration) : std::nullopt, language));
        // Without an end the clock moves on by the same estimate the rules use, so the gap drawn
        // for the next line is the pause they see.
        t += hasEnd ? duration : std::max(0.6, 0.4 * n);
    }
    return lines;
}

}  // namespace

TEST(TranscriptParagrapher, IncrementalEqualsFresh) {
    // The seed is fixed and the standard defines the output of mt19937. Taking remainders instead
    // of using a distribution keeps the transcripts the same on every platform, so a reported run
    // can be repeated.
    std::mt19937 random(2024);
    for (int run = 0; run < 400; ++run) {
        const std::vector<TranscriptLine> all = randomLines(random, 40 + random() % 40);
        TranscriptParagrapher grouper;
        std::vector<TranscriptLine> shown;
        for (std::size_t i = 0; i < all.size(); ++i) {
            shown.push_back(all[i]);
            // Now and then the last lines change, as live lines are revised.
            if (random() % 5 == 0 && shown.size() > 2) {
                // The edit hits a line that is already grouped, adds two words and ends a
                // sentence. A fragment of two words grows to four and may now open a paragraph, so
                // earlier breaks can move. The update after this one brings the same lines again
                // and must change nothing.
                shown[shown.size() - 2].text += " more words.";
                grouper.update(shown);
            }
            grouper.update(shown);
            ASSERT_EQ(grouper.paragraphs(),
                      TranscriptParagrapher::paragraphs(shown, Rules::standard()))
                << "run " << run << " after line " << i;
        }
        // And a transcript that shrinks.
        shown.resize(shown.size() / 2);
        grouper.update(shown);
        ASSERT_EQ(grouper.paragraphs(), TranscriptParagrapher::paragraphs(shown, Rules::standard()))
            << run;
    }
}

TEST(TranscriptParagrapher, RebuildNeverStartsAtMovedFragments) {
    // Fragments that moved into the next paragraph form that paragraph only
    // together with the paragraph before them: regrouped on their own, three
    // Vietnamese fragments (9 words) would make the English line after them a
    // language switch.
    using L = LineLanguage;
    // The fragments follow a 3 s pause but are too short to open a paragraph, so they wait behind
    // a until n arrives after 0.3 s and takes them along. Counted with a, English leads by 10
    // words to 9 and n is no switch. Counted alone, the 9 Vietnamese words would lead, and n has
    // just the 8 words a switch needs. The lines x and y make the grouper update again after that
    // paragraph is formed.
    const std::vector<TranscriptLine> all = {
        line("a", "s1", words(10), 0, 4),
        line("f1", "s1", words(3, "xin"), 7, 8, L::vi),
        line("f2", "s1", words(3, "xin"), 8.3, 9, L::vi),
        line("f3", "s1", words(3, "xin"), 9.3, 10, L::vi),
        line("n", "s1", words(8), 10.3, 13),
        line("x", "s1", words(10), 16, 19),
        line("y", "s1", words(4), 19.2, 20),
    };
    EXPECT_EQ(grouped(all), (Shape{{"a"}, {"f1", "f2", "f3", "n"}, {"x", "y"}}));
    TranscriptParagrapher grouper;
    std::vector<TranscriptLine> shown;
    for (const TranscriptLine& l : all) {
        shown.push_back(l);
        grouper.update(shown);
        EXPECT_EQ(shape(grouper.paragraphs()), grouped(shown)) << "after " << l.id;
    }
}
