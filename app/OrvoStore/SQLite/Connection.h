#pragma once
// One SQLite connection: a statement cache keyed by the exact SQL text, typed
// bindings, row readers, and every failure turned into StoreError. It has no
// lock and no notion of transactions; the store serialises its use.

#include "OrvoStore/SQLite/SQLValue.h"
#include "OrvoStore/SQLite/StoreError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace OrvoStore::SQLite {

// The current row of a statement being stepped; valid only inside the
// row-mapping closure. Column indexes start at 0.
class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    std::string text(int column) const;  // NULL reads as ""
    std::optional<std::string> optionalText(int column) const;
    std::int64_t int_(int column) const;  // NULL reads as 0
    std::optional<std::int64_t> optionalInt(int column) const;
    double double_(int column) const;  // NULL reads as 0
    std::optional<double> optionalDouble(int column) const;
    bool isNull(int column) const;

  private:
    sqlite3_stmt* statement_;
};

class Connection {
  public:
    // Read-only opens with SQLITE_OPEN_READONLY; otherwise read-write and
    // create. `extraFlags` are ORed into the open flags. Throws StoreError.
    Connection(const std::string& path, bool readOnly, int extraFlags = 0);
    // The longest database path, in bytes once made absolute with its links
    // followed, that SQLite opens: its file system's limit less the room it
    // keeps for the journal's suffix.
    static std::size_t longestPath();
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a script of one or more statements; no parameters, no rows.
    void execute(const std::string& sql);
    // Runs the first statement of `sql` to its end, ignoring rows.
    void run(const std::string& sql, const std::vector<SQLValue>& values = {});
    // Column 0 of the first row as an integer, or 0 without rows. Every row
    // is still read, so no statement is left half-stepped.
    std::int64_t scalarInt(const std::string& sql, const std::vector<SQLValue>& values = {});

    template <class Map>
    auto query(const std::string& sql, const std::vector<SQLValue>& values, Map&& map)
        -> std::vector<std::invoke_result_t<Map&, const Row&>> {
        std::vector<std::invoke_result_t<Map&, const Row&>> out;
        forEachRow(sql, values, [&](const Row& row) { out.push_back(map(row)); });
        return out;
    }

    // Steps the statement to its end, calling `body` for each row.
    void forEachRow(const std::string& sql, const std::vector<SQLValue>& values,
                    const std::function<void(const Row&)>& body);
    // The same until `body` returns false: later rows are never made, so
    // their result columns (a snippet, say) cost nothing.
    void forEachRowWhile(const std::string& sql, const std::vector<SQLValue>& values,
                         const std::function<bool(const Row&)>& body);

    // Rows changed by the latest INSERT, UPDATE or DELETE on this connection.
    std::int64_t changes() const;
    std::int64_t lastInsertRowID() const;

    // Registers a deterministic one-argument SQL function from text to text;
    // NULL in gives NULL out. Used for folding text in queries.
    void createTextFunction(const std::string& name,
                            std::function<std::string(std::string_view)> function);

    // True while the connection deletes whole meetings, as
    // orvo_deleting_meetings() tells the triggers: the full-text indexes
    // leave their work to search_index_debts, and per-line clean-up that
    // the meeting's cascade repeats is skipped (see the schema's version
    // 19). False when opened.
    void setDeletingMeetings(bool deleting) { deletingMeetings_ = deleting; }

    // Called after every commit that wrote to the write-ahead log, on the
    // committing thread, with the pages the log holds now. Setting it also
    // ends SQLite's own checkpoint after such a commit (one hook does both),
    // so the log grows until someone checkpoints it. Empty: no hook and
    // still no checkpoint after commits.
    using LogCommitHook = std::function<void(int logPages)>;
    void onLogCommit(LogCommitHook hook);

    // A PASSIVE checkpoint: copies into the database what no open read
    // still needs from the log, never waiting for a lock. `complete` when
    // it copied the whole log, so the next write starts it afresh; false
    // as well when another connection is checkpointing. Throws StoreError.
    struct Checkpoint {
        bool complete = false;
        int logPages = 0;
        int copiedPages = 0;
    };
    Checkpoint checkpointPassive();

    // Called with the SQL of every statement that changes data while the
    // connection is in autocommit mode, that is outside BEGIN ... COMMIT,
    // just before it runs. Such a statement commits on its own, so a
    // failure after it could not undo it; tests use this to find them.
    // Transaction control statements never count. Empty: no tracing.
    using UnguardedWriteTrace = std::function<void(std::string_view sql)>;
    void traceUnguardedWrites(UnguardedWriteTrace trace);

    // Called with the SQL of every statement the connection starts to run;
    // tests count statements with it. Empty: no tracing.
    using StatementTrace = std::function<void(std::string_view sql)>;
    void traceStatements(StatementTrace trace);

    // While set, a running statement asks `stopped` every thousand or so
    // steps of SQLite's machine and, once it answers true, ends with
    // SQLITE_INTERRUPT, thrown as StoreError like any failure. Empty: every
    // statement runs to its end.
    using StopCheck = std::function<bool()>;
    void stopWhen(StopCheck stopped);

  private:
    void installTrace();
    sqlite3_stmt* prepared(const std::string& sql);
    void bind(sqlite3_stmt* statement, const std::vector<SQLValue>& values);
    std::string errorMessage() const;
    // The error of `result`, with the system's errno behind it.
    StoreError failure(int result) const;

    sqlite3* handle_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    UnguardedWriteTrace unguardedWriteTrace_;
    StatementTrace statementTrace_;
    LogCommitHook logCommitHook_;
    StopCheck stopCheck_;
    bool deletingMeetings_ = false;
};

}  // namespace OrvoStore::SQLite
