// The translation language picker over the bridge, as the settings tab and
// the onboarding page host it: the fifteen chips and their identifiers, a
// click's icon, colours and tooltip, reduce motion, wrapping at the host's
// width, and the keyboard path with the refusal of the last language.
// ORVO_WRITE_RENDERS=<folder> saves its renders there to look at.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/SteppedAnimationDriver.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using DesignSystem::ColorScheme;
using DesignSystem::EnvironmentOverrides;
using Model::ContractKit::AppModelTesting;
using D = Model::TranslationDestination;

// The order is part of what is tested: a chip's neighbour in this list must be its neighbour on
// screen. A fresh model has "vi" and "en" on and the rest off, so "ar", the last entry, serves
// below as the off chip.
const QStringList pickerCodes = {"vi", "en", "zh", "ja", "ko", "fr", "de", "es",
                                 "pt", "it", "ru", "th", "id", "hi", "ar"};

// The picker alone in a host of `width` points, naming its chips with the
// settings builder or the onboarding one.
QByteArray pickerScene(int width, bool onboarding = false) {
    // The name of the AccessibilityID function the scene calls. What it returns must match the
    // identifier PickerRig::chip() puts together, or no chip is found.
    const QByteArray builder =
        onboarding ? "onboardingTranslationLanguage" : "settingsTranslationLanguage";
    // The root is 32 wider than the picker, 16 on each side, so a picker of 600 sits in a root of
    // 632 and wraps at its own width. The toggle calls back into the bridge, so a click goes
    // through the model and returns as a changed `languages` list.
    return "import QtQuick\nimport Orvo.App\nimport Orvo.DesignSystem\nRectangle {\nwidth: " +
           QByteArray::number(width + 32) +
           "; height: 460; color: Tok.win\n"
           "TranslationLanguagePicker {\nx: 16; y: 16; width: " +
           QByteArray::number(width) +
           "\nlanguages: bridgeTranslation.languages\n"
           "toggle: (code) => bridgeTranslation.toggleLanguage(code)\n"
           "identifier: (code) => AccessibilityID." +
           builder + "(code)\n}\n}";
}

// The harness's fixed environment with these settings changed.
EnvironmentOverrides pickerLook(bool dark, bool contrast = false, bool reduce = false,
                                bool still = false) {
    // A false argument leaves its field untouched rather than setting it to false, so
    // pickerLook(false) is the harness's own environment.
    EnvironmentOverrides look;
    if (dark) look.colorScheme = ColorScheme::dark;
    if (contrast) look.increasedContrast = true;
    if (reduce) look.reduceMotion = true;
    if (still) look.staticMotion = true;
    return look;
}

// A model, the bridge over it and a QML engine for one scene. Tests build a new one for each
// environment or width, so no toggle carries over from one case to the next.
struct PickerRig {
    // First, because the bridge's initialiser takes testing.model, and last to be destroyed.
    AppModelTesting testing;
    // Before the harness, so that the scene goes before the area it reads.
    AppBridge bridge{testing.model};
    Testing::QmlHarness harness;

    // The environment and `bridgeTranslation` are set here, ahead of load(), because the scene's
    // bindings look for them as soon as it is created.
    explicit PickerRig(const EnvironmentOverrides& environment = pickerLook(false)) {
        harness.setEnvironment(environment);
        AppBridge::install(harness.engine(), bridge);
        // The area the settings and onboarding presenters hand the picker.
        harness.engine().rootContext()->setContextProperty("bridgeTranslation",
                                                           bridge.translation());
    }
    // Settles before it returns, so that a test may read positions and sizes straight away. On
    // false there is no scene to look into, hence the ASSERT around each call.
    bool load(int width, bool onboarding = false) {
        if (!harness.loadInline(pickerScene(width, onboarding))) return false;
        harness.settle();
        return true;
    }
    // Looks the chip up afresh by identifier, for example "settings.translationLanguage.ar". The
    // prefix has to agree with the `onboarding` given to load(); a chip that is not found comes
    // back null.
    QQuickItem* chip(const QString& code, const char* prefix = "settings") const {
        return harness.findItem(QString::fromLatin1(prefix) + ".translationLanguage." + code);
    }
};

