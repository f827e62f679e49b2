/*
 * Checks how the store lists action items, glossary terms and templates, what an update leaves
 * alone, and which changes it announces. The tests write through the store's calls, then read back
 * through it or by raw SQL. Calling announced() hands over the changes so far and empties the
 * list, so a bare call discards what the setup caused before the step under test. Raw SQL also
 * plants values that the typed calls can't write, to see how they read back.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

class ActionItems : public test::WatchedStoreTest {
  protected:
    void SetUp() override {
        WatchedStoreTest::SetUp();
        // Both meetings must exist first, because an item of an unknown meeting is refused. The
        // raw inserts announce nothing, so the first test can compare exactly its own three
        // writes.
        for (const auto* id : {"A", "B"})
            exec(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
                "'T', 1, 1, 1)",
                {id});
    }

    // The remaining fields keep the record's defaults, so a test sets just those it is about.
    static ActionItemRecord item(const std::string& id, const std::string& meeting) {
        ActionItemRecord a;
        a.id = id;
        a.meetingID = meeting;
        a.task = "task " + id;
        return a;
    }

    // Without a meeting the list spans both; rejected set to true adds the rejected items to the
    // others. The store's order is kept, so comparing ids checks the order too.
    std::vector<std::string> ids(const std::optional<std::string>& meeting, bool rejected) {
        std::vector<std::string> out;
        for (const auto& a : store->actionItems(meeting, rejected)) out.push_back(a.id);
        return out;
    }

    // Reads the column itself, to tell a kept position from a new one that happens to sort the
    // same.
    std::int64_t position(const std::string& id) {
        return count("SELECT position FROM action_items WHERE id = ?", {id});
    }
};

TEST_F(ActionItems, PositionsRunOverAllMeetingsAndUpdatesKeepThem) {
    clock = 5;
    store->upsertActionItem(item("a1", "A"));
    store->upsertActionItems({item("a2", "A"), item("b1", "B")});
    store->upsertActionItem(item("a3", "A"));
    // Each names the meetings whose items it wrote.
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::actionItems({"A"}), StoreChange::actionItems({"A", "B"}),
                           StoreChange::actionItems({"A"})}));
    // One counter serves both meetings: b1 takes 2, so meeting A holds 0, 1 and 3. The gap does
    // not disturb A's order.
    for (const auto& [id, p] : std::vector<std::pair<std::string, std::int64_t>>{
             {"a1", 0}, {"a2", 1}, {"b1", 2}, {"a3", 3}})
        EXPECT_EQ(position(id), p) << id;
    EXPECT_EQ(ids("A", false), (std::vector<std::string>{"a1", "a2", "a3"}));

    // Every field but the position and creation time follows the update,
    // the meeting included.
    auto moved = item("a1", "B");
    moved.task = "renamed";
    moved.ownerID = "pa";
    moved.dueLabel = "Fri";
    moved.dueDate = 1234.5;
    moved.priority = Priority::high;
    moved.status = ActionStatus::inProgress;
    moved.sourceLineID = "L-0001";
    moved.sourceTime = "00:12";
    moved.sync = SyncState::sent;
    moved.externalKey = "K-1";
    moved.suggestion = SuggestionState::pending;
    // Moves from 5 to 9 so that the two timestamps differ: created_at must still be 5 after the
    // update.
    clock = 9;
    store->upsertActionItem(moved);
    EXPECT_EQ(store->actionItem("a1"), moved);
    EXPECT_EQ(position("a1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM action_items WHERE id = 'a1' AND created_at = 5 AND "
                    "updated_at = 9"),
              1);
    // Position 0 went along to meeting B, so a1 lists ahead of b1, which stands at 2.
    EXPECT_EQ(ids("B", false), (std::vector<std::string>{"a1", "b1"}));
    EXPECT_FALSE(store->actionItem("zz"));

    // An item of an unknown meeting fails the batch whole.
    announced();
    // a4 is valid and stands first in the batch, so an unchanged dump shows that it was rolled
    // back together with g1.
    const auto before = dump();
    EXPECT_THROW(store->upsertActionItems({item("a4", "A"), item("g1", "ghost")}), StoreError);
    EXPECT_EQ(dump(), before);
    store->upsertActionItems({});
    EXPECT_TRUE(announced().empty());
}

TEST_F(ActionItems, SettersRejectedItemsAndForgivingReads) {
    for (const auto* id : {"a1", "a2", "a3"}) store->upsertActionItem(item(id, "A"));
    store->upsertActionItem(item("b1", "B"));
    announced();
    // Rejecting hides the item but keeps its row and place: with rejected ones included, a2 is
    // again between a1 and a3.
    store->setSuggestion("a2", SuggestionState::rejected);
    EXPECT_EQ(ids("A", false), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(ids("A", true), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(ids(std::nullopt, true), (std::vector<std::string>{"a1", "a2", "a3", "b1"}));
    EXPECT_EQ(ids(std::nullopt, false), (std::vector<std::string>{"a1", "a3", "b1"}));

    store->setStatus("a1", ActionStatus::inProgress);
    store->setDone("a1", false);
    EXPECT_EQ(store->actionItem("a1")->status, ActionStatus::todo);
    store->setDone("a3", true);
    EXPECT_EQ(store->actionItem("a3")->status, ActionStatus::done);
    store->setSync("a1", SyncState::failed, "K-9");
    // A missing key clears the stored one; K-9 from the failed attempt must not survive.
    store->setSync("a1", SyncState::sent, std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM action_items WHERE id = 'a1' AND sync = 'Sent' AND "
                    "external_key IS NULL"),
              1);
    // Unknown ids change nothing and still announce, naming no meeting.
    store->setStatus("zz", ActionStatus::done);
    store->deleteActionItem("zz");
    store->deleteActionItem("a3");
    const auto ofA = StoreChange::actionItems({"A"});
    const auto none = StoreChange::actionItems(std::vector<std::string>{});
    // Six setter calls on meeting A's items, two calls for the unknown id, then the deletion of
    // a3, which still names the meeting its row belonged to.
    EXPECT_EQ(announced(), (std::vector{ofA, ofA, ofA, ofA, ofA, ofA, none, none, ofA}));
    EXPECT_FALSE(store->actionItem("a3"));

    // Texts that match no enum value. Each column falls back to its own default, and the read as a
    // whole still succeeds.
    exec(
        "UPDATE action_items SET priority = 'Urgent', status = 'Blocked', sync = 'Lost', "
        "suggestion = 'maybe' WHERE id = 'b1'");
    const auto read = store->actionItem("b1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->priority, Priority::medium);
    EXPECT_EQ(read->status, ActionStatus::todo);
    EXPECT_EQ(read->sync, SyncState::notSent);
    EXPECT_EQ(read->suggestion, SuggestionState::none);
}

class Glossary : public test::WatchedStoreTest {
  protected:
    static GlossaryRecord term(const std::string& t, const std::string& source,
                               const std::string& definition = "") {
        return GlossaryRecord{t, "Product", "", definition, "EN", 1, source};
    }
    // Joins term and source so that one comparison covers spelling, source and order.
    std::vector<std::string> terms() {
        std::vector<std::string> out;
        for (const auto& g : store->glossary()) out.push_back(g.term + "/" + g.source);
        return out;
    }
};

TEST_F(Glossary, CaseVariantsUpdateTheStoredTermInPlace) {
    store->upsertGlossaryTerm(term("Orvo API", "local"));
    store->upsertGlossaryTerm(term("Kanban", "local"));
    // Terms match without regard to case, so this lands on "Orvo API". The stored spelling and
    // place stay; source, definition and count come from the newer record.
    auto changed = term("ORVO api", "import", "the interface");
    changed.seenCount = 7;
    store->upsertGlossaryTerm(changed);
    EXPECT_EQ(announced(), std::vector(3, StoreChange::glossary()));
    const auto list = store->glossary();
    ASSERT_EQ(list.size(), 2u);
    auto expected = changed;
    expected.term = "Orvo API";
    EXPECT_EQ(list.front(), expected);

    store->deleteGlossaryTerm("orvo Api");
    EXPECT_EQ(terms(), (std::vector<std::string>{"Kanban/local"}));
    EXPECT_EQ(announced(), std::vector{StoreChange::glossary()});
}

TEST_F(Glossary, ReplacingASourceTakesOverItsTermsAndKeepsOthers) {
    store->upsertGlossaryTerm(term("Alpha", "import"));
    store->upsertGlossaryTerm(term("Beta", "local"));
    store->upsertGlossaryTerm(term("Gamma", "import"));
    // The first argument decides the source, whatever the records say. BETA matches the local
    // Beta, which becomes an import term with its old spelling; Alpha and Gamma are not in the new
    // list and go.
    store->replaceGlossary("import", {term("BETA", "ignored", "taken"), term("Delta", "local")});
    EXPECT_EQ(terms(), (std::vector<std::string>{"Beta/import", "Delta/import"}));
    EXPECT_EQ(store->glossary().front().definition, "taken");
    store->upsertGlossaryTerm(term("Epsilon", "local"));
    // An empty list clears the source. Beta goes too, since the earlier replacement made it an
    // import term.
    store->replaceGlossary("import", {});
    EXPECT_EQ(terms(), (std::vector<std::string>{"Epsilon/local"}));
    EXPECT_EQ(announced(), std::vector(6, StoreChange::glossary()));
}

TEST_F(Glossary, AnEditDeletesThenUpsertsInOneAnnouncedWrite) {
    store->upsertGlossaryTerm(term("Alpha", "local"));
    store->upsertGlossaryTerm(term("Beta", "local"));
    store->upsertGlossaryTerm(term("Gamma", "local"));
    announced();
    // "Nowhere" matches no term and is passed over. ALPHA shows its new spelling because the
    // deletion leaves no row whose spelling would be kept.
    store->editGlossary({"alpha", "Nowhere"}, {term("BETA", "local", "taken"),
                                               term("Delta", "local"), term("ALPHA", "local")});
    // Beta is updated where it stands; Alpha, deleted first, comes back last.
    EXPECT_EQ(terms(), (std::vector<std::string>{"Beta/local", "Gamma/local", "Delta/local",
                                                 "ALPHA/local"}));
    EXPECT_EQ(store->glossary().front().definition, "taken");
    EXPECT_EQ(announced(), std::vector{StoreChange::glossary()});

    // An edit with nothing in it counts as no write and announces nothing.
    store->editGlossary({}, {});
    EXPECT_TRUE(announced().empty());
}

class Templates : public test::WatchedStoreTest {
  protected:
    static TemplateRecord summaryTemplate(const std::string& name, const std::string& rule = "") {
        return TemplateRecord{name, "doc", "builtin", "about " + name, {"Decisions", "Next"}, rule};
    }
    // Reads the numbers by SQL because a gap would not show in the order of templates().
    std::vector<std::pair<std::string, std::int64_t>> positions() {
        std::vector<std::pair<std::string, std::int64_t>> out;
        store->read([&](Connection& c) {
            c.forEachRow("SELECT name, position FROM templates ORDER BY position", {},
                         [&](const Row& r) { out.emplace_back(r.text(0), r.int_(1)); });
        });
        return out;
    }
    using Positions = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(Templates, ReplaceUpsertAndDelete) {
    for (const auto* name : {"a", "b", "c", "d", "e"}) store->upsertTemplate(summaryTemplate(name));
    // The new list clears the five old templates and counts from 0 again. The repeated y keeps its
    // first place, 1, but takes the last contents, so z gets 2 and not 3.
    store->replaceTemplates({summaryTemplate("x"), summaryTemplate("y", "first"),
                             summaryTemplate("z"), summaryTemplate("y", "last")});
    EXPECT_EQ(positions(), (Positions{{"x", 0}, {"y", 1}, {"z", 2}}));
    EXPECT_EQ(store->templates()[1], summaryTemplate("y", "last"));
    // A new name goes one past the highest position, 3 here, while x changes in place at 0.
    store->upsertTemplate(summaryTemplate("w"));
    store->upsertTemplate(summaryTemplate("x", "changed"));
    EXPECT_EQ(positions(), (Positions{{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3}}));
    EXPECT_EQ(store->templates().front(), summaryTemplate("x", "changed"));
    store->deleteTemplate("y");
    store->deleteTemplate("X");  // names compare exactly
    EXPECT_EQ(positions(), (Positions{{"x", 0}, {"z", 2}, {"w", 3}}));
    // Five upserts, the replacement, two more upserts and two deletions make ten; deleting "X"
    // announces although it matches nothing.
    EXPECT_EQ(announced(), std::vector(10, StoreChange::templates()));

    // Numbers where strings belong make the whole list read as empty. With y gone, z is at index
    // 1.
    exec("UPDATE templates SET sections = '[1, 2]' WHERE name = 'z'");
    EXPECT_TRUE(store->templates()[1].sections.empty());
}

}  // namespace
}  // namespace OrvoStore
