// The action items screen: its rules over one fixture on the kit's fakes
// (the six filters with two week rules, grouping and the empty texts, the
// board's columns, drops and drop-target claim, the cards' texts and menus,
// the drag's payload), and the screen on an offscreen window (identifiers,
// the narrow board's picker, the row layouts by width class, the checkbox,
// the swipe and menu deletions with undo) with renders in light and dark.

#include "SwipeGesture.h"

#include "EnteredScreenPage.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/SwipeDeleteRow.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/ActionItems/ActionItemsScreenModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ActionItem;
using Model::ActionStatus;
using Model::ContractKit::AppModelTesting;

// Sunday 18 October 2026, 12:00 UTC.
constexpr double sundayNoon = 1792324800.0;
// In seconds, like `sundayNoon`: one day before it is Saturday 17 October, and eight days before
// it is Saturday 10 October.
constexpr double day = 86400.0;

// Makes an item with fixed texts that later expectations repeat, such as "Fri" in a card's label
// and "12:04" in its menu. The status is left at its default, so a test that needs another sets it
// before adding the item.
ActionItem boardItem(std::string id, std::string meeting, std::string owner,
                     Model::SyncState sync = Model::SyncState::notSent) {
    ActionItem item;
    item.id = std::move(id);
    // Reads the member, because the parameter `id` has just been moved from.
    item.task = "Task " + item.id;
    item.ownerID = std::move(owner);
    item.due = "Fri";
    item.meetingID = std::move(meeting);
    item.sourceTime = "12:04";
    item.sync = sync;
    return item;
}

// Four meetings (one started the day before now, one a week earlier, one
// without a start "Yesterday", one of another template) and items of each,
// plus one of a meeting that no longer exists.
struct ScreenFixture {
    // The order of these members matters: the bridge is built from the model in `testing`, and the
    // screen points to the bridge. Destruction runs the other way, so the screen goes before what
    // it uses.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    ActionItemsScreenModel screen;

    // Static, because it runs while `testing` is being constructed. The fixed wall time makes
    // "now" the same Sunday noon in each run.
    static AppModelTesting::Options at() {
        AppModelTesting::Options options;
        options.wallTime = sundayNoon;
        options.screen = Model::Screen{Model::Screen::Kind::actions};
        return options;
    }

    explicit ScreenFixture(bool filled = true) : testing(at()) {
        auto& store = *testing.store;
        store.addPerson({"me", "Me", "ME", "", 0});
        store.addPerson({"zofia", "Zofia Marsk", "ZM", "", 2});
        if (filled) {
            Model::Meeting workshop =
                TestMeetings::ready("mw", "Client workshop", std::nullopt, sundayNoon - day);
            // Mixed capitals, with the word in the middle of the text. Filter 4 is expected to
            // pass the items of this meeting, i1 and i5, and not the item of the meeting whose
            // template is "Review".
            workshop.template_ = "Client WORKSHOP review";
            workshop.short_ = "Workshop";
            Model::Meeting review =
                TestMeetings::ready("mr", "Review", std::nullopt, sundayNoon - 8 * day);
            review.template_ = "Review";
            // Made without a start, so the week filter has to go by the `when` text set on the
            // next line.
            Model::Meeting yesterday = TestMeetings::ready("my", "Standup");
            yesterday.when = "Yesterday, 09:00";
            store.addMeeting(workshop);
            store.addMeeting(review);
            store.addMeeting(yesterday);
            // The owner is "Me" with a capital, while the person's id is "me". Filter 1 therefore
            // leaves i2 out even though the two look alike. Its failed sync still counts as not
            // sent for filter 5.
            ActionItem overdue = boardItem("i2", "mr", "Me", Model::SyncState::failed);
            overdue.overdue = true;
            store.addActionItem(boardItem("i1", "mw", "me"));
            store.addActionItem(overdue);
            store.addActionItem(boardItem("i3", "my", "zofia", Model::SyncState::sent));
            // No meeting "gone" is added. The filters that don't look at the meeting pass this
            // item and the board shows it, but the list has no heading to put it under and leaves
            // it out.
            store.addActionItem(boardItem("i4", "gone", "me"));
            store.addActionItem(boardItem("i5", "mw", "zofia"));
        }
        // Comes after the library is filled: the fake store announces nothing when items are
        // added, so the screen has to find them there when it gets its bridge.
        screen.setBridge(&bridge);
    }

    // The list is one flat run of lines, headings and items mixed. This keeps the items' ids in
    // the order shown, and headings() does the same for the other kind.
    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        for (const ActionListLine& line : screen.lines().rows())
            if (line.kind == "item") ids.push_back(line.itemID);
        return ids;
    }
    // The headings' meetings and headers, in order.
    std::vector<std::pair<std::string, std::string>> headings() const {
        std::vector<std::pair<std::string, std::string>> found;
        for (const ActionListLine& line : screen.lines().rows())
            if (line.kind == "group") found.emplace_back(line.meetingID, line.header);
        return found;
    }
    std::vector<std::string> column(int index) {
        // Switches the screen to the board and leaves it there, so a test that calls this or
        // card() goes on with the board showing.
        screen.setShowsBoard(true);
        std::vector<std::string> ids;
        for (const ActionBoardCard& card : screen.cards(index).rows()) ids.push_back(card.itemID);
        return ids;
    }
    // The card's roles as the board's delegate reads them.
    QVariantMap card(int column, const std::string& id) {
        // Finds the row by its "itemID" role and copies each named role into a map, going through
        // the model's public interface as QML would. An id that is not in the column gives an
        // empty map, whose values read as an empty string or false.
        screen.setShowsBoard(true);
        const ActionBoardCards& cards = screen.cards(column);
        QVariantMap roles;
        for (int row = 0; row < cards.rowCount(); ++row) {
            const QModelIndex at = cards.index(row);
            if (cards.data(at, cards.role("itemID")).toString().toStdString() != id) continue;
            for (const QByteArray& name : cards.roleNames())
                roles.insert(QString::fromLatin1(name), cards.data(at, cards.role(name)));
        }
        return roles;
    }
};

TEST(ActionItemRules, FiltersOverOneLibrary) {
    ScreenFixture fixture;
    struct Case {
        int filter;
        std::vector<std::string> passing;  // in library order, the gone meeting's included
    };
    // Filter 1 wants the owner "me", so i2 fails. Filter 2 keeps the overdue i2. Filter 3 drops
    // i2, whose meeting was eight days ago, and i4, which has no meeting. Filter 4 keeps the
    // workshop's two items. Filter 5 drops i3, the one already sent. The number 9 is outside the
    // six filters and passes everything, as 0 does.
    const std::vector<Case> cases = {
        {0, {"i1", "i2", "i3", "i4", "i5"}},
        {1, {"i1", "i4"}},
        {2, {"i2"}},
        {3, {"i1", "i3", "i5"}},
        {4, {"i1", "i5"}},
        {5, {"i1", "i2", "i4", "i5"}},
        {9, {"i1", "i2", "i3", "i4", "i5"}},
    };
    const auto& store = *fixture.testing.store;
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        // With en_GB the week runs from Monday 12 to Sunday 18 October, so the workshop on
        // Saturday 17 is in it and the review on Saturday 10 is not.
        for (const ActionItem& item : ActionItemRules::filtered(
                 store, store.actionItems(), c.filter, sundayNoon, Model::Calendar{"UTC", "en_GB"}))
            ids.push_back(item.id);
        EXPECT_EQ(ids, c.passing) << "filter " << c.filter;
    }
}

