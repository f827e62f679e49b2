#include "Files/Files.h"

#include "Crypto/Crypto.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::files {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err) {
    throw FileError(what + ": " + std::strerror(err), path, err);
}

[[noreturn]] void failRead(const std::string& what, const fs::path& path, int err) {
    throw FileError(what + ": " + std::strerror(err), path, err, "The file could not be read.");
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, const fs::path& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write failed", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string temporaryName(const fs::path& path) {
    const auto r = crypto::randomBytes(6);
    return "." + path.filename().string() + ".tmp-" + crypto::hex(r);
}

}  // namespace

void writeAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                     const AtomicWriteOptions& options) {
    const fs::path dir = path.parent_path();
    const fs::path temporary = dir / temporaryName(path);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail("cannot create temporary file", temporary, errno);
    try {
        writeAll(fd, bytes.data(), bytes.size(), temporary);
        if (::fsync(fd) != 0) fail("fsync failed", temporary, errno);
        if (options.mode != 0600 && ::fchmod(fd, options.mode) != 0)
            fail("chmod failed", temporary, errno);
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(temporary.c_str());
            fail("close failed", temporary, err);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    try {
        if (options.beforeRename) options.beforeRename(temporary);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        fail("rename failed", path, err);
    }
    syncDirectory(dir);
}

void writeAtomically(const fs::path& path, std::string_view bytes,
                     const AtomicWriteOptions& options) {
    writeAtomically(path,
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    options);
}

void ensureOwnerOnlyDirectory(const fs::path& path) {
    std::error_code ec;
    if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) fail("cannot create folder", path.parent_path(), ec.value());
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        fail("cannot create folder", path, errno);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail("cannot inspect folder", path, errno);
    if (!S_ISDIR(st.st_mode)) fail("not a folder", path, ENOTDIR);
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        fail("cannot restrict folder", path, errno);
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

std::optional<fs::path> userCacheDirectory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return fs::path(home) / ".cache";
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir) / ".cache";
    }
    return std::nullopt;
}

}  // namespace platform::files
