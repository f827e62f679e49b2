// The settings rows' model controls, pickers and notes on screen, over the
// bridge and the kit's fakes: the translation engine's buttons, clearing
// the stored translations after a question, the memory budget slider, the
// translation target picker, the allowed languages, the knowledge notes,
// the status rows, the pictures drawn under rows, and a keyboard-only pass
// through General, Privacy and Models (PNGs go to $ORVO_SURFACE_PNGS).

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Surfaces/Settings/SettingsRowControls.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "SettingsViewRig.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::ModelMemoryBudget;
using Model::TranslationEngineState;
using Model::ContractKit::AppModelTesting;

// Puts the model into a chosen state through the staging helper, fakes or hooks, lets the settings
// window settle, and compares what the row controls answer in C++ with what the QML items show.
// The other way round, tests click, press keys or run accessibility actions on the items and read
// the model back. The rig joins both ends: its row controls share the view model of the window, so
// a change made through either is seen by the other. Items are looked up by object name, text or
// another property, and the tests settle after a change before they read the screen.
struct ModelControlsRig : SettingsTesting::SettingsViewRig {
    SettingsRowControls controls;

    // The base is built before the controls and before this body, so viewModel() is there to be
    // bound. A test that needs another machine, such as one with a fixed number of cores, changes
    // a copy of onSettings() and passes it in.
    explicit ModelControlsRig(
        double width = 900, bool dark = false,
        const Model::ContractKit::AppModelTesting::Options& options = onSettings())
        : SettingsViewRig(width, dark, false, options) {
        // The controls can also stand without a view model, as the pictures test further down has
        // them. Here they must have the window's own one, or a value set through them would not be
        // the one the window draws.
        controls.setViewModel(viewModel());
    }
    // A push button of the kit by its title.
    QQuickItem* button(const QString& title) const {
        // The class is matched by name, because QQuickAbstractButton belongs to Qt's private
        // headers. The title has to match in full, including an ellipsis such as the one in
        // "Clear…". The rows of an open picker are not found this way: the picker tests look them
        // up by their "title" property.
        return find([&](QQuickItem* item) {
            return item->inherits("QQuickAbstractButton") && item->property("text") == title;
        });
    }
    // Climbs from the item with the focus to its nearest named ancestor, because the focus often
    // rests on an unnamed inner part; the budget slider, for one, keeps it on a control inside the
    // named item. The result is empty when nothing has the focus or no ancestor has a name.
    QString focusedName() const {
        auto* item = harness.window()->activeFocusItem();
        for (; item; item = item->parentItem())
            if (!item->objectName().isEmpty()) return item->objectName();
        return {};
    }
    // Presses Tab until the focus is in the item of that name; false when
    // it never gets there.
    bool tabTo(const QString& name, int most = 60) {
        // The name is checked before each press, so a focus that already stands there costs no
        // key. With the default of 60 the loop presses Tab up to 60 times, and the check after the
        // loop is what sees where the last press led. Where an item holds several stops, the walk
        // ends on the first one it meets.
        for (int i = 0; i < most; ++i) {
            if (focusedName() == name) return true;
            harness.key(Qt::Key_Tab);
            settle();
        }
        return focusedName() == name;
    }
};

// Follows the engine's button through three layers: the face computed for each state, the hooks
// behind the actions, and the button and progress bar on screen.
TEST(SettingsModelControls, TheEngineOffersWhatItsStateAllowsAndRunsWhatWasShown) {
    struct Case {
        const char* name;
        TranslationEngineState state;
        const char* action;
        const char* buttonID;
    };
    // Each row gives a state, the action its button must run and the name the button must carry.
    // Download and its Cancel share one name on purpose, so a lookup by that name finds the button
    // in both states. A failed engine offers "load" again, while loading and unavailable offer
    // nothing to press.
    const std::vector<Case> cases = {
        {"not loaded", TranslationEngineState::notLoaded(), "load", ""},
        {"loading", TranslationEngineState::loading(), "none", ""},
        {"ready", TranslationEngineState::ready(), "unload", ""},
        {"needs download", TranslationEngineState::needsDownload(), "download",
         "settings.translation.download"},
        {"downloading", TranslationEngineState::downloading({0.4, std::nullopt, std::nullopt}),
         "cancel", "settings.translation.download"},
        {"failed", TranslationEngineState::failed("Out of memory"), "load", ""},
        {"unavailable", TranslationEngineState::unavailable("No engine"), "none", ""},
    };
    ModelControlsRig rig;
    // One rig serves the whole table. That works because every case overwrites the engine state
    // and reads a face computed anew, so no case depends on the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Staging::set(translationOf(*rig.testing.model).translationEngine, c.state);
        const auto face = rig.controls.translationEngine();
        EXPECT_EQ(face.action(), c.action);
        EXPECT_EQ(face.buttonID(), c.buttonID);
        // The badge has to be the state's own label, word for word, so the wording is kept in one
        // place and a new label needs no change here.
        EXPECT_EQ(face.badge(), QString::fromStdString(c.state.label()));
    }

    int loads = 0;
    int unloads = 0;
    int cancels = 0;
    // This hook is in place from the start while the load and unload hooks are still unset, so a
    // Cancel run by mistake at any later point shows up in the count.
    hooksOf(*rig.testing.model).onCancelTranslationDownload = [&] { ++cancels; };
    // Unset hooks: Load and Unload do nothing.
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::notLoaded());
    rig.controls.pressTranslationEngine("load");
    rig.controls.pressTranslationEngine("unload");
    hooksOf(*rig.testing.model).onLoadTranslator = [&] { ++loads; };
    hooksOf(*rig.testing.model).onUnloadTranslator = [&] { ++unloads; };
    // The same two calls as before now find their hooks. Counts of exactly one also show that the
    // earlier presses were dropped: had they been held back until a hook was there, each count
    // would be 2.
    rig.controls.pressTranslationEngine("load");
    rig.controls.pressTranslationEngine("unload");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(unloads, 1);

    // On screen: Download, then the Cancel under the same name, then a
    // Cancel pressed after the download ended stops nothing.
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::needsDownload());
    rig.open("translation");
    auto* download = rig.named("settings.translation.download");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->property("text").toString(), QString::fromUtf8("Download · 1.7 GB"));
    rig.harness.click(download);
    rig.settle();
    // The test sets no hook for the start of a download, yet the click alone moves the state to
    // downloading. The row can therefore turn to Cancel at once, before any progress has been
    // reported.
    EXPECT_EQ(translationOf(*rig.testing.model).translationEngine.get().kind,
              TranslationEngineState::Kind::downloading);
    // Looked up again by name instead of reusing the earlier pointer, since the state change may
    // have put another item in its place.
    auto* cancel = rig.named("settings.translation.download");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->property("text").toString(), "Cancel");
    // With a fraction the bar is drawn, 120 by 4, and reads it.
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::downloading({0.42, std::nullopt, std::nullopt}));
    rig.settle();
    // The bar is found by its label, and only after a state with a fraction has been staged; the
    // two missing values beside 0.42 must not keep it from being drawn.
    auto* bar = rig.find([](QQuickItem* item) {
        return item->property("label").toString() == "Translation model download";
    });
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->width(), 120);
    EXPECT_DOUBLE_EQ(bar->height(), 4);
    EXPECT_DOUBLE_EQ(bar->property("fraction").toDouble(), 0.42);
    // This pointer was taken before the fraction arrived. A progress update therefore has to leave
    // the button item alive, or a user's press could fall on an item that is just being replaced.
    rig.harness.click(cancel);
    rig.settle();
    // One click has two effects that belong together: the hook is told once, and the state goes
    // back to needing a download, so the row offers Download again.
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(translationOf(*rig.testing.model).translationEngine.get(),
              TranslationEngineState::needsDownload());
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::ready());
    // A ready engine shows Unload where Cancel stood a moment ago. The press carries the action
    // that was on the button when it was drawn, and that lets a late "cancel" be dropped instead
    // of being taken for whatever the button does now.
    rig.controls.pressTranslationEngine("cancel");
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(translationOf(*rig.testing.model).translationEngine.get(),
              TranslationEngineState::ready());
    EXPECT_EQ(unloads, 1) << "a late Cancel is no Unload";
}