TEST(ActionItemRules, ThisWeekFollowsTheCalendarsFirstWeekday) {
    // Saturday belongs to Sunday's week where weeks start on Monday, not
    // where they start on Sunday.
    Model::Meeting saturday = TestMeetings::ready("m", "Planning", std::nullopt, sundayNoon - day);
    const ActionItem item = boardItem("i", "m", "me");
    // The same Saturday 17 October is tried with two calendars. Under en_GB the week began on
    // Monday 12 and includes it; under en_US a new week began on Sunday 18, the day of "now", so
    // it falls just outside.
    EXPECT_TRUE(ActionItemRules::passes(3, item, saturday, sundayNoon, {"UTC", "en_GB"}));
    EXPECT_FALSE(ActionItemRules::passes(3, item, saturday, sundayNoon, {"UTC", "en_US"}));
    // Without a start, its "when" text decides.
    for (const char* when : {"Today, 10:00", "Yesterday, 10:00"}) {
        // "Yesterday" passes even under en_US, where yesterday was in the week before: the text is
        // taken at its word and not checked against the calendar.
        Model::Meeting unstarted = TestMeetings::ready("m", "Planning");
        unstarted.when = when;
        EXPECT_TRUE(ActionItemRules::passes(3, item, unstarted, sundayNoon, {"UTC", "en_US"}))
            << when;
    }
    Model::Meeting older = TestMeetings::ready("m", "Planning");
    older.when = "Mon 5 Oct, 10:00";
    EXPECT_FALSE(ActionItemRules::passes(3, item, older, sundayNoon, {"UTC", "en_GB"}));
    // Without a meeting there is neither a start nor a template to look at, so filters 3 and 4
    // refuse the item instead of letting it through.
    EXPECT_FALSE(ActionItemRules::passes(3, item, std::nullopt, sundayNoon, {"UTC", "en_GB"}));
    EXPECT_FALSE(ActionItemRules::passes(4, item, std::nullopt, sundayNoon, {"UTC", "en_GB"}));
}

TEST(ActionItemsScreenModel, GroupsFollowFirstItemsAndEmptyTextsCountGoneMeetings) {
    ScreenFixture fixture;
    // The screen starts on filter 1, "Assigned to me", so tests that need the whole library set
    // filter 0 first.
    EXPECT_EQ(fixture.screen.filter(), 1);
    fixture.screen.setFilter(0);
    const auto headings = fixture.headings();
    ASSERT_EQ(headings.size(), 3u);
    // The headers don't follow the meetings' starts: these two began one day and eight days before
    // now, and both say "Today, 10:00". The count is of the items listed under the heading, with
    // the singular for one.
    EXPECT_EQ(headings[0], (std::pair<std::string, std::string>{"mw", "Today, 10:00 · 2 items"}));
    EXPECT_EQ(headings[1], (std::pair<std::string, std::string>{"mr", "Today, 10:00 · 1 item"}));
    EXPECT_EQ(headings[2].first, "my");
    // Groups stand in the order of their first items, and a group gathers its later items: i1
    // opens the workshop's group and draws i5 up ahead of i2 and i3. The item i4 is in the library
    // but has no line.
    EXPECT_EQ(fixture.listed(), (std::vector<std::string>{"i1", "i5", "i2", "i3"}));
    // Each heading comes just before its items.
    std::vector<std::string> kinds;
    for (const ActionListLine& line : fixture.screen.lines()->rows()) kinds.push_back(line.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"group", "item", "item", "group", "item", "group",
                                               "item"}));

    // Only the gone meeting's item passes "Assigned to me" without i1.
    libraryOf(*fixture.testing).swipeDeleteActionItem("i1");
    // The filter passes i4, but without a meeting it gives no line, so the list is empty. Since
    // the library still holds items, the texts speak of the filter, unlike those for the empty
    // library below.
    fixture.screen.setFilter(1);
    EXPECT_TRUE(fixture.screen.listEmpty());
    EXPECT_EQ(fixture.screen.emptyTitle(), "Nothing here");
    EXPECT_EQ(fixture.screen.emptyDetail(), "No action items match this filter.");

    ScreenFixture empty(false);
    // With an empty library the choice of filter makes no difference: each of the six gives the
    // same two texts.
    for (int filter = 0; filter < 6; ++filter) {
        empty.screen.setFilter(filter);
        EXPECT_EQ(empty.screen.emptyTitle(), "No action items yet");
        EXPECT_EQ(empty.screen.emptyDetail(),
                  "Summaries suggest action items from the transcript; confirm them to keep "
                  "them.");
    }
}

TEST(ActionItemsScreenModel, BoardColumnsComeFromTheStoreAndIgnoreFilters) {
    ScreenFixture fixture;
    auto& store = *fixture.testing.store;
    // i3 says it is in progress but the store holds it done; i5 is in progress.
    store.setDone("i3", true);
    ActionItem progressing = boardItem("i6", "mw", "me");
    progressing.status = ActionStatus::inProgress;
    store.addActionItem(progressing);
    libraryOf(*fixture.testing).swipeDeleteActionItem("i2");
    // Filter 2 would pass i2 alone and filter 4 only the workshop's items, yet the columns stay
    // the same under each. The pending deletion does count, so i2 is missing from the first
    // column, while i4 is there although its meeting is gone.
    for (int filter : {0, 2, 4}) {
        fixture.screen.setFilter(filter);
        EXPECT_EQ(fixture.column(0), (std::vector<std::string>{"i1", "i4", "i5"}));
        EXPECT_EQ(fixture.column(1), (std::vector<std::string>{"i6"}));
        EXPECT_EQ(fixture.column(2), (std::vector<std::string>{"i3"}));
    }
    const auto& columns = fixture.screen.columns()->rows();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].count, 3);
    EXPECT_EQ(columns[0].label, "To do column, 3 items");
    EXPECT_EQ(columns[1].label, "In progress column, 1 item");
    // A column's row carries a pointer to its cards' model, not a copy of the cards. The delegates
    // and cards() therefore look at the same object.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(columns[c].cards, &fixture.screen.cards(c)) << c;
    EXPECT_EQ(fixture.screen.pickerLabels(),
              (QStringList{"To do · 3", "In progress · 1", "Done · 1"}));

    // The narrow board shows the column picked alone, and the next one
    // picked in its place.
    fixture.screen.setOneColumn(true);
    // With one column the columns' model shrinks to a single row, but that row still points to the
    // cards of column 2. The row's position, 0, is not the column's number.
    fixture.screen.setBoardColumn(2);
    ASSERT_EQ(fixture.screen.columns()->rows().size(), 1u);
    EXPECT_EQ(fixture.screen.columns()->rows()[0].key, "done");
    EXPECT_EQ(fixture.screen.columns()->rows()[0].cards, &fixture.screen.cards(2));
    fixture.screen.setOneColumn(false);
    EXPECT_EQ(fixture.screen.columns()->rows().size(), 3u);
}

