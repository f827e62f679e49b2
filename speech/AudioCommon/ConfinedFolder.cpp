/*
 * Opens, lists, writes, renames and removes files through an open folder descriptor. A
 * ConfinedFolder starts at open(), and subfolder() walks down from it one component at a time,
 * giving a new object with its own descriptor. Later calls pass single names to the *at system
 * calls, so they keep acting on the folder that was opened even if its path is renamed meanwhile.
 * The stored path serves error messages and the paths of subfolders.
 */
#include "AudioCommon/ConfinedFolder.h"

#include "Crypto/Crypto.h"
#include "Files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace AudioCommon {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int err) {
    throw platform::files::FileError(what + ": " + std::strerror(err), path, err);
}

}  // namespace

// Setting -1 makes a second call harmless, so the destructor may follow an explicit reset().
void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ConfinedFolder ConfinedFolder::open(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("cannot open folder", folder, errno);
    return ConfinedFolder(UniqueFd(fd), folder);
}

ConfinedFolder ConfinedFolder::subfolder(std::string_view relativePath, bool create) const {
    // The walk closes each descriptor it leaves, so it starts on a duplicate and this folder's own
    // stays open. An empty path returns that duplicate.
    UniqueFd current(::dup(fd_.get()));
    if (!current) fail("cannot open folder", path_, errno);
    std::filesystem::path currentPath = path_;
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        std::size_t slash = relativePath.find('/', start);
        std::string component(relativePath.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        // One past the end finishes the loop: for "a/b", start goes 0, 2, 4. Empty components, as
        // in "a//b" or "a/", are skipped.
        start = slash == std::string_view::npos ? relativePath.size() + 1 : slash + 1;
        if (component.empty()) continue;
        currentPath /= component;
        // Models are loaded from here: nobody else may add files, whatever
        // the umask.
        if (create && ::mkdirat(current.get(), component.c_str(), 0700) != 0 && errno != EEXIST) {
            fail("cannot create folder", currentPath, errno);
        }
        // O_NOFOLLOW guards only the last component of a path, hence one openat per component. It
        // does not stop "..", which the caller must have ruled out. An entry that mkdirat found
        // existing is also tested here for being a real folder.
        int next = ::openat(current.get(), component.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) fail("cannot open folder", currentPath, errno);
        current = UniqueFd(next);
    }
    return ConfinedFolder(std::move(current), currentPath);
}

std::optional<struct ::stat> ConfinedFolder::status(const std::string& name) const {
    struct ::stat info {};
    // Any failure gives nothing, not just a missing entry.
    if (::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

std::int64_t ConfinedFolder::fileSize(const std::string& name) const {
    auto info = status(name);
    if (!info || !S_ISREG(info->st_mode)) return 0;
    return static_cast<std::int64_t>(info->st_size);
}

UniqueFd ConfinedFolder::openFile(const std::string& name, int flags, mode_t mode) const {
    int fd = ::openat(fd_.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) fail("cannot open file", path_ / name, errno);
    return UniqueFd(fd);
}

void ConfinedFolder::remove(const std::string& name) const noexcept {
    if (::unlinkat(fd_.get(), name.c_str(), 0) != 0 && errno == EISDIR) {
        ::unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR);
    }
}

// A rename works only within one file system; across two it fails and throws.
void ConfinedFolder::moveTo(const std::string& name, const ConfinedFolder& target,
                            const std::string& targetName) const {
    if (::renameat(fd_.get(), name.c_str(), target.fd(), targetName.c_str()) != 0) {
        fail("cannot move file into place", target.path() / targetName, errno);
    }
    ::fsync(target.fd());
}

void ConfinedFolder::writeAtomically(const std::string& name, std::string_view bytes) const {
    std::string temporary =
        "." + name + ".tmp-" + platform::crypto::hex(platform::crypto::randomBytes(6));
    // O_EXCL refuses a name that already exists. The open stays outside the try block, so a
    // failure here removes nothing.
    UniqueFd file = openFile(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
    try {
        writeAllAt(file.get(),
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0,
                   path_ / temporary);
        // The bytes must reach the disk before the rename; otherwise a crash could leave the final
        // name on an incomplete file.
        if (::fsync(file.get()) != 0) fail("fsync failed", path_ / temporary, errno);
        file.reset();
        if (::renameat(fd_.get(), temporary.c_str(), fd_.get(), name.c_str()) != 0) {
            fail("cannot replace file", path_ / name, errno);
        }
    } catch (...) {
        remove(temporary);
        throw;
    }
    ::fsync(fd_.get());
}

std::optional<std::vector<std::string>> ConfinedFolder::entries() const {
    // Opening "." gives a separate read position, which a dup would share, so each listing starts
    // at the first entry. On success the DIR owns the descriptor, and closedir closes it.
    int copy = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return std::nullopt;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name(entry->d_name);
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

// pwrite may store fewer bytes than asked, so the loop advances pointer, remainder and offset
// together until nothing is left. It leaves the descriptor's own file position unchanged. Empty
// input writes nothing.
void writeAllAt(int fd, std::span<const std::uint8_t> bytes, std::int64_t offset,
                const std::filesystem::path& path) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::pwrite(fd, data, left, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("write failed", path, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        offset += written;
    }
}

}  // namespace AudioCommon