// A greyed button of the translation files says why beside it, and the
// row's description comes back once the button works.
TEST(SettingsModelControls, TheTranslationFilesButtonSaysWhyItIsOff) {
    // The three sentences share one place in the row, so each step below checks the one that
    // should stand there and that another has gone.
    const QString noSource =
        QStringLiteral("This copy of Orvo has no Orvo service to download them from.");
    const QString recording = QStringLiteral("Stop the recording to delete them.");
    const QString description =
        QStringLiteral("Download them here, or delete them to free the space.");
    ModelControlsRig rig;
    // Finds an item by its exact text, or gives null. The null result is used as well, to check
    // that a sentence is no longer shown.
    const auto shown = [&](const QString& text) {
        return rig.find([&](QQuickItem* item) { return item->property("text") == text; });
    };
    // With the storage figures left at their defaults the row offers Download. Once
    // translationModelBytes is set, further down, it offers Delete… in its place.
    Model::StorageUsage storage;
    rig.testing.device->setStorage(storage);
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::unavailable("Translation model not installed"));
    rig.open("translation");
    auto* download = rig.named("settings.translation.files.download");
    ASSERT_TRUE(download);
    EXPECT_FALSE(download->isEnabled());
    auto* reason = shown(noSource);
    ASSERT_TRUE(reason) << "the greyed Download says nothing";
    // The colour tells the two reasons apart: a missing service does not pass by itself and is
    // drawn in the danger ink, unlike a recording, which ends. The expected colour is taken from
    // the token for the light scheme, which is the one this rig was built with.
    EXPECT_EQ(
        reason->property("color").value<QColor>(),
        DesignSystem::toQColor(DesignSystem::Tok::danger().rgba(DesignSystem::ColorScheme::light)))
        << "nothing to wait out: drawn as a problem";
    EXPECT_FALSE(shown(description));
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-translation-files-no-source");

    // The files appear and the recording starts before the window settles again, so the row goes
    // straight from a greyed Download to a greyed Delete… and no enabled state in between is read.
    storage.translationModelBytes = 1'700'000'000;
    rig.testing.device->setStorage(storage);
    Staging::set(translationOf(*rig.testing.model).translationEngine,
                 TranslationEngineState::ready());
    rig.testing.live->start();
    rig.settle();
    auto* remove = rig.named("settings.translation.files.delete");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(shown(recording)) << "the greyed Delete… says nothing";
    EXPECT_FALSE(shown(noSource));
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-translation-files-recording");

    // Finishing a recording is work that has to be run to its end. The executor drives it to
    // completion here, because the button may come back only when the recording is really over.
    rig.testing.executor.runUntilDone(rig.testing.live->finish());
    rig.settle();
    // The same item is read as before: the row enables its button again and does not build a new
    // one, so a focus on it would survive.
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(shown(recording));
    EXPECT_TRUE(shown(description));
}

TEST(SettingsModelControls, ClearingStoredTranslationsAsksFirst) {
    ModelControlsRig rig;
    // A translation lives in two places, the store on one side and the paragraphs the model holds
    // for the screen on the other. Both are filled here, since clearing has to empty both; with
    // the store alone emptied, the old text would stay in view.
    rig.testing.store->storeParagraphTranslation("m1", "vi", "l1", {"Xin chào các bạn", "k1", ""});
    Staging::set(translationOf(*rig.testing.model).translatedParagraphs, {{"p.l1", "Xin chào"}});
    rig.open("translation");
    auto* count = rig.named("settings.translation.storage");
    ASSERT_TRUE(count);
    // The text starts with the count and a separator: "1 · " is four characters, and these are
    // what is compared. The size that follows depends on how the store measures itself, so it is
    // left out.
    EXPECT_EQ(count->property("text").toString().left(4), QString::fromUtf8("1 · "));
    auto* clear = rig.button(QString::fromUtf8("Clear…"));
    ASSERT_TRUE(clear);
    ASSERT_TRUE(clear->isEnabled());

    // Escape closes the question: nothing goes.
    rig.harness.click(clear);
    rig.settle();
    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    // Both the stored count and the absent toast are checked, so a question that closes but still
    // clears, or that reports a deletion it did not do, would fail here.
    EXPECT_EQ(rig.testing.store->translationStorage().count, 1);
    EXPECT_FALSE(toastsOf(*rig.testing.model).toast());

    // From the keyboard: Cancel has the focus, Tab reaches the destructive button.
    clear->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-clear-translations-question");
    // The single Tab relies on the order of the two buttons. Cancel comes first, so a Space
    // pressed by habit right after the question opens deletes nothing, and it takes a deliberate
    // step to reach the other button.
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(rig.testing.store->translationStorage().count, 0);
    EXPECT_TRUE(translationOf(*rig.testing.model).translatedParagraphs.get().empty())
        << "not re-targeted";
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Stored translations deleted");
    // At zero the row reads "None" instead of a count and a size, and the button goes off with it,
    // as there is nothing left to ask about.
    EXPECT_EQ(count->property("text").toString(), "None");
    EXPECT_FALSE(clear->isEnabled());
}

TEST(SettingsModelControls, TheBudgetSliderStandsOnItsStops) {
    ModelControlsRig rig;
    struct Case {
        double position;
        ModelMemoryBudget budget;
    };
    // Positions are rounded to the nearest stop and held between 0 and 6. So 0.6 becomes 1, which
    // is 2 GB; 5.5 goes up to 6, no limit; 7.4 is held at 6 and -2 at 0, automatic. The order of
    // the stops is what gives a position its meaning, so a new budget between them shifts those
    // after it.
    for (const auto& c : {Case{3, ModelMemoryBudget::gb4}, Case{7.4, ModelMemoryBudget::unlimited},
                          Case{-2, ModelMemoryBudget::automatic}, Case{0.6, ModelMemoryBudget::gb2},
                          Case{5.5, ModelMemoryBudget::unlimited}}) {
        SCOPED_TRACE(c.position);
        rig.controls.setBudgetPosition(c.position);
        EXPECT_EQ(Model::modelResidencyOf(*rig.testing.model).budget, c.budget);
    }
    // Now the way back: the position is worked out from the budget the model holds, and at both
    // ends of the track it must return the number that was set.
    rig.controls.setBudgetPosition(0);
    EXPECT_EQ(rig.controls.modelBudget().position(), 0);
    rig.controls.setBudgetPosition(6);
    EXPECT_EQ(rig.controls.modelBudget().position(), 6);
    EXPECT_EQ(rig.controls.modelBudget().label(), "No limit");

    // The arrows move one stop, and the text follows.
    rig.controls.setBudgetPosition(0);
    rig.open("models");
    auto* slider = rig.named("settings.models.budget");
    ASSERT_TRUE(slider);
    // The named item is a wrapper. The control inside it, reached through its "slider" property,
    // is the one that takes the focus and the arrow keys.
    auto* knob = slider->property("slider").value<QQuickItem*>();
    ASSERT_TRUE(knob);
    knob->forceActiveFocus();
    rig.harness.key(Qt::Key_Right);
    rig.settle();
    EXPECT_EQ(Model::modelResidencyOf(*rig.testing.model).budget, ModelMemoryBudget::gb2);
    auto* value = rig.named("settings.models.budgetValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->property("text").toString(), "2 GB");
    // With 2 GB translation waits for the recording: the line warns.
    EXPECT_TRUE(rig.controls.translationPlan().warning());
    // The slider stands on stop 1. The first Left reaches 0 and the second has nowhere to go, so
    // the budget must stay on automatic and not wrap round or leave the range.
    rig.harness.key(Qt::Key_Left);
    rig.harness.key(Qt::Key_Left);
    rig.settle();
    EXPECT_EQ(Model::modelResidencyOf(*rig.testing.model).budget, ModelMemoryBudget::automatic);
    EXPECT_FALSE(rig.controls.translationPlan().warning());
}

// A screen reader meets the budget as a slider named by its row, over its
// stops at the one set, and steps it as the arrows do: each step reaches the
// settings and its text, and one past the first stop changes nothing.
TEST(SettingsModelControls, AScreenReaderReadsAndStepsTheBudgetSlider) {
    ModelControlsRig rig;
    // Stop 1 leaves room for a step in both directions, and its 2 GB differs from the automatic
    // budget, so a description that did not follow the setting would show.
    rig.controls.setBudgetPosition(1);
    rig.open("models");
    auto* budget = rig.named("settings.models.budget");
    ASSERT_TRUE(budget);
    auto* slider = budget->property("slider").value<QQuickItem*>();
    ASSERT_TRUE(slider);
    // Qt's accessibility cache owns the interface, so the test must not delete it. The value and
    // action interfaces fetched from it below belong to it too, and are used only while the slider
    // lives.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Slider);
    EXPECT_EQ(access->text(QAccessible::Name), "Memory for models");
    EXPECT_EQ(access->text(QAccessible::Description), "2 GB");
    QAccessibleValueInterface* value = access->valueInterface();
    ASSERT_NE(value, nullptr);
    // The value interface speaks in stops, 0 to 6, not in gigabytes. The reader gets the readable
    // amount from the description, so the two have to move together.
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 6);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1);
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr);

    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    struct Case {
        QString action;
        double position;
        ModelMemoryBudget budget;
    };
    // The cases form one walk and depend on their order, each starting where the last one ended:
    // from 1 up to 2, down to 1, down to 0, and down once more, which stays at 0.
    const Case cases[] = {{up, 2, ModelMemoryBudget::gb3},
                          {down, 1, ModelMemoryBudget::gb2},
                          {down, 0, ModelMemoryBudget::automatic},
                          {down, 0, ModelMemoryBudget::automatic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // The action must still be listed on the first stop, where it moves nothing: the last case
        // asks for "decrease" while the slider already stands at 0.
        ASSERT_TRUE(actions->actionNames().contains(c.action));
        actions->doAction(c.action);
        rig.settle();
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), c.position);
        EXPECT_EQ(Model::modelResidencyOf(*rig.testing.model).budget, c.budget);
        EXPECT_EQ(rig.controls.modelBudget().position(), c.position);
        EXPECT_EQ(access->text(QAccessible::Description), rig.controls.modelBudget().label());
    }
    // The text beside the slider is compared once, after the walk, with the same label the reader
    // was given, so what is seen and what is heard agree.
    EXPECT_EQ(rig.named("settings.models.budgetValue")->property("text").toString(),
              rig.controls.modelBudget().label());
}

