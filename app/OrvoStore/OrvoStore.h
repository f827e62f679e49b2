#pragma once
// The meeting library on disk: the library folder, one writer and one
// query-only reader connection on "orvo.sqlite", write and read transactions,
// and the change stream on which committed writes are announced.

#include "Log/Log.h"
#include "OrvoStore/ChangeStream.h"
#include "OrvoStore/MeetingExcerpt.h"
#include "OrvoStore/Records.h"
#include "OrvoStore/SQLite/Connection.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "OrvoStore/SearchResults.h"
#include "OrvoStore/StoreChange.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
struct SearchFilters;
}

namespace OrvoStore {

using SQLite::Connection;
using SQLite::Row;
using SQLite::SQLValue;
using SQLite::StoreError;

class OrvoStore {
  public:
    // Seconds since 1970; the times the store writes come from it.
    using Clock = std::function<double()>;
    static double systemNow();

    // Lays out `root` ("Audio", "Trash"), opens and migrates the database
    // and seeds the user's own person. Throws platform::files::FileError when
    // a folder cannot be made, StoreError for the database.
    explicit OrvoStore(std::filesystem::path root, Clock now = systemNow);
    // The same at defaultRoot().
    OrvoStore();
    ~OrvoStore();

    OrvoStore(const OrvoStore&) = delete;
    OrvoStore& operator=(const OrvoStore&) = delete;

    // "$XDG_DATA_HOME/Orvo", else "~/.local/share/Orvo". Throws
    // platform::files::FileError when neither variable gives a folder.
    static std::filesystem::path defaultRoot();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path databaseURL() const { return root_ / "orvo.sqlite"; }
    std::filesystem::path audioRoot() const { return root_ / "Audio"; }
    double now() const { return now_(); }
    const platform::Logger& log() const { return log_; }

    // Owner-only access for something the library made: 0700 for a folder,
    // 0600 for a file. Never fails; a refusal is ignored.
    static void protect(const std::filesystem::path& path);

    // Runs `body` with the writer inside BEGIN IMMEDIATE ... COMMIT; any
    // exception rolls the whole transaction back and is rethrown. Callers
    // announce their changes with notify() after this returns.
    template <class Body>
    auto write(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
        Transaction transaction(*this, Side::writer);
        if constexpr (std::is_void_v<std::invoke_result_t<Body&, Connection&>>) {
            body(transaction.connection());
            transaction.commit();
        } else {
            auto result = body(transaction.connection());
            transaction.commit();
            return result;
        }
    }

    // Runs `body` with the query-only reader inside one deferred read
    // transaction, so every statement sees one committed state.
    template <class Body>
    auto read(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
        Transaction transaction(*this, Side::reader);
        return body(transaction.connection());
    }

    // A full write-ahead-log checkpoint; true when the statement ran. Never
    // throws: a failure is logged.
    bool checkpoint();

    // A new stream that receives every change announced from now on. The
    // listener ends it with ChangeStream::finish() or by dropping it.
    std::shared_ptr<ChangeStream> changes();

    // Delivers the changes, in order, to every open stream. Call it after
    // the write returned (after COMMIT, outside the writer's lock).
    void notify(std::initializer_list<StoreChange> changes);
    void notify(const std::vector<StoreChange>& changes);

    // The database's user_version, read on the reader.
    std::int64_t schemaVersion();

    // Number of open change streams.
    std::size_t listenerCount() const;

    // MARK: People

    // The person shown for a speaker key or person id that has no `people`
    // row. Reads nothing and cannot fail.
    static PersonRecord placeholderPerson(std::string_view keyOrID);

    // MARK: Transcript lines

    // Appends lines to one meeting inside the caller's open write
    // transaction: sequence numbers continue after the highest stored one, a
    // line without an id gets "L-%04d" of its sequence number + 1, and each
    // row stores its search text (the text without marks and fillers).
    // Announces nothing; the caller does.
    static std::vector<LineRecord> insertLines(Connection& connection, const std::string& meetingID,
                                               const std::vector<NewLine>& lines);

    // MARK: Library search

    // Meetings by title, short title or tag, transcript lines, current
    // summary items and action items matching `query` under `filters`; each
    // list holds at most `limit` hits. A blank query with active filters
    // lists the meetings that pass them. One read on the reader.
    SearchResults search(std::string_view query, const OrvoUI::Model::SearchFilters& filters,
                         std::int64_t limit);

    // The filter conditions on the meetings table under `alias`, joined by
    // " AND ", with the values for their placeholders.
    std::pair<std::string, std::vector<SQLValue>> meetingConditions(
        const OrvoUI::Model::SearchFilters& filters, std::string_view alias) const;

    // Every white-space separated piece holding a letter or number, as a
    // quoted phrase (quotes doubled), the last one a prefix; none without
    // such a piece.
    static std::optional<std::string> ftsQuery(std::string_view text);
    // Matches `text` anywhere, with backslash as the escape character.
    static std::string likePattern(std::string_view text);
    // Cuts SQLite's snippet text (match marked by characters 1 and 2).
    static Snippet snippet(std::string_view marked);

    // MARK: Question excerpts

    // The best transcript excerpts for a question among the meetings whose
    // privacy allows AI ("cloud"), optionally within one workspace; best
    // meeting first. Falls back to the latest lines of the newest meetings
    // when no word of the question matches. `linesPerMeeting` and `context`
    // must not be negative.
    std::vector<MeetingExcerpt> askExcerpts(std::string_view question,
                                            const std::optional<std::string>& folderID,
                                            std::int64_t maxMeetings, std::int64_t linesPerMeeting,
                                            std::int64_t context);

    // Any significant word of `text` as a prefix term, joined by " OR ";
    // none when no word is left.
    static std::optional<std::string> anyWordQuery(std::string_view text);
    // The 87 lower-case words (NFC) the any-word query leaves out.
    static const std::unordered_set<std::string>& stopWords();

  private:
    enum class Side { writer, reader };

    // One locked use of a connection inside a transaction. Taking the same
    // connection twice on one thread would deadlock, so it is caught here.
    class Transaction {
      public:
        Transaction(OrvoStore& store, Side side);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        Connection& connection() { return *connection_; }
        void commit();

      private:
        OrvoStore& store_;
        Side side_;
        Connection* connection_;
        std::unique_lock<std::mutex> lock_;
        bool finished_ = false;
    };

    struct Observers {
        mutable std::mutex mutex;
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, std::weak_ptr<ChangeStream>> streams;
    };

    void deliver(const std::vector<StoreChange>& changes);

    std::filesystem::path root_;
    Clock now_;
    platform::Logger log_;
    std::unique_ptr<Connection> writer_;
    std::mutex writerMutex_;
    std::atomic<std::thread::id> writerOwner_{};
    std::unique_ptr<Connection> reader_;
    std::mutex readerMutex_;
    std::atomic<std::thread::id> readerOwner_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace OrvoStore
