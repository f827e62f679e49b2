// The search screen on an offscreen window over the bridge and the kit's
// fakes: hit identifiers per group, the field and the filters at each side
// of the wide class, a click in a row's margin, the time text, a long
// excerpt, the filter menus' rows made only while open and chosen by keys,
// and renders of results, filters and the empty state, light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// The page under test: the screen fills a root rectangle whose width the rig sets. The starting
// size is the rig's default, 1100 by 640.
const QByteArray searchPage = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 1100; height: 640
        color: Tok.win
        SearchScreen { objectName: "screen"; anchors.fill: parent }
    }
)";

// Only the parts that differ between hits are passed in; the meta line is the same for all and no
// lineID is set. An empty time stands for a hit without a time.
Model::SearchHit pageHit(std::string before, std::string match, std::string after, std::string time,
                         std::string meetingID) {
    Model::SearchHit hit;
    hit.before = std::move(before);
    hit.hit = std::move(match);
    hit.after = std::move(after);
    hit.time = std::move(time);
    hit.meta = "Weekly sync · Mar 4";
    hit.meetingID = std::move(meetingID);
    return hit;
}

std::vector<Model::SearchResultGroup> pageResults(const std::string& query,
                                                  const Model::SearchFilters&) {
    if (query.empty()) return {};
    // "nothing" stands for a query that finds nothing, so tests can reach the empty state without
    // replacing the script.
    if (query == "nothing") return {};
    if (query == "rtl") {
        // A hit in Arabic whose meta line begins with its meeting's title.
        Model::SearchHit hit = pageHit("اجتماع ", "التخطيط", " Sprint 14", "", "m1");
        hit.meta = "اجتماع · Mar 4";
        return {{Model::Icon::search, "MEETINGS", "1", {hit}}};
    }
    // The count texts say 1 and 12 while the groups hold one and two hits. A total taken from the
    // counts, 13, can thus be told from one taken from the rows, 3.
    return {
        {Model::Icon::search, "MEETINGS", "1", {pageHit("", query, " review", "", "m1")}},
        {Model::Icon::search,
         "TRANSCRIPT",
         "12",
         {pageHit("We moved the ", query, " to next quarter.", "12:04", "m1"),
          pageHit("A much longer line where the team goes on about the ", query,
                  " for a long while, covering costs, hiring, travel, the offsite and every "
                  "other line item that came up during the quarter, so that it wraps.",
                  "31:40", "m2")}},
    };
}

