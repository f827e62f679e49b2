#pragma once
// The one error type of the meeting library: SQLite failures with their
// extended result code, a schema written by a newer program, and the refusals
// of the store's operations.

#include "Error/Error.h"

#include <cstdint>
#include <string>

namespace OrvoStore::SQLite {

class StoreError : public platform::Error {
  public:
    enum class Kind {
        sqlite,
        newerSchema,
        notFound,
        meetingFinished,
        storeNotEmpty,
        audioOutsideStore,
        // A value that has no JSON form (a non-finite number, text that is
        // not UTF-8) offered for a JSON column; refused rather than stored
        // as something else.
        unencodableValue,
    };

    // `systemErrno`: what the system said of the file operation behind an
    // I/O or open failure, 0 when none is known.
    // What an sqlite error's result code says happened, for callers that
    // tell the user why (SQLite's codes stay inside this module).
    enum class Cause {
        other,
        full,
        // Not a database, or one truncated or garbled.
        damaged,
        // Another connection or program holds the lock.
        busy,
        readOnly,
        // A file operation failed: systemErrno() says which way.
        fileOperation,
    };

    static StoreError sqlite(std::int32_t code, std::string message, int systemErrno = 0);
    static StoreError newerSchema(std::int64_t found, std::int64_t supported);
    static StoreError notFound(std::string what);
    static StoreError meetingFinished(std::string meetingID);
    static StoreError storeNotEmpty();
    static StoreError audioOutsideStore();
    static StoreError unencodableValue(std::string what);

    Kind kind() const { return kind_; }
    // sqlite: the extended result code and SQLite's message.
    std::int32_t code() const { return code_; }
    int systemErrno() const { return systemErrno_; }
    // sqlite: the cause; other for every other kind.
    Cause cause() const;
    const std::string& message() const { return text_; }
    // newerSchema: the file's version and the newest this program knows.
    std::int64_t found() const { return found_; }
    std::int64_t supported() const { return supported_; }
    // notFound, meetingFinished, unencodableValue: what is missing or refused,
    // or the meeting id.
    const std::string& subject() const { return text_; }

    // The full text, SQLite's message included.
    std::string description() const;
    // The text for log lines: SQLite's message is left out, because it may
    // quote a constraint or a value; what() returns the same.
    std::string logDescription() const;
    std::string userDescription() const override { return description(); }
    // sqlite: a statement ended by its connection's stop check
    // (Connection::stopWhen), not by a failure of the library.
    bool interrupted() const;
    // What kept a write from the disk, in a few words fit for a log line
    // and for the user: "the disk is full", "the drive is not available",
    // or SQLite's fixed text for the result code; never SQLite's message.
    std::string writeFailureText() const;

    bool operator==(const StoreError& other) const;

  private:
    StoreError(Kind kind, std::int32_t code, std::string text, std::int64_t found,
               std::int64_t supported);

    Kind kind_;
    std::int32_t code_ = 0;
    std::string text_;
    std::int64_t found_ = 0;
    std::int64_t supported_ = 0;
    int systemErrno_ = 0;
};

}  // namespace OrvoStore::SQLite
