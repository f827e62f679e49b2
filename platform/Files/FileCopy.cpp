#include "Files/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

// Small enough that a stop is seen within a fraction of a second on a slow
// disk, large enough that the checks cost nothing.
constexpr std::size_t chunkBytes = 8u << 20;

[[noreturn]] void copyFailure(const std::string& what, const fs::path& path, int err) {
    throw FileError(what + ": " + std::strerror(err), path, err, "The file could not be copied.");
}

// Whether copy_file_range cannot serve these two files at all (another
// file system on an older kernel, a file system without it), so that
// plain reads and writes must.
bool unsupported(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF;
}

void copyAll(int in, int out, const fs::path& source, const fs::path& target,
             const std::stop_token& stop, const std::function<void(std::uint64_t)>& copied) {
    std::uint64_t done = 0;
    bool kernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (stop.stop_requested()) throw CancellationError();
        ssize_t moved = -1;
        if (kernel) {
            moved = ::copy_file_range(in, nullptr, out, nullptr, chunkBytes, 0);
            if (moved < 0 && errno == EINTR) continue;
            if (moved < 0 && done == 0 && unsupported(errno)) {
                kernel = false;
                continue;
            }
            if (moved < 0) copyFailure("copy failed", target, errno);
        } else {
            buffer.resize(1u << 20);
            std::size_t chunk = 0;
            while (chunk < chunkBytes) {
                const ssize_t read = ::read(in, buffer.data(), buffer.size());
                if (read < 0 && errno == EINTR) continue;
                if (read < 0) copyFailure("read failed", source, errno);
                if (read == 0) break;
                writeAll(out,
                         std::span(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                   static_cast<std::size_t>(read)),
                         target);
                chunk += static_cast<std::size_t>(read);
            }
            moved = static_cast<ssize_t>(chunk);
        }
        if (moved == 0) return;
        done += static_cast<std::uint64_t>(moved);
        if (copied) copied(done);
    }
}

}  // namespace

void copyFile(const fs::path& source, const fs::path& target, std::stop_token stop,
              const std::function<void(std::uint64_t)>& copied) {
    // Not blocking, so that a pipe in the file's place is refused rather
    // than waited on.
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) copyFailure("cannot open", source, errno);
    struct ::stat info {};
    if (::fstat(in.get(), &info) != 0) copyFailure("cannot read", source, errno);
    if (!S_ISREG(info.st_mode)) copyFailure("not a regular file", source, EINVAL);
    (void)::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.get() < 0) copyFailure("cannot create", target, errno);
    try {
        copyAll(in.get(), out.get(), source, target, stop, copied);
        if (::fsync(out.get()) != 0) copyFailure("cannot sync", target, errno);
        // The close's own failure is the last word on a write that the file
        // system held back (NFS, FUSE).
        if (::close(out.release()) != 0) copyFailure("cannot close", target, errno);
    } catch (...) {
        std::error_code ignored;
        fs::remove(target, ignored);
        throw;
    }
}

}  // namespace platform::files
