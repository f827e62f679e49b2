/*
 * Turns the cause of a library failure into words for the user, in two forms: a titled notice for
 * launch and a single line for a later failed operation. Both functions switch over the causes
 * without a default, so a compiler that warns about unhandled enum values points at each place a
 * new cause needs its text. Neither keeps state; the strings are built anew on each call.
 */
#include "OrvoUI/Model/LibraryOpenFailure.h"

namespace OrvoUI::Model {

TemporaryLibraryNotice temporaryLibraryNotice(LibraryOpenFailure why, const std::string& folder) {
    // Starts every notice body and ends in a space, because each case appends its own advice
    // directly.
    const std::string meanwhile =
        "Meetings recorded now go to a temporary library that isn\u2019t kept after Orvo "
        "closes. ";
    // Shared by the absent drive and the unknown cause, where a missing drive is still worth
    // checking.
    const std::string reconnect =
        "Check that the library\u2019s drive is connected, then open Orvo again.";
    switch (why) {
        case LibraryOpenFailure::driveAbsent:
            return {"Your library\u2019s drive isn\u2019t available", meanwhile + reconnect};
        case LibraryOpenFailure::diskFull:
            return {"Your library\u2019s disk is full",
                    meanwhile + "Free some space on that disk, then open Orvo again."};
        // The one case that uses the folder; the others ignore it.
        case LibraryOpenFailure::damaged:
            return {"Your library is damaged",
                    meanwhile + "Nothing in it was changed; it is still in " + folder + "."};
        case LibraryOpenFailure::newerVersion:
            return {"Your library was made by a newer Orvo",
                    meanwhile + "Nothing in it was changed. Update Orvo, then open it again."};
        case LibraryOpenFailure::inUse:
            return {"Your library is in use by another program",
                    meanwhile + "Close the other program, then open Orvo again."};
        case LibraryOpenFailure::readOnly:
            return {"Your library\u2019s folder is read-only",
                    meanwhile + "Allow writing to it, then open Orvo again."};
        case LibraryOpenFailure::pathTooLong:
            return {"Your library\u2019s folder path is too long",
                    meanwhile +
                        "Its database can\u2019t be opened at a path this long. Move the library "
                        "to a folder with a shorter path, then open Orvo again."};
        // Leaves the switch for the general notice below, which also serves a value outside the
        // enum.
        case LibraryOpenFailure::unknown:
            break;
    }
    return {"Your library couldn\u2019t be opened", meanwhile + reconnect};
}

std::string storeFailureText(const std::string& lead, std::optional<LibraryOpenFailure> why) {
    std::string cause;
    // No cause and an unknown cause are treated alike: the lead comes back as it was given,
    // without a full stop added.
    switch (why.value_or(LibraryOpenFailure::unknown)) {
        case LibraryOpenFailure::driveAbsent:
            cause = "The library\u2019s drive isn\u2019t available.";
            break;
        case LibraryOpenFailure::diskFull:
            cause = "The disk is full.";
            break;
        case LibraryOpenFailure::damaged:
            cause = "The library is damaged.";
            break;
        case LibraryOpenFailure::newerVersion:
            cause = "The library was changed by a newer Orvo.";
            break;
        case LibraryOpenFailure::inUse:
            cause = "Another program is using the library.";
            break;
        case LibraryOpenFailure::readOnly:
            cause = "The library\u2019s folder is read-only.";
            break;
        case LibraryOpenFailure::pathTooLong:
            cause = "The library\u2019s folder path is too long.";
            break;
        case LibraryOpenFailure::unknown:
            return lead;
    }
    // The lead must come without its final full stop, since one is added here: "Couldn't save"
    // with a full disk gives "Couldn't save. The disk is full."
    return lead + ". " + cause;
}

}  // namespace OrvoUI::Model
