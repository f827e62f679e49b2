#pragma once
// The useful files of a folder the user adds as meeting context: a bounded
// walk of the folder, a ranking of the material files found, and readings of
// the best of them. Knows nothing of meetings.
//
// Synchronous and blocking on file input and output: callers run it on a
// worker. It keeps no state; the set of skipped folder names is built once,
// safely from any thread. Nothing here throws: folders that cannot be listed
// count as empty, entries that cannot be resolved or examined are passed
// over, and files the reader refuses are left out.
//
// Links are followed only where they lead inside the chosen folder, judged
// on real paths. A file can still be swapped for a link between the walk
// and the reading; the default reader opens it first and refuses it when
// the real path of what it opened lies outside the folder.

#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvoUI::Model::ContextDiscovery {

// The walk's bounds: entries counted in all, and folder levels below the
// chosen one that are listed.
inline constexpr std::int64_t maxEntries = 5000;
inline constexpr std::int64_t maxDepth = 6;

// A file offered for review; files are told apart by their path.
struct Candidate {
    // Relative to the chosen folder's real path, "/"-separated.
    std::string path;
    std::string name;
    std::int64_t bytes = 0;
    std::int64_t score = 0;
    // As the reader returned it, untrimmed.
    std::string text;
    std::vector<FileToText::Picture> pictures;
    std::vector<std::string> notes;

    const std::string& id() const { return path; }
    bool operator==(const Candidate&) const = default;
};

struct Result {
    // The last name of the chosen folder's real path.
    std::string folder;
    // Best first, at most the limit asked for.
    std::vector<Candidate> chosen;
    // Distinct material files found but not chosen.
    std::int64_t leftOut = 0;
    // Entries the walk counted, hidden ones never among them.
    std::int64_t scanned = 0;
    // The walk stopped at maxEntries.
    bool stoppedEarly = false;

    bool operator==(const Result&) const = default;
};

// Whether a found file may be offered, given its real path.
using MaterialTest = std::function<bool(const std::filesystem::path& file)>;
// The reading of `file` (a real path) found inside `folder` (the chosen
// folder's real path); a throw passes the file over.
using Reader = std::function<FileToText::Reading(const std::filesystem::path& folder,
                                                 const std::filesystem::path& file)>;

// The best `limit` readable candidates of the folder. At most 3 × `limit`
// files are read, best ranked first, and a file of 0 bytes never. A file
// reached both directly and through a link inside the folder counts once,
// at the smaller depth.
Result discover(const std::filesystem::path& folder, std::int64_t limit,
                const MaterialTest& isMaterial = FileToText::isFolderMaterial,
                const Reader& reader = FileToText::readInFolder);

// The ranking of a file from its name, lower-cased extension (empty when
// none), the depth of the folder it was listed in (0 for the chosen one)
// and its size.
std::int64_t score(const std::string& name, const std::string& ext, std::int64_t depth,
                   std::int64_t bytes);

// The first `maxBytes` of a regular file as text: UTF-8, or UTF-16 when the
// bytes begin with a byte order mark; a character cut by the limit is
// dropped. Nothing when the file cannot be read, holds a zero byte among
// its first 4,096, does not decode, or is blank.
std::optional<std::string> read(const std::filesystem::path& path, std::int64_t maxBytes);

// Folder names, lower case, that the walk never enters, whatever their case.
const std::unordered_set<std::string>& skippedFolders();

}  // namespace OrvoUI::Model::ContextDiscovery