// QObject::property() does not reach attached properties such as "Accessible.name". QQmlProperty
// does, given the item's own context, whose imports resolve the attaching type. A name that does
// not resolve reads as an invalid variant, which turns into an empty string or false.
QVariant pickerAttached(QQuickItem* item, const char* property) {
    return QQmlProperty(item, QString::fromLatin1(property), qmlContext(item)).read();
}

// The chip exposes its motion objects as properties; each holds an animation whose `running` is
// read here. A missing motion or animation counts as not running.
bool behaviourRuns(QQuickItem* chip, const char* behaviour) {
    QObject* motion = chip->property(behaviour).value<QObject*>();
    QObject* animation = motion ? motion->property("animation").value<QObject*>() : nullptr;
    return animation && animation->property("running").toBool();
}

// The icon drawn most strongly now, by its raw name.
QString drawnIcon(QQuickItem* item) {
    QString best;
    double strongest = 0;
    // An item's opacity() leaves out its ancestors', so the walk multiplies them on the way down.
    // With two icons at 0.4 and 0.6 under a parent at 0.5, the strengths are 0.2 and 0.3 and the
    // second wins. During a cross-fade this gives the icon that dominates.
    const std::function<void(QQuickItem*, double)> walk = [&](QQuickItem* at, double opacity) {
        const double shown = opacity * at->opacity();
        // A button's own `icon` is no icon view.
        const QVariant icon = at->property("icon");
        // Strictly greater, so a fully transparent icon is never chosen and the first one met wins
        // a tie. With no icon drawn the result stays empty.
        if (icon.typeId() == QMetaType::QString && shown > strongest) {
            strongest = shown;
            best = icon.toString();
        }
        for (QQuickItem* child : at->childItems()) walk(child, shown);
    };
    walk(item, 1);
    return best;
}

// A property the chip lacks gives an invalid QColor, which equals none of the colours expected
// here.
QColor chipColor(QQuickItem* chip, const char* property) {
    return chip->property(property).value<QColor>();
}

// Without the variable nothing is written, and the tests' results do not depend on it.
void savePickerRender(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("ORVO_WRITE_RENDERS");
    if (folder.isEmpty()) return;
    // QImage::save() does not create folders.
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + ".png"));
}

TEST(TranslationLanguagePicker, FifteenChipsInDeclarationOrderNamedByTheHostsIdentifier) {
    for (const bool onboarding : {false, true}) {
        PickerRig rig;
        ASSERT_TRUE(rig.load(600, onboarding));
        const char* prefix = onboarding ? "onboarding" : "settings";
        std::vector<QQuickItem*> chips;
        for (const QString& code : pickerCodes) {
            QQuickItem* chip = rig.chip(code, prefix);
            ASSERT_NE(chip, nullptr) << prefix << " " << code.toStdString();
            EXPECT_TRUE(chip->isVisible()) << code.toStdString();
            chips.push_back(chip);
        }
        // The exact count also catches a chip beyond the fifteen looked up by code.
        ASSERT_EQ(chips.front()->parentItem()->childItems().size(), 16);  // and the repeater
        for (std::size_t i = 1; i < chips.size(); ++i) {
            // Reading order: on a lower row, or on the same row and further right. This holds
            // wherever the rows happen to break.
            const bool after =
                chips[i]->y() > chips[i - 1]->y() ||
                (chips[i]->y() == chips[i - 1]->y() && chips[i]->x() > chips[i - 1]->x());
            EXPECT_TRUE(after) << pickerCodes[int(i)].toStdString();
        }
        QQuickItem* arabic = rig.chip("ar", prefix);
        EXPECT_EQ(pickerAttached(arabic, "Accessible.name").toString(), "Arabic");
        EXPECT_EQ(pickerAttached(arabic, "Accessible.description").toString(), "Off");
        EXPECT_FALSE(pickerAttached(arabic, "Accessible.checked").toBool());
        EXPECT_TRUE(pickerAttached(rig.chip("vi", prefix), "Accessible.checked").toBool());
        EXPECT_EQ(pickerAttached(rig.chip("vi", prefix), "Accessible.description").toString(),
                  "On");
    }
}

