// The settings rows' richer controls on screen, over the bridge and the
// kit's fakes: the pop-up menus from the keyboard, the region menu, the
// update status, the storage breakdown and the model files controls with
// their confirmation, and the Storage and AI tabs drawn in light, dark and
// increased contrast (PNGs go to $ORVO_SURFACE_PNGS).

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Surfaces/Settings/SettingsRowControls.h"
#include "SettingsViewRig.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::ContractKit::AppModelTesting;

// The view's rig, and a pop-up menu's face text.
struct RowControlsRig : SettingsTesting::SettingsViewRig {
    using SettingsViewRig::SettingsViewRig;
    // Gives null when no item of that name is found, which the Shortcuts test below relies on to
    // show that a row is absent.
    QQuickItem* one(const QString& name) const { return named(name); }
    // Read by property name because the menu is known here only as a plain QQuickItem. A missing
    // property would give an empty string, so a renamed one shows up as a failed comparison.
    QString faceOf(QQuickItem* menu) const { return menu->property("faceText").toString(); }
};

// Drives the controls object directly, with no tab open: the value is staged in the model, read
// back through the menu description, then changed through choose() and read from the model again.
TEST(SettingsRowControls, MenusShowAndChooseTheModelsValue) {
    RowControlsRig rig;
    SettingsRowControls controls;
    controls.setViewModel(rig.viewModel());
    Staging::set(housekeepingOf(*rig.testing.model).audioRetention, Model::AudioRetention::quarter);
    auto menu = controls.keepAudioMenu();
    EXPECT_EQ(menu.face(), "90 days");
    // The checked row is an index into the menu, counted from 0: week is 0, month 1 and quarter 2.
    EXPECT_EQ(menu.checked(), 2);
    controls.choose("keepAudio", 0);
    EXPECT_EQ(housekeepingOf(*rig.testing.model).audioRetention.get(), Model::AudioRetention::week);
    // An index past the last row must be ignored, so the retention stays at week from the choice
    // before.
    controls.choose("keepAudio", 9);
    EXPECT_EQ(housekeepingOf(*rig.testing.model).audioRetention.get(), Model::AudioRetention::week);

    controls.choose("translationDisplay", 2);
    EXPECT_EQ(translationOf(*rig.testing.model).translationDisplayMode.get(),
              Model::TranslationDisplayMode::translationOnly);
    EXPECT_EQ(controls.translationDisplayMenu().face(), "Only");

    // The result is read through captureFrontEnd(), so this covers the choice arriving in the
    // settings built for capture and not merely the menu's own state.
    controls.choose("speakerEngine", 1);
    EXPECT_EQ(settingsOf(*rig.testing.model).captureFrontEnd().speakerEngine,
              Model::SpeakerEngine::hybrid);
}

// The same retention setting, this time through the drawn menu: keys go to whatever has the focus,
// so the face is focused before each opening.
TEST(SettingsRowControls, TheRetentionMenuFromTheKeyboard) {
    RowControlsRig rig;
    Staging::set(housekeepingOf(*rig.testing.model).audioRetention, Model::AudioRetention::month);
    rig.open("privacy");
    auto* menu = rig.one("settings.privacy.keepAudio");
    ASSERT_TRUE(menu);
    EXPECT_EQ(rig.faceOf(menu), "30 days");
    menu->forceActiveFocus();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    // The checked item stays checked when chosen again: nothing changes.
    rig.harness.key(Qt::Key_Down);
    // Opening highlights no row, so the first Down lands on row 0 (week) and the second on row 1
    // (month), which is already checked.
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(housekeepingOf(*rig.testing.model).audioRetention.get(),
              Model::AudioRetention::month);
    // Focus is put back on the face before the menu is opened again, this time with Space, so both
    // keys are covered. Three Downs then reach row 2, the quarter.
    menu->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(housekeepingOf(*rig.testing.model).audioRetention.get(),
              Model::AudioRetention::quarter);
    EXPECT_EQ(rig.faceOf(menu), "90 days");
}

