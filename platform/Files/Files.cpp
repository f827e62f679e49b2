#include "Files/Files.h"

#include "Crypto/Crypto.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::files {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err) {
    throw FileError(what + ": " + std::strerror(err), path, err);
}

[[noreturn]] void failRead(const std::string& what, const fs::path& path, int err) {
    throw FileError(what + ": " + std::strerror(err), path, err, "The file could not be read.");
}

void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string temporaryPrefix(const fs::path& path) {
    return "." + path.filename().string() + ".tmp-";
}

std::string temporaryName(const fs::path& path) {
    const auto r = crypto::randomBytes(6);
    return temporaryPrefix(path) + crypto::hex(r);
}

bool sameFile(int fd, const fs::path& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A writer holds a lock on its temporary file until the rename, so one that
// can be locked was left by a writer that died before its rename: removed.
void sweepStaleTemporaries(const fs::path& path) {
    const std::string prefix = temporaryPrefix(path);
    std::error_code ec;
    fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path candidate = it->path();
        if (!candidate.filename().string().starts_with(prefix)) continue;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, candidate)) {
            ::unlink(candidate.c_str());
        }
        ::close(fd);
    }
}

// A new temporary file beside `path`, open for writing and locked. A sweep
// may remove the name between its creation and the lock; then another name
// is tried.
std::pair<int, fs::path> lockedTemporary(const fs::path& path) {
    for (;;) {
        const fs::path temporary = path.parent_path() / temporaryName(path);
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) fail("cannot create temporary file", temporary, errno);
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            fail("cannot lock temporary file", temporary, err);
        }
        if (sameFile(fd, temporary)) return {fd, temporary};
        ::close(fd);
    }
}

}  // namespace

bool meansDriveUnavailable(int errnoValue) {
    switch (errnoValue) {
        // A drive unplugged, a network share gone, a medium failing: the
        // file may well be intact where the drive is.
        case ENOTCONN:
        case EIO:
        case ENODEV:
        case ENXIO:
        case ESTALE:
        case EHOSTDOWN:
            return true;
    }
    return false;
}

std::optional<std::string> failureReason(int errnoValue) {
    if (meansDriveUnavailable(errnoValue)) return "the drive is not available";
    switch (errnoValue) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EROFS:
        case EACCES:
        case EPERM:
            return "the folder can\u2019t be written to";
    }
    return std::nullopt;
}

std::optional<std::string> failureReason(const std::exception& error) {
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return failureReason(file->errnoValue());
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const auto& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return failureReason(system->code().value());
    }
    return std::nullopt;
}

std::optional<std::string> logDescription(const std::exception& error) {
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        return std::string(file->what()) + " (errno " + std::to_string(file->errnoValue()) + ")";
    // std::filesystem's own what() names the paths: only its code is told.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const auto& code = system->code();
        return code.message() + " (" + code.category().name() + " " + std::to_string(code.value()) +
               ")";
    }
    return std::nullopt;
}

void writeAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                     const AtomicWriteOptions& options) {
    const fs::path dir = path.parent_path();
    sweepStaleTemporaries(path);
    const auto created = lockedTemporary(path);
    const int fd = created.first;
    const fs::path& temporary = created.second;
    // The lock lives on in a second descriptor until the rename is done.
    int lockFd = -1;
    auto abandon = [&] {
        ::unlink(temporary.c_str());
        if (lockFd >= 0) ::close(lockFd);
    };
    try {
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) fail("fsync failed", temporary, errno);
        if (options.mode != 0600 && ::fchmod(fd, options.mode) != 0)
            fail("chmod failed", temporary, errno);
        lockFd = ::dup(fd);
        if (lockFd < 0) fail("cannot keep temporary file locked", temporary, errno);
    } catch (...) {
        ::close(fd);
        abandon();
        throw;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        abandon();
        fail("close failed", temporary, err);
    }
    try {
        if (options.beforeRename) options.beforeRename(temporary);
    } catch (...) {
        abandon();
        throw;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        abandon();
        fail("rename failed", path, err);
    }
    ::close(lockFd);
    syncDirectory(dir);
}

