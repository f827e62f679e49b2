#include "OrvoStore/OrvoStore.h"

#include "Error/ProgrammingError.h"
#include "Files/Files.h"
#include "OrvoStore/SQLite/Connection.h"
#include "OrvoStore/SQLite/Schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

// SQLite gives the write-ahead log and its index the permissions of the
// database file, so making that file owner-only before the first open keeps
// all three private whatever the umask is.
void prepareDatabaseFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // Companion files left by an earlier run with looser permissions.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = path.string() + suffix;
        std::error_code ec;
        if (fs::exists(companion, ec)) OrvoStore::protect(companion);
    }
}

// The schema version in the database file's header (a big-endian number at
// byte 60), read without opening the database; nothing when the file is
// missing or not a database. A newer version still only in the write-ahead
// log is caught once the database is open.
std::optional<std::int64_t> headerVersion(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    unsigned char header[64];
    const ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    static constexpr char magic[] = "SQLite format 3";  // with its terminating zero
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, magic, sizeof magic) != 0) {
        return std::nullopt;
    }
    const std::uint32_t value = std::uint32_t{header[60]} << 24 | std::uint32_t{header[61]} << 16 |
                                std::uint32_t{header[62]} << 8 | std::uint32_t{header[63]};
    return static_cast<std::int32_t>(value);
}

}  // namespace

double OrvoStore::systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

fs::path OrvoStore::defaultRoot() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "Orvo";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return fs::path(home) / ".local" / "share" / "Orvo";
    throw platform::files::FileError("no data folder: neither XDG_DATA_HOME nor HOME is set",
                                     fs::path(), ENOENT);
}

void OrvoStore::checkDatabasePath(const fs::path& root) {
    const fs::path database = root / databaseName;
    std::error_code error;
    // SQLite makes the path absolute and follows its links, as this does
    // for the part that is there.
    fs::path seen = fs::weakly_canonical(fs::absolute(database, error), error);
    if (error) seen = database;
    const std::size_t longest = SQLite::Connection::longestPath();
    if (seen.native().size() <= longest) return;
    throw platform::files::FileError(
        "the library's path is too long for its database (over " + std::to_string(longest) +
            " bytes)",
        database, ENAMETOOLONG, "The library\u2019s folder path is too long for its database.");
}

void OrvoStore::protect(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
    } else if (S_ISREG(st.st_mode)) {
        ::chmod(path.c_str(), 0600);
    }
}

OrvoStore::OrvoStore() : OrvoStore(defaultRoot()) {}

OrvoStore::OrvoStore(fs::path root, Clock now)
    : root_(std::move(root)), now_(std::move(now)), log_(platform::appLogger("store")) {
    // Told before any folder is made at a place the database cannot be.
    checkDatabasePath(root_);
    // A library written by a newer program is refused before anything of it
    // changes: its folders, their modes and its file.
    if (const auto version = headerVersion(databaseURL());
        version && *version > SQLite::Schema::currentVersion) {
        throw StoreError::newerSchema(*version, SQLite::Schema::currentVersion);
    }
    for (const fs::path& folder : {root_, root_ / "Audio", root_ / "Trash"}) {
        platform::files::ensureOwnerOnlyDirectory(folder);
        protect(folder);
    }

    const std::string path = databaseURL().string();
    prepareDatabaseFile(path);

    writer_ = std::make_unique<Connection>(path, false);
    // Read the version before anything else touches the file, so a library
    // written by a newer program is refused without a single change to it.
    const std::int64_t before = writer_->scalarInt("PRAGMA user_version");
    if (before > SQLite::Schema::currentVersion)
        throw StoreError::newerSchema(before, SQLite::Schema::currentVersion);
    // Statement journals and sorts in memory: a file for each would cost a
    // deletion's cascade more than its rows do.
    writer_->execute(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
        "PRAGMA temp_store = MEMORY;");
    SQLite::Schema::migrate(*writer_, SQLite::Schema::currentVersion);
    if (before != SQLite::Schema::currentVersion) {
        log_.info("schema migrated v{} → v{}", platform::pub(before),
                  platform::pub(SQLite::Schema::currentVersion));
    }
    const double seededAt = now_();
    writer_->run(
        "INSERT OR IGNORE INTO people (id, name, initials, role, slot, voice_profile, created_at, "
        "updated_at)\nVALUES ('me', 'Me', 'ME', '', 0, 'No profile', ?, ?)",
        {seededAt, seededAt});

    reader_ = std::make_unique<Connection>(path, false);
    reader_->execute("PRAGMA query_only = ON; PRAGMA temp_store = MEMORY;");
    searcher_ = std::make_unique<Connection>(path, false);
    searcher_->execute("PRAGMA query_only = ON; PRAGMA temp_store = MEMORY;");
    // A commit leaves the log to the upkeep instead of copying it into the
    // database before it returns.
    checkpointer_ = std::make_unique<Connection>(path, false);
    // A connection finds the log with its first read; until then a
    // checkpoint on it would copy nothing.
    checkpointer_->scalarInt("PRAGMA schema_version");
    writer_->onLogCommit([this](int logPages) { afterLogCommit(logPages); });

    protect(databaseURL());
    for (const char* suffix : {"-wal", "-shm"}) protect(path + suffix);
    // What an earlier run left in the search indexes (it stopped before
    // its upkeep did) is paid as soon as the store is used.
    if (indexDebts() > 0) scheduleIndexUpkeep();
}

