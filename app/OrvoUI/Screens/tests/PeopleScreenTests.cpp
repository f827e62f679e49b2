// The people screen on an offscreen window over the bridge and the kit's
// fakes, hosted as the window's screen host does (one item kept while the
// person changes): where narrow and wide windows start, what a row, the back
// row and the keyboard do, the list's width and the detail's padding by
// width class, the detail's sections and voice card, and renders of its
// states in light and dark.

#include "EnteredScreenPage.h"
#include "ListKeysTable.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDir>
#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::PersonSummary;
using Model::VoiceProfile;
using Model::ContractKit::AppModelTesting;

// The screen as the host shows it: the person of the model's screen, the
// item kept while that screen moves between people.
QByteArray peopleHostQml(double width) {
    // The personID binding lets navigation change the person inside one PeopleScreen. Tests
    // compare item pointers to make sure that no new item is made. The height of 700 matches the
    // one setWidth writes and the one the renders are checked against.
    return TestPages::enteredScreenPage(width, 700, R"(PeopleScreen {
                personID: AppBridge.navigation.screen.personID
            })");
}

// One whole app around the screen: fakes, bridge, QML engine and window. Members are destroyed in
// reverse, so the harness and its QML go before the bridge and model they read. `root` stays null
// when the page fails to load, so a test must assert on it before calling any other helper.
struct PeopleScreenRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    // Static because it runs in the member initialiser list, before the rig exists. The opening
    // screen has to be in the options the model is built from, so that the page starts on this
    // person instead of navigating there.
    static AppModelTesting::Options opening(const std::string& personID, bool sample) {
        AppModelTesting::Options options;
        options.screen = Model::Screen::people(personID);
        options.sampleStore = sample;
        return options;
    }

    // `crowd` more people after the seeded ones.
    PeopleScreenRig(const std::string& personID, double width, bool filled = true,
                    DesignSystem::EnvironmentOverrides environment = {}, bool sample = false,
                    int crowd = 0)
        : testing(opening(personID, sample)) {
        // Seeding comes before the page is loaded, so the screen's first state is already the full
        // directory. Without it the store keeps whatever it starts with.
        if (filled) seed(crowd);
        harness.setEnvironment(environment);
        // Has to precede loadInline, since the page's bindings name AppBridge as soon as they are
        // evaluated.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(peopleHostQml(width));
        if (!root) return;
        // The width class is written before `entered` is set, so the screen is entered at its
        // final class and chooses list or detail for that one.
        setWidth(width);
        root->setProperty("entered", true);
        harness.settle();
        // The image is dropped. The call is made to have a frame rendered, so that geometry read
        // by the tests comes from a laid-out scene.
        harness.grab();
    }

    // Fills people, directory and meetings so that they agree: zofia speaks in all six meetings,
    // marek in one, khoi in none. Me is the exception, with 24 in the directory and six stored.
    // Khoi's name carries markup on purpose, for the check that names are shown as plain text.
    void seed(int crowd) {
        auto& store = *testing.store;
        store.addPerson({"me", "Me", "ME", "", 0});
        store.addPerson({"zofia", "Zofia Marsk", "ZM", "Product owner", 2});
        store.addPerson({"marek", "Marek Nowak", "MN", "Engineer", 3});
        store.addPerson({"khoi", "Khoi <b>Tran</b>", "KT", "", 4});
        // The order here is the order of the rows, and the tests address rows by it: me 0, zofia
        // 1, marek 2, khoi 3. Crowd people follow from row 4, so changing this order moves the
        // meaning of every row index below.
        std::vector<PersonSummary> directory = {{"me", VoiceProfile::enrolled, 24},
                                                {"zofia", VoiceProfile::enrolled, 6},
                                                {"marek", VoiceProfile::learning, 1},
                                                {"khoi", VoiceProfile::none, 0}};
        for (int n = 0; n < crowd; ++n) {
            const std::string id = "crowd" + std::to_string(n);
            store.addPerson({id, "Crowd " + std::to_string(n), "CR", "", 5});
            directory.push_back({id, VoiceProfile::none, 0});
        }
        store.setDirectory(directory);
        // Added newest first: m6 starts at 600 and m1 at 100. The first meeting row of zofia's
        // detail is therefore m6, which the keyboard test opens.
        for (int i = 6; i >= 1; --i) {
            Model::Meeting m;
            m.id = "m" + std::to_string(i);
            m.title = "Planning round " + std::to_string(i);
            m.when = "Mon 1 Dec, 10:0" + std::to_string(i);
            m.speakerIDs = {"me", "zofia"};
            if (i == 1) m.speakerIDs.push_back("marek");
            m.startedAt = 100.0 * i;
            store.addMeeting(m);
        }
    }

    // Two things have to change together: the page's own width and the layout context of the
    // window, from which the width class comes. Changing one alone would lay out one class at
    // another's size. Needs a loaded root.
    void setWidth(double width) {
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 700}));
        harness.settle();
        harness.grab();
    }

    QQuickItem* screen() const { return root->property("screen").value<QQuickItem*>(); }
    // Reads an item that the QML exposes as a property. A missing property, or one holding
    // something else, gives null, so a renamed QML property shows up as a null item. `of` itself
    // must not be null.
    QQuickItem* part(QObject* of, const char* name) const {
        return of->property(name).value<QQuickItem*>();
    }
    QQuickItem* list() const { return part(screen(), "list"); }
    // The detail while it is made, else null.
    QQuickItem* detail() const {
        // A view that exists but is hidden counts as no detail too. The narrow tests rely on this
        // when they compare with nullptr while the list is in front.
        QQuickItem* view = part(screen(), "detailView");
        return view && view->isVisible() ? view : nullptr;
    }
    bool listShown() const { return list()->isVisible(); }
    bool pushed() const { return screen()->property("pushed").toBool(); }
    // Read from the model's navigation and not from the screen, so a test sees that a click or key
    // reached the model.
    std::string shownPerson() const { return navigationOf(*testing.model).screen.get().personID; }

    // The list's delegate at a position.
    QQuickItem* row(int index) const {
        // A list view makes delegates only around its visible part, so a position far down or past
        // the end leaves this null. Callers such as highlighted and clickRow use the result
        // directly and need a row that is on show.
        QQuickItem* found = nullptr;
        QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                                  Q_ARG(int, index));
        return found;
    }
    // `selected` marks the person the model shows. It is separate from the list's current row,
    // which the arrow keys move and which carries the focus ring.
    bool highlighted(int index) const { return row(index)->property("selected").toBool(); }
    void clickRow(int index) {
        harness.click(row(index));
        harness.settle();
        harness.grab();
    }
    QString text(QQuickItem* item) const { return item->property("text").toString(); }
};

