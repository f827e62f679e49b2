#include "OrvoUI/Model/TranslationLanguages.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(TranslationLanguages, DestinationsRoundTripTheirCodes) {
    std::set<std::string_view> codes;
    for (TranslationDestination d : allCases<TranslationDestination>()) {
        EXPECT_EQ(fromRawValue<TranslationDestination>(rawValue(d)), d);
        codes.insert(rawValue(d));
    }
    EXPECT_EQ(codes.size(), 15u);
    EXPECT_EQ(fromRawValue<TranslationDestination>("pt"), TranslationDestination::portuguese);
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
    const std::vector<Case> cases = {
        {0, 0, false, 0}, {3, 4, true, 0.75}, {4, 4, false, 1}, {5, 4, false, 1}, {-1, 4, true, 0},
    };
    for (const auto& c : cases) {
        const TranslationProgress p{c.completed, c.total};
        EXPECT_EQ(p.isActive(), c.active) << c.completed << "/" << c.total;
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction) << c.completed << "/" << c.total;
    }
}
