#pragma once
// The only way the agent's file tools touch the disk: paths the remote model
// names (untrusted) are resolved strictly inside the folders and files the
// user allowed, then listed, read as text, converted, or searched.
//
// Containment is canonical: every candidate is made lexically normal and
// resolved with realpath, and must be a root or lie below one. Files are
// then opened relative to a descriptor of their root without following any
// link (openat2 with RESOLVE_BENEATH, or a walk with O_NOFOLLOW), so a path
// swapped for a link after the check is refused, never followed. The root's
// own descriptor must be the folder or file taken when the value was made
// (same device and inode), so a root swapped for a link is refused too. A
// file below a root with a second hard link is refused: the other name may
// lie anywhere. Names starting with "." below a root are never reached.

#include "Error/Error.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "RawValue/RawValue.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::Agent {

class AgentFileAccess {
  public:
    enum class Failure { notGranted, notFound, notText, tooLarge, unreadable };

    class Error : public platform::Error {
      public:
        explicit Error(Failure failure);
        Failure failure() const { return failure_; }

      private:
        Failure failure_;
    };

    static constexpr std::size_t maxFileBytes = 524'288;
    static constexpr std::size_t maxListEntries = 200;
    static constexpr std::size_t maxSearchResults = 25;
    static constexpr std::size_t maxPathCharacters = 1024;
    static constexpr std::int64_t maxReadBytes = 4'194'304;
    static constexpr std::size_t binaryProbeBytes = 4096;
    static constexpr std::size_t maxSearchItems = 5000;
    static constexpr std::size_t maxHitCharacters = 240;

    struct Text {
        std::string name;
        std::string text;
        bool truncated = false;
    };
    struct Converted {
        std::string name;
        OrvoUI::Model::FileToText::Reading reading;
        bool truncated = false;
    };

    // For tests: how files are opened, and a step run between resolving a
    // path and opening it, where a race would strike.
    struct Options {
        bool beneathSyscall = true;  // openat2; false walks with O_NOFOLLOW
        std::function<void(const std::filesystem::path&)> beforeOpen;
    };

    explicit AgentFileAccess(const std::vector<std::filesystem::path>& roots);
    AgentFileAccess(const std::vector<std::filesystem::path>& roots, Options options);

    // Real paths where the roots exist, else their absolute normal form.
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

    // The real path the remote model's `path` names; throws Error.
    std::filesystem::path resolve(std::string_view path) const;
    bool contains(const std::filesystem::path& resolved) const;

    // Names of a folder (folders end in "/"), or of every root without a path.
    std::vector<std::string> list(std::optional<std::string_view> path = std::nullopt) const;
    bool isPicture(std::string_view path) const;
    Text read(std::string_view path) const;
    Converted readConverted(std::string_view path) const;
    // "name:line: text" for lines holding every word of the query.
    std::vector<std::string> search(std::string_view query,
                                    std::optional<std::string_view> path = std::nullopt) const;

  private:
    struct Opened;
    // What a root was when the value was made.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // The root a resolved path lies in (the longest that holds it).
    std::optional<std::filesystem::path> rootOf(const std::filesystem::path& resolved) const;
    std::optional<std::size_t> rootIndex(const std::filesystem::path& resolved) const;
    // Opens root `index` by name in its parent without following a link,
    // refused unless it is still the one taken when the value was made.
    Opened openRoot(std::size_t index, int flags) const;
    // Opens the resolved path beneath its root without following links.
    Opened open(const std::filesystem::path& resolved, bool directory) const;
    // Adds the folder's visible entries that stay inside the roots; false
    // once the list is full.
    bool listInto(const std::filesystem::path& folder, std::vector<std::string>& names) const;
    // False once the search must stop.
    bool walk(const std::filesystem::path& folder, int folderFd, int depth,
              const std::vector<std::string>& words, std::size_t& visited,
              std::vector<std::string>& hits) const;
    void scan(const std::filesystem::path& file, const std::vector<std::string>& words,
              std::vector<std::string>& hits) const;

    std::vector<std::filesystem::path> roots_;
    // Beside roots_; none for a root that did not exist then.
    std::vector<std::optional<Identity>> identities_;
    Options options_;
};

constexpr auto rawValueTable(AgentFileAccess::Failure) {
    using F = AgentFileAccess::Failure;
    return platform::rawValues<F>({{F::notGranted, "notGranted"},
                                   {F::notFound, "notFound"},
                                   {F::notText, "notText"},
                                   {F::tooLarge, "tooLarge"},
                                   {F::unreadable, "unreadable"}});
}

}  // namespace OrvoBackend::Agent
