// The template screens on an offscreen window over the bridge and the kit's
// store: the picker's face, checks and choices (one choice on every
// picker), the grid's columns and row heights by class, the order of a
// card's two writes, "New template" in sample mode only, the detail page's
// forms, the sample editor's section edits, Save, panes by class and the
// code blocks, the keyboard path (the pane following the keys, the keys
// staying in the list after a removal), the title at every UI scale, and
// renders light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Screens/Templates/TemplateScreensModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Builds one library entry. The icon and the kind are the same for all of them, so tests tell
// entries apart by name, description, sections and rule.
Model::SummaryTemplate summaryTemplate(std::string name, std::string description,
                                       std::vector<std::string> sections, std::string rule) {
    Model::SummaryTemplate t;
    t.icon = Model::Icon::article;
    t.name = std::move(name);
    t.kind = "Built-in";
    t.description = std::move(description);
    t.sections = std::move(sections);
    t.rule = std::move(rule);
    return t;
}

// The order matters, since tests pick entries and cards by index: 1 is "Stand-up" and 2 is "Client
// call". "Client call" has the long description and six sections that make cards differ in height,
// and "Interview" leaves description, sections and rule empty to bring out the fallbacks.
std::vector<Model::SummaryTemplate> fourTemplates() {
    return {
        summaryTemplate("General", "A balanced summary for any meeting.",
                        {"Summary", "Key points", "Action items"}, "Fallback when nothing matches"),
        summaryTemplate("Stand-up", "Yesterday, today and blockers.", {"Done", "Next", "Blockers"},
                        "Title contains stand-up"),
        summaryTemplate("Client call",
                        "Commitments made to the client, their questions and what we owe them by "
                        "when, written so that an account manager who missed the call can follow "
                        "up the same afternoon without listening to the recording.",
                        {"Commitments", "Questions", "Follow-ups", "Risks", "Pricing", "Timeline"},
                        "External attendees"),
        summaryTemplate("Interview", "", {}, ""),
    };
}

// One page under test with its model, bridge and QML harness. The bridge is built from
// `testing.model`, so `testing` has to be declared before it, and the harness comes last of the
// three so that it is destroyed before the bridge its engine uses. `page` stays null when the QML
// fails to load.
struct TemplateRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* page = nullptr;
    std::vector<std::string> topics;

    TemplateRig(const QByteArray& qml, double width, std::vector<Model::SummaryTemplate> templates,
                bool sample = false, DesignSystem::EnvironmentOverrides environment = {}) {
        // The list, the sample flag, the environment and the bridge are all in place before the
        // QML is loaded, so the page's first bindings already see them. Static motion is forced on
        // whatever environment the caller passes, which keeps renders and checks from landing in
        // the middle of an animation.
        testing.store->templateList = std::move(templates);
        testing.store->sampleStore = sample;
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        // Records just these two topics, in the order the model announces them. Recording starts
        // before the page loads, so a test that checks the order clears `topics` right before its
        // action.
        connectChanged(*testing.model, &bridge, [this](Model::AppModelTopic topic) {
            if (topic == Model::AppModelNavigationTopic::editingTemplate)
                topics.push_back("editingTemplate");
            if (topic == Model::AppModelNavigationTopic::screen) topics.push_back("screen");
        });
        page = harness.loadInline(qml);
        if (page) setWidth(width);
    }

    // The window, the page item and the layout context each get the same size. The window's size
    // alone would not set the width class the screens read, and that class is what most of the
    // width cases are about.
    void setWidth(double width) {
        harness.window()->resize(static_cast<int>(width), 720);
        page->setProperty("width", width);
        page->setProperty("height", 720);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 720}));
        sync();
    }
    // Brings model and page to rest. Queued model work can cause new events and those can queue
    // more work, so the pair runs three times. Deferred deletes are sent by hand because Qt does
    // not deliver them from a plain pass over the events; the tests that expect a closed menu to
    // be gone need this. The grab at the end draws a frame, so the item geometry is up to date.
    void sync() {
        for (int round = 0; round < 3; ++round) {
            testing.executor.runQueued();
            harness.settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        harness.grab();
    }
    // Reads an item the page exposes as a property. The result is null both when the page has no
    // such property and when the property holds nothing, and tests use that to see that a part is
    // not there.
    QQuickItem* item(const char* name) const { return page->property(name).value<QQuickItem*>(); }
    // A null `from` gives null back, so a lookup through a missing parent ends in a failed check
    // on the result and not in a crash here.
    QQuickItem* part(QQuickItem* from, const char* name) const {
        return from ? from->property(name).value<QQuickItem*>() : nullptr;
    }
    void click(QQuickItem* target) {
        harness.click(target);
        sync();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        harness.key(k, modifiers);
        sync();
    }
    void setTemplates(std::vector<Model::SummaryTemplate> templates) {
        testing.store->templateList = std::move(templates);
        // The signal follows the assignment, so whoever listens reads the new list.
        emit testing.store->changed(Model::MeetingStore::Topic::templates);
        sync();
    }
};

// An item without an accessible interface gives an empty string, so it never matches a name a test
// asks for.
QString accessibleOf(QQuickItem* item, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(text) : QString();
}

// Every item drawn under `root`, by the visual tree (delegates included).
std::vector<QQuickItem*> drawnItems(QQuickItem* root) {
    // The root itself is left out, and each child comes right before the items below it, so the
    // first match in the list is the first in tree order. A null root gives an empty list.
    std::vector<QQuickItem*> items;
    if (!root) return items;
    for (QQuickItem* child : root->childItems()) {
        items.push_back(child);
        for (QQuickItem* below : drawnItems(child)) items.push_back(below);
    }
    return items;
}

// Every visible item under `root` whose accessible name is `name`.
std::vector<QQuickItem*> namedItems(QQuickItem* root, const QString& name) {
    std::vector<QQuickItem*> found;
    if (!root) return found;
    for (QQuickItem* child : drawnItems(root)) {
        // isVisible() also takes hidden ancestors into account, so a button in a hidden pane is
        // not found. The name has to match in full: "Remove section New section 1" does not find
        // the button of "New section 15".
        if (child->isVisible() && accessibleOf(child, QAccessible::Name) == name)
            found.push_back(child);
    }
    return found;
}

// Writes the image into a fixed folder under the system's temporary path, for a person to look at.
// A later run with the same name overwrites it, so each caller puts the width, the state and the
// scheme into the name.
QString savedRender(const QImage& image, const QString& name) {
    const QString folder = QDir::tempPath() + "/orvo-template-screens";
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    image.save(path);
    return path;
}

