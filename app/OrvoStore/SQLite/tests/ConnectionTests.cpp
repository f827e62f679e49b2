/*
 * Drives Connection against real SQLite files and checks what its callers depend on: who creates a
 * file, how rows and nulls are read, and how failures come back as StoreError. The fixture gives
 * each of its tests a read-write connection with a table t; the open tests make their own. Several
 * tests end a statement early or make it fail and then use the same connection again, because a
 * statement left half read would disturb the next one. The last two tests compare the texts of
 * StoreError values built directly, without a database.
 */
#include "OrvoStore/SQLite/Connection.h"

#include "TestDirs.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace OrvoStore::SQLite;

namespace {

fs::path freshDir(const std::string& name) {
    return test::freshDir("connection", name);
}

// Returns the StoreError that the body throws, for checks on its fields. The second argument is
// storeNotEmpty because no test that uses this helper expects that kind, so it cannot pass for the
// sqlite errors they look for.
StoreError errorOf(const std::function<void()>& body) {
    return platform::testing::errorOf(body, StoreError::storeNotEmpty());
}

class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        db = std::make_unique<Connection>((dir / "t.sqlite").string(), false);
        // id is an alias of the rowid, so ordering by it gives insertion order here. The UNIQUE on
        // name is what the duplicate test violates, and name, n and r may be NULL for the tests of
        // null reading.
        db->execute(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER, r REAL);");
    }
    fs::path dir;
    std::unique_ptr<Connection> db;
};

}  // namespace

TEST(ConnectionOpen, MissingFolderFailsWithCantOpen) {
    const auto dir = freshDir("missing-folder");
    const auto error = errorOf([&] { Connection c((dir / "nope" / "x.sqlite").string(), false); });
    EXPECT_EQ(error.kind(), StoreError::Kind::sqlite);
    // The code is extended, and its low byte is the primary code: 526 (can't open, is a directory)
    // & 0xff is 14, SQLITE_CANTOPEN. The mask keeps the check independent of the detail SQLite
    // adds.
    EXPECT_EQ(error.code() & 0xff, SQLITE_CANTOPEN);
    EXPECT_FALSE(error.message().empty());
}

TEST(ConnectionOpen, ReadWriteCreatesTheFileReadOnlyDoesNot) {
    const auto dir = freshDir("create");
    const auto path = dir / "new.sqlite";
    const auto error = errorOf([&] { Connection c(path.string(), true); });
    EXPECT_EQ(error.code() & 0xff, SQLITE_CANTOPEN);
    EXPECT_FALSE(fs::exists(path));
    { Connection c(path.string(), false); }
    EXPECT_TRUE(fs::exists(path));
    Connection reader(path.string(), true);
    EXPECT_EQ(reader.scalarInt("SELECT 7"), 7);
}

TEST_F(ConnectionTest, ScalarIntReadsFirstRowOrZero) {
    EXPECT_EQ(db->scalarInt("SELECT count(*) FROM t"), 0);
    // A result without rows also reads as 0, so a caller cannot tell it from a stored 0 by this
    // call.
    EXPECT_EQ(db->scalarInt("SELECT n FROM t"), 0);
    for (int n : {30, 10, 20}) db->run("INSERT INTO t (n) VALUES (?)", {n});
    EXPECT_EQ(db->scalarInt("SELECT n FROM t ORDER BY id"), 30);
    // Every row was stepped: the statement is reset, so a write right after
    // does not trip over a lingering read.
    db->run("DELETE FROM t");
    EXPECT_EQ(db->changes(), 3);
}

TEST_F(ConnectionTest, RowsAreReadWhileTheBodyAsksForMore) {
    for (int n : {1, 2, 3, 4}) db->run("INSERT INTO t (n) VALUES (?)", {n});
    const std::string sql = "SELECT n FROM t WHERE n >= ? ORDER BY n";
    // The body is asked after each row, so the row on which it returns false has already been
    // delivered. Wanting 2 reads 2 rows, wanting 0 still reads 1, and wanting 9 ends at the 4 rows
    // there are.
    for (const auto& [wanted, expected] :
         std::vector<std::pair<std::size_t, std::size_t>>{{2, 2}, {0, 1}, {9, 4}}) {
        std::vector<std::int64_t> seen;
        db->forEachRowWhile(sql, {1}, [&](const Row& row) {
            seen.push_back(row.int_(0));
            return seen.size() < wanted;
        });
        EXPECT_EQ(seen.size(), expected) << wanted;
    }
    // The statement stopped early is reset: it runs again with new values,
    // and a write right after does not trip over a lingering read.
    std::vector<std::int64_t> rest;
    db->forEachRowWhile(sql, {3}, [&](const Row& row) {
        rest.push_back(row.int_(0));
        return true;
    });
    EXPECT_EQ(rest, (std::vector<std::int64_t>{3, 4}));
    db->run("DELETE FROM t");
    EXPECT_EQ(db->changes(), 4);
}

