/*
 * Checks the fixed vocabulary of translation settings: language codes and names, display modes,
 * line states and progress arithmetic. Codes and modes are converted in both directions, with
 * unknown spellings expected to give no value. The last test picks the name to show for a language
 * by handing shownNativeName() a predicate that says whether a text can be drawn. fontsDrawing()
 * builds that predicate from code point ranges, so no real font is needed.
 */
#include "OrvoUI/Model/TranslationLanguages.h"

#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace OrvoUI::Model;

TEST(TranslationLanguages, DestinationsRoundTripTheirCodes) {
    std::set<std::string_view> codes;
    for (TranslationDestination d : allCases<TranslationDestination>()) {
        // fromRawValue() gives an optional, so a code that fails to parse compares unequal to d
        // instead of stopping the loop.
        EXPECT_EQ(fromRawValue<TranslationDestination>(rawValue(d)), d);
        codes.insert(rawValue(d));
    }
    // Two destinations sharing a code would collapse into one set entry and bring the size below
    // 15, so this also proves the codes distinct. Adding a destination means raising the number.
    EXPECT_EQ(codes.size(), 15u);
    EXPECT_EQ(fromRawValue<TranslationDestination>("pt"), TranslationDestination::portuguese);
    // Codes match exactly: neither another case nor a region suffix falls back to the plain
    // language.
    EXPECT_EQ(fromRawValue<TranslationDestination>("VI"), std::nullopt);
    EXPECT_EQ(fromRawValue<TranslationDestination>("pt-BR"), std::nullopt);
    EXPECT_EQ(label(TranslationDestination::vietnamese), "Vietnamese");
    EXPECT_EQ(nativeName(TranslationDestination::vietnamese), "Tiếng Việt");
    EXPECT_EQ(nativeName(TranslationDestination::arabic), "العربية");
    EXPECT_EQ(defaultEnabledTranslationDestinations(),
              (std::set{TranslationDestination::vietnamese, TranslationDestination::english}));
}

TEST(TranslationLanguages, DisplayModeFromSavedValues) {
    struct Case {
        std::string saved;
        std::optional<TranslationDisplayMode> mode;
    };
    // Saved words may be aliases: "hover" and "subtitle" both load as inline_. Matching is
    // case-sensitive, so "Inline" gives no mode, and the caller has to choose one, as it does for
    // an empty setting.
    const std::vector<Case> cases = {
        {"hover", TranslationDisplayMode::inline_},
        {"subtitle", TranslationDisplayMode::inline_},
        {"replace", TranslationDisplayMode::translationOnly},
        {"sideBySide", TranslationDisplayMode::sideBySide},
        {"inline", TranslationDisplayMode::inline_},
        {"off", TranslationDisplayMode::off},
        {"Inline", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translationDisplayModeFromSaved(c.saved), c.mode) << c.saved;
    // The strict parser refuses the alias, which is accepted just by
    // translationDisplayModeFromSaved(); saved settings must therefore go through that function.
    EXPECT_EQ(fromRawValue<TranslationDisplayMode>("hover"), std::nullopt);
    EXPECT_EQ(defaultTranslationDisplayMode, TranslationDisplayMode::sideBySide);
    EXPECT_EQ(shortLabel(TranslationDisplayMode::translationOnly), "Only");
    EXPECT_EQ(rawValue(LineTranslationStatus::refined), "Refined");
    EXPECT_EQ(fromRawValue<LineTranslationStatus>("Failed"), LineTranslationStatus::failed);
    EXPECT_EQ(fromRawValue<LineTranslationStatus>("failed"), std::nullopt);
}

TEST(TranslationLanguages, ProgressActivityAndFraction) {
    struct Case {
        std::int64_t completed, total;
        bool active;
        double fraction;
    };
    // The fraction is held between 0 and 1: 5 of 4 gives 1 and -1 of 4 gives 0. With 0 of 0 it
    // must be 0, since a plain division would give a NaN. Work is active while completed is below
    // total, so -1 of 4 still counts as active.
    const std::vector<Case> cases = {
        {0, 0, false, 0}, {3, 4, true, 0.75}, {4, 4, false, 1}, {5, 4, false, 1}, {-1, 4, true, 0},
    };
    for (const auto& c : cases) {
        const TranslationProgress p{c.completed, c.total};
        EXPECT_EQ(p.isActive(), c.active) << c.completed << "/" << c.total;
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction) << c.completed << "/" << c.total;
    }
}

// Fonts as the ranges of code points they draw; a space needs none.
TextDrawable fontsDrawing(std::vector<std::pair<char32_t, char32_t>> ranges) {
    // The ranges are moved into the closure, which then owns them and can outlive this call.
    return [ranges = std::move(ranges)](std::string_view text) {
        for (const char32_t c :
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
            if (c == U' ') continue;
            bool drawn = false;
            for (const auto& [first, last] : ranges) drawn = drawn || (c >= first && c <= last);
            // One code point outside the ranges refuses the whole text, so a name is never shown
            // partly drawn. An empty text would pass.
            if (!drawn) return false;
        }
        return true;
    };
}

TEST(TranslationLanguages, TheOwnNameShowsWhereTheFontsDrawItsScriptElseTheEnglishName) {
    using D = TranslationDestination;
    // Latin stops at U+024F, short of letters such as "ế" (U+1EBF), which is why Vietnamese needs
    // a second range. No range here covers Cyrillic, so Russian falls back to its English name.
    const std::pair<char32_t, char32_t> latin{0x20, 0x24f}, vietnamese{0x1e00, 0x1eff},
        han{0x4e00, 0x9fff}, kana{0x3040, 0x30ff}, hangul{0xac00, 0xd7af}, thai{0x0e00, 0x0e7f},
        devanagari{0x0900, 0x097f};
    const TextDrawable latinOnly = fontsDrawing({latin, vietnamese});
    const TextDrawable withCJK = fontsDrawing({latin, vietnamese, han, kana, hangul});
    // Japanese needs Han as well as kana: "日本語" has no kana at all.
    const TextDrawable kanaOnly = fontsDrawing({latin, kana});
    // Leaves out the Vietnamese range on purpose of the last row: most letters of "Tiếng Việt" can
    // be drawn, yet the English name is shown.
    const TextDrawable withThaiAndDevanagari = fontsDrawing({latin, thai, devanagari});
    struct Case {
        D language;
        // Held by reference, so the predicates must be named variables that outlive the table.
        const TextDrawable& fonts;
        ShownNativeName shown;
    };
    const Case cases[] = {
        {D::vietnamese, latinOnly, {"Tiếng Việt", true}},
        {D::german, latinOnly, {"Deutsch", true}},
        {D::chinese, latinOnly, {"Chinese", false}},
        {D::japanese, latinOnly, {"Japanese", false}},
        {D::korean, latinOnly, {"Korean", false}},
        {D::thai, latinOnly, {"Thai", false}},
        {D::hindi, latinOnly, {"Hindi", false}},
        {D::russian, latinOnly, {"Russian", false}},
        {D::chinese, withCJK, {"中文", true}},
        {D::japanese, withCJK, {"日本語", true}},
        {D::korean, withCJK, {"한국어", true}},
        {D::japanese, kanaOnly, {"Japanese", false}},
        {D::thai, withThaiAndDevanagari, {"ไทย", true}},
        {D::hindi, withThaiAndDevanagari, {"हिन्दी", true}},
        {D::vietnamese, withThaiAndDevanagari, {"Vietnamese", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownNativeName(c.language, c.fonts), c.shown) << rawValue(c.language);
}