const char* schemeName(DesignSystem::ColorScheme scheme) {
    return scheme == DesignSystem::ColorScheme::dark ? "dark" : "light";
}

// ---------------------------------------------------------------- picker

const QByteArray pickerPage = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        color: Tok.win
        readonly property Item plain: plain
        readonly property Item suggesting: suggesting
        TemplateLibrary {
            id: templates
            bridge: AppBridge
        }
        Row {
            x: 20; y: 20; spacing: 12
            TemplatePicker { id: plain; library: templates; showsSuggestion: false }
            TemplatePicker { id: suggesting; library: templates; showsSuggestion: true }
        }
    })";

struct MenuEntryState {
    QString text;
    bool marked = false;
};

// The picker's menu, opened when it is not open: a picker makes its menu
// only when it opens.
QObject* openedMenu(QQuickItem* picker) {
    // Reading the entries therefore opens the menu as a side effect. A test that cares whether a
    // menu exists has to read the `menu` property directly, before it calls menuEntries() or
    // menuEntry().
    if (!picker->property("menu").value<QObject*>()) QMetaObject::invokeMethod(picker, "open");
    return picker->property("menu").value<QObject*>();
}

// The entries a user can choose, in menu order. Menu items that have no `marked` property are
// passed over, so the size of the result can be smaller than the menu's own count.
std::vector<MenuEntryState> menuEntries(QQuickItem* picker) {
    std::vector<MenuEntryState> entries;
    QObject* menu = openedMenu(picker);
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* entry = nullptr;
        // The return type is spelled out as QQuickItem* because invokeMethod matches it against
        // the method's declared type, and `entry` stays null when the call fails.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (!entry || !entry->property("marked").isValid()) continue;
        entries.push_back({entry->property("text").toString(), entry->property("marked").toBool()});
    }
    return entries;
}

// The first entry with exactly this text, or null. Unlike menuEntries() it does not ask for a
// `marked` property, so it finds any menu item that shows the text.
QQuickItem* menuEntry(QQuickItem* picker, const QString& text) {
    QObject* menu = openedMenu(picker);
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (entry && entry->property("text").toString() == text) return entry;
    }
    return nullptr;
}

QString faceIcon(QQuickItem* picker) {
    // The face is recognised by its `fieldHeight` property, not by a type or an object name.
    // Should that property be renamed, this returns "?", which shows up as a failed icon
    // comparison.
    for (QQuickItem* child : picker->findChildren<QQuickItem*>()) {
        if (child->property("fieldHeight").isValid()) return child->property("iconName").toString();
    }
    return "?";
}

TEST(TemplatePickerQml, FaceAndChecksOverChoiceAndSuggestion) {
    // Two templates and the fixed "Auto-detect" make the three entries that `marks` lists for each
    // case.
    TemplateRig rig(pickerPage, 800, {fourTemplates()[0], fourTemplates()[1]});
    ASSERT_NE(rig.page, nullptr);
    // The library's default template stands as the suggestion.
    ASSERT_EQ(recordingOf(*rig.testing.model).suggestedEndTemplate(),
              std::optional<std::string>("General"));
    // The two texts differ only while nothing is chosen; after a choice both pickers have to show
    // the same.
    struct Case {
        std::optional<std::string> chosen;
        QString plainText;
        QString suggestingText;
        QString icon;
        std::vector<bool> marks;  // Auto-detect, General, Stand-up
    };
    // With no choice the suggesting picker reads "General" while "Auto-detect" keeps the mark: a
    // suggestion changes the face, not the choice. "Gone template" is not in the list, so its name
    // still shows on the face but no entry is marked.
    const std::vector<Case> cases = {
        {std::nullopt, "Auto-detect", "General", "auto_awesome", {true, false, false}},
        {"Stand-up", "Stand-up", "Stand-up", "article", {false, false, true}},
        {"Gone template", "Gone template", "Gone template", "article", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("nil"));
        // The choice is written into the model and not clicked, so both pickers have to follow a
        // change that comes from elsewhere.
        Staging::set(recordingOf(*rig.testing.model).endOfMeetingTemplate, c.chosen);
        rig.sync();
        for (QQuickItem* picker : {rig.item("plain"), rig.item("suggesting")}) {
            const bool suggesting = picker == rig.item("suggesting");
            const QString expected = suggesting ? c.suggestingText : c.plainText;
            EXPECT_EQ(picker->property("currentText").toString(), expected);
            EXPECT_EQ(accessibleOf(picker, QAccessible::Name), "Template");
            EXPECT_EQ(accessibleOf(picker, QAccessible::Description), expected);
            EXPECT_EQ(faceIcon(picker), c.icon);
            const auto entries = menuEntries(picker);
            ASSERT_EQ(entries.size(), 3u);
            EXPECT_EQ(entries[0].text, "Auto-detect");
            EXPECT_EQ(entries[1].text, "General");
            EXPECT_EQ(entries[2].text, "Stand-up");
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].marked, c.marks[i]) << entries[i].text.toStdString();
            }
        }
    }
}

TEST(TemplatePickerQml, ChoosingFromTheKeyboardShowsOnEveryPicker) {
    TemplateRig rig(pickerPage, 800, {fourTemplates()[0], fourTemplates()[1]});
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* plain = rig.item("plain");
    QQuickItem* suggesting = rig.item("suggesting");
    // No menu is made before one opens, and a closed one is gone.
    EXPECT_EQ(plain->property("menu").value<QObject*>(), nullptr);
    plain->forceActiveFocus();
    rig.key(Qt::Key_Return);
    // A QPointer turns null when its object is destroyed. That lets the check further down tell a
    // deleted menu from one the picker merely let go of.
    QPointer<QObject> menu = plain->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->property("visible").toBool());
    // A render of the open menu, for the eye.
    savedRender(rig.harness.grab(), "picker-open");

    rig.click(menuEntry(plain, "Stand-up"));
    EXPECT_EQ(recordingOf(*rig.testing.model).endOfMeetingTemplate.get(),
              std::optional<std::string>("Stand-up"));
    // This picker was not touched. It changes because both read the one choice in the model.
    EXPECT_EQ(suggesting->property("currentText").toString(), "Stand-up");
    rig.sync();
    EXPECT_EQ(plain->property("menu").value<QObject*>(), nullptr);
    EXPECT_TRUE(menu.isNull());
    // The first picker's menu is gone by now, so this opens a new one on the other picker. Index 2
    // is "Stand-up", after "Auto-detect" and "General".
    EXPECT_TRUE(menuEntries(suggesting)[2].marked);

    // Choosing the checked entry again keeps the choice, and the checks
    // still follow the model afterwards.
    Staging::set(recordingOf(*rig.testing.model).endOfMeetingTemplate, "Stand-up");
    // The same text stands twice on purpose. Each pass clicks the entry that is already marked, so
    // an entry that toggled its own mark would lose the choice or fall out of step with the model.
    for (const QString& text : {QStringLiteral("Stand-up"), QStringLiteral("Stand-up")}) {
        QMetaObject::invokeMethod(plain, "open");
        rig.sync();
        rig.click(menuEntry(plain, text));
        EXPECT_EQ(recordingOf(*rig.testing.model).endOfMeetingTemplate.get(),
                  std::optional<std::string>("Stand-up"));
    }
    Staging::set(recordingOf(*rig.testing.model).endOfMeetingTemplate, std::nullopt);
    rig.sync();
    // The clicks above must not have cut the marks loose from the model: clearing the choice there
    // moves the mark from "Stand-up" back to "Auto-detect".
    EXPECT_TRUE(menuEntries(plain)[0].marked);
    EXPECT_FALSE(menuEntries(plain)[2].marked);
    QMetaObject::invokeMethod(plain, "open");
    rig.sync();
    rig.click(menuEntry(plain, "Auto-detect"));
    // "Auto-detect" is stored as no value, not as a template of that name.
    EXPECT_EQ(recordingOf(*rig.testing.model).endOfMeetingTemplate.get(), std::nullopt);
    EXPECT_EQ(plain->property("currentText").toString(), "Auto-detect");
}

