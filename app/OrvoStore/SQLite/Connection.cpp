/*
 * Wraps one SQLite connection: it opens the database, registers the functions the schema's
 * triggers call, and runs SQL through a cache of prepared statements. Queries with values go
 * through forEachRowWhile, which binds them, steps the statement, hands each row to a callback and
 * resets the statement on every way out. SQLite errors are turned into StoreError by failure. The
 * log, trace and progress hooks pass SQLite the address of the connection, so it must stay at one
 * place in memory while they are installed.
 */
#include "OrvoStore/SQLite/Connection.h"

#include "OrvoStore/SQLite/DocumentRank.h"
#include "OrvoStore/SQLite/ShortGrams.h"
#include "Text/Text.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <cctype>
#include <cerrno>
#include <filesystem>

namespace OrvoStore::SQLite {

// Row

std::string Row::text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // byte count. NULL gives an empty string; optionalText keeps the two apart.
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (!bytes) return {};
    const int length = sqlite3_column_bytes(statement_, column);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::optional<std::string> Row::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::int64_t Row::int_(int column) const {
    // NULL reads as 0, so a column where that matters needs optionalInt.
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Row::optionalInt(int column) const {
    if (isNull(column)) return std::nullopt;
    return int_(column);
}

double Row::double_(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::optional<double> Row::optionalDouble(int column) const {
    if (isNull(column)) return std::nullopt;
    return double_(column);
}

bool Row::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Connection

Connection::Connection(const std::string& path, bool readOnly, int extraFlags) {
    // NOMUTEX turns off SQLite's own lock on the connection, so callers must not use one
    // connection from two threads at the same time.
    int flags = readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)
                         : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    flags |= extraFlags;
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        std::string message = "open failed";
        int systemErrno = 0;
        // SQLite usually returns a handle even when opening fails. The message and errno are taken
        // from it before it is closed, since both belong to the handle.
        if (handle) {
            message = sqlite3_errmsg(handle);
            systemErrno = sqlite3_system_errno(handle);
            sqlite3_close_v2(handle);
        }
        throw StoreError::sqlite(result, message, systemErrno);
    }
    if (!handle) throw StoreError::sqlite(0, "open failed");
    handle_ = handle;
    // A statement that meets another connection's lock retries for up to 5000 milliseconds before
    // it fails as busy.
    sqlite3_busy_timeout(handle_, 5000);
    // Result codes now carry detail in their upper bits, which is why failure masks with 0xff
    // before comparing.
    sqlite3_extended_result_codes(handle_, 1);
    // The schema's triggers keep folded search text with this function (the
    // folding of the app's loose matching: "Café", "CAFE" and "cafe" alike),
    // so every connection that may write the library has it.
    createTextFunction("orvo_fold", [](std::string_view text) {
        return platform::text::foldCaseAndDiacritics(text);
    });
    createTextFunction("orvo_short_grams", shortGramTokens);
    // Read by the triggers each time they run, so never deterministic.
    const int deferred = sqlite3_create_function_v2(
        handle_, "orvo_deleting_meetings", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, this,
        [](sqlite3_context* context, int, sqlite3_value**) {
            const auto* self = static_cast<const Connection*>(sqlite3_user_data(context));
            sqlite3_result_int(context, self->deletingMeetings_ ? 1 : 0);
        },
        nullptr, nullptr, nullptr);
    if (deferred != SQLITE_OK) throw failure(deferred);
    if (!registerDocumentRank(handle_)) throw failure(SQLITE_ERROR);
}

std::size_t Connection::longestPath() {
    // SQLite refuses a database whose journal ("-journal", eight bytes more)
    // would not fit its file system's path limit.
    constexpr std::size_t journalSuffix = 8;
    const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    const std::size_t limit = system ? static_cast<std::size_t>(system->mxPathname) : 512;
    // Falls back to 512 - 8 = 504 when there is no default file system layer. A limit of 8 or less
    // gives 0 instead of wrapping around in the unsigned subtraction.
    return limit > journalSuffix ? limit - journalSuffix : 0;
}

Connection::~Connection() {
    // Cached statements are finalized before the close, because sqlite3_close_v2 would otherwise
    // keep the database open until the last of them is gone.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close_v2(handle_);
}

std::string Connection::errorMessage() const {
    return sqlite3_errmsg(handle_);
}

// Builds the error from the connection's current message, so it must be called before any other
// SQLite call on this handle replaces that message.
StoreError Connection::failure(int result) const {
    int systemErrno = sqlite3_system_errno(handle_);
    // A folder that may not be written fails the journal's files, and the
    // errno left is that of the last look for one that is not there.
    if ((result & 0xff) == SQLITE_CANTOPEN) {
        const char* file = sqlite3_db_filename(handle_, "main");
        if (file && *file && ::access(std::filesystem::path(file).parent_path().c_str(), W_OK) != 0)
            systemErrno = errno;
    }
    return StoreError::sqlite(result, errorMessage(), systemErrno);
}

// Runs each statement in the text in turn and discards any rows. These statements are not cached.
// If one fails, the earlier ones keep their effect unless the caller has a transaction open.
void Connection::execute(const std::string& sql) {
    const int result = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) throw failure(result);
}

