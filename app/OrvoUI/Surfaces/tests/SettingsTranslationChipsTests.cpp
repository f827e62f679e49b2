// The translation target chips under the Translation tab's "Languages" row,
// and the input level picture of the mock table's audio tab, on screen
// over the bridge and the kit's fakes: the presenter's entries and toggles,
// a keyboard pass through every chip, and their renders in light, dark and
// increased contrast at both layouts (PNGs go to $ORVO_SURFACE_PNGS), and
// the names of the appearance tab's pictured sliders.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Surfaces/Settings/SettingsRowControls.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "SettingsViewRig.h"

#include <QAccessible>
#include <QImage>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RawValue/RawValue.h"

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using D = Model::TranslationDestination;
using Model::ContractKit::AppModelTesting;

// A chip's object name is this prefix plus its language code, as in
// settings.translationLanguage.fr. Lookups and focus checks both build the name here, so they
// can't drift apart.
QString chipPrefix() {
    return QStringLiteral("settings.translationLanguage.");
}

// Attached properties such as Accessible.name can't be read with QObject::property. QQmlProperty
// resolves the dotted path through the imports of the item's own QML context. A path that doesn't
// resolve reads as an invalid QVariant, which converts to false, 0 or an empty string.
QVariant chipAttached(QQuickItem* item, const char* property) {
    return QQmlProperty(item, QString::fromLatin1(property), qmlContext(item)).read();
}

// The order of allCases is the order the tests expect both from the presenter's entries and from
// the Tab key, so reordering the enum moves both expectations with it.
std::vector<QString> destinationCodes() {
    std::vector<QString> codes;
    for (const D destination : platform::allCases<D>())
        codes.push_back(QString::fromStdString(std::string(platform::rawValue(destination))));
    return codes;
}

// Adds a row presenter bound to the loaded view's own view model, so a test can call the presenter
// directly or press keys on the chips and see the same model change.
struct TranslationChipsRig : SettingsTesting::SettingsViewRig {
    SettingsRowControls controls;

    explicit TranslationChipsRig(double width = 900, bool dark = false, bool contrast = false,
                                 const AppModelTesting::Options& options = onSettings())
        : SettingsViewRig(width, dark, contrast, options) {
        // The base constructor has loaded the scene by now; viewModel() reads through the scene's
        // root and can't be called earlier.
        controls.setViewModel(viewModel());
    }
    QQuickItem* chip(const QString& code) const { return named(chipPrefix() + code); }
    // The active focus may sit on an unnamed item inside a control, so this climbs to the nearest
    // ancestor with an object name. It returns an empty string when nothing has the focus or no
    // ancestor is named.
    QString focused() const {
        auto* item = harness.window()->activeFocusItem();
        for (; item; item = item->parentItem())
            if (!item->objectName().isEmpty()) return item->objectName();
        return {};
    }
    // Settling after the key runs the work it queued, so the model and the scene can be read right
    // after the call.
    void press(Qt::Key key) {
        harness.key(key);
        settle();
    }
};

// Starts from onSettings() so the rig still comes up on the settings screen, and adds the sample
// store that the mock picture tests run on.
AppModelTesting::Options sampleSettingsOptions() {
    AppModelTesting::Options options = SettingsTesting::SettingsViewRig::onSettings();
    options.sampleStore = true;
    return options;
}

TEST(SettingsTranslationChips, ThePresenterOffersEveryTargetAndKeepsTheLastOne) {
    TranslationChipsRig rig;
    // Writes the enabled set straight into the model, so the test doesn't depend on which
    // languages are on by default.
    Staging::set(translationOf(*rig.testing.model).enabledTranslationLanguages,
                 {D::vietnamese, D::english});
    const auto entries = rig.controls.translationLanguages();
    ASSERT_EQ(entries.size(), 15);
    const auto codes = destinationCodes();
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(entries[static_cast<int>(i)].code, codes[i]) << i;
    const auto& english = entries[1];
    EXPECT_EQ(english.label, "English");
    EXPECT_TRUE(english.on);
    // Two languages are on, so neither is the last one and English may still be hidden.
    EXPECT_FALSE(english.last);
    EXPECT_EQ(english.help, "Hide English in Translate to");
    EXPECT_FALSE(entries[5].on);

    // One toggle: the set before it, the code passed in, the set expected after it and the toast.
    // With nullopt the toggle must leave no toast at all.
    struct Case {
        const char* what;
        std::set<D> enabled;
        const char* code;
        std::set<D> after;
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"withdraw one of two", {D::vietnamese, D::english}, "en", {D::vietnamese}, std::nullopt},
        {"offer another", {D::english}, "fr", {D::english, D::french}, std::nullopt},
        {"the last one stays", {D::english}, "en", {D::english}, "At least one language stays on"},
        {"an unknown code", {D::english}, "xx", {D::english}, std::nullopt},
        {"an empty code", {D::english}, "", {D::english}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Staging::set(translationOf(*rig.testing.model).enabledTranslationLanguages, c.enabled);
        // The refusal in "the last one stays" raises a toast. Without this it would still be up in
        // the next case, "an unknown code", which expects none.
        toastsOf(*rig.testing.model).dismissToast(false);
        rig.controls.toggleTranslationLanguage(QString::fromUtf8(c.code));
        rig.settle();
        EXPECT_EQ(translationOf(*rig.testing.model).enabledTranslationLanguages.get(), c.after);
        EXPECT_EQ(toastsOf(*rig.testing.model).toast(), c.toast);
    }

    // Without a model there are no chips, a toggle changes nothing, and the
    // row draws nothing under it.
    SettingsRowControls alone;
    EXPECT_TRUE(alone.translationLanguages().isEmpty());
    alone.toggleTranslationLanguage("fr");
    Testing::QmlHarness harness;
    QObject* below = harness.loadInline(R"(
        import QtQuick
        import Orvo.Surfaces
        SettingsBelow {
            width: 520
            controls: SettingsRowControls {}
            row: ({kind: "translationLanguages", identifier: "", text: ""})
        })");
    ASSERT_TRUE(below);
    harness.settle();
    auto* item = qobject_cast<QQuickItem*>(below);
    ASSERT_TRUE(item);
    // Being hidden and having no implicit height are checked apart: an invisible item could still
    // report a height to whatever lays it out.
    EXPECT_FALSE(item->isVisible());
    EXPECT_DOUBLE_EQ(item->implicitHeight(), 0);
}

