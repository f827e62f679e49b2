// The settings screen offscreen over the bridge and the kit's fakes, any
// QML warning failing the test: the layouts either side of 640 points, the
// tab lists of real and sample mode, the Back button, the view without a
// model, the keyboard through the tabs (with its ring, and the strip of
// chips scrolled to it), each tab opened at its top, the views under rows
// going quietly, the rows kept across a rebuild, the question before old
// audio is deleted, the unbuilt switches, the sound settings launcher, the
// refreshes per showing, and every tab drawn wide and narrow in light and
// dark (PNGs go to $ORVO_SURFACE_PNGS).

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ScriptedAccountService.h"
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Surfaces {
namespace {

using Model::ContractKit::AppModelTesting;

// Joins the QML source from raw pieces with three values let in: the width, whether the sign-in
// form starts open, and the bridge, which is null without a model. The height stays 720. The
// root's `view` alias is how the rig reaches the SettingsView. The scene names AppBridge, so the
// bridge has to be installed in the engine before this is loaded.
QByteArray settingsScene(double width, bool withModel, bool formOpen = false) {
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Surfaces
    Item {
        width: )") +
           QByteArray::number(width) + R"(; height: 720
        property alias view: view
        SettingsView {
            id: view
            anchors.fill: parent
            focus: true
            signInFormOpen: )" +
           (formOpen ? QByteArray("true") : QByteArray("false")) + R"(
            bridge: )" +
           (withModel ? QByteArray("AppBridge") : QByteArray("null")) + R"(
        }
    })";
}

// Records what would be started instead of starting it.
class RecordingLauncher : public App::ProgramLauncher {
  public:
    // Bare program names, as find() is asked for them, not paths.
    std::set<QString> installed;
    std::vector<QStringList> started;  // path, then the arguments

    // A program in the set is given a path under /usr/bin, so "pavucontrol" is found as
    // "/usr/bin/pavucontrol"; one that is not gives a null string, which stands for not installed.
    QString find(const QString& program) const override {
        return installed.count(program) ? "/usr/bin/" + program : QString();
    }
    // The path goes in front of the arguments, so one list holds the whole command and a test can
    // compare it at once. Success is reported each time: a program that is found but fails to
    // start is not played here.
    bool startDetached(const QString& path, const QStringList& arguments) override {
        started.push_back(QStringList{path} + arguments);
        return true;
    }
};

// An account whose sign-out and usage refresh each take a second of the
// executor's time, counted as they start and end.
class SlowSettingsAccount : public Model::ContractKit::ScriptedAccountService {
  public:
    using ScriptedAccountService::ScriptedAccountService;
    // Both coroutines dereference this, so it must be set before the account is first used;
    // slowAccountOptions does so right after making the account.
    OrvoRuntime::MainExecutor* executor = nullptr;
    int signOutsStarted = 0;
    int refreshesStarted = 0;
    int refreshesEnded = 0;

    // The count rises before the wait and the state changes after it. For that second the account
    // is still signed in with a sign-out under way, which is when a second press could start
    // another.
    QCoro::Task<void> signOut() override {
        ++signOutsStarted;
        co_await executor->sleep(1);
        setAccountState(Model::AccountState::signedOut());
    }
    // Started less ended is the number of refreshes still waiting, so a test can tell one that is
    // loading from one that was never asked for.
    QCoro::Task<void> refreshUsage() override {
        ++refreshesStarted;
        co_await executor->sleep(1);
        ++refreshesEnded;
    }
};

// Opens on the settings screen with a SlowSettingsAccount in place of the usual account. The tests
// that use these options cast testing.account down to that type, which holds only because this
// factory makes it.
AppModelTesting::Options slowAccountOptions() {
    AppModelTesting::Options options;
    options.screen.kind = Model::Screen::Kind::settings;
    options.makeAccount = [](OrvoRuntime::MainExecutor& executor) {
        auto account = std::make_shared<SlowSettingsAccount>(executor, "ana@example.com", "pw");
        // Only the address is kept, so the executor has to outlive whatever the account still has
        // waiting on it.
        account->executor = &executor;
        return account;
    };
    return options;
}

// With onSettings false the screen kind is left at its default, which the Back button test relies
// on being something other than settings.
AppModelTesting::Options settingsOptions(bool onSettings, bool sample = false) {
    AppModelTesting::Options options;
    if (onSettings) options.screen.kind = Model::Screen::Kind::settings;
    options.sampleStore = sample;
    return options;
}