// Each tick text stands under the stop it names, kept within the track at
// its ends, so a click just above a text sets that text's budget; the
// stops between, too close for a name each, have none.
TEST(SettingsModelControls, TheBudgetTicksStandUnderTheirStops) {
    ModelControlsRig rig;
    rig.open("models");
    auto* budget = rig.named("settings.models.budget");
    ASSERT_TRUE(budget);
    auto* slider = budget->property("slider").value<QQuickItem*>();
    ASSERT_TRUE(slider);
    // The handle and the background are the slider's own parts. Measuring on them gives the stop
    // where it is really drawn, so the test needs no copy of the slider's margins.
    auto* handle = slider->property("handle").value<QQuickItem*>();
    auto* track = slider->property("background").value<QQuickItem*>();
    ASSERT_TRUE(handle && track);
    // Searches below the budget item alone and not the whole window, because the value text beside
    // the slider can read the same words, such as "No limit" on the last stop. Null means that no
    // tick has that text.
    const auto tick = [&](const QString& text) -> QQuickItem* {
        std::vector<QQuickItem*> pending{budget};
        while (!pending.empty()) {
            auto* item = pending.back();
            pending.pop_back();
            if (item->inherits("QQuickText") && item->property("text") == text) return item;
            for (auto* child : item->childItems()) pending.push_back(child);
        }
        return nullptr;
    };
    struct Case {
        QString text;
        int stop;
        ModelMemoryBudget budget;
    };
    // Both amounts are real budgets, but their stops lie between the two ends and must have no
    // tick of their own.
    EXPECT_EQ(tick("2 GB"), nullptr);
    EXPECT_EQ(tick("8 GB"), nullptr);
    const Case cases[] = {{"Auto", 0, ModelMemoryBudget::automatic},
                          {"No limit", 6, ModelMemoryBudget::unlimited}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto* text = tick(c.text);
        ASSERT_TRUE(text);
        // The stop's place: the handle's centre while the slider stands there.
        rig.controls.setBudgetPosition(c.stop);
        rig.settle();
        // Everything is mapped into the slider's own coordinates first, as handle, track and text
        // have different parents and their x values could not be compared otherwise.
        const double stopX = handle->mapToItem(slider, QPointF(handle->width() / 2, 0)).x();
        const double left = track->mapToItem(slider, QPointF(0, 0)).x();
        const double half = text->width() / 2;
        // A text is centred under its stop unless it would stick out of the track. Take a track
        // from 0 to 300, a last stop at 292 and a text 50 wide: the centre may be at most 300 - 25
        // = 275, so 275 is expected and not 292.
        const double expected = std::clamp(stopX, left + half, left + track->width() - half);
        const double centre = text->mapToItem(slider, QPointF(half, 0)).x();
        EXPECT_NEAR(centre, expected, 1) << "the stop at " << stopX;

        // The slider is moved to a middle stop before the click. It was just set to the stop under
        // test, so without this a click that did nothing would pass.
        rig.controls.setBudgetPosition(3);
        rig.settle();
        // The click uses the centre of the text and not that of the stop, so the shift at the ends
        // must stay under half the distance between stops. With stops from 8 to 292, about 47
        // apart, a click at 275 lies 5.6 steps along and still rounds to 6.
        rig.harness.click(slider, QPointF(centre, slider->height() / 2));
        rig.settle();
        EXPECT_EQ(Model::modelResidencyOf(*rig.testing.model).budget, c.budget);
    }
}

TEST(SettingsPickers, TheTargetPickerChecksOneRowAndClosesOnAnyChoice) {
    ModelControlsRig rig;
    rig.open("translation");
    auto* picker = rig.named("settings.transcription.translationDestination");
    ASSERT_TRUE(picker);
    // The target in use is read and not assumed, so the test holds whatever the default is.
    const auto current = translationOf(*rig.testing.model).translationDestination.get();
    EXPECT_EQ(picker->property("selectionLabel").toString(),
              QString::fromStdString(std::string(Model::label(current))));

    const auto choices = rig.controls.translationDestination().choices();
    // Two choices are the least the second half needs: one that is selected and another to change
    // to.
    ASSERT_GE(choices.size(), 2);
    // The loop goes through all choices instead of stopping at the first checked one, so a second
    // check mark would be counted too. It also remembers the place of the selected row for the
    // clicks below.
    int checked = 0;
    int selectedAt = -1;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].selected()) {
            ++checked;
            selectedAt = i;
        }
    }
    EXPECT_EQ(checked, 1);

    // Return opens; choosing the selected row closes with the same target.
    picker->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    ASSERT_TRUE(picker->property("showing").toBool());
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-translation-target-open");
    const QString selectedLabel = choices[selectedAt].label();
    // The open menu's rows are found by their "title". The label comes from the same list of
    // choices the controls offer, so the row clicked is certain to be the one that was checked.
    auto* selectedRow = rig.find([&](QQuickItem* item) {
        return item->inherits("QQuickAbstractButton") && item->property("title") == selectedLabel;
    });
    ASSERT_TRUE(selectedRow);
    rig.harness.click(selectedRow);
    rig.settle();
    EXPECT_FALSE(picker->property("showing").toBool());
    // Choosing what is already chosen counts as an answer: the picker closes, but the target has
    // to stay as it was.
    EXPECT_EQ(translationOf(*rig.testing.model).translationDestination.get(), current);

    // Picks any row that is not selected: the second when the first is selected, otherwise the
    // first.
    const int other = selectedAt == 0 ? 1 : 0;
    const QString otherLabel = choices[other].label();
    rig.harness.click(picker);
    rig.settle();
    // The menu has been closed and opened again, so its rows are looked up afresh and no pointer
    // from the first opening is used.
    auto* otherRow = rig.find([&](QQuickItem* item) {
        return item->inherits("QQuickAbstractButton") && item->property("title") == otherLabel;
    });
    ASSERT_TRUE(otherRow);
    rig.harness.click(otherRow);
    rig.settle();
    EXPECT_FALSE(picker->property("showing").toBool());
    EXPECT_NE(translationOf(*rig.testing.model).translationDestination.get(), current);
    EXPECT_EQ(picker->property("selectionLabel").toString(), otherLabel);
}