// One item moved to another column takes one card out of its column and
// puts one in the other, and changes the two columns' counts in their rows:
// the other cards and the third column are left as they were.
TEST(ActionItemsScreenModel, AStatusChangeTouchesOnlyItsCardsAndColumnsRows) {
    ScreenFixture fixture;
    auto& store = *fixture.testing.store;
    fixture.screen.setShowsBoard(true);
    // Also fills the board's models before the spies below are attached, so that the first fill is
    // not counted as a change.
    ASSERT_EQ(fixture.column(0), (std::vector<std::string>{"i1", "i2", "i3", "i4", "i5"}));

    // Watches the five signals by which an item model tells its views of changes. A reset needs a
    // spy of its own, since it replaces the rows without reporting them as inserted or removed.
    struct Spies {
        explicit Spies(QAbstractItemModel* model)
            : inserted(model, &QAbstractItemModel::rowsInserted),
              removed(model, &QAbstractItemModel::rowsRemoved),
              moved(model, &QAbstractItemModel::rowsMoved),
              changed(model, &QAbstractItemModel::dataChanged),
              reset(model, &QAbstractItemModel::modelReset) {}
        QSignalSpy inserted, removed, moved, changed, reset;
    };
    // cards() returns a const reference and Spies takes a plain pointer. The cast is for listening
    // alone; nothing is written through it.
    Spies todo(const_cast<ActionBoardCards*>(&fixture.screen.cards(0)));
    Spies progress(const_cast<ActionBoardCards*>(&fixture.screen.cards(1)));
    Spies done(const_cast<ActionBoardCards*>(&fixture.screen.cards(2)));
    Spies columns(fixture.screen.columns());

    store.setDone("i3", true);

    // To do: i3's row out, alone; no other card changed.
    ASSERT_EQ(todo.removed.count(), 1);
    // The arguments of rowsRemoved are the parent, the first row and the last row. The item i3 was
    // third, so both are 2, which also shows that one row went and not a range.
    EXPECT_EQ(todo.removed.at(0).at(1).toInt(), 2);
    EXPECT_EQ(todo.removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(todo.inserted.count() + todo.moved.count() + todo.changed.count(), 0);
    // Done: i3's row in, alone.
    ASSERT_EQ(done.inserted.count(), 1);
    EXPECT_EQ(done.inserted.at(0).at(1).toInt(), done.inserted.at(0).at(2).toInt());
    EXPECT_EQ(done.removed.count() + done.moved.count() + done.changed.count(), 0);
    EXPECT_EQ(progress.inserted.count() + progress.removed.count() + progress.moved.count() +
                  progress.changed.count(),
              0);
    // The columns: the counts and labels of to do and done, in place.
    EXPECT_EQ(columns.inserted.count() + columns.removed.count() + columns.moved.count(), 0);
    // One signal for each column whose count changed: row 0, to do, then row 2, done. A single
    // signal spanning rows 0 to 2 would also have touched the column in between.
    ASSERT_EQ(columns.changed.count(), 2);
    const auto model = fixture.screen.columns();
    for (int i = 0; i < 2; ++i) {
        const QModelIndex at = columns.changed.at(i).at(0).value<QModelIndex>();
        EXPECT_EQ(at.row(), i == 0 ? 0 : 2);
        // The third argument of dataChanged lists the roles that changed. An empty list would mean
        // that any role may have changed, and would make the delegates read everything again.
        const auto roles = columns.changed.at(i).at(2).value<QList<int>>();
        EXPECT_EQ(roles, (QList<int>{model->role("count"), model->role("label")}));
    }
    EXPECT_EQ(fixture.screen.columns()->rows()[2].count, 1);
    for (const Spies* spies : {&todo, &progress, &done, &columns})
        EXPECT_EQ(spies->reset.count(), 0);
}

TEST(ActionItemsScreenModel, DropsMoveKnownItemsInDroppedOrder) {
    ScreenFixture fixture;
    auto& store = *fixture.testing.store;
    libraryOf(*fixture.testing).swipeDeleteActionItem("i4");
    // Clears the record, so that the calls compared below come from the drops alone.
    store.setDoneCalls.clear();

    fixture.screen.dragEntered(2);
    // The unknown "x" and the deleted i4 are skipped, and the other two are set done in the order
    // dropped, i3 before i1, not in library order. One usable item is enough for the drop to be
    // accepted.
    EXPECT_TRUE(fixture.screen.drop(2, {"x", "i3", "i4", "i1"}));
    EXPECT_EQ(store.setDoneCalls,
              (std::vector<std::pair<std::string, bool>>{{"i3", true}, {"i1", true}}));
    EXPECT_EQ(fixture.screen.dropTarget(), -1);

    fixture.screen.dragEntered(0);
    // Nothing here can be moved, so the drop is refused, but the drop target is given up all the
    // same. Otherwise the column would stay highlighted after the drag is over.
    EXPECT_FALSE(fixture.screen.drop(0, {"x", "i4", "not an item"}));
    EXPECT_EQ(fixture.screen.dropTarget(), -1);

    // Its own column: the same status again, accepted.
    store.setDoneCalls.clear();
    EXPECT_TRUE(fixture.screen.drop(2, {"i1"}));
    EXPECT_EQ(store.setDoneCalls, (std::vector<std::pair<std::string, bool>>{{"i1", true}}));

    // Only this process's payload counts.
    const QString type = QString::fromLatin1(DesignSystem::DragPayload::actionItemType);
    // Goes through the sealed payload that a real drag carries, and takes i1 from done back to the
    // first column. The two refusals after it differ in one thing each: the seal of another
    // process, and a type that is not the action item type.
    EXPECT_TRUE(
        fixture.screen.dropData(0, type, ActionItemsScreenModel::dragData(QStringLiteral("i1"))));
    EXPECT_FALSE(fixture.screen.dropData(
        0, type, DesignSystem::DragPayload::encode({"i1"}, QStringLiteral("another process"))));
    EXPECT_FALSE(fixture.screen.dropData(0, QStringLiteral("text/plain"), QByteArray("i1")));
    // A drag is refused as it enters unless it would be taken.
    struct Entering {
        const char* what;
        QString type;
        QByteArray data;
        bool taken;
    };
    // Each refused row fails for one reason. "nope" has a good seal but no item behind it, the
    // next has a real item but another process's seal, "forged" does not decode, and the last has
    // the wrong type.
    const Entering entering[] = {
        {"this process's item", type, ActionItemsScreenModel::dragData(QStringLiteral("i1")), true},
        {"an item not in the library", type,
         ActionItemsScreenModel::dragData(QStringLiteral("nope")), false},
        {"another process's seal", type,
         DesignSystem::DragPayload::encode({"i1"}, QStringLiteral("another process")), false},
        {"not a payload", type, QByteArray("forged"), false},
        {"another type", QStringLiteral("text/plain"), QByteArray("i1"), false},
    };
    for (const Entering& e : entering)
        EXPECT_EQ(fixture.screen.takesDrop(e.type, e.data), e.taken) << e.what;
    const auto payload = DesignSystem::DragPayload::decode(
        type, ActionItemsScreenModel::dragData(QStringLiteral("i1")));
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, QStringList{"i1"});
}

