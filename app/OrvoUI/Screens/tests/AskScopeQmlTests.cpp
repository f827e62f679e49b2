// The scope picker and the sources panel on an offscreen window over the
// bridge and the kit's store: opening focuses the search, typing filters,
// a click chooses and asks to close, a marked workspace reads "Asking
// all", Tab walks the field, rows and ask-all buttons and Space chooses;
// the cards open their line, the panel takes the width stored for its
// class; renders light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Ask/AskScopeRowFace.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;
using TestMeetings::ready;

// Each test builds a PickerRig, which fills a store, installs the bridge, loads this page and then
// drives it with typed text, keys and clicks. Picker and panel hang on one AskScreenModel, so a
// choice travels from a row through the bridge into the model, and the tests read it back from the
// model's properties. The page only counts the picker's wish to close and leaves pickerShown
// alone, so the picker stays open after a choice and one test can make several. After a change,
// sync() has to run before rows, focus or sizes are read.
const QByteArray scopePage = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 700; height: 560
        color: Tok.win
        readonly property Item picker: picker
        readonly property Item panel: panel
        property int closeRequests: 0
        property var cites: []
        property bool pickerShown: true
        AskScopePicker {
            id: picker
            choices: screenModel.scopeChoices
            x: 20; y: 20; width: 340
            isPresented: parent.pickerShown
            onPresentedChangeRequested: (presented) => { if (!presented) parent.closeRequests++ }
        }
        AskScreenModel {
            id: screenModel
            bridge: AppBridge
        }
        AskSourcesPanel {
            id: panel
            presenter: screenModel.sources
            x: 380; y: 0; height: 560
            citations: parent.cites
        }
    })";

// Member order matters: the bridge refers to the model in testing, and members are destroyed in
// reverse, so the harness with its engine goes first, then the bridge, then the model. page stays
// null when the page fails to load, which is why each test asserts on it before anything else.
struct PickerRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* page = nullptr;

    // Builds the world in dependency order: size class and library first, then the environment and
    // bridge, then the page, so its first bindings already see the full store. The size class is
    // staged on the model alone; the window gets the same 1400 by 900 layout whatever class is
    // passed.
    explicit PickerRig(DesignSystem::EnvironmentOverrides environment = {},
                       Model::SizeClass sizeClass = Model::SizeClass::l) {
        const Model::LayoutSize size{1400, 900};
        Staging::set(layoutOf(*testing).sizeClass, sizeClass);
        testing.store->addFolder({"w-client", "Client — Kelvara", std::nullopt, std::nullopt, 0});
        testing.store->addFolder({"w-empty", "Empty room", std::nullopt, std::nullopt, 1});
        testing.store->addPerson({"zofia", "Zofia Marsk", "ZM", "Product Owner", 1});
        Model::TranscriptLine line;
        line.id = "l1";
        line.time = "00:12:04";
        line.speakerID = "zofia";
        // Long enough to wrap in a source card; the panel test compares this card's height with
        // that of a card without a quote.
        line.text =
            "We keep the upload in phase one and move e-KYC to phase two, so the first "
            "release can go to the pilot branches before the end of the quarter.";
        // The long title must overflow one line of a source card. This is also the only meeting
        // stored with a transcript line, so a citation into another meeting finds no text to
        // quote.
        testing.store->addMeeting(ready("loan",
                                        "Loan Origination – Requirement Workshop with the "
                                        "client's whole credit operations team",
                                        "w-client"),
                                  {line});
        testing.store->addMeeting(ready("call", "Client Call – VQB Bank", "w-client"));
        testing.store->addMeeting(ready("lobby", "Lobby redesign review"));
        // Only these two meetings are allowed for AI here; "lobby" is left as the store made it.
        testing.store->setAIAllowed("loan", true);
        testing.store->setAIAllowed("call", true);
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        // The page's QML names AppBridge, so the bridge has to be in the engine before the page
        // loads.
        App::AppBridge::install(harness.engine(), bridge);
        page = harness.loadInline(scopePage);
        // After a failed load the window is left untouched, and the constructor returns so that
        // the test's own assertion can report it.
        if (page) {
            DesignSystem::WindowLayout::write(*harness.window(), Model::LayoutContext(size));
            sync();
        }
    }
    // Lets a change reach the screen. Model work sits on the manual executor and QML work in the
    // event loop, and either may start more of the other, so the two alternate for three rounds.
    // The closing grab draws a frame, so that item sizes are read after layout.
    void sync() {
        for (int round = 0; round < 3; ++round) {
            testing.executor.runQueued();
            harness.settle();
        }
        harness.grab();
    }
    // Reads one of the page's own properties, "picker" or "panel"; another name gives null. Rows
    // and cards are looked up by object name with named() instead.
    QQuickItem* item(const char* name) const { return page->property(name).value<QQuickItem*>(); }
    // Gives null when no such item exists, which tests use to show that a row is gone. Look a row
    // up again after a sync that may have rebuilt the list, since the old pointer may no longer be
    // valid.
    QQuickItem* named(const QString& objectName) const { return harness.findItem(objectName); }
    void click(QQuickItem* target) {
        harness.click(target);
        sync();
    }
    void key(Qt::Key k) {
        harness.key(k);
        sync();
    }
    // With nothing focused this is an empty string, so a comparison fails with a readable message
    // instead of dereferencing null.
    QString focusedName() const {
        QQuickItem* focused = harness.window()->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
};