TEST(TemplatePickerQml, WithoutTemplatesItTakesNoRoom) {
    TemplateRig rig(pickerPage, 800, {});
    ASSERT_NE(rig.page, nullptr);
    for (QQuickItem* picker : {rig.item("plain"), rig.item("suggesting")}) {
        EXPECT_FALSE(picker->isVisible());
        // Hiding alone is not enough: the size has to be zero as well, so that a parent that goes
        // by an item's size leaves no gap.
        EXPECT_EQ(picker->width(), 0);
        EXPECT_EQ(picker->height(), 0);
        EXPECT_EQ(picker->property("menu").value<QObject*>(), nullptr);  // never made
    }
    rig.setTemplates({fourTemplates()[1]});
    EXPECT_TRUE(rig.item("plain")->isVisible());
    EXPECT_GT(rig.item("plain")->width(), 0);
    // One template gives two entries, "Auto-detect" and "Stand-up". The picker came back through
    // the store's change signal, without the page being loaded again.
    EXPECT_EQ(menuEntries(rig.item("plain")).size(), 2u);
}

// ---------------------------------------------------------------- grid

const QByteArray gridPage = R"(
    import QtQuick
    import Orvo.Screens
    TemplatesScreen {})";

// The grid's cards in reading order. They are recognised by their `hovering` property, since a
// grid can hold other child items, and sorted by position because the order of childItems() need
// not be the order on screen. The exact comparison of y works because the cards of one row share
// the same value.
std::vector<QQuickItem*> cardsOf(QQuickItem* grid) {
    std::vector<QQuickItem*> cards;
    if (!grid) return cards;
    for (QQuickItem* child : grid->childItems()) {
        if (child->isVisible() && child->property("hovering").isValid()) cards.push_back(child);
    }
    std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return cards;
}

TEST(TemplatesScreenQml, ColumnsAndRowHeightsByWidthClass) {
    struct Case {
        double width;
        int columns;
        int rows;
    };
    // Four cards fill one column with 4 rows and two columns with 2. Three columns also need 2
    // rows, the second holding a single card, and the count stays at three however wide the window
    // gets.
    const std::vector<Case> cases = {{600, 1, 4}, {800, 2, 2}, {1100, 3, 2}, {1800, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TemplateRig rig(gridPage, c.width, fourTemplates());
        ASSERT_NE(rig.page, nullptr);
        QQuickItem* grid = rig.page->property("grid").value<QQuickItem*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->property("columns").toInt(), c.columns);
        EXPECT_EQ(grid->property("rowCount").toInt(), c.rows);
        const auto cards = cardsOf(grid);
        ASSERT_EQ(cards.size(), 4u);
        const double column = grid->property("columnWidth").toDouble();
        // The gaps of 12 lie between columns, so there is one fewer than there are columns. Three
        // columns in a grid 1044 wide would each get (1044 - 24) / 3 = 340.
        EXPECT_NEAR(column, (grid->width() - (c.columns - 1) * 12) / c.columns, 0.5);
        for (QQuickItem* card : cards) {
            EXPECT_NEAR(card->width(), column, 0.5);
        }
        // Each row is as tall as its tallest card, every card of it that tall.
        for (std::size_t i = 0; i < cards.size(); ++i) {
            // The implicit height is what a card asks for and the height is what the grid gave it.
            // Comparing the two within one row shows that short cards were stretched to the
            // tallest one, and that no row took its height from another row.
            double tallest = 0;
            for (QQuickItem* other : cards) {
                if (other->y() == cards[i]->y())
                    tallest = std::max(tallest, other->implicitHeight());
            }
            EXPECT_NEAR(cards[i]->height(), tallest, 0.5) << "card " << i;
        }
    }
}

TEST(TemplatesScreenQml, CardSetsEditingTemplateBeforeGoing) {
    TemplateRig rig(gridPage, 1100, fourTemplates());
    ASSERT_NE(rig.page, nullptr);
    const auto cards = cardsOf(rig.page->property("grid").value<QQuickItem*>());
    ASSERT_EQ(cards.size(), 4u);
    // Loading the page may already have announced topics, and only those the click causes should
    // count.
    rig.topics.clear();
    rig.click(cards[1]);
    EXPECT_EQ(navigationOf(*rig.testing.model).editingTemplate.get(),
              std::optional<std::string>("Stand-up"));
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind,
              Model::Screen::Kind::templateEditor);
    // The name has to be in place before the screen changes. The other way round, the editor
    // screen would open on the name of the template edited before.
    EXPECT_EQ(rig.topics, (std::vector<std::string>{"editingTemplate", "screen"}));

    // From the keyboard: Tab reaches the cards, Return opens the focused one.
    navigationOf(*rig.testing.model).go(Model::Screen{Model::Screen::Kind::templates});
    // The rig shows only the grid page, whatever screen the model names, so the card pointers
    // taken above are still good after going back.
    rig.sync();
    cards[0]->forceActiveFocus();
    rig.key(Qt::Key_Tab);
    rig.key(Qt::Key_Tab);
    // Two Tabs from the first card land on the third, so the focus order follows the reading order
    // that cardsOf() sorts by.
    ASSERT_EQ(rig.harness.window()->activeFocusItem(), cards[2]);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(navigationOf(*rig.testing.model).editingTemplate.get(),
              std::optional<std::string>("Client call"));
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind,
              Model::Screen::Kind::templateEditor);
}