TEST_F(ConnectionTest, CachedStatementRebindsUnsetParametersAsNull) {
    const std::string sql = "INSERT INTO t (name, n) VALUES (?, ?)";
    db->run(sql, {"a", 1});
    // One value for two placeholders: n must become NULL here. If the cached statement kept its
    // earlier bindings, this row would get the 1 of the row before.
    db->run(sql, {"b"});
    const auto rows = db->query("SELECT name, n FROM t ORDER BY id", {}, [](const Row& row) {
        return std::make_pair(row.text(0), row.optionalInt(1));
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second, std::optional<std::int64_t>(1));
    EXPECT_EQ(rows[1].first, "b");
    EXPECT_EQ(rows[1].second, std::nullopt);
}

TEST_F(ConnectionTest, RunExecutesOnlyTheFirstStatementExecuteAll) {
    db->run("INSERT INTO t (n) VALUES (1); INSERT INTO t (n) VALUES (2)");
    EXPECT_EQ(db->scalarInt("SELECT count(*) FROM t"), 1);
    db->execute("INSERT INTO t (n) VALUES (1); INSERT INTO t (n) VALUES (2)");
    EXPECT_EQ(db->scalarInt("SELECT count(*) FROM t"), 3);
}

// SQLite compiles empty or comment-only text to no statement and reports no error, so there is no
// SQLite code to pass on; the kind still marks it as an sqlite error.
TEST_F(ConnectionTest, TextWithoutStatementFailsWithCodeZero) {
    for (const std::string sql : {"", "   ", "-- only a comment"}) {
        const auto error = errorOf([&] { db->run(sql); });
        EXPECT_EQ(error.kind(), StoreError::Kind::sqlite) << sql;
        EXPECT_EQ(error.code(), 0) << sql;
    }
}

TEST_F(ConnectionTest, TextIsStoredUpToAnEmbeddedNul) {
    // The explicit length of 5 is needed to get the NUL into the string at all; the value comes
    // back as the 2 bytes before it.
    db->run("INSERT INTO t (name) VALUES (?)", {std::string("ab\0cd", 5)});
    EXPECT_EQ(db->query("SELECT name FROM t", {}, [](const Row& r) { return r.text(0); }),
              std::vector<std::string>{"ab"});
}

TEST_F(ConnectionTest, UniqueViolationCarriesExtendedCodeAndStatementStaysUsable) {
    const std::string sql = "INSERT INTO t (name) VALUES (?)";
    db->run(sql, {"x"});
    const auto error = errorOf([&] { db->run(sql, {"x"}); });
    // Compared without a mask: the error must say which kind of constraint failed, not just that
    // one did.
    EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_NE(error.message().find("t.name"), std::string::npos) << error.message();
    EXPECT_EQ(error.description(),
              "SQLite error " + std::to_string(SQLITE_CONSTRAINT_UNIQUE) + ": " + error.message());
    db->run(sql, {"y"});
    // x took row id 1 and the refused insert used none up, so y gets 2.
    EXPECT_EQ(db->lastInsertRowID(), 2);
}

TEST_F(ConnectionTest, TooManyValuesFailWithRange) {
    const auto error = errorOf([&] { db->run("INSERT INTO t (n) VALUES (?)", {1, 2}); });
    EXPECT_EQ(error.code(), SQLITE_RANGE);
}

TEST_F(ConnectionTest, RowAccessorsReadNullAsEmptyOrAbsent) {
    db->run("INSERT INTO t (name, n, r) VALUES (NULL, NULL, NULL)");
    db->run("INSERT INTO t (name, n, r) VALUES (?, ?, ?)", {"é", std::int64_t{1} << 40, 2.5});
    struct Read {
        std::string text;
        std::optional<std::string> optText;
        std::int64_t n;
        std::optional<std::int64_t> optN;
        double r;
        std::optional<double> optR;
    };
    const auto rows = db->query("SELECT name, n, r FROM t ORDER BY id", {}, [](const Row& row) {
        return Read{row.text(0),        row.optionalText(0), row.int_(1),
                    row.optionalInt(1), row.double_(2),      row.optionalDouble(2)};
    });
    ASSERT_EQ(rows.size(), 2u);
    // The plain accessors turn NULL into an empty string or zero; only the optional ones tell it
    // from a stored empty value.
    EXPECT_EQ(rows[0].text, "");
    EXPECT_EQ(rows[0].optText, std::nullopt);
    EXPECT_EQ(rows[0].n, 0);
    EXPECT_EQ(rows[0].optN, std::nullopt);
    EXPECT_EQ(rows[0].r, 0.0);
    EXPECT_EQ(rows[0].optR, std::nullopt);
    EXPECT_EQ(rows[1].optText, std::optional<std::string>("é"));
    EXPECT_EQ(rows[1].optN, std::optional<std::int64_t>(std::int64_t{1} << 40));
    EXPECT_EQ(rows[1].optR, std::optional<double>(2.5));
}

TEST_F(ConnectionTest, ThrowingRowClosureLeavesStatementReset) {
    for (int n : {1, 2}) db->run("INSERT INTO t (n) VALUES (?)", {n});
    // The closure's return type is written out because a lambda that only throws would deduce
    // void, and query collects what its closure returns.
    EXPECT_THROW(db->query("SELECT n FROM t", {},
                           [](const Row&) -> int { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    // A half-read statement would hold a read lock and keep this from
    // seeing a fresh result.
    EXPECT_EQ(db->query("SELECT n FROM t ORDER BY n", {}, [](const Row& r) { return r.int_(0); }),
              (std::vector<std::int64_t>{1, 2}));
}

TEST_F(ConnectionTest, TextFunctionMapsTextAndPassesNull) {
    db->createTextFunction("shout", [](std::string_view s) { return std::string(s) + "!"; });
    // shout('hi') gives hi! and the NULL test gives 1, joined to hi!1. The NULL stays NULL instead
    // of reaching the function as empty text, which would give a lone exclamation mark.
    EXPECT_EQ(db->query("SELECT shout('hi'), shout(NULL) IS NULL", {},
                        [](const Row& r) { return r.text(0) + std::to_string(r.int_(1)); }),
              std::vector<std::string>{"hi!1"});
}

TEST_F(ConnectionTest, UnguardedWriteTraceSeesOnlyDataChangesOutsideTransactions) {
    std::vector<std::string> seen;
    db->traceUnguardedWrites([&](std::string_view sql) { seen.emplace_back(sql); });
    db->run("INSERT INTO t (n) VALUES (1)");
    db->query("SELECT n FROM t", {}, [](const Row& r) { return r.int_(0); });
    // The UPDATE below runs between BEGIN and COMMIT, so it is not reported, and neither are the
    // SELECT above and the transaction statements themselves.
    db->execute("BEGIN IMMEDIATE");
    db->run("UPDATE t SET n = 2");
    db->execute("COMMIT");
    db->execute("DELETE FROM t");
    EXPECT_EQ(seen, (std::vector<std::string>{"INSERT INTO t (n) VALUES (1)", "DELETE FROM t"}));
    db->traceUnguardedWrites({});
    db->run("INSERT INTO t (n) VALUES (3)");
    EXPECT_EQ(seen.size(), 2u);
}

TEST(StoreErrorText, DescriptionsAndLogDescriptions) {
    const auto newer = StoreError::newerSchema(15, 14);
    EXPECT_EQ(newer.description(), "Database schema v15 is newer than supported v14");
    EXPECT_EQ(newer.logDescription(), newer.description());
    const auto busy = StoreError::sqlite(SQLITE_BUSY, "database is locked by /home/x/secret");
    EXPECT_EQ(busy.logDescription(), "SQLite error 5");
    EXPECT_STREQ(busy.what(), "SQLite error 5");
    EXPECT_EQ(busy.description(), "SQLite error 5: database is locked by /home/x/secret");

    const std::vector<std::pair<StoreError, std::string>> cases = {
        {StoreError::notFound("meeting"), "Not found: meeting"},
        {StoreError::meetingFinished("m-1"), "Meeting m-1 is already finished"},
        {StoreError::storeNotEmpty(), "The store is not empty"},
        {StoreError::audioOutsideStore(), "Audio file is outside the store's Audio directory"},
        {StoreError::sqlite(123456, "x"), "SQLite error 123456: x"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.description(), text);
        EXPECT_EQ(error.userDescription(), text);
    }
    // Equality takes in the kind and the text: the same text under two kinds differs, and so do
    // two messages under one code.
    EXPECT_EQ(StoreError::notFound("a"), StoreError::notFound("a"));
    EXPECT_FALSE(StoreError::notFound("a") == StoreError::notFound("b"));
    EXPECT_FALSE(StoreError::notFound("a") == StoreError::meetingFinished("a"));
    EXPECT_FALSE(StoreError::sqlite(5, "a") == StoreError::sqlite(5, "b"));
}

TEST(StoreErrorText, AWriteFailureIsToldInOurWordsNeverInSQLitesMessage) {
    const std::string message = "disk I/O error: Transport endpoint is not connected";
    // SQLITE_IOERR_NOMEM has the same low byte as the drive failures, so writeFailureText cannot
    // decide by the primary code alone. An error that is not from SQLite gets a general sentence.
    const std::vector<std::pair<StoreError, std::string>> cases = {
        {StoreError::sqlite(SQLITE_FULL, message), "the disk is full"},
        // A drive unplugged under the open library fails its reads and
        // writes with one of the I/O codes.
        {StoreError::sqlite(SQLITE_IOERR, message), "the drive is not available"},
        {StoreError::sqlite(SQLITE_IOERR_WRITE, message), "the drive is not available"},
        {StoreError::sqlite(SQLITE_IOERR_FSTAT, message), "the drive is not available"},
        {StoreError::sqlite(SQLITE_READONLY_DBMOVED, message),
         "the library can\u2019t be written to"},
        // Not the drive's doing: SQLite's fixed text for the code.
        {StoreError::sqlite(SQLITE_IOERR_NOMEM, message), sqlite3_errstr(SQLITE_IOERR_NOMEM)},
        {StoreError::sqlite(SQLITE_CORRUPT, message), sqlite3_errstr(SQLITE_CORRUPT)},
        {StoreError::notFound("meeting"), "the library could not be written"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.writeFailureText(), text) << error.code();
}
