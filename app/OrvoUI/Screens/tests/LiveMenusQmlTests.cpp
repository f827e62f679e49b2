// The live toolbar's menus in the live screen, offscreen over the kit's
// fakes: the keyboard opens, walks and closes each popover, the source rows
// switch through the model and keep one source on, the translation menu's
// rows drive the model and "Translate all lines" closes it; and pictures of
// each menu open, light and dark, in m, l and xl (kept in ORVO_LIVE_PNG
// when set).

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::TranslationDisplayMode;
using Model::TranslationEngineState;
using Model::ContractKit::AppModelTesting;

// Loads the real LiveScreen with its three menu files into a QML harness, then works it with key
// presses and clicks. LiveMenusRig joins the fake-backed model, the bridge that QML sees and the
// harness. A test stages the model, loads the screen at a width, sends input and settles, then
// reads both the items and the model. Items are found by name, and a menu's state is read from its
// button's popup. The host below takes its width and height from load.
const char* const liveMenusHost = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: %1; height: %2
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        LiveScreen {
            anchors.fill: parent
            sourceMenu: "qrc:/Orvo/Screens/Live/LiveSourceMenu.qml"
            contextMenu: "qrc:/Orvo/Screens/Live/LiveContextMenu.qml"
            translationMenu: "qrc:/Orvo/Screens/Live/LiveTranslationMenu.qml"
        }
    })";

// The member order matters. The bridge is built from the model in testing, and members are
// destroyed in reverse, so the harness with its QML goes first, then the bridge, then the model
// they both use.
struct LiveMenusRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;

    // Starts on the live screen with a recording running, but loads no QML yet. A test can stage
    // engine states or hooks between this and load, so that the first frame already shows them.
    explicit LiveMenusRig(DesignSystem::EnvironmentOverrides environment = {})
        : testing(AppModelTesting::Options{.screen = Model::Screen{Model::Screen::Kind::live}}) {
        harness.setEnvironment(environment);
        // Installed before any QML is loaded, so that the screen finds the bridge when its
        // bindings are first evaluated.
        App::AppBridge::install(harness.engine(), bridge);
        testing.live->start();
        testing.executor.runQueued();
    }
    void load(int width, int height = 800) {
        // Each arg call fills the lowest placeholder left, so the first sets the width and the
        // second the height.
        harness.loadInline(QString::fromUtf8(liveMenusHost).arg(width).arg(height).toUtf8());
        settle();
    }
    // Input handled in QML may queue model work, and the result of that work changes bindings
    // again. So the harness settles before and after the executor is drained; without the second
    // pass a test could read stale items.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // A missing button or popup counts as closed. Tests that expect a closed menu therefore first
    // make sure that the button exists or that the menu was open.
    bool open(const QString& menu) const {
        QQuickItem* button = item(menu);
        auto* popup = button ? button->property("popup").value<QObject*>() : nullptr;
        return popup && popup->property("visible").toBool();
    }
    // Absent and hidden give the same answer, so this works for rows that are created on demand as
    // well as for rows that are only made invisible.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
};

// Accessible is an attached property, which a plain property() call on the item does not reach.
// QQmlProperty resolves the name through the item's own QML context. The item must not be null.
QString liveMenusDescription(QQuickItem* item) {
    return QQmlProperty(item, QStringLiteral("Accessible.description"), qmlContext(item))
        .read()
        .toString();
}

