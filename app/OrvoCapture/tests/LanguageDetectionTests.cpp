/*
 * Checks how a transcript line is judged by language: text is cut into runs of one script, the
 * words become language shares, and the shares lead to a tag and to a verdict that keeps or
 * rejects the line. A fake recognizer stands in for the system one in the threshold tests, so a
 * result follows from word rules and fixed probabilities; two tests near the middle ask the real
 * one. The expected values are tied to each other, since tags and verdicts rest on the shares that
 * detection returns. The later tests cover text helpers used on the same lines: removing stray
 * scripts, splitting into tokens and matching echoes between tracks.
 */
#include "OrvoCapture/LanguageDetection.h"

#include "Text/Text.h"

#include <gtest/gtest.h>

namespace OrvoCapture {
namespace {

using LanguageDetector::Script;
using OrvoUI::Model::LineLanguage;
using SL = SpokenLanguage;
using Shares = std::map<DetectedLanguage, double>;

DetectedLanguage L(SL language) {
    return DetectedLanguage::of(language);
}

// Answers fixed probabilities and counts the texts it was asked about.
class FakeRecognizer final : public LanguageRecognizer {
  public:
    std::map<RecognizedLanguage, double> answer;
    // Mutable because hypotheses is const in the interface and still has to note what it was
    // asked.
    mutable std::vector<std::string> asked;

    // Returns at most `maximum` entries, the most probable first in line for a place. The result
    // is a map, so the ranking itself is lost and a caller must compare the probabilities again. A
    // maximum of zero or less gives an empty map.
    std::map<RecognizedLanguage, double> hypotheses(std::string_view text,
                                                    int maximum) const override {
        asked.emplace_back(text);
        std::map<RecognizedLanguage, double> out;
        std::vector<std::pair<double, RecognizedLanguage>> order;
        // The probability goes first in the pair so that the default pair comparison ranks by it.
        for (const auto& [l, p] : answer) order.emplace_back(p, l);
        // Sorting through reverse iterators leaves the largest pair at the front. Equal
        // probabilities fall back to the larger enum value, which keeps the cut at `maximum`
        // repeatable.
        std::sort(order.rbegin(), order.rend());
        for (int i = 0; i < maximum && i < static_cast<int>(order.size()); ++i) {
            out[order[i].second] = order[i].first;
        }
        return out;
    }
};

const FakeRecognizer silent;  // never has a hypothesis

// Equal sizes together with each expected key being present mean that both maps hold the same
// languages, so an extra share fails too. The ASSERT lines leave this helper only; the calling
// test goes on.
void expectShares(const Shares& got, const Shares& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [language, share] : expected) {
        ASSERT_TRUE(got.count(language));
        // Shares are quotients of word weights, so they are compared with a tiny tolerance instead
        // of exactly.
        EXPECT_NEAR(got.at(language), share, 1e-12);
    }
}

TEST(LanguageDetector, ScriptTableBoundaries) {
    // Two kinds of miss are kept apart: a letter of a script without its own entry, such as Hebrew
    // U+05D0, is `other`, while something that is no letter gives nullopt. The multiplication and
    // division signs U+00D7 and U+00F7 sit in the middle of the accented Latin letters and must be
    // cut out of that range. The ideographic marks U+3005 and U+3007 count as Han, but the full
    // stop U+3002 does not.
    const std::pair<char32_t, std::optional<Script>> cases[] = {
        {U'A', Script::latin},   {U'z', Script::latin},      {0x00C0, Script::latin},
        {0x00D7, std::nullopt},  {0x00F7, std::nullopt},     {0x00D8, Script::latin},
        {0x024F, Script::latin}, {0x1EA1, Script::latin},    {0x4E00, Script::han},
        {0x3005, Script::han},   {0x3007, Script::han},      {0x20000, Script::han},
        {0x3042, Script::kana},  {0xFF66, Script::kana},     {0xAC00, Script::hangul},
        {0x0E01, Script::thai},  {0x0416, Script::cyrillic}, {0x05D0, Script::other},
        {0x0627, Script::other}, {U'5', std::nullopt},       {U' ', std::nullopt},
        {0x0301, std::nullopt},  {0x02B0, std::nullopt},  // a modifier letter that is Diacritic
        {0x3002, std::nullopt},
    };
    for (const auto& [c, expected] : cases) {
        // The cast makes the failure message print the code point as a hexadecimal number.
        EXPECT_EQ(LanguageDetector::script(c), expected) << std::hex << static_cast<int>(c);
    }
}

TEST(LanguageDetector, RunsSplitAtNonLettersAndCarryTheirMarks) {
    // The composed à goes in as one code point and comes out of the run as a plain a followed by
    // the grave mark U+0300, so runs hold decomposed text.
    const auto runs = LanguageDetector::runs("Xin ch\u00E0o 你好! \u0301ok");
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0], (LanguageDetector::Run{Script::latin, "Xin", 3}));
    // The count covers letters and not marks: c, h, a and o make 4, although the decomposed text
    // has five code points.
    EXPECT_EQ(runs[1], (LanguageDetector::Run{Script::latin, "cha\u0300o", 4}));
    EXPECT_EQ(runs[2], (LanguageDetector::Run{Script::han, "你好", 2}));
    // A mark with no open run is dropped.
    EXPECT_EQ(runs[3], (LanguageDetector::Run{Script::latin, "ok", 2}));
}