// The noise filter's options are longer than a standard menu is wide: the
// menu widens to show each of them whole, and stays inside the window at
// every size.
TEST(SettingsRowControls, TheNoiseFilterMenuShowsEachOptionWholeInsideTheWindow) {
    struct Size {
        int width;
        int height;
    };
    for (const auto size : {Size{500, 700}, Size{800, 700}, Size{1100, 808}}) {
        SCOPED_TRACE(size.width);
        // Each size gets a new rig. Only the width goes through the constructor, so the height is
        // set on both the root item and the window, and before the tab opens, so that the menu is
        // placed against the final size.
        RowControlsRig rig(size.width);
        rig.root->setProperty("height", size.height);
        rig.harness.window()->resize(size.width, size.height);
        rig.open("transcription");
        auto* face = rig.one("settings.transcription.noiseFilter");
        ASSERT_TRUE(face);
        face->forceActiveFocus();
        rig.harness.key(Qt::Key_Return);
        rig.settle();
        QObject* menu = nullptr;
        // A Qt Quick menu is a QObject and not an item, so it is looked for among the face's
        // QObject children. Matching on the class name avoids needing Qt's private header for the
        // type.
        for (auto* child : face->children())
            if (child->inherits("QQuickMenu")) menu = child;
        ASSERT_TRUE(menu);
        // The property turns true only when the opening transition has ended, so the positions
        // measured below are final ones.
        ASSERT_TRUE(menu->property("opened").toBool());
        // The menu has no scene geometry of its own, so its background item stands for the visible
        // card. Mapping it to the scene gives coordinates that compare directly with the window's
        // size.
        auto* card = menu->property("background").value<QQuickItem*>();
        ASSERT_TRUE(card);
        const QRectF cardRect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_GE(cardRect.left(), 0);
        EXPECT_LE(cardRect.right(), size.width);
        EXPECT_GE(cardRect.top(), 0);
        EXPECT_LE(cardRect.bottom(), size.height);

        std::vector<std::string> texts;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                      Q_ARG(int, i));
            // The entry stays null if the call by name fails or the row has no item, and either
            // case stops the test here.
            ASSERT_TRUE(entry);
            auto* text = entry->property("contentItem").value<QQuickItem*>();
            ASSERT_TRUE(text);
            texts.push_back(text->property("text").toString().toStdString());
            // The whole text, not cut by the entry or the card.
            const double textRight = text->mapToScene(QPointF(text->implicitWidth(), 0)).x();
            // The implicit width is what the text needs unshortened, whereas its width may already
            // be cut to fit. For example, a text starting at 40 that needs 260 ends at 300 and
            // fails in an entry whose right edge is at 290, even if it is drawn elided.
            EXPECT_LE(textRight, entry->mapToScene(QPointF(entry->width(), 0)).x()) << texts.back();
            EXPECT_LE(textRight, cardRect.right()) << texts.back();
        }
        // The loop would pass without checking anything on an empty menu, so this also proves that
        // the long option was among the rows measured.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Standard (speech detection only)"),
                  texts.end());
        rig.harness.key(Qt::Key_Escape);
    }
}