TEST(SettingsTranslationChips, UnderTheLanguagesRowTabReachesEveryChipAndSpaceOrReturnToggles) {
    TranslationChipsRig rig;
    Staging::set(translationOf(*rig.testing.model).enabledTranslationLanguages,
                 {D::vietnamese, D::english});
    rig.open("translation");
    const auto codes = destinationCodes();
    for (const auto& code : codes) {
        auto* chip = rig.chip(code);
        // Later steps use the chips for vi, fr and en without a null check, so a missing chip has
        // to end the test here.
        ASSERT_TRUE(chip) << code.toStdString();
        EXPECT_EQ(chipAttached(chip, "Accessible.role").toInt(),
                  static_cast<int>(QAccessible::Button));
    }
    auto* vietnamese = rig.chip("vi");
    EXPECT_EQ(chipAttached(vietnamese, "Accessible.name").toString(), "Vietnamese");
    EXPECT_TRUE(chipAttached(vietnamese, "Accessible.checked").toBool());
    EXPECT_FALSE(chipAttached(rig.chip("fr"), "Accessible.checked").toBool());
    // The chips stand 40 in from the row's leading edge.
    EXPECT_DOUBLE_EQ(vietnamese->parentItem()->x(), 40);

    // From the target picker of the row above, Tab walks the chips in
    // their order, then goes on to the next row.
    auto* target = rig.named("settings.transcription.translationDestination");
    ASSERT_TRUE(target);
    // Focus is set directly on the picker, so the walk starts from a known place whatever had the
    // focus when the tab opened.
    target->forceActiveFocus();
    rig.settle();
    for (const auto& code : codes) {
        rig.press(Qt::Key_Tab);
        // A wrong stop would shift every later one, so the first mismatch ends the test instead of
        // reporting the whole rest of the list.
        ASSERT_EQ(rig.focused(), chipPrefix() + code);
    }
    rig.press(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), "settings.toggle.refineParagraphs");

    // Space offers French, Return withdraws it again; the chip keeps the focus.
    rig.chip("fr")->forceActiveFocus();
    rig.press(Qt::Key_Space);
    EXPECT_EQ(translationOf(*rig.testing.model).enabledTranslationLanguages.get(),
              (std::set<D>{D::vietnamese, D::english, D::french}));
    EXPECT_TRUE(chipAttached(rig.chip("fr"), "Accessible.checked").toBool());
    EXPECT_EQ(rig.focused(), chipPrefix() + "fr");
    rig.press(Qt::Key_Return);
    EXPECT_EQ(translationOf(*rig.testing.model).enabledTranslationLanguages.get(),
              (std::set<D>{D::vietnamese, D::english}));
    // Withdrawing French goes from three languages to two, so the rule about the last one doesn't
    // apply and no toast may appear.
    EXPECT_FALSE(toastsOf(*rig.testing.model).toast());

    // Withdrawing English leaves Vietnamese the last one: it refuses and
    // says so.
    rig.chip("en")->forceActiveFocus();
    // The set goes from Vietnamese and English to Vietnamese alone; the second Space, on vi, then
    // meets the refusal and leaves the set as it is.
    rig.press(Qt::Key_Space);
    rig.chip("vi")->forceActiveFocus();
    rig.press(Qt::Key_Space);
    EXPECT_EQ(translationOf(*rig.testing.model).enabledTranslationLanguages.get(),
              std::set<D>{D::vietnamese});
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "At least one language stays on");
    EXPECT_TRUE(chipAttached(rig.chip("vi"), "Accessible.checked").toBool());
}