TEST(LanguageDetector, VietnameseWords) {
    // Strong words carry a sign that settles the matter alone: đ, a dot below, a horn, or two
    // marks on one vowel as in ế. The last two entries are written decomposed, so the test also
    // covers marks that arrive as separate code points.
    for (const char* strong :
         {"\u1EBF", "\u1EF1", "\u1EB5", "\u1EF9", "\u0111i", "\u0110I", "ca\u0323n", "ho\u031B"}) {
        EXPECT_TRUE(LanguageDetector::isStronglyVietnamese(strong)) << strong;
        EXPECT_TRUE(LanguageDetector::isVietnamese(strong)) << strong;
    }
    // A single acute, grave, circumflex or tilde also occurs in French or Portuguese. Such a word
    // may be Vietnamese but does not prove it, so only the weaker check accepts it.
    for (const char* weak : {"\u00E9", "\u00E0", "\u00E2", "\u00E3", "\u00F5", "\u00F4"}) {
        EXPECT_FALSE(LanguageDetector::isStronglyVietnamese(weak)) << weak;
        EXPECT_TRUE(LanguageDetector::isVietnamese(weak)) << weak;
    }
    EXPECT_FALSE(LanguageDetector::isVietnamese("hello"));
    // A Latin letter outside ASCII is not enough by itself; ß has to stay out of the Vietnamese
    // rule.
    EXPECT_FALSE(LanguageDetector::isVietnamese("stra\u00DFe"));
}

TEST(LanguageDetector, MostCommonBreaksTiesByCode) {
    using LanguageDetector::mostCommon;
    // No votes give no language, so callers must handle nullopt.
    EXPECT_EQ(mostCommon({}), std::nullopt);
    EXPECT_EQ(mostCommon({L(SL::es), L(SL::de)}), L(SL::de));
    // Three languages with one vote each are settled by code: fr comes before vi and zh, whatever
    // the order of the votes.
    EXPECT_EQ(mostCommon({L(SL::vi), L(SL::zh), L(SL::fr)}), L(SL::fr));
    // In a tie an unlisted language loses to a listed one. The next check shows that it still wins
    // with two votes against one.
    EXPECT_EQ(mostCommon({DetectedLanguage::unlisted(), L(SL::zh)}), L(SL::zh));
    EXPECT_EQ(mostCommon({L(SL::zh), DetectedLanguage::unlisted(), DetectedLanguage::unlisted()}),
              DetectedLanguage::unlisted());
}

