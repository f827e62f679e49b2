/*
 * Sorts an exception raised while opening the library into one of the failure kinds the model
 * knows. The exception's dynamic type picks the route: a store error is judged by its kind and
 * cause, while file errors and system errors are judged by their errno. A store error caused by a
 * file operation joins that second route. Whatever matches nothing ends as unknown.
 */
#include "OrvoStore/OpenFailure.h"

#include "OrvoStore/SQLite/StoreError.h"

#include "Files/Files.h"

#include <cerrno>
#include <system_error>

namespace OrvoStore {

using OrvoUI::Model::LibraryOpenFailure;

namespace {

LibraryOpenFailure fromErrno(int value) {
    // Asked before the switch, so a value that means a missing drive is reported as that even if a
    // case below also lists it.
    if (platform::files::meansDriveUnavailable(value)) return LibraryOpenFailure::driveAbsent;
    switch (value) {
        case ENOSPC:
        case EDQUOT:
            return LibraryOpenFailure::diskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return LibraryOpenFailure::readOnly;
        case ENAMETOOLONG:
            return LibraryOpenFailure::pathTooLong;
    }
    return LibraryOpenFailure::unknown;
}

LibraryOpenFailure fromStoreError(const SQLite::StoreError& error) {
    using Cause = SQLite::StoreError::Cause;
    // The kind outranks the cause: a newer schema is reported as such whatever cause the error
    // carries.
    if (error.kind() == SQLite::StoreError::Kind::newerSchema)
        return LibraryOpenFailure::newerVersion;
    switch (error.cause()) {
        case Cause::full:
            return LibraryOpenFailure::diskFull;
        case Cause::damaged:
            return LibraryOpenFailure::damaged;
        case Cause::busy:
            return LibraryOpenFailure::inUse;
        case Cause::readOnly:
            return LibraryOpenFailure::readOnly;
        // Which file operation failed says why: a full disk growing the
        // shared-memory file, a folder that may not be written, a drive
        // gone.
        case Cause::fileOperation:
            return fromErrno(error.systemErrno());
        case Cause::other:
            break;
    }
    return LibraryOpenFailure::unknown;
}

}  // namespace

LibraryOpenFailure openFailureOf(const std::exception& error) {
    if (const auto* store = dynamic_cast<const SQLite::StoreError*>(&error))
        return fromStoreError(*store);
    if (const auto* file = dynamic_cast<const platform::files::FileError*>(&error))
        return fromErrno(file->errnoValue());
    // A code's number is an errno only in these two categories; in another one the same number can
    // mean something else, so it stays unknown.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        if (system->code().category() == std::generic_category() ||
            system->code().category() == std::system_category())
            return fromErrno(system->code().value());
    return LibraryOpenFailure::unknown;
}

}  // namespace OrvoStore