// Gives an empty string when Qt has no accessible interface for the item, for example when the
// item is null.
QString scopeAccessibleName(QQuickItem* item) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

TEST(AskScopePickerQml, OpensOnTheSearchFiltersAndAClickChoosesAndCloses) {
    PickerRig rig;
    ASSERT_NE(rig.page, nullptr);
    EXPECT_EQ(rig.focusedName(), "askScope.search");

    rig.harness.type("lo");
    rig.sync();
    // "lo" finds the two titles, and the workspace through its meeting.
    ASSERT_NE(rig.named("askScope.meeting.loan"), nullptr);
    EXPECT_TRUE(rig.named("askScope.meeting.loan")->isVisible());
    EXPECT_TRUE(rig.named("askScope.meeting.lobby")->isVisible());
    EXPECT_EQ(rig.named("askScope.meeting.call"), nullptr);
    EXPECT_EQ(rig.named("askScope.all"), nullptr);  // "All meetings" has no "lo"
    EXPECT_TRUE(rig.named("askScope.clear")->isVisible());

    // The picker asks to close, but pickerShown stays true, so the steps below go on in the same
    // open picker and the count rises to 2 with the next choice.
    rig.click(rig.named("askScope.meeting.lobby"));
    EXPECT_EQ(rig.page->property("closeRequests").toInt(), 1);
    EXPECT_EQ(askOf(*rig.testing).askMeetingID.get(), "lobby");
    EXPECT_FALSE(askOf(*rig.testing).askAllMeetings.get());

    // Clearing drops the "lo" filter and puts the focus back in the field, though the click landed
    // on another item.
    rig.click(rig.named("askScope.clear"));
    EXPECT_EQ(rig.focusedName(), "askScope.search");
    QQuickItem* workspace = rig.named("askScope.workspace.w-client");
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->property("text").toString(), "");
    rig.click(workspace);
    EXPECT_EQ(askOf(*rig.testing).askFolderID.get(), "w-client");
    EXPECT_EQ(rig.page->property("closeRequests").toInt(), 2);
    // The rows are made again for the new marks.
    workspace = rig.named("askScope.workspace.w-client");
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(scopeAccessibleName(workspace), QString::fromUtf8("Ask across Client — Kelvara"));
    EXPECT_EQ(workspace->property("label").toString(), "Asking all");
    // An empty workspace offers no ask-all button.
    EXPECT_FALSE(rig.named("askScope.workspace.w-empty") &&
                 rig.named("askScope.workspace.w-empty")->isVisible());

    // The clear button left the field empty, so after this click the query is exactly "zzz", the
    // text the empty line must quote.
    rig.click(rig.named("askScope.search"));
    rig.harness.type("zzz");
    rig.sync();
    QQuickItem* empty = rig.named("askScope.empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(),
              QString::fromUtf8("Nothing matches \u201Czzz\u201D"));
}

TEST(AskScopePickerQml, AClosedPickerHoldsNoRowsAndOpeningListsTheLibraryAgain) {
    // A row for each meeting of a large library, kept while the picker was
    // closed, made every Ask screen slow to show.
    PickerRig rig;
    ASSERT_NE(rig.page, nullptr);
    QObject* choices = rig.item("picker")->property("choices").value<QObject*>();
    ASSERT_NE(choices, nullptr);
    ASSERT_NE(rig.named("askScope.meeting.loan"), nullptr);

    // Drives isPresented through the page's binding. Setting the property on the picker itself
    // would break that binding, and the later reopening would not reach it.
    rig.page->setProperty("pickerShown", false);
    rig.sync();
    // Both ends are checked: the presenter holds no row values, and the row's item is gone from
    // the scene as well.
    EXPECT_TRUE(choices->property("rows").value<QList<AskScopeRowFace>>().isEmpty());
    EXPECT_EQ(rig.named("askScope.meeting.loan"), nullptr);
    // A meeting added meanwhile is there once it opens.
    rig.testing.store->addMeeting(ready("retro", "Sprint retro"));
    // Gives the store's change time to arrive. The rows must stay empty even so, since a closed
    // picker does not rebuild them.
    rig.sync();
    EXPECT_TRUE(choices->property("rows").value<QList<AskScopeRowFace>>().isEmpty());

    rig.page->setProperty("pickerShown", true);
    rig.sync();
    EXPECT_EQ(rig.focusedName(), "askScope.search");
    ASSERT_NE(rig.named("askScope.meeting.loan"), nullptr);
    EXPECT_TRUE(rig.named("askScope.meeting.loan")->isVisible());
    EXPECT_NE(rig.named("askScope.meeting.retro"), nullptr);
}