TEST(SettingsPickers, TheLastAllowedLanguageStays) {
    ModelControlsRig rig;
    using L = Model::SpokenLanguage;
    // Two languages are set explicitly, so the first click removes one and leaves exactly one,
    // which is the edge this test is about.
    settingsOf(*rig.testing.model).setAllowedLanguages({L::vi, L::en});
    rig.open("transcription");
    auto* vietnamese = rig.named("settings.language.vi");
    auto* english = rig.named("settings.language.en");
    auto* french = rig.named("settings.language.fr");
    ASSERT_TRUE(vietnamese && english && french);
    EXPECT_TRUE(vietnamese->property("note").toString().isEmpty());

    // Two allowed: unchecking one succeeds, and the other then says it stays.
    rig.harness.click(english);
    rig.settle();
    EXPECT_EQ(settingsOf(*rig.testing.model).allowedLanguages(), (std::set<L>{L::vi}));
    EXPECT_FALSE(toastsOf(*rig.testing.model).toast());
    EXPECT_FALSE(english->property("checked").toBool());
    // The note moves to the remaining row as soon as it is the last, before anyone tries to
    // uncheck it. The toast comes only with the attempt, which is why there was none after the
    // first click.
    EXPECT_EQ(vietnamese->property("note").toString(), "At least one language stays allowed");

    // The last one: a click keeps it and says why.
    rig.harness.click(vietnamese);
    rig.settle();
    EXPECT_EQ(settingsOf(*rig.testing.model).allowedLanguages(), (std::set<L>{L::vi}));
    // The refused click must not leave the check box off: the row has to keep showing what the
    // model holds, and not what was clicked.
    EXPECT_TRUE(vietnamese->property("checked").toBool());
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "At least one language stays allowed");

    // Checking never warns, from the keyboard too.
    toastsOf(*rig.testing.model).dismissToast(false);
    french->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(settingsOf(*rig.testing.model).allowedLanguages(), (std::set<L>{L::vi, L::fr}));
    // The earlier toast was dismissed just above, so one found here would be new and would mean
    // that checking a language had warned.
    EXPECT_FALSE(toastsOf(*rig.testing.model).toast());
    EXPECT_TRUE(vietnamese->property("note").toString().isEmpty());
}

// Builds a note whose id, texts and time all follow from n, so note 3 is "n3" with the time 1003.
// A higher number is thus a newer note, which the order of the rows rests on.
Model::KnowledgeNote settingsNote(int n, const std::string& meetingID) {
    Model::KnowledgeNote note;
    note.id = "n" + std::to_string(n);
    note.meetingID = meetingID;
    note.question = "Question " + std::to_string(n);
    note.answer = "Answer " + std::to_string(n);
    note.updatedAt = 1000.0 + n;
    return note;
}

TEST(SettingsPickers, NotesShowFiftyCountTheRestAndComeBackOnUndo) {
    struct Case {
        int notes;
        int rows;
        QString more;
    };
    // Fifty rows are the limit: with 50 notes all are drawn, and with 51 there are 50 rows and "1
    // more". Zero is the third edge, where a row of its own says that there are none.
    for (const auto& c : {Case{0, 0, ""}, Case{50, 50, ""}, Case{51, 50, "1 more"}}) {
        SCOPED_TRACE(c.notes);
        // Each case has its own rig, as notes saved for one count would otherwise add to the next.
        ModelControlsRig rig;
        for (int n = 0; n < c.notes; ++n)
            rig.testing.store->saveKnowledge(settingsNote(n, "gone"), "typed");
        const auto notes = rig.controls.knowledgeNotes();
        EXPECT_EQ(notes.rows().size(), c.rows);
        EXPECT_EQ(notes.more(), c.more);
        rig.open("ai");
        EXPECT_EQ(rig.named("note.row.empty") != nullptr, c.notes == 0);
        if (c.notes > 0) {
            // Newest first; a meeting the library does not hold reads "Meeting".
            const auto first = notes.rows().front();
            // Ids run from n0, so with 51 notes the newest, and therefore the first row, is n50.
            EXPECT_EQ(first.id(), QString::fromStdString("n" + std::to_string(c.notes - 1)));
            EXPECT_EQ(first.meeting(), "Meeting");
        }
    }

    ModelControlsRig rig;
    rig.testing.store->saveKnowledge(settingsNote(1, "gone"), "typed");
    rig.open("ai");
    auto* row = rig.named("note.row.n1");
    ASSERT_TRUE(row);
    // The delete button is found by its help text, which would fit the button of any note; with a
    // single note saved, there is just one it can be.
    auto* remove = rig.find(
        [](QQuickItem* item) { return item->property("help").toString() == "Delete note"; });
    ASSERT_TRUE(remove);
    rig.harness.click(remove);
    rig.settle();
    EXPECT_FALSE(rig.named("note.row.n1"));
    EXPECT_TRUE(rig.named("note.row.empty"));
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Note deleted");
    // Passing true runs the undo that the toast holds, and the note returns. The language test
    // passes false, which merely takes the toast away. The store was changed at the click, so it
    // is the undo that has to bring the note back.
    toastsOf(*rig.testing.model).dismissToast(true);
    rig.settle();
    EXPECT_TRUE(rig.named("note.row.n1"));
}

TEST(SettingsRowControls, StatusTonesAndTheirPartsNames) {
    struct Case {
        int tone;
        const char* icon;
        const char* ink;
    };
    ModelControlsRig rig;
    // Only tones 1 and 2 have a face of their own. A number the controls do not know, such as 7,
    // gets the same neutral face as 0, so an unexpected tone never looks like success or failure.
    for (const auto& c :
         {Case{1, "check_circle", "localText"}, Case{2, "error", "danger"},
          Case{0, "radio_button_unchecked", "t2"}, Case{7, "radio_button_unchecked", "t2"}}) {
        SCOPED_TRACE(c.tone);
        const auto face = rig.controls.statusTone(c.tone);
        EXPECT_EQ(face.icon(), c.icon);
        EXPECT_EQ(face.ink(), c.ink);
    }
    EXPECT_EQ(rig.controls.statusIDs("").status(), "");
    EXPECT_EQ(rig.controls.statusIDs("").button(), "");

    // A signed-out account is set before the tab opens, so the row has both a state to tell and
    // something to press; its two parts are then found under the row's name with a suffix for
    // each.
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    rig.open("ai");
    auto* label = rig.named("settings.ai.account.status");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->property("icon").toString().isEmpty());
    EXPECT_TRUE(rig.named("settings.ai.account.button"));
}

TEST(SettingsRowControls, PicturesUnderRowsDrawWithoutAModel) {
    // The kinds no table row uses yet, drawn by the same delegate.
    Testing::QmlHarness harness;
    DesignSystem::EnvironmentOverrides env;
    // Motion is switched off before anything is loaded, so the picture does not depend on how far
    // an animation has come.
    env.staticMotion = true;
    harness.setEnvironment(env);
    // The aliases on the root let the test reach three of the items as properties. The fourth, the
    // notes, has none: it is there to show that it loads beside the others without a model behind
    // the controls.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.Surfaces
        Column {
            width: 560; spacing: 20; padding: 20
            property alias chart: chart
            property alias bar: bar
            property alias preview: preview
            SettingsRowControls { id: controls }
            SettingsBelow { id: chart; width: 520; controls: controls
                            row: ({kind: "chart", identifier: "", text: ""}) }
            SettingsBelow { id: bar; width: 520; controls: controls
                            row: ({kind: "stack", identifier: "", text: ""}) }
            SettingsBelow { id: preview; width: 520; controls: controls
                            row: ({kind: "preview", identifier: "", text: "Speaker 1: hello\nSpeaker 2: hi"}) }
            SettingsBelow { width: 520; controls: controls
                            row: ({kind: "knowledgeNotes", identifier: "", text: ""}) }
        })");
    ASSERT_TRUE(root);
    harness.settle();
    for (const char* name : {"chart", "bar", "preview"}) {
        auto* below = root->property(name).value<QQuickItem*>();
        ASSERT_TRUE(below) << name;
        EXPECT_TRUE(below->isVisible()) << name;
        // Nothing gives these items a height from outside, so they have to work out one from their
        // content. A kind the delegate did not know would most likely show up as a height of zero.
        EXPECT_GT(below->implicitHeight(), 0) << name;
    }
    SettingsRowControls controls;
    const auto bars = controls.usageBars();
    // The bars are indexed from zero while days start at one, so bars[6] is Oct 7, and the 31 bars
    // reach to the end of October.
    ASSERT_EQ(bars.size(), 31);
    EXPECT_EQ(bars[6].tooltip(), "Oct 7");
    EXPECT_EQ(bars[7].ink(), "fill");
    EXPECT_EQ(controls.usageCaption(), "6.7M of 10M tokens this week");
    EXPECT_EQ(controls.swatches().size(), 6);
    SettingsTesting::keepPicture(harness.grab(), "settings-below-pictures");
}