void writeAtomically(const fs::path& path, std::string_view bytes,
                     const AtomicWriteOptions& options) {
    writeAtomically(path,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    options);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write failed", path, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

// FUSE_SUPER_MAGIC: which drive a FUSE mount serves only its mount tells.
constexpr long fuseType = 0x65735546;

std::optional<std::string> mountType(std::string_view mountinfo, const fs::path& folder) {
    // A line: id, parent, device, root, mount point, options, optional
    // fields, "-", type, source, super options. The mount point escapes
    // space, tab, line end and backslash as three octal digits.
    const auto unescaped = [](std::string_view field) {
        std::string text;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() &&
                std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                            [](char c) { return c >= '0' && c <= '7'; })) {
                text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                          (field[i + 3] - '0'));
                i += 3;
            } else {
                text += field[i];
            }
        }
        return text;
    };
    const std::string held = folder.lexically_normal().string();
    std::optional<std::string> found;
    std::size_t longest = 0;
    for (std::size_t start = 0; start < mountinfo.size();) {
        std::size_t end = mountinfo.find('\n', start);
        if (end == std::string_view::npos) end = mountinfo.size();
        const std::string_view line = mountinfo.substr(start, end - start);
        start = end + 1;
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t next = std::min(line.find(' ', at), line.size());
            if (next > at) fields.push_back(line.substr(at, next - at));
            at = next + 1;
        }
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 6 || separator == fields.end() || separator + 1 == fields.end() ||
            separator - fields.begin() < 6)
            continue;
        std::string point = unescaped(fields[4]);
        while (point.size() > 1 && point.back() == '/') point.pop_back();
        const bool holds = point == "/" || held == point ||
                           (held.size() > point.size() &&
                            held.compare(0, point.size(), point) == 0 && held[point.size()] == '/');
        if (!holds || point.size() < longest) continue;
        longest = point.size();
        found = std::string(separator[1]);
    }
    return found;
}

bool keepsNoModes(long type, const fs::path& folder, std::string_view mountinfo) {
    // Their drivers refuse to change the mode the mount gives every folder
    // (often 0777).
    constexpr long fat = 0x4d44;          // MSDOS_SUPER_MAGIC
    constexpr long exfat = 0x2011bab0;    // EXFAT_SUPER_MAGIC
    constexpr long ntfs3 = 0x7366746e;    // NTFS3_SUPER_MAGIC
    constexpr long oldNtfs = 0x5346544e;  // NTFS_SB_MAGIC
    if (type == fat || type == exfat || type == ntfs3 || type == oldNtfs) return true;
    if (type != fuseType) return false;
    const std::optional<std::string> mounted = mountType(mountinfo, folder);
    return mounted && (*mounted == "fuseblk" || mounted->starts_with("fuseblk."));
}

bool keepsNoModes(const fs::path& folder) {
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) != 0) return false;
    const auto type = static_cast<long>(system.f_type);
    if (type != fuseType) return keepsNoModes(type, folder, {});
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error) return false;
    const std::optional<std::string> mountinfo =
        readRegularFile("/proc/self/mountinfo", 16 * 1024 * 1024);
    return mountinfo && keepsNoModes(fuseType, real, *mountinfo);
}

namespace {

struct NotMade {
    fs::path folder;
    int errnoValue;
};

// Makes the missing folders of `path`, itself included, each 0700: from the
// top down, so that none is ever reachable with a wider mode, as it would
// be were it made and then tightened. The first that could not be made.
std::optional<NotMade> makeMissingOwnerOnly(const fs::path& path) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path folder = path; !folder.empty() && !fs::exists(folder, ec);
         folder = folder.parent_path()) {
        missing.push_back(folder);
        if (folder == folder.parent_path()) break;
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) return NotMade{*folder, errno};
    }
    return std::nullopt;
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return path.empty() || fs::is_directory(path, ec);
}

}  // namespace