// Row 0 of the region menu is Auto and the regions follow in model order, so with eu and us
// staged, index 2 is us.
TEST(SettingsRowControls, ARegionUnderMaintenanceIsChosenWithoutAHook) {
    RowControlsRig rig;
    SettingsRowControls controls;
    controls.setViewModel(rig.viewModel());
    Staging::set(serviceOf(*rig.testing.model).serverRegions,
                 {{"eu", "Europe", true}, {"us", "US East", false}});
    Staging::set(serviceOf(*rig.testing.model).serverRegionInUse, std::string("Europe"));
    EXPECT_EQ(controls.regionMenu().face(), "Auto · Europe");
    // With no hook to call, choosing a region must still store the preference.
    hooksOf(*rig.testing.model).onServerPreferenceChange = nullptr;
    controls.choose("serverRegion", 2);
    EXPECT_EQ(serviceOf(*rig.testing.model).serverPreference.get(), "us");
    // An explicit choice replaces the Auto face with the region's own name, although the region in
    // use is still staged as Europe.
    EXPECT_EQ(controls.regionMenu().face(), "US East");

    std::vector<std::string> handed;
    hooksOf(*rig.testing.model).onServerPreferenceChange = [&](const std::string& id) {
        handed.push_back(id);
    };
    controls.choose("serverRegion", 2);  // already the preference
    controls.choose("serverRegion", 0);
    // A single entry shows both rules: choosing us again hands nothing on, and moving to row 0
    // hands on the id "auto" and not the label on the face.
    EXPECT_EQ(handed, (std::vector<std::string>{"auto"}));
    EXPECT_EQ(serviceOf(*rig.testing.model).serverPreference.get(), "auto");
}

TEST(SettingsRowControls, UpdateStatusAndCheckButtonFollowTheUpdater) {
    RowControlsRig rig;
    rig.open("updates");
    // The status changes after the tab is open, so the row has to follow the updater and not just
    // read it once. The text expected below is a short one, without the HTTP detail.
    rig.testing.updater->setStatus(Model::AppUpdateStatus::failed("HTTP 500"));
    rig.settle();
    auto* status = rig.one("settings.updates.status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("text").toString(), QString::fromUtf8("Couldn’t check"));
    auto* check = rig.one("settings.updates.check");
    ASSERT_TRUE(check);
    // A failed check leaves the button usable, so that the user can try again; a running one
    // disables it.
    EXPECT_TRUE(check->isEnabled());
    rig.testing.updater->setStatus(Model::AppUpdateStatus::checking());
    rig.settle();
    EXPECT_FALSE(check->isEnabled());
    // Compared with the model's own wording, so rephrasing that text does not break this test.
    EXPECT_EQ(status->property("text").toString(),
              QString::fromStdString(Model::AppUpdateStatus::checking().text()));
}

TEST(SettingsRowControls, SpeechFilesDeleteAsksFirstAndOnlyTheConfirmationDeletes) {
    RowControlsRig rig;
    std::vector<Model::AppModelRecording::DownloadedFiles> deleted;
    // Replaces the deletion with a record of the kind asked for, so no file is touched. The
    // explicit 64-bit value fixes the lambda's return type.
    recordingOf(*rig.testing.model).deleteDownloadedFiles =
        [&](Model::AppModelRecording::DownloadedFiles kind) {
            deleted.push_back(kind);
            return std::int64_t{1000};
        };
    Model::SpeechModelStatus speech;
    speech.bytesOnDisk = 1'500'000'000;
    rig.testing.device->setSpeechModels(speech);
    rig.open("storage");
    auto* remove = rig.one("settings.storage.speechFiles.delete");
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->isEnabled());
    rig.harness.click(remove);
    rig.settle();
    // Escape dismisses: nothing goes.
    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    // Work queued on the executor runs only when drained. Without this, a deletion wrongly queued
    // by the dismissed dialog would go unnoticed by the check below.
    rig.testing.executor.drain();
    EXPECT_TRUE(deleted.empty());

    // From the keyboard: Tab from Cancel to the destructive button.
    remove->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // The dialog opens with the focus on Cancel, so without this Tab the next Space would dismiss
    // it and nothing would be deleted.
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    rig.testing.executor.drain();
    rig.settle();
    // Exactly one entry, of the speech kind: neither the dismissed attempt nor a repeat has added
    // another.
    EXPECT_EQ(deleted, (std::vector<Model::AppModelRecording::DownloadedFiles>{
                           Model::AppModelRecording::DownloadedFiles::speech}));
}