// The search screen in an offscreen window, on top of the fakes. It joins two sides that each have
// an executor, the app model's and the harness's, and settle brings both to rest. Members are
// destroyed in reverse, so the window and its QML go before the bridge and the model they read.
struct SearchPageRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Stays null when the page fails to load. Each test therefore asserts it first, before any
    // call that would go through it.
    QObject* root = nullptr;

    explicit SearchPageRig(double width = 1100,
                           DesignSystem::EnvironmentOverrides environment = {}) {
        for (const char* id : {"m1", "m2"}) {
            Model::Meeting meeting;
            meeting.id = id;
            meeting.title = std::string("Meeting ") + id;
            meeting.template_ = "General";
            testing.store->addMeeting(meeting);
        }
        testing.store->addFolder({"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->searchScript = pageResults;
        // Environment and bridge have to be in place before the page is loaded, since its first
        // bindings already read them.
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(searchPage);
        // Runs even for the default width, because it also writes the window's layout and settles
        // the page.
        if (root) setWidth(width);
    }
    void setWidth(double width) {
        // Window, root item and layout context are three separate things and have to agree. The
        // context is what tells the screen whether it is in the wide class; resizing the window
        // alone wouldn't do that here.
        harness.window()->resize(static_cast<int>(width), 640);
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 640}));
        settle();
    }
    void settle() {
        // Goes from the model outwards: model work first, then the events it causes in QML, then
        // the harness's own queue and the events of that. The grab at the end renders a frame, so
        // that positions and sizes read afterwards are laid out.
        testing.executor.drain();
        harness.settle();
        harness.executor().drain();
        harness.settle();
        harness.grab();
    }
    void query(const std::string& text) {
        Staging::set(navigationOf(*testing.model).searchQuery, text);
        testing.executor.drain();
        settle();
    }
    // `count` named people, "Person 0" ("p0") and on, in the library.
    void addPeople(int count) {
        for (int i = 0; i < count; ++i) {
            Model::Person person;
            person.id = "p" + std::to_string(i);
            person.name = "Person " + std::to_string(i);
            testing.store->addPerson(person);
        }
        // Sent once, after the last person is added, so the screen refreshes for the whole list
        // and not for each person.
        emit testing.store->changed(Model::MeetingStore::Topic::people);
        settle();
    }
    // Every object of the page and of its open popups whose QML type is
    // `type`, shown or not.
    std::vector<QObject*> made(const char* type) {
        // Walks both kinds of parentage. A QML item can have a visual parent that isn't its
        // QObject parent, so following only one of the two would miss rows that a view has made.
        const QString name = QString::fromLatin1(type);
        std::vector<QObject*> found;
        // An object can be reached both as a child and as a child item. The set keeps it from
        // being counted twice and ends the walk.
        std::set<QObject*> seen;
        // The content item is a second start, because open popups are placed in the window and not
        // beneath the page's root.
        std::vector<QObject*> pending{root, harness.window()->contentItem()};
        while (!pending.empty()) {
            QObject* object = pending.back();
            pending.pop_back();
            if (object == nullptr || !seen.insert(object).second) continue;
            const QString className = QString::fromLatin1(object->metaObject()->className());
            // The engine gives types defined in QML a class name with a suffix, such as
            // Name_QMLTYPE_5. The underscore is part of the test so that a longer name with the
            // same beginning doesn't match.
            if (className == name || className.startsWith(name + QLatin1Char('_')))
                found.push_back(object);
            for (QObject* child : object->children()) pending.push_back(child);
            if (auto* item = qobject_cast<QQuickItem*>(object)) {
                for (QQuickItem* child : item->childItems()) pending.push_back(child);
            }
        }
        return found;
    }
    // The rows of filter options made now, each of them a row of a menu.
    int optionRows() { return static_cast<int>(made("SearchFilterOption").size()); }
    // Whether a filter's menu or the narrow window's "Filters" menu shows.
    bool anyMenuOpen() {
        std::vector<QObject*> menus = made("SearchFilterMenu");
        for (QObject* menu : made("OrvoMenu")) menus.push_back(menu);
        // A menu object can exist while it is closed, so its visible property is read and its mere
        // presence isn't enough.
        return std::any_of(menus.begin(), menus.end(),
                           [](QObject* menu) { return menu->property("visible").toBool(); });
    }
    std::string chosenPerson() {
        // "anyone" stands for no person filter. The ids made by addPeople start with "p", so the
        // two can't be confused.
        return Model::searchFiltersOf(*testing.model).personID.value_or("anyone");
    }
    QQuickItem* item(const char* name) { return harness.findItem(QString::fromUtf8(name)); }
    QQuickItem* screen() { return item("screen"); }
    QQuickItem* part(QQuickItem* of, const char* name) {
        // Reads an item the QML exposes as a property, for parts that are found by role and not by
        // objectName. A property that is missing or holds something else gives null.
        return of->property(name).value<QQuickItem*>();
    }
};

TEST(SearchScreenQml, HitIdentifiersStartAgainInEachGroup) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    EXPECT_NE(rig.item("search.hit.meetings.0"), nullptr);
    EXPECT_NE(rig.item("search.hit.transcript.0"), nullptr);
    EXPECT_NE(rig.item("search.hit.transcript.1"), nullptr);
    EXPECT_EQ(rig.item("search.hit.meetings.1"), nullptr);
    QQuickItem* summary = rig.item("search.summary");
    ASSERT_NE(summary, nullptr);
    // 13 adds up the count texts 1 and 12. Only three hits are listed.
    EXPECT_EQ(summary->property("text").toString(), "13 results");
}