TEST(SettingsTranslationChipsRender, LightDarkAndContrastAtBothLayoutsStayInsideThePane) {
    struct Look {
        const char* name;
        bool dark;
        bool contrast;
    };
    const Look looks[] = {{"light", false, false},
                          {"dark", true, false},
                          {"contrast", false, true},
                          {"dark-contrast", true, true}};
    for (const auto& look : looks) {
        for (const double width : {900.0, 560.0}) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(static_cast<int>(width)));
            // Each look needs a rig of its own, because the environment is set in the constructor
            // before the scene loads.
            TranslationChipsRig rig(width, look.dark, look.contrast);
            rig.open("translation");
            // Every chip lies inside the window and clear of its neighbours'
            // rows: the picker wraps on the narrow layout.
            double lowest = 0;
            for (const auto& code : destinationCodes()) {
                auto* chip = rig.chip(code);
                // A failed assertion here ends the whole test, so the remaining looks and widths
                // are neither checked nor pictured.
                ASSERT_TRUE(chip) << code.toStdString();
                // A chip's own x and y are relative to its parent; scene coordinates make chips
                // comparable with the window width and with the next row.
                const QRectF box =
                    chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
                EXPECT_GE(box.left(), 0) << code.toStdString();
                EXPECT_LE(box.right(), width) << code.toStdString();
                // Keeps the bottom edge of the lowest chip, however many lines the chips wrap
                // onto. The next row has to start strictly below it.
                lowest = std::max(lowest, box.bottom());
            }
            auto* next = rig.named("settings.toggle.refineParagraphs");
            ASSERT_TRUE(next);
            EXPECT_GT(next->mapToScene(QPointF(0, 0)).y(), lowest);
            // The name carries look and width, for example settings-translation-chips-dark-560, so
            // no pass overwrites the picture of another.
            SettingsTesting::keepPicture(
                rig.harness.grab(), std::string("settings-translation-chips-") + look.name + "-" +
                                        std::to_string(static_cast<int>(width)));
        }
    }
}

TEST(SettingsMockPictures, TheInputLevelRowShowsAHalfFullMeter) {
    for (const bool dark : {false, true}) {
        for (const double width : {900.0, 560.0}) {
            const std::string look = std::string(dark ? "dark" : "light") + "-" +
                                     std::to_string(static_cast<int>(width));
            SCOPED_TRACE(look);
            TranslationChipsRig rig(width, dark, false, sampleSettingsOptions());
            rig.open("audio");
            // The meter is found by its properties. Asking for a valid level as well as the label
            // passes over any other item labelled "Input", since a property that doesn't exist
            // reads as invalid.
            auto* meter = rig.find([](QQuickItem* item) {
                return item->property("label").toString() == "Input" &&
                       item->property("level").isValid();
            });
            ASSERT_TRUE(meter);
            EXPECT_DOUBLE_EQ(meter->width(), 46);
            EXPECT_DOUBLE_EQ(meter->property("level").toDouble(), 0.5);
            EXPECT_EQ(chipAttached(meter, "Accessible.name").toString(), "Input level");
            // The meter's top right corner in scene coordinates must not pass the window's right
            // edge, which matters most at 560.
            EXPECT_LE(meter->mapToScene(QPointF(meter->width(), 0)).x(), width);
            auto* bar = rig.named("levelMeter.bar");
            ASSERT_TRUE(bar);
            // At level 0.5 the fill must be a real part of the bar: neither empty nor the full 46
            // of the meter's width.
            EXPECT_GT(bar->property("fillWidth").toDouble(), 0);
            EXPECT_LT(bar->property("fillWidth").toDouble(), 46);
            SettingsTesting::keepPicture(rig.harness.grab(), "settings-audio-sample-" + look);
        }
    }
}

// The pictured sliders of the appearance tab read as sliders named by their
// rows, at the value the picture shows.
TEST(SettingsMockPictures, ThePicturedSlidersAreNamedByTheirRows) {
    TranslationChipsRig rig(900, false, false, sampleSettingsOptions());
    rig.open("appearance");
    // The fraction is the slider's accessible value, while value is the text shown for it: the
    // font size slider reads 0.4 and shows "15 pt".
    struct Case {
        const char* name;
        double fraction;
        const char* value;
    };
    const Case cases[] = {
        {"Font size", 0.4, "15 pt"}, {"Line spacing", 0.55, "1.6"}, {"Opacity", 0.85, "85%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search goes by the value text and leaves the name out, so a slider with the wrong
        // name fails on the name check below and not as a missing item. The query returns null for
        // items without an accessible interface.
        auto* slider = rig.find([&](QQuickItem* item) {
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item);
            return access && access->role() == QAccessible::Slider &&
                   access->text(QAccessible::Description) == QString::fromUtf8(c.value);
        });
        ASSERT_TRUE(slider);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
        EXPECT_EQ(access->text(QAccessible::Name), QString::fromUtf8(c.name));
        // An interface that carries no value returns null here, and the next line dereferences it.
        ASSERT_NE(access->valueInterface(), nullptr);
        EXPECT_DOUBLE_EQ(access->valueInterface()->currentValue().toDouble(), c.fraction);
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
