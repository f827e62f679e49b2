/*
 * Drives the store's folder calls and checks the records they return, the order folders are listed
 * in, how meetings are filed and counted, and which changes are announced. States the public calls
 * cannot produce, such as equal positions or meetings with chosen start times, are written
 * straight into the tables with exec. announced() hands over the changes gathered since its last
 * call, so a bare call to it throws away what the setup caused before the next check. The time the
 * store stamps on its writes comes from `clock`, which a test sets before the call it wants to
 * recognise.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

class Folders : public test::WatchedStoreTest {
  protected:
    // Keeps the order folders() returns, so comparing the result checks the listing order and the
    // stored numbers together.
    std::vector<std::pair<std::string, std::int64_t>> positions() {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& f : store->folders()) out.emplace_back(f.id, f.position);
        return out;
    }
    // A null folder is bound as SQL NULL, which is how an unfiled meeting is stored. updated_at
    // starts at 1, so a later stamp of 99 or 123 shows which rows an operation touched.
    void meeting(const std::string& id, double startedAt, const char* folder) {
        exec(
            "INSERT INTO meetings (id, title, started_at, folder_id, created_at, updated_at) "
            "VALUES (?, 'T', ?, ?, 1, 1)",
            {id, startedAt, folder ? SQLValue(folder) : SQLValue()});
    }
    using Positions = std::vector<std::pair<std::string, std::int64_t>>;
};

TEST_F(Folders, CreateRenameRestyleAndListInOrder) {
    clock = 7;
    EXPECT_EQ(store->createFolder("a", "A", "blue", "star"),
              (FolderRecord{"a", "A", "blue", "star", 0, 7}));
    EXPECT_EQ(announced(), std::vector{StoreChange::folders()});
    store->createFolder("b", "B", std::nullopt, std::nullopt);
    store->createFolder("c", "C", std::nullopt, std::nullopt);
    // Deleting b leaves a gap at 1. The next folder goes one past the highest position left, so d
    // gets 3, not 2, the number of folders remaining.
    EXPECT_EQ(store->deleteFolder("b"), 0);
    store->createFolder("d", "D", std::nullopt, std::nullopt);
    EXPECT_EQ(positions(), (Positions{{"a", 0}, {"c", 2}, {"d", 3}}));
    EXPECT_THROW(store->createFolder("a", "again", std::nullopt, std::nullopt), StoreError);

    store->renameFolder("a", "Work");
    // Passing nullopt clears the stored colour and symbol; it does not mean "leave as it is".
    store->setFolderAppearance("a", std::nullopt, std::nullopt);
    EXPECT_EQ(store->folder("a"), (FolderRecord{"a", "Work", std::nullopt, std::nullopt, 0, 7}));
    announced();
    // Both calls must fail for an id that does not exist and must announce nothing.
    for (const auto& body : std::vector<std::function<void()>>{
             [&] { store->renameFolder("x", "X"); },
             [&] { store->setFolderAppearance("x", "red", std::nullopt); }}) {
        try {
            body();
            ADD_FAILURE() << "accepted an unknown folder";
        } catch (const StoreError& e) {
            EXPECT_EQ(e, StoreError::notFound("folder"));
        }
    }
    EXPECT_TRUE(announced().empty());

    // Equal positions: by creation time, then by insertion.
    exec("UPDATE folders SET position = 5");
    // c and d now share creation time 1 while a keeps 7. c was inserted before d, which gives c,
    // d, a.
    exec("UPDATE folders SET created_at = 1 WHERE id IN ('d', 'c')");
    std::vector<std::string> ids;
    for (const auto& f : store->folders()) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "d", "a"}));
}

TEST_F(Folders, ReorderPutsTheNamedFirstAndKeepsTheRest) {
    for (const auto* id : {"a", "b", "c"}) store->createFolder(id, id, std::nullopt, std::nullopt);
    // The unknown x is skipped without using up a number, the second c is ignored, and b, which is
    // not named, follows the named ones: c 0, a 1, b 2.
    store->reorderFolders({"c", "x", "c", "a"});
    EXPECT_EQ(positions(), (Positions{{"c", 0}, {"a", 1}, {"b", 2}}));
    exec("UPDATE folders SET position = 9 WHERE id = 'a'");
    // With no names the current order is kept but renumbered without gaps: c 0, b 2, a 9 become 0,
    // 1, 2.
    store->reorderFolders({});
    EXPECT_EQ(positions(), (Positions{{"c", 0}, {"b", 1}, {"a", 2}}));
}

TEST_F(Folders, FilingDeletingAndCounting) {
    EXPECT_EQ(store->folderCounts(), OrvoStore::FolderCountsRecord{});
    store->createFolder("A", "A", std::nullopt, std::nullopt);
    store->createFolder("B", "B", std::nullopt, std::nullopt);
    meeting("m1", 10, "A");
    meeting("m2", 20, "A");
    meeting("m3", 30, "B");
    meeting("m4", 40, nullptr);
    meeting("m5", 40, nullptr);
    // Five meetings in all, two without a folder (m4 and m5), then the count for each folder.
    EXPECT_EQ(store->folderCounts(), (OrvoStore::FolderCountsRecord{5, 2, {{"A", 2}, {"B", 1}}}));
    // The latest start comes first: m2 at 20 precedes m1 at 10.
    EXPECT_EQ(store->meetingIDsInFolder("A"), (std::vector<std::string>{"m2", "m1"}));
    EXPECT_EQ(store->meetingIDsInFolder(std::nullopt), (std::vector<std::string>{"m4", "m5"}));

    announced();
    clock = 99;
    store->moveMeeting("m4", "B");
    store->moveMeeting("m3", std::nullopt);
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::meetings({"m4"}), StoreChange::meetings({"m3"})}));
    EXPECT_EQ(store->meeting("m4")->folderID, "B");
    EXPECT_FALSE(store->meeting("m3")->folderID);
    EXPECT_EQ(count("SELECT count(*) FROM meetings WHERE updated_at = 99"), 2);
    // The error names what was missing, the folder in the first case and the meeting in the
    // second, and m1 has to stay in A.
    for (const auto& [meetingID, folderID, what] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"m1", "nope", "folder"}, {"ghost", "B", "meeting"}}) {
        try {
            store->moveMeeting(meetingID, folderID);
            ADD_FAILURE() << meetingID;
        } catch (const StoreError& e) {
            EXPECT_EQ(e, StoreError::notFound(what));
        }
    }
    EXPECT_EQ(store->meeting("m1")->folderID, "A");
    EXPECT_TRUE(announced().empty());

    clock = 123;
    // The result is the number of meetings that were unfiled. m1 and m2 were still in A; they lose
    // their folder and get a new updated_at, but are not deleted.
    EXPECT_EQ(store->deleteFolder("A"), 2);
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::folders(), StoreChange::meetings({"m2", "m1"})}));
    EXPECT_EQ(count("SELECT count(*) FROM meetings WHERE folder_id IS NULL AND updated_at = 123"),
              2);
    EXPECT_EQ(store->meetingCount(), 5);
    // Deleting a folder that is already gone is no error: it returns 0 and still announces both
    // changes, the second with an empty list of meetings.
    EXPECT_EQ(store->deleteFolder("A"), 0);
    EXPECT_EQ(announced(), (std::vector{StoreChange::folders(), StoreChange::meetings({})}));
}

}  // namespace
}  // namespace OrvoStore