// The model opens on a person in both cases; what differs is who. For "me" a narrow window shows
// the list with row 0 highlighted, for anyone else it goes straight to the detail with a way back.
TEST(PeopleScreenQml, NarrowStartsOnTheListForMeAndOnTheDetailForAnyoneElse) {
    for (const double width : {600.0, 800.0}) {
        SCOPED_TRACE(width);
        PeopleScreenRig me("me", width);
        ASSERT_NE(me.root, nullptr);
        EXPECT_TRUE(me.listShown());
        EXPECT_EQ(me.detail(), nullptr);
        EXPECT_TRUE(me.highlighted(0));
        EXPECT_FALSE(me.highlighted(1));

        PeopleScreenRig zofia("zofia", width);
        ASSERT_NE(zofia.root, nullptr);
        EXPECT_FALSE(zofia.listShown());
        ASSERT_NE(zofia.detail(), nullptr);
        EXPECT_EQ(zofia.text(zofia.part(zofia.detail(), "nameText")), "Zofia Marsk");
        EXPECT_TRUE(zofia.part(zofia.detail(), "backRow")->isVisible());
    }
}

TEST(PeopleScreenQml, NarrowRowPushesTheDetailAndBackReturnsWithTheChoiceHighlighted) {
    PeopleScreenRig rig("me", 600);
    ASSERT_NE(rig.root, nullptr);
    // Kept to compare after each move: the same pointer means the screen was updated in place and
    // not built again, which would lose its state.
    QQuickItem* const screen = rig.screen();
    rig.clickRow(2);
    EXPECT_EQ(rig.shownPerson(), "marek");
    // Choosing a person is a navigation step of its own, so the earlier choice of "me" is now on
    // the back stack. The last part of this test walks back to it.
    EXPECT_EQ(navigationOf(*rig.testing.model).backStack().size(), 1u);
    EXPECT_EQ(rig.screen(), screen);
    EXPECT_TRUE(rig.pushed());
    EXPECT_FALSE(rig.listShown());
    ASSERT_NE(rig.detail(), nullptr);
    EXPECT_EQ(rig.text(rig.part(rig.detail(), "nameText")), "Marek Nowak");
    QQuickItem* back = rig.part(rig.detail(), "backRow");
    ASSERT_TRUE(back->isVisible());

    // The back row changes only what the narrow screen puts in front. The model's person stays
    // marek, which is why row 2 is highlighted on return and not row 0.
    rig.harness.click(back);
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_FALSE(rig.pushed());
    EXPECT_TRUE(rig.listShown());
    EXPECT_EQ(rig.detail(), nullptr);
    EXPECT_EQ(rig.shownPerson(), "marek");
    EXPECT_TRUE(rig.highlighted(2));
    EXPECT_FALSE(rig.highlighted(0));

    // Back of the model walks the choice: the same item, the user again.
    navigationOf(*rig.testing.model).back();
    rig.harness.settle();
    EXPECT_EQ(rig.screen(), screen);
    EXPECT_TRUE(rig.highlighted(0));
}