// The cache is keyed by the exact SQL text and keeps its entries until the connection closes.
// Values belong in parameters: spelled into the text, each new value would add another statement.
sqlite3_stmt* Connection::prepared(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v3(handle_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
    if (result != SQLITE_OK || !statement) {
        // A text without a statement (blank, only a comment) prepares to
        // nothing with SQLITE_OK; it is still a failure of the caller's SQL.
        throw failure(result);
    }
    statements_.emplace(sql, statement);
    return statement;
}

void Connection::bind(sqlite3_stmt* statement, const std::vector<SQLValue>& values) {
    // SQLite refuses to bind to a statement that is still running, and a reset alone keeps the old
    // values. Clearing them makes any parameter without a value NULL instead of a leftover from
    // the last use.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const auto& value : values) {
        int result = SQLITE_OK;
        const auto& storage = value.storage();
        if (const auto* i = std::get_if<std::int64_t>(&storage)) {
            result = sqlite3_bind_int64(statement, index, *i);
        } else if (const auto* d = std::get_if<double>(&storage)) {
            result = sqlite3_bind_double(statement, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&storage)) {
            // Length -1: the text ends at its first NUL, as a C string would.
            result = sqlite3_bind_text(statement, index, s->c_str(), -1, SQLITE_TRANSIENT);
        } else {
            result = sqlite3_bind_null(statement, index);
        }
        if (result != SQLITE_OK) throw failure(result);
        ++index;
    }
}

void Connection::forEachRow(const std::string& sql, const std::vector<SQLValue>& values,
                            const std::function<void(const Row&)>& body) {
    forEachRowWhile(sql, values, [&](const Row& row) {
        if (body) body(row);
        return true;
    });
}

// The body returns false to stop early. It must not run the same SQL text on this connection,
// since that would reset the cached statement being stepped here. The row reads the statement
// directly, so it is valid only during the call.
void Connection::forEachRowWhile(const std::string& sql, const std::vector<SQLValue>& values,
                                 const std::function<bool(const Row&)>& body) {
    sqlite3_stmt* statement = prepared(sql);
    bind(statement, values);
    const Row row(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW) {
            bool more = true;
            try {
                more = body(row);
            } catch (...) {
                // Without this reset, a throwing body would leave the cached statement open, along
                // with the read lock it holds.
                sqlite3_reset(statement);
                throw;
            }
            if (more) continue;
            sqlite3_reset(statement);
            return;
        }
        if (step == SQLITE_DONE) {
            sqlite3_reset(statement);
            return;
        }
        // Read before the reset, which sets the connection's error again.
        StoreError error = failure(step);
        sqlite3_reset(statement);
        throw error;
    }
}

void Connection::run(const std::string& sql, const std::vector<SQLValue>& values) {
    // With no body, the statement is still stepped to its end and any rows are ignored.
    forEachRow(sql, values, nullptr);
}

std::int64_t Connection::scalarInt(const std::string& sql, const std::vector<SQLValue>& values) {
    std::optional<std::int64_t> first;
    forEachRow(sql, values, [&](const Row& row) {
        // Later rows are stepped over, not stored. No row and a NULL in the first row both give 0.
        if (!first) first = row.int_(0);
    });
    return first.value_or(0);
}

std::int64_t Connection::changes() const {
    // Counts the rows of the most recent INSERT, UPDATE or DELETE, without those changed by
    // triggers, so read it before running another such statement.
    return sqlite3_changes64(handle_);
}

std::int64_t Connection::lastInsertRowID() const {
    return sqlite3_last_insert_rowid(handle_);
}

