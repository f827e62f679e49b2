// The translation area's target languages for the language picker: the
// fifteen chips as QML reads them, and the one toggle with its refusal.

#include "AreaSignals.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using D = Model::TranslationDestination;
using Languages = std::set<D>;
using LanguageSignals = std::map<std::string, int>;

// Members are built in the order declared, and each needs the one before it: the bridge takes the
// model, the spies watch the bridge and the area belongs to the bridge. Reordering them would use
// a member before it exists.
struct LanguagePickerRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    AreaSignals spies{bridge};
    TranslationArea& area = *bridge.translation();
};

using Chip = DesignSystem::TranslationLanguageChipFace;

// An unknown code gives a default chip, whose empty texts then fail the comparisons in the tests
// instead of crashing them.
Chip languageEntry(const TranslationArea& area, const QString& code) {
    for (const Chip& entry : area.languages()) {
        if (entry.code == code) return entry;
    }
    return {};
}

TEST(BridgeTranslationLanguages, FifteenEntriesInDeclarationOrderWithTheirNamesAndState) {
    LanguagePickerRig rig;
    QStringList codes;
    for (const Chip& entry : rig.area.languages()) codes.push_back(entry.code);
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(codes, (QStringList{"vi", "en", "zh", "ja", "ko", "fr", "de", "es", "pt", "it", "ru",
                                  "th", "id", "hi", "ar"}));
    EXPECT_EQ(languageEntry(rig.area, "vi"),
              (Chip{"vi", "Vietnamese", "Tiếng Việt", true, true, false,
                    "Hide Vietnamese in Translate to", "On"}));
    // Arabic starts off, so its help offers the language, where Vietnamese, which starts on,
    // offers to hide it.
    EXPECT_EQ(languageEntry(rig.area, "ar").on, false);
    EXPECT_EQ(languageEntry(rig.area, "ar").help, "Offer Arabic in Translate to");
    EXPECT_EQ(languageEntry(rig.area, "ar").value, "Off");
}

TEST(BridgeTranslationLanguages, ANativeNameTheFontsCannotDrawGivesWayToTheEnglishName) {
    LanguagePickerRig rig;
    // Fonts for Latin letters alone.
    std::vector<std::string> asked;
    // Stands in for the font check and records each text it is asked about. It refuses a text with
    // any byte from 0x80 up, which in UTF-8 means any character outside ASCII. The cast matters:
    // where char is signed such bytes are negative and would pass as below 0x80.
    const auto latinOnly = [&asked](std::string_view text) {
        asked.emplace_back(text);
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    std::map<QString, std::pair<QString, bool>> names;
    for (const Chip& entry : translationLanguageEntries(*rig.testing.model, latinOnly))
        names[entry.code] = {entry.nativeName, entry.nativeOwn};
    // One question for each of the fifteen chips.
    EXPECT_EQ(asked.size(), 15u);
    EXPECT_EQ(names["de"], (std::pair<QString, bool>{"Deutsch", true}));
    EXPECT_EQ(names["zh"], (std::pair<QString, bool>{"Chinese", false}));
    EXPECT_EQ(names["hi"], (std::pair<QString, bool>{"Hindi", false}));
    // Vietnamese is written in Latin letters, but the accented ones in "Tiếng Việt" take bytes
    // above 0x7F, so the English name replaces it and the flag for an own native name turns false.
    EXPECT_EQ(names["vi"], (std::pair<QString, bool>{"Vietnamese", false}));
}

TEST(BridgeTranslationLanguages, TheToggleOffersWithdrawsAndRefusesTheLastWithAToast) {
    // One toggle from a staged start: the languages on and the target before, the code toggled,
    // then both as they should be after. An empty toast means that none is shown, which holds for
    // an unknown code too: it is ignored without a message.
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
        Staging::set(translationOf(*rig.testing).enabledTranslationLanguages, c.enabled);
        Staging::set(translationOf(*rig.testing).translationDestination, c.target);
        int saved = 0;
        // Attached after the staging, so only the toggle's own calls are counted.
        hooksOf(*rig.testing).onTranslationPreferencesChange = [&] { ++saved; };
        // Throws away the signals the staging raised, so the take after the toggle sees the
        // toggle's alone.
        rig.spies.take();

        rig.area.toggleLanguage(c.toggled);
        EXPECT_EQ(translationOf(*rig.testing).enabledTranslationLanguages.get(), c.after) << c.what;
        EXPECT_EQ(translationOf(*rig.testing).translationDestination.get(), c.targetAfter)
            << c.what;
        EXPECT_EQ(toastsOf(*rig.testing).toast(), c.toast) << c.what;
        const bool changed = c.after != c.enabled;
        // The count is of a map key, so it tells whether the signal came at all, not how often.
        EXPECT_EQ(rig.spies.take().count("translation.languagesChanged"), changed ? 1u : 0u)
            << c.what;
        // The hook runs once for the language set and once more if the target moves. Turning
        // Arabic on gives 1; turning off Vietnamese, the target, also moves the target to English
        // and gives 2; a refused or unknown code gives 0.
        EXPECT_EQ(saved, !changed ? 0 : (c.targetAfter != c.target ? 2 : 1)) << c.what;
    }
}

TEST(BridgeTranslationLanguages, TheLastLanguageOnSaysSoBeforehand) {
    LanguagePickerRig rig;
    Staging::set(translationOf(*rig.testing).enabledTranslationLanguages, Languages{D::english});
    // Compares the whole map, so any other signal raised by the change would fail as well.
    EXPECT_EQ(rig.spies.take(), (LanguageSignals{{"translation.languagesChanged", 1}}));
    const Chip english = languageEntry(rig.area, "en");
    EXPECT_TRUE(english.last);
    // The same sentence that the refused toggle shows as its toast.
    EXPECT_EQ(english.help, "At least one language stays on");
    EXPECT_EQ(english.value, "On");
    // Vietnamese is off here, and the mark belongs only to the one language still on.
    EXPECT_FALSE(languageEntry(rig.area, "vi").last);
}

}  // namespace
}  // namespace OrvoUI::App