TEST(TranslationLanguagePicker, AClickSwitchesTheIconColoursAndTooltipWithASpring) {
    // Declared before the rig, so it is there before the scene's first animation and outlives the
    // scene. Time moves by step(), which lets the test look at a motion halfway and then at its
    // end.
    DesignSystem::SteppedAnimationDriver clock;
    PickerRig rig;
    ASSERT_TRUE(rig.load(600));
    QQuickItem* arabic = rig.chip("ar");
    ASSERT_NE(arabic, nullptr);
    // Kept to compare with the colours after the second click, which has to bring the chip back to
    // exactly these.
    const QColor offFill = chipColor(arabic, "fillColor");
    const QColor offEdge = chipColor(arabic, "edgeColor");
    EXPECT_EQ(drawnIcon(arabic), "add_circle");
    EXPECT_EQ(arabic->property("help").toString(), "Offer Arabic in Translate to");
    EXPECT_EQ(pickerAttached(arabic, "ToolTip.text").toString(), "Offer Arabic in Translate to");
    // QColor compares its 16-bit channels exactly: an alpha of 0.05 is 3277 of 65535, and the
    // edge's 0.09 is 5898.
    EXPECT_EQ(offFill, QColor::fromRgbF(0, 0, 0, 0.05f));
    EXPECT_EQ(offEdge, QColor::fromRgbF(0, 0, 0, 0.09f));
    // An off chip is drawn slightly smaller; switching it on springs it to 1.0.
    EXPECT_DOUBLE_EQ(arabic->scale(), 0.98);

    rig.harness.click(arabic);
    rig.harness.settle();
    EXPECT_TRUE(translationOf(*rig.testing).enabledTranslationLanguages.get().count(D::arabic));
    // A recreated chip would start in its final state with nothing to animate, and `arabic`, used
    // until the end of the test, would dangle.
    EXPECT_EQ(rig.chip("ar"), arabic);  // drawn again in place
    // The clock has not been stepped since the click, so the motions must still be under way.
    EXPECT_TRUE(behaviourRuns(arabic, "fillMotion"));
    EXPECT_TRUE(behaviourRuns(arabic, "iconMotion"));
    EXPECT_TRUE(behaviourRuns(arabic, "scaleMotion"));
    // Long enough to carry the spring to rest, so that the checks below see exact final values.
    clock.step(2000);
    rig.harness.settle();
    EXPECT_FALSE(behaviourRuns(arabic, "fillMotion"));
    EXPECT_EQ(drawnIcon(arabic), "check_circle");
    EXPECT_EQ(chipColor(arabic, "fillColor"),
              DesignSystem::Tok::translationSoft().color(ColorScheme::light));
    EXPECT_NE(chipColor(arabic, "edgeColor"), offEdge);
    EXPECT_EQ(pickerAttached(arabic, "ToolTip.text").toString(), "Hide Arabic in Translate to");
    EXPECT_DOUBLE_EQ(arabic->scale(), 1.0);

    // "vi" and "en" are still on, so this is an ordinary switching off and not the refusal of the
    // last language.
    rig.harness.click(arabic);
    clock.step(2000);
    rig.harness.settle();
    EXPECT_EQ(drawnIcon(arabic), "add_circle");
    EXPECT_EQ(chipColor(arabic, "fillColor"), offFill);
    EXPECT_EQ(pickerAttached(arabic, "ToolTip.text").toString(), "Offer Arabic in Translate to");
}