TEST(LiveMenusView, KeyboardOpensWalksAndClosesEachPopover) {
    LiveMenusRig rig;
    rig.load(1400);
    for (const char* menu : {"live.sources", "live.context", "live.translation"}) {
        SCOPED_TRACE(menu);
        QQuickItem* button = rig.item(menu);
        ASSERT_NE(button, nullptr);
        for (const Qt::Key opener : {Qt::Key_Space, Qt::Key_Return}) {
            // Focus is set again for each key, because the popover opened in the pass before may
            // have taken it.
            button->forceActiveFocus(Qt::TabFocusReason);
            rig.harness.key(opener);
            rig.settle();
            EXPECT_TRUE(rig.open(menu));
            // Must close the popover before the next key is tried, or that key would go to the
            // open popover and not to its button.
            rig.harness.key(Qt::Key_Escape);
            rig.settle();
            EXPECT_FALSE(rig.open(menu));
        }
    }
    // Tab walks the sources' rows; Space on a row switches its source.
    QQuickItem* sources = rig.item("live.sources");
    sources->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    rig.harness.key(Qt::Key_Tab);
    rig.settle();
    QQuickItem* mic = rig.item("live.source.Microphone");
    ASSERT_NE(mic, nullptr);
    // One Tab from the freshly opened popover lands on the first row, the microphone.
    EXPECT_TRUE(mic->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // Both sources were on, so switching the microphone off leaves the system audio alone.
    EXPECT_EQ(settingsOf(*rig.testing).captureSources(), Model::CaptureSources::systemAudioOnly());
    // A source row is a switch, not a command: the popover stays open for further changes.
    EXPECT_TRUE(rig.open("live.sources"));
}

TEST(LiveMenusView, SourceRowsKeepOneSourceOn) {
    LiveMenusRig rig;
    rig.load(1400);
    QQuickItem* sources = rig.item("live.sources");
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(liveMenusDescription(sources), "Mic + System");
    rig.harness.click(sources);
    rig.settle();
    QQuickItem* system = rig.item("live.source.System audio");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(liveMenusDescription(system), "On");
    // From both sources on, this leaves only the microphone, which makes the microphone the source
    // that must not go off next.
    rig.harness.click(system);
    rig.settle();
    EXPECT_EQ(settingsOf(*rig.testing).captureSources(), Model::CaptureSources::microphoneOnly());
    // Reads the same row item again after settling, so its description has to follow the model
    // while the popover is open.
    EXPECT_EQ(liveMenusDescription(system), "Off");
    EXPECT_EQ(liveMenusDescription(sources), "Mic only");
    // The refused case: the microphone is the last source, so the settings must be the same after
    // the click as before it.
    rig.harness.click(rig.item("live.source.Microphone"));
    rig.settle();
    EXPECT_EQ(settingsOf(*rig.testing).captureSources(), Model::CaptureSources::microphoneOnly());
}

TEST(LiveMenusView, TranslationRowsDriveTheModel) {
    LiveMenusRig rig;
    // Staged before load, so the menu opens on the download row and not on the full menu.
    Staging::set(translationOf(*rig.testing).translationEngine,
                 TranslationEngineState::needsDownload());
    int downloads = 0;
    hooksOf(*rig.testing).onDownloadTranslator = [&] { ++downloads; };
    rig.load(1400);
    rig.harness.click(rig.item("live.translation"));
    rig.settle();
    ASSERT_TRUE(rig.open("live.translation"));
    EXPECT_TRUE(rig.shows("live.translationDownload"));
    // While the model is not downloaded, the live translation switch must not be offered at all.
    EXPECT_FALSE(rig.shows("live.translation.toggle"));
    rig.harness.click(rig.item("live.translationDownload"));
    rig.settle();
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(rig.shows("live.translationDownloadCancel"));
    rig.harness.click(rig.item("live.translationDownloadCancel"));
    rig.settle();
    // The popover has stayed open through download and cancel, and its content has gone from one
    // row to the other and back.
    EXPECT_TRUE(rig.shows("live.translationDownload"));

    // The engine becomes ready while the popover is open. The full menu has to replace the
    // download row in place, as nothing clicks the button again before the next checks.
    Staging::set(translationOf(*rig.testing).translationEngine, TranslationEngineState::ready());
    // Off at the start, so that the change to side by side at the end can only come from
    // "Translate all lines".
    Staging::set(translationOf(*rig.testing).translationDisplayMode, TranslationDisplayMode::off);
    rig.settle();
    EXPECT_TRUE(rig.shows("live.translation.toggle"));
    rig.harness.click(rig.item("live.translation.toggle"));
    rig.settle();
    EXPECT_TRUE(translationOf(*rig.testing).autoTranslateTranscript.get());
    // "Off" here is the display mode. Live translation itself is on, and the two are set
    // independently.
    EXPECT_EQ(liveMenusDescription(rig.item("live.translation")),
              "Live translation on, Off, Translation ready");
    rig.harness.click(rig.item("live.translation.target.en"));
    rig.settle();
    EXPECT_EQ(translationOf(*rig.testing).translationDestination.get(),
              Model::TranslationDestination::english);
    // The switch and the target row leave the popover open; only the command clicked next closes
    // it.
    EXPECT_TRUE(rig.open("live.translation"));
    rig.harness.click(rig.item("live.translation.all"));
    rig.settle();
    EXPECT_FALSE(rig.open("live.translation"));
    EXPECT_EQ(translationOf(*rig.testing).translationDisplayMode.get(),
              TranslationDisplayMode::sideBySide);
}

TEST(LiveMenusPictures, EachMenuOpenLightAndDark) {
    // Declared at the top of the test so that the folder lasts until the last picture is written.
    // It is the target only when the variable is not set.
    platform::testing::TemporaryFolder folder{"orvo-live-menus"};
    const char* kept = std::getenv("ORVO_LIVE_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    // Makes missing parent folders too and accepts a folder that already exists, so a kept folder
    // can be used again.
    std::filesystem::create_directories(out);
    struct Shot {
        const char* name;
        const char* menu;
        TranslationEngineState engine;
        bool on;
    };
    // Five menu states, each taken at three widths in two colour schemes: 30 pictures in all. The
    // download states have their own shots because they replace the whole content of the
    // translation menu.
    const Shot shots[] = {
        {"sources", "live.sources", TranslationEngineState::ready(), false},
        {"context", "live.context", TranslationEngineState::ready(), false},
        {"translation", "live.translation", TranslationEngineState::ready(), true},
        {"download", "live.translation", TranslationEngineState::needsDownload(), false},
        {"downloading", "live.translation", TranslationEngineState::downloading({0.42, {}, {}}),
         true},
    };
    for (const Shot& shot : shots) {
        for (const int width : {1000, 1400, 1800}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << shot.name << " " << width << (dark ? " dark" : ""));
                DesignSystem::EnvironmentOverrides look;
                look.colorScheme =
                    dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
                look.staticMotion = true;
                // A new rig for each picture, so that no open popover, focus or staged state
                // carries over from the one before.
                LiveMenusRig rig(look);
                Staging::set(translationOf(*rig.testing).translationEngine, shot.engine);
                Staging::set(translationOf(*rig.testing).autoTranslateTranscript, shot.on);
                rig.testing.live->setAIEnabled(true);
                // Gives the context menu an item to show. It is added for the other menus too, so
                // the screen behind them is alike in all shots.
                ASSERT_EQ(contextOf(*rig.testing).addContextNote("Agenda", "Ship the beta"),
                          std::nullopt);
                rig.load(width);
                rig.harness.click(rig.item(shot.menu));
                rig.settle();
                EXPECT_TRUE(rig.open(shot.menu));
                const QImage image = rig.harness.grab();
                // Fatal, and it ends the whole test rather than this one picture, since there
                // would be nothing to save.
                ASSERT_FALSE(image.isNull());
                // The name holds all three loop values, so no picture overwrites another, for
                // example live-menu-sources-1000-light.png.
                const auto file =
                    out / (std::string("live-menu-") + shot.name + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                // save reports a failed write only by returning false, so without this check a
                // folder that can't be written to would go unnoticed.
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