OrvoStore::~OrvoStore() {
    // Debts not yet paid stay in the file for the next opening.
    {
        std::lock_guard lock(upkeepMutex_);
        upkeepStopping_ = true;
    }
    upkeepWake_.notify_all();
    if (upkeep_.joinable()) upkeep_.join();
    // Listeners blocked on a stream wake up and see its end instead of
    // waiting for a store that is gone.
    std::vector<std::shared_ptr<ChangeStream>> open;
    {
        std::lock_guard lock(observers_->mutex);
        for (auto& [id, weak] : observers_->streams)
            if (auto stream = weak.lock()) open.push_back(std::move(stream));
        observers_->streams.clear();
    }
    for (auto& stream : open) stream->end();
}

// Transactions

OrvoStore::SideParts OrvoStore::parts(Side side) {
    switch (side) {
        case Side::writer:
            return {writerMutex_, writerOwner_, *writer_};
        case Side::reader:
            return {readerMutex_, readerOwner_, *reader_};
        case Side::searcher:
            return {searcherMutex_, searcherOwner_, *searcher_};
    }
    platform::programmingError("OrvoStore: a connection of no side");
}

OrvoStore::Transaction::Transaction(OrvoStore& store, Side side) : store_(store), side_(side) {
    const bool writer = side == Side::writer;
    const SideParts used = store.parts(side);
    auto& owner = used.owner;
    if (owner.load() == std::this_thread::get_id()) {
        platform::programmingError("OrvoStore: nested ", writer ? "write" : "read",
                                   " on one thread would deadlock");
    }
    lock_ = std::unique_lock(used.mutex);
    owner.store(std::this_thread::get_id());
    connection_ = &used.connection;
    // The transaction statements come from the connection's cache like any
    // other: parsing them anew took longer than a short read's own query.
    try {
        connection_->run(writer ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    } catch (...) {
        owner.store(std::thread::id());
        throw;
    }
}

void OrvoStore::Transaction::commit() {
    connection_->run("COMMIT");
    finished_ = true;
}

OrvoStore::Transaction::~Transaction() {
    if (!finished_) {
        try {
            // A read ends with COMMIT whatever happened; a write that did not
            // commit is undone.
            connection_->run(side_ == Side::writer ? "ROLLBACK" : "COMMIT");
        } catch (const StoreError&) {
            // The caller's error, if any, is the one that matters.
        }
    }
    store_.parts(side_).owner.store(std::thread::id());
}

bool OrvoStore::checkpoint() {
    std::unique_lock lock(writerMutex_);
    std::lock_guard checkpointing(checkpointMutex_);
    try {
        writer_->execute("PRAGMA wal_checkpoint(FULL);");
        return true;
    } catch (const StoreError& error) {
        log_.error("checkpoint failed: {}", platform::pub(error.logDescription()));
        return false;
    }
}

void OrvoStore::traceUnguardedWrites(Connection::UnguardedWriteTrace trace) {
    std::lock_guard lock(writerMutex_);
    writer_->traceUnguardedWrites(std::move(trace));
}

void OrvoStore::traceReads(Connection::StatementTrace trace) {
    {
        std::lock_guard lock(readerMutex_);
        reader_->traceStatements(trace);
    }
    std::lock_guard lock(searcherMutex_);
    searcher_->traceStatements(std::move(trace));
}

std::int64_t OrvoStore::schemaVersion() {
    return read([](Connection& c) { return c.scalarInt("PRAGMA user_version"); });
}

// Change stream

std::shared_ptr<ChangeStream> OrvoStore::changes() {
    std::weak_ptr<Observers> weakObservers = observers_;
    std::lock_guard lock(observers_->mutex);
    const std::uint64_t id = observers_->nextID++;
    auto stream = std::make_shared<ChangeStream>([weakObservers, id] {
        if (auto observers = weakObservers.lock()) {
            std::lock_guard lock(observers->mutex);
            observers->streams.erase(id);
        }
    });
    observers_->streams.emplace(id, stream);
    return stream;
}

std::size_t OrvoStore::listenerCount() const {
    std::lock_guard lock(observers_->mutex);
    std::size_t open = 0;
    for (const auto& [id, weak] : observers_->streams) open += weak.expired() ? 0 : 1;
    return open;
}

void OrvoStore::notify(std::initializer_list<StoreChange> changes) {
    deliver(std::vector<StoreChange>(changes));
}

void OrvoStore::notify(const std::vector<StoreChange>& changes) {
    deliver(changes);
}

void OrvoStore::deliver(const std::vector<StoreChange>& changes) {
    std::vector<std::shared_ptr<ChangeStream>> streams;
    {
        std::lock_guard lock(observers_->mutex);
        for (auto it = observers_->streams.begin(); it != observers_->streams.end();) {
            if (auto stream = it->second.lock()) {
                streams.push_back(std::move(stream));
                ++it;
            } else {
                it = observers_->streams.erase(it);
            }
        }
    }
    // No lock is held while delivering; a stream finished meanwhile simply
    // ignores what it is given.
    for (const auto& stream : streams)
        for (const auto& change : changes) stream->deliver(change);
}

}  // namespace OrvoStore