TEST(SearchScreenQml, ANoteUnderTheSummaryTellsOfWordsLeftOut) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* note = rig.item("search.wordsNote");
    QQuickItem* summary = rig.item("search.summary");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(summary, nullptr);
    std::string words;
    // Every word ends in a space, the 32nd too, so the first query also shows that a trailing
    // space doesn't count as one more word.
    for (int i = 1; i <= 32; ++i) words += "w" + std::to_string(i) + " ";
    rig.query(words);
    EXPECT_FALSE(note->isVisible());
    // One word past the limit brings the note up.
    rig.query(words + "w33");
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(), "Only the first 32 words are searched.");
    const QRectF noteBox = note->mapRectToScene(note->boundingRect());
    const QRectF summaryBox = summary->mapRectToScene(summary->boundingRect());
    // Both boxes are taken to scene coordinates first, since the two items may have different
    // parents. The note has to lie below the summary and end at the same right edge.
    EXPECT_GE(noteBox.top(), summaryBox.bottom());
    EXPECT_DOUBLE_EQ(noteBox.right(), summaryBox.right());
    // The note depends on the current query alone and goes again once that is short.
    rig.query("w33");
    EXPECT_FALSE(note->isVisible());
}

TEST(SearchScreenQml, FieldAndFiltersFollowTheWideClass) {
    // 960 is the narrowest width that still counts as wide, and 959 below is the first that
    // doesn't, so the pair fixes the limit from both sides.
    SearchPageRig rig(960);
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* screen = rig.screen();
    QQuickItem* field = rig.part(screen, "field");
    QQuickItem* row = rig.part(screen, "filterRow");
    EXPECT_DOUBLE_EQ(field->width(), 320);
    EXPECT_TRUE(rig.part(row, "chips")->isVisible());
    EXPECT_FALSE(rig.part(row, "filtersButton")->isVisible());
    ASSERT_NE(rig.item("search.filter.folder"), nullptr);
    EXPECT_NE(rig.item("search.filter.actionItems"), nullptr);

    rig.setWidth(959);
    // In the wide class the field is exactly 320; below it, it takes more, though the window is
    // narrower.
    EXPECT_GT(field->width(), 320);
    EXPECT_FALSE(rig.part(row, "chips")->isVisible());
    QQuickItem* button = rig.part(row, "filtersButton");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), "Filters");
}

TEST(SearchScreenQml, AClickInARowsMarginOpensItsMeetingOnce) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    QQuickItem* hit = rig.item("search.hit.meetings.0");
    ASSERT_NE(hit, nullptr);
    const auto backBefore = navigationOf(*rig.testing.model).backStack().size();
    // Three points in from the corner is inside the row but clear of its text, so the click has to
    // be taken by the row itself.
    rig.harness.click(hit, QPointF(3, 3));
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
    // The stack grows by exactly one. A click handled by two areas at once would open the meeting
    // twice and leave an extra step on the way back.
    EXPECT_EQ(navigationOf(*rig.testing.model).backStack().size(), backBefore + 1);
}