TEST(TemplatesScreenQml, NewTemplateOnlyInSampleModeAndItClearsTheName) {
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample" : "library");
        TemplateRig rig(gridPage, 1100, fourTemplates(), sample);
        ASSERT_NE(rig.page, nullptr);
        QQuickItem* button = rig.item("newTemplateButton");
        ASSERT_NE(button, nullptr);
        // The button exists in both modes and is only hidden outside sample mode, which is why it
        // is asserted to be non-null first.
        EXPECT_EQ(button->isVisible(), sample);
        if (!sample) continue;
        // A name is put in first so that clearing it can be seen; otherwise the empty value might
        // simply be the one the model started with. `topics` is cleared afterwards because this
        // write can be recorded too.
        Staging::set(navigationOf(*rig.testing.model).editingTemplate, "General");
        rig.topics.clear();
        rig.click(button);
        EXPECT_EQ(navigationOf(*rig.testing.model).editingTemplate.get(), std::nullopt);
        EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind,
                  Model::Screen::Kind::templateEditor);
        EXPECT_EQ(rig.topics, (std::vector<std::string>{"editingTemplate", "screen"}));
    }
}

TEST(TemplatesScreenQml, DuplicateNamesAllShowAndAnEmptyListShowsTheNote) {
    auto templates = fourTemplates();
    // A second "General" makes five entries with four different names, so a grid that keyed its
    // cards by name would come out one short.
    templates.push_back(summaryTemplate("General", "The second of the name.", {}, ""));
    TemplateRig rig(gridPage, 1100, templates);
    ASSERT_NE(rig.page, nullptr);
    EXPECT_EQ(cardsOf(rig.page->property("grid").value<QQuickItem*>()).size(), 5u);
    EXPECT_EQ(rig.item("emptyNote"), nullptr);

    rig.setTemplates({});
    // The grid and the note replace each other: the property of the one not in use is null, not an
    // item that is merely hidden.
    EXPECT_EQ(rig.item("grid"), nullptr);
    QQuickItem* note = rig.item("emptyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->property("title").toString(), "No templates yet");
    EXPECT_EQ(note->property("detail").toString(),
              "Summaries use the General layout until the library has templates.");
}

// The row hands its items whole widths; the title reads in full at every
// UI scale the keys reach, in a toolbar with room to spare.
TEST(TemplatesScreenQml, TitleReadsWholeAtEveryUIScale) {
    // Each scale gets its own rig, because the environment has to be set before the page loads.
    // Sample mode is on so that the "New template" button takes its share of the toolbar.
    for (const double scale : {0.8, 0.9, 1.0, 1.1, 1.2, 1.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        DesignSystem::EnvironmentOverrides environment;
        environment.uiScale = scale;
        TemplateRig rig(gridPage, 1100, fourTemplates(), true, environment);
        ASSERT_NE(rig.page, nullptr);
        QQuickItem* title = nullptr;
        // The title is found by its `countGap` property among everything drawn in the toolbar.
        for (QQuickItem* child : drawnItems(rig.item("toolbar"))) {
            if (child->property("countGap").isValid()) title = child;
        }
        ASSERT_NE(title, nullptr);
        QQuickItem* text = rig.part(title, "titleText");
        EXPECT_EQ(text->property("text").toString(), "Templates");
        // `truncated` is the Text item's own report that its text was cut short. A failure prints
        // the width it got next to the width it wanted.
        EXPECT_FALSE(text->property("truncated").toBool())
            << text->width() << " of " << text->implicitWidth();
    }
}

TEST(TemplatesScreenQml, RendersGridAndEmptyLightAndDark) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        for (const double width : {600.0, 1300.0}) {
            for (const bool empty : {false, true}) {
                // The empty vector's type is written out because a bare {} cannot be an operand of
                // the conditional operator.
                TemplateRig rig(gridPage, width,
                                empty ? std::vector<Model::SummaryTemplate>{} : fourTemplates(),
                                true, environment);
                ASSERT_NE(rig.page, nullptr);
                const QImage image = rig.harness.grab();
                // The width is all that is checked here; how the grid looks is left to whoever
                // opens the saved images.
                EXPECT_EQ(image.width(), static_cast<int>(width));
                savedRender(image, QStringLiteral("grid-%1-%2-%3")
                                       .arg(empty ? "empty" : "cards")
                                       .arg(width)
                                       .arg(schemeName(scheme)));
            }
        }
    }
}

// ---------------------------------------------------------------- detail

const QByteArray detailPage = R"(
    import QtQuick
    import Orvo.Screens
    TemplateEditorScreen {})";

