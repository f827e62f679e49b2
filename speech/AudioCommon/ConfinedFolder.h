#pragma once
// An open folder through which the downloader creates, replaces and removes
// files. Every name is resolved relative to the folder's descriptor without
// following symbolic links, so a link planted inside a model folder cannot
// redirect a write to somewhere else.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

  private:
    int fd_ = -1;
};

class ConfinedFolder {
  public:
    // Opens an existing folder (the model folder the caller chose; links in
    // its own path are the caller's business). Throws FileError.
    static ConfinedFolder open(const std::filesystem::path& folder);

    // Opens a folder below this one by a "/"-separated relative path whose
    // components were validated, creating missing ones when asked. A link or
    // file in the way fails with FileError.
    ConfinedFolder subfolder(std::string_view relativePath, bool create) const;

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // The item itself, not what a link points at.
    std::optional<struct ::stat> status(const std::string& name) const;
    // Size of a regular file; 0 when missing or not a regular file.
    std::int64_t fileSize(const std::string& name) const;
    bool contains(const std::string& name) const { return status(name).has_value(); }

    // Opens a file with O_NOFOLLOW; throws FileError.
    UniqueFd openFile(const std::string& name, int flags, mode_t mode = 0644) const;
    // Removes a file or empty folder; failures are ignored.
    void remove(const std::string& name) const noexcept;
    // Renames a file of this folder into another confined folder, replacing
    // what is there (a link there is replaced, not followed). Throws FileError.
    void moveTo(const std::string& name, const ConfinedFolder& target,
                const std::string& targetName) const;
    // Writes a small file whole: temporary file, fsync, rename, folder fsync.
    void writeAtomically(const std::string& name, std::string_view bytes) const;
    // Names of the entries, or nothing when the folder cannot be listed.
    std::optional<std::vector<std::string>> entries() const;

  private:
    ConfinedFolder(UniqueFd fd, std::filesystem::path path)
        : fd_(std::move(fd)), path_(std::move(path)) {}

    UniqueFd fd_;
    std::filesystem::path path_;
};

// Writes all bytes at an offset; throws FileError naming the path.
void writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset,
                const std::filesystem::path& path);

}  // namespace AudioCommon