// Plain text and drawn rows are not in the accessibility tree by
// themselves: the counts, the note on words left out, the group headers,
// the empty text and each hit's time are read to a screen reader.
TEST(SearchScreenQml, AScreenReaderReadsTheCountsHeadersHitsAndEmptyText) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    std::string words;
    // 33 words, one over the limit, so that the note on words left out is showing.
    for (int i = 1; i <= 33; ++i) words += "w" + std::to_string(i) + " ";
    const struct {
        std::string query;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {"budget", QAccessible::StaticText, "13 results"},
        {"budget", QAccessible::Heading, "MEETINGS, 1"},
        {"budget", QAccessible::Heading, "TRANSCRIPT, 12"},
        {"budget", QAccessible::Button, "We moved the budget to next quarter., 12:04"},
        {"budget", QAccessible::Button, "budget review"},
        {words, QAccessible::StaticText, "Only the first 32 words are searched."},
        {"nothing", QAccessible::StaticText,
         QString::fromUtf8("No results for \u201Cnothing\u201D.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query + " / " + c.name.toStdString());
        rig.query(c.query);
        std::vector<QString> read;
        // Collects the names of the case's role only, so a right text under a wrong role fails. On
        // failure the list of names read is printed.
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
            if (at->role() == c.role) read.push_back(at->text(QAccessible::Name));
        EXPECT_NE(std::find(read.begin(), read.end(), c.name), read.end())
            << "read: " << QStringList(read.begin(), read.end()).join(" | ").toStdString();
    }
}

TEST(SearchScreenQml, TimeTextOnlyWithATimeAndLongExcerptsWrapBesideIt) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    QQuickItem* meeting = rig.item("search.hit.meetings.0");
    QQuickItem* line = rig.item("search.hit.transcript.0");
    QQuickItem* longLine = rig.item("search.hit.transcript.1");
    // Stops the test if any of the three rows wasn't made, as their parts are read straight away.
    ASSERT_TRUE(meeting && line && longLine);
    EXPECT_FALSE(rig.part(meeting, "timeText")->isVisible());
    EXPECT_TRUE(rig.part(line, "timeText")->isVisible());
    QQuickItem* excerpt = rig.part(longLine, "excerptText");
    QQuickItem* time = rig.part(longLine, "timeText");
    // Two lines or more: well over one line of 13.5 points.
    EXPECT_GT(excerpt->height(), 30);
    // The row may be only a little taller than its excerpt, which leaves room for the meta line
    // and margins.
    EXPECT_LT(longLine->height(), excerpt->height() + 60);
    const QRectF e = excerpt->mapRectToItem(longLine, excerpt->boundingRect());
    const QRectF t = time->mapRectToItem(longLine, time->boundingRect());
    // Compared in the row's own coordinates: the excerpt ends before the time begins, and the time
    // stands at half the row's height, give or take 2 points.
    EXPECT_LT(e.right(), t.left());
    EXPECT_NEAR(t.center().y(), longLine->height() / 2, 2.0);
}

// Hits in a right-to-left language start at the column's left edge, as the
// others do, rather than at the side their direction would pick.
TEST(SearchScreenQml, RightToLeftHitsStartAtTheColumnsLeftEdge) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("rtl");
    QQuickItem* hit = rig.item("search.hit.meetings.0");
    ASSERT_NE(hit, nullptr);
    for (const char* name : {"excerptText", "metaText"}) {
        SCOPED_TRACE(name);
        QQuickItem* text = rig.part(hit, name);
        ASSERT_NE(text, nullptr);
        // This property holds the alignment after the text's direction has been taken into
        // account. For Arabic text with no alignment set it would be the right side.
        EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
    }
}

TEST(SearchScreenQml, NewLibraryDataUpdatesTheGroupsInPlace) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    // Kept to be compared after the update. The same pointer means the row's item was kept, not
    // made anew.
    QQuickItem* first = rig.item("search.hit.transcript.0");
    rig.testing.store->searchScript = [](const std::string& q, const Model::SearchFilters& f) {
        auto groups = pageResults(q, f);
        // groups[1] exists because "budget" gives two groups. The other scripted queries give one
        // or none, so this script suits only this test.
        groups[1].hits.push_back(pageHit("and the ", q, " again", "40:00", "m2"));
        return groups;
    };
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    rig.settle();
    EXPECT_EQ(rig.item("search.hit.transcript.0"), first);
    EXPECT_NE(rig.item("search.hit.transcript.2"), nullptr);
}

TEST(SearchScreenQml, TabGoesFromTheFieldThroughTheChipsAndClearToTheHits) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    Model::SearchFilters filters;
    // Puts a filter on so that the clear button is there to be reached; without it the Tab order
    // would lack that stop.
    filters.hasActionItems = true;
    OrvoUI::Model::ContractKit::AppModelTesting::stageSearchFilters(*rig.testing.model, filters);
    rig.query("budget");
    QQuickItem* input = rig.item("search.field");
    ASSERT_NE(input, nullptr);
    input->forceActiveFocus();
    std::vector<std::string> order;
    // Seven stops: five filter chips, the clear button and the first hit.
    for (int i = 0; i < 7; ++i) {
        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        // An empty name is recorded when nothing has the focus, so a lost focus shows up in the
        // comparison at its place.
        order.push_back(focused ? focused->objectName().toStdString() : "");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"search.filter.folder", "search.filter.date",
                                               "search.filter.person", "search.filter.template",
                                               "search.filter.actionItems", "search.filter.clear",
                                               "search.hit.meetings.0"}));
    // The focus is on the first hit after the last Tab, so Return opens it as a click would.
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
}