TEST(TranslationLanguagePicker, OffColoursFollowTheAppearanceAndIncreasedContrast) {
    struct Case {
        const char* what;
        EnvironmentOverrides environment;
        QColor fill;
        QColor edge;
    };
    // Increased contrast changes the edge alone: its alpha goes from 0.09 to 0.46 in light and
    // from 0.08 to 0.42 in dark, while the fill keeps the value of its appearance.
    const Case cases[] = {
        {"light", pickerLook(false), QColor::fromRgbF(0, 0, 0, 0.05f),
         QColor::fromRgbF(0, 0, 0, 0.09f)},
        {"dark", pickerLook(true), QColor::fromRgbF(1, 1, 1, 0.08f),
         QColor::fromRgbF(1, 1, 1, 0.08f)},
        {"light, increased contrast", pickerLook(false, true), QColor::fromRgbF(0, 0, 0, 0.05f),
         QColor::fromRgbF(0, 0, 0, 0.46f)},
        {"dark, increased contrast", pickerLook(true, true), QColor::fromRgbF(1, 1, 1, 0.08f),
         QColor::fromRgbF(1, 1, 1, 0.42f)},
    };
    for (const Case& c : cases) {
        PickerRig rig(c.environment);
        ASSERT_TRUE(rig.load(600)) << c.what;
        EXPECT_EQ(chipColor(rig.chip("ar"), "fillColor"), c.fill) << c.what;
        EXPECT_EQ(chipColor(rig.chip("ar"), "edgeColor"), c.edge) << c.what;
    }
}

TEST(TranslationLanguagePicker, UnderReduceMotionNothingAnimatesAndEveryChipKeepsItsSize) {
    // Reduce motion and static motion are set one at a time, so each must stop the animations by
    // itself.
    for (const EnvironmentOverrides& still :
         {pickerLook(false, false, true), pickerLook(false, false, false, true)}) {
        // Never stepped in this test: a motion that did start would still be running at the
        // checks, and the final look has to be there without one.
        DesignSystem::SteppedAnimationDriver clock;
        PickerRig rig(still);
        ASSERT_TRUE(rig.load(600));
        QQuickItem* arabic = rig.chip("ar");
        QQuickItem* vietnamese = rig.chip("vi");
        const double width = arabic->width();
        // "vi" is on and would stand at 1.0 with motion allowed; here on and off chips share the
        // one size.
        EXPECT_DOUBLE_EQ(vietnamese->scale(), 0.98);
        EXPECT_DOUBLE_EQ(arabic->scale(), 0.98);
        rig.harness.click(arabic);
        rig.harness.settle();
        EXPECT_FALSE(behaviourRuns(arabic, "fillMotion"));
        EXPECT_FALSE(behaviourRuns(arabic, "iconMotion"));
        EXPECT_FALSE(behaviourRuns(arabic, "scaleMotion"));
        EXPECT_EQ(drawnIcon(arabic), "check_circle");
        EXPECT_EQ(chipColor(arabic, "fillColor"),
                  DesignSystem::Tok::translationSoft().color(ColorScheme::light));
        EXPECT_DOUBLE_EQ(arabic->scale(), 0.98);
        // The width is taken apart from the scale, which does not change it: the other icon must
        // not push the neighbouring chips along.
        EXPECT_DOUBLE_EQ(arabic->width(), width);
    }
}