// In a wide window the list never leaves, so there is nothing to go back to and the back row is
// hidden. The click may change only the detail's content and the highlight.
TEST(PeopleScreenQml, WideRowChangesTheDetailBesideTheListInTheSameItem) {
    PeopleScreenRig rig("me", 1300);
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* const screen = rig.screen();
    ASSERT_NE(rig.detail(), nullptr);
    EXPECT_TRUE(rig.listShown());
    EXPECT_FALSE(rig.part(rig.detail(), "backRow")->isVisible());
    EXPECT_EQ(rig.text(rig.part(rig.detail(), "nameText")), "Me");

    rig.clickRow(1);
    EXPECT_EQ(rig.shownPerson(), "zofia");
    EXPECT_EQ(rig.screen(), screen);
    EXPECT_TRUE(rig.listShown());
    ASSERT_NE(rig.detail(), nullptr);
    EXPECT_EQ(rig.text(rig.part(rig.detail(), "nameText")), "Zofia Marsk");
    EXPECT_TRUE(rig.highlighted(1));
    EXPECT_FALSE(rig.highlighted(0));
}

// The list holding the keys, its ring on the user's row, a click on
// another row takes the ring along, and the arrows go on from there.
TEST(PeopleScreenQml, AClickedRowTakesTheRingAndTheKeysGoOnFromIt) {
    PeopleScreenRig rig("me", 1300);
    ASSERT_NE(rig.root, nullptr);
    // Focus is given by hand so that the ring has a known start on row 0. Without the assertion
    // after it, a ring that never showed would let the later "row 0 has no ring" pass for nothing.
    rig.list()->forceActiveFocus();
    rig.harness.settle();
    ASSERT_TRUE(Testing::showsFocusRing(rig.row(0)));
    rig.clickRow(2);
    EXPECT_EQ(rig.shownPerson(), "marek");
    EXPECT_FALSE(Testing::showsFocusRing(rig.row(0)));
    EXPECT_TRUE(Testing::showsFocusRing(rig.row(2)));
    // From row 2, Down leads to row 3, khoi. Had the click moved only the selection and left the
    // keyboard's row at 0, the same keys would open zofia.
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.shownPerson(), "khoi");
}