// The members are in order of need: the bridge is built on the testing model, and the harness
// holds the QML that uses the bridge. They are destroyed the other way round, so the scene goes
// while the bridge and the model are still there. Moving a member changes that.
struct SettingsRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // The environment and the bridge go in before the scene is loaded, since the scene is built
    // against both. Without a model only the scene's `bridge` is null: testing.model still exists
    // and can be read. The constructor settles, so a test starts with the first showing's queued
    // work done.
    explicit SettingsRig(double width, AppModelTesting::Options options = settingsOptions(true),
                         bool withModel = true, bool dark = false, bool formOpen = false)
        : testing(options) {
        DesignSystem::EnvironmentOverrides env;
        env.colorScheme = dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
        // Still frames: no switch eases between the rebuilds.
        env.staticMotion = true;
        harness.setEnvironment(env);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(settingsScene(width, withModel, formOpen));
        settle();
    }
    // The first pass lets QML hand its work to the executor, runQueued runs it, and the second
    // pass lets the bindings take up what it changed. A coroutine asleep on the executor needs
    // executor.advance as well.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* view() const { return root->property("view").value<QQuickItem*>(); }
    // Read from the view at each call instead of kept, and null if the property holds no
    // SettingsViewModel.
    SettingsViewModel* viewModel() const {
        return view()->property("viewModel").value<SettingsViewModel*>();
    }
    // Visible items whose name starts so, walking the item tree.
    std::vector<QQuickItem*> named(const QString& prefix) const {
        // Walks with a stack of its own, so the last child is visited first and the result is not
        // in the order on screen; use it for counts or for checks on each item. A hidden item is
        // dropped with all beneath it. An item scrolled out of view still counts as visible, as
        // the chips of the narrow strip do.
        std::vector<QQuickItem*> out;
        std::vector<QQuickItem*> pending{harness.window()->contentItem()};
        while (!pending.empty()) {
            auto* item = pending.back();
            pending.pop_back();
            if (!item->isVisible()) continue;
            if (item->objectName().startsWith(prefix)) out.push_back(item);
            for (auto* child : item->childItems()) pending.push_back(child);
        }
        return out;
    }
    // The prefix search can also bring longer names, so the whole name is compared here. Null when
    // no visible item has it, which is how the tests check that something is not shown.
    QQuickItem* one(const QString& name) const {
        const auto items = named(name);
        for (auto* item : items)
            if (item->objectName() == name) return item;
        return nullptr;
    }
    // Resizes the scene's root and not the window; the view fills the root, so it is the view that
    // sees the new width.
    void setWidth(double width) {
        root->setProperty("width", width);
        settle();
    }
    // A window that height, active, its width kept.
    void setHeight(int height) {
        // The window is resized with the root so that the two agree. Nothing is settled here:
        // callers go on to paneFlick, which settles after it selects the tab.
        root->setProperty("height", height);
        harness.window()->resize(root->property("width").toInt(), height);
        harness.window()->requestActivate();
    }
    // Read from the view model and not from the items drawn, group after group in the pane's
    // order, so a row counts even when it is scrolled out of sight.
    std::vector<std::string> rowLabels() const {
        std::vector<std::string> labels;
        for (const auto& group : viewModel()->groups()->groups())
            for (const auto& row : group.rows) labels.push_back(row.label);
        return labels;
    }
    bool hasRow(const std::string& label) const {
        const auto labels = rowLabels();
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }
    // The place of the first row with that label in the pane.
    std::pair<int, int> placeOf(const std::string& label) const {
        // The pair is group then row, both from 0, as press() takes them: the third row of the
        // second group is {1, 2}. A label that is not there gives {-1, -1}. Look the place up just
        // before using it, since a rebuild may move the row.
        const auto groups = viewModel()->groups()->groups();
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t r = 0; r < groups[g].rows.size(); ++r)
                if (groups[g].rows[r].label == label) return {int(g), int(r)};
        return {-1, -1};
    }
};