TEST(TemplateDetailQml, FormsOfThePage) {
    auto templates = fourTemplates();
    // A second "General" with another description. The page looks a template up by name, and the
    // case below expects the text of the first one.
    templates.push_back(summaryTemplate("General", "The second of the name.", {}, ""));
    templates.push_back(summaryTemplate("Repeats", "Same titles.", {"Notes", "Notes"}, "Always"));
    struct Case {
        std::optional<std::string> editing;
        QString title;
        bool found;
        QString description;
        bool generalText;
        int sectionRows;
        bool pickedWhen;
    };
    const QString none;
    // No name and an unknown name lead to the same note. "Interview" has neither description nor
    // sections, so it shows both fallback texts, and its empty rule drops the "PICKED WHEN" part.
    // "Repeats" has one title twice and must show both.
    const std::vector<Case> cases = {
        {std::nullopt, "Template", false, none, false, 0, false},
        {"Unknown", "Template", false, none, false, 0, false},
        {"General", "General", true, "A balanced summary for any meeting.", false, 3, true},
        {"Interview", "Interview", true, "No description.", true, 0, false},
        {"Repeats", "Repeats", true, "Same titles.", false, 2, true},
    };
    // One rig goes through all the cases, so the page also has to change from form to form as the
    // name changes, and nothing from the form before may stay behind.
    TemplateRig rig(detailPage, 1100, templates);
    ASSERT_NE(rig.page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editing.value_or("nil"));
        Staging::set(navigationOf(*rig.testing.model).editingTemplate, c.editing);
        rig.sync();
        // Read again for each case, since another form may be another item.
        QQuickItem* view = rig.item("content");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(rig.part(view, "titleText")->property("text").toString(), c.title);
        EXPECT_EQ(rig.part(view, "kindText")->isVisible(), c.found);
        QQuickItem* note = rig.part(view, "note");
        EXPECT_EQ(note != nullptr, !c.found);
        if (note) {
            EXPECT_EQ(note->property("title").toString(), "Template not found");
            EXPECT_EQ(note->property("detail").toString(),
                      "Pick a template from the Templates list.");
            // The form with the note has no template to describe, so the checks on the column
            // apply only to the cases that were found.
            continue;
        }
        QQuickItem* column = rig.part(view, "column");
        ASSERT_NE(column, nullptr);
        // Counts the visible text items in the column that read exactly `text`. The class is
        // checked by its name because QQuickText belongs to Qt's private headers. An exact count
        // catches a text that is shown twice as well as one that is missing.
        auto shows = [column](const QString& text) {
            int n = 0;
            for (QQuickItem* child : drawnItems(column)) {
                if (child->isVisible() && child->inherits("QQuickText") &&
                    child->property("text").toString() == text)
                    ++n;
            }
            return n;
        };
        // For "General" this also shows that the first template of that name was taken, since the
        // second one's description is different.
        EXPECT_EQ(shows(c.description), 1);
        EXPECT_EQ(shows("Topics, decisions, open questions and action items (the General layout)."),
                  c.generalText ? 1 : 0);
        EXPECT_EQ(shows("PICKED WHEN"), c.pickedWhen ? 1 : 0);
        EXPECT_EQ(shows("OUTPUT SECTIONS"), 1);
        EXPECT_EQ(shows("Choose a template when a meeting ends, or before you start recording."),
                  1);
        if (c.editing == "Repeats") {
            // Two equal titles are two rows; a list keyed by title would show just one.
            EXPECT_EQ(shows("Notes"), 2);
        }
        if (c.editing == "General") {
            EXPECT_EQ(shows("Summary") + shows("Key points") + shows("Action items"), 3);
        }
    }
}

TEST(TemplateDetailQml, BackKeepsTheNameAndPaddingFollowsTheClass) {
    TemplateRig rig(detailPage, 1100, fourTemplates());
    ASSERT_NE(rig.page, nullptr);
    Staging::set(navigationOf(*rig.testing.model).editingTemplate, "Client call");
    rig.sync();
    const std::vector<std::pair<double, double>> pads = {
        {600, 16}, {800, 16}, {1100, 20}, {1400, 24}, {1800, 24}};
    for (const auto& [width, pad] : pads) {
        SCOPED_TRACE(width);
        // The same page is resized from case to case, so the padding has to follow the class while
        // the page is live.
        rig.setWidth(width);
        QQuickItem* column = rig.part(rig.item("content"), "column");
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->x(), pad);
        // The column fills what the padding leaves, up to 720. At 600 that is 600 - 2 * 16 = 568;
        // at 800 it would be 768, so the limit applies from there on.
        EXPECT_EQ(column->width(), std::min(720.0, width - 2 * pad));
    }
    // Back from the keyboard: focus the back button and press Space.
    QQuickItem* back = rig.part(rig.item("content"), "back");
    back->forceActiveFocus();
    rig.key(Qt::Key_Space);
    // Going back changes the screen only. The name stays in the model, so a later visit has to set
    // or clear it before the screen changes, as the grid does.
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind, Model::Screen::Kind::templates);
    EXPECT_EQ(navigationOf(*rig.testing.model).editingTemplate.get(),
              std::optional<std::string>("Client call"));
}

TEST(TemplateDetailQml, SampleModeShowsTheEditorForAnyName) {
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>("General"),
          std::optional<std::string>("Unknown")}) {
        SCOPED_TRACE(name.value_or("nil"));
        TemplateRig rig(detailPage, 1100, fourTemplates(), true);
        ASSERT_NE(rig.page, nullptr);
        Staging::set(navigationOf(*rig.testing.model).editingTemplate, name);
        rig.sync();
        QQuickItem* view = rig.item("content");
        ASSERT_NE(view, nullptr);
        // The `draft` property tells the sample editor apart from the read-only detail view. The
        // title below is the sample draft's own, the same for each of the three names.
        EXPECT_TRUE(view->property("draft").isValid());
        EXPECT_EQ(rig.part(view, "titleText")->property("text").toString(), "Requirement workshop");
    }
}

TEST(TemplateDetailQml, RendersLightAndDark) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        for (const double width : {600.0, 800.0, 1100.0}) {
            // The three forms that look most different: a long text with six sections, the
            // fallback texts, and the note for a name that is not found.
            for (const char* name : {"Client call", "Interview", "Unknown"}) {
                TemplateRig rig(detailPage, width, fourTemplates(), false, environment);
                ASSERT_NE(rig.page, nullptr);
                Staging::set(navigationOf(*rig.testing.model).editingTemplate, name);
                rig.sync();
                savedRender(rig.harness.grab(), QStringLiteral("detail-%1-%2-%3")
                                                    .arg(QString(name).replace(' ', '-'))
                                                    .arg(width)
                                                    .arg(schemeName(scheme)));
            }
        }
    }
}

// ---------------------------------------------------------------- editor

QStringList draftTitles(QQuickItem* editor) {
    QStringList titles;
    QObject* draft = editor->property("draft").value<QObject*>();
    const auto sections = draft->property("sections").value<QList<TemplateSectionFace>>();
    for (const TemplateSectionFace& section : sections) titles.append(section.title());
    return titles;
}

