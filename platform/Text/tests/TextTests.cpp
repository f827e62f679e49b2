#include "Text/Text.h"

#include <gtest/gtest.h>

using namespace platform::text;

TEST(Text, GraphemeCountAndCut) {
    struct Case {
        std::string text;
        std::size_t count;
        std::size_t cut;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {"cafe\xCC\x81!", 5, 4, "cafe\xCC\x81"},  // e + combining acute stays whole
        {"a\xCC\x81\xCC\x82"
         "b",
         2, 1, "a\xCC\x81\xCC\x82"},  // two marks on one base
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
         "x",
         2, 1, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // thumbs up + skin tone
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1, 1,
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},  // ZWJ family
        {"\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7", 2, 1,
         "\xF0\x9F\x87\xBB\xF0\x9F\x87\xB3"},  // two flags
        {"\r\n\r\n", 2, 1, "\r\n"},
        {"abc", 3, 10, "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(graphemePrefix(c.text, c.cut), c.prefix) << c.text;
    }
}

TEST(Text, FullUnicodeCasingAndNormalForms) {
    EXPECT_EQ(lowercased("ÀÉÎ ĐỨC"), "àéî đức");
    EXPECT_EQ(lowercased("e-KYC [API] @Z"), "e-kyc [api] @z");
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(lowercased("ΣΑΣ"), "σας");  // final sigma needs context, not a table lookup
    EXPECT_EQ(nfc("cafe\xCC\x81"), "caf\xC3\xA9");
    EXPECT_EQ(nfd("caf\xC3\xA9"), "cafe\xCC\x81");
    EXPECT_EQ(nfkc("\xEF\xBC\xA1\xEF\xBD\x82 cafe\xCC\x81 \xEF\xAC\x81"), "Ab caf\xC3\xA9 fi");
    EXPECT_EQ(nfc("\xEF\xAC\x81"), "\xEF\xAC\x81");  // only the compatibility form folds a ligature
}

TEST(Text, LooseComparisonIgnoresCaseAndDiacritics) {
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Café", "CAFE"));
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Đức", "duc"));
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("cafe", "cafes"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("Weekly Café sync", "cafe s"));
    EXPECT_FALSE(containsIgnoringCaseAndDiacritics("Weekly sync", "café"));
    EXPECT_TRUE(containsIgnoringCaseAndDiacritics("anything", ""));
}

TEST(Text, CollatedSearchIgnoresCaseButKeepsAccents) {
    struct Case {
        const char* haystack;
        const char* needle;
        const char* locale;
        bool found;
    };
    const Case cases[] = {
        {"Loan Origination", "lo", "en_GB", true},
        {"Loan Origination", "ORIG", "en_GB", true},
        {"Café sync", "Cafe", "en_GB", false},            // a plain e does not find é
        {"caf\xC3\xA9 sync", "\xC3\x89", "en_GB", true},  // É finds é
        {"cafe\xCC\x81", "\xC3\xA9", "en_GB", true},      // composed finds decomposed
        {"caf\xC3\xA9", "e\xCC\x81", "en_GB", true},      // and the other way round
        {"Đức Anh", "đức", "vi_VN", true},
        {"Duc Anh", "đức", "vi_VN", false},
        {"anything", "", "en_GB", true},
        {"", "a", "en_GB", false},
        {"Sprint 14 Planning", "sprint 15", "no_such_locale", false},
    };
    for (const Case& c : cases) {
        CollatedSearch search(c.needle, c.locale);
        EXPECT_EQ(search.foundIn(c.haystack), c.found) << c.haystack << " / " << c.needle;
    }
    // One search, many texts.
    CollatedSearch search("plan", "en_GB");
    EXPECT_TRUE(search.foundIn("Sprint Planning"));
    EXPECT_FALSE(search.foundIn("Stand-up"));
    EXPECT_TRUE(search.foundIn("PLAN B"));
}