void keepPicture(const QImage& image, const std::string& name) {
    // Without the variable nothing is written. The folder must exist already, because QImage::save
    // makes none, and a failed save does not fail the test. "settings-ai-wide-light" becomes
    // settings-ai-wide-light.png in that folder.
    if (const char* folder = std::getenv("ORVO_SURFACE_PNGS"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(SettingsScreen, WidthPicksTheLayoutAndKeepsTheTab) {
    // Just under the limit: 639.9 is still narrow, while 640 itself, set below, is already wide.
    SettingsRig rig(639.9);
    EXPECT_FALSE(rig.named("settings.pane.").empty());
    EXPECT_EQ(rig.named("settings.title").size(), 1u);
    EXPECT_TRUE(rig.view()->property("narrow").toBool());
    rig.viewModel()->selectTab("storage");
    rig.settle();
    rig.setWidth(640);
    EXPECT_FALSE(rig.view()->property("narrow").toBool());
    EXPECT_EQ(rig.named("settings.title").size(), 1u);
    EXPECT_EQ(rig.viewModel()->tab(), "storage");
    // On the settings screen a choice made in the view model is written through to the model, so
    // both have to hold the tab after the layout changes.
    EXPECT_EQ(navigationOf(*rig.testing.model).settingsTab.get(), Model::SettingsTab::storage);
    rig.setWidth(500);
    EXPECT_EQ(rig.viewModel()->tab(), "storage");
}

TEST(SettingsScreen, RealModeListsTwelveTabsAndSampleModeFourteen) {
    struct Case {
        const char* name;
        bool sample;
        bool withModel;
        std::size_t tabs;
    };
    // A view without a model counts as design mode, so it lists all fourteen tabs although its
    // sample flag is false.
    for (const auto& c : {Case{"real", false, true, 12}, Case{"sample", true, true, 14},
                          Case{"no model", false, false, 14}}) {
        SCOPED_TRACE(c.name);
        SettingsRig rig(900, settingsOptions(true, c.sample), c.withModel);
        EXPECT_EQ(rig.named("settings.pane.").size(), c.tabs);
        // The design mode flag and the length of the list have to agree: 14 tabs with it, 12
        // without.
        EXPECT_EQ(rig.viewModel()->designMode(), c.tabs == 14);
        // Each row draws its own tab's title, badge and tint.
        for (const auto tab : c.tabs == 14 ? SettingsTabs::all() : SettingsTabs::listed()) {
            const auto raw = QString::fromStdString(std::string(Model::rawValue(tab)));
            SCOPED_TRACE(raw.toStdString());
            QQuickItem* row = rig.one("settings.pane." + raw);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->property("title").toString().toStdString(), SettingsTabs::title(tab));
            EXPECT_EQ(row->property("badgeIcon").toString().toStdString(),
                      std::string(Model::rawValue(SettingsTabs::icon(tab))));
            const auto tint = SettingsTabs::tint(tab);
            EXPECT_EQ(row->property("tint").value<QColor>(),
                      QColor(tint.red, tint.green, tint.blue));
        }
    }
}

TEST(SettingsScreen, AnUnlistedTabFromOutsideFillsThePaneWithNothingSelected) {
    SettingsRig rig(900);
    // Set on the model, as another part of the app would do it. Integrations is not among the tabs
    // listed in real mode, so the pane has to follow the model while no row of the list stands for
    // it.
    Staging::set(navigationOf(*rig.testing.model).settingsTab, Model::SettingsTab::integrations);
    rig.settle();
    EXPECT_TRUE(rig.hasRow("No integrations yet"));
    for (auto* tab : rig.named("settings.pane.")) {
        EXPECT_FALSE(tab->property("selected").toBool()) << tab->objectName().toStdString();
    }
}

TEST(SettingsScreen, BackOnlyWithAModelOnTheSettingsScreen) {
    {
        SettingsRig rig(900);
        auto* back = rig.one("settings.back");
        ASSERT_TRUE(back);
        // Moved off the first tab, so that Back is seen to leave the screen itself and not to
        // return to the tab before.
        Staging::set(navigationOf(*rig.testing.model).settingsTab, Model::SettingsTab::about);
        rig.harness.click(back);
        rig.settle();
        EXPECT_NE(navigationOf(*rig.testing.model).screen.get().kind,
                  Model::Screen::Kind::settings);
    }
    {
        // Elsewhere the model's tab is not the view's.
        SettingsRig rig(900, settingsOptions(false));
        EXPECT_FALSE(rig.one("settings.back"));
        rig.viewModel()->selectTab("privacy");
        rig.settle();
        EXPECT_EQ(rig.viewModel()->tab(), "privacy");
        // While the app is on another screen the view keeps a tab of its own: it went to privacy
        // and the model's stayed at general.
        EXPECT_EQ(navigationOf(*rig.testing.model).settingsTab.get(), Model::SettingsTab::general);
    }
    SettingsRig bare(900, settingsOptions(true), false);
    EXPECT_FALSE(bare.one("settings.back"));
}

TEST(SettingsScreen, WithoutAModelTheDemoAccountAndTheDevBuild) {
    SettingsRig rig(900, settingsOptions(true), false);
    rig.viewModel()->selectTab("ai");
    rig.settle();
    EXPECT_TRUE(rig.hasRow("Signed in as Zofia Marsk")) << rig.rowLabels().front();
    rig.viewModel()->selectTab("updates");
    rig.settle();
    const auto groups = rig.viewModel()->groups()->groups();
    // Null if the first row holds another kind of control, so the check after it has to come
    // before the text is read. The line itself needs at least one group with one row.
    const auto* version = std::get_if<SettingsControls::Value>(&groups.front().rows[0].control);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text, "0.1.0 (1)");
}

// The arrows only move the focus; Return or Space then opens the tab. Starting on general, one
// arrow and Return open audio, and one more arrow and Space open transcription. Wide, the tabs are
// a column walked with Down; narrow, a strip walked with Right.
TEST(SettingsScreen, TabsByKeyboardInBothLayouts) {
    for (const double width : {900.0, 500.0}) {
        SCOPED_TRACE(width);
        SettingsRig rig(width);
        auto* first = rig.one("settings.pane.general");
        ASSERT_TRUE(first);
        first->forceActiveFocus();
        rig.settle();
        rig.harness.key(width < 640 ? Qt::Key_Right : Qt::Key_Down);
        rig.harness.key(Qt::Key_Return);
        rig.settle();
        EXPECT_EQ(rig.viewModel()->tab(), "audio");
        rig.harness.key(width < 640 ? Qt::Key_Right : Qt::Key_Down);
        rig.harness.key(Qt::Key_Space);
        rig.settle();
        EXPECT_EQ(rig.viewModel()->tab(), "transcription");
    }
}

// Views under a row read the row's controls until they go. The rows of a
// tab left are deleted later, by the event loop, their controls before the
// views under them; the harness runs no loop, so the test deletes them.
TEST(SettingsScreen, TheViewsUnderTheRowsOfATabLeftGoQuietly) {
    for (const bool sample : {false, true}) {
        SettingsRig rig(900, settingsOptions(true, sample));
        // A note, so that the notes list has a row to lose.
        Model::KnowledgeNote note;
        note.id = "n1";
        note.question = "What is a TTS?";
        note.answer = "Text to speech.";
        // Saved before any tab is opened, so that the list already has its row when it is first
        // drawn.
        rig.testing.store->saveKnowledge(note, "typed");
        for (const auto tab : sample ? SettingsTabs::all() : SettingsTabs::listed()) {
            const std::string raw(Model::rawValue(tab));
            SCOPED_TRACE(raw + (sample ? " (sample)" : ""));
            rig.viewModel()->selectTab(QString::fromStdString(raw));
            rig.settle();
            // The tab has to change for its rows to be dropped, so about itself is left for
            // general and the others are left for about.
            rig.viewModel()->selectTab(raw == "about" ? "general" : "about");
            rig.settle();
            // Runs the deletions that deleteLater has queued, for every object at once. It comes
            // after the settle, when the old rows have been given up, and the settle after it lets
            // any binding that still reads a deleted control give its warning, which fails the
            // test.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            rig.settle();
        }
    }
}

// The items of the QML type named so under `item`, shown or not.
std::vector<QQuickItem*> settingsItemsOfType(QQuickItem* item, const char* type) {
    // The class name of a type written in QML carries a suffix the engine adds, such as
    // FocusRing_QMLTYPE_12, hence the match on its beginning. A longer type name with the same
    // beginning would match too. `item` itself is looked at, and hidden items are not skipped,
    // unlike in SettingsRig::named.
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> pending{item};
    while (!pending.empty()) {
        QQuickItem* next = pending.back();
        pending.pop_back();
        if (QString::fromLatin1(next->metaObject()->className()).startsWith(type))
            found.push_back(next);
        for (QQuickItem* child : next->childItems()) pending.push_back(child);
    }
    return found;
}

// The items of the QML type named so under the view, shown or not.
int settingsItemsOfType(const SettingsRig& rig, const char* type) {
    return int(settingsItemsOfType(rig.view(), type).size());
}

// The tab row or chip the keyboard is on, and whether it shows the ring.
std::string focusedTab(const SettingsRig& rig) {
    // Any focused item's name comes back, not only a tab's, and an empty string when nothing has
    // the focus.
    QQuickItem* item = rig.harness.window()->activeFocusItem();
    return item ? item->objectName().toStdString() : std::string();
}
bool ringsTheFocusedTab(const SettingsRig& rig) {
    // True only for exactly one ring under the focused item, and that one visible. The ring is
    // looked for by its type, so this serves for the rows of the key lists as well as for the
    // tabs.
    QQuickItem* item = rig.harness.window()->activeFocusItem();
    const auto rings = item ? settingsItemsOfType(item, "FocusRing") : std::vector<QQuickItem*>{};
    return rings.size() == 1 && rings.front()->isVisible();
}

// Tab walks the tabs without choosing one; the arrows then go on from the
// tab the keyboard is on, which shows the ring, and Return opens that one.
TEST(SettingsScreen, ArrowsGoOnFromTheTabTheKeyboardIsOnAndRingIt) {
    struct Case {
        double width;
        Qt::Key next;
        Qt::Key previous;
    };
    // 900 and 700 are both wide, so they share the vertical arrows; 500 is narrow and takes the
    // horizontal ones.
    for (const auto& c : {Case{900, Qt::Key_Down, Qt::Key_Up}, Case{700, Qt::Key_Down, Qt::Key_Up},
                          Case{500, Qt::Key_Right, Qt::Key_Left}}) {
        SCOPED_TRACE(c.width);
        SettingsRig rig(c.width);
        rig.harness.click(rig.one("settings.pane.general"));
        rig.settle();
        // From general three Tabs pass audio and transcription and stop on translation. Nothing is
        // opened by that, so the view model is still on general.
        for (int i = 0; i < 3; ++i) rig.harness.key(Qt::Key_Tab);
        rig.settle();
        ASSERT_EQ(focusedTab(rig), "settings.pane.translation");
        EXPECT_EQ(rig.viewModel()->tab(), "general");
        // Counted from translation, the next tab is ai; counted from general, the open one, it
        // would be audio. The two steps back then pass translation and end on transcription.
        rig.harness.key(c.next);
        rig.settle();
        EXPECT_EQ(focusedTab(rig), "settings.pane.ai");
        EXPECT_TRUE(ringsTheFocusedTab(rig));
        rig.harness.key(c.previous);
        rig.harness.key(c.previous);
        rig.settle();
        EXPECT_EQ(focusedTab(rig), "settings.pane.transcription");
        EXPECT_TRUE(ringsTheFocusedTab(rig));
        rig.harness.key(Qt::Key_Return);
        rig.settle();
        EXPECT_EQ(rig.viewModel()->tab(), "transcription");
    }
}

// In the narrow header the strip of chips scrolls to the chip the keyboard
// reaches, whole and with its ring, up to the last one.
TEST(SettingsScreen, TheStripScrollsToTheChipTheKeyboardIsOn) {
    SettingsRig rig(500);
    rig.harness.click(rig.one("settings.pane.general"));
    rig.settle();
    bool pastTheEdge = false;
    for (const auto tab : SettingsTabs::listed()) {
        const auto raw = QString::fromStdString(std::string(Model::rawValue(tab)));
        // The click has already put the keyboard on general, so that one takes no Tab; each of the
        // other listed tabs takes exactly one.
        if (raw == "general") continue;
        SCOPED_TRACE(raw.toStdString());
        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        ASSERT_EQ(focusedTab(rig), "settings.pane." + raw.toStdString());
        QQuickItem* chip = rig.harness.window()->activeFocusItem();
        // The chip, in the strip's content, in the strip.
        QQuickItem* strip = chip->parentItem()->parentItem();
        ASSERT_TRUE(ringsTheFocusedTab(rig));
        // The ring, drawn around the chip, is in view too.
        QQuickItem* ring = settingsItemsOfType(chip, "FocusRing").front();
        // The ring's drawn parts reach outside the chip, so their bounds are measured and not the
        // chip's. Mapped to the strip they include how far it has scrolled, so 0 and the strip's
        // width are the edges of what can be seen.
        const QRectF box = ring->mapRectToItem(strip, ring->childrenRect());
        // Wider than the chip, so the two checks below are about the ring and would not pass for a
        // chip that merely touches the edge with its ring cut off.
        EXPECT_GT(box.width(), chip->width());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), strip->width());
        // The chip's x is its place in the content, which scrolling does not change. One beyond
        // the strip's width can only have come into view by scrolling; if there were none, the
        // checks above would prove nothing about it.
        pastTheEdge = pastTheEdge || chip->x() > strip->width();
    }
    EXPECT_TRUE(pastTheEdge) << "the last chips start beyond the header's width";
}