TEST(TranslationLanguagePicker, ANarrowHostStacksTheChipsAndAWideOneWrapsEightPointsApart) {
    PickerRig narrow;
    ASSERT_TRUE(narrow.load(120));
    // At 120 no two chips fit side by side, so each starts at x 0, 8 below the one above.
    for (int i = 1; i < pickerCodes.size(); ++i) {
        QQuickItem* above = narrow.chip(pickerCodes[i - 1]);
        QQuickItem* chip = narrow.chip(pickerCodes[i]);
        EXPECT_EQ(chip->x(), 0) << pickerCodes[i].toStdString();
        EXPECT_EQ(chip->y(), above->y() + above->height() + 8) << pickerCodes[i].toStdString();
    }

    PickerRig wide;
    ASSERT_TRUE(wide.load(600));
    // The first chip opens row one; the loop adds a row whenever a chip's y differs from its
    // predecessor's.
    int rows = 1;
    for (int i = 1; i < pickerCodes.size(); ++i) {
        QQuickItem* before = wide.chip(pickerCodes[i - 1]);
        QQuickItem* chip = wide.chip(pickerCodes[i]);
        // With this height and the gap of 8, rows start at 0, 38, 76 and so on.
        EXPECT_EQ(chip->height(), 30);
        if (chip->y() == before->y()) {
            EXPECT_EQ(chip->x(), before->x() + before->width() + 8) << pickerCodes[i].toStdString();
        } else {
            ++rows;
            EXPECT_EQ(chip->x(), 0) << pickerCodes[i].toStdString();
            EXPECT_EQ(chip->y(), before->y() + before->height() + 8)
                << pickerCodes[i].toStdString();
        }
        // A chip that would cross the right edge has to wrap instead.
        EXPECT_LE(chip->x() + chip->width(), 600) << pickerCodes[i].toStdString();
    }
    // More than one row and fewer than one per chip: the picker really wrapped, so both branches
    // above were taken.
    EXPECT_GT(rows, 1);
    EXPECT_LT(rows, 15);
}

TEST(TranslationLanguagePicker, TabMovesFromChipToChipSpaceTogglesAndTheLastOneRefuses) {
    PickerRig rig;
    ASSERT_TRUE(rig.load(600));
    // Active focus goes with an active window, so this comes before the first Tab.
    rig.harness.window()->requestActivate();
    rig.harness.key(Qt::Key_Tab);
    rig.harness.settle();
    QQuickItem* vietnamese = rig.chip("vi");
    QQuickItem* english = rig.chip("en");
    ASSERT_TRUE(vietnamese->hasActiveFocus());
    rig.harness.key(Qt::Key_Tab);
    ASSERT_TRUE(english->hasActiveFocus());

    // "en" is one of the two languages on, so this toggle is accepted and leaves "vi" as the last.
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_EQ(translationOf(*rig.testing).enabledTranslationLanguages.get(),
              std::set<D>{D::vietnamese});
    // The focus must survive the redraw, or a keyboard user would lose their place. The tooltip of
    // "vi" changes although that chip was not touched, because it has become the one that cannot
    // go off.
    EXPECT_TRUE(english->hasActiveFocus());
    EXPECT_EQ(pickerAttached(vietnamese, "ToolTip.text").toString(),
              "At least one language stays on");

    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(vietnamese->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    // A refused toggle leaves the set, the destination and the checked state as they were, and
    // says why in a toast with the tooltip's words.
    EXPECT_EQ(translationOf(*rig.testing).enabledTranslationLanguages.get(),
              std::set<D>{D::vietnamese});
    EXPECT_EQ(translationOf(*rig.testing).translationDestination.get(), D::vietnamese);
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "At least one language stays on");
    EXPECT_TRUE(pickerAttached(vietnamese, "Accessible.checked").toBool());
}

// The texts a chip shows, left to right.
QStringList shownTexts(QQuickItem* chip) {
    std::vector<QQuickItem*> texts;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        // isVisible() takes the ancestors into account, so a hidden item's whole subtree can be
        // skipped.
        if (!at->isVisible()) return;
        if (at->inherits("QQuickText")) texts.push_back(at);
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(chip);
    // Each text's x is relative to its own parent, so both are mapped into the chip before they
    // are compared.
    std::sort(texts.begin(), texts.end(), [chip](QQuickItem* a, QQuickItem* b) {
        return a->mapToItem(chip, QPointF()).x() < b->mapToItem(chip, QPointF()).x();
    });
    QStringList shown;
    for (QQuickItem* text : texts) shown.push_back(text->property("text").toString());
    return shown;
}