TEST(SampleTemplateEditorQml, SectionEditsThroughTheButtons) {
    TemplateRig rig(detailPage, 1100, fourTemplates(), true);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* editor = rig.item("content");
    ASSERT_NE(editor, nullptr);
    QQuickItem* add = rig.part(editor, "addButton");
    // Removes a section by clicking its button, as a user would. The button is looked up on each
    // call because rows come and go, and with equal titles the first one is clicked. The assertion
    // inside only leaves the lambda, so the test itself goes on after a failure.
    auto remove = [&](const QString& title) {
        const auto buttons = namedItems(editor, "Remove section " + title);
        ASSERT_FALSE(buttons.empty()) << title.toStdString();
        rig.click(buttons.front());
    };
    const QStringList defaults = {"Overview",       "Requirements", "Business rules", "Assumptions",
                                  "Open questions", "Decisions",    "Next steps"};
    EXPECT_EQ(draftTitles(editor), defaults);

    remove("Overview");
    rig.click(add);
    rig.click(add);
    // A new section is numbered by the count it brings the list to. Without "Overview" six are
    // left, so the two added become 7 and 8, right after "Next steps" at index 5.
    EXPECT_EQ(draftTitles(editor).mid(5),
              (QStringList{"Next steps", "New section 7", "New section 8"}));
    // Back to the defaults, then: add (8), remove "Decisions", add again.
    QMetaObject::invokeMethod(editor->property("draft").value<QObject*>(), "reset");
    rig.sync();
    EXPECT_EQ(draftTitles(editor), defaults);
    rig.click(add);
    remove("Decisions");
    add->forceActiveFocus();
    rig.key(Qt::Key_Return);
    // Seven defaults and one added make "New section 8". Removing "Decisions" brings the count
    // back to seven, so the next one is number 8 again: numbers are not kept unique.
    EXPECT_EQ(draftTitles(editor).count("New section 8"), 2);
    EXPECT_EQ(namedItems(editor, "Remove section New section 8").size(), 2u);
    remove("New section 8");
    // One click on the first of the two buttons is expected to take both rows away, since the two
    // carry the same title. With "Decisions" already gone, six of the defaults are left.
    EXPECT_EQ(draftTitles(editor), (QStringList{"Overview", "Requirements", "Business rules",
                                                "Assumptions", "Open questions", "Next steps"}));

    // Emptied, the first Add is number 1.
    for (const QString& title : draftTitles(editor)) remove(title);
    // The loop above runs over a copy of the titles, so removing sections does not disturb it. The
    // count is now zero, and the next number is 0 + 1.
    EXPECT_TRUE(draftTitles(editor).isEmpty());
    rig.click(add);
    EXPECT_EQ(draftTitles(editor), QStringList{"New section 1"});
}

TEST(SampleTemplateEditorQml, ResetKeepsFieldsAndSaveStoresNothing) {
    // The window is 1400 wide because the reset button clicked below is hidden at the narrower
    // widths.
    TemplateRig rig(detailPage, 1400, fourTemplates(), true);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* editor = rig.item("content");
    QObject* draft = editor->property("draft").value<QObject*>();
    QQuickItem* nameField = rig.part(editor, "nameField");
    nameField->forceActiveFocus();
    // With the whole name selected, the typed text replaces the default name; otherwise it would
    // be added to it.
    QMetaObject::invokeMethod(nameField, "selectAll");
    rig.harness.type("Kickoff");
    rig.key(Qt::Key_Return);  // does nothing
    rig.sync();
    EXPECT_EQ(draft->property("name").toString(), "Kickoff");
    EXPECT_EQ(rig.part(editor, "titleText")->property("text").toString(), "Kickoff");
    // These values are set on the draft directly, all away from their defaults, so a reset that
    // reached too far would be noticed.
    draft->setProperty("summary", "Short.");
    draft->setProperty("extractActions", false);
    draft->setProperty("language", 2);
    // An eighth section gives the reset something to undo.
    QMetaObject::invokeMethod(draft, "addSection");
    rig.sync();

    rig.click(rig.part(editor, "resetButton"));
    EXPECT_EQ(draftTitles(editor).size(), 7);
    EXPECT_EQ(draft->property("name").toString(), "Kickoff");
    EXPECT_EQ(draft->property("summary").toString(), "Short.");
    EXPECT_FALSE(draft->property("extractActions").toBool());
    EXPECT_EQ(draft->property("language").toInt(), 2);

    int storeChanges = 0;
    // Connected only now, so the counter sees nothing but what Save causes. With the editor as
    // context object, the connection ends when the editor is destroyed.
    QObject::connect(rig.testing.store.get(), &Model::MeetingStore::changed, editor,
                     [&storeChanges] { ++storeChanges; });
    rig.click(rig.part(editor, "saveButton"));
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), std::optional<std::string>("Template saved"));
    // Save shows its toast and keeps the draft, but the store receives no template call and
    // announces no change.
    EXPECT_TRUE(rig.testing.store->templateCalls.empty());
    EXPECT_EQ(storeChanges, 0);
    EXPECT_EQ(draft->property("name").toString(), "Kickoff");
}

// Which panes and toolbar parts show at each width. `preview` is the stored choice between the two
// panes, and the other fields are what should be visible with it.
TEST(SampleTemplateEditorQml, PanesAndToolbarByClass) {
    struct Case {
        double width;
        bool preview;
        bool editorPane;
        bool previewPane;
        bool paneSwitch;
        bool caption;
    };
    // At 600 and 800 there is room for one pane, so the stored choice picks it and the switch is
    // shown. From 1100 both panes show whatever the choice is, and the switch goes. The caption
    // needs 1400.
    const std::vector<Case> cases = {
        {600, false, true, false, true, false}, {600, true, false, true, true, false},
        {800, true, false, true, true, false},  {1100, true, true, true, false, false},
        {1400, false, true, true, false, true}, {1800, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.preview ? " preview" : " edit"));
        TemplateRig rig(detailPage, c.width, fourTemplates(), true);
        // Chosen on an earlier visit.
        Staging::set(navigationOf(*rig.testing.model).templatePreview, c.preview);
        rig.sync();
        QQuickItem* editor = rig.item("content");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(rig.part(editor, "editorPane")->isVisible(), c.editorPane);
        EXPECT_EQ(rig.part(editor, "previewPane")->isVisible(), c.previewPane);
        EXPECT_EQ(rig.part(editor, "paneSwitch")->isVisible(), c.paneSwitch);
        EXPECT_EQ(rig.part(editor, "caption")->isVisible(), c.caption);
        // The reset button comes and goes with the caption, so it shares that expectation and has
        // no field of its own.
        EXPECT_EQ(rig.part(editor, "resetButton")->isVisible(), c.caption);
        EXPECT_TRUE(rig.part(editor, "saveButton")->isVisible());
        if (c.paneSwitch) {
            // In the switch, index 0 is "Edit" and 1 is "Preview".
            EXPECT_EQ(rig.part(editor, "paneSwitch")->property("selection").toInt(),
                      c.preview ? 1 : 0);
        }
        if (c.editorPane && c.previewPane) {
            // Side by side, the panes share the room equally; the tolerance of one pixel allows
            // for rounding.
            EXPECT_NEAR(rig.part(editor, "editorPane")->width(),
                        rig.part(editor, "previewPane")->width(), 1.0);
        }
    }
}