// The tab, shown: the flickable its pane's one scroll view scrolls with;
// null when there is not exactly one pane with one.
QQuickItem* paneFlick(SettingsRig& rig, const QString& tab) {
    // Selecting the tab and settling come first, so that the counts are of the new tab's pane.
    // Each count is checked before front() is called, and callers assert on the null.
    rig.viewModel()->selectTab(tab);
    rig.settle();
    const auto panes = settingsItemsOfType(rig.view(), "SettingsPane");
    if (panes.size() != 1u) return nullptr;
    const auto scrollers = settingsItemsOfType(panes.front(), "ScrollView");
    return scrollers.size() == 1u ? scrollers.front()->property("contentItem").value<QQuickItem*>()
                                  : nullptr;
}

QQuickItem* transcriptionPaneFlick(SettingsRig& rig) {
    return paneFlick(rig, "transcription");
}

// Each tab opens at its top, wherever the one before was scrolled to.
TEST(SettingsScreen, EachTabOpensAtItsTop) {
    for (const double width : {900.0, 500.0}) {
        SCOPED_TRACE(width);
        SettingsRig rig(width);
        QQuickItem* flick = transcriptionPaneFlick(rig);
        ASSERT_TRUE(flick);
        // The furthest the pane can scroll: with content 1000 high in a pane of 600 it is 400.
        const double bottom = flick->property("contentHeight").toDouble() - flick->height();
        ASSERT_GT(bottom, 0) << "the tab is taller than the pane";
        flick->setProperty("contentY", bottom);
        rig.settle();
        // The same flickable is read for each tab, since the pane keeps its scroll view and only
        // its rows change; what is scrolled for one tab would otherwise stay for the next.
        for (const char* tab : {"ai", "about"}) {
            SCOPED_TRACE(tab);
            rig.viewModel()->selectTab(tab);
            rig.settle();
            // Compared with originY and not with 0, because the top of a flickable's content need
            // not be at 0.
            EXPECT_EQ(flick->property("contentY").toDouble(),
                      flick->property("originY").toDouble());
            // Off the top again, so that the next tab in the loop has something to put back.
            flick->setProperty("contentY", 40);
        }
    }
}