// Where the desktop did not bind the start key, the Shortcuts tab shows the
// command to bind instead, and its button copies it.
TEST(SettingsRowControls, TheStartKeysCommandIsShownAndCopied) {
    // Keeps every copied text in order, so the test can tell one copy from several and leaves the
    // desktop's clipboard alone.
    struct CopiedText : DesignSystem::Clipboard {
        std::vector<QString> texts;
        void setPlainText(const QString& text) override { texts.push_back(text); }
    };
    RowControlsRig rig;
    // Shared, so the test can still read the texts after handing the clipboard to the view model.
    auto clipboard = std::make_shared<CopiedText>();
    rig.viewModel()->setClipboard(clipboard);
    rig.open("shortcuts");
    EXPECT_EQ(rig.one("settings.shortcuts.command"), nullptr);
    // The path holds a space and is quoted for the shell. The quotes must survive both on screen
    // and in the copy, or the command would split at the space when used.
    const std::string command = "'/home/ana/my apps/bin/orvo' --toggle-recording";
    Staging::set(recordingOf(*rig.testing.model).globalStartKey,
                 {Model::GlobalStartKey::Reach::insideOrvo, command});
    rig.settle();
    auto* shown = rig.one("settings.shortcuts.command");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->property("text").toString().toStdString(), command);
    auto* copy = rig.one("settings.shortcuts.command.copy");
    ASSERT_TRUE(copy);
    rig.harness.click(copy);
    rig.settle();
    EXPECT_EQ(clipboard->texts, std::vector<QString>{QString::fromStdString(command)});
    // An absent toast becomes an empty string, so it fails as an ordinary comparison.
    EXPECT_EQ(toastsOf(*rig.testing.model).toast().value_or(""), "Copied to the clipboard");

    // Once the desktop binds it, the key works from any app: nothing to bind.
    Staging::set(recordingOf(*rig.testing.model).globalStartKey,
                 {Model::GlobalStartKey::Reach::anyApp, command});
    rig.settle();
    // The command staged is the same as before, so the reach alone decides whether the row is
    // there.
    EXPECT_EQ(rig.one("settings.shortcuts.command"), nullptr);
}

// Draws two widths, four looks and two tabs, 16 pictures in all. The only assertion is that each
// grab yields an image; how the tabs look has to be judged from the pictures.
TEST(SettingsRowControls, StorageAndAIRenderInEveryAppearance) {
    struct Look {
        bool dark;
        bool contrast;
        const char* name;
    };
    const std::vector<Look> looks{{false, false, "light"},
                                  {true, false, "dark"},
                                  {false, true, "light-contrast"},
                                  {true, true, "dark-contrast"}};
    for (const double width : {900.0, 560.0}) {
        for (const auto& look : looks) {
            // Width, darkness and contrast are fixed when the rig is built, so each combination
            // needs its own.
            RowControlsRig rig(width, look.dark, look.contrast);
            Model::StorageUsage usage;
            usage.audioBytes = 1'600'000'000;
            usage.libraryBytes = 120'000'000;
            usage.translationModelBytes = 1'700'000'000;
            usage.otherBytes = 40'000'000;
            rig.testing.device->setStorage(usage);
            rig.testing.account->setAccountState(
                Model::AccountState::signedIn("Ana", "ana@example.com"));
            rig.testing.account->setUsage(Model::AccountUsage::make("Pro", std::nullopt, 10'000'000,
                                                                    3'300'000, 0, std::nullopt, 0));
            for (const char* tab : {"storage", "ai"}) {
                rig.open(tab);
                const QImage image = rig.harness.grab();
                EXPECT_FALSE(image.isNull());
                // The name carries tab, look and width so that no picture overwrites another, as
                // in "settings-rows-ai-dark-560". The cast keeps the width whole, since
                // std::to_string on a double would write 560.000000.
                SettingsTesting::keepPicture(image, std::string("settings-rows-") + tab + "-" +
                                                        look.name + "-" +
                                                        std::to_string(static_cast<int>(width)));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
