#pragma once
// Why the library could not be opened at launch, so that the notice shown
// while a temporary library stands in says what the user can do about it;
// the same causes say why a later read or write of the library failed.

#include <optional>
#include <string>

namespace OrvoUI::Model {

enum class LibraryOpenFailure {
    // Nothing more is known than that opening failed.
    unknown,
    // The library's drive is not mounted, or stopped answering.
    driveAbsent,
    diskFull,
    // The database is not one, or is truncated or garbled.
    damaged,
    // Written by a newer Orvo than this one.
    newerVersion,
    // Another program holds the database.
    inUse,
    // The library's folder may not be written.
    readOnly,
    // The library's folder has a path too long for its database.
    pathTooLong,
};

struct TemporaryLibraryNotice {
    std::string title;
    std::string body;

    bool operator==(const TemporaryLibraryNotice&) const = default;
};

// `folder`: where the library is, named to the user when the library is
// damaged.
TemporaryLibraryNotice temporaryLibraryNotice(LibraryOpenFailure why, const std::string& folder);

// A failure toast's text: `lead` says what was not done, then the cause in
// a sentence when one is known ("Couldn’t rename the meeting. The disk is
// full.").
std::string storeFailureText(const std::string& lead, std::optional<LibraryOpenFailure> why);

}  // namespace OrvoUI::Model