// From a control of the pane, the page keys it leaves scroll the pane:
// Page Down and Page Up by its height less a line, End and Home to either
// end, never past them.
TEST(SettingsScreen, ThePageKeysScrollThePaneFromItsControls) {
    for (const double width : {900.0, 500.0}) {
        SCOPED_TRACE(width);
        SettingsRig rig(width);
        // Short, so that the tab is more than a page high.
        rig.setHeight(420);
        QQuickItem* flick = transcriptionPaneFlick(rig);
        ASSERT_TRUE(flick);
        // Read anew at each call, while the top, the bottom and the page below are measured once
        // and hold as long as the size and the tab do not change.
        const auto at = [&] { return flick->property("contentY").toDouble(); };
        const double top = flick->property("originY").toDouble();
        const double bottom = top + flick->property("contentHeight").toDouble() - flick->height();
        // The 40 is the line that stays in view from one page to the next: a pane 360 high moves
        // by 320.
        const double page = flick->height() - 40;
        // With less than a page to scroll, the first Page Down would stop at the end and the exact
        // step could not be seen.
        ASSERT_GT(bottom - top, page) << "the tab is more than a page high";
        // The pane's first control takes the keys.
        QQuickItem* control = flick->nextItemInFocusChain(true);
        ASSERT_TRUE(control && flick->isAncestorOf(control));
        control->forceActiveFocus(Qt::TabFocusReason);
        rig.settle();
        // Giving the first control the focus must not scroll the pane, or the distances below
        // would be counted from the wrong place.
        ASSERT_NEAR(at(), top, 0.5);

        rig.harness.key(Qt::Key_PageDown);
        EXPECT_NEAR(at(), top + page, 0.5);
        rig.harness.key(Qt::Key_End);
        EXPECT_NEAR(at(), bottom, 0.5);
        rig.harness.key(Qt::Key_PageDown);
        EXPECT_NEAR(at(), bottom, 0.5) << "no further than the end";
        rig.harness.key(Qt::Key_PageUp);
        // The Page Down at the end must have left no overshoot behind: one Page Up comes to
        // exactly a page above the bottom.
        EXPECT_NEAR(at(), bottom - page, 0.5);
        rig.harness.key(Qt::Key_Home);
        EXPECT_NEAR(at(), top, 0.5);
        rig.harness.key(Qt::Key_PageUp);
        EXPECT_NEAR(at(), top, 0.5) << "no further than the top";
    }
}

// The Shortcuts tab's lists of keys are one Tab stop each. On the list the
// arrows move the focus from row to row, each ringed, read as its action
// and its keys and brought into view; past either end they move nothing.
// Tab leaves the list and Shift+Tab comes back to the row it left.
TEST(SettingsScreen, EachListOfKeysIsOneStopThatTheArrowsWalk) {
    for (const double width : {900.0, 500.0}) {
        SCOPED_TRACE(width);
        SettingsRig rig(width);
        // Short, so that the list is more than the pane's height.
        rig.setHeight(420);
        QQuickItem* flick = paneFlick(rig, "shortcuts");
        ASSERT_TRUE(flick);
        QQuickWindow* window = rig.harness.window();
        const auto focused = [&] { return window->activeFocusItem(); };
        const auto name = [&] { return Testing::accessibleName(focused()).toStdString(); };
        // A row is told by its role for a screen reader, not by its type, so the test also fails
        // if the rows stop being list items. Null, and an item with no accessible interface, count
        // as no row.
        const auto isRow = [&](QQuickItem* item) {
            QAccessibleInterface* access =
                item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            return access && access->role() == QAccessible::ListItem;
        };
        // Copies of the groups, so the labels can be compared while the view model goes on
        // working. `keys` refers into this vector, which must not change after that.
        std::vector<SettingsRowGroup> lists;
        for (const auto& group : rig.viewModel()->groups()->groups())
            if (group.keyList) lists.push_back(group);
        ASSERT_FALSE(lists.empty());
        const SettingsRowGroup& keys = lists.back();
        // Settles which list is walked below: the last one, from starting a recording to opening
        // the settings.
        ASSERT_EQ(keys.rows.front().label, "Start / stop recording");
        ASSERT_EQ(keys.rows.back().label, "Settings");

        // Every stop of the pane, from its first: a list's first row only.
        QQuickItem* first = flick->nextItemInFocusChain(true);
        ASSERT_TRUE(first && flick->isAncestorOf(first));
        first->forceActiveFocus(Qt::TabFocusReason);
        rig.settle();
        std::vector<std::string> rowStops;
        // Ends when the focus leaves the pane. The limit of 40 keeps a focus that goes round
        // inside the pane from looping without end.
        for (int stop = 0; stop < 40 && focused() && flick->isAncestorOf(focused()); ++stop) {
            if (isRow(focused())) rowStops.push_back(name());
            rig.harness.key(Qt::Key_Tab);
            rig.settle();
        }
        // As many row stops as lists, so each list takes one Tab stop however many rows it has.
        ASSERT_EQ(rowStops.size(), lists.size());
        const std::string firstKeys =
            "Start / stop recording, " +
            App::OrvoCommands::keyText(App::CommandID::toggleRecording).toStdString();
        EXPECT_EQ(rowStops.back(), firstKeys);

        // Back to the list of keys, on its first row, ringed, the pane at
        // its top.
        while (!(isRow(focused()) && name() == firstKeys)) {
            rig.harness.key(Qt::Key_Tab, Qt::ShiftModifier);
            rig.settle();
            ASSERT_TRUE(flick->isAncestorOf(focused()));
        }
        EXPECT_TRUE(ringsTheFocusedTab(rig));
        EXPECT_NEAR(flick->property("contentY").toDouble(), flick->property("originY").toDouble(),
                    0.5);
        rig.harness.key(Qt::Key_Up);
        rig.settle();
        EXPECT_EQ(name(), firstKeys) << "nothing above the first row";

        // Kept after the loop: the last row's item itself is compared below, to tell staying on it
        // from moving to another with the same name.
        QQuickItem* listRow = nullptr;
        for (std::size_t at = 1; at < keys.rows.size(); ++at) {
            rig.harness.key(Qt::Key_Down);
            rig.settle();
            SCOPED_TRACE(keys.rows[at].label);
            listRow = focused();
            ASSERT_TRUE(isRow(listRow));
            // rfind with position 0 asks whether the name begins with the label and a comma,
            // whatever keys follow.
            EXPECT_EQ(name().rfind(keys.rows[at].label + ", ", 0), 0u) << name();
            EXPECT_TRUE(ringsTheFocusedTab(rig));
            // The row's top edge as seen in the pane, scrolling included, with half a point
            // allowed for rounding. In a pane 360 high, a row 40 high may start at 320 at the
            // most.
            const double top = listRow->mapToItem(flick, QPointF(0, 0)).y();
            EXPECT_GE(top, -0.5);
            EXPECT_LE(top + listRow->height(), flick->height() + 0.5);
        }
        const std::string last =
            "Settings, " + App::OrvoCommands::keyText(App::CommandID::settings).toStdString();
        EXPECT_EQ(name(), last);
        // The last row was reached by scrolling, so the checks in the loop were not met merely
        // because the whole list fitted.
        EXPECT_GT(flick->property("contentY").toDouble(), flick->property("originY").toDouble());
        rig.harness.key(Qt::Key_Down);
        rig.settle();
        EXPECT_EQ(focused(), listRow) << "nothing below the last row";

        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        EXPECT_NE(focused(), listRow);
        // After Tab the focus may be outside the pane or on another control in it, but not on a
        // further row of the list.
        EXPECT_FALSE(isRow(focused()) && flick->isAncestorOf(focused()));
        rig.harness.key(Qt::Key_Tab, Qt::ShiftModifier);
        rig.settle();
        // The list comes back to the row it was left on, here its last, and not to its first as
        // when it was entered for the first time.
        EXPECT_EQ(focused(), listRow);
        EXPECT_TRUE(ringsTheFocusedTab(rig));
    }
}