// A library of many people: the screen opens with no row of any filter's
// options made, at either side of the wide class; an open Person menu makes
// the rows in its view, not one per person, and a click on one of them
// chooses that person.
TEST(SearchScreenQml, FilterMenusMakeTheirRowsOnlyWhileOpenAndOnlyInView) {
    for (const double width : {1100.0, 500.0}) {
        SCOPED_TRACE(width);
        SearchPageRig rig(width);
        ASSERT_NE(rig.root, nullptr);
        rig.addPeople(300);
        // Counted with 300 people in the library, so a screen that filled its menus ahead of time
        // would show hundreds here.
        EXPECT_EQ(rig.optionRows(), 0);
        if (width > 1000) {
            QQuickItem* chip = rig.item("search.filter.person");
            ASSERT_NE(chip, nullptr);
            rig.harness.click(chip);
        } else {
            // Below the wide class there are no chips to click, so the way to the people goes
            // through the Filters menu. Return opens it, three Downs pass folder and date to
            // person, and Right opens the submenu.
            QQuickItem* button = rig.part(rig.part(rig.screen(), "filterRow"), "filtersButton");
            button->forceActiveFocus();
            for (const Qt::Key key :
                 {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}) {
                rig.harness.key(key);
                rig.settle();
            }
        }
        rig.settle();
        const std::vector<QObject*> rows = rig.made("SearchFilterOption");
        // The limits are loose so that they don't depend on exact row heights: more than ten rows
        // fill the view, while one row per person would be over 300.
        EXPECT_GT(rows.size(), 10u);
        EXPECT_LT(rows.size(), 100u);
        QQuickItem* fifth = nullptr;
        for (QObject* row : rows) {
            // The whole text is compared, so "Person 50" isn't taken for "Person 5".
            if (row->property("text").toString() == "Person 5")
                fifth = qobject_cast<QQuickItem*>(row);
        }
        ASSERT_NE(fifth, nullptr);
        rig.harness.click(fifth);
        rig.settle();
        EXPECT_EQ(rig.chosenPerson(), "p5");
        EXPECT_FALSE(rig.anyMenuOpen());
    }
}