TEST(ActionItemsScreenModel, LeavingAColumnKeepsANeighboursClaim) {
    ScreenFixture fixture;
    fixture.screen.dragEntered(0);
    // A drag that crosses from one column to the next can enter the new one before it leaves the
    // old one. The late dragLeft(0) must then leave column 1's claim alone; a column gives up the
    // target only while it is the target itself.
    fixture.screen.dragEntered(1);
    fixture.screen.dragLeft(0);
    EXPECT_EQ(fixture.screen.dropTarget(), 1);
    fixture.screen.dragLeft(1);
    EXPECT_EQ(fixture.screen.dropTarget(), -1);
}

TEST(ActionItemsScreenModel, CardsTextsAndMenus) {
    ScreenFixture fixture;
    auto& store = *fixture.testing.store;
    ActionItem progressing = boardItem("i6", "mw", "zofia");
    progressing.status = ActionStatus::inProgress;
    progressing.overdue = true;
    store.addActionItem(progressing);
    ActionItem doneField = boardItem("i7", "mw", "me");
    store.addActionItem(doneField);
    // The item i7 becomes done through the store, not through a status set on the item before it
    // was added. The card must still be in the done column and struck through.
    store.setDone("i7", true);

    const QVariantMap card = fixture.card(1, "i6");
    EXPECT_EQ(card.value("accessibleLabel").toString(), "Task i6, Zofia Marsk, Fri · overdue");
    EXPECT_EQ(card.value("value").toString(), "In progress");
    EXPECT_FALSE(card.value("struck").toBool());
    const QVariantList menu = card.value("menu").toList();
    // The menu leaves out the card's own column, so a card in progress is offered the other two,
    // in board order.
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].toMap().value("label").toString(), "Move to To do");
    EXPECT_EQ(menu[1].toMap().value("label").toString(), "Move to Done");
    EXPECT_EQ(card.value("prefix").toString(), "Workshop");

    EXPECT_TRUE(fixture.card(2, "i7").value("struck").toBool());
    // A meeting gone has no short title to show.
    EXPECT_EQ(fixture.card(0, "i4").value("prefix").toString(), "");
    EXPECT_EQ(fixture.card(0, "i1").value("syncHelp").toString(), "Jira: not sent");
    EXPECT_FALSE(fixture.card(0, "i1").value("syncShowsIcon").toBool());

    // Column 0 is recorded by the store as setDone() with false, as column 2 is with true in the
    // drop test.
    fixture.screen.moveTo("i6", 0);
    EXPECT_EQ(store.setDoneCalls.back(), (std::pair<std::string, bool>{"i6", false}));
}

TEST(ActionItemRules, RowColumnsByWidthClass) {
    // The argument is the width class, from narrow to wide. The window tests meet the same lists:
    // none at 500 points, {140, 120} at 1000 and four columns at 1300.
    EXPECT_TRUE(ActionItemRules::rowColumns(0).empty());
    EXPECT_TRUE(ActionItemRules::rowColumns(1).empty());
    EXPECT_EQ(ActionItemRules::rowColumns(2), (std::vector<double>{140, 120}));
    EXPECT_EQ(ActionItemRules::rowColumns(3), (std::vector<double>{140, 130, 100, 104}));
    EXPECT_EQ(ActionItemRules::rowColumns(4), (std::vector<double>{140, 130, 100, 104}));
}

// Counts headings in the model, which holds them for the whole list, so the result does not depend
// on which rows the view has made.
int headingCount(const ActionItemsScreenModel& screen) {
    const auto& rows = screen.lines().rows();
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const ActionListLine& line) { return line.kind == "group"; }));
}

// The screen in a window of one width.
QByteArray actionItemsQml(double width) {
    // The height is the 640 that setWidth() writes into the layout context; the two have to agree.
    return TestPages::enteredScreenPage(width, 640, "ActionItemsScreen {}");
}

// Puts the fixture's screen in an offscreen window. The fixture is declared before the harness, so
// the QML engine is torn down first, while the objects its bindings refer to still exist.
struct ActionItemsViewRig {
    ScreenFixture fixture;
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit ActionItemsViewRig(double width, DesignSystem::EnvironmentOverrides environment = {}) {
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), fixture.bridge);
        root = harness.loadInline(actionItemsQml(width));
        // A page that fails to load leaves `root` null, which is why tests check it before they
        // use the other members.
        if (!root) return;
        setWidth(width);
        root->setProperty("entered", true);
        harness.settle();
        harness.grab();
    }
    void setWidth(double width) {
        // The page's width and the window's layout context are separate values. Both are written,
        // so that the page is resized and also gets the width class that chooses its layout.
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 640}));
        harness.settle();
        harness.grab();
    }
    QQuickItem* screen() const { return root->property("screen").value<QQuickItem*>(); }
    ActionItemsScreenModel* model() const {
        return screen()->property("screenModel").value<ActionItemsScreenModel*>();
    }
    bool shows(const QString& name) const {
        // False both for an item that was never made and for one that is hidden, so a test that
        // expects false accepts either.
        QQuickItem* item = harness.findItem(name);
        return item && item->isVisible();
    }
    void showBoard() {
        // Sets the navigation state directly instead of clicking the view switch, and gives the
        // page time to build the board.
        Staging::set(navigationOf(*fixture.testing).actionView, Model::ActionView::board);
        harness.settle();
        harness.grab();
    }
};