TEST(PeopleScreenQml, TheListsHighlightHasItsRowsWidthOnceShown) {
    // Grown to the row's width at the view's resize speed, it kept the
    // window drawing for most of a second after each visit.
    PeopleScreenRig rig("me", 1300);
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* highlight = rig.part(rig.list(), "highlightItem");
    ASSERT_NE(highlight, nullptr);
    ASSERT_NE(rig.row(0), nullptr);
    // Guards the comparison after it: two collapsed widths would be equal as well. At 1300 the
    // list is 300 wide, so a real row is well above 200.
    EXPECT_GT(rig.row(0)->width(), 200);
    EXPECT_EQ(highlight->width(), rig.row(0)->width());
}

TEST(PeopleScreenQml, KeyboardMovesInTheListOpensAPersonAndAMeeting) {
    PeopleScreenRig rig("me", 600);
    ASSERT_NE(rig.root, nullptr);
    rig.list()->forceActiveFocus();
    // From row 0 the keys lead to rows 1, 2 and back to 1, so Return has to open zofia. Going past
    // the target and back covers both directions.
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Up);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_EQ(rig.shownPerson(), "zofia");
    ASSERT_NE(rig.detail(), nullptr);

    // Tab reaches the back row; Return on it goes back to the list.
    QQuickItem* back = rig.part(rig.detail(), "backRow");
    back->forceActiveFocus();
    EXPECT_TRUE(back->hasActiveFocus());
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_FALSE(rig.pushed());

    // A meeting row: Return opens the meeting's summary.
    PeopleScreenRig wide("zofia", 1300);
    ASSERT_NE(wide.root, nullptr);
    // These rows are reached through itemAt with an index, unlike the list's own rows, which are
    // fetched with itemAtIndex. `first` starts as null, so a failed call is caught by the
    // assertion.
    QQuickItem* rows = wide.part(wide.detail(), "meetingRows");
    QQuickItem* first = nullptr;
    QMetaObject::invokeMethod(rows, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_NE(first, nullptr);
    first->forceActiveFocus();
    wide.harness.key(Qt::Key_Return);
    wide.harness.settle();
    const Model::Screen opened = navigationOf(*wide.testing.model).screen.get();
    EXPECT_EQ(opened.kind, Model::Screen::Kind::detail);
    EXPECT_EQ(opened.meetingID, "m6");
    EXPECT_EQ(opened.tab, Model::DetailTab::summary);
}

// Home, End and the page keys move the keyboard's row through a long
// directory; Return then opens the person it reached.
TEST(PeopleScreenQml, HomeEndAndThePageKeysMoveThroughALongDirectory) {
    // 200 more people after the four seeded ones make 204 rows, enough that End and the page keys
    // must reach rows whose delegates do not exist yet.
    PeopleScreenRig rig("me", 1300, true, {}, false, 200);
    ASSERT_NE(rig.root, nullptr);
    ListKeysTable::expectListKeys(ListKeysTable::harnessList(rig.list(), rig.harness));
    // End is pressed again so that the result does not depend on where the shared key checks left
    // the row. The last of the 204 rows is crowd199, since the crowd is numbered from 0.
    rig.harness.key(Qt::Key_End);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.shownPerson(), "crowd199");
}

