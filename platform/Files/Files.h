#pragma once
// Crash-safe file writes and owner-only folders.

#include "Error/Error.h"

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform::files {

class FileError : public Error {
  public:
    FileError(const std::string& what, std::filesystem::path path, int errnoValue,
              std::string userDescription = "The file could not be saved.")
        : Error(what, std::move(userDescription)), path_(std::move(path)), errno_(errnoValue) {}
    const std::filesystem::path& path() const { return path_; }
    int errnoValue() const { return errno_; }

  private:
    std::filesystem::path path_;
    int errno_;
};

// The few words shown for what stopped a file operation, for the system
// errors people meet on removable and failing drives: "the drive is not
// available", "the disk is full", "the folder can\u2019t be written to".
// None for any other error number: the caller keeps its own words. The
// system's own text is for log lines only.
std::optional<std::string> failureReason(int errnoValue);
// The error says the drive cannot be reached, not that a file is missing.
bool meansDriveUnavailable(int errnoValue);
// The same for a FileError or a system error (std::filesystem's included).
std::optional<std::string> failureReason(const std::exception& error);
// What failed, for a log line that may show it: the step, the system's text
// and the errno of a FileError or a system error, never a path (paths stay
// the caller's to show or hide); for any other error none.
std::optional<std::string> logDescription(const std::exception& error);

struct AtomicWriteOptions {
    mode_t mode = 0600;
    // Called after the temporary file is complete and synced, just before it
    // replaces the target. A hook that throws abandons the write: the
    // temporary file is removed and the old file stays as it was.
    std::function<void(const std::filesystem::path& temporary)> beforeRename;
};

// Writes to a temporary file (mode 0600 until done) in the same folder,
// fsyncs it, renames it over `path` and fsyncs the folder. Readers see the
// old file or the new one, never a mix.
void writeAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     const AtomicWriteOptions& options = {});
void writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                     const AtomicWriteOptions& options = {});

// An open file descriptor, closed with its owner.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over; this owner no longer closes it.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Writes every byte, retrying short and interrupted writes; throws FileError
// naming `path`.
void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path);

// Creates the folder and its missing parents as fs::create_directories
// does, but each folder it makes is owner-only (0700) whatever the umask.
// Folders that are there already, the folder itself included, keep their
// mode: one the user chose may be shared on purpose. Throws FileError, also
// when the path names something that is no folder.
void createOwnerOnlyDirectories(const std::filesystem::path& path);
// The same, telling a failure in `error` instead.
void createOwnerOnlyDirectories(const std::filesystem::path& path, std::error_code& error);

// Creates the folder and its missing parents, all with mode 0700; an
// existing folder is tightened to 0700, existing parents are left alone.
// The folder may be a link to one, when the link is the user's or the
// system's. A folder of the user's on a drive that refuses to change modes
// (FAT, exFAT, NTFS) is taken as it is, reached directly or through a link.
void ensureOwnerOnlyDirectory(const std::filesystem::path& path);

// Whether the file system that holds `folder` keeps no modes of its own
// (FAT, exFAT, NTFS, and those drives mounted through FUSE: every folder
// shows the mode the mount gives them all).
bool keepsNoModes(const std::filesystem::path& folder);
// The same for a drive of the statfs type `type`. A FUSE mount keeps no
// modes only when it serves a block device (fuseblk, as the FUSE drivers of
// NTFS and exFAT mount), told by `mountinfo` (the text of
// /proc/self/mountinfo) for the mount that holds `folder`, a path with no
// links in it. Any other FUSE system may keep real modes.
bool keepsNoModes(long type, const std::filesystem::path& folder, std::string_view mountinfo);
// The type mountinfo's text gives the mount that holds `folder` (the one
// with the longest mount point that does, the last of stacked ones), such as
// "ext4" or "fuseblk"; none when no line holds it.
std::optional<std::string> mountType(std::string_view mountinfo,
                                     const std::filesystem::path& folder);
// The same, told by `keepsNoModes` which drives keep no modes: a test's
// stand-in for a drive it cannot mount.
void ensureOwnerOnlyDirectory(const std::filesystem::path& path,
                              bool (*keepsNoModes)(const std::filesystem::path& folder));

std::string readFile(const std::filesystem::path& path);

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that the
// process was started without: otherwise the next file, socket or display
// connection the process opens takes that number, and whatever is written
// to standard output or error goes into it.
void fillStandardDescriptors();

// At most `limit` bytes read from an open descriptor, in memory that grows
// with what is read; nothing on a read error. `more` tells whether the file
// held more than that.
std::optional<std::string> readUpTo(int fd, std::size_t limit, bool* more = nullptr);

// At most `limit` bytes of the regular file at `path`, through one descriptor
// opened without blocking, so a pipe or device named like a file is neither
// waited on nor read; nothing when it is no regular file or cannot be read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit,
                                           bool* more = nullptr);

// The user's cache folder: $XDG_CACHE_HOME when absolute, else ~/.cache of
// $HOME or the password database. Nothing when no absolute home is known, so
// callers never fall back to a relative or shared folder by accident.
std::optional<std::filesystem::path> userCacheDirectory();
// The same for the user's state folder: $XDG_STATE_HOME, else ~/.local/state.
std::optional<std::filesystem::path> userStateDirectory();

// The first executable of that name in the folders of $PATH (/usr/bin:/bin
// when unset), or nothing.
std::optional<std::filesystem::path> findExecutable(const std::string& program);

}  // namespace platform::files