TEST(AskScopePickerQml, TabWalksRowsAndAskAllButtonsAndSpaceChooses) {
    PickerRig rig;
    ASSERT_NE(rig.page, nullptr);
    QStringList walked;
    // The focus starts in the search field, so five Tabs give five stops: ask-all-meetings, the
    // one workspace with a button, then the three meetings in list order.
    for (int i = 0; i < 5; ++i) {
        rig.key(Qt::Key_Tab);
        walked << rig.focusedName();
    }
    // Headers without a button take no stop.
    EXPECT_EQ(walked,
              (QStringList{"askScope.all", "askScope.workspace.w-client", "askScope.meeting.loan",
                           "askScope.meeting.call", "askScope.meeting.lobby"}));
    rig.key(Qt::Key_Backtab);
    EXPECT_EQ(rig.focusedName(), "askScope.meeting.call");
    // From "lobby", Backtab went one stop back to "call", so Space chooses "call" and asks to
    // close just as a click does.
    rig.key(Qt::Key_Space);
    EXPECT_EQ(askOf(*rig.testing).askMeetingID.get(), "call");
    EXPECT_EQ(rig.page->property("closeRequests").toInt(), 1);
}

TEST(AskSourcesPanelQml, CardsOpenTheirLineAndTheWidthFollowsTheClass) {
    PickerRig rig;
    ASSERT_NE(rig.page, nullptr);
    // The first citation names a stored line. The second names "l5" in a meeting stored without
    // lines, so its card shows "#2", its place counted from one, in place of a quote.
    rig.page->setProperty(
        "cites", QVariantList{QVariant::fromValue(App::Citation({"l1", "12:04", "loan"})),
                              QVariant::fromValue(App::Citation({"l5", "12:30", "call"}))});
    rig.sync();
    QQuickItem* panel = rig.item("panel");
    // No width has been stored yet, so this is the panel's own default.
    EXPECT_EQ(panel->width(), 300);
    QQuickItem* first = rig.named("ask.source.0");
    QQuickItem* second = rig.named("ask.source.1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A long quote wraps and makes its card taller; a long title stays one line.
    EXPECT_GT(first->height(), second->height() + 20);
    QQuickItem* title = first->property("meetingText").value<QQuickItem*>();
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_EQ(second->property("quoteText").value<QQuickItem*>()->property("markdown").toString(),
              "#2");

    // Stored for class l, the class this rig runs at, so the open panel changes from 300 to 420
    // without being loaded again.
    layoutOf(*rig.testing).setPanelWidth(Model::Panel::askSources, Model::SizeClass::l, 420, true);
    rig.sync();
    EXPECT_EQ(panel->width(), 420);

    rig.click(first);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

// The counterpart of the width check above: the model is at class m while 420 is stored for class
// l, so the panel keeps its 300.
TEST(AskSourcesPanelQml, AStoredWidthAppliesOnlyAtItsClass) {
    PickerRig rig({}, Model::SizeClass::m);
    ASSERT_NE(rig.page, nullptr);
    layoutOf(*rig.testing).setPanelWidth(Model::Panel::askSources, Model::SizeClass::l, 420, true);
    rig.sync();
    EXPECT_EQ(rig.item("panel")->width(), 300);
}

// Writes the picture as a PNG under the system's temporary folder and returns its path. A later
// run with the same name replaces the picture.
QString savedAskRender(const QImage& image, const QString& name) {
    const QString folder = QDir::tempPath() + "/orvo-ask-scope";
    // QImage::save does not create folders, so the folder has to exist first.
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    image.save(path);
    return path;
}

TEST(AskScopeRenders, PickerAndPanelInLightAndDark) {
    // The colour scheme goes into the environment before the page loads, so each scheme gets a rig
    // of its own.
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        PickerRig rig(environment);
        ASSERT_NE(rig.page, nullptr);
        rig.testing.store->setAIAllowed("lobby", false);
        // Staged on the model rather than clicked, so the picture shows a marked workspace with no
        // close request made.
        Staging::set(askOf(*rig.testing).askFolderID, std::string("w-client"));
        rig.page->setProperty(
            "cites", QVariantList{QVariant::fromValue(App::Citation({"l1", "12:04", "loan"})),
                                  QVariant::fromValue(App::Citation({"l5", "12:30", "call"}))});
        rig.sync();
        const QImage image = rig.harness.grab();
        // The image is only checked for being there; its pixels are compared with nothing, and the
        // saved files are for looking at.
        ASSERT_FALSE(image.isNull());
        const char* name = scheme == DesignSystem::ColorScheme::dark ? "dark" : "light";
        savedAskRender(image, QString("ask-scope-%1").arg(name));
        // The search field has had the focus since opening, so the text lands there and the second
        // picture shows the narrowed list.
        rig.harness.type("lo");
        rig.sync();
        savedAskRender(rig.harness.grab(), QString("ask-scope-search-%1").arg(name));
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