TEST(ActionItemsScreenQml, ListRowsByWidthClassCheckboxAndSource) {
    ActionItemsViewRig rig(1300);
    ASSERT_NE(rig.root, nullptr);
    for (const char* name : {"actionItems.view.list", "actionItems.view.board", "toolbar.search",
                             "actionItems.list", "actionItems.row.i1"})
        EXPECT_TRUE(rig.shows(name)) << name;
    EXPECT_FALSE(rig.shows("actionItems.row.i3"));  // not the user's
    EXPECT_EQ(rig.screen()->property("columns").toList().size(), 4);
    rig.setWidth(1000);
    EXPECT_EQ(rig.screen()->property("columns").toList(), (QVariantList{140.0, 120.0}));
    rig.setWidth(500);
    EXPECT_TRUE(rig.screen()->property("columns").toList().isEmpty());

    auto& store = *rig.fixture.testing.store;
    // The window is still 500 points wide, so this is the check box of the narrow layout. It is
    // looked up again for the second click, which has to send the opposite value.
    rig.harness.click(rig.harness.findItem("actions.done.i1"));
    EXPECT_EQ(store.setDoneCalls.back(), (std::pair<std::string, bool>{"i1", true}));
    rig.harness.settle();
    rig.harness.click(rig.harness.findItem("actions.done.i1"));
    EXPECT_EQ(store.setDoneCalls.back(), (std::pair<std::string, bool>{"i1", false}));

    rig.harness.click(rig.harness.findItem("toolbar.search"));
    EXPECT_EQ(navigationOf(*rig.fixture.testing).screen.get().kind, Model::Screen::Kind::search);
}

// In a narrow window the strip scrolls: a chip the keyboard reaches is
// brought into view, whole, with its ring.
TEST(ActionItemsScreenQml, AChipTheKeyboardReachesIsInViewWithItsRing) {
    ActionItemsViewRig rig(480);
    ASSERT_NE(rig.root, nullptr);
    // The items under `item`, in visual order, whose QML type is `type`.
    const std::function<void(QQuickItem*, const char*, std::vector<QQuickItem*>&)> ofType =
        [&ofType](QQuickItem* item, const char* type, std::vector<QQuickItem*>& found) {
            // Depth first: a child is added before its own descendants, and siblings follow the
            // order of childItems().
            for (QQuickItem* child : item->childItems()) {
                // The class name of a type written in QML is its name followed by an underscore
                // and a suffix. Asking for "Chip_" therefore finds Chip and leaves out types whose
                // names merely begin with Chip.
                if (QString::fromLatin1(child->metaObject()->className()).startsWith(type))
                    found.push_back(child);
                ofType(child, type, found);
            }
        };
    std::vector<QQuickItem*> chips;
    ofType(rig.screen(), "Chip_", chips);
    ASSERT_EQ(chips.size(), 6u);
    QQuickItem* last = chips.back();
    // The chip's row, in the strip's content, in the strip.
    QQuickItem* flick = last->parentItem()->parentItem()->parentItem();
    ASSERT_NE(flick, nullptr);
    // Positions are taken relative to the strip itself and not its scrolled content, so they
    // change as the strip scrolls. The chip's right edge beyond the strip's width means that it
    // can't be seen yet.
    ASSERT_GT(last->mapToItem(flick, QPointF(last->width(), 0)).x(), flick->width())
        << "the last chip starts out of view";
    // The reason is given as Tab, so the focus counts as coming from the keyboard, which is the
    // case where a ring is expected.
    last->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.settle();
    rig.harness.grab();
    const QRectF box = last->mapRectToItem(flick, QRectF(0, 0, last->width(), last->height()));
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), flick->width());
    std::vector<QQuickItem*> rings;
    ofType(last, "FocusRing", rings);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(rings.front()->isVisible());
}

TEST(ActionItemsScreenQml, ALongListMakesTheRowsInViewAndTabStillWalksEveryRow) {
    ActionItemsViewRig rig(1300);
    ASSERT_NE(rig.root, nullptr);
    auto& store = *rig.fixture.testing.store;
    // The zero keeps the names to two digits, t00 to t59. The items belong to "me" and to the
    // workshop, so the default filter lists them.
    for (int i = 0; i < 60; ++i)
        store.addActionItem(boardItem((i < 10 ? "t0" : "t") + std::to_string(i), "mw", "me"));
    // The fake adds without a word.
    emit store.changed(Model::MeetingStore::Topic::actionItems);
    rig.harness.settle();
    rig.harness.grab();
    // 640 points show about a dozen rows: the others are not made.
    ASSERT_NE(rig.harness.findItem("actionItems.row.t00"), nullptr);
    EXPECT_EQ(rig.harness.findItem("actionItems.row.t59"), nullptr);
    const int made = rig.harness.countOfType("ActionItemsRow");
    // The lower bound shows that the list was really filled, and the upper one that most of its
    // more than sixty rows were not made. The gap leaves room for the row height and for rows made
    // just outside the view.
    EXPECT_GT(made, 5);
    EXPECT_LT(made, 25);

    // Each row is three stops (the row, its check box, its source chip):
    // Tab goes on into rows out of view, and Shift+Tab back.
    const auto focusedName = [&rig] {
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        return focused ? focused->objectName().toStdString() : std::string();
    };
    rig.harness.findItem("actionItems.row.t00")->forceActiveFocus(Qt::TabFocusReason);
    // Three stops a row over forty rows is 120 presses, which leads from the row t00 to the row
    // t40.
    for (int i = 0; i < 3 * 40; ++i) rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "actionItems.row.t40");
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "actions.done.t40");
    // From the check box of t40, the three steps back are the row t40, the source chip of t39 and
    // the check box of t39.
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "actions.done.t39");
    // The focused row is in view.
    QQuickItem* row = rig.harness.findItem("actionItems.row.t39");
    QQuickItem* list = rig.harness.findItem("actionItems.list");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(list, nullptr);
    // Measured in the list's own coordinates: a top of at least 0 and a bottom within the list's
    // height mean that the whole row can be seen, not just a part.
    const QRectF shown = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), list->height());
}