namespace {

using TextFunction = std::function<std::string(std::string_view)>;

void callTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    assert(argc == 1);
    (void)argc;
    // NULL in gives NULL out, so the text functions never see a missing value.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    auto* function = static_cast<TextFunction*>(sqlite3_user_data(context));
    // An exception must not pass through SQLite's C code, so it becomes an SQL error and fails the
    // statement that called the function.
    try {
        const std::string out = (*function)(std::string_view(reinterpret_cast<const char*>(bytes),
                                                             static_cast<std::size_t>(length)));
        sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

void Connection::createTextFunction(const std::string& name, TextFunction function) {
    // SQLite owns this copy and deletes it through the last argument when the function is replaced
    // or the connection closes.
    auto* owned = new TextFunction(std::move(function));
    const int result = sqlite3_create_function_v2(
        handle_, name.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, owned,
        callTextFunction, nullptr, nullptr, [](void* p) { delete static_cast<TextFunction*>(p); });
    // On failure SQLite has already called the destructor.
    if (result != SQLITE_OK) throw failure(result);
}

void Connection::onLogCommit(LogCommitHook hook) {
    logCommitHook_ = std::move(hook);
    // SQLite's automatic checkpoint uses this same hook, so installing one here turns it off. From
    // then on the log is copied back only when someone asks, for example through
    // checkpointPassive.
    sqlite3_wal_hook(
        handle_,
        [](void* context, sqlite3*, const char*, int pages) -> int {
            const auto* self = static_cast<const Connection*>(context);
            if (self->logCommitHook_) self->logCommitHook_(pages);
            return SQLITE_OK;
        },
        this);
}

// Copies as much of the log into the database as it can without waiting for readers or writers.
Connection::Checkpoint Connection::checkpointPassive() {
    int logPages = 0;
    int copiedPages = 0;
    const int result = sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                 &logPages, &copiedPages);
    // Busy is an ordinary outcome here, reported through the counts instead of an exception.
    if (result == SQLITE_BUSY) return {.logPages = logPages, .copiedPages = copiedPages};
    if (result != SQLITE_OK) throw failure(result);
    // 10 log pages with 10 copied is complete; 10 with 7 is not, as when a reader still needs an
    // older state. Outside log mode both counts are -1, and the first test keeps that equality
    // from passing as complete.
    return {.complete = logPages >= 0 && copiedPages == logPages,
            .logPages = logPages,
            .copiedPages = copiedPages};
}

namespace {

// BEGIN IMMEDIATE counts as writing for SQLite (it takes the write lock),
// but it is what opens the guard. Pragmas (a checkpoint) change no rows.
bool changesNoRows(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    sql.remove_prefix(start);
    for (std::string_view keyword :
         {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA"}) {
        if (sql.size() < keyword.size()) continue;
        bool same = true;
        // Clearing bit 0x20 makes an ASCII letter upper case, so "begin" matches "BEGIN".
        for (std::size_t i = 0; i < keyword.size() && same; ++i)
            same = (sql[i] & ~0x20) == keyword[i];
        // The keyword must end there: "END" and "END;" match, "ENDING" does not.
        const bool whole = sql.size() == keyword.size() ||
                           !std::isalnum(static_cast<unsigned char>(sql[keyword.size()]));
        if (same && whole) return true;
    }
    return false;
}

}  // namespace

void Connection::traceUnguardedWrites(UnguardedWriteTrace trace) {
    unguardedWriteTrace_ = std::move(trace);
    installTrace();
}

void Connection::traceStatements(StatementTrace trace) {
    statementTrace_ = std::move(trace);
    installTrace();
}

void Connection::stopWhen(StopCheck stopped) {
    stopCheck_ = std::move(stopped);
    // The handler is removed for an empty check, because calling an empty function would throw
    // inside SQLite.
    if (!stopCheck_) {
        sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
        return;
    }
    // SQLite asks about once every 1000 steps of its virtual machine. Answering 1 interrupts the
    // running statement, which forEachRowWhile then throws as a StoreError.
    sqlite3_progress_handler(
        handle_, 1000,
        [](void* context) -> int {
            return static_cast<Connection*>(context)->stopCheck_() ? 1 : 0;
        },
        this);
}

void Connection::installTrace() {
    // A connection has a single trace callback, so both traces share it. It is removed only when
    // neither is set; clearing one leaves the other working.
    if (!unguardedWriteTrace_ && !statementTrace_) {
        sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
        return;
    }
    // The statement callback comes before the first step, when the
    // autocommit flag still tells whether a transaction is open.
    sqlite3_trace_v2(
        handle_, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
            auto* self = static_cast<Connection*>(context);
            auto* stmt = static_cast<sqlite3_stmt*>(statement);
            const char* text = sqlite3_sql(stmt);
            const std::string_view sql = text ? std::string_view(text) : std::string_view();
            if (self->statementTrace_) self->statementTrace_(sql);
            // Only a statement that may write while no transaction is open goes further.
            // Autocommit is off between BEGIN and COMMIT, so writes there return here.
            if (!self->unguardedWriteTrace_ || sqlite3_stmt_readonly(stmt) ||
                !sqlite3_get_autocommit(self->handle_))
                return 0;
            if (changesNoRows(sql)) return 0;
            self->unguardedWriteTrace_(sql);
            return 0;
        },
        this);
}

}  // namespace OrvoStore::SQLite