// The keyboard's row is a person: one coming in above, one going away above,
// and a change of the row itself leave it on the same person, with the keys.
TEST(PeopleScreenQml, TheKeyboardsRowStaysWithItsPersonAsTheDirectoryChanges) {
    PeopleScreenRig rig("me", 1300);
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* list = rig.list();
    list->forceActiveFocus();
    rig.harness.key(Qt::Key_Down);
    rig.harness.key(Qt::Key_Down);
    rig.harness.settle();
    // Reports the person in the list's current item. The "(none)" text turns a lost current row
    // into a readable failure instead of a null access.
    const auto current = [&] {
        auto* item = list->property("currentItem").value<QQuickItem*>();
        return item ? item->property("personID").toString().toStdString() : std::string("(none)");
    };
    ASSERT_EQ(current(), "marek");

    auto& store = *rig.testing.store;
    struct Step {
        const char* what;
        std::vector<PersonSummary> directory;
    };
    // Added to the store before a directory names her, so her row has a name when it appears.
    // Until then the list does not change.
    store.addPerson({"anna", "Anna Bell", "AB", "", 5});
    // The steps build on each other, and marek's row goes from 2 to 3, then to 1, and stays there.
    // A keyboard row kept by index would land on zofia after the first step and on khoi after the
    // second.
    const std::vector<Step> steps = {
        {"a person in first place",
         {{"anna", VoiceProfile::none, 1},
          {"me", VoiceProfile::enrolled, 24},
          {"zofia", VoiceProfile::enrolled, 6},
          {"marek", VoiceProfile::learning, 1},
          {"khoi", VoiceProfile::none, 0}}},
        {"two people above gone",
         {{"me", VoiceProfile::enrolled, 24},
          {"marek", VoiceProfile::learning, 1},
          {"khoi", VoiceProfile::none, 0}}},
        {"the row itself changed",
         {{"me", VoiceProfile::enrolled, 24},
          {"marek", VoiceProfile::enrolled, 2},
          {"khoi", VoiceProfile::none, 0}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        store.setDirectory(step.directory);
        rig.harness.settle();
        rig.harness.grab();
        EXPECT_EQ(current(), "marek");
        EXPECT_TRUE(list->hasActiveFocus());
    }
    // Return proves that the key handling follows the same row as currentItem. Since the model was
    // on "me" until now, reaching marek can only come from this key.
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_EQ(rig.shownPerson(), "marek");
}

TEST(PeopleScreenQml, ListWidthAndDetailPaddingByWidthClass) {
    struct Case {
        double width;
        double list;  // 0: the whole width
        double padTop;
        double padLeft;
        bool back;
    };
    const Case cases[] = {
        {600, 0, 14, 16, true},      // xs
        {800, 0, 14, 16, true},      // s
        {1100, 250, 22, 26, false},  // m
        {1300, 300, 22, 26, false},  // l
        {1800, 300, 22, 26, false},  // xl
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PeopleScreenRig rig("zofia", c.width);
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* detail = rig.detail();
        ASSERT_NE(detail, nullptr);
        // The stack's position inside the detail is the padding itself, so its y and x are
        // compared with the top and left values.
        QQuickItem* stack = rig.part(detail, "stack");
        EXPECT_DOUBLE_EQ(stack->y(), c.padTop);
        EXPECT_DOUBLE_EQ(stack->x(), c.padLeft);
        EXPECT_EQ(rig.part(detail, "backRow")->isVisible(), c.back);
        if (c.list > 0) {
            EXPECT_DOUBLE_EQ(rig.list()->width(), c.list);
            // The detail takes all the list leaves over: at 1100 that is 1100 - 250 = 850, at 1800
            // it is 1800 - 300 = 1500.
            EXPECT_DOUBLE_EQ(detail->width(), c.width - c.list);
        } else {
            // Opened on zofia, a narrow window has the detail in front. Popping it brings the list
            // forward, so that its width can be measured at the full window width.
            rig.screen()->setProperty("pushed", false);
            rig.harness.settle();
            rig.harness.grab();
            EXPECT_DOUBLE_EQ(rig.list()->width(), c.width);
        }
    }
}

// The expected subtitles follow from the seed: a role text and separator only where the person has
// one, and the singular for marek's one meeting. Only the first row, the user's own, has a gap
// below it.
TEST(PeopleScreenQml, RowsShowNameSubtitleBadgeAndTheGapBelowTheFirst) {
    PeopleScreenRig rig("me", 1300);
    ASSERT_NE(rig.root, nullptr);
    EXPECT_EQ(rig.part(rig.screen(), "title")->property("count").toString(), "4");
    struct Case {
        int index;
        const char* name;
        const char* subtitle;
        const char* voice;
        double gap;
    };
    const Case cases[] = {
        {0, "Me", "24 meetings", "Enrolled", 8},
        {1, "Zofia Marsk", "Product owner · 6 meetings", "Enrolled", 0},
        {2, "Marek Nowak", "Engineer · 1 meeting", "Learning", 0},
        {3, "Khoi <b>Tran</b>", "0 meetings", "No profile", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QQuickItem* row = rig.row(c.index);
        ASSERT_NE(row, nullptr);
        QQuickItem* name = rig.part(row, "nameText");
        EXPECT_EQ(rig.text(name), c.name);
        EXPECT_EQ(name->property("textFormat").toInt(), 0);  // Text.PlainText
        EXPECT_EQ(rig.text(rig.part(row, "subtitleText")), c.subtitle);
        QQuickItem* badge = rig.part(row, "badge");
        EXPECT_EQ(rig.text(rig.part(badge, "nameText")), c.voice);
        EXPECT_DOUBLE_EQ(row->property("gapBelow").toDouble(), c.gap);
        // Null after the last row, which has no neighbour to measure against.
        QQuickItem* next = rig.row(c.index + 1);
        if (next) {
            // The difference is 0 for the first row too, although its gapBelow is 8: the gap is
            // part of the row's own height and not space between delegates.
            EXPECT_DOUBLE_EQ(next->y() - (row->y() + row->height()), 0);
        }
    }
    // The badge in a row: the name at 10.5, the icon 2.5 larger.
    QQuickItem* badge = rig.part(rig.row(0), "badge");
    EXPECT_DOUBLE_EQ(badge->property("iconSize").toDouble(), 13);
    EXPECT_TRUE(rig.part(badge, "nameText")->isVisible());
    // The font holds points while the design size is in pixels, so the expected value goes through
    // the same conversion.
    EXPECT_DOUBLE_EQ(rig.part(badge, "nameText")->property("font").value<QFont>().pointSizeF(),
                     DesignSystem::Fonts::pointsForPixels(10.5));
}

// Names have no length limit: however long, the header keeps two lines
// and the voice card below it stays where a short name leaves it, while
// the text the header holds (its tooltip) is the whole name.
TEST(PeopleScreenQml, ALongNameKeepsTheHeaderToTwoLinesAtEveryWidth) {
    // Appends whole pieces until the text has at least `length` bytes, so a multi-byte character
    // is never cut. "Wojciechowska" has 13 bytes, so asking for 600 gives 47 pieces and 611 bytes.
    // The piece must not be empty, or the loop would not end.
    const auto repeated = [](const std::string& piece, std::size_t length) {
        std::string text;
        while (text.size() < length) text += piece;
        return text;
    };
    struct Case {
        const char* what;
        std::string name;
    };
    const Case names[] = {
        {"words", repeated("Alexandra Konstantinopoulou-Wijesinghe ", 2400)},
        {"one word", repeated("Wojciechowska", 600)},
        {"no spaces (CJK)", repeated("\xe9\x99\x88\xe6\x80\x9d\xe8\xbf\x9c", 1800)},
    };
    for (const double width : {600.0, 1300.0}) {
        SCOPED_TRACE(width);
        PeopleScreenRig rig("zofia", width);
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* detail = rig.detail();
        ASSERT_NE(detail, nullptr);
        QQuickItem* nameText = rig.part(detail, "nameText");
        QQuickItem* voiceCard = rig.part(detail, "voiceCard");
        // Measured while the short seeded name is shown. Both values are the yardstick for the
        // long names, so they must be read before the first putPerson.
        const double oneLine = nameText->height();
        const double cardY = voiceCard->y();
        ASSERT_GT(oneLine, 0);
        EXPECT_FALSE(nameText->property("truncated").toBool());
        for (const Case& c : names) {
            SCOPED_TRACE(c.what);
            // Replaces the person in the running screen, so the header has to follow a rename
            // without being loaded again.
            rig.testing.store->putPerson(Model::Person{"zofia", c.name, "Z", "Product owner", 2});
            rig.harness.settle();
            rig.harness.grab();
            // Two lines at most, with one pixel allowed for rounding. The card below may move down
            // by no more than the line that was added.
            EXPECT_LE(nameText->height(), 2 * oneLine + 1);
            EXPECT_LE(voiceCard->y(), cardY + oneLine + 1);
            EXPECT_TRUE(nameText->property("truncated").toBool());
            EXPECT_EQ(rig.text(nameText).toStdString(), c.name);
        }
    }
}

TEST(PeopleScreenQml, AnEmptyDirectoryShowsItsNoteAndCountZero) {
    // Nothing is seeded, neither people nor meetings, yet the model's screen still names "me". The
    // empty list must show its note and a count of "0" all the same.
    PeopleScreenRig rig("me", 1300, /*filled=*/false);
    ASSERT_NE(rig.root, nullptr);
    EXPECT_EQ(rig.part(rig.screen(), "title")->property("count").toString(), "0");
    QQuickItem* header = rig.part(rig.screen(), "emptyNote");
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(rig.text(header), "People you name in meetings appear here.");

    // Someone named elsewhere: one row appears, the note goes.
    rig.testing.store->setDirectory({{"me", VoiceProfile::none, 0}});
    rig.harness.settle();
    EXPECT_EQ(rig.list()->property("count").toInt(), 1);
    EXPECT_FALSE(header->isVisible());
}

// The detail's voice card per state, with the demo library and without.
TEST(PeopleScreenQml, VoiceCardPerStateAndStore) {
    struct Case {
        const char* person;
        bool sample;
        const char* title;
        const char* icon;
        const char* descriptionStart;
        int clips;
    };
    // The demo library: zofia enrolled, marek learning, giang none.
    const Case cases[] = {
        {"zofia", false, "Voice profile · Enrolled", "verified", "A voice profile is stored", 0},
        {"marek", false, "Voice profile · Learning", "pending", "Orvo is collecting", 0},
        {"khoi", false, "Voice profile · No profile", "do_not_disturb_on",
         "No voice data. This person is labelled “Speaker N” in new", 0},
        {"zofia", true, "Voice profile · Enrolled", "verified", "Recognized automatically", 2},
        {"marek", true, "Voice profile · Learning", "pending", "Orvo has 2 of 5", 2},
        {"giang", true, "Voice profile · No profile", "do_not_disturb_on",
         "No voice data. This person is labelled “Speaker N” until", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.person) + (c.sample ? " sample" : " real"));
        // `filled` is the opposite of `sample`: the real store gets the seeded people, while the
        // demo library is left with its own, which is where giang comes from.
        PeopleScreenRig rig(c.person, 1300, !c.sample, {}, c.sample);
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* card = rig.part(rig.detail(), "voiceCard");
        QQuickItem* badge = rig.part(card, "badge");
        EXPECT_EQ(badge->property("icon").toString(), c.icon);
        EXPECT_DOUBLE_EQ(badge->property("iconSize").toDouble(), 18);
        // The card's title already spells out the state, so its badge shows the icon alone, at 18
        // instead of the 13 used in list rows.
        EXPECT_FALSE(rig.part(badge, "nameText")->isVisible());
        EXPECT_TRUE(rig.text(rig.part(card, "description")).startsWith(c.descriptionStart));
        EXPECT_EQ(rig.part(card, "clipRows")->property("count").toInt(), c.clips);
        // The rows' parent is what has to disappear, so that a person without clips does not leave
        // an empty block in the card.
        EXPECT_EQ(rig.part(card, "clipRows")->parentItem()->isVisible(), c.clips > 0);
        EXPECT_EQ(rig.text(rig.part(card, "titleText")), c.title);
    }
}

// Zofia has six meetings and four rows, while the subtitle still gives the full count. Khoi is
// known but has none. Ghost is in neither the store nor the directory and is shown by the bare id
// with zero meetings.
TEST(PeopleScreenQml, DetailListsTheFourNewestMeetingsOrSaysThereAreNone) {
    PeopleScreenRig zofia("zofia", 1300);
    ASSERT_NE(zofia.root, nullptr);
    EXPECT_EQ(zofia.part(zofia.detail(), "meetingRows")->property("count").toInt(), 4);
    EXPECT_EQ(zofia.text(zofia.part(zofia.detail(), "subtitleText")), "Product owner · 6 meetings");

    PeopleScreenRig khoi("khoi", 1300);
    ASSERT_NE(khoi.root, nullptr);
    EXPECT_EQ(khoi.part(khoi.detail(), "meetingRows")->property("count").toInt(), 0);
    EXPECT_EQ(khoi.text(khoi.part(khoi.detail(), "subtitleText")), "0 meetings");

    PeopleScreenRig ghost("ghost", 1300);
    ASSERT_NE(ghost.root, nullptr);
    EXPECT_EQ(ghost.text(ghost.part(ghost.detail(), "nameText")), "ghost");
    EXPECT_EQ(ghost.text(ghost.part(ghost.detail(), "subtitleText")), "0 meetings");
}

TEST(PeopleScreenQml, RendersEmptyFilledNarrowAndWideInLightAndDark) {
    // The images go to the temporary directory to be looked at. The test itself checks that the
    // page loads and that each image has the expected size.
    const QString folder = QDir::tempPath() + "/orvo-people";
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        const char* person;
        double width;
        bool filled;
        bool sample;
    };
    // Case "m" puts the seeded people into the demo store, so its detail has clips to show. The
    // empty case uses neither, which leaves the bare note.
    const Case cases[] = {
        {"narrow-list", "me", 600, true, false}, {"narrow-detail", "zofia", 600, true, false},
        {"m", "zofia", 1100, true, true},        {"l", "marek", 1300, true, false},
        {"empty", "me", 1300, false, false},
    };
    for (const Case& c : cases) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            // Handed to the rig's constructor, which applies it before the page is loaded, so each
            // scheme gets a rig of its own and none is switched while running.
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            PeopleScreenRig rig(c.person, c.width, c.filled, environment, c.sample);
            ASSERT_NE(rig.root, nullptr);
            const QImage image = rig.harness.grab();
            EXPECT_EQ(image.size(), QSize(static_cast<int>(c.width), 700));
            // Case and scheme make up the file name, such as "m-dark.png". Five cases in two
            // schemes give ten files, and a later run writes to the same names.
            image.save(folder + "/" + c.name + (dark ? "-dark" : "-light") + ".png");
        }
    }
}