TEST(TranslationLanguagePicker, ANameNoFontDrawsLeavesTheEnglishNameAlone) {
    // No rig here: the chips' faces are handed straight to the picker, so the case needs no model
    // and does not depend on the fonts installed.
    Testing::QmlHarness harness;
    // The two names of "zh" are the same, which must show as one text; those of "vi" differ and
    // must both show.
    const QList<DesignSystem::TranslationLanguageChipFace> languages{
        {"vi", "Vietnamese", "Tiếng Việt", true, true, false, "", "On"},
        {"zh", "Chinese", "Chinese", false, false, false, "", "Off"},
    };
    harness.engine().rootContext()->setContextProperty("chips", QVariant::fromValue(languages));
    ASSERT_TRUE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            width: 600; height: 200; color: Tok.win
            TranslationLanguagePicker {
                width: 560
                languages: chips
                toggle: (code) => {}
                identifier: (code) => "chip." + code
            }
        })"));
    harness.settle();
    QQuickItem* vietnamese = harness.findItem(QStringLiteral("chip.vi"));
    QQuickItem* chinese = harness.findItem(QStringLiteral("chip.zh"));
    ASSERT_NE(vietnamese, nullptr);
    ASSERT_NE(chinese, nullptr);
    EXPECT_EQ(shownTexts(vietnamese), (QStringList{"Vietnamese", "Tiếng Việt"}));
    EXPECT_EQ(shownTexts(chinese), QStringList{"Chinese"});
    // The chip is as wide as what it shows.
    EXPECT_LT(chinese->width(), vietnamese->width());
}

TEST(TranslationLanguagePickerRender, AllOnAndOneOnInEachAppearanceAtTheHostsWidths) {
    struct Look {
        const char* name;
        EnvironmentOverrides environment;
    };
    const Look looks[] = {
        {"light", pickerLook(false)},
        {"dark", pickerLook(true)},
        {"contrast", pickerLook(false, true)},
        {"dark-contrast", pickerLook(true, true)},
    };
    // Staged before the scene loads, so the picker starts in the wanted state without a click or a
    // motion to wait for.
    std::set<D> every;
    for (const D destination : Model::allCases<D>()) every.insert(destination);
    // Four looks, two widths and two states make 16 renders, named like
    // "translation-picker-dark-380-one".
    for (const Look& look : looks) {
        for (const int width : {520, 380}) {
            for (const bool allOn : {true, false}) {
                PickerRig rig(look.environment);
                Staging::set(translationOf(*rig.testing).enabledTranslationLanguages,
                             allOn ? every : std::set<D>{D::english});
                ASSERT_TRUE(rig.load(width));
                // RGB32 has no varying alpha, so pixel() compares the drawn colours alone.
                const QImage image = rig.harness.grab().convertToFormat(QImage::Format_RGB32);
                savePickerRender(image, QStringLiteral("translation-picker-%1-%2-%3")
                                            .arg(look.name)
                                            .arg(width)
                                            .arg(allOn ? "all" : "one"));
                // Inside a chip, left of its icon, the fill is drawn over the
                // window: an on chip and an off one differ.
                QQuickItem* english = rig.chip("en");
                QQuickItem* arabic = rig.chip("ar");
                // 15 is half the chip's height of 30. The scene position is used as the pixel
                // position, one pixel to a point.
                const QPointF onAt = english->mapToScene(QPointF(4, 15));
                const QPointF offAt = arabic->mapToScene(QPointF(4, 15));
                // "en" is on in both states and "ar" only when all are, so the pixels must match
                // with all on and differ with one on.
                EXPECT_EQ(image.pixel(onAt.toPoint()) != image.pixel(offAt.toPoint()), !allOn)
                    << look.name << " " << width;
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::App