TEST(ActionItemsScreenQml, SwipeAndMenuDeleteRemoveTheGroupAndUndoBringsItBack) {
    // Without the sweep's animation, whose clock is the wall's.
    DesignSystem::EnvironmentOverrides still;
    still.reduceMotion = true;
    ActionItemsViewRig rig(1300, still);
    ASSERT_NE(rig.root, nullptr);
    // The item i2 belongs to "Me" and not "me", so its row is there only with filter 0.
    rig.model()->setFilter(0);
    rig.harness.settle();
    rig.harness.grab();
    auto& testing = rig.fixture.testing;

    // A two-finger swipe to the right on the review's only row.
    QQuickItem* row = rig.harness.findItem("actionItems.row.i2");
    ASSERT_NE(row, nullptr);
    auto* swipe = SwipeGesture::rowOf(row);
    ASSERT_NE(swipe, nullptr);
    SwipeGesture::across(*swipe);
    rig.harness.executor().advance(0.2);
    rig.harness.settle();
    rig.harness.grab();
    // The swipe leaves the deletion pending, which is what lets it be taken back. The list drops
    // the row at once all the same, and since i2 was the review's only item, its heading goes too:
    // three headings become two.
    EXPECT_EQ(libraryOf(*testing).pendingActionDeletions.get(), std::set<std::string>{"i2"});
    EXPECT_EQ(headingCount(*rig.model()), 2);
    EXPECT_EQ(rig.harness.findItem("actionItems.row.i2"), nullptr);
    // Dismissing with true is the undo: the pending deletion is withdrawn, and the row and its
    // heading come back.
    toastsOf(*testing).dismissToast(true);
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_EQ(headingCount(*rig.model()), 3);
    ASSERT_NE(rig.harness.findItem("actionItems.row.i2"), nullptr);

    // Shift+F10 on the focused row opens its menu, whose one entry deletes.
    rig.harness.findItem("actionItems.row.i3")->forceActiveFocus();
    rig.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    rig.harness.settle();
    auto* menu = rig.screen()->property("openedMenu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    QQuickItem* entry = nullptr;
    // The menu's entries are fetched by invoking itemAt() by name, since the menu is known here
    // just as a QObject. The entry's "triggered" signal is then raised the same way, without a
    // click.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->property("text").toString(), "Delete");
    QMetaObject::invokeMethod(entry, "triggered");
    rig.harness.settle();
    // The set holds i3 alone, which also shows that the undo above took i2 out of it.
    EXPECT_EQ(libraryOf(*testing).pendingActionDeletions.get(), std::set<std::string>{"i3"});
}

TEST(ActionItemsScreenQml, NarrowBoardShowsThePickedColumnAndWideningShowsAll) {
    ActionItemsViewRig rig(600);
    ASSERT_NE(rig.root, nullptr);
    rig.showBoard();
    EXPECT_TRUE(rig.shows("actionItems.board"));
    auto* picker = rig.screen()->property("picker").value<QQuickItem*>();
    EXPECT_TRUE(picker->isVisible());
    // The board ignores the default filter, so the label counts the fixture's five items, i3 of
    // another person and i4 without a meeting among them.
    EXPECT_EQ(picker->property("options").toList().at(0).toMap().value("label").toString(),
              "To do · 5");
    EXPECT_TRUE(rig.shows("actionItems.column.todo"));
    EXPECT_FALSE(rig.shows("actionItems.column.done"));
    rig.model()->setBoardColumn(2);
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_TRUE(rig.shows("actionItems.column.done"));
    EXPECT_FALSE(rig.shows("actionItems.column.todo"));

    rig.setWidth(1300);
    for (const char* key : {"todo", "inProgress", "done"})
        EXPECT_TRUE(rig.shows(QString("actionItems.column.") + key)) << key;
    EXPECT_FALSE(picker->isVisible());
    // Widening shows the three columns but does not forget the pick, so a return to the narrow
    // board would show column 2 again.
    EXPECT_EQ(rig.model()->boardColumn(), 2);
    ASSERT_TRUE(rig.shows("actionItems.card.i1"));

    // The focused card's menu: the other columns, then its source line.
    rig.harness.findItem("actionItems.card.i1")->forceActiveFocus();
    rig.harness.key(Qt::Key_Menu);
    rig.harness.settle();
    auto* menu = rig.screen()->property("openedMenu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> texts;
    QQuickItem* last = nullptr;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        // Separators count among the menu's entries but have no text, so they are passed over. The
        // entry kept in `last` is thus the last one with a text, the source line.
        if (!entry || entry->property("text").toString().isEmpty()) continue;
        texts.push_back(entry->property("text").toString().toStdString());
        // Whole, not cut before its time.
        EXPECT_GE(entry->width(), entry->property("naturalWidth").toReal()) << texts.back();
        last = entry;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Move to In progress", "Move to Done",
                                               "Open source line at 12:04"}));
    ASSERT_NE(last, nullptr);
    QMetaObject::invokeMethod(last, "triggered");
    // The entry leads to the transcript of the card's own meeting: i1 belongs to "mw".
    EXPECT_EQ(navigationOf(*rig.fixture.testing).screen.get(),
              Model::Screen::detail("mw", Model::DetailTab::transcript));
}

// A long board makes the cards it shows and none below the board's edge;
// Tab still walks every stop of a column's cards in order, bringing the
// next card into view, then on to the next column, and Shift+Tab back.
TEST(ActionItemsScreenQml, ALongBoardMakesTheCardsInViewAndTabStillWalksEveryCard) {
    ActionItemsViewRig rig(1300);
    ASSERT_NE(rig.root, nullptr);
    auto& store = *rig.fixture.testing.store;
    for (int i = 0; i < 60; ++i)
        store.addActionItem(boardItem((i < 10 ? "b0" : "b") + std::to_string(i), "mw", "me"));
    ActionItem progressing = boardItem("p1", "mw", "me");
    progressing.status = ActionStatus::inProgress;
    store.addActionItem(progressing);
    emit store.changed(Model::MeetingStore::Topic::actionItems);
    rig.showBoard();
    std::vector<std::string> todo;
    // Takes the expected order from the model, not from a list written here. The five items of the
    // fixture and the sixty added make 65 cards.
    for (const ActionBoardCard& card : rig.model()->cards(0).rows()) todo.push_back(card.itemID);
    ASSERT_GT(todo.size(), 60u);
    const auto cardName = [](const std::string& id) { return "actionItems.card." + id; };
    // 640 points show a few cards of each column.
    ASSERT_NE(rig.harness.findItem(QString::fromStdString(cardName(todo.front()))), nullptr);
    EXPECT_EQ(rig.harness.findItem(QString::fromStdString(cardName(todo.back()))), nullptr);
    const int made = rig.harness.countOfType("ActionItemsBoardCard");
    EXPECT_GT(made, 3);
    EXPECT_LT(made, 25);

    // Each card is two stops, the card and its source chip.
    const auto focusedCard = [&rig]() -> std::string {
        // When the source chip has the focus, the card is one of its parents. Walking up therefore
        // names the same card for both of its stops, and onChip() tells the two apart. The result
        // is empty when the focus is outside the cards.
        for (QQuickItem* item = rig.harness.window()->activeFocusItem(); item;
             item = item->parentItem()) {
            if (item->objectName().startsWith("actionItems.card."))
                return item->objectName().toStdString();
        }
        return {};
    };
    const auto onChip = [&rig] {
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        return focused && !focused->objectName().startsWith("actionItems.card.");
    };
    rig.harness.findItem(QString::fromStdString(cardName(todo.front())))
        ->forceActiveFocus(Qt::TabFocusReason);
    // Each round checks the card, presses Tab and checks its chip. The second Tab is left out for
    // the last card, so the loop ends with the focus on that card's chip and the last card can be
    // measured before the focus moves on.
    for (std::size_t at = 0; at < todo.size(); ++at) {
        ASSERT_EQ(focusedCard(), cardName(todo[at])) << at;
        ASSERT_FALSE(onChip()) << at;
        rig.harness.key(Qt::Key_Tab);
        ASSERT_EQ(focusedCard(), cardName(todo[at])) << at;
        ASSERT_TRUE(onChip()) << at;
        if (at + 1 < todo.size()) rig.harness.key(Qt::Key_Tab);
    }
    // The focused card is in view.
    QQuickItem* last = rig.harness.findItem(QString::fromStdString(cardName(todo.back())));
    QQuickItem* board = rig.harness.findItem("actionItems.board");
    ASSERT_NE(last, nullptr);
    const QRectF shown = last->mapRectToItem(board, QRectF(0, 0, last->width(), last->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), board->height());
    // One Tab from the last chip of the first column leads to the first card of the next, p1. One
    // step back must land on that chip again, although the column is a long scrolled list.
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(focusedCard(), cardName("p1"));
    EXPECT_FALSE(onChip());
    rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedCard(), cardName(todo.back()));
    EXPECT_TRUE(onChip());
    // The decrement comes after the comparison, so with 65 cards the body runs for 63 down to 50,
    // fourteen cards. Each round is two steps back: from a chip to its own card, then to the chip
    // of the card before.
    for (std::size_t at = todo.size() - 1; at-- > todo.size() - 15;) {
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focusedCard(), cardName(todo[at])) << at;
        ASSERT_TRUE(onChip()) << at;
    }
}