// The open Person menu by keys, from its chip and as a submenu of the
// narrow window's "Filters" menu: the arrows pass over the rule after
// "Anyone" and go on past the rows first made, keeping the marked row in
// view; Return, Enter and Space choose it and close every menu.
TEST(SearchScreenQml, APersonIsChosenThroughTheOpenMenuByKeys) {
    using Keys = std::vector<Qt::Key>;
    // Opens the narrow window's menu and moves down to its third entry, Person, after folder and
    // date.
    const Keys toPerson = {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
    auto join = [](Keys keys, const Keys& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    struct Case {
        const char* what;
        bool wide;
        Keys keys;
        std::string chosen;
        std::string before = {};  // the person chosen first, if any
    };
    // In the wide menu the first Down marks "Anyone" and the next one p0, because the rule is
    // passed over. So n Downs reach p(n-2): 152 Downs give p150. The submenu already opens with
    // "Anyone" marked, so there two Downs reach p1.
    const std::vector<Case> cases = {
        {"Down to the first person", true, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "p0"},
        {"down and back up",
         true,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up,
          Qt::Key_Up, Qt::Key_Enter},
         "p1"},
        {"Up onto Anyone passes the rule",
         true,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Space},
         "anyone",
         "p7"},
        {"far down the list", true, join(Keys(152, Qt::Key_Down), {Qt::Key_Return}), "p150"},
        {"submenu opened by Right starts on Anyone", false,
         join(toPerson, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}), "p1"},
        {"Left goes back, Return opens it again", false,
         join(toPerson, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Return, Qt::Key_Down,
                         Qt::Key_Return}),
         "p0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own rig, so no choice or open menu carries over from the one before.
        SearchPageRig rig(c.wide ? 1100 : 500);
        ASSERT_NE(rig.root, nullptr);
        rig.addPeople(200);
        if (!c.before.empty()) {
            Model::SearchFilters filters;
            filters.personID = c.before;
            AppModelTesting::stageSearchFilters(*rig.testing.model, filters);
            rig.settle();
            // Makes sure the starting choice took effect; otherwise a final "anyone" would prove
            // nothing.
            ASSERT_EQ(rig.chosenPerson(), c.before);
        }
        QQuickItem* opener = c.wide
                                 ? rig.item("search.filter.person")
                                 : rig.part(rig.part(rig.screen(), "filterRow"), "filtersButton");
        ASSERT_NE(opener, nullptr);
        opener->forceActiveFocus();
        // Wide cases open the chip's menu here, so their key lists start inside it. Narrow ones
        // have the opening Return in toPerson.
        if (c.wide) {
            rig.harness.key(Qt::Key_Return);
            rig.settle();
        }
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            // The check comes before the last key is sent, since that key closes the menu and the
            // marked row goes with it.
            if (i + 1 == c.keys.size()) {
                // The marked row, about to be chosen, is the focused one, in
                // the menu's view.
                QQuickItem* marked = rig.harness.window()->activeFocusItem();
                ASSERT_NE(marked, nullptr);
                EXPECT_TRUE(marked->property("highlighted").toBool());
                // A row's parent is the list's moving content and the parent of that is the list
                // itself. Measuring against the list tells whether the row is really in view;
                // against the content it would always seem to be.
                QQuickItem* list =
                    marked->parentItem() ? marked->parentItem()->parentItem() : nullptr;
                ASSERT_NE(list, nullptr);
                const QRectF shown = marked->mapRectToItem(list, marked->boundingRect());
                // Half a point of slack allows for rounding while the list scrolls.
                EXPECT_GE(shown.top(), -0.5);
                EXPECT_LE(shown.bottom(), list->height() + 0.5);
            }
            rig.harness.key(c.keys[i]);
            // Settled after each key, so the next one meets the menu in its new state. This
            // matters most where a key opens or closes a submenu.
            rig.settle();
        }
        EXPECT_EQ(rig.chosenPerson(), c.chosen);
        EXPECT_FALSE(rig.anyMenuOpen());
    }
}

TEST(SearchScreenQml, RendersResultsFiltersAndEmptyStateLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-search-screen";
    QDir().mkpath(folder);
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // Animations would make the grabbed picture depend on the moment it is taken.
        environment.staticMotion = true;
        // One width in the wide class and one below it, so both the chips and the Filters button
        // get drawn.
        for (const double width : {1100.0, 700.0}) {
            SCOPED_TRACE((dark ? "dark " : "light ") + std::to_string(width));
            SearchPageRig rig(width, environment);
            ASSERT_NE(rig.root, nullptr);
            // Scheme and width are part of the name, so the four passes don't write over each
            // other's pictures.
            const QString name =
                folder + "/search-" + (dark ? "dark" : "light") + "-" + QString::number(width);
            // Taken before any query is set, so it shows the invitation to search.
            rig.harness.grab().save(name + "-prompt.png");
            rig.query("budget");
            rig.harness.grab().save(name + "-results.png");
            Model::SearchFilters filters;
            filters.dateRange = Model::SearchDateRange::week;
            filters.hasActionItems = true;
            // Only staged here; the query that follows drains the executor, so filters and words
            // arrive together.
            OrvoUI::Model::ContractKit::AppModelTesting::stageSearchFilters(*rig.testing.model,
                                                                            filters);
            rig.query("nothing");
            QQuickItem* empty = rig.part(rig.screen(), "emptyText");
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->property("text").toString(),
                      QString::fromUtf8("No results for \u201Cnothing\u201D with these filters."));
            // The picture is checked for its width and then saved to be looked at; the drawing
            // itself isn't compared with anything.
            const QImage image = rig.harness.grab();
            EXPECT_EQ(image.width(), static_cast<int>(width));
            image.save(name + "-filtered-empty.png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
