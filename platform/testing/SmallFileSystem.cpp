/*
 * Mounts a size-limited tmpfs over a temporary folder and can fill it up. A failed mount is
 * recorded rather than thrown, and the destructor detaches the mount before the folder member
 * removes its directory.
 */
#include "testing/SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::testing {

SmallFileSystem::SmallFileSystem(const std::string& prefix, std::uint64_t bytes) : folder_(prefix) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
        mounted_ = true;
    } else {
        problem_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // Lazily, so a file a writer still holds open does not keep it mounted.
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

// Needs a successful mount: the loop ends only when a write is refused, which the tmpfs size
// brings about.
std::filesystem::path SmallFileSystem::fill(std::uint64_t spare) const {
    const auto file = folder_.path() / "filler";
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return file;
    const std::vector<char> zeros(64 * 1024, 0);
    off_t written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, zeros.data(), zeros.size());
        if (n <= 0) break;
        written += n;
    }
    if (spare > 0) {
        // With 1048576 bytes written and 4096 spare, 1044480 are kept; a spare as large as the
        // file or larger empties it.
        const auto keep =
            written > static_cast<off_t>(spare) ? written - static_cast<off_t>(spare) : off_t{0};
        if (::ftruncate(fd, keep) != 0) {
            // The file stays full; the caller sees no spare room.
        }
    }
    ::close(fd);
    return file;
}

}  // namespace platform::testing