TEST(SettingsScreen, ARowMakesOnlyTheViewItShowsUnderItsLine) {
    // Each row made every one of them hidden, which made Settings slow to
    // open.
    SettingsRig rig(900);
    rig.viewModel()->selectTab("general");
    rig.settle();
    // Hidden items are counted too, so 0 means the view was never made and not merely that it is
    // not shown.
    for (const char* type : {"SettingsTokenMeter", "RealStorageStack", "SettingsFilesControl",
                             "SettingsUsageChart", "SettingsStorageBar", "KnowledgeNotesList",
                             "AllowedLanguagesPicker", "TranslationLanguagePicker"})
        EXPECT_EQ(settingsItemsOfType(rig, type), 0) << type;

    rig.viewModel()->selectTab("storage");
    rig.settle();
    EXPECT_EQ(settingsItemsOfType(rig, "RealStorageStack"), 1);
    EXPECT_EQ(settingsItemsOfType(rig, "KnowledgeNotesList"), 0);
}

TEST(SettingsScreen, RowsUpdateInPlaceAndTheFormSurvivesARebuild) {
    SettingsRig rig(900);
    // Signed out before the tab is opened, so that the account row offers signing in.
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    rig.viewModel()->selectTab("ai");
    rig.settle();
    auto* groups = rig.viewModel()->groups();
    // Checks the model at every signal it sends and aborts the test program on the first one that
    // breaks the rules, such as rows inserted without being announced.
    QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Started after the tab is open, so only resets from here on count. A reset would make the
    // view build its rows again, and what was typed in the form would go with them.
    QSignalSpy resets(groups, &QAbstractItemModel::modelReset);
    auto* accountButton = rig.one("settings.ai.account");
    ASSERT_TRUE(accountButton);
    // The account row's status button opens the form.
    const auto [g, r] = rig.placeOf("Orvo account");
    rig.viewModel()->press(g, r);
    rig.settle();
    ASSERT_TRUE(rig.viewModel()->showSignInForm());
    auto* username = rig.one("signIn.settings.username");
    ASSERT_TRUE(username) << "no sign-in field";
    username->forceActiveFocus();
    rig.harness.type("ana@example.com");
    rig.settle();
    // A setting that has nothing to do with the form, changed only to have the rows rebuilt while
    // it is being filled in.
    Staging::set(layoutOf(*rig.testing.model).uiScale, 1.2);
    rig.settle();
    // Looked up again, because the pointer from before the rebuild is good only if the item
    // survived it.
    username = rig.one("signIn.settings.username");
    ASSERT_TRUE(username);
    EXPECT_EQ(username->property("text").toString(), "ana@example.com");
    EXPECT_EQ(resets.count(), 0);

    // Signing in closes the form; signing out later leaves it closed.
    rig.testing.account->setAccountState(Model::AccountState::signedIn("Ana", std::nullopt));
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->showSignInForm());
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->showSignInForm());
}

TEST(SettingsScreen, TheFormOpensWithTheViewAndClosesOnSignIn) {
    auto options = settingsOptions(true);
    // The arguments after the options are the model, light colours and the form open. The form is
    // asked for while the scene loads, before the account is signed out and the ai tab chosen, and
    // has to be there when that tab is drawn.
    SettingsRig rig(900, options, true, false, true);
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    rig.viewModel()->selectTab("ai");
    rig.settle();
    EXPECT_TRUE(rig.viewModel()->showSignInForm());
    EXPECT_TRUE(rig.one("signIn.settings.username"));
    rig.testing.account->setAccountState(Model::AccountState::signedIn("Ana", std::nullopt));
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->showSignInForm());
    EXPECT_FALSE(rig.one("signIn.settings.username"));
}

TEST(SettingsScreen, CleanUpAsksFirst) {
    SettingsRig rig(900);
    int cleanUps = 0;
    // Stands in for the deletion, so the count tells exactly when it would have run: not at the
    // click and not after Escape, but once after the answer.
    hooksOf(*rig.testing.model).cleanUpAudio = [&](std::int64_t) {
        ++cleanUps;
        return Model::AudioCleanUp{};
    };
    rig.viewModel()->selectTab("storage");
    rig.settle();
    auto* button = rig.one("settings.storage.cleanUpAudio");
    ASSERT_TRUE(button);
    rig.harness.click(button);
    rig.settle();
    EXPECT_TRUE(rig.viewModel()->confirmCleanUpAudio());
    EXPECT_EQ(cleanUps, 0);
    EXPECT_EQ(rig.viewModel()->cleanUpAudioQuestion(), "Delete audio older than 30 days?");
    keepPicture(rig.harness.grab(), "settings-clean-up-question");
    rig.harness.key(Qt::Key_Escape);
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->confirmCleanUpAudio());
    EXPECT_EQ(cleanUps, 0);

    rig.harness.click(button);
    rig.settle();
    // The answer is given to the view model and not through the question's own button, so this
    // covers what agreeing does and not the button that leads here.
    rig.viewModel()->confirmCleanUp();
    rig.settle();
    EXPECT_EQ(cleanUps, 1);
    EXPECT_FALSE(rig.viewModel()->confirmCleanUpAudio());
}