TEST(SampleTemplateEditorQml, EditPreviewSwitchWritesTheModelAndCodeIsExact) {
    // At 800 only one pane fits, so the switch is there to be clicked.
    TemplateRig rig(detailPage, 800, fourTemplates(), true);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* editor = rig.item("content");
    QQuickItem* paneSwitch = rig.part(editor, "paneSwitch");
    const auto previewSegment = namedItems(paneSwitch, "Preview");
    ASSERT_FALSE(previewSegment.empty());
    rig.click(previewSegment.front());
    // The switch writes to the model and the panes follow from there, so the choice outlives the
    // page.
    EXPECT_TRUE(navigationOf(*rig.testing.model).templatePreview.get());
    EXPECT_FALSE(rig.part(editor, "editorPane")->isVisible());
    EXPECT_TRUE(rig.part(editor, "previewPane")->isVisible());

    const QString prompt = rig.part(editor, "promptBlock")
                               ->property("textEdit")
                               .value<QQuickItem*>()
                               ->property("text")
                               .toString();
    const QString schema = rig.part(editor, "schemaBlock")
                               ->property("textEdit")
                               .value<QQuickItem*>()
                               ->property("text")
                               .toString();
    // The blocks have to show the sample texts character for character, since they are meant to be
    // copied.
    EXPECT_EQ(prompt.toStdString(), Model::SampleData::templatePrompt());
    EXPECT_EQ(schema.toStdString(), std::string(Model::SampleData::actionItemSchema()));
    // The escapes in this literal stand for "L-\\d+" with two backslashes: JSON writes the single
    // backslash of the pattern doubled, and the block has to show it that way.
    EXPECT_TRUE(schema.contains(QStringLiteral("\"L-\\\\d+\"")));
    // The ellipsis here and the dashes below lie outside ASCII, so they would come out garbled if
    // the text were decoded with the wrong encoding on its way to the page.
    EXPECT_TRUE(prompt.contains(QStringLiteral("REQ-02…")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("Owner – task – due date.")));

    const auto editSegment = namedItems(paneSwitch, "Edit");
    ASSERT_FALSE(editSegment.empty());
    rig.click(editSegment.front());
    EXPECT_FALSE(navigationOf(*rig.testing.model).templatePreview.get());
    EXPECT_TRUE(rig.part(editor, "editorPane")->isVisible());
}

// A selection in the preview's code blocks copies as the text it shows,
// without the text edit's HTML and its monospaced sizes.
TEST(SampleTemplateEditorQml, ACodeBlockCopiesPlainTextOnly) {
    TemplateRig rig(detailPage, 800, fourTemplates(), true);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* editor = rig.item("content");
    for (const char* block : {"promptBlock", "schemaBlock"}) {
        SCOPED_TRACE(block);
        auto* text = rig.part(editor, block)->property("textEdit").value<QQuickItem*>();
        ASSERT_NE(text, nullptr);
        // Four characters are selected through the text edit's own method, so no dragging and no
        // line layout is involved.
        QMetaObject::invokeMethod(text, "select", Q_ARG(int, 0), Q_ARG(int, 4));
        const QString selected = text->property("selectedText").toString();
        ASSERT_EQ(selected.size(), 4);
        // Cleared for each block, so that what an earlier copy left behind cannot satisfy the
        // checks.
        QGuiApplication::clipboard()->clear();
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        // The key goes straight to the text edit, so the test does not depend on which item has
        // the focus.
        QCoreApplication::sendEvent(text, &copy);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // The list of formats must be plain text and nothing else. A rich copy would offer HTML
        // beside it, and the text check alone would still pass.
        EXPECT_EQ(data->formats().join(QLatin1Char(' ')).toStdString(), "text/plain");
        EXPECT_EQ(data->text(), selected);
    }
}

TEST(SampleTemplateEditorQml, TabReachesBackAndSave) {
    TemplateRig rig(detailPage, 1100, fourTemplates(), true);
    QQuickItem* editor = rig.item("content");
    QQuickItem* back = rig.part(editor, "back");
    QQuickItem* save = rig.part(editor, "saveButton");
    back->forceActiveFocus();
    bool reachedSave = false;
    // The search allows up to six presses and does not fix the number of stops between the two
    // buttons, so another button in the toolbar does not break the test.
    for (int presses = 0; presses < 6 && !reachedSave; ++presses) {
        rig.key(Qt::Key_Tab);
        reachedSave = rig.harness.window()->activeFocusItem() == save;
    }
    EXPECT_TRUE(reachedSave);
    rig.key(Qt::Key_Space);
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), std::optional<std::string>("Template saved"));
}

// The editor over a section list longer than its pane.
struct LongEditor {
    // At 1100 both panes show, so the editor pane is visible without using the switch. The draft
    // starts with seven sections, and `adds` puts more on top: 8 gives fifteen rows.
    TemplateRig rig{detailPage, 1100, fourTemplates(), true};
    QQuickItem* editor = nullptr;
    QQuickItem* pane = nullptr;
    QObject* draft = nullptr;

    explicit LongEditor(int adds) {
        editor = rig.item("content");
        pane = rig.part(editor, "editorPane");
        draft = editor->property("draft").value<QObject*>();
        for (int i = 0; i < adds; ++i) QMetaObject::invokeMethod(draft, "addSection");
        rig.sync();
    }
    QQuickItem* focused() const { return rig.harness.window()->activeFocusItem(); }
    bool inPane(QQuickItem* item) const {
        // Walks up the visual parents, so a button deep inside a row counts, and so does the pane
        // itself. With no focused item the loop does not run and the answer is false.
        for (QQuickItem* at = item; at; at = at->parentItem()) {
            if (at == pane) return true;
        }
        return false;
    }
    // The whole of `item` shows in the pane.
    bool shown(QQuickItem* item) const {
        // The box is taken in the pane's own coordinates, which stay put while the content
        // scrolls, so 0 to the pane's height is what can be seen. Half a pixel is allowed for
        // rounding.
        const QRectF box = item->mapRectToItem(pane, QRectF(0, 0, item->width(), item->height()));
        return box.top() >= -0.5 && box.bottom() <= pane->height() + 0.5;
    }
    QQuickItem* removeButton(const QString& title) const {
        // With equal titles this is the first row's button. It is null when no visible row has the
        // title, so callers have to check it.
        const auto found = namedItems(editor, "Remove section " + title);
        return found.empty() ? nullptr : found.front();
    }
};