// Counts the items of a QML type made under an item from now on, those
// gone since included: each item added anywhere below is watched in turn.
class MadeCounter {
  public:
    MadeCounter(QQuickItem* root, QString type) : type_(std::move(type)) { watch(root); }
    int made() const { return made_; }

  private:
    void watch(QQuickItem* item) {
        // The signal below reports that the children changed but not which one is new, so the
        // children are gone through again each time. The set makes sure that an item is counted
        // and connected once.
        if (!watched_.insert(item).second) return;
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(type_ + "_")) ++made_;
        // Memory can be used again: a new item at the address of a destroyed one would look
        // already watched and go uncounted if the pointer stayed in the set. The count itself is
        // not lowered, as it is of items made.
        QObject::connect(item, &QObject::destroyed, &guard_,
                         [this, item] { watched_.erase(item); });
        QObject::connect(item, &QQuickItem::childrenChanged, &guard_, [this, item] {
            for (QQuickItem* child : item->childItems()) watch(child);
        });
        // Items that already have children when they are added send no signal for them, so the
        // present children are watched here as well.
        for (QQuickItem* child : item->childItems()) watch(child);
    }

    QString type_;
    // The context of the connections, which end when it is destroyed with the counter. Being a
    // QObject, it also keeps the counter from being copied, which matters because the lambdas hold
    // `this`.
    QObject guard_;
    std::set<QQuickItem*> watched_;
    int made_ = 0;
};

// A column of thousands of cards: switching to the board makes about a
// screenful of them and never all, the column is no taller than the board
// that shows it, and Tab still reaches the column's last card, brought
// into view. In the wide board of three columns and in the narrow one of
// the column picked.
TEST(ActionItemsScreenQml, AColumnOfThousandsMakesTheCardsInView) {
    struct Case {
        double width;
        int shownColumns;
    };
    // At 1300 points the three columns stand side by side, and at 600 there is the one picked. The
    // limits below scale with that number: 75 cards and 25.
    for (const Case& with : {Case{1300, 3}, Case{600, 1}}) {
        SCOPED_TRACE(with.width);
        ActionItemsViewRig rig(with.width);
        ASSERT_NE(rig.root, nullptr);
        auto& store = *rig.fixture.testing.store;
        // Starting at 10000 gives the ids the same length, k10000 to k11999. With the fixture's
        // five items the first column holds 2005 cards.
        for (int i = 0; i < 2000; ++i)
            store.addActionItem(boardItem("k" + std::to_string(10000 + i), "mw", "me"));
        ActionItem progressing = boardItem("p1", "mw", "me");
        progressing.status = ActionStatus::inProgress;
        store.addActionItem(progressing);
        emit store.changed(Model::MeetingStore::Topic::actionItems);
        rig.harness.settle();
        // Set up before the board opens, so that cards made and thrown away while it lays itself
        // out are counted too. A count of the items present afterwards would miss them.
        const MadeCounter cards(rig.screen(), "ActionItemsBoardCard");
        rig.showBoard();
        const auto& todo = rig.model()->cards(0).rows();
        ASSERT_GT(todo.size(), 2000u);
        const auto cardName = [](const std::string& id) {
            return QString::fromStdString("actionItems.card." + id);
        };
        QQuickItem* board = rig.harness.findItem("actionItems.board");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(rig.harness.countOfType("ActionItemsBoardColumn"), with.shownColumns);
        for (QQuickItem* column : rig.harness.itemsOfType("ActionItemsBoardColumn"))
            EXPECT_LE(column->height(), board->height()) << column->objectName().toStdString();
        EXPECT_GT(rig.harness.countOfType("ActionItemsBoardCard"), 3);
        EXPECT_LT(cards.made(), 25 * with.shownColumns);
        ASSERT_NE(rig.harness.findItem(cardName(todo.front().itemID)), nullptr);
        EXPECT_EQ(rig.harness.findItem(cardName(todo.back().itemID)), nullptr);

        // The narrow board has no next column to step back from, so the rest is for the wide one.
        if (with.shownColumns < 3) continue;
        // Shift+Tab from the next column's first card lands on this
        // column's last, brought into view.
        rig.harness.findItem(cardName("p1"))->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem* last = rig.harness.findItem(cardName(todo.back().itemID));
        ASSERT_NE(last, nullptr);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        // Stepping back lands on the card's last stop, which can be an item inside the card, so
        // either the card or something within it may have the focus.
        EXPECT_TRUE(focused == last || last->isAncestorOf(focused));
        const QRectF shown =
            last->mapRectToItem(board, QRectF(0, 0, last->width(), last->height()));
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), board->height());
        EXPECT_LT(rig.harness.countOfType("ActionItemsBoardCard"), 25 * with.shownColumns);
    }
}