TEST(LanguageDetector, RecognizerDecisions) {
    using R = RecognizedLanguage;
    // The two lists sit on either side of the word minimum. Five unmarked words are enough for a
    // decision and four are not, whereas four marked words are enough.
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    const std::vector<std::string> four{"a", "b", "c", "d"};
    struct Case {
        std::map<R, double> answer;
        // Points at one of the two lists above, which outlive the table.
        const std::vector<std::string>* words;
        bool marked;
        std::optional<DetectedLanguage> expected;
    };
    // Unmarked words need a top probability of at least 0.9 with English below 0.05: French at 0.9
    // passes beside English at 0.049 and fails beside 0.05. Marked words get by with 0.8, so
    // German at 0.8 passes and Spanish at 0.79 does not. English as the top answer decides
    // nothing, even at 0.99. Italian clears the bar but has no entry of its own here, so it comes
    // back as unlisted.
    const Case cases[] = {
        {{{R::english, 0.99}}, &five, false, std::nullopt},
        {{{R::french, 0.9}, {R::english, 0.049}}, &five, false, L(SL::fr)},
        {{{R::french, 0.89}, {R::english, 0.01}}, &five, false, std::nullopt},
        {{{R::french, 0.9}, {R::english, 0.05}}, &five, false, std::nullopt},
        {{{R::german, 0.8}}, &four, true, L(SL::de)},
        {{{R::spanish, 0.79}}, &four, true, std::nullopt},
        {{{R::spanish, 0.8}}, &five, false, std::nullopt},
        {{{R::vietnamese, 0.95}}, &five, false, L(SL::vi)},
        {{{R::vietnamese, 0.95}}, &four, true, std::nullopt},  // marked words never say vi here
        {{{R::vietnamese, 0.89}}, &five, false, std::nullopt},
        {{{R::italian, 0.9}, {R::english, 0.04}}, &five, false, DetectedLanguage::unlisted()},
        {{{R::dutch, 0.95}, {R::english, 0.05}}, &five, false, std::nullopt},
        {{{R::french, 0.99}}, &four, false, std::nullopt},  // 4 unmarked words: too few
        {{}, &five, false, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A new fake for each case, so no answer carries over from the case before.
        FakeRecognizer recognizer;
        recognizer.answer = cases[i].answer;
        EXPECT_EQ(LanguageDetector::recognized(*cases[i].words, cases[i].marked, recognizer),
                  cases[i].expected)
            << i;
    }
    FakeRecognizer french;
    french.answer = {{R::french, 1.0}};
    (void)LanguageDetector::recognized(four, true, french);
    // The recognizer sees the words joined by single spaces, in their order.
    EXPECT_EQ(french.asked.front(), "a b c d");
    french.asked.clear();
    (void)LanguageDetector::recognized({"a", "b", "c"}, true, french);
    // Three words are below the minimum even when marked, so the recognizer is not called at all,
    // however sure it would have been.
    EXPECT_TRUE(french.asked.empty());
}

TEST(LanguageFilter, QuotedLines) {
    // One line of text with what each stage should make of it: the shares from detection, the tag,
    // and the verdict for several sets of allowed languages.
    struct Case {
        const char* text;
        Shares shares;
        double vietnameseShare;
        LineLanguage tag;
        std::vector<std::pair<std::set<SL>, std::optional<LineLanguage>>> verdicts;  // none: reject
    };
    // Latin and Cyrillic words weigh the same whatever their length: in "Привет all" six letters
    // and three letters give 0.5 each. In the first line three of four words are marked, hence
    // 0.75 for vi, and the plain "xin" falls to en. At 0.75 Vietnamese an English filter rejects
    // the line, but at 0.5 it keeps it, still tagged vi. Kanji next to kana counts as Japanese and
    // not Chinese. Digits have no letters, so the shares are empty and each filter tried keeps the
    // line under a neutral tag.
    const Case cases[] = {
        {"xin ch\u00E0o c\u00E1c b\u1EA1n",
         {{L(SL::vi), 0.75}, {L(SL::en), 0.25}},
         0.75,
         LineLanguage::vi,
         {{{SL::en}, std::nullopt}, {{SL::vi}, LineLanguage::vi}}},
        {"xin ch\u00E0o",
         {{L(SL::vi), 0.5}, {L(SL::en), 0.5}},
         0.5,
         LineLanguage::vi,
         {{{SL::en}, LineLanguage::vi}, {{SL::vi}, LineLanguage::vi}, {{SL::fr}, std::nullopt}}},
        {"Ch\u00FAng t\u00F4i \u0111ang h\u1ECDp",
         {{L(SL::vi), 1.0}},
         1.0,
         LineLanguage::vi,
         {{{SL::vi}, LineLanguage::vi}, {{SL::en}, std::nullopt}}},
        {"okay",
         {{L(SL::en), 1.0}},
         0,
         LineLanguage::en,
         {{{SL::vi}, std::nullopt}, {{SL::en}, LineLanguage::en}}},
        {"stra\u00DFe a\u00F1o",
         {{L(SL::de), 1.0}},
         0,
         LineLanguage::de,
         {{{SL::de}, LineLanguage::de}, {{SL::en, SL::vi}, std::nullopt}}},
        {"会議を始めます",
         {{L(SL::ja), 1.0}},
         0,
         LineLanguage::ja,
         {{{SL::ja}, LineLanguage::ja}, {{SL::zh}, std::nullopt}}},
        {"开始会议", {{L(SL::zh), 1.0}}, 0, LineLanguage::zh, {{{SL::zh}, LineLanguage::zh}}},
        {"Привет all",
         {{L(SL::ru), 0.5}, {L(SL::en), 0.5}},
         0,
         LineLanguage::mixed,
         {{{SL::en}, LineLanguage::mixed},
          {{SL::ru}, LineLanguage::mixed},
          {{SL::vi}, std::nullopt}}},
        {"123 456",
         {},
         0,
         LineLanguage::en,
         {{{SL::en}, LineLanguage::en},
          {{SL::vi}, LineLanguage::vi},
          {{SL::ja}, LineLanguage::ja},
          {{}, LineLanguage::en}}},
        {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", {{L(SL::th), 1.0}}, 0, LineLanguage::th, {}},
        {"shalom \u05E9\u05DC\u05D5\u05DD",
         {{L(SL::en), 0.5}, {DetectedLanguage::unlisted(), 0.5}},
         0,
         LineLanguage::mixed,
         {{{SL::en}, LineLanguage::mixed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The composed and decomposed spellings must give the same result, because a recognizer
        // may deliver either form.
        for (const std::string& form : {platform::text::nfc(c.text), platform::text::nfd(c.text)}) {
            const auto result = LanguageDetector::detect(form, silent);
            expectShares(result.shares, c.shares);
            EXPECT_DOUBLE_EQ(result.vietnameseShare, c.vietnameseShare);
            EXPECT_EQ(LanguageFilter::tag(result), c.tag);
            for (const auto& [allowed, expected] : c.verdicts) {
                // The silent recognizer has no hypotheses, so this verdict comes from scripts and
                // marks alone.
                EXPECT_EQ(LanguageFilter::verdict(form, allowed, silent),
                          expected ? LanguageFilter::Verdict::keeping(*expected)
                                   : LanguageFilter::Verdict::reject())
                    << allowed.size();
            }
        }
    }
}

TEST(LanguageFilter, TagThresholds) {
    using LanguageDetector::Result;
    // A language needs a share of 0.8 to give the line its tag; at 0.79 the line is mixed.
    EXPECT_EQ(LanguageFilter::tag(Result{{{L(SL::fr), 0.8}, {L(SL::de), 0.2}}, 0, false}),
              LineLanguage::fr);
    EXPECT_EQ(LanguageFilter::tag(Result{{{L(SL::fr), 0.79}, {L(SL::de), 0.21}}, 0, false}),
              LineLanguage::mixed);
    // A line wholly in an unlisted language has no tag of its own and falls back to mixed.
    EXPECT_EQ(LanguageFilter::tag(Result{{{DetectedLanguage::unlisted(), 1.0}}, 0, false}),
              LineLanguage::mixed);
    // A Vietnamese share of 0.3 is too small to claim the line, while 0.5 was enough for "xin
    // chào" above. Neither language reaches 0.8, so mixed remains.
    EXPECT_EQ(LanguageFilter::tag(Result{{{L(SL::vi), 0.4}, {L(SL::en), 0.4}}, 0.3, false}),
              LineLanguage::mixed);
    // Text without letters takes its tag from the allowed set, here fr ahead of ru although ru is
    // written first.
    EXPECT_EQ(LanguageFilter::neutralTag({SL::ru, SL::fr}), LineLanguage::fr);
}

TEST(LanguageFilter, RecognizerAnswersTurnIntoWeights) {
    FakeRecognizer french;
    french.answer = {{RecognizedLanguage::french, 0.95}};
    // Five words without marks would count as English on their own. The recognizer's French at
    // 0.95 moves the whole weight to fr, giving 1.0.
    const auto result = LanguageDetector::detect("nous allons parler de ceci", french);
    expectShares(result.shares, {{L(SL::fr), 1.0}});
    EXPECT_EQ(LanguageFilter::tag(result), LineLanguage::fr);
    FakeRecognizer vietnamese;
    vietnamese.answer = {{RecognizedLanguage::vietnamese, 0.95}};
    const auto vi = LanguageDetector::detect("toi di hop voi ban", vietnamese);
    expectShares(vi.shares, {{L(SL::vi), 1.0}});
    // Vietnamese typed without its marks has to raise this separate share too, since tagging reads
    // it.
    EXPECT_EQ(vi.vietnameseShare, 1.0);
    // A strongly Vietnamese line never asks the recogniser.
    FakeRecognizer counting;
    (void)LanguageDetector::detect("xin ch\u00E0o c\u00E1c b\u1EA1n nh\u00E9 ok", counting);
    EXPECT_TRUE(counting.asked.empty());
}

TEST(LanguageFilter, SystemRecognizerOnRealSentences) {
    // No recognizer is passed, so the default one judges real text. The single letters l and d are
    // what remains of l'équipe and d'accord once words are split at the apostrophe.
    const auto french = LanguageDetector::recognized(
        {"Nous",        "avons",  "discut\u00E9", "de",   "la",        "nouvelle",
         "version",     "du",     "produit",      "avec", "toute",     "l",
         "\u00E9quipe", "ce",     "matin",        "et",   "nous",      "sommes",
         "d",           "accord", "sur",          "le",   "calendrier"},
        true);
    EXPECT_EQ(french, L(SL::fr));
    // Plain English of sufficient length still gives no decision. English is what unmarked Latin
    // words count as anyway, so the recognizer has nothing to add.
    EXPECT_EQ(LanguageDetector::recognized({"we", "will", "ship", "it", "today"}, false),
              std::nullopt);
}

TEST(DominantLanguage, VietnameseOnlyWhenItIsTheTopLanguage) {
    // Both sentences go to the default recognizer; the table further down repeats the rule with
    // fixed probabilities.
    EXPECT_EQ(dominantLanguage("We agreed to ship the new onboarding flow before the end of the "
                               "month and to review the budget next week."),
              "en");
    EXPECT_EQ(
        dominantLanguage("Ch\u00FAng t\u00F4i \u0111\u00E3 th\u1ED1ng nh\u1EA5t ph\u00E1t "
                         "h\u00E0nh phi\u00EAn b\u1EA3n m\u1EDBi tr\u01B0\u1EDBc cu\u1ED1i "
                         "th\u00E1ng v\u00E0 xem l\u1EA1i ng\u00E2n s\u00E1ch v\u00E0o tu\u1EA7n "
                         "sau."),
        "vi");
    struct Case {
        const char* what;
        std::map<RecognizedLanguage, double> answer;
        const char* expected;
    };
    // There are two possible outcomes in this table, vi when Vietnamese has the highest
    // probability and en otherwise. French at 0.7 over Vietnamese at 0.3 therefore gives en and
    // not fr.
    const Case cases[] = {
        {"nothing found", {}, "en"},
        {"another language on top",
         {{RecognizedLanguage::french, 0.7}, {RecognizedLanguage::vietnamese, 0.3}},
         "en"},
        {"Vietnamese on top",
         {{RecognizedLanguage::vietnamese, 0.6}, {RecognizedLanguage::english, 0.4}},
         "vi"},
    };
    for (const Case& c : cases) {
        FakeRecognizer recognizer;
        recognizer.answer = c.answer;
        EXPECT_EQ(dominantLanguage("some text", recognizer), c.expected) << c.what;
    }
}

TEST(LanguageFilter, StrayScripts) {
    const std::set<SL> viEn{SL::vi, SL::en};
    using LanguageFilter::strippingStrayScripts;
    // The full stop behind the removed Han run goes with it, and one space takes the place of
    // both. The result is decomposed because something was removed; the line further down that
    // needs no change keeps its spelling.
    EXPECT_EQ(strippingStrayScripts("Xin ch\u00E0o 你好。m\u1ECDi ng\u01B0\u1EDDi", viEn),
              platform::text::nfd("Xin ch\u00E0o m\u1ECDi ng\u01B0\u1EDDi"));
    // Here the same full stop follows a Vietnamese word, so it belongs to text that stays.
    EXPECT_EQ(strippingStrayScripts("Xin ch\u00E0o 你好 m\u1ECDi ng\u01B0\u1EDDi。", viEn),
              platform::text::nfd("Xin ch\u00E0o m\u1ECDi ng\u01B0\u1EDDi。"));
    // Nothing is left after stripping, which is reported as nullopt. An input that was empty from
    // the start comes back as an empty string, as the last check shows.
    EXPECT_EQ(strippingStrayScripts("你好。", viEn), std::nullopt);
    EXPECT_EQ(strippingStrayScripts("Hello", viEn), "Hello");
    EXPECT_EQ(strippingStrayScripts("ch\u00E0o", viEn), "ch\u00E0o");  // not decomposed
    // A space replaces the run so that the words on either side do not grow together into "okok".
    EXPECT_EQ(strippingStrayScripts("ok你好吗ok", viEn), "ok ok");
    // Latin text stays even when Chinese is the only language allowed.
    EXPECT_EQ(strippingStrayScripts("ok你好", {SL::zh}), "ok你好");
    // Allowing Chinese protects Han characters but not kana, so only を is cut.
    EXPECT_EQ(strippingStrayScripts("ok 会議を", {SL::zh}), "ok 会議");
    EXPECT_EQ(strippingStrayScripts("", viEn), "");
}

TEST(LineText, Tokens) {
    // Tokens are lower case and split at punctuation, apostrophes included. Numbers count as
    // tokens, so 10:30 gives two.
    EXPECT_EQ(LineText::tokens("We're at 10:30, OK?"),
              (std::vector<std::string>{"we", "re", "at", "10", "30", "ok"}));
    // Repeated words are kept and the composed à stays composed. Runs of spaces produce no empty
    // tokens.
    EXPECT_EQ(LineText::tokens("Ch\u00E0o   ch\u00E0o"),
              (std::vector<std::string>{"ch\u00E0o", "ch\u00E0o"}));
    EXPECT_TRUE(LineText::tokens("... !!").empty());
}

// Builds a line that lasts two seconds from `start`, which the distances in the echo test depend
// on.
OrvoDomain::TranscriptLine line(OrvoDomain::Track track, double start, std::string text,
                                std::string id = "") {
    OrvoDomain::TranscriptLine l;
    l.id = std::move(id);
    l.track = track;
    l.span = {start, start + 2};
    l.text = std::move(text);
    return l;
}

TEST(EchoDetector, MatchesTheOtherTracksNearlySameWords) {
    using OrvoDomain::Track;
    const EchoDetector detector;
    const auto mic = line(Track::me, 10, "we should ship the release today");
    const std::string echoed = "We should ship the release today, please";
    // The microphone line covers 10 to 12. A copy starting at 13 begins one second after its end,
    // and the copy at 7 to 9 ends one second before its start; both match. At 13.5 the distance is
    // 1.5 seconds and the match is refused.
    EXPECT_TRUE(detector.match(mic, {line(Track::others, 13.0, echoed)}));
    EXPECT_TRUE(detector.match(mic, {line(Track::others, 7.0, echoed)}));
    EXPECT_FALSE(detector.match(mic, {line(Track::others, 13.5, echoed)}));
    // An echo has to come from the other track; the same words on the user's own track are no
    // echo.
    EXPECT_FALSE(detector.match(mic, {line(Track::me, 10, echoed)}));
    // Very short repetitions are normal in talk, so three equal tokens do not count as an echo
    // even at the same time.
    EXPECT_FALSE(
        detector.match(line(Track::me, 0, "ok ok ok"), {line(Track::others, 0, "ok ok ok")}));
    // Two common words at the beginning, "we should", are far too little overlap.
    EXPECT_FALSE(detector.match(mic, {line(Track::others, 10, "we should go home now")}));

    // The identical text wins although it starts two seconds away and the other candidates only
    // one. Likeness of words outranks closeness in time.
    const auto found = detector.match(
        mic, {line(Track::others, 9, echoed, "first"), line(Track::others, 11, echoed, "second"),
              line(Track::others, 12, mic.text, "best")});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "best");
    const auto tie = detector.match(
        mic, {line(Track::others, 9, echoed, "first"), line(Track::others, 11, echoed, "second")});
    // The pointer-like result is read below, so the test has to stop here when there is no match.
    ASSERT_TRUE(tie);
    // With equal words and equal distance the earlier candidate is taken.
    EXPECT_EQ(tie->id, "first");
}

}  // namespace
}  // namespace OrvoCapture