TEST(SampleTemplateEditorQml, TabKeepsWhatTheKeysReachInView) {
    LongEditor page(8);
    ASSERT_NE(page.editor, nullptr);
    // The list must be clearly longer than the pane. If everything fitted, each stop would be in
    // view without any scrolling and the test would show nothing.
    ASSERT_GT(page.pane->property("contentHeight").toDouble(), page.pane->height() + 200);
    QQuickItem* nameField = page.rig.part(page.editor, "nameField");
    // The focus reason says the keys brought it here, because the editor treats keyboard focus
    // differently from a click.
    nameField->forceActiveFocus(Qt::TabFocusReason);
    page.rig.sync();
    for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(direction == Qt::NoModifier ? "Tab" : "Shift+Tab");
        int stops = 0;
        for (int presses = 0; presses < 40; ++presses) {
            page.rig.key(Qt::Key_Tab, direction);
            QQuickItem* at = page.focused();
            // Going forward, the walk ends when the focus leaves the pane; going back, it ends at
            // the name field where it began. The limit of 40 presses only keeps a focus that never
            // gets there from looping on.
            if (!page.inPane(at) || at == nameField) break;
            ++stops;
            EXPECT_TRUE(page.shown(at)) << accessibleOf(at, QAccessible::Name).toStdString();
        }
        // Every remove button, the Add button and the settings were passed.
        EXPECT_GT(stops, 17);
        if (direction == Qt::NoModifier) {
            EXPECT_GT(page.pane->property("contentY").toDouble(), 200);
            // The forward walk ended one stop past the pane. This step back in is not counted, so
            // the backward walk counts from the stop before the last one.
            page.rig.key(Qt::Key_Tab, Qt::ShiftModifier);  // back into the pane
            ASSERT_TRUE(page.inPane(page.focused()));
        }
    }
    EXPECT_EQ(page.focused(), nameField);
    // Back at the first field, the pane has to be scrolled fully to the top, not just far enough
    // to show the field.
    EXPECT_EQ(page.pane->property("contentY").toDouble(), 0);
}

// Each row Space or Return adds lands above the Add button, which the keys
// keep in view.
TEST(SampleTemplateEditorQml, AddFromTheKeysKeepsTheButtonInView) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        LongEditor page(0);
        QQuickItem* add = page.rig.part(page.editor, "addButton");
        add->forceActiveFocus(Qt::TabFocusReason);
        page.rig.sync();
        for (int presses = 1; presses <= 8; ++presses) {
            page.rig.key(key);
            // Each press adds exactly one section to the seven defaults, so a key that fired twice
            // would be caught here.
            EXPECT_EQ(draftTitles(page.editor).size(), 7 + presses);
            EXPECT_TRUE(page.shown(add)) << "after " << presses;
        }
        EXPECT_EQ(page.focused(), add);
        // Eight new rows push the button well below the pane's first view, so it can only have
        // stayed visible because the pane scrolled along.
        EXPECT_GT(page.pane->property("contentY").toDouble(), 200);
    }
}

// Space on a row's remove button leaves the keys, with their ring, in the
// list: the next row's button, else the previous one's, else Add; a click
// leaves them where they were.
TEST(SampleTemplateEditorQml, KeysStayInTheListAfterARemoval) {
    struct Case {
        const char* name;
        int adds;
        int keep;  // rows to leave, from the end; 0 keeps all
        QString removed;
        QString keysAfter;  // the remove button's title; empty for the Add button
        bool byPointer = false;
    };
    // The four middle titles are where the keys should go: to the row below if there is one, else
    // to the row above. Seven defaults and 8 added make "New section 15" the last row, with 14
    // above it. With a single row left, no neighbour remains and Add takes the keys.
    const std::vector<Case> cases = {
        {"first row", 0, 0, "Overview", "Requirements"},
        {"middle row", 0, 0, "Assumptions", "Open questions"},
        {"last row", 0, 0, "Next steps", "Decisions"},
        {"last of a long list", 8, 0, "New section 15", "New section 14"},
        {"only row", 0, 1, "Next steps", ""},
        {"by pointer", 0, 0, "Overview", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongEditor page(c.adds);
        // Takes rows off the front until `keep` are left, so keeping 1 leaves "Next steps". It
        // goes through the draft and not the buttons, so the focus handling under test is not set
        // off early. The returned number is received only because the call has to name its return
        // type.
        while (c.keep > 0 && draftTitles(page.editor).size() > c.keep) {
            int ignored = 0;
            QMetaObject::invokeMethod(page.draft, "removeSection", Q_RETURN_ARG(int, ignored),
                                      Q_ARG(int, 0), Q_ARG(int, -1));
        }
        page.rig.sync();
        QQuickItem* nameField = page.rig.part(page.editor, "nameField");
        QQuickItem* button = page.removeButton(c.removed);
        ASSERT_NE(button, nullptr);
        if (c.byPointer) {
            // The focus is put somewhere known first, so that the check after the click can tell
            // whether it moved.
            nameField->forceActiveFocus(Qt::TabFocusReason);
            page.rig.sync();
            page.rig.click(button);
            EXPECT_FALSE(draftTitles(page.editor).contains(c.removed));
            EXPECT_EQ(page.focused(), nameField);
            continue;
        }
        button->forceActiveFocus(Qt::TabFocusReason);
        page.rig.sync();
        page.rig.key(Qt::Key_Space);
        EXPECT_FALSE(draftTitles(page.editor).contains(c.removed));
        // Looked up after the removal, because the rows may have been made anew and a pointer
        // taken before could belong to the old list.
        QQuickItem* expected = c.keysAfter.isEmpty() ? page.rig.part(page.editor, "addButton")
                                                     : page.removeButton(c.keysAfter);
        ASSERT_NE(expected, nullptr);
        QQuickItem* at = page.focused();
        EXPECT_EQ(at, expected) << (at ? accessibleOf(at, QAccessible::Name).toStdString() : "");
        // The checks below use `at`, which may be null or the wrong item when the comparison above
        // has failed.
        if (at != expected) continue;
        // Focus without a visible ring would leave a keyboard user not knowing where the keys
        // went.
        EXPECT_TRUE(Testing::showsFocusRing(at));
        EXPECT_TRUE(page.shown(at));
        // The next Tab goes on from there, inside the pane.
        page.rig.key(Qt::Key_Tab);
        EXPECT_TRUE(page.inPane(page.focused()));
        // The focus must also move on, so that the button the keys landed on does not hold them.
        EXPECT_NE(page.focused(), at);
    }
}

TEST(SampleTemplateEditorQml, RendersLightAndDark) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        for (const double width : {600.0, 800.0, 1100.0, 1400.0}) {
            for (const bool preview : {false, true}) {
                // Above 900 both panes show whatever the choice is, so a preview render would
                // repeat the edit one.
                if (preview && width > 900) continue;
                TemplateRig rig(detailPage, width, fourTemplates(), true, environment);
                ASSERT_NE(rig.page, nullptr);
                Staging::set(navigationOf(*rig.testing.model).templatePreview, preview);
                rig.sync();
                savedRender(rig.harness.grab(), QStringLiteral("editor-%1-%2-%3")
                                                    .arg(width)
                                                    .arg(preview ? "preview" : "edit")
                                                    .arg(schemeName(scheme)));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