TEST(Text, Utf8Validation) {
    EXPECT_EQ(scalars("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    EXPECT_EQ(scalars("a\xFF\xC3"), U"a\uFFFD\uFFFD");
    EXPECT_TRUE(isValidUtf8("plain é 👍"));
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // a UTF-16 surrogate
}

TEST(Text, TrimmingHorizontalAndAllWhiteSpace) {
    struct Case {
        std::string text;
        std::string horizontal;
        std::string white;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  ", "a b", "a b"},
        // tab, no-break space, ideographic space
        {"\t\xC2\xA0x\xE3\x80\x80", "x", "x"},
        // line breaks are not horizontal space
        {"\n x \r\n", "\n x \r\n", "x"},
        // line and paragraph separators
        {" \xE2\x80\xA8x\xE2\x80\xA9 ", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
        // the zero-width space is a format character, not space
        {"\xE2\x80\x8Bx ", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
        // a cut sequence and stray continuation bytes stop the trimming on both ends
        {" \xC3 ", "\xC3", "\xC3"},
        {" \x80\xA0 ", "\x80\xA0", "\x80\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimmedHorizontalSpace(c.text), c.horizontal) << c.text;
        EXPECT_EQ(trimmedWhiteSpace(c.text), c.white) << c.text;
    }
    // The result is a view into the text, not a copy.
    const std::string text = " kept ";
    EXPECT_EQ(trimmedWhiteSpace(text).data(), text.data() + 1);
}

TEST(Text, SingleLineNamesTurnBreaksTabsAndControlsIntoOneSpace) {
    struct Case {
        std::string text;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {" \r\n\t ", ""},
        {"first line\nsecond line\r\nthird\tTabbed", "first line second line third Tabbed"},
        // spaces beside a break join the one space it leaves
        {"  Anna \n\n Karenina\tX ", "Anna Karenina X"},
        // runs of plain spaces, no-break spaces included, stay as typed
        {"Ann  Lee", "Ann  Lee"},
        {"a\xC2\xA0\xC2\xA0"
         "b",
         "a\xC2\xA0\xC2\xA0"
         "b"},
        // next line, line and paragraph separators, vertical tab, form feed
        {"a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9"
         "d\x0B"
         "e\x0C"
         "f",
         "a b c d e f"},
        // controls that are not white space are as invisible
        {"a\x07"
         "b\x7F"
         "c",
         "a b c"},
        // the zero-width space is a format character and stays
        {"a\xE2\x80\x8B"
         "b",
         "a\xE2\x80\x8B"
         "b"},
        // invalid bytes are kept and the text around them still mended
        {"x\xFF\ty", "x\xFF y"},
        // a pasted override without its end would turn what the name is shown in
        {"Invoice \u202Efdp.exe", "Invoice fdp.exe"},
        // a break ends a control: the pair does not span the joined lines
        {"\u202Bone\n\u202Ctwo", "one two"},
    };
    for (const auto& c : cases) EXPECT_EQ(singleLine(c.text), c.line) << c.text;
}

TEST(Text, DirectionControlsWithoutAPartnerAreDroppedAndUserTextIsIsolated) {
    const std::string hebrew = "\u05E4\u05D2\u05D9\u05E9\u05D4";        // "meeting"
    const std::string arabic = "\u0627\u062C\u062A\u0645\u0627\u0639";  // "meeting"
    const std::string fsi = "\u2068", pdi = "\u2069";
    struct Case {
        const char* what;
        std::string text;
        std::string kept;      // withoutStrayDirectionControls
        std::string isolated;  // directionIsolated
    };
    const std::vector<Case> cases = {
        {"plain text", "Weekly sync", "Weekly sync", "Weekly sync"},
        {"Latin with a mark and digits", "Caf\u00E9 Q3 #2", "Caf\u00E9 Q3 #2", "Caf\u00E9 Q3 #2"},
        {"right-to-left letters as typed", hebrew + " 2024", hebrew + " 2024",
         fsi + hebrew + " 2024" + pdi},
        {"mixed scripts", "Q3 " + arabic, "Q3 " + arabic, fsi + "Q3 " + arabic + pdi},
        {"a right-to-left mark is a letter's direction", "a\u200Fb", "a\u200Fb",
         fsi + "a\u200Fb" + pdi},
        {"an override without its end", "Plan \u202Egnp.exe", "Plan gnp.exe", "Plan gnp.exe"},
        {"each opening control alone", "\u202Aa\u202Bb\u202Dc\u202Ed\u2066e\u2067f\u2068g",
         "abcdefg", "abcdefg"},
        {"closings that close nothing", "\u202Ca\u2069b", "ab", "ab"},
        {"a paired override stays", "x\u202Eab\u202Cy", "x\u202Eab\u202Cy",
         fsi + "x\u202Eab\u202Cy" + pdi},
        {"a paired isolate stays", "\u2067" + hebrew + "\u2069!", "\u2067" + hebrew + "\u2069!",
         fsi + "\u2067" + hebrew + "\u2069!" + pdi},
        {"nested pairs stay", "\u2066a\u202Bb\u202Cc\u2069", "\u2066a\u202Bb\u202Cc\u2069",
         fsi + "\u2066a\u202Bb\u202Cc\u2069" + pdi},
        // Inside an isolate an end of embedding cannot close one outside it,
        // and the isolate's end closes the embedding opened in it.
        {"a closing inside an isolate", "\u202Ba\u2066b\u202Cc\u2069", "a\u2066bc\u2069",
         fsi + "a\u2066bc\u2069" + pdi},
        {"an embedding the isolate's end closes", "\u2066a\u202Eb\u2069", "\u2066ab\u2069",
         fsi + "\u2066ab\u2069" + pdi},
        {"a line break ends every control", "\u202Ea\nb\u202C", "a\nb", "a\nb"},
        {"the unpaired go, the paired stay", "\u202E" + hebrew + "\u202B!\u202C",
         hebrew + "\u202B!\u202C", fsi + hebrew + "\u202B!\u202C" + pdi},
        {"invalid bytes stay", "a\xFF\u202E", "a\xFF", "a\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutStrayDirectionControls(c.text), c.kept) << c.what;
        EXPECT_EQ(directionIsolated(c.text), c.isolated) << c.what;
    }
}

namespace {

std::vector<std::string> pieces(std::string_view text, const std::vector<TextRange>& ranges) {
    std::vector<std::string> out;
    std::size_t previousEnd = 0;
    for (const auto& r : ranges) {
        EXPECT_LE(previousEnd, r.begin);
        EXPECT_LT(r.begin, r.end);
        EXPECT_LE(r.end, text.size());
        previousEnd = r.end;
        out.emplace_back(text.substr(r.begin, r.end - r.begin));
    }
    return out;
}

}  // namespace

TEST(Text, WordRangesOfUnspacedLanguagesLeavePunctuationBetween) {
    // Dictionary languages: the words join back to the text minus its punctuation and spaces.
    struct Case {
        WordLanguage language;
        std::string text;
        std::string wordsJoined;
        std::size_t minimumWords;
    };
    const std::vector<Case> cases = {
        {WordLanguage::japanese, "私は東京へ行きました。とても楽しかった！",
         "私は東京へ行きましたとても楽しかった", 4},
        {WordLanguage::thai, "สวัสดีครับ ผมชื่อสมชาย.", "สวัสดีครับผมชื่อสมชาย", 3},
        {WordLanguage::korean, "안녕하세요, 반갑습니다.", "안녕하세요반갑습니다", 2},
    };
    for (const auto& c : cases) {
        const auto words = pieces(c.text, wordRanges(c.text, c.language));
        std::string joined;
        for (const auto& w : words) {
            joined += w;
            for (char32_t s : scalars(w)) EXPECT_TRUE(isLetterMarkOrNumber(s)) << w;
        }
        EXPECT_EQ(joined, c.wordsJoined);
        EXPECT_GE(words.size(), c.minimumWords) << c.text;
    }
    // Tibetan is cut by rules only: ordered, non-overlapping ranges are all it promises.
    const std::string tibetan = "བཀྲ་ཤིས་བདེ་ལེགས། ཁྱེད་རང་";
    EXPECT_FALSE(pieces(tibetan, wordRanges(tibetan, WordLanguage::tibetan)).empty());
    EXPECT_TRUE(wordRanges("", WordLanguage::japanese).empty());
    EXPECT_TRUE(wordRanges("。、！", WordLanguage::japanese).empty());
}

TEST(Text, GraphemeRangesAndScalarClasses) {
    const std::string text = "e\xCC\x81!\r\n\xE4\xBD\xA0";
    EXPECT_EQ(pieces(text, graphemeRanges(text)),
              (std::vector<std::string>{"e\xCC\x81", "!", "\r\n", "\xE4\xBD\xA0"}));
    EXPECT_TRUE(graphemeRanges("").empty());
    const std::string broken = "a\xFF\xE4\xBD\xA0\xE4\xBD";
    const auto scalarsWithBytes = scalarRanges(broken);
    ASSERT_EQ(scalarsWithBytes.size(), 4u);
    const std::vector<std::pair<char32_t, TextRange>> expected = {
        {U'a', {0, 1}}, {U'\uFFFD', {1, 2}}, {U'你', {2, 5}}, {U'\uFFFD', {5, 7}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scalarsWithBytes[i].scalar, expected[i].first) << i;
        EXPECT_EQ(scalarsWithBytes[i].range, expected[i].second) << i;
    }
    for (char32_t s :
         {U'a', U'Z', U'ǅ', U'ʰ', U'你', U'\u0301', U'\u0903', U'\u20DD', U'7', U'Ⅻ', U'½'})
        EXPECT_TRUE(isLetterMarkOrNumber(s)) << static_cast<unsigned>(s);
    for (char32_t s : {U'\'', U'\u2019', U'-', U'!', U'$', U' ', U'\n', U'「', U'\u200B'})
        EXPECT_FALSE(isLetterMarkOrNumber(s)) << static_cast<unsigned>(s);
    for (char32_t s : {U' ', U'\t', U'\n', U'\r', U'\u00A0', U'\u3000', U'\u2028', U'\u0085'})
        EXPECT_TRUE(isWhiteSpace(s)) << static_cast<unsigned>(s);
    for (char32_t s : {U'a', U'\u200B', U'-'}) EXPECT_FALSE(isWhiteSpace(s));
}

TEST(Text, ACutUtf8SequenceIsDropped) {
    struct Case {
        std::string bytes, kept;
    };
    const std::vector<Case> cases = {
        {"ab", "ab"},       {"a\xC3", "a"},         {"a\xC3\xA9", "a\xC3\xA9"},
        {"a\xE2\x82", "a"}, {"a\xF0\x9F\x99", "a"}, {"a\xF0\x9F\x99\x82", "a\xF0\x9F\x99\x82"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::text::withoutCutUtf8Sequence(c.bytes), c.kept);
}