void createOwnerOnlyDirectories(const fs::path& path, std::error_code& error) {
    error.clear();
    if (const auto notMade = makeMissingOwnerOnly(path))
        error.assign(notMade->errnoValue, std::generic_category());
    else if (!isFolder(path))
        error = std::make_error_code(std::errc::not_a_directory);
}

void createOwnerOnlyDirectories(const fs::path& path) {
    if (const auto notMade = makeMissingOwnerOnly(path))
        fail("cannot create folder", notMade->folder, notMade->errnoValue);
    if (!isFolder(path)) fail("not a folder", path, ENOTDIR);
}

void ensureOwnerOnlyDirectory(const fs::path& path) {
    ensureOwnerOnlyDirectory(path, keepsNoModes);
}

void ensureOwnerOnlyDirectory(const fs::path& path, bool (*keepsNoModes)(const fs::path& folder)) {
    // Missing parents are made owner-only too, as a desktop's base folders
    // (~/.local/share and the like) are meant to be: whatever the umask,
    // nobody else lists what they hold. Existing ones keep their mode.
    if (const auto notMade = makeMissingOwnerOnly(path.parent_path()))
        fail("cannot create folder", notMade->folder, notMade->errnoValue);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fail("cannot create folder", path, errno);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail("cannot inspect folder", path, errno);
    // A folder moved to another disk is often left behind as a link. The
    // user's own link (or the system's) is followed to a folder of the
    // user's that nobody else writes into; never to a shared one, which
    // would be tightened for everyone. On a drive that holds no modes the
    // user's folder is taken as the drive keeps it, as it is when reached
    // directly.
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            fail("folder is another user's link", path, EPERM);
        if (::stat(path.c_str(), &st) != 0) fail("cannot inspect folder", path, errno);
        if (S_ISDIR(st.st_mode) &&
            (st.st_uid != ::geteuid() ||
             ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !keepsNoModes(path))))
            fail("folder is a link to a shared folder", path, ENOTDIR);
    }
    if (!S_ISDIR(st.st_mode)) fail("not a folder", path, ENOTDIR);
    if ((st.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0) return;
    const int error = errno;
    // FAT, exFAT and NTFS drives hold no modes, and their drivers refuse to change
    // the ones the mount gives: the user's own folder there is used as the
    // drive keeps it.
    if ((error == EPERM || error == EOPNOTSUPP) && st.st_uid == ::geteuid()) return;
    fail("cannot restrict folder", path, error);
}

void fillStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

std::string readFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failRead("cannot open file", path, errno);
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            failRead("cannot read file", path, err);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> readUpTo(int fd, std::size_t limit, bool* more) {
    // The buffer grows with what arrives, so a generous limit costs nothing
    // for a small file.
    constexpr std::size_t firstChunk = 65'536;
    // One byte past the limit tells whether there is more.
    const std::size_t most = limit == SIZE_MAX ? limit : limit + 1;
    std::string bytes(std::min(most, firstChunk), '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() == most) break;
            bytes.resize(bytes.size() > most / 2 ? most : bytes.size() * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (more) *more = filled > limit;
    bytes.resize(std::min(filled, limit));
    return bytes;
}

std::optional<std::string> readRegularFile(const fs::path& path, std::size_t limit, bool* more) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return readUpTo(fd, limit, more);
}

namespace {

// The XDG folder named by `variable` when absolute, else `fallback` below
// the home of $HOME or the password database.
std::optional<fs::path> userDirectory(const char* variable, const char* fallback) {
    if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/')
        return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return fs::path(home) / fallback;
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir) / fallback;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> userCacheDirectory() {
    return userDirectory("XDG_CACHE_HOME", ".cache");
}

std::optional<fs::path> userStateDirectory() {
    return userDirectory("XDG_STATE_HOME", ".local/state");
}

std::optional<fs::path> findExecutable(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(from, to - from)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return std::nullopt;
}

}  // namespace platform::files