TEST(PeopleScreenQml, AWindowResizedAcrossClassesLaysOutListAndDetailAnew) {
    struct Case {
        double from;
        double to;
        double list;  // 0: the whole width, the detail hidden
    };
    // The pairs cross the border between one column and two in both directions, and 1300 to 1100
    // changes only the list's width, from 300 to 250.
    const Case cases[] = {
        {1100, 800, 0}, {800, 1100, 250}, {1300, 1100, 250}, {600, 1800, 300}, {1800, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        PeopleScreenRig rig("me", c.from);
        ASSERT_NE(rig.root, nullptr);
        // Resizes the running page, so the layout must follow the new class without the help of a
        // fresh load.
        rig.setWidth(c.to);
        if (c.list > 0) {
            ASSERT_NE(rig.detail(), nullptr);
            EXPECT_DOUBLE_EQ(rig.list()->width(), c.list);
            // The detail begins exactly where the list ends. After 800 to 1100 it sits at x 250
            // and is 850 wide.
            EXPECT_DOUBLE_EQ(rig.detail()->x(), c.list);
            EXPECT_DOUBLE_EQ(rig.detail()->width(), c.to - c.list);
        } else {
            // Nobody was chosen in this test, so the screen is still on "me" and not pushed.
            // Shrinking therefore leaves the list in front and not the detail that was beside it.
            EXPECT_EQ(rig.detail(), nullptr);
            EXPECT_DOUBLE_EQ(rig.list()->width(), c.to);
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
