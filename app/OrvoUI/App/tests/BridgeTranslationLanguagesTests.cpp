// The translation area's target languages for the language picker: the
// fifteen chips as QML reads them, and the one toggle with its refusal.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using D = Model::TranslationDestination;
using Languages = std::set<D>;
using LanguageSignals = std::map<std::string, int>;

struct LanguagePickerRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
    TranslationArea& area = *bridge.translation();
};

QVariantMap languageEntry(const TranslationArea& area, const QString& code) {
    for (const QVariant& entry : area.languages()) {
        if (entry.toMap().value("code") == code) return entry.toMap();
    }
    return {};
}

TEST(BridgeTranslationLanguages, FifteenEntriesInDeclarationOrderWithTheirNamesAndState) {
    LanguagePickerRig rig;
    const QVariantList languages = rig.area.languages();
    QStringList codes;
    for (const QVariant& entry : languages) codes.push_back(entry.toMap().value("code").toString());
    EXPECT_EQ(codes, (QStringList{"vi", "en", "zh", "ja", "ko", "fr", "de", "es", "pt", "it", "ru",
                                  "th", "id", "hi", "ar"}));
    EXPECT_EQ(languageEntry(rig.area, "vi"),
              (QVariantMap{{"code", "vi"},
                           {"label", "Vietnamese"},
                           {"nativeName", "Tiếng Việt"},
                           {"nativeOwn", true},
                           {"on", true},
                           {"last", false},
                           {"help", "Hide Vietnamese in Translate to"},
                           {"value", "On"}}));
    EXPECT_EQ(languageEntry(rig.area, "ar").value("on"), false);
    EXPECT_EQ(languageEntry(rig.area, "ar").value("help"), "Offer Arabic in Translate to");
    EXPECT_EQ(languageEntry(rig.area, "ar").value("value"), "Off");
}

TEST(BridgeTranslationLanguages, ANativeNameTheFontsCannotDrawGivesWayToTheEnglishName) {
    LanguagePickerRig rig;
    // Fonts for Latin letters alone.
    std::vector<std::string> asked;
    const auto latinOnly = [&asked](std::string_view text) {
        asked.emplace_back(text);
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::map<QString, std::pair<QString, bool>> names;
    for (const QVariant& entry : translationLanguageEntries(*rig.testing.model, latinOnly)) {
        const QVariantMap map = entry.toMap();
        names[map.value("code").toString()] = {map.value("nativeName").toString(),
                                               map.value("nativeOwn").toBool()};
    }
    EXPECT_EQ(asked.size(), 15u);
    EXPECT_EQ(names["de"], (std::pair<QString, bool>{"Deutsch", true}));
    EXPECT_EQ(names["zh"], (std::pair<QString, bool>{"Chinese", false}));
    EXPECT_EQ(names["hi"], (std::pair<QString, bool>{"Hindi", false}));
    EXPECT_EQ(names["vi"], (std::pair<QString, bool>{"Vietnamese", false}));
}

TEST(BridgeTranslationLanguages, TheToggleOffersWithdrawsAndRefusesTheLastWithAToast) {
    struct Case {
        const char* what;
        Languages enabled;
        D target;
        const char* toggled;
        Languages after;
        D targetAfter;
        std::optional<std::string> toast;
    };
    const std::string refused = "At least one language stays on";
    const Case cases[] = {
        {"only English on", {D::english}, D::english, "en", {D::english}, D::english, refused},
        {"the target off",
         {D::vietnamese, D::english},
         D::vietnamese,
         "vi",
         {D::english},
         D::english,
         std::nullopt},
        {"Arabic on",
         {D::vietnamese, D::english},
         D::vietnamese,
         "ar",
         {D::vietnamese, D::english, D::arabic},
         D::vietnamese,
         std::nullopt},
        {"an unknown code",
         {D::vietnamese, D::english},
         D::vietnamese,
         "xx",
         {D::vietnamese, D::english},
         D::vietnamese,
         std::nullopt},
    };
    for (const Case& c : cases) {
        LanguagePickerRig rig;
        rig.testing->translation().enabledTranslationLanguages.set(c.enabled);
        rig.testing->translation().translationDestination.set(c.target);
        int saved = 0;
        rig.testing->hooks.onTranslationPreferencesChange = [&] { ++saved; };
        rig.spies.take();

        rig.area.toggleLanguage(c.toggled);
        EXPECT_EQ(rig.testing->translation().enabledTranslationLanguages.get(), c.after) << c.what;
        EXPECT_EQ(rig.testing->translation().translationDestination.get(), c.targetAfter) << c.what;
        EXPECT_EQ(rig.testing->toasts().toast(), c.toast) << c.what;
        const bool changed = c.after != c.enabled;
        EXPECT_EQ(rig.spies.take().count("translation.languagesChanged"), changed ? 1u : 0u)
            << c.what;
        EXPECT_EQ(saved, !changed ? 0 : (c.targetAfter != c.target ? 2 : 1)) << c.what;
    }
}

TEST(BridgeTranslationLanguages, TheLastLanguageOnSaysSoBeforehand) {
    LanguagePickerRig rig;
    rig.testing->translation().enabledTranslationLanguages.set(Languages{D::english});
    EXPECT_EQ(rig.spies.take(), (LanguageSignals{{"translation.languagesChanged", 1}}));
    const QVariantMap english = languageEntry(rig.area, "en");
    EXPECT_EQ(english.value("last"), true);
    EXPECT_EQ(english.value("help"), "At least one language stays on");
    EXPECT_EQ(english.value("value"), "On");
    EXPECT_EQ(languageEntry(rig.area, "vi").value("last"), false);
}

}  // namespace
}  // namespace OrvoUI::App
