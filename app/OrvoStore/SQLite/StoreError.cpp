/*
 * Builds the store's errors and puts them into words for users and for the log. Each named factory
 * fills the fields its kind uses and leaves the rest zero or empty, and the constructor hands the
 * log wording to platform::Error. The later queries work from the kind and, for SQLite errors,
 * from the result code, whose low byte is the primary code.
 */
#include "OrvoStore/SQLite/StoreError.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace OrvoStore::SQLite {
namespace {

// With `forLog` set, an SQLite error is reduced to its code, since its message is left out. The
// other kinds read the same either way, including any text they carry.
std::string describe(StoreError::Kind kind, std::int32_t code, const std::string& text,
                     std::int64_t found, std::int64_t supported, bool forLog) {
    switch (kind) {
        case StoreError::Kind::sqlite:
            return forLog ? fmt::format("SQLite error {}", code)
                          : fmt::format("SQLite error {}: {}", code, text);
        case StoreError::Kind::newerSchema:
            return fmt::format("Database schema v{} is newer than supported v{}", found, supported);
        case StoreError::Kind::notFound:
            return "Not found: " + text;
        case StoreError::Kind::meetingFinished:
            return "Meeting " + text + " is already finished";
        case StoreError::Kind::storeNotEmpty:
            return "The store is not empty";
        case StoreError::Kind::audioOutsideStore:
            return "Audio file is outside the store's Audio directory";
        case StoreError::Kind::unencodableValue:
            return "Cannot be stored as JSON: " + text;
    }
    return {};
}

}  // namespace

// The base is initialized before the members, so describe() reads `text` before it is moved into
// text_.
StoreError::StoreError(Kind kind, std::int32_t code, std::string text, std::int64_t found,
                       std::int64_t supported)
    : platform::Error(describe(kind, code, text, found, supported, true)),
      kind_(kind),
      code_(code),
      text_(std::move(text)),
      found_(found),
      supported_(supported) {}

// The system error number is set after construction, so it appears in neither wording.
StoreError StoreError::sqlite(std::int32_t code, std::string message, int systemErrno) {
    StoreError error(Kind::sqlite, code, std::move(message), 0, 0);
    error.systemErrno_ = systemErrno;
    return error;
}
StoreError StoreError::newerSchema(std::int64_t found, std::int64_t supported) {
    return StoreError(Kind::newerSchema, 0, {}, found, supported);
}
StoreError StoreError::notFound(std::string what) {
    return StoreError(Kind::notFound, 0, std::move(what), 0, 0);
}
StoreError StoreError::meetingFinished(std::string meetingID) {
    return StoreError(Kind::meetingFinished, 0, std::move(meetingID), 0, 0);
}
StoreError StoreError::storeNotEmpty() {
    return StoreError(Kind::storeNotEmpty, 0, {}, 0, 0);
}
StoreError StoreError::audioOutsideStore() {
    return StoreError(Kind::audioOutsideStore, 0, {}, 0, 0);
}
StoreError StoreError::unencodableValue(std::string what) {
    return StoreError(Kind::unencodableValue, 0, std::move(what), 0, 0);
}

std::string StoreError::description() const {
    return describe(kind_, code_, text_, found_, supported_, false);
}

std::string StoreError::logDescription() const {
    return describe(kind_, code_, text_, found_, supported_, true);
}

// The system error number takes no part: two errors differing only in it are equal.
bool StoreError::operator==(const StoreError& other) const {
    return kind_ == other.kind_ && code_ == other.code_ && text_ == other.text_ &&
           found_ == other.found_ && supported_ == other.supported_;
}

// The mask lets extended codes match as well as the plain SQLITE_INTERRUPT.
bool StoreError::interrupted() const {
    return kind_ == Kind::sqlite && (code_ & 0xff) == SQLITE_INTERRUPT;
}

// Sorts by primary code: SQLITE_IOERR_NOMEM is 3082, and 3082 & 0xff is 10, SQLITE_IOERR. That
// case therefore has to compare the full code to tell it apart. Codes without a case end as
// Cause::other.
StoreError::Cause StoreError::cause() const {
    if (kind_ != Kind::sqlite) return Cause::other;
    switch (code_ & 0xff) {
        case SQLITE_FULL:
            return Cause::full;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Cause::damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Cause::busy;
        case SQLITE_READONLY:
            return Cause::readOnly;
        case SQLITE_IOERR:
            // Out of memory is no file operation.
            if (code_ == SQLITE_IOERR_NOMEM) return Cause::other;
            return Cause::fileOperation;
        case SQLITE_CANTOPEN:
            return Cause::fileOperation;
    }
    return Cause::other;
}

// Gives a phrase without capital or full stop, fit for use inside a longer sentence.
std::string StoreError::writeFailureText() const {
    if (kind_ != Kind::sqlite) return "the library could not be written";
    switch (code_ & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        // What SQLite says of a drive gone from under an open library.
        case SQLITE_IOERR:
            // Running out of memory leaves the switch and gets SQLite's own wording below.
            if (code_ != SQLITE_IOERR_NOMEM) return "the drive is not available";
            break;
        case SQLITE_READONLY:
            return "the library can\u2019t be written to";
    }
    // This is SQLite's general text for the code, not the message kept in text_.
    return sqlite3_errstr(code_);
}

}  // namespace OrvoStore::SQLite