TEST(SettingsScreen, TheCleanUpQuestionIsReadAsAnAlertWithWhatIsKept) {
    SettingsRig rig(900);
    hooksOf(*rig.testing.model).cleanUpAudio = [](std::int64_t) { return Model::AudioCleanUp{}; };
    rig.viewModel()->selectTab("storage");
    rig.settle();
    QQuickItem* button = rig.one("settings.storage.cleanUpAudio");
    ASSERT_NE(button, nullptr);
    rig.harness.click(button);
    rig.settle();
    ASSERT_TRUE(rig.viewModel()->confirmCleanUpAudio());
    std::vector<QAccessibleInterface*> alerts;
    for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
        if (!at->state().invisible &&
            (at->role() == QAccessible::Dialog || at->role() == QAccessible::AlertMessage))
            alerts.push_back(at);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alerts[0]->text(QAccessible::Name), "Delete audio older than 30 days?");
    EXPECT_EQ(alerts[0]->text(QAccessible::Description),
              "Transcripts, summaries and action items are kept.");
}

TEST(SettingsScreen, AListenerHearsEachRowsTitleWithItsButtonsAndItsExplanation) {
    for (const char* tab : {"storage", "transcription", "privacy"}) {
        SCOPED_TRACE(tab);
        SettingsRig rig(900);
        rig.viewModel()->selectTab(tab);
        rig.settle();
        std::vector<std::pair<QAccessible::Role, QString>> read;
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
            if (!at->state().invisible) read.emplace_back(at->role(), at->text(QAccessible::Name));
        int explained = 0;
        // Only rows on show with an explanation are checked, and each explanation has to be read
        // as a text of its own, with just the words the row holds.
        for (QQuickItem* row : rig.harness.itemsOfType("SettingsRowView")) {
            if (!row->isVisible()) continue;
            const QString sub = row->property("sub").toString();
            if (sub.isEmpty()) continue;
            ++explained;
            EXPECT_NE(std::find(read.begin(), read.end(), std::pair{QAccessible::StaticText, sub}),
                      read.end())
                << sub.toStdString();
        }
        // Without this a tab whose rows had no explanations would pass with nothing checked.
        EXPECT_GT(explained, 0);
        // No button is heard as its word alone.
        for (const auto& [role, name] : read)
            EXPECT_FALSE(role == QAccessible::Button &&
                         (name == QString::fromUtf8("Delete…") || name == "Download" ||
                          name == QString::fromUtf8("Clean up…")))
                << name.toStdString();
    }
}

TEST(SettingsScreen, UnbuiltSwitchesCannotBeSwitched) {
    // Sample mode, where the integrations tab used further down is among those listed.
    SettingsRig rig(900, settingsOptions(true, true));
    rig.viewModel()->selectTab("privacy");
    rig.settle();
    auto* fingerprint = rig.one("settings.toggle.touchId");
    ASSERT_TRUE(fingerprint);
    EXPECT_FALSE(fingerprint->isEnabled());
    // Three ways in are tried before the one check: the click, Space after forcing the focus, and
    // the view model called directly. The last shows that the refusal is in the view model too and
    // does not rest on the disabled control alone.
    rig.harness.click(fingerprint);
    fingerprint->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.viewModel()->setToggle("touchId", true);
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->toggles().value("touchId").toBool());
    rig.viewModel()->selectTab("integrations");
    rig.settle();
    rig.viewModel()->setToggle("mcp", true);
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->toggles().value("mcp").toBool());
}

TEST(SettingsScreen, SwitchesWriteTheModel) {
    SettingsRig rig(900);
    rig.viewModel()->selectTab("privacy");
    rig.settle();
    auto* share = rig.one("settings.toggle.shareDiagnostics");
    ASSERT_TRUE(share);
    // Sharing starts switched on, so the click below turns it off and Space turns it on again;
    // started the other way, both checks would be reversed.
    ASSERT_TRUE(analyticsOf(*rig.testing.model).shareDiagnostics.get());
    rig.harness.click(share);
    rig.settle();
    EXPECT_FALSE(analyticsOf(*rig.testing.model).shareDiagnostics.get());
    EXPECT_FALSE(share->property("isOn").toBool());
    // From the keyboard too.
    share->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    EXPECT_TRUE(analyticsOf(*rig.testing.model).shareDiagnostics.get());
    // AI on for new meetings asks for consent first, and until it is given
    // the control still shows AI off.
    QQuickItem* startIn = rig.one("settings.startIn");
    ASSERT_TRUE(startIn);
    ASSERT_EQ(startIn->property("selection").toInt(), 0);
    // Called by name because the function belongs to the QML item; its untyped parameter is passed
    // as a QVariant. Choice 1 is AI on and 0 is AI off.
    QMetaObject::invokeMethod(startIn, "pick", Q_ARG(QVariant, 1));
    rig.settle();
    EXPECT_FALSE(Model::newMeetingsAIOnOf(*rig.testing.model));
    EXPECT_TRUE(aiAccessOf(*rig.testing.model).aiAccessRequest.get());
    // The selection follows the model and not the pick, so it stays at 0 while the consent is
    // still being asked for.
    EXPECT_EQ(startIn->property("selection").toInt(), 0);
}

TEST(SettingsScreen, ResetAnalyticsRunsTheHookThenSaysSo) {
    SettingsRig rig(900);
    int resets = 0;
    // Replaces the hook with a counter, so that one click can be seen to run it exactly once.
    hooksOf(*rig.testing.model).onResetAnalyticsID = [&] { ++resets; };
    rig.viewModel()->selectTab("privacy");
    rig.settle();
    auto* button = rig.one("settings.privacy.resetAnalyticsID");
    ASSERT_TRUE(button);
    rig.harness.click(button);
    rig.settle();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "New analytics ID · unsent events deleted");
}

TEST(SettingsScreen, RefreshesTheDeviceOncePerShowing) {
    SettingsRig rig(900);
    // Taken after the rig's first showing, so that the count below covers only the second. Hiding
    // must add nothing, and setting visible on a view already visible changes nothing and must add
    // nothing either.
    const auto before = rig.testing.device->refreshCount;
    rig.view()->setVisible(false);
    rig.settle();
    rig.view()->setVisible(true);
    rig.settle();
    rig.view()->setVisible(true);
    rig.settle();
    EXPECT_EQ(rig.testing.device->refreshCount, before + 1);
}