TEST(SettingsModelControls, AKeyboardPassThroughGeneralPrivacyAndModels) {
    ModelControlsRig rig;
    rig.open("general");
    auto* pane = rig.named("settings.pane.general");
    ASSERT_TRUE(pane);
    // Tabbing starts from wherever the focus is. Putting it on the pane first keeps the walk
    // independent of how the tab was opened, and keeps it within the number of presses tabTo
    // allows.
    pane->forceActiveFocus();
    ASSERT_TRUE(rig.tabTo("settings.uiScale.plus"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_DOUBLE_EQ(layoutOf(*rig.testing.model).uiScale.get(), 1.1);

    rig.open("privacy");
    pane = rig.named("settings.pane.privacy");
    ASSERT_TRUE(pane);
    pane->forceActiveFocus();
    // Starts from a period other than 7 days, so that choosing 7 days further down is a real
    // change.
    Staging::set(housekeepingOf(*rig.testing.model).audioRetention, Model::AudioRetention::quarter);
    // "AI on" while new meetings start with AI off asks for consent first.
    ASSERT_FALSE(Model::newMeetingsAIOnOf(*rig.testing.model));
    ASSERT_TRUE(rig.tabTo("settings.startIn"));
    // Each option is a stop of its own: "AI off", then "AI on".
    EXPECT_EQ(rig.harness.window()->activeFocusItem()->property("segmentIndex").toInt(), 0);
    rig.harness.key(Qt::Key_Tab);
    rig.settle();
    EXPECT_EQ(rig.harness.window()->activeFocusItem()->property("segmentIndex").toInt(), 1);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // The press raises the request and nothing else. The setting has to keep reading off until the
    // question is answered, which is why both are checked.
    EXPECT_TRUE(aiAccessOf(*rig.testing.model).aiAccessRequest.get());
    EXPECT_FALSE(Model::newMeetingsAIOnOf(*rig.testing.model));
    ASSERT_TRUE(rig.tabTo("settings.privacy.keepAudio"));
    // Opened by the keys, the menu starts on its first option, 7 days.
    rig.harness.key(Qt::Key_Return);
    // The open menu needs this settle to take the focus. Without it the second Return could still
    // reach the closed face and not the first option.
    rig.settle();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(housekeepingOf(*rig.testing.model).audioRetention.get(), Model::AudioRetention::week);
    // The present value is remembered and compared with, so the toggle is checked in whichever
    // direction it goes.
    const bool shared = analyticsOf(*rig.testing.model).shareDiagnostics.get();
    ASSERT_TRUE(rig.tabTo("settings.toggle.shareDiagnostics"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_NE(analyticsOf(*rig.testing.model).shareDiagnostics.get(), shared);
    int resets = 0;
    hooksOf(*rig.testing.model).onResetAnalyticsID = [&] { ++resets; };
    ASSERT_TRUE(rig.tabTo("settings.privacy.resetAnalyticsID"));
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(resets, 1);

    rig.open("models");
    pane = rig.named("settings.pane.models");
    ASSERT_TRUE(pane);
    pane->forceActiveFocus();
    const auto before = Model::modelResidencyOf(*rig.testing.model).budget;
    ASSERT_TRUE(rig.tabTo("settings.models.budget"));
    // On the last stop Right would change nothing, so from there the key goes Left; either way the
    // budget must come out different.
    rig.harness.key(before == ModelMemoryBudget::unlimited ? Qt::Key_Left : Qt::Key_Right);
    rig.settle();
    EXPECT_NE(Model::modelResidencyOf(*rig.testing.model).budget, before);
}

// The models' threads on a computer of six cores: "Automatic" and the
// counts 1 to 6, chosen by the keyboard or by the menu's index; the face
// names the choice to assistive technology.
TEST(SettingsModelControls, TheThreadsMenuChoosesAutomaticOrACount) {
    // The number of cores is fixed because the menu's length follows from it; with the real
    // machine's count the checks below would differ from one computer to the next.
    auto options = ModelControlsRig::onSettings();
    options.physicalCores = 6;
    ModelControlsRig rig(900, false, options);
    // Minus one is neither a thread count nor the 0 that stands for Automatic, so a hook that was
    // not called cannot be mistaken for one that was.
    int told = -1;
    hooksOf(*rig.testing.model).onModelThreadsChange = [&](int threads) { told = threads; };
    rig.open("models");
    auto* pane = rig.named("settings.pane.models");
    ASSERT_TRUE(pane);
    pane->forceActiveFocus();
    ASSERT_TRUE(rig.tabTo("settings.models.threads"));
    auto* face = rig.named("settings.models.threads");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->property("faceText").toString(), "Automatic");
    auto* accessible = QAccessible::queryAccessibleInterface(face);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Threads for models");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Automatic");
    // Seven items: Automatic and the counts 1 to 6. The index in the menu therefore equals the
    // number of threads, with 0 for Automatic.
    EXPECT_EQ(rig.controls.modelThreadsMenu().items().size(), 7);
    // From the first option, Automatic, one down.
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Return);
    // The settle gives the menu time to close and the focus time to return to the face, which is
    // checked below; a user who goes on with Tab must not have to start again from the top of the
    // pane.
    rig.settle();
    EXPECT_EQ(Model::modelThreadsOf(*rig.testing.model), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(face->property("faceText").toString(), "1 thread");
    EXPECT_EQ(rig.focusedName(), "settings.models.threads") << "the focus went back to the face";

    rig.controls.choose("modelThreads", 6);
    EXPECT_EQ(Model::modelThreadsOf(*rig.testing.model), 6);
    // Index 7 lies past the end of the menu and is ignored: the setting stays at 6 and is not set
    // to a count the computer does not have.
    rig.controls.choose("modelThreads", 7);
    EXPECT_EQ(Model::modelThreadsOf(*rig.testing.model), 6) << "no seventh core";
    // Automatic goes to the hook as the number 0, so whoever listens has to read 0 as "choose for
    // me" and not as no threads at all.
    rig.controls.choose("modelThreads", 0);
    EXPECT_EQ(Model::modelThreadsOf(*rig.testing.model), 0);
    EXPECT_EQ(told, 0);
}

TEST(SettingsModelControls, ModelsTranslationAndTranscriptionDrawnInLightAndDark) {
    // Two schemes, two widths and six tabs give 24 pictures. Apart from checking that an image
    // came out, the test judges nothing; the pictures are there to be looked at.
    for (const bool dark : {false, true}) {
        for (const double width : {900.0, 560.0}) {
            ModelControlsRig rig(width, dark);
            // A running download and one note are put in first, so that the translation and AI
            // tabs are drawn with content and not in their plain state.
            Staging::set(translationOf(*rig.testing.model).translationEngine,
                         TranslationEngineState::downloading({0.42, std::nullopt, std::nullopt}));
            rig.testing.store->saveKnowledge(settingsNote(1, "gone"), "typed");
            for (const char* tab :
                 {"general", "privacy", "models", "translation", "transcription", "ai"}) {
                rig.open(tab);
                const QImage image = rig.harness.grab();
                EXPECT_FALSE(image.isNull()) << tab;
                // The names come out as "settings-model-controls-models-dark-560". The width is
                // cast to int because std::to_string on a double would write "560.000000".
                SettingsTesting::keepPicture(image, std::string("settings-model-controls-") + tab +
                                                        "-" + (dark ? "dark" : "light") + "-" +
                                                        std::to_string(static_cast<int>(width)));
            }
        }
    }
}

TEST(SettingsModelControls, TheSpeechModelsRowOffersAFolderAndShowsEachModelsOutcome) {
    using State = Model::SpeechModelItem::State;
    for (const bool dark : {false, true}) {
        ModelControlsRig rig(900, dark);
        Model::SpeechModelSources sources;
        sources.activity = Model::SpeechModelSources::Activity::downloading;
        // The totals agree with the lines below: 10 + 400 = 410 bytes to fetch and 10 + 0 + 100 =
        // 110 written. The model in the middle has no known size and adds nothing to either.
        sources.totalBytes = 410;
        sources.bytesWritten = 110;
        sources.items = {
            {"kestrova/Alpha", "Speech recognition \u00b7 Alpha", 10, 10, State::installed,
             "installed"},
            {"kestrova/Beta", "Voice detection \u00b7 Beta", std::nullopt, 0, State::failed,
             "missing files: config.json"},
            {"kestrova/Gamma", "Speaker detection \u00b7 Gamma", 400, 100, State::working, ""}};
        Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
        rig.open("models");
        rig.settle();
        QQuickItem* button = rig.named("settings.speechModels.fromFolder");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        // One model has failed and one is installed, but the activity as a whole is still
        // downloading, and this is what keeps the folder button off.
        EXPECT_FALSE(button->isEnabled()) << "a model is still being fetched";
        for (const char* id : {"kestrova/Alpha", "kestrova/Beta", "kestrova/Gamma"}) {
            QQuickItem* line = rig.named(QString("speechModels.source.") + id);
            ASSERT_NE(line, nullptr) << id;
            EXPECT_TRUE(line->isVisible()) << id;
        }
        QQuickItem* problem = rig.find([](QQuickItem* item) {
            return item->property("text").toString() == "missing files: config.json";
        });
        ASSERT_NE(problem, nullptr);
        EXPECT_TRUE(problem->isVisible());
        // Being visible is not enough, as a narrow column could squeeze the message to a few
        // letters; a width above 100 shows that it has room to be read.
        EXPECT_GT(problem->width(), 100);
        SettingsTesting::keepPicture(rig.harness.grab(), std::string("settings-speech-sources-") +
                                                             (dark ? "dark" : "light"));

        // A repository the hub keeps closed: its page, and the token row
        // below, which needs no button of its own here.
        sources.items[1].conditionsPage = "https://hub.example/kestrova/Beta";
        // The copy in the test was changed, not the model's, so it is staged again. Only the
        // middle item differs, and its line has to gain the link while the others stay.
        Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
        rig.settle();
        QQuickItem* page = rig.named("speechModels.source.kestrova/Beta.conditions");
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        QQuickItem* token = rig.named("speechModels.source.kestrova/Beta.token");
        // Both outcomes are accepted here, no such button or a hidden one; what matters is that
        // the user does not see it.
        EXPECT_TRUE(token == nullptr || !token->isVisible());
        EXPECT_NE(rig.find([](QQuickItem* item) {
            return item->isVisible() && item->property("text").toString().endsWith("token below.");
        }),
                  nullptr);

        // Starting from an empty value drops the download activity together with the lines. That
        // is what frees the button again, and a folder that is already set does not keep it off.
        sources = {};
        sources.folder = "/media/usb/speech-models";
        Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
        rig.settle();
        EXPECT_TRUE(button->isEnabled());
    }
}

// A failed download shows its problem under the row and on the model's
// line: a screen reader is told both as alerts, the other lines as text.
TEST(SettingsModelControls, AFailedSpeechDownloadIsToldAsAnAlert) {
    using State = Model::SpeechModelItem::State;
    ModelControlsRig rig(900);
    Model::SpeechModelStatus missing;
    // One missing part keeps the row from counting as complete, so there is a reason for it to
    // show how the last download went.
    missing.missing = {"vad"};
    rig.testing.device->setSpeechModels(missing);
    Model::SpeechModelSources sources;
    sources.items = {
        {"kestrova/Alpha", "Speech recognition", 10, 10, State::installed, "installed"},
        {"kestrova/Beta", "Voice detection", std::nullopt, 0, State::failed,
         "missing files: config.json"}};
    Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
    // This is the problem of the download as a whole and is separate from the failed line above
    // it. The two come from different states, so each has to be announced for itself.
    Staging::set(modelSetupOf(*rig.testing).modelSetup, Model::ModelSetup::failed("Disk full"));
    rig.open("models");
    rig.settle();
    // Gives NoRole when the item or its interface is missing, so a line that was not drawn fails
    // the comparison below instead of crashing the test.
    const auto roleOf = [](QQuickItem* item) {
        QAccessibleInterface* access = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return access ? access->role() : QAccessible::NoRole;
    };
    QQuickItem* failure = rig.find([](QQuickItem* item) {
        return item->isVisible() && item->property("text").toString() == "Disk full";
    });
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(roleOf(failure), QAccessible::AlertMessage);
    EXPECT_EQ(roleOf(rig.named("speechModels.source.kestrova/Beta")), QAccessible::AlertMessage);
    // The installed line is the counterpart: if all lines were alerts, a reader would interrupt
    // the user with good news as well.
    EXPECT_EQ(roleOf(rig.named("speechModels.source.kestrova/Alpha")), QAccessible::StaticText);
}

// Each model's line reads its name, then its status where it has one: a
// line waiting or downloading without a status yet reads its name alone.
TEST(SettingsModelControls, EachModelsLineReadsItsNameAndOnlyAStatusItHas) {
    using State = Model::SpeechModelItem::State;
    ModelControlsRig rig(900);
    Model::SpeechModelSources sources;
    sources.activity = Model::SpeechModelSources::Activity::downloading;
    // One line has a status and two have none, in the two states where that happens: waiting for
    // its turn, and working without a first report.
    sources.items = {
        {"kestrova/Alpha", "Speech recognition", 10, 10, State::installed, "installed"},
        {"kestrova/Beta", "Voice detection", std::nullopt, 0, State::waiting, ""},
        {"kestrova/Gamma", "Speaker detection", std::nullopt, 0, State::working, ""}};
    Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
    rig.open("models");
    rig.settle();
    int bare = 0;
    for (const char* id : {"kestrova/Alpha", "kestrova/Beta", "kestrova/Gamma"}) {
        SCOPED_TRACE(id);
        QQuickItem* line = rig.named(QString("speechModels.source.") + id);
        ASSERT_NE(line, nullptr);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(line);
        ASSERT_NE(access, nullptr);
        const QString name = access->text(QAccessible::Name);
        // A name joined to a missing status would end in a bare colon, as in "Voice detection:",
        // and a reader would speak it as if something were to follow. Trailing spaces are trimmed
        // first so that they cannot hide it.
        EXPECT_FALSE(name.trimmed().endsWith(':')) << name.toStdString();
        // Counting the names without a colon makes sure that lines without a status were really
        // met; otherwise the check above could pass on full lines alone.
        if (!name.contains(':')) ++bare;
    }
    EXPECT_GE(bare, 1) << "a line without a status";
}

// The speech files under Models & Memory and Storage: a running download
// tells its figure once, and files missing after a cut or cancelled one say
// what is kept for the next try (what a new try asks for no more).
TEST(SettingsModelControls, TheSpeechFilesTellADownloadOnceAndWhatACutOneKept) {
    using State = Model::SpeechModelItem::State;
    // Counts the texts that contain a part. The predicate refuses every item, so find() does not
    // stop at a match and goes through them all; its result is of no use here. Calls for two
    // wordings can be added up, so a figure drawn once in each wording gives 2 and is noticed.
    const auto shownTexts = [](ModelControlsRig& rig, const QString& part) {
        int count = 0;
        rig.find([&](QQuickItem* item) {
            if (item->inherits("QQuickText") && item->property("text").toString().contains(part))
                ++count;
            return false;
        });
        return count;
    };
    for (const bool dark : {false, true}) {
        for (const double width : {560.0, 1400.0}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + std::to_string(int(width)));
            ModelControlsRig rig(width, dark);
            Model::SpeechModelStatus missing;
            missing.missing = {"asr"};
            rig.testing.device->setSpeechModels(missing);
            Model::SpeechModelSources sources;
            sources.activity = Model::SpeechModelSources::Activity::downloading;
            // The figures fit together: 1,000,000,000 + 200,000,000 bytes make the 1.2 GB, and
            // 9,000,000 of them are the fraction 0.0075 given to the setup state below. Both
            // states tell of the same download, which is how a figure could come to be shown
            // twice.
            sources.totalBytes = 1'200'000'000;
            sources.bytesWritten = 9'000'000;
            sources.items = {
                {"kestrova/Alpha", "Speech recognition", 1'000'000'000, 9'000'000, State::working,
                 ""},
                {"kestrova/Beta", "Voice detection", 200'000'000, 0, State::waiting, ""}};
            Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
            Staging::set(modelSetupOf(*rig.testing).modelSetup,
                         Model::ModelSetup::downloading({0.0075, 9'000'000, 1'200'000'000}));
            for (const char* tab : {"models", "storage"}) {
                SCOPED_TRACE(tab);
                rig.open(tab);
                rig.settle();
                // The whole download's figure: once, on the row or its panel.
                EXPECT_EQ(shownTexts(rig, "9 MB / 1.2 GB") + shownTexts(rig, "9 MB of 1.2 GB"), 1);
                SettingsTesting::keepPicture(
                    rig.harness.grab(), std::string("settings-speech-downloading-") + tab + "-" +
                                            (dark ? "dark" : "light") + "-" +
                                            std::to_string(static_cast<int>(width)));
            }

            // Cancelled: what the try kept is the last figure it told.
            sources.activity = Model::SpeechModelSources::Activity::idle;
            // The byte counts are left as they were while the activity, the state and the result
            // change. The next try starts from them, and the rows below have to go on telling
            // them.
            sources.items[0].state = State::waiting;
            sources.items[0].result = "cancelled";
            Staging::set(modelSetupOf(*rig.testing).speechModelSources, sources);
            Staging::set(modelSetupOf(*rig.testing).modelSetup, Model::ModelSetup::idle());
            for (const char* tab : {"models", "storage"}) {
                SCOPED_TRACE(tab);
                rig.open(tab);
                rig.settle();
                // The same status stands under a different name on each tab. The tab is turned
                // into a std::string first, because comparing two char pointers would compare
                // addresses and not letters.
                const char* row = std::string(tab) == "models" ? "settings.speechModels"
                                                               : "settings.storage.speechFiles";
                QQuickItem* status = rig.named(row);
                ASSERT_NE(status, nullptr);
                EXPECT_EQ(status->property("text").toString(),
                          "Not downloaded \u00b7 9 MB of 1.2 GB kept for the next try");
                // The status row itself holds the figure, so a count of one means that no panel
                // repeats it.
                EXPECT_EQ(shownTexts(rig, "9 MB of 1.2 GB"), 1);
                SettingsTesting::keepPicture(rig.harness.grab(),
                                             std::string("settings-speech-kept-") + tab + "-" +
                                                 (dark ? "dark" : "light") + "-" +
                                                 std::to_string(static_cast<int>(width)));
            }
        }
    }
}

// The repositories' host and owner under the speech models row, where a
// download uses them: typed values go to the app's check, whose answer is
// shown under the fields and keeps nothing; accepted ones are kept, and
// Reset brings the catalogue's back. Every field and button is a Tab stop.
TEST(SettingsModelControls, TheRepositoryFieldsKeepWhatPassesAndSayWhyOtherwise) {
    ModelControlsRig rig(900);
    rig.open("models");
    rig.settle();
    EXPECT_EQ(rig.named("settings.speechModels.host"), nullptr)
        << "no download uses repositories here";

    const Model::SpeechModelRepository defaults{"https://hub.example.org", "catalogue"};
    // Keeps every repository that was put to the app's check, in order, so the test can tell what
    // was sent and how often, not just what came of it.
    std::vector<Model::SpeechModelRepository> checked;
    Model::AppModel& model = *rig.testing.model;
    // The defaults and the hook are plain assignments and come before the repository is staged;
    // when the window settles after that, everything the fields need is in place.
    modelSetupOf(model).speechModelRepositoryDefaults = defaults;
    hooksOf(model).onSpeechModelRepositoryChange =
        [&checked](const Model::SpeechModelRepository& typed) -> std::optional<std::string> {
        // Recorded before it is judged, so refused values are in the list too. The answer is the
        // reason for a refusal, or nothing when the value is accepted.
        checked.push_back(typed);
        if (!typed.host.starts_with("https://")) return "The host must be an https address.";
        return std::nullopt;
    };
    Staging::set(modelSetupOf(model).speechModelRepository, {"https://mirror.example.org", "team"});
    rig.settle();

    QQuickItem* host = rig.named("settings.speechModels.host");
    QQuickItem* owner = rig.named("settings.speechModels.owner");
    QQuickItem* reset = rig.named("settings.speechModels.repository.reset");
    QQuickItem* problem = rig.named("settings.speechModels.repository.problem");
    ASSERT_TRUE(host && owner && reset);
    EXPECT_EQ(problem, nullptr);
    EXPECT_EQ(host->property("text").toString(), "https://mirror.example.org");
    EXPECT_EQ(owner->property("text").toString(), "team");
    // Reset is on because the repository in use differs from the catalogue's; once they are the
    // same, it goes off, as the end of the first reset shows.
    EXPECT_TRUE(reset->isEnabled());

    // A host that is not https, from the keyboard: the app's answer shows
    // and nothing changes.
    QQuickItem* pane = rig.named("settings.pane.models");
    ASSERT_NE(pane, nullptr);
    pane->forceActiveFocus();
    ASSERT_TRUE(rig.tabTo("settings.speechModels.host"));
    // The field already holds the mirror's host, and typing would add to that text, so it is
    // emptied first.
    host->setProperty("text", QString());
    rig.harness.type(QStringLiteral(" http://plain.example.org "));
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(checked.size(), 1u);
    // The value arrives without the spaces typed around it, and the untouched owner comes with it,
    // as host and owner are checked as a pair. Return submits from within the field, without the
    // button.
    EXPECT_EQ(checked.back(), (Model::SpeechModelRepository{"http://plain.example.org", "team"}));
    problem = rig.named("settings.speechModels.repository.problem");
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->property("text").toString(), "The host must be an https address.");
    // The refused host must not get into the model, so a download would still go to the mirror
    // that was in use.
    EXPECT_EQ(modelSetupOf(model).speechModelRepository.get().host, "https://mirror.example.org");

    // Mended, then kept through "Use", the next Tab stops after the owner.
    host->setProperty("text", QStringLiteral("https://other.example.org"));
    ASSERT_TRUE(rig.tabTo("settings.speechModels.owner"));
    ASSERT_TRUE(rig.tabTo("settings.speechModels.repository.apply"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(rig.named("settings.speechModels.repository.problem"), nullptr);
    EXPECT_EQ(modelSetupOf(model).speechModelRepository.get(),
              (Model::SpeechModelRepository{"https://other.example.org", "team"}));

    ASSERT_TRUE(rig.tabTo("settings.speechModels.repository.reset"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_EQ(modelSetupOf(model).speechModelRepository.get(), defaults);
    EXPECT_EQ(host->property("text").toString(), "https://hub.example.org");
    EXPECT_EQ(owner->property("text").toString(), "catalogue");
    EXPECT_FALSE(reset->isEnabled());
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-speech-repository");

    // A reset the app could not carry out says why; the fields keep what
    // is in use.
    hooksOf(model).onSpeechModelRepositoryChange =
        [](const Model::SpeechModelRepository&) -> std::optional<std::string> {
        return "The settings could not be written.";
    };
    // The last reset left the button off, so a repository that differs from the catalogue's is
    // staged to make it work again.
    Staging::set(modelSetupOf(model).speechModelRepository, {"https://mirror.example.org", "team"});
    rig.settle();
    ASSERT_TRUE(rig.tabTo("settings.speechModels.repository.reset"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    problem = rig.named("settings.speechModels.repository.problem");
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->property("text").toString(), "The settings could not be written.");
    // After the refusal the fields still name the mirror. Had they jumped to the catalogue's host,
    // they would show something that is not in use.
    EXPECT_EQ(host->property("text").toString(), "https://mirror.example.org");
}

// The hub token under the repository fields: typed hidden, never read out
// to a screen reader, and handed to the app by "Keep" (the field empties
// once it is kept, the token is never shown back; a refused one stays
// typed), forgotten by "Forget"; for a
// mirror, whether the token may go to it. Each is a Tab stop.
// With nothing typed or kept its buttons are off and no mirror is named:
// Tab still goes on past the token field, and Shift+Tab comes back to it.
TEST(SettingsModelControls, TabLeavesAnEmptyTokenFieldWhoseButtonsAreOff) {
    ModelControlsRig rig(900);
    rig.open("models");
    rig.settle();
    Model::AppModel& model = *rig.testing.model;
    modelSetupOf(model).speechModelRepositoryDefaults = {"https://hub.example.org", "catalogue"};
    hooksOf(model).onSpeechModelRepositoryChange =
        [](const Model::SpeechModelRepository&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // An empty hook is enough, as nothing is handed over in this test.
    hooksOf(model).onHubTokenChange = [](std::optional<std::string>) {};
    Staging::set(modelSetupOf(model).speechModelRepository,
                 {"https://hub.example.org", "catalogue"});
    rig.settle();
    QQuickItem* keep = rig.named("settings.speechModels.token.keep");
    QQuickItem* forget = rig.named("settings.speechModels.token.forget");
    ASSERT_TRUE(keep && forget);
    // These three checks set up the case itself: with both buttons off and no mirror named, the
    // token field has no stop of its own group after it, and the walk has to go on to whatever
    // comes next.
    ASSERT_FALSE(keep->isEnabled());
    ASSERT_FALSE(forget->isEnabled());
    ASSERT_EQ(rig.named("settings.speechModels.mirrorTrust"), nullptr);

    ASSERT_TRUE(rig.tabTo("settings.speechModels.token"));
    rig.harness.key(Qt::Key_Tab);
    rig.settle();
    const QString after = rig.focusedName();
    EXPECT_NE(after, "settings.speechModels.token");
    // Leaving the field is not enough, since the focus could also be lost altogether. A name that
    // is not empty shows that it landed on an item one can find again.
    EXPECT_FALSE(after.isEmpty());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set, so
    // both are sent.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    rig.settle();
    EXPECT_EQ(rig.focusedName(), "settings.speechModels.token");
}

TEST(SettingsModelControls, TheAccessTokenIsKeptHiddenAndAMirrorIsVouchedForByHand) {
    ModelControlsRig rig(900);
    rig.open("models");
    rig.settle();
    Model::AppModel& model = *rig.testing.model;
    // Every call of the hook is kept: a string is a token to keep, and an empty optional is the
    // order to forget the one there is.
    std::vector<std::optional<std::string>> handed;
    std::vector<bool> vouched;
    modelSetupOf(model).speechModelRepositoryDefaults = {"https://hub.example.org", "catalogue"};
    hooksOf(model).onSpeechModelRepositoryChange =
        [](const Model::SpeechModelRepository&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // As the app's hook: the keyring answers, then the kept state moves; a
    // refusing keyring moves nothing.
    bool refuses = false;
    hooksOf(model).onHubTokenChange = [&](std::optional<std::string> token) {
        handed.push_back(token);
        if (refuses) return;
        // The access state is taken as a copy, changed and staged as a whole, so that tokenStored
        // and tokensKept reach the screen together.
        Model::SpeechModelHubAccess access = modelSetupOf(model).speechModelHubAccess.get();
        access.tokenStored = token.has_value();
        // Goes up with every token kept and is left alone by forgetting. When one token replaces
        // another, tokenStored stays true, so this number is what makes the second keeping a
        // change that can be seen.
        if (token) ++access.tokensKept;
        Staging::set(modelSetupOf(model).speechModelHubAccess, access);
    };
    hooksOf(model).onMirrorTrustChange = [&](bool trusted) { vouched.push_back(trusted); };
    Staging::set(modelSetupOf(model).speechModelRepository,
                 {"https://hub.example.org", "catalogue"});
    rig.settle();

    QQuickItem* token = rig.named("settings.speechModels.token");
    QQuickItem* keep = rig.named("settings.speechModels.token.keep");
    QQuickItem* forget = rig.named("settings.speechModels.token.forget");
    QQuickItem* state = rig.named("settings.speechModels.token.state");
    ASSERT_TRUE(token && keep && forget && state);
    EXPECT_EQ(rig.named("settings.speechModels.mirrorTrust"), nullptr) << "not a mirror";
    EXPECT_EQ(state->property("text").toString(),
              "No token: only public models can be downloaded.");
    EXPECT_FALSE(keep->isEnabled());
    EXPECT_FALSE(forget->isEnabled());

    ASSERT_TRUE(rig.tabTo("settings.speechModels.token"));
    rig.harness.type(QStringLiteral("hf_typed_secret"));
    // Mode 2 is TextInput.Password, in which the field draws a mask in place of the characters.
    EXPECT_EQ(token->property("echoMode").toInt(), 2) << "the token is typed hidden";
    // A screen reader hears the field's name and dots, never the token. With
    // an assistive technology running Qt marks the field a password edit;
    // the offscreen window has none, so the test marks it.
    QQmlProperty(token, QStringLiteral("Accessible.passwordEdit"), qmlContext(token)).write(true);
    rig.settle();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(token);
    ASSERT_TRUE(access && access->textInterface());
    EXPECT_EQ(access->text(QAccessible::Name).toStdString(), "Access token");
    // A reader can get at the text in two ways, as the value and through the text interface; both
    // are checked, since hiding one alone would still give the token away.
    for (const QString& heard :
         {access->text(QAccessible::Value),
          access->textInterface()->text(0, access->textInterface()->characterCount())}) {
        EXPECT_EQ(heard.size(), 15) << "one dot per character";
        // The string lists the different characters of the typed token, so a single one that is
        // read out unmasked fails the check, not just the token as a whole.
        EXPECT_FALSE(std::any_of(heard.begin(), heard.end(), [](QChar c) {
            return QStringLiteral("hf_typedsecr").contains(c);
        })) << heard.toStdString();
    }
    // A keyring that refuses leaves the typed token to try again.
    refuses = true;
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(handed.size(), 1u);
    // The field keeps its text because the hook was called but the kept state did not move; the
    // handing over by itself must not empty it.
    EXPECT_EQ(token->property("typed").toString(), "hf_typed_secret");
    refuses = false;
    // The refused attempt is dropped from the list, so the next count stands for the second Return
    // alone.
    handed.clear();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed.back(), std::optional<std::string>("hf_typed_secret"));
    EXPECT_EQ(token->property("typed").toString(), "");
    // The length is checked beside the text, so that no row of dots is left to suggest that
    // something is still typed.
    EXPECT_EQ(token->property("length").toInt(), 0);
    EXPECT_EQ(state->property("text").toString(),
              "A token is kept in the keyring. It goes only to the hub over https.");
    // A hub on this computer is reached over plain http, and the note says so.
    Staging::set(modelSetupOf(model).speechModelRepository, {"http://127.0.0.1:8080", "catalogue"});
    rig.settle();
    EXPECT_EQ(state->property("text").toString(),
              "A token is kept in the keyring. It goes only to the hub, over plain http to this "
              "computer.");
    // Goes back to the repository the catalogue names, so that the steps below start from the hub
    // over https again and the mirror's button can come only from the mirror staged further down.
    Staging::set(modelSetupOf(model).speechModelRepository,
                 {"https://hub.example.org", "catalogue"});
    rig.settle();
    // Return in an empty field hands nothing over.
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(handed.size(), 1u);

    ASSERT_TRUE(rig.tabTo("settings.speechModels.token.forget"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    ASSERT_EQ(handed.size(), 2u);
    // Forgetting travels through the same hook as keeping, as an empty optional and not as an
    // empty string. The hook then clears tokenStored, and the button goes off with it.
    EXPECT_EQ(handed.back(), std::nullopt);
    EXPECT_FALSE(forget->isEnabled());

    Staging::set(modelSetupOf(model).speechModelRepository, {"https://mirror.example.org", "team"});
    rig.settle();
    QQuickItem* trust = rig.named("settings.speechModels.mirrorTrust");
    ASSERT_NE(trust, nullptr);
    EXPECT_EQ(trust->property("text").toString(), "Send the Token to This Mirror");
    ASSERT_TRUE(rig.tabTo("settings.speechModels.mirrorTrust"));
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // Exactly one call with true: staging the mirror must not vouch for it by itself; it takes the
    // press.
    EXPECT_EQ(vouched, std::vector<bool>{true});
    // The test's hook only records the answer, so the state was changed on the app's side of the
    // button. The token is different: there the kept state moves only when the hook stages it,
    // because the keyring may refuse.
    EXPECT_TRUE(modelSetupOf(model).speechModelHubAccess.get().mirrorTrusted);
    EXPECT_EQ(trust->property("text").toString(), "Stop Sending the Token to This Mirror");
    SettingsTesting::keepPicture(rig.harness.grab(), "settings-speech-token");
}

}  // namespace
}  // namespace OrvoUI::Surfaces