// A meeting of a 200-character title: its heading in the list elides the
// title and keeps the header whole, and the card's source chip elides the
// name and keeps the time, each within its row or card.
TEST(ActionItemsScreenQml, AMeetingsLongTitleElidesInItsHeadingAndCardChip) {
    // The first part is 19 characters long, and 181 more make 200. The long run of one letter
    // can't be broken between words.
    const std::string title = "Quarterly planning " + std::string(181, 'w');
    for (const double width : {600.0, 1300.0}) {
        SCOPED_TRACE(width);
        ActionItemsViewRig rig(width);
        ASSERT_NE(rig.root, nullptr);
        auto& store = *rig.fixture.testing.store;
        Model::Meeting long_ = TestMeetings::ready("ml", title);
        // The heading shows the title and the card's chip the short title, so both are made long.
        long_.short_ = title;
        store.addMeeting(long_);
        ActionItem item = boardItem("il", "ml", "me");
        // The one card of its column, in view.
        item.status = ActionStatus::inProgress;
        store.addActionItem(item);
        emit store.changed(Model::MeetingStore::Topic::actionItems);
        rig.harness.settle();
        rig.harness.grab();

        // The texts under `item`, by their text.
        const auto textsOf = [](QQuickItem* item) {
            std::vector<QQuickItem*> found;
            std::vector<QQuickItem*> pending{item};
            while (!pending.empty()) {
                QQuickItem* at = pending.back();
                pending.pop_back();
                // Takes in types derived from the plain text item as well. The walk uses a stack,
                // so the texts don't come in reading order.
                if (at->inherits("QQuickText")) found.push_back(at);
                for (QQuickItem* child : at->childItems()) pending.push_back(child);
            }
            return found;
        };
        const auto rightIn = [](QQuickItem* text, QQuickItem* frame) {
            return text->mapToItem(frame, QPointF(text->width(), 0)).x();
        };
        QQuickItem* heading = nullptr;
        // The fixture's own meetings have headings too, so the right one is found by its title.
        for (QQuickItem* found : rig.harness.itemsOfType("ActionItemsGroupHeading"))
            if (found->property("title").toString().toStdString() == title) heading = found;
        ASSERT_NE(heading, nullptr);
        int headingTexts = 0;
        for (QQuickItem* text : textsOf(heading)) {
            const QString shown = text->property("text").toString();
            ++headingTexts;
            EXPECT_LE(rightIn(text, heading), heading->width() + 0.5) << shown.toStdString();
            // The title must be cut and the other text, the header with its count, must not be.
            // The count of two after the loop makes sure that both were really looked at.
            EXPECT_EQ(text->property("truncated").toBool(), shown.toStdString() == title)
                << shown.toStdString();
        }
        EXPECT_EQ(headingTexts, 2);

        rig.showBoard();
        // Needed at 600 points, where just the picked column is shown; the card is in progress,
        // which is column 1.
        rig.model()->setBoardColumn(1);
        rig.harness.settle();
        rig.harness.grab();
        QQuickItem* card = rig.harness.findItem("actionItems.card.il");
        ASSERT_NE(card, nullptr);
        QQuickItem* chip = nullptr;
        for (QQuickItem* found : rig.harness.itemsOfType("CitationChip"))
            if (card->isAncestorOf(found)) chip = found;
        ASSERT_NE(chip, nullptr);
        EXPECT_LE(rightIn(chip, card), card->width());
        std::vector<std::string> shown;
        for (QQuickItem* text : textsOf(chip)) {
            // Hidden texts take no part in what the reader sees, so they are left out of the
            // widths and of the comparison.
            if (!text->isVisible()) continue;
            EXPECT_LE(rightIn(text, chip), chip->width() + 0.5);
            shown.push_back(text->property("truncated").toBool()
                                ? "elided"
                                : text->property("text").toString().toStdString());
        }
        // Sorting makes the comparison independent of the order of the walk. The time begins with
        // a space, which sorts before the "e" of "elided".
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{" · 12:04", "elided"}));
    }
}

TEST(ActionItemsScreenQml, AMovedCardLeavesTheOtherCardsAndColumnsBe) {
    ActionItemsViewRig rig(1300);
    ASSERT_NE(rig.root, nullptr);
    rig.showBoard();
    // A QPointer turns null when its item is destroyed. A new card that happened to get the old
    // address would therefore not pass for the one kept, as it could with a plain pointer.
    const QPointer<QQuickItem> kept = rig.harness.findItem("actionItems.card.i1");
    const QPointer<QQuickItem> column = rig.harness.findItem("actionItems.column.todo");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(rig.harness.findItem("actionItems.card.i3"), nullptr);

    rig.model()->moveTo("i3", 2);
    rig.harness.settle();
    rig.harness.grab();
    EXPECT_EQ(rig.harness.findItem("actionItems.card.i1"), kept.data());
    EXPECT_EQ(rig.harness.findItem("actionItems.column.todo"), column.data());
    // The moved card is looked up afresh, since its old row was taken out and a row put into
    // another model. It must now be struck through, as a done card is.
    QQuickItem* moved = rig.harness.findItem("actionItems.card.i3");
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->property("struck").toBool());
}

TEST(ActionItemsScreenQml, DragPreviewIsA220PointCardOfAtMostTwoLines) {
    ActionItemsViewRig rig(1300);
    ASSERT_NE(rig.root, nullptr);
    QFont font;
    font.setPixelSize(13);
    const QColor text(Qt::black);
    const QColor fill(Qt::white);
    const QColor border(Qt::gray);
    const QImage one = rig.model()->dragPreview("Send the deck", font, text, fill, border);
    // Fifty characters six times over make 300, far more than two lines of a 220-point card can
    // hold, so the text has to be cut.
    const QImage many = rig.model()->dragPreview(
        QString("Send the revised deck to the client before Friday ").repeated(6), font, text, fill,
        border);
    EXPECT_EQ(one.width(), 220);
    EXPECT_EQ(many.width(), 220);
    // The height is the lines plus 16 of padding. If a line were 15 high, the cards would be 31
    // and 46, so the padding is taken off before the line is doubled.
    const int lineHeight = one.height() - 16;
    EXPECT_GT(lineHeight, 0);
    EXPECT_EQ(many.height(), 2 * lineHeight + 16);
    // The card's fill shows inside its border, the corners stay clear.
    EXPECT_EQ(one.pixelColor(4, one.height() / 2), fill);
    // The corners are rounded, so the outermost pixel stays transparent and whatever is under the
    // drag shows there.
    EXPECT_EQ(one.pixelColor(0, 0).alpha(), 0);
}

TEST(ActionItemsScreenQml, RendersListAndBoardInLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-action-items";
    QDir().mkpath(folder);
    // Two views, two widths and two schemes give eight pictures in the temporary folder, with
    // names such as "board-600-dark.png". They are there to be looked at; what the test itself
    // asserts is that the page loads in each setting.
    for (const bool board : {false, true}) {
        for (const double width : {600.0, 1300.0}) {
            for (const auto scheme :
                 {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
                const bool dark = scheme == DesignSystem::ColorScheme::dark;
                DesignSystem::EnvironmentOverrides environment;
                environment.colorScheme = scheme;
                // Holds the motion still, so that a picture does not depend on the moment at which
                // it was taken.
                environment.staticMotion = true;
                ActionItemsViewRig rig(width, environment);
                ASSERT_NE(rig.root, nullptr);
                rig.model()->setFilter(0);
                if (board) rig.showBoard();
                rig.harness.settle();
                const QImage image = rig.harness.grab();
                image.save(folder + "/" + (board ? "board-" : "list-") + QString::number(width) +
                           (dark ? "-dark" : "-light") + ".png");
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