TEST(SettingsScreen, SignOutRunsOncePerPressAndTheUsageIsAwaitedOnce) {
    SettingsRig rig(900, slowAccountOptions());
    auto& account = static_cast<SlowSettingsAccount&>(*rig.testing.account);
    // Opening the screen has started the one refresh already, and it is still asleep on the
    // executor.
    EXPECT_EQ(account.refreshesStarted, 1);
    account.setAccountState(Model::AccountState::signedIn("Ana", "ana@example.com"));
    rig.viewModel()->selectTab("ai");
    rig.settle();
    const auto [g, r] = rig.placeOf("Signed in as Ana");
    ASSERT_GE(g, 0);
    // Two presses with nothing settled between them, so the second comes before the first sign-out
    // can have ended; only one may start.
    rig.viewModel()->press(g, r);
    rig.viewModel()->press(g, r);
    rig.settle();
    EXPECT_EQ(account.signOutsStarted, 1);
    // Both waits are a second long and nothing has moved the clock before, so this one step ends
    // the sign-out and the refresh together.
    rig.testing.executor.advance(1);
    rig.settle();
    EXPECT_FALSE(account.state().isSignedIn());
    EXPECT_EQ(account.refreshesEnded, 1);
    EXPECT_EQ(account.refreshesStarted, 1) << "one refresh per showing";
}

TEST(SettingsScreen, AViewGoneWhileTheUsageLoadsDoesNothingLater) {
    // Put together by hand and not with SettingsRig, since the model, the account and the executor
    // have to live on after the view and the bridge are gone.
    AppModelTesting testing(slowAccountOptions());
    auto& account = static_cast<SlowSettingsAccount&>(*testing.account);
    {
        App::AppBridge bridge{testing.model};
        Testing::QmlHarness harness;
        App::AppBridge::install(harness.engine(), bridge);
        harness.loadInline(settingsScene(900, true));
        harness.settle();
        testing.executor.runQueued();
        EXPECT_EQ(account.refreshesStarted, 1);
    }
    // Longer than the refresh takes, so the coroutine wakes with the view already destroyed. It
    // has to run to its end, as the count below shows, with nothing reaching for the view.
    testing.executor.advance(2);
    testing.executor.runQueued();
    EXPECT_EQ(account.refreshesEnded, 1);
}

TEST(SettingsScreen, TheMainWindowShowsItAndBackLeavesIt) {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    App::AppBridge::install(harness.engine(), bridge);
    // The whole main window with its routes instead of the settings view alone, so it is the
    // change of screen in the model that brings the settings up.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.App
        import Orvo.Screens
        RootView {
            width: 1100; height: 760
            routes: MainRoutes {}
        })");
    ASSERT_NE(root, nullptr);
    harness.settle();
    navigationOf(*testing.model).openSettings(Model::SettingsTab::privacy);
    harness.settle();
    testing.executor.runQueued();
    harness.settle();
    auto* title = harness.findItem("settings.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), "Privacy");
    auto* back = harness.findItem("settings.back");
    ASSERT_TRUE(back);
    harness.click(back);
    harness.settle();
    testing.executor.runQueued();
    harness.settle();
    EXPECT_NE(navigationOf(*testing.model).screen.get().kind, Model::Screen::Kind::settings);
}

// With both programs installed only the first is started, with "sound" as an argument of its own
// in the list; with only the second, that one is started without arguments. With neither, nothing
// is started and the toast says so.
TEST(SettingsSoundSettings, ExactProgramsNoShellAndTheToast) {
    struct Case {
        const char* name;
        std::set<QString> installed;
        std::vector<QStringList> started;
        bool toast;
    };
    const std::vector<Case> cases = {
        {"gnome",
         {"gnome-control-center", "pavucontrol"},
         {{"/usr/bin/gnome-control-center", "sound"}},
         false},
        {"pulse", {"pavucontrol"}, {{"/usr/bin/pavucontrol"}}, false},
        {"neither", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing(settingsOptions(true));
        // Shared with the context, so the test can still look into it after the call.
        auto launcher = std::make_shared<RecordingLauncher>();
        launcher->installed = c.installed;
        AppSettingsContext context(testing.model, nullptr, nullptr, launcher);
        context.openPrivacyPane("Privacy_Microphone");
        EXPECT_EQ(launcher->started, c.started);
        EXPECT_EQ(toastsOf(*testing.model).toast().has_value(), c.toast);
        if (c.toast) {
            EXPECT_EQ(toastsOf(*testing.model).toast(), App::SoundSettings::unavailableMessage);
        }
        // Emptied first, so that what follows is the camera's doing alone: there is no program for
        // that pane, and none may be started although some are installed.
        launcher->started.clear();
        context.openPrivacyPane("Privacy_Camera");
        EXPECT_TRUE(launcher->started.empty());
    }
}

TEST(SettingsScreen, EveryTabDrawnWideAndNarrowInLightAndDark) {
    for (const bool dark : {false, true}) {
        for (const double width : {900.0, 520.0}) {
            for (const bool sample : {false, true}) {
                // One rig for each mix of colours, width and mode, and all its tabs are drawn in
                // it one after another. With 12 real and 14 sample tabs, two widths and two colour
                // schemes that makes 104 pictures.
                SettingsRig rig(width, settingsOptions(true, sample), true, dark);
                for (const auto tab : sample ? SettingsTabs::all() : SettingsTabs::listed()) {
                    const std::string raw(Model::rawValue(tab));
                    rig.viewModel()->selectTab(QString::fromStdString(raw));
                    rig.settle();
                    const QImage image = rig.harness.grab();
                    EXPECT_FALSE(image.isNull()) << raw;
                    // Each of the loops adds its part to the name, so no picture overwrites
                    // another: "settings-ai-sample-narrow-dark" is the ai tab in sample mode at
                    // 520.
                    keepPicture(image, "settings-" + raw + (sample ? "-sample" : "") +
                                           (width < 640 ? "-narrow" : "-wide") +
                                           (dark ? "-dark" : "-light"));
                }
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
